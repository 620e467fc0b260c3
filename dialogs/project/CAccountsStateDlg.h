#pragma once

#include "core/CSimpleDate.h"
#include "model/CAccount.h"

#include <QDialog>

class CCvListCtrl;
class CLanguage;
class CSettings;
class CUtilFuncs;

// The account balances (177): the balance of every account shown in the
// main window, read only. Its Manager button ends it with IDOK and asks for
// the accounts dialog.
class CAccountsStateDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 177;

    // Neither is owned.
    CAccountsStateDlg(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent = nullptr);

    bool OnInitDialog();
    // IDOK from Manager, IDCANCEL from Close, Esc or the close box.
    int DoModal();
    void FillList();
    void OnManager();

    // The balance as the list shows it, in the account's own currency.
    QString BalanceText(const CAccount& account) const;

    CLanguage* m_pLanguage;
    CUtilFuncs* m_pUtilFuncs;
    CSettings* m_pSettings = nullptr;
    CAccountList* m_pAccounts = nullptr;
    QString m_strTitle;
    // The day the title names: the list shows the balances at its end.
    CSimpleDate m_day;
    bool m_bOpenAccounts = false;

private:
    CCvListCtrl* m_pList;
};
