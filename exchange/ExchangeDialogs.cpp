#include "exchange/ExchangeDialogs.h"

#include "core/CLanguage.h"
#include "core/CUtilFuncs.h"
#include "exchange/CDlgExport.h"
#include "exchange/CDlgImport.h"
#include "exchange/CDlgSelectAnAccount.h"

#include <QApplication>

CDialogResult RunExportDialog(const CExportRequest& request)
{
    CDlgExport dialog(&g_language, &g_utilFuncs, QApplication::activeWindow());
    dialog.m_pAccounts = request.pAccounts;
    dialog.m_pCategories = request.pCategories;
    dialog.m_pMonths = request.pMonths;
    dialog.m_pProject = request.pProject;
    CDialogResult result;
    result.nModalResult = dialog.DoModal();
    return result;
}

CImportResult RunImportDialog(const CImportRequest& request)
{
    CDlgImport dialog(&g_language, &g_utilFuncs, QApplication::activeWindow());
    dialog.m_pProject = request.pProject;
    dialog.m_pAccounts = request.pAccounts;
    dialog.m_pMonths = request.pMonths;
    dialog.m_pCategories = request.pCategories;
    dialog.m_pSettings = request.pSettings;
    dialog.m_pManager = request.pManager;
    dialog.m_pCalculator = request.pCalculator;
    CImportResult result;
    result.nModalResult = dialog.DoModal();
    result.bImported = dialog.m_bImported;
    return result;
}

CSelectAccountResult RunSelectAnAccountDialog(const CSelectAccountRequest& request)
{
    CDlgSelectAnAccount dialog(&g_language, &g_utilFuncs, QApplication::activeWindow());
    dialog.m_request = request;
    CSelectAccountResult result;
    result.nModalResult = dialog.DoModal();
    result.strChosenName = dialog.m_strChosenName;
    return result;
}
