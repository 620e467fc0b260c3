// The account balances: the shown accounts only, each balance in its
// account's own currency and in the colour of its sign, notes on one line,
// and Manager asking for the accounts dialog.
#include "ProjectDialogTestTools.h"

#include "controls/CCvListCtrl.h"
#include "dialogs/project/CAccountsStateDlg.h"
#include "model/CDayBalances.h"

#include <QPushButton>

using namespace ProjectDialogTest;

namespace {

CCurrencyItem Currency(const char* symbol, const char* code)
{
    CCurrencyItem item;
    item.symbol = QString::fromUtf8(symbol);
    item.codeStr = QString::fromLatin1(code);
    item.name = QString::fromLatin1(code);
    item.inProject = true;
    return item;
}

CAccount Account(const char* name, double balance, CCurrencyItem* pCurrency, bool shown = true,
                 const char* notes = "")
{
    // The balance at the end of 15 November 2024, the shown day, is the
    // opening balance and what the balance engine booked up to that day;
    // the next day and the period's end hold others.
    CAccount account;
    account.m_strName = QString::fromUtf8(name);
    account.m_dOpeningBalance = 2.0;
    account.InitDayBalances(CTime(2024, 11, 1, 0, 0, 0), CTime(2024, 11, 30, 0, 0, 0));
    account.GetDayBalances()->SetValue(CTime(2024, 11, 15, 0, 0, 0), balance - 2.0);
    account.GetDayBalances()->SetValue(CTime(2024, 11, 16, 0, 0, 0), balance + 3.0);
    account.m_dCurrentBalance = balance + 100.0;
    account.m_pCurrency = pCurrency;
    account.m_bShown = shown;
    account.m_strDescription = QString::fromUtf8(notes);
    return account;
}

} // namespace

class tst_AccountBalances : public QObject
{
    Q_OBJECT

    CSettings m_settings;
    CCurrencyItem m_dollar = Currency("$", "USD");
    CCurrencyItem m_euro = Currency("€", "EUR");

    CCvListCtrl* Open(CAccountsStateDlg& dialog, CAccountList& accounts)
    {
        dialog.m_pSettings = &m_settings;
        dialog.m_pAccounts = &accounts;
        dialog.m_strTitle = QStringLiteral("Accounts: Friday, 15 November 2024");
        dialog.m_day = CSimpleDate(2024, 11, 15);
        dialog.OnInitDialog();
        return Find<CCvListCtrl>(&dialog, 1029);
    }

private slots:
    void initTestCase()
    {
        UseLanguage(Languages().front());
    }

    void init()
    {
        m_settings.defaultCurrency = QStringLiteral("USD");
        m_settings.SetPositiveTextColor(0, 128, 0);
        m_settings.SetNegativeTextColor(200, 0, 0);
        m_settings.SetDefaultTextColor(10, 10, 10);
        m_settings.showDefaultCurrencySymbol = true;
        g_utilFuncs.m_pSettings = &m_settings;
    }

    void cleanup() { g_utilFuncs.m_pSettings = nullptr; }

    void balancesTakeTheColourOfTheirSign_data()
    {
        QTest::addColumn<double>("balance");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("zero") << 0.0 << QColor(10, 10, 10);
        QTest::newRow("a cent") << 0.01 << QColor(0, 128, 0);
        QTest::newRow("a cent short") << -0.01 << QColor(200, 0, 0);
    }
    void balancesTakeTheColourOfTheirSign()
    {
        QFETCH(double, balance);
        QFETCH(QColor, colour);
        CAccountList accounts{Account("Cash", balance, &m_dollar)};
        CAccountsStateDlg dialog(&g_language, &g_utilFuncs);
        CCvListCtrl* pList = Open(dialog, accounts);
        QCOMPARE(pList->GetItemCount(), 1);
        QCOMPARE(pList->CellLook(0, 2).text, colour);
        QCOMPARE(pList->GetItemText(0, 2), g_utilFuncs.FormatCurrency(balance, QStringLiteral("$"), -1));
    }

    // Whatever the balance engine computed last (the period's end after
    // most edits), the list holds the balances of the day the title names,
    // as the accounts pane does.
    void theBalancesAreThoseOfTheDayTheTitleNames()
    {
        CAccountList accounts{Account("Cash", 248.75, &m_dollar)};
        CAccountsStateDlg dialog(&g_language, &g_utilFuncs);
        CCvListCtrl* pList = Open(dialog, accounts);
        QCOMPARE(pList->GetItemText(0, 2), g_utilFuncs.FormatCurrency(248.75, QStringLiteral("$"), -1));
        dialog.m_day = CSimpleDate(2024, 11, 16);
        dialog.FillList();
        QCOMPARE(pList->GetItemText(0, 2), g_utilFuncs.FormatCurrency(253.75, QStringLiteral("$"), -1));
    }

    void onlyShownAccountsWithNotesOnOneLine()
    {
        CAccountList accounts{Account("Cash", 5, &m_dollar, true, "first line\r\nsecond line"),
                              Account("Hidden", 7, &m_dollar, false), Account("Bank", -3, &m_dollar)};
        CAccountsStateDlg dialog(&g_language, &g_utilFuncs);
        CCvListCtrl* pList = Open(dialog, accounts);
        QCOMPARE(pList->GetItemCount(), 2);
        QCOMPARE(pList->GetItemText(0, 0), QStringLiteral("Cash"));
        QCOMPARE(pList->GetItemText(0, 1), QStringLiteral("first line second line"));
        QCOMPARE(pList->GetItemText(1, 0), QStringLiteral("Bank"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Accounts: Friday, 15 November 2024"));

        for (CAccount& account : accounts)
            account.m_bShown = false;
        dialog.FillList();
        QCOMPARE(pList->GetItemCount(), 0);
    }

    // A balance is in its account's currency: a euro account of a dollar
    // project shows the euro sign; with symbols hidden, none shows.
    void balanceShowsItsAccountsCurrency()
    {
        CAccountList accounts{Account("Euros", 12.5, &m_euro)};
        CAccountsStateDlg dialog(&g_language, &g_utilFuncs);
        CCvListCtrl* pList = Open(dialog, accounts);
        QVERIFY2(pList->GetItemText(0, 2).contains(QStringLiteral("€")), qPrintable(pList->GetItemText(0, 2)));
        QVERIFY(!pList->GetItemText(0, 2).contains(u'$'));

        m_settings.showDefaultCurrencySymbol = false;
        dialog.FillList();
        QCOMPARE(pList->GetItemText(0, 2), g_utilFuncs.FormatAmount(12.5, -1));
        QVERIFY(!pList->GetItemText(0, 2).contains(QStringLiteral("€")));
    }

    void managerAsksForTheAccountsDialog()
    {
        CAccountList accounts;
        CAccountsStateDlg dialog(&g_language, &g_utilFuncs);
        Open(dialog, accounts);
        dialog.show();
        Click(&dialog, 1104);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(dialog.m_bOpenAccounts);

        CAccountsStateDlg closed(&g_language, &g_utilFuncs);
        Open(closed, accounts);
        closed.show();
        Click(&closed, 2);
        QCOMPARE(closed.result(), int(QDialog::Rejected));
        QVERIFY(!closed.m_bOpenAccounts);
    }
};

QTEST_MAIN(tst_AccountBalances)
#include "tst_AccountBalances.moc"
