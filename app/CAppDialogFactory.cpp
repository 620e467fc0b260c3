/*
 * Answers the CDialogFactory calls with real windows: a Run method takes a request, shows a dialog
 * modally or passes the request on to the dialog's own code, and hands back a result. The file,
 * colour and font dialogs are Qt's, so their outcome is translated here into IDOK or IDCANCEL and
 * the value types of the results. A file choice travels from RunFileDialog as a path, where an
 * empty string stands for a cancelled dialog, to the method that builds the result. The class adds
 * no state of its own, so the calls need no order.
 */
#include "app/CAppDialogFactory.h"

#include "dialogs/transactions/CDetailTransactionDlg.h"
#include "dialogs/transactions/CDialogSearch.h"

#include "dialogs/project/CDlgNotes.h"
#include "dialogs/project/CDlgReminds.h"
#include "dialogs/transactions/CNewTransactionSheet.h"
#include "dialogs/transactions/CVerificationSheet.h"
#include "dialogs/project/ProjectDialogRunners.h"
#include "exchange/ExchangeDialogs.h"
#include "online/CDlgExchangeRates.h"
#include "online/CDlgSupport.h"
#include "online/CSoftwareUpdateDlg.h"
#include "app/CTovrinApp.h"
#include "controls/ControlColors.h"
#include "controls/ControlFonts.h"
#include "core/CUtilFuncs.h"
#include "dialogs/project/CCategoriesStateDlg.h"
#include "dialogs/project/CDlgCalendarPeriod.h"
#include "dialogs/project/CDlgNewProject.h"
#include "dialogs/project/CDlgOptions.h"
#include "dialogs/project/CDlgRenameProject.h"
#include "dialogs/project/CDlgRestoreBackup.h"
#include "dialogs/project/CDlgSetPasswd.h"
#include "dialogs/project/CGetPasswd.h"
#include "dialogs/project/CSummaryIndoDlg.h"
#include "document/CFileDialogFolders.h"
#include "platform/DialogResults.h"
#include "reports/CDlgReportsEx.h"

#include <algorithm>

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QHeaderView>
#include <QTreeView>

namespace {

// Makes the result of a save from the chosen path; an empty path is a cancel. The extension is
// given without its dot: with "csv", "/tmp/report" becomes "/tmp/report.csv", while
// "/tmp/report.txt" stays as typed.
CFileDialogResult Answer(QString path, const QString& extension)
{
    CFileDialogResult result;
    if (path.isEmpty()) {
        result.nModalResult = IDCANCEL;
        return result;
    }
    // The suffix is what follows the last dot of the file name, so "budget.2024" already has one
    // and gets nothing added.
    if (!extension.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += u'.' + extension;
    result.nModalResult = IDOK;
    result.strPath = path;
    return result;
}

// Shows the dialog over the active window, starting where CFileDialogFolders puts it for this
// request. Both callers rely on the empty string for a cancelled dialog.
QString RunFileDialog(const CFileDialogRequest& request, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(QApplication::activeWindow(), QString(), CFileDialogFolders::StartPath(g_utilFuncs, request),
                       request.strFilter);
    dialog.setAcceptMode(mode);
    // A save must accept a name that does not exist yet; an open takes one file that does.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Must come before exec, which returns only once the dialog is closed: the columns are fitted
    // by a signal that arrives while it is open.
    CAppDialogFactory::FitFileColumns(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    // value(0) gives an empty string if the list is empty, which then counts as a cancel; an index
    // would be out of range.
    return dialog.selectedFiles().value(0);
}

} // namespace

void CAppDialogFactory::FitFileColumns(QFileDialog& dialog)
{
    // The dialog's own columns are sized once, for texts shorter than a
    // file's size or a date with its time: those showed cut. Each time a
    // folder's entries are read, the size, type and date columns take the
    // width of what they show, and the names what is left of the view (the
    // date went past its edge behind the names' wide column); a person can
    // still drag them after.
    auto* pView = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* pModel = dialog.findChild<QFileSystemModel*>();
    // A dialog drawn by the desktop instead of Qt need not have these children; its columns are
    // then left alone.
    if (!pView || !pModel)
        return;
    // The view is the connection's context, so the connection ends with it and the captured
    // pointer is not used after the view is gone.
    QObject::connect(pModel, &QFileSystemModel::directoryLoaded, pView, [pView] {
        int others = 0;
        // Column 0 holds the names and is left out of the sum, as it is sized last from what the
        // others leave over.
        for (int column = 1; column < pView->header()->count(); ++column) {
            pView->resizeColumnToContents(column);
            others += pView->columnWidth(column);
        }
        pView->resizeColumnToContents(0);
        // With a viewport of 700 pixels and 300 taken by the others, the names get 400. If their
        // texts need 450 they keep 450 and the view scrolls.
        pView->setColumnWidth(0, std::max(pView->columnWidth(0), pView->viewport()->width() - others));
    });
}

CFileDialogResult CAppDialogFactory::RunSaveFileDialog(const CFileDialogRequest& request)
{
    return Answer(RunFileDialog(request, QFileDialog::AcceptSave), request.strDefaultExtension);
}

// Does not go through Answer: the file exists under exactly this name, and an added extension
// would point to another one.
CFileDialogResult CAppDialogFactory::RunOpenFileDialog(const CFileDialogRequest& request)
{
    const QString path = RunFileDialog(request, QFileDialog::AcceptOpen);
    CFileDialogResult result;
    result.nModalResult = path.isEmpty() ? IDCANCEL : IDOK;
    result.strPath = path;
    return result;
}

// From here to RunSoftwareUpdate the methods only forward, and the result comes back unchanged.
// What a request's fields mean is therefore settled in the dialog's own code, not here.
CDialogResult CAppDialogFactory::RunProjectStatistics(const CProjectStatisticsRequest& request)
{
    return CSummaryIndoDlg::Run(request);
}

CShowTransactionsResult CAppDialogFactory::RunShowTransactions(const CShowTransactionsRequest& request)
{
    return RunDetailTransactionDialog(request);
}

CCategoriesResult CAppDialogFactory::RunCategories(const CCategoriesRequest& request)
{
    return RunCategoriesDialog(request);
}

CAccountsStateResult CAppDialogFactory::RunAccountsState(const CAccountsStateRequest& request)
{
    return RunAccountsStateDialog(request);
}

CChangedWithUndoResult CAppDialogFactory::RunAccounts(const CAccountsRequest& request)
{
    return RunAccountsDialog(request);
}

CDialogResult CAppDialogFactory::RunCategoryChart(const CCategoryChartRequest& request)
{
    return CCategoriesStateDlg::Run(request);
}

CChangedWithUndoResult CAppDialogFactory::RunExchangeRates(const CExchangeRatesRequest& request)
{
    return RunCurrencyListDialog(request);
}

CChangedResult CAppDialogFactory::RunReports(const CReportsRequest& request)
{
    return CDlgReportsEx::Run(request);
}

CChangedWithUndoResult CAppDialogFactory::RunSearch(const CSearchRequest& request)
{
    return RunSearchDialog(request);
}

CImportResult CAppDialogFactory::RunImport(const CImportRequest& request)
{
    return RunImportDialog(request);
}

CSelectAccountResult CAppDialogFactory::RunSelectAccount(const CSelectAccountRequest& request)
{
    return RunSelectAnAccountDialog(request);
}

CDialogResult CAppDialogFactory::RunExport(const CExportRequest& request)
{
    return RunExportDialog(request);
}

// The version is added here, so the code that fills the request does not need to know the
// application class; RunSoftwareUpdate does the same with the version and the web address.
CDialogResult CAppDialogFactory::RunSupport(const CSupportRequest& request)
{
    return RunSupportDialog(request, QLatin1String(CTovrinApp::kVersion));
}

CDialogResult CAppDialogFactory::RunReminders(const CRemindersRequest& request)
{
    return RunRemindersDialog(request);
}

CShoppingListResult CAppDialogFactory::RunShoppingList(const CShoppingListRequest& request)
{
    return RunShoppingListDialog(request);
}

CCalendarPeriodResult CAppDialogFactory::RunCalendarPeriod(const CCalendarPeriodRequest& request)
{
    return CDlgCalendarPeriod::Run(request);
}

CNewProjectResult CAppDialogFactory::RunNewProject(const CNewProjectRequest& request)
{
    return CDlgNewProject::Run(request);
}

CNotesResult CAppDialogFactory::RunNotes(const CNotesRequest& request)
{
    return RunNotesDialog(request);
}

CDialogResult CAppDialogFactory::RunOptions(const COptionsRequest& request)
{
    return CDlgOptions::Run(request);
}

CRenameProjectResult CAppDialogFactory::RunRenameProject(const CRenameProjectRequest& request)
{
    return CDlgRenameProject::Run(request);
}

CRestoreBackupResult CAppDialogFactory::RunRestoreBackup(const CRestoreBackupRequest& request)
{
    return CDlgRestoreBackup::Run(request);
}

CSetPasswordResult CAppDialogFactory::RunSetPassword(const CSetPasswordRequest& request)
{
    return CDlgSetPasswd::Run(request);
}

CGetPasswordResult CAppDialogFactory::RunGetPassword(const CGetPasswordRequest& request)
{
    return CGetPasswd::Run(request);
}

CNewTransactionResult CAppDialogFactory::RunNewTransaction(const CNewTransactionRequest& request)
{
    return RunNewTransactionSheet(request);
}

CVerificationResult CAppDialogFactory::RunVerification(const CVerificationRequest& request)
{
    return RunVerificationSheet(request);
}

CSoftwareUpdateResult CAppDialogFactory::RunSoftwareUpdate(const CSoftwareUpdateRequest& request)
{
    return RunSoftwareUpdateDialog(request, QLatin1String(CTovrinApp::kVersion), CTovrinApp::WebAddress());
}

CColorDialogResult CAppDialogFactory::RunColorDialog(const CColorDialogRequest& request)
{
    CColorDialogResult result;
    // Preset, so that a cancelled dialog still returns a usable colour, the one the caller came
    // with.
    result.crChosen = request.crInitial;
    const QColor chosen = QColorDialog::getColor(ToQColor(request.crInitial), QApplication::activeWindow());
    // getColor reports a cancel by returning an invalid colour, so validity decides the answer.
    result.nModalResult = chosen.isValid() ? IDOK : IDCANCEL;
    if (chosen.isValid())
        result.crChosen = ToColorRef(chosen);
    return result;
}

CFontDialogResult CAppDialogFactory::RunFontDialog(const CFontDialogRequest& request)
{
    CFontDialogResult result;
    // As with the colour, a cancel hands the caller's own font back.
    result.font = request.font;
    bool ok = false;
    // getFont returns the initial font on a cancel, so the returned font cannot tell the two cases
    // apart; only the flag can.
    const QFont chosen = QFontDialog::getFont(&ok, ToQFont(request.font), QApplication::activeWindow(), QString(),
                                              QFontDialog::ScalableFonts);
    result.nModalResult = ok ? IDOK : IDCANCEL;
    if (ok)
        result.font = ToLogFont(chosen, request.font);
    return result;
}
