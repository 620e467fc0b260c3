/*
 * Runs the export, import and account-selection dialogs modally, each a local object that lives
 * for one call. Request fields go in before DoModal and outcomes are copied out after it, before
 * the dialog is destroyed. Import keeps its filling and reading steps in separate functions, which
 * RunImportDialog calls around DoModal.
 */
#include "exchange/ExchangeDialogs.h"

#include "core/CLanguage.h"
#include "core/CUtilFuncs.h"
#include "exchange/CDlgExport.h"
#include "exchange/CDlgImport.h"
#include "exchange/CDlgSelectAnAccount.h"

#include "platform/DialogResults.h"

#include <QApplication>

CDialogResult RunExportDialog(const CExportRequest& request)
{
    // activeWindow() is null when no window of the application has focus; the dialog then gets no
    // parent.
    CDlgExport dialog(&g_language, &g_utilFuncs, QApplication::activeWindow());
    dialog.m_pAccounts = request.pAccounts;
    dialog.m_pCategories = request.pCategories;
    dialog.m_pMonths = request.pMonths;
    dialog.m_pProject = request.pProject;
    CDialogResult result;
    result.nModalResult = dialog.DoModal();
    return result;
}

void FillImportDialog(CDlgImport& dialog, const CImportRequest& request)
{
    dialog.m_pProject = request.pProject;
    dialog.m_pAccounts = request.pAccounts;
    dialog.m_pMonths = request.pMonths;
    dialog.m_pCategories = request.pCategories;
    dialog.m_pSettings = request.pSettings;
    dialog.m_pManager = request.pManager;
    dialog.m_pCalculator = request.pCalculator;
}

// Call after the dialog has closed, and once: the undo record is moved out of it.
CImportResult ImportResultOf(CDlgImport& dialog)
{
    CImportResult result;
    // Anything but Accepted counts as IDCANCEL.
    result.nModalResult = dialog.result() == QDialog::Accepted ? IDOK : IDCANCEL;
    result.bImported = dialog.m_bImported;
    result.bRolledBack = dialog.m_bRolledBack;
    // Tested apart from nModalResult, so a cancelled dialog still hands over recorded commands.
    if (dialog.m_undoRecord.HasCommands())
        result.undoRecords.push_back(std::move(dialog.m_undoRecord));
    return result;
}

CImportResult RunImportDialog(const CImportRequest& request)
{
    CDlgImport dialog(&g_language, &g_utilFuncs, QApplication::activeWindow());
    FillImportDialog(dialog, request);
    dialog.DoModal();
    return ImportResultOf(dialog);
}

CSelectAccountResult RunSelectAnAccountDialog(const CSelectAccountRequest& request)
{
    CDlgSelectAnAccount dialog(&g_language, &g_utilFuncs, QApplication::activeWindow());
    dialog.m_request = request;
    CSelectAccountResult result;
    result.nModalResult = dialog.DoModal();
    // Copied on cancel too.
    result.strChosenName = dialog.m_strChosenName;
    result.bAllNew = dialog.m_bAllNew;
    return result;
}
