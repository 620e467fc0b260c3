#include "app/CAppDialogFactory.h"

#include "dialogs/transactions/CDetailTransactionDlg.h"

#include "dialogs/project/CDlgNotes.h"
#include "dialogs/project/CDlgReminds.h"
#include "dialogs/transactions/CNewTransactionSheet.h"
#include "dialogs/project/ProjectDialogRunners.h"
#include "exchange/ExchangeDialogs.h"
#include "online/CDlgExchangeRates.h"
#include "platform/DialogResults.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

QString StartPath(const CFileDialogRequest& request)
{
    // A proposal with wild cards ("*.tovrin") only names the kind of file.
    const QString proposed = request.strProposedPath;
    if (proposed.isEmpty() || proposed.contains(u'*'))
        return request.strStartFolder;
    if (QFileInfo(proposed).isAbsolute() || request.strStartFolder.isEmpty())
        return proposed;
    return QDir(request.strStartFolder).filePath(proposed);
}

CFileDialogResult Answer(QString path, const QString& extension)
{
    CFileDialogResult result;
    if (path.isEmpty()) {
        result.nModalResult = IDCANCEL;
        return result;
    }
    if (!extension.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += u'.' + extension;
    result.nModalResult = IDOK;
    result.strPath = path;
    return result;
}

} // namespace

CFileDialogResult CAppDialogFactory::RunSaveFileDialog(const CFileDialogRequest& request)
{
    const QString path =
        QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(), StartPath(request), request.strFilter);
    return Answer(path, request.strDefaultExtension);
}

CFileDialogResult CAppDialogFactory::RunOpenFileDialog(const CFileDialogRequest& request)
{
    const QString path =
        QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(), StartPath(request), request.strFilter);
    CFileDialogResult result;
    result.nModalResult = path.isEmpty() ? IDCANCEL : IDOK;
    result.strPath = path;
    return result;
}

CDialogResult CAppDialogFactory::RunProjectStatistics(const CProjectStatisticsRequest& request)
{
    return CDialogFactory::RunProjectStatistics(request);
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
    return CDialogFactory::RunCategoryChart(request);
}

CChangedWithUndoResult CAppDialogFactory::RunExchangeRates(const CExchangeRatesRequest& request)
{
    return RunCurrencyListDialog(request);
}

CChangedResult CAppDialogFactory::RunReports(const CReportsRequest& request)
{
    return CDialogFactory::RunReports(request);
}

CChangedWithUndoResult CAppDialogFactory::RunSearch(const CSearchRequest& request)
{
    return CDialogFactory::RunSearch(request);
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

CDialogResult CAppDialogFactory::RunSupport(const CSupportRequest& request)
{
    return CDialogFactory::RunSupport(request);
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
    return CDialogFactory::RunCalendarPeriod(request);
}

CNewProjectResult CAppDialogFactory::RunNewProject(const CNewProjectRequest& request)
{
    return CDialogFactory::RunNewProject(request);
}

CNotesResult CAppDialogFactory::RunNotes(const CNotesRequest& request)
{
    return RunNotesDialog(request);
}

CDialogResult CAppDialogFactory::RunOptions(const COptionsRequest& request)
{
    return CDialogFactory::RunOptions(request);
}

CRenameProjectResult CAppDialogFactory::RunRenameProject(const CRenameProjectRequest& request)
{
    return CDialogFactory::RunRenameProject(request);
}

CRestoreBackupResult CAppDialogFactory::RunRestoreBackup(const CRestoreBackupRequest& request)
{
    return CDialogFactory::RunRestoreBackup(request);
}

CSetPasswordResult CAppDialogFactory::RunSetPassword(const CSetPasswordRequest& request)
{
    return CDialogFactory::RunSetPassword(request);
}

CGetPasswordResult CAppDialogFactory::RunGetPassword(const CGetPasswordRequest& request)
{
    return CDialogFactory::RunGetPassword(request);
}

CNewTransactionResult CAppDialogFactory::RunNewTransaction(const CNewTransactionRequest& request)
{
    return RunNewTransactionSheet(request);
}

CVerificationResult CAppDialogFactory::RunVerification(const CVerificationRequest& request)
{
    return CDialogFactory::RunVerification(request);
}

CSoftwareUpdateResult CAppDialogFactory::RunSoftwareUpdate(const CSoftwareUpdateRequest& request)
{
    return CDialogFactory::RunSoftwareUpdate(request);
}
