/*
 * Runs four project dialogs for callers that know only request and result structures. Each
 * function first checks the pointers its dialog cannot do without and returns a default result if
 * one is null, without showing anything. Otherwise it builds the dialog on the stack over the
 * active window, copies the request into its members, runs it and reads the outcome back before
 * the dialog is destroyed. The request's objects stay the caller's and must live until the call
 * returns.
 */
#include "dialogs/project/ProjectDialogRunners.h"

#include "core/CLanguage.h"
#include "core/CUtilFuncs.h"
#include "dialogs/project/CAccountDlg.h"
#include "dialogs/project/CAccountsStateDlg.h"
#include "dialogs/project/CCategoriesDialog.h"
#include "dialogs/project/CDlgShopingList.h"

#include <QApplication>

CChangedWithUndoResult RunAccountsDialog(const CAccountsRequest& request)
{
    // Without the lists it works on the dialog cannot be built.
    if (!request.pManager || !request.pAccounts || !request.pProject || !request.pMonths)
        return {};
    CAccountDlg dialog(&g_language, &g_utilFuncs, QApplication::activeWindow());
    dialog.SetManager(request.pManager);
    dialog.m_pProject = request.pProject;
    dialog.m_pCalculator = request.pCalculator;
    dialog.m_pMonths = request.pMonths;
    dialog.m_pAccounts = request.pAccounts;
    dialog.m_pSettings = request.pSettings;
    dialog.m_strSelectName = request.strAccountName;
    CChangedWithUndoResult result;
    result.nModalResult = dialog.DoModal();
    // Read whatever the modal result is: actions are written at once, so a cancelled dialog may
    // still have changed data.
    result.bChanged = dialog.m_bChanged;
    // UndoList refers to a list inside the dialog, so it has to be taken over before the dialog
    // goes out of scope.
    result.undoRecords = dialog.UndoList();
    return result;
}

CAccountsStateResult RunAccountsStateDialog(const CAccountsStateRequest& request)
{
    if (!request.pAccounts)
        return {};
    CAccountsStateDlg dialog(&g_language, &g_utilFuncs, QApplication::activeWindow());
    dialog.m_pSettings = request.pSettings;
    dialog.m_pAccounts = request.pAccounts;
    dialog.m_strTitle = request.strTitle;
    dialog.m_day = request.day;
    CAccountsStateResult result;
    result.nModalResult = dialog.DoModal();
    result.bManagerRequest = dialog.m_bOpenAccounts;
    return result;
}

CCategoriesResult RunCategoriesDialog(const CCategoriesRequest& request)
{
    // Project, accounts, settings and shopping list are not checked here and reach the dialog even
    // when null.
    if (!request.pManager || !request.pCategories || !request.pMonths)
        return {};
    // A request may bring its own language; the global one serves when it brings none.
    CCategoriesDialog dialog(request.pLanguage ? request.pLanguage : &g_language, &g_utilFuncs,
                             QApplication::activeWindow());
    dialog.m_pManager = request.pManager;
    dialog.m_pProject = request.pProject;
    dialog.m_pSettings = request.pSettings;
    dialog.m_pCategories = request.pCategories;
    dialog.m_pAccounts = request.pAccounts;
    dialog.m_pMonths = request.pMonths;
    dialog.m_pShopingList = request.pShopingList;
    dialog.m_bPickMode = request.bPickMode;
    dialog.m_strSelectName = request.strSelectName;
    CCategoriesResult result;
    result.nModalResult = dialog.DoModal();
    result.bChanged = dialog.m_bChanged;
    result.undoRecords = dialog.UndoList();
    result.strChosen = dialog.m_strChosen;
    // A negative type is reported as 0: -1 gives 0, 2 stays 2. The type alone thus cannot tell a
    // caller that nothing was chosen.
    result.nType = std::max(dialog.m_nChosenType, 0);
    return result;
}

CShoppingListResult RunShoppingListDialog(const CShoppingListRequest& request)
{
    if (!request.pManager || !request.pShopingList || !request.pCategories)
        return {};
    CDlgShopingList dialog(&g_language, &g_utilFuncs, QApplication::activeWindow());
    dialog.m_pManager = request.pManager;
    dialog.m_pProject = request.pProject;
    dialog.m_pShopingList = request.pShopingList;
    dialog.m_pCategories = request.pCategories;
    dialog.m_pSettings = request.pSettings;
    dialog.m_pMonths = request.pMonths;
    CShoppingListResult result;
    result.nModalResult = dialog.DoModal();
    result.bChanged = dialog.m_bChanged;
    // Kept apart from bChanged, so the caller can tell changed categories from a changed list.
    result.bCategoriesChanged = dialog.m_bCategoriesChanged;
    return result;
}
