#pragma once

#include "document/CDialogUndo.h"

// The data manager's replay of a transaction dialog's undo records, over
// the lists the dialog works with: those of its request (the transaction
// list, the search) or those the verification sheet gives its pages. A list
// passed as null is one the dialog's commands never reach.
inline CDialogUndo::Executor TransactionReplay(CManager* pManager, CMonthList* pMonths, CAccountList* pAccounts,
                                               CCategoryList* pCategories, CProject* pProject, CSettings* pSettings,
                                               CProjectCalculator* pCalculator)
{
    CDialogUndo::CReplayLists lists;
    lists.pManager = pManager;
    lists.pMonths = pMonths;
    lists.pAccounts = pAccounts;
    lists.pCategories = pCategories;
    lists.pProject = pProject;
    lists.pSettings = pSettings;
    lists.pCalculator = pCalculator;
    return CDialogUndo::ManagerExecutor(lists);
}
