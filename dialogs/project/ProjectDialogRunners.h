#pragma once

#include "document/DialogTypes.h"

// The accounts, account balances, categories and shopping-list dialogs as
// the program's dialog factory runs them: built on the request, run
// modally, read back into the result. They use the global texts and
// toolbox.
CChangedWithUndoResult RunAccountsDialog(const CAccountsRequest& request);
CAccountsStateResult RunAccountsStateDialog(const CAccountsStateRequest& request);
CCategoriesResult RunCategoriesDialog(const CCategoriesRequest& request);
CShoppingListResult RunShoppingListDialog(const CShoppingListRequest& request);
