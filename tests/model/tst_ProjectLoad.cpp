/*
 * Checks that a project read from its SQLite database comes out as the objects that were written,
 * and that reading leaves the rows alone. Tests fill a database in one of two ways: through
 * CManager's editing calls, gathered in Build, or by raw SQL with odd rows. The load then fills
 * lists whose elements point at one another, so the tests compare addresses as well as texts.
 * Small helpers flatten the lists to strings in list order, so one comparison covers both content
 * and order. Each test opens its own numbered database in a shared temporary directory.
 */
#include "ProjectDump.h"

#include "core/CUtilFuncs.h"
#include "model/CManager.h"
#include "model/SQLite3Exception.h"

#include <QTemporaryDir>
#include <QTest>

#include <array>

using ProjectDump::Rows;

namespace {

// Leaves the inProject and isBase flags as CCurrencyItem starts them; in these tests they change
// through the manager's calls.
CCurrencyItem Currency(const char* codeStr, int code, const QString& name, const QString& symbol)
{
    CCurrencyItem item;
    item.codeStr = codeStr;
    item.code = code;
    item.name = name;
    item.symbol = symbol;
    return item;
}

using Model = ProjectDump::CLoadedModel;

// Puts the id in front of the command text and keeps the list's order, so a wrong order fails the
// comparison just as a wrong field does.
QStringList Reports(const CReportList& reports)
{
    QStringList texts;
    for (const CReportInfo& r : reports)
        texts << QString("%1|%2").arg(r.m_nId).arg(r.GetCommandText());
    return texts;
}

// A null link is written as -99 instead of being followed, so an entry that lost its transaction,
// day or category shows up as a readable difference and not as a crash. A sound entry reads like
// 41|41|20110228|1|150.00|200.00: id stored, id reached through the pointer, day, category, limit,
// amount.
QStringList Overruns(const CBudgetErrorList& list)
{
    QStringList texts;
    for (const CBudgetError& e : list)
        texts << QString("%1|%2|%3|%4|%5|%6")
                     .arg(e.m_nTransactionId)
                     .arg(e.m_pTransaction ? e.m_pTransaction->m_nId : -99)
                     .arg(e.m_pDay ? e.m_pDay->GetDate().GetPacked() : -99)
                     .arg(e.m_pCategory ? e.m_pCategory->m_nId : -99)
                     .arg(e.m_dCategoryLimit, 0, 'f', 2)
                     .arg(e.m_dCategoryAmount, 0, 'f', 2);
    return texts;
}

// Takes the date packed as yyyymmdd and lists that day's transactions in their stored order, so
// 3@90000 is transaction 3 at 09:00:00. A date that no month holds gives an empty list.
QStringList Days(CMonthList& months, int packed)
{
    QStringList texts;
    for (CMonth& m : months)
        for (CDay& d : m.m_days)
            if (d.GetDate().GetPacked() == packed)
                for (const CTransaction& t : d.m_transactions)
                    texts << QString("%1@%2").arg(t.m_nId).arg(t.GetTime().GetPacked());
    return texts;
}

} // namespace

class tst_ProjectLoad : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Handed to the managers by pointer, so it has to outlive them; as a member of the test object
    // it does, since the managers are locals of the tests.
    CUtilFuncs m_util;
    // Raised before use, so the files are load-1.db, load-2.db and so on, and no test finds rows
    // left by another.
    int m_nDb = 0;

    void Open(CManager& manager)
    {
        manager.SetUtilFuncs(&m_util);
        manager.CreateDatabase(m_dir.filePath(QString("load-%1.db").arg(++m_nDb)));
    }

    // A project made by the edits themselves, as a user would build it.
    void Build(CManager& manager, Model& m)
    {
        // These gather the command texts of the edits that take them; Build does not check them.
        QString undo, redo;
        // Entered in rising order of code, 47, 144, 165, which is also the order a load lists them
        // in. XOF stays outside the project, and its name carries an accent and an apostrophe
        // through the table.
        for (const CCurrencyItem& c : {Currency("EUR", 47, "Euro", "E"), Currency("USD", 144, "US Dollar", "$"),
                                       Currency("XOF", 165, "Côte d'Ivoire franc", "F")})
            manager.InsertCurrency(c, m.known, true);
        // The period goes in before the first project edit, because adding a currency writes the
        // settings row with its dates as well.
        m.project.m_start = CTime(2010, 11, 1, 0, 0, 0);
        m.project.m_finish = CTime(2011, 2, 28, 0, 0, 0);
        manager.AddProjectCurrency("USD", m.known, m.project, undo, redo);
        manager.AddProjectCurrency("EUR", m.known, m.project, undo, redo);
        // Has to follow the two additions: a currency that the project does not hold yet is
        // refused as base.
        manager.SetBaseCurrency("USD", m.known, m.project, undo, redo);
        // The days must exist before the transactions and the note below, which look them up with
        // FindDay.
        manager.BuildMonths(m.project.m_start, m.project.m_finish, m.months);

        // Three accounts with awkward texts: quotes, a colon, an ampersand, a percent sign and a
        // CR LF break. Account 2 has an empty number, and account 3 is in EUR while the others are
        // in USD, so a load that gave them all the base currency would be noticed.
        for (int id = 1; id <= 3; ++id) {
            CAccount account;
            account.m_nId = id;
            account.m_strName = QString("Acc: \"%1\"").arg(id);
            account.m_strNumber = id == 2 ? QString() : QString("NL%1").arg(id);
            account.m_strBankName = "Bank & Co / 100%";
            account.m_strDescription = "line one\r\nline two";
            account.m_nType = id;
            account.m_pCurrency = m.project.FindCurrencyByCode(id == 3 ? "EUR" : "USD");
            manager.InsertAccount(account, m.accounts, m.project, undo, redo, true);
        }

        CCategory food;
        food.m_nId = 1;
        food.m_strName = "Food";
        food.SetType(CCategory::Expense);
        manager.InsertCategory(food, m.categories, undo, redo, true);
        CCategory salary;
        salary.m_nId = 2;
        salary.m_strName = "Salary";
        salary.SetType(CCategory::Income);
        manager.InsertCategory(salary, m.categories, undo, redo, true);
        CCategory lunch;
        lunch.m_nId = 3;
        lunch.m_strName = "Lunch's";
        // Lunch is tied to Food before it goes into Food's own list of subcategories.
        m.categories.front().AttachSubcategory(&lunch);
        manager.InsertCategory(lunch, m.categories.front().m_subcategories, undo, redo, true);
        // Mode 1 carries one limit, 150, in the first place and -1 in the other eleven.
        manager.SetCategoryBudgets(&m.categories.front(), 1, {150, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, undo,
                                   redo);
        std::array<double, 12> perMonth{};
        // Mode 2 carries twelve different limits, 10, 20 up to 120, so two months swapped on the
        // way through the table would show.
        for (size_t i = 0; i < 12; ++i)
            perMonth[i] = 10.0 * double(i + 1);
        manager.SetCategoryBudgets(&m.categories.front().m_subcategories.front(), 2, perMonth, undo, redo);

        // Taken after the last insertion into the account and category lists, so no later
        // insertion can move what they point at.
        CAccount* a1 = &m.accounts.front();
        CAccount* a3 = &m.accounts.back();
        CCategory* pLunch = &m.categories.front().m_subcategories.front();
        // Shortens the calls below to what differs between them. An id of 0 leaves the choice to
        // the manager; the id in use comes back as the result.
        auto add = [&](int y, int mo, int d, int h, int mi, const QString& name, int type, CAccount* acc,
                       CCategory* cat, CAccount* target, double amount, bool checked, int id) {
            CDay* day = manager.FindDay(CSimpleDate(y, mo, d), m.months);
            return manager.InsertTransaction(day, CTime(y, mo, d, h, mi, 0), name, type, acc, cat, target, amount,
                                             QString(), checked, "desc: é;\"x\"", &m.months, id, undo, redo, true);
        };
        // The three entries of 3 November go in as 12:00, 09:15 and 12:00 again, so the day needs
        // sorting by time and holds a tie.
        add(2010, 11, 3, 12, 0, "é: lunch; 'one'", 1, a1, pLunch, nullptr, 12.5, true, 0);
        add(2010, 11, 3, 9, 15, "Salary", 0, a1, &m.categories.back(), nullptr, 1000, false, 0);
        add(2010, 11, 3, 12, 0, "same minute", 1, a1, pLunch, nullptr, 7.25, false, 0);
        // A transfer has a target account and no category. Its fixed id 40 makes a gap in the
        // numbering, and the next entry, which passes 0, must get 41.
        add(2010, 12, 24, 18, 0, "Transfer", 2, a1, nullptr, a3, 100, false, 40);
        // Sits in the last minute of the last day of the period, where a bound that is off by one
        // would lose it. Its 200 in Food also exceeds the limit of 150, which the overrun below
        // needs.
        const int lastId = add(2011, 2, 28, 23, 59, "last", 1, a3, &m.categories.front(), nullptr, 200, true, 0);

        CDay* day = manager.FindDay(CSimpleDate(2010, 12, 24), m.months);
        manager.SetDayNote(day, "Christmas: \"eve\"\nand more", undo, redo);
        // The first item names an existing category by its path, the second a category that does
        // not exist, so both outcomes of the lookup are in the project.
        manager.AddShopingItem(m.shoping, m.categories, "Bread", "Food : Lunch's", 3, "2.50", "Bakery", "fresh", undo,
                               redo, true);
        manager.AddShopingItem(m.shoping, m.categories, "Milk", "Nothing", 1, "", "", "", undo, redo, true);
        // Mine carries a list of categories, passed by pointer, while Summary passes null for it;
        // the two cover a filled and an empty list in the stored report.
        const std::vector<int> ids{1, 3};
        manager.AddReport(undo, redo, m.reports, "Mine", 2, 1, CTime(2010, 11, 1, 0, 0, 0),
                          CTime(2010, 12, 31, 0, 0, 0), &ids, nullptr, 1, false, true, true, true);
        manager.AddReport(undo, redo, m.reports, "Summary", 0, 0, CTime(2010, 11, 1, 0, 0, 0),
                          CTime(2010, 12, 31, 0, 0, 0), nullptr, nullptr, 0, true, true, false, true);

        // On failure this macro returns from the function it stands in, so Build must keep
        // returning void.
        QCOMPARE(lastId, 41);
        CTransaction* last = manager.FindTransactionById(m.months, lastId);
        QVERIFY(last);
        CDay* lastDay = manager.FindDayOfTransaction(m.months, lastId);
        // The overrun is put among the found ones by hand, limit 150 and amount 200, so that
        // SetBudgetError has an entry for transaction 41 to act on. It then turns up in the
        // acknowledged list, which the first test compares after a load.
        m.found.emplace_back(last, lastDay, &m.categories.front(), 150.0, 200.0, 0);
        manager.SetBudgetError(lastId, true, m.found, m.acknowledged, undo, redo);
    }

    // A hand-made database such as anyone could write: rows that name
    // missing records, values of every odd kind.
    void Execute(CManager& manager, const char* sql) { manager.GetDatabase().Execute(sql); }

private slots:
    void aProjectWrittenByTheEditsLoadsAsItWasBuilt()
    {
        CManager manager;
        Open(manager);
        Model built;
        Build(manager, built);

        // A second, fresh Model, so that nothing built in memory can stand in for something the
        // load failed to read.
        Model loaded;
        loaded.Load(manager);
        QCOMPARE(loaded.Memory(), built.Memory());
        // Loaded reports come by owner and name.
        QCOMPARE(Reports(loaded.reports),
                 (QStringList{"2|2::Summary::0::0::20101101::20101231::1::__empty__::1::__empty__::0::0;",
                              "1|1::Mine::2::1::20101101::20101231::0::1,3,::1::__empty__::1::1;"}));
        // Just the number is checked, since Mine was added before Summary and a load turns them
        // round: owner 0 comes before owner 1.
        QCOMPARE(Reports(built.reports).size(), 2);
        QCOMPARE(Overruns(loaded.acknowledged), Overruns(built.acknowledged));
        QCOMPARE(Overruns(loaded.acknowledged), QStringList{"41|41|20110228|1|150.00|200.00"});
        // Equal ids would not be enough here. The links must lead to the elements of the loaded
        // lists, not to the built ones.
        QVERIFY(loaded.acknowledged.front().m_pTransaction == manager.FindTransactionById(loaded.months, 41));
        QVERIFY(loaded.acknowledged.front().m_pCategory == &loaded.categories.front());
    }

    void loadingChangesNoRow()
    {
        CManager manager;
        Open(manager);
        Model built;
        Build(manager, built);
        // Dumped after the last edit and before the load, so any difference in the second dump
        // comes from the load.
        const QStringList before = ProjectDump::Tables(manager);
        Model loaded;
        loaded.Load(manager);
        QCOMPARE(ProjectDump::Tables(manager), before);
    }

    void aHandMadeDatabaseLoadsWhatCanBePlaced()
    {
        CManager manager;
        Open(manager);
        // Valid rows come first in most tables, followed by rows that break one thing each: a
        // currency list with an empty and an unknown code, categories whose parent is missing,
        // nested too deep or the category itself, transactions without an account or a day,
        // amounts that are no finite number, and repeated errors and notes. The checks after the
        // load say which rows are placed, mended or left out.
        const char* const rows[] = {
            "insert into currency values (144, 'US Dollar', 'USD', '$')",
            "insert into currency values (47, 'Euro', 'EUR', 'E')",
            "insert into currency values (8, 'Lek{&onequote;}s', 'ALL', 'L')",
            "update projectSettings set startDate = 20101115, finishDate = 20110210, currencies = 'USD;;EUR;XXX;'",
            "insert into accounts values (1, 'Cash', 1, '', 2, 'USD', '', '')",
            "insert into accounts values (2, 'Rubles', 2, '', 1, 'RUB', '', '')",
            "insert into categories values (1, 'Food', 1, 1, 'ffffffff', -1, 200, -1, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5)",
            "insert into categories values (2, 'Lunch', 0, 2, 'ffffffff', 1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, "
            "-1, -1)",
            "insert into categories values (3, 'Orphan', 1, 3, 'ffffffff', 99, -1, -1, -1, -1, -1, -1, -1, -1, -1, "
            "-1, -1, -1)",
            "insert into categories values (4, 'Deep', 1, 4, 'ffffffff', 2, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, "
            "-1, -1)",
            "insert into categories values (5, 'Self', 0, 5, 'ffffffff', 5, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, "
            "-1, -1)",
            "insert into categories values (6, 'Monthly', 1, 6, 'ffffffff', -1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, "
            "12)",
            "insert into transactions values (1, 'A', 10, '', 1, -1, 1, -1, 2, -1, -1, 20101120, 120030, '1')",
            "insert into transactions values (2, 'B', 20, '', 1, -1, 1, -1, 2, -1, -1, 20101120, 120000, '0')",
            "insert into transactions values (3, 'C', 30, '', 1, -1, 1, -1, 2, -1, -1, 20101120, 90000, '1')",
            "insert into transactions values (4, 'no account', 5, '', 1, -1, 77, -1, -1, -1, -1, 20101121, 100000, "
            "'0')",
            "insert into transactions values (5, 'month after', 5, '', 1, -1, 1, -1, -1, -1, -1, 20110301, 100000, "
            "'0')",
            "insert into transactions values (6, 'after finish', 5, '', 1, -1, 1, -1, -1, -1, -1, 20110225, 100000, "
            "'0')",
            "insert into transactions values (7, 'before start', 5, '', 1, -1, 1, -1, -1, -1, -1, 20101101, 100000, "
            "'0')",
            "insert into transactions values (8, 'nan', 'nan', '', 1, -1, 1, -1, -1, -1, -1, 20101122, 100000, '0')",
            "insert into transactions values (9, 'inf', '1e999', '', 1, -1, 1, -1, -1, -1, -1, 20101122, 100100, "
            "'0')",
            "insert into transactions values (10, 'no target', 5, '', 2, -1, 1, 88, -1, -1, -1, 20101122, 100200, "
            "'0')",
            "insert into transactions values (11, 'no such day', 5, '', 1, -1, 1, -1, -1, -1, -1, 20101131, 100000, "
            "'0')",
            "insert into transactions values (12, '=3DC3=3DA9', 5, 'x__dp__y', 2, -1, 2, 1, 99, -1, -1, 20101122, "
            "100300, '0')",
            "insert into reports values (1, 'Six', 6, 0, 1, 20100101, 20101231, '1', '1', '', '', '1')",
            "insert into reports values (2, 'Old', 1, 0, 1, 20100101, 20101231, '0', '1', '3;;7;', '', NULL)",
            "insert into errors values (1, 100, 120)",
            "insert into errors values (4, 1, 2)",
            "insert into errors values (1, 5, 6)",
            "insert into notes values (20101120, 'first')",
            "insert into notes values (20101120, 'second')",
            "insert into notes values (20110301, 'outside')",
            "insert into shoping values (1, 'Bread', 2, '1', 'Shop', 'Food : Lunch', 'c', '1.5', '')",
            "insert into shoping values (2, 'Odd', 1, 'x', '', 'Nope', '', '', '')",
        };
        for (const char* sql : rows)
            Execute(manager, sql);
        // Rows that cannot be placed must still be in the file afterwards; the load skips them but
        // does not delete them.
        const QStringList before = ProjectDump::Tables(manager);

        Model m;
        // Two overruns are found beforehand, for transactions 1 and 3. The errors table
        // acknowledges 1, so the load must take that one off this list and leave 3.
        m.found.emplace_back();
        m.found.back().m_nTransactionId = 1;
        m.found.emplace_back();
        m.found.back().m_nTransactionId = 3;
        m.Load(manager);
        QCOMPARE(ProjectDump::Tables(manager), before);

        QStringList known;
        for (const CCurrencyItem& c : m.known)
            known << c.codeStr + " " + c.name;
        // The rows went in as USD, EUR, ALL and come out by code, 8, 47, 144. The marker in the
        // stored Lek name is read back as an apostrophe.
        QCOMPARE(known, (QStringList{"ALL Lek's", "EUR Euro", "USD US Dollar"}));
        QStringList own;
        for (const CCurrencyItem& c : m.project.m_currencies)
            own << c.codeStr;
        // The stored list USD;;EUR;XXX; gives two currencies: the empty piece and the unknown code
        // are passed over without ending the list.
        QCOMPARE(own, (QStringList{"USD", "EUR"}));
        QCOMPARE(m.project.m_pBase->codeStr, QString("USD"));

        QStringList months;
        for (const CMonth& month : m.months)
            months << QString("%1-%2:%3").arg(month.m_nYear).arg(month.m_nMonth).arg(month.m_days.size());
        // The period runs from 15 November to 10 February, yet both end months are built whole.
        QCOMPARE(months, (QStringList{"2010-11:30", "2010-12:31", "2011-1:31", "2011-2:28"}));

        // A currency the project does not hold gives the account the base.
        QCOMPARE(m.accounts.size(), size_t(2));
        QCOMPARE(m.accounts.back().m_pCurrency, m.project.m_pBase);

        QStringList tree;
        for (const CCategory& c : m.categories) {
            tree << ProjectDump::CategoryText(c);
            for (const CCategory& sub : c.m_subcategories)
                tree << "  " + ProjectDump::CategoryText(sub);
        }
        // Lunch is stored with type 0 and takes type 1 from Food. Food's limits begin 200, -1 and
        // load as the single limit 200.00, without the fives that follow. Deep names a subcategory
        // as its parent, Self names itself and Orphan a missing 99; these three move to the top
        // level, behind the real top-level categories.
        QCOMPARE(tree, (QStringList{"1|Food|1|mode 1|200.00|shown", "  2|Lunch|1|mode 0||shown",
                                    "6|Monthly|1|mode 2|1.00,2.00,3.00,4.00,5.00,6.00,7.00,8.00,9.00,10.00,11.00,"
                                    "12.00|shown",
                                    "4|Deep|1|mode 0||shown", "5|Self|0|mode 0||shown", "3|Orphan|1|mode 0||shown"}));

        // Same day: by time of day, ties by id, seconds dropped.
        QCOMPARE(Days(m.months, 20101120), (QStringList{"3@90000", "1@120000", "2@120000"}));
        // Dated before the start of 15 November, but its month is built whole, so it has a day to
        // go to. The same holds for transaction 6 after the finish.
        QCOMPARE(Days(m.months, 20101101), QStringList{"7@100000"});
        QCOMPARE(Days(m.months, 20110225), QStringList{"6@100000"});
        QCOMPARE(Days(m.months, 20101122), (QStringList{"8@100000", "9@100100", "10@100200", "12@100300"}));
        // Number 4 names account 77, which does not exist; 5 lies on 1 March, past the last built
        // month; 11 is dated 31 November. None of them has a place.
        QVERIFY(!manager.FindTransactionById(m.months, 4));
        QVERIFY(!manager.FindTransactionById(m.months, 5));
        QVERIFY(!manager.FindTransactionById(m.months, 11));
        // An amount of nan or 1e999 becomes zero, while the transaction itself is kept.
        QCOMPARE(manager.FindTransactionById(m.months, 8)->GetAmount(), 0.0);
        QCOMPARE(manager.FindTransactionById(m.months, 9)->GetAmount(), 0.0);
        // The missing target 88 is cleared both as pointer and as stored id, so the two cannot
        // disagree.
        QCOMPARE(manager.FindTransactionById(m.months, 10)->GetTargetAccount(), nullptr);
        QCOMPARE(manager.FindTransactionById(m.months, 10)->m_nTargetAccountId, -1);
        const CTransaction* accented = manager.FindTransactionById(m.months, 12);
        // Texts are brought back from their stored form: __dp__ in the description, for instance,
        // stands for a colon.
        QCOMPARE(accented->m_strName, QString("é"));
        QCOMPARE(accented->m_strDescription, QString("x:y"));
        // Category 99 does not exist, so the transaction stays without a category instead of being
        // dropped.
        QCOMPARE(accented->GetCategoryId(), -1);
        QCOMPARE(accented->GetAccount(), &m.accounts.back());
        QCOMPARE(accented->GetTargetAccount(), &m.accounts.front());
        QVERIFY(manager.FindTransactionById(m.months, 1)->m_bChecked);
        QCOMPARE(manager.FindTransactionById(m.months, 1)->GetCategoryId(), 2);

        // The report with type 6 is left out. In the other, the empty piece of 3;;7; disappears,
        // and a NULL in the last column reads as false.
        QCOMPARE(Reports(m.reports), QStringList{"2|2::Old::1::0::20100101::20101231::0::3,7,::1::__empty__::0::1;"});
        QCOMPARE(m.reports.front().m_bTransactions, false);

        // Of the two rows for transaction 1 the first counts, 100 and 120. The row for transaction
        // 4 falls away because that transaction was not loaded.
        QCOMPARE(Overruns(m.acknowledged), QStringList{"1|1|20101120|2|100.00|120.00"});
        QCOMPARE(m.found.size(), size_t(1));
        QCOMPARE(m.found.front().m_nTransactionId, 3);

        QString notes;
        for (CMonth& month : m.months)
            for (CDay& d : month.m_days)
                if (!d.m_strNote.isEmpty())
                    notes += QString("%1=%2;").arg(d.GetDate().GetPacked()).arg(d.m_strNote);
        // The later of two notes for one day replaces the earlier, and the note of 1 March has no
        // day to go to.
        QCOMPARE(notes, QString("20101120=second;"));

        QStringList items;
        for (const CShopingItem& item : m.shoping)
            items << QString("%1|%2|%3").arg(item.m_nId).arg(item.m_nCheckState).arg(item.GetCategoryText());
        // A check state of x reads as 0, and the unknown category Nope is shown as a dash.
        QCOMPARE(items, (QStringList{"2|0|-", "1|1|Food : Lunch"}));
    }

    void aTableOfTheWrongShapeFailsClearly()
    {
        CManager manager;
        Open(manager);
        Execute(manager, "drop table notes");
        Execute(manager, "create table notes (dayId int)");
        Execute(manager, "insert into notes values (20100105)");
        // January 2010 is built so that the row's date has a day to land on. Otherwise the empty
        // note at the end would prove nothing.
        CMonthList months;
        manager.BuildMonths(CTime(2010, 1, 1, 0, 0, 0), CTime(2010, 1, 31, 0, 0, 0), months);
        QVERIFY_THROWS_EXCEPTION(SQLite3Exception, manager.LoadNotes(months));
        QVERIFY(manager.FindDay(CSimpleDate(2010, 1, 5), months)->m_strNote.isEmpty());
    }

    void anEmptySettingsTableKeepsTheProject()
    {
        CManager manager;
        Open(manager);
        Execute(manager, "delete from projectSettings");
        CProject project(nullptr);
        project.m_start = CTime(2012, 3, 1, 0, 0, 0);
        project.m_currencies.push_back(Currency("USD", 144, "US Dollar", "$"));
        // Left empty, so the USD found after the call can only be the one put into the project
        // above.
        CCurrencyList known;
        manager.LoadProjectSettings(project, known);
        QCOMPARE(CSimpleDate(project.m_start).GetPacked(), 20120301);
        QCOMPARE(project.m_currencies.size(), size_t(1));
    }

    void theCurrenciesComeInCodeOrderWithTheirFlags()
    {
        CManager manager;
        Open(manager);
        Model built;
        Build(manager, built);
        Model loaded;
        loaded.Load(manager);
        QStringList known;
        for (const CCurrencyItem& c : loaded.known)
            known << QString("%1|%2|%3|%4|%5|%6")
                         .arg(c.code)
                         .arg(c.codeStr, c.name, c.symbol)
                         .arg(c.inProject)
                         .arg(c.isBase);
        // The last two fields are inProject and isBase: EUR is held but not base, USD is both, XOF
        // neither. These flags must be worked out from the project settings during the load.
        QCOMPARE(known,
                 (QStringList{"47|EUR|Euro|E|1|0", "144|USD|US Dollar|$|1|1", "165|XOF|Côte d'Ivoire franc|F|0|0"}));
        // The base is the project's own element.
        QVERIFY(loaded.project.m_pBase == loaded.project.FindCurrencyByCode("USD"));
        QCOMPARE(loaded.accounts.back().m_pCurrency, loaded.project.FindCurrencyByCode("EUR"));
    }
};

// Runs the private slots as tests under QCoreApplication, without a GUI. The moc include below it
// is needed because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(tst_ProjectLoad)
#include "tst_ProjectLoad.moc"
