#include "dialogs/project/CAccountsStateDlg.h"

#include "controls/CCvListCtrl.h"
#include "core/CCurrencyItem.h"
#include "core/CLanguage.h"
#include "core/CSettings.h"
#include "core/CUtilFuncs.h"
#include "dialogs/project/ProjectDialogTools.h"
#include "platform/DialogResults.h"

#include <QBoxLayout>
#include <QPushButton>

using namespace ProjectDialogTools;

namespace {
enum ControlId
{
    kList = 1029,
    kManager = 1104,
    kClose = 2,
};
} // namespace

CAccountsStateDlg::CAccountsStateDlg(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent)
    : QDialog(pParent), m_pLanguage(pLanguage), m_pUtilFuncs(pUtilFuncs)
{
    setObjectName(QString::number(kDialogId));
    m_pList = Named(new CCvListCtrl(this), kList);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    QPushButton* pManager = MakeButton(this, kDialogId, kManager);
    QPushButton* pClose = MakeButton(this, kDialogId, kClose);
    pClose->setDefault(true);

    auto* pButtons = new QHBoxLayout;
    pButtons->addWidget(pManager);
    pButtons->addStretch(1);
    pButtons->addWidget(pClose);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pList, 1);
    pLayout->addLayout(pButtons);

    connect(pManager, &QPushButton::clicked, this, &CAccountsStateDlg::OnManager);
    connect(pClose, &QPushButton::clicked, this, &QDialog::reject);
}

bool CAccountsStateDlg::OnInitDialog()
{
    m_pList->clear();
    m_pList->setColumnCount(0);
    m_pList->InsertColumn(0, m_pLanguage->GetText(48), 0, 165);
    m_pList->InsertColumn(1, m_pLanguage->GetText(63), 0, 288);
    m_pList->InsertColumn(2, m_pLanguage->GetText(51), 1, 90);
    m_pList->setMinimumWidth(165 + 288 + 90 + 4);
    FillList();
    setWindowTitle(m_strTitle);
    return true;
}

int CAccountsStateDlg::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

QString CAccountsStateDlg::BalanceText(const CAccount& account) const
{
    // The balance is in the account's currency: with symbols shown it
    // carries that currency's symbol, not the default one.
    const bool showSymbol = m_pSettings && m_pSettings->showDefaultCurrencySymbol;
    if (showSymbol && account.m_pCurrency)
        return m_pUtilFuncs->FormatCurrency(account.GetBalanceOn(m_day), account.m_pCurrency->symbol, -1);
    return m_pUtilFuncs->FormatAmount(account.GetBalanceOn(m_day), -1);
}

void CAccountsStateDlg::FillList()
{
    m_pList->RemoveAllItems();
    if (!m_pAccounts)
        return;
    for (const CAccount& account : *m_pAccounts) {
        if (!account.m_bShown)
            continue;
        const double balance = account.GetBalanceOn(m_day);
        COLORREF colour = 0;
        if (m_pSettings)
            colour = balance > 0   ? m_pSettings->positiveTextColor
                     : balance < 0 ? m_pSettings->negativeTextColor
                                   : m_pSettings->defaultTextColor;
        QString notes = account.m_strDescription;
        notes.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        const int row = m_pList->InsertItemEx(m_pList->GetItemCount(), account.m_strName);
        m_pList->AddSubItemText(row, 1, notes);
        m_pList->AddSubItemText(row, 2, BalanceText(account), colour);
    }
    WidenColumns(m_pList);
}

void CAccountsStateDlg::OnManager()
{
    m_bOpenAccounts = true;
    accept();
}
