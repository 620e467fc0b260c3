/*
 * Runs the manager's account edits against a real SQLite file and checks three results together:
 * the rows of the accounts table, the in-memory account list and the undo and redo texts. The
 * rates are opened once for the whole run, while each test gets a new manager, database file,
 * project and pair of months. A test usually inserts accounts, calls an edit, then reads the table
 * back with Rows and compares the texts. Where a currency changes, the accounts' day stores are
 * checked too, because transfers in the months are converted again and booked there.
 */
#include "ManagerTestTools.h"
#include "core/CLanguage.h"
#include "core/CUtilFuncs.h"
#include "model/CDayBalances.h"
#include "model/CProjectCalculator.h"
#include "model/CRateManager.h"
#include "model/CUndoCommand.h"
#include "model/SQLite3Exception.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Rows joins the columns with a bar, so this column order is the key to the expected strings:
// 6|Giro|DE12|6|3|RUB|Bank|desc is id, name, number, order, type, currency, bank and description.
// Reordering the columns breaks the comparisons that use it.
const char* const kAccountRows =
    "select id, name, number, orderInList, type, currencyCode, bankName, description from accounts order by id";

} // namespace

// A project of March and April 2012 in EUR (47), CHF (20) and RUB (120). On
// 15 March 2012 one dollar is 4 EUR, 2 CHF and 8 RUB.
class tst_AccountEdits : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    CUtilFuncs m_util;
    CRateManager m_rates;
    // Counts up in init so that each test's file has a new name, accounts-1.db, accounts-2.db and
    // so on, in the one folder the tests share.
    int m_nDb = 0;
    std::unique_ptr<CManager> m_pManager;
    std::unique_ptr<CProject> m_pProject;
    // Insert hands out addresses of elements, and tests hold one while further accounts are added,
    // so this has to be a container whose elements stay in place.
    CAccountList m_accounts;
    CMonthList m_months;

    CCurrencyItem* Currency(const char* code) { return m_pProject->FindCurrencyByCode(code); }

    CAccount MakeAccount(int id, const QString& name, const char* code)
    {
        CAccount account;
        account.m_nId = id;
        account.m_strName = name;
        account.m_pCurrency = Currency(code);
        return account;
    }

    // Inserts with the row written and returns the address of the element in the list, not of the
    // local account. The undo and redo texts are dropped, so set-up leaves nothing in the texts a
    // test checks later.
    CAccount* Insert(int id, const QString& name, const char* code, int type = 0)
    {
        CAccount account = MakeAccount(id, name, code);
        account.m_nType = type;
        QString undo, redo;
        m_pManager->InsertAccount(account, m_accounts, *m_pProject, undo, redo, true);
        return &m_accounts.back();
    }

    // Compares the month number alone, which suffices because both months lie in 2012. Another
    // month gives null, and AddTransfer dereferences the result, so its callers must stay in the
    // period.
    CDay* Day(int month, int day)
    {
        for (CMonth& m : m_months)
            if (m.m_nMonth == month)
                return m.FindDay(day);
        return nullptr;
    }

    // Puts the transfer into the day in memory only: no row is written and no day store is booked.
    // The stores still read 0 afterwards, and after a currency change they show just the
    // difference the change booked.
    void AddTransfer(int month, int day, CAccount* from, CAccount* to, double amount)
    {
        CTransaction t;
        t.m_nType = CTransaction::Transfer;
        t.SetAmount(amount);
        t.SetAccount(from);
        t.SetTargetAccount(to);
        Day(month, day)->m_transactions.push_back(t);
    }

    // SQLite counts here the rows inserted, updated or deleted since the connection was opened.
    // Equal values before and after a call mean that it changed no row; a statement that matched
    // nothing would go unnoticed.
    qint64 Changes() { return sqlite3_total_changes64(m_pManager->GetDatabase().Handle()); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_rates.Open(m_dir.filePath("default.dat"));
        QVERIFY(m_rates.IsOpen());
        // Amounts are converted across the dollar: 100 EUR are 25 dollars at 4, and these are 200
        // RUB at 8 or 50 CHF at 2. Rates are set for this one day only, so transfers whose amounts
        // matter lie on 15 March.
        m_rates.SetRate(4.0f, 15, 3, 2012, 47);
        m_rates.SetRate(2.0f, 15, 3, 2012, 20);
        m_rates.SetRate(8.0f, 15, 3, 2012, 120);
    }

    void init()
    {
        m_accounts.clear();
        m_months.clear();
        m_pManager = std::make_unique<CManager>();
        m_pManager->SetUtilFuncs(&m_util);
        m_pManager->CreateDatabase(m_dir.filePath(QString("accounts-%1.db").arg(++m_nDb)));
        m_pProject = std::make_unique<CProject>(&g_language);
        m_pProject->SetRateManager(&m_rates);
        // The last number of each entry is the code the rates were stored under in initTestCase,
        // so the two places must agree. The list is filled before SetBaseCurrency names one of its
        // codes.
        m_pProject->m_currencies = {CCurrencyItem{"E", "EUR", "Euro", true, false, 47},
                                    CCurrencyItem{"F", "CHF", "Franc", true, false, 20},
                                    CCurrencyItem{"R", "RUB", "Rouble", true, false, 120}};
        m_pProject->SetBaseCurrency("EUR");
        m_pProject->m_start = CTime(2012, 3, 1, 0, 0, 0);
        m_pProject->m_finish = CTime(2012, 4, 30, 23, 59, 59);
        for (int month : {3, 4}) {
            CMonth m;
            m.Set(QString(), 0, month, 2012, 0);
            m.BuildDays();
            m_months.push_back(m);
        }
    }

    void cleanup()
    {
        m_pManager.reset();
        m_accounts.clear();
    }

    void insertWritesTheRowAndRecordsCommands()
    {
        CAccount account = MakeAccount(1, "Main: cash", "CHF");
        account.m_strDescription = "It's mine";
        account.m_nType = CAccount::Cash;
        // The old; in both texts shows the two directions: a new undo command goes in front and a
        // new redo command at the end. Read from left to right, undo starts with the latest edit
        // and redo with the earliest.
        QString undo = "old;", redo = "old;";
        QVERIFY(m_pManager->InsertAccount(account, m_accounts, *m_pProject, undo, redo, true));

        // Empty number and bank name; a new account's order value is its id.
        QCOMPARE(Rows(*m_pManager, kAccountRows), QStringList{"1|Main__dp__ cash||1|2|CHF||It__quotex1__s mine"});
        // Commands order the fields differently from the table, with the description before number
        // and bank name, and they escape differently: a colon is __colon__ here but __dp__ in the
        // row. An empty field is written as __empty__.
        const QString text = "1::Main__colon__ cash::It__quotex1__s mine::__empty__::__empty__::2::CHF;";
        QCOMPARE(undo, "da " + text + "old;");
        QCOMPARE(redo, "old;ca " + text);

        // The account in the list carries a balance store over the period.
        QCOMPARE(m_accounts.size(), size_t(1));
        CDayBalances* store = m_accounts.front().GetDayBalances();
        QVERIFY(store);
        // March and April have 61 days, while the store has 62 slots and 30 April sits at 61, the
        // last index. The store therefore holds one slot more than the period has days.
        QCOMPARE(store->GetSlot(CSimpleDate(2012, 4, 30)), qint64(32 + 29));
        QCOMPARE(store->GetSlotCount(), qint64(32 + 30));
    }

    void insertWithoutSqlStillRecordsCommands()
    {
        CAccount account = MakeAccount(4, "Loaded", "EUR");
        QString undo, redo;
        m_pManager->InsertAccount(account, m_accounts, *m_pProject, undo, redo, false);
        QVERIFY(Rows(*m_pManager, kAccountRows).isEmpty());
        QCOMPARE(undo, QString("da 4::Loaded::__empty__::__empty__::__empty__::0::EUR;"));
        QCOMPARE(redo, QString("ca 4::Loaded::__empty__::__empty__::__empty__::0::EUR;"));
        QCOMPARE(m_accounts.size(), size_t(1));
    }

    void addTakesTheNextIdAndTheCurrencyByCode()
    {
        // Ids 1 and 5 leave a gap that is not filled: the new id is the highest plus one, 6, and
        // the order value in the row follows it.
        Insert(1, "One", "EUR");
        Insert(5, "Five", "EUR");
        QString undo, redo;
        m_pManager->AddAccount("Giro", "DE12", CAccount::Checking, "RUB", "Bank", "desc", m_accounts,
                               m_pProject->m_currencies, *m_pProject, undo, redo, true);
        const CAccount& added = m_accounts.back();
        QCOMPARE(added.m_nId, 6);
        QCOMPARE(added.m_pCurrency, Currency("RUB"));
        QVERIFY(added.m_bShown);
        QCOMPARE(Rows(*m_pManager, kAccountRows).last(), QString("6|Giro|DE12|6|3|RUB|Bank|desc"));
        QCOMPARE(redo, QString("ca 6::Giro::desc::DE12::Bank::3::RUB;"));
    }

    // An import may name a currency the project lacks: the account keeps the
    // project's base instead of having none.
    void addWithAnUnknownCodeFallsBackToTheBase()
    {
        QString undo, redo;
        m_pManager->AddAccount("Odd", "", 0, "XYZ", "", "", m_accounts, m_pProject->m_currencies, *m_pProject, undo,
                               redo, true);
        QCOMPARE(m_accounts.back().m_pCurrency, Currency("EUR"));
        QCOMPARE(Rows(*m_pManager, kAccountRows), QStringList{"1|Odd||1|0|EUR||"});
    }

    void deleteRemovesRowAndAccount()
    {
        Insert(1, "One", "EUR");
        Insert(2, "Two", "CHF");
        // Deleting mirrors inserting: its undo is the ca command that creates the account again,
        // so the full text has to be composed while the account still exists.
        QString undo = "u;", redo = "r;";
        m_pManager->DeleteAccount(1, m_accounts, undo, redo);
        QCOMPARE(Rows(*m_pManager, kAccountRows), QStringList{"2|Two||2|0|CHF||"});
        QCOMPARE(m_accounts.size(), size_t(1));
        QCOMPARE(m_accounts.front().m_nId, 2);
        const QString text = "1::One::__empty__::__empty__::__empty__::0::EUR;";
        QCOMPARE(undo, "ca " + text + "u;");
        QCOMPARE(redo, "r;da " + text);
    }

    void deletingAnUnknownIdChangesNothing()
    {
        Insert(1, "One", "EUR");
        const qint64 before = Changes();
        QString undo, redo;
        m_pManager->DeleteAccount(9, m_accounts, undo, redo);
        QCOMPARE(Changes(), before);
        QVERIFY(undo.isEmpty() && redo.isEmpty());
        QCOMPARE(m_accounts.size(), size_t(1));
    }

    void editRecordsTheAccountBeforeAndAfter()
    {
        CAccount* account = Insert(3, "Old", "EUR", CAccount::Bank);
        QString undo, redo;
        m_pManager->EditAccount(account, "New; name", "line1\nline2", "Big \"Bank\"", "42", CAccount::Saving, undo,
                                redo);
        // The semicolon stays as it is in the row but becomes __semi_colon__ in the command, where
        // a bare one ends the command. The line break is __n__ in the row and __new_line__ in the
        // command.
        QCOMPARE(Rows(*m_pManager, kAccountRows),
                 QStringList{"3|New; name|42|3|5|EUR|Big __quotex2__Bank__quotex2__|line1__n__line2"});
        QCOMPARE(undo, QString("ea 3::Old::__empty__::__empty__::__empty__::1::EUR;"));
        QCOMPARE(redo, QString("ea 3::New__semi_colon__ name::line1__new_line__line2::42::Big "
                               "__quotex2__Bank__quotex2__::5::EUR;"));
        QCOMPARE(account->m_strBankName, QString("Big \"Bank\""));
        QCOMPARE(account->m_nType, int(CAccount::Saving));

        // The way back: the redo text is cut into commands and the fields come out unescaped, in
        // the command's order, with the number 42 ahead of the bank name.
        CUndoCommand parsed;
        parsed.Parse(CUndoCommand::SplitCommands(redo).first());
        QCOMPARE(parsed.GetKind(), int(CUndoCommand::EditAccount));
        QCOMPARE(parsed.GetFields(), (QStringList{"3", "New; name", "line1\nline2", "42", "Big \"Bank\"", "5", "EUR"}));
    }

    void nullAccountsAreIgnored()
    {
        const qint64 before = Changes();
        QString undo, redo;
        m_pManager->EditAccount(nullptr, "x", "", "", "", 0, undo, redo);
        m_pManager->UpdateAccountRow(nullptr);
        m_pManager->SetAccountCurrency(nullptr, Currency("EUR"), m_pProject.get(), m_months, undo, redo);
        QCOMPARE(Changes(), before);
        QVERIFY(undo.isEmpty() && redo.isEmpty());
    }

    void updateRowWritesMemoryWithoutCommands()
    {
        CAccount* account = Insert(2, "Before", "EUR");
        account->m_strName = "After";
        account->m_strNumber = "N/1";
        account->m_nType = CAccount::CreditCard;
        account->m_pCurrency = Currency("RUB");
        account->m_strBankName = "B&B";
        account->m_strDescription = "50%";
        // This call takes no undo or redo text, so it has nowhere to record a command; it writes
        // what the account holds in memory. Slash, ampersand and percent sign are escaped on the
        // way: N/1 becomes N__ls__1.
        m_pManager->UpdateAccountRow(account);
        QCOMPARE(Rows(*m_pManager, kAccountRows), QStringList{"2|After|N__ls__1|2|4|RUB|B__amp__B|50__per__"});
    }

    void settingTheSameCurrencyDoesNothing()
    {
        CAccount* account = Insert(1, "One", "EUR");
        const qint64 before = Changes();
        QString undo, redo;
        m_pManager->SetAccountCurrency(account, Currency("EUR"), m_pProject.get(), m_months, undo, redo);
        QCOMPARE(Changes(), before);
        QVERIFY(undo.isEmpty() && redo.isEmpty());
    }

    // A transfer of 100 on 15 March from a EUR account to a RUB account gives
    // 100 * 8/4 = 200 RUB. In CHF the same 100 give 100 * 8/2 = 400 RUB: the
    // target gains 200 from that day on; the sender is untouched.
    void changingTheSendersCurrencyRebooksTheTarget()
    {
        CAccount* sender = Insert(1, "Sender", "EUR");
        CAccount* target = Insert(2, "Target", "RUB");
        AddTransfer(3, 15, sender, target, 100.0);
        QString undo = "u;", redo = "r;";
        m_pManager->SetAccountCurrency(sender, Currency("CHF"), m_pProject.get(), m_months, undo, redo);

        QCOMPARE(sender->m_pCurrency, Currency("CHF"));
        QCOMPARE(Rows(*m_pManager, "select id, currencyCode from accounts order by id"),
                 (QStringList{"1|CHF", "2|RUB"}));
        QCOMPARE(undo, QString("sr 1::EUR;u;"));
        QCOMPARE(redo, QString("r;sr 1::CHF;"));

        CDayBalances* targetStore = target->GetDayBalances();
        // The store started at 0 because AddTransfer books nothing, so what is read here is the
        // booked difference, 400 - 200. It begins on the day of the transfer and carries on to the
        // end of the period.
        QCOMPARE(targetStore->GetValue(CSimpleDate(2012, 3, 14)), 0.0);
        QCOMPARE(targetStore->GetValue(CSimpleDate(2012, 3, 15)), 200.0);
        QCOMPARE(targetStore->GetValue(CSimpleDate(2012, 4, 30)), 200.0);
        // The transfer's amount is in the sender's currency and keeps its figure, 100, so the
        // sender's own balance does not move.
        CDayBalances* senderStore = sender->GetDayBalances();
        QCOMPARE(senderStore->GetValue(CSimpleDate(2012, 3, 15)), 0.0);
        QCOMPARE(senderStore->GetValue(CSimpleDate(2012, 4, 30)), 0.0);
    }

    // The receiver of 100 EUR: 200 in RUB, 50 in CHF, so it loses 150.
    void changingTheReceiversCurrencyRebooksItself()
    {
        CAccount* sender = Insert(1, "Sender", "EUR");
        CAccount* target = Insert(2, "Target", "RUB");
        AddTransfer(3, 15, sender, target, 100.0);
        CProjectCalculator calculator;
        calculator.m_pProject = m_pProject.get();
        QString undo, redo;
        m_pManager->SetAccountCurrency(target, Currency("CHF"), &calculator, m_months, undo, redo);
        QCOMPARE(target->GetDayBalances()->GetValue(CSimpleDate(2012, 3, 14)), 0.0);
        QCOMPARE(target->GetDayBalances()->GetValue(CSimpleDate(2012, 3, 15)), -150.0);
        QCOMPARE(sender->GetDayBalances()->GetValue(CSimpleDate(2012, 3, 15)), 0.0);
        QCOMPARE(redo, QString("sr 2::CHF;"));
    }

    // A transfer missing its target (an account since deleted) is passed by.
    void transfersWithAMissingSideAreSkipped()
    {
        CAccount* sender = Insert(1, "Sender", "EUR");
        // One transfer lacks its target and the other its sender, so the account under test is
        // once on each side. With a null account there is no second currency to convert with.
        AddTransfer(3, 15, sender, nullptr, 100.0);
        AddTransfer(3, 16, nullptr, sender, 100.0);
        QString undo, redo;
        m_pManager->SetAccountCurrency(sender, Currency("RUB"), m_pProject.get(), m_months, undo, redo);
        QCOMPARE(sender->GetDayBalances()->GetValue(CSimpleDate(2012, 4, 30)), 0.0);
        QCOMPARE(sender->m_pCurrency, Currency("RUB"));
    }

    void orderIsStoredInListOrder()
    {
        Insert(1, "One", "EUR");
        Insert(2, "Two", "EUR");
        Insert(3, "Three", "EUR");
        // Moves the last element to the front without copying it, giving the order 3, 1, 2.
        // Positions are numbered from 1, so id 3 gets 1, id 1 gets 2 and id 2 gets 3.
        m_accounts.splice(m_accounts.begin(), m_accounts, std::prev(m_accounts.end()));
        m_pManager->SetAccountOrder(m_accounts);
        QCOMPARE(Rows(*m_pManager, "select id, orderInList from accounts order by id"),
                 (QStringList{"1|2", "2|3", "3|1"}));

        // The log starts here and so does not hold the inserts or the first ordering. For an empty
        // list the transaction is still opened and closed, with no update in between.
        CStatementLog log(*m_pManager);
        m_pManager->SetAccountOrder(CAccountList());
        QCOMPARE(log.All(), (QStringList{"begin transaction", "commit transaction"}));
    }

    void lookups()
    {
        // Two accounts share the name Cash, so the name alone gives the first in the list.
        // FindAccount also compares type and currency code, and 120 picks the RUB one. Upper and
        // lower case matter in names.
        Insert(1, "Cash", "EUR", CAccount::Cash);
        Insert(2, "Cash", "RUB", CAccount::Cash);
        Insert(3, "Bank", "RUB", CAccount::Bank);
        QCOMPARE(m_pManager->FindAccountById(3, m_accounts)->m_strName, QString("Bank"));
        QVERIFY(!m_pManager->FindAccountById(4, m_accounts));
        QCOMPARE(m_pManager->FindAccountByName("Cash", m_accounts)->m_nId, 1);
        QVERIFY(!m_pManager->FindAccountByName("cash", m_accounts));
        QCOMPARE(m_pManager->FindAccount("Cash", CAccount::Cash, 120, m_accounts)->m_nId, 2);
        QVERIFY(!m_pManager->FindAccount("Cash", CAccount::Bank, 120, m_accounts));
        QVERIFY(!m_pManager->FindAccount("Cash", CAccount::Cash, 20, m_accounts));
        QCOMPARE(m_pManager->GetMaxAccountId(), 3);
    }

    void clearingTheListTouchesNoRow()
    {
        Insert(1, "One", "EUR");
        Insert(2, "Two", "EUR");
        m_pManager->ClearAccountList(m_accounts);
        QVERIFY(m_accounts.empty());
        QCOMPARE(Rows(*m_pManager, "select id from accounts order by id"), (QStringList{"1", "2"}));
    }

    void deleteAllEmptiesListAndTable()
    {
        Insert(1, "One", "EUR");
        Insert(2, "Two", "EUR");
        m_pManager->DeleteAllAccounts(m_accounts);
        QVERIFY(m_accounts.empty());
        QVERIFY(Rows(*m_pManager, kAccountRows).isEmpty());
    }

    // A statement that fails leaves memory as the database is and records
    // no command.
    void failedWritesChangeNothingInMemory()
    {
        CAccount* sender = Insert(1, "Sender", "EUR");
        CAccount* target = Insert(2, "Target", "RUB");
        AddTransfer(3, 15, sender, target, 100.0);
        // With the table gone, the edits below fail at their statement and throw. They must
        // therefore write first and change memory only after the write has succeeded, or a failed
        // edit would leave the two apart.
        m_pManager->GetDatabase().Execute("drop table accounts;");
        QString undo, redo;

        QVERIFY_THROWS_EXCEPTION(SQLite3Exception, m_pManager->InsertAccount(MakeAccount(3, "New", "EUR"), m_accounts,
                                                                             *m_pProject, undo, redo, true));
        QCOMPARE(m_accounts.size(), size_t(2));

        QVERIFY_THROWS_EXCEPTION(SQLite3Exception,
                                 m_pManager->EditAccount(sender, "Renamed", "d", "b", "n", 3, undo, redo));
        QCOMPARE(sender->m_strName, QString("Sender"));
        QCOMPARE(sender->m_nType, 0);

        QVERIFY_THROWS_EXCEPTION(
            SQLite3Exception,
            m_pManager->SetAccountCurrency(sender, Currency("CHF"), m_pProject.get(), m_months, undo, redo));
        QCOMPARE(sender->m_pCurrency, Currency("EUR"));
        // Had the transfer been booked again in spite of the failed write, this would read 200.
        QCOMPARE(target->GetDayBalances()->GetValue(CSimpleDate(2012, 4, 30)), 0.0);

        QVERIFY_THROWS_EXCEPTION(SQLite3Exception, m_pManager->DeleteAccount(1, m_accounts, undo, redo));
        QCOMPARE(m_accounts.size(), size_t(2));

        QVERIFY(undo.isEmpty() && redo.isEmpty());
    }

    // Currency codes come from project files made elsewhere: they are bound,
    // so a quote in one cannot change the statement.
    void currencyCodesReachSqlAsValues()
    {
        CCurrencyItem hostile{"X", "E'); drop table accounts; --", "Bad", true, false, 5};
        CAccount account = MakeAccount(1, "One", "EUR");
        account.m_pCurrency = &hostile;
        QString undo, redo;
        m_pManager->InsertAccount(account, m_accounts, *m_pProject, undo, redo, true);
        // Setting the same currency does nothing, so the account goes to EUR first; otherwise the
        // next call would not write the code at all.
        m_pManager->SetAccountCurrency(&m_accounts.back(), Currency("EUR"), m_pProject.get(), m_months, undo, redo);
        m_pManager->SetAccountCurrency(&m_accounts.back(), &hostile, m_pProject.get(), m_months, undo, redo);
        m_pManager->UpdateAccountRow(&m_accounts.back());
        // The code is stored unescaped, unlike a name or description, after an insert, two
        // currency changes and a full row update.
        QCOMPARE(Rows(*m_pManager, "select id, currencyCode from accounts"),
                 QStringList{"1|E'); drop table accounts; --"});
    }
};

QTEST_GUILESS_MAIN(tst_AccountEdits)
#include "tst_AccountEdits.moc"
