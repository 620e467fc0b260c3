// The transactions of a project loaded from its database: every day ordered
// by time of day (seconds dropped) and then by id, whatever order the rows
// lie in the table, and the account balances booked in the order of the
// query "order by isChecked, startTime, id", bit for bit. Tables the fast
// reading cannot vouch for (odd ids, start times or checked texts) load the
// same way.
#include "ProjectDump.h"

#include "core/CUtilFuncs.h"
#include "model/CDayBalances.h"
#include "model/CManager.h"
#include "model/SQLite3Exception.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <random>

namespace {

// The day lists with every field, then each account's running balance of
// every day as its exact bits.
QStringList Dump(ProjectDump::CLoadedModel& model)
{
    QStringList dump = model.Memory();
    for (CMonth& m : model.months)
        for (CDay& d : m.m_days)
            dump << QString("count %1 %2").arg(d.GetDate().GetPacked()).arg(d.m_nTransactionCount);
    for (const CAccount& a : model.accounts) {
        QStringList bits;
        for (CMonth& m : model.months)
            for (CDay& d : m.m_days) {
                const double value = a.GetDayBalances()->GetValue(d.GetDate());
                quint64 raw = 0;
                std::memcpy(&raw, &value, sizeof raw);
                bits << QString::number(raw, 16);
            }
        dump << QString("balances %1 %2").arg(a.m_nId).arg(bits.join(','));
    }
    return dump;
}

// One transaction row as the fixture writes it.
struct Row
{
    int id;
    int date;
    int time;
    bool checked;
    int type;
    int account;
    int target;
    int category;
    double amount;
};

const int kFirstDate = 20200301;

QString RowValues(const Row& r)
{
    return QString("(%1, 'T%1', '%2', 'd', %3, -1, %4, %5, %6, -1, -1, %7, %8, '%9')")
        .arg(r.id)
        .arg(r.amount, 0, 'f', 6)
        .arg(r.type)
        .arg(r.account)
        .arg(r.target)
        .arg(r.category)
        .arg(r.date)
        .arg(r.time)
        .arg(r.checked ? 1 : 0);
}

// Rows over the first days of March 2020, several to a day, with times that
// often share a minute (and differ in seconds), both checked flags, amounts
// whose sums depend on their order in the last bits, and transfers between
// accounts in two currencies. The rows are stored in a shuffled order.
std::vector<Row> MakeRows(int count, int days, int minutes, unsigned seed)
{
    std::mt19937 random(seed);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    std::vector<Row> rows;
    for (int id = 1; id <= count; ++id) {
        Row r{};
        r.id = id;
        r.date = kFirstDate + pick(days);
        const int minute = 9 * 60 + pick(minutes);
        r.time = (minute / 60) * 10000 + (minute % 60) * 100 + pick(60);
        r.checked = pick(3) == 0;
        r.type = pick(4) == 0 ? 2 : pick(2);
        r.account = 1 + pick(3);
        r.target = r.type == 2 ? 1 + (r.account % 3) : -1;
        r.category = r.type == 2 ? -1 : (r.type == 0 ? 2 : 1);
        r.amount = 0.1 * (1 + pick(1000)) + 1e-3 * pick(7);
        rows.push_back(r);
    }
    std::shuffle(rows.begin(), rows.end(), random);
    return rows;
}

// How the rows lie in the table.
enum Arrangement
{
    Shuffled,
    // Date by date, each date's rows shuffled, as a project written day by
    // day with times edited since.
    ByDate,
    // Date by date, but the first date's rows are cut in two runs, one at
    // each end of the table.
    ByDateOneDateTwice,
};

std::vector<Row> Arrange(std::vector<Row> rows, Arrangement arrangement)
{
    if (arrangement == Shuffled)
        return rows;
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.date < b.date; });
    if (arrangement == ByDateOneDateTwice) {
        const auto firstDate = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.date != rows[0].date; });
        const auto half = rows.begin() + (firstDate - rows.begin()) / 2;
        std::rotate(rows.begin(), half, rows.end());
    }
    return rows;
}

// The Part's order of a day: time of day without seconds, then id.
QStringList ExpectedDayOrder(std::vector<Row> rows, int date)
{
    rows.erase(std::remove_if(rows.begin(), rows.end(), [date](const Row& r) { return r.date != date; }), rows.end());
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        const int ma = a.time / 100, mb = b.time / 100;
        return ma != mb ? ma < mb : a.id < b.id;
    });
    QStringList order;
    for (const Row& r : rows)
        order << QString("%1@%2").arg(r.id).arg((r.time / 100) * 100);
    return order;
}

QStringList DayOrder(CMonthList& months, int date)
{
    QStringList order;
    for (CMonth& m : months)
        for (CDay& d : m.m_days)
            if (d.GetDate().GetPacked() == date)
                for (const CTransaction& t : d.m_transactions)
                    order << QString("%1@%2").arg(t.m_nId).arg(t.GetTime().GetPacked());
    return order;
}

} // namespace

class tst_LoadOrder : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    CUtilFuncs m_util;
    int m_nDb = 0;

    // A project of March and April 2020 in EUR with a USD account, and the
    // given rows in the given order, then any further statements.
    void Create(CManager& manager, const std::vector<Row>& rows, const QStringList& more = {})
    {
        manager.SetUtilFuncs(&m_util);
        manager.CreateDatabase(m_dir.filePath(QString("order-%1.db").arg(++m_nDb)));
        const char* const fixed[] = {
            "insert into currency values (144, 'US Dollar', 'USD', '$')",
            "insert into currency values (47, 'Euro', 'EUR', 'E')",
            "update projectSettings set startDate = 20200301, finishDate = 20200430, baseCurrency = 'EUR', "
            "currencies = 'EUR;USD'",
            "insert into accounts values (1, 'Cash', 1, '', 2, 'EUR', '', '')",
            "insert into accounts values (2, 'Bank', 2, '', 1, 'EUR', '', '')",
            "insert into accounts values (3, 'Dollars', 3, '', 1, 'USD', '', '')",
            "insert into categories values (1, 'Food', 1, 1, 'ffffffff', -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, "
            "-1, -1)",
            "insert into categories values (2, 'Salary', 0, 2, 'ffffffff', -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, "
            "-1, -1, -1)",
        };
        manager.BeginTransaction();
        for (const char* sql : fixed)
            manager.GetDatabase().Execute(sql);
        for (const Row& r : rows)
            manager.GetDatabase().Execute(("insert into transactions values " + RowValues(r)).toUtf8().constData());
        for (const QString& sql : more)
            manager.GetDatabase().Execute(sql.toUtf8().constData());
        manager.CommitTransaction();
    }

    // Everything the transactions refer to, loaded as the project's load does.
    static void LoadAllButTransactions(CManager& manager, ProjectDump::CLoadedModel& model)
    {
        manager.LoadCurrencies(model.known);
        manager.LoadProjectSettings(model.project, model.known);
        manager.BuildMonths(model.project.m_start, model.project.m_finish, model.months);
        manager.LoadAccounts(model.accounts, model.project);
        manager.LoadCategories(model.categories);
    }

    QStringList LoadedDump(const std::vector<Row>& rows, const QStringList& more = {})
    {
        CManager manager;
        Create(manager, rows, more);
        ProjectDump::CLoadedModel model;
        model.Load(manager);
        return Dump(model);
    }

private slots:
    void daysStandByTimeThenIdWhateverTheRowOrder_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<unsigned>("seed");
        QTest::addColumn<int>("arrangement");
        QTest::newRow("many days, spread times") << 600 << 30 << 600 << 7u << int(Shuffled);
        QTest::newRow("one day, few minutes") << 200 << 1 << 3 << 11u << int(Shuffled);
        QTest::newRow("two days, one minute") << 80 << 2 << 1 << 13u << int(Shuffled);
        QTest::newRow("more rows than a batch of the reader") << 7000 << 30 << 600 << 19u << int(Shuffled);
        QTest::newRow("date by date") << 600 << 30 << 600 << 23u << int(ByDate);
        QTest::newRow("date by date, one minute") << 300 << 3 << 1 << 29u << int(ByDate);
        QTest::newRow("date by date, many rows") << 20000 << 31 << 900 << 31u << int(ByDate);
        QTest::newRow("date by date, a date in two runs") << 20000 << 31 << 900 << 37u << int(ByDateOneDateTwice);
        // A large table is read in ranges of its rows by several threads.
        QTest::newRow("rows read in ranges") << 20000 << 31 << 900 << 41u << int(Shuffled);
    }
    void daysStandByTimeThenIdWhateverTheRowOrder()
    {
        QFETCH(int, count);
        QFETCH(int, days);
        QFETCH(int, minutes);
        QFETCH(unsigned, seed);
        QFETCH(int, arrangement);
        const std::vector<Row> rows = Arrange(MakeRows(count, days, minutes, seed), Arrangement(arrangement));
        CManager manager;
        Create(manager, rows);
        ProjectDump::CLoadedModel model;
        model.Load(manager);
        int loaded = 0;
        for (int day = 0; day < days; ++day) {
            const QStringList order = DayOrder(model.months, kFirstDate + day);
            QCOMPARE(order, ExpectedDayOrder(rows, kFirstDate + day));
            loaded += int(order.size());
        }
        QCOMPARE(loaded, count);
        // Every field and every balance's bits as placing the rows one by
        // one gives them (an odd row after the period makes the loader do
        // that, and loads nowhere).
        QCOMPARE(Dump(model), LoadedDump(rows, {"insert into transactions values (null, 'n', 1, 'd', 1, -1, 1, -1, 1, "
                                                "-1, -1, 20200505, 100000, '0')"}));
    }

    // Each odd row makes the loader place the rows one by one; dated in May,
    // after the period, it loads nowhere. The project that loads must be the
    // same, down to the bits of every balance, as without it.
    void oddRowsLoadTheProjectAsPlainOnesDo_data()
    {
        QTest::addColumn<QString>("odd");
        const QString tail = "'n', 1, 'd', 1, -1, 1, -1, 1, -1, -1, 20200505, ";
        QTest::newRow("id null") << "insert into transactions values (null, " + tail + "100000, '0')";
        QTest::newRow("id 0") << "insert into transactions values (0, " + tail + "100000, '0')";
        QTest::newRow("id negative") << "insert into transactions values (-5, " + tail + "100000, '0')";
        QTest::newRow("start time as text") << "insert into transactions values (9001, " + tail + "'10:00', '0')";
        QTest::newRow("start time real") << "insert into transactions values (9001, " + tail + "100000.5, '0')";
        QTest::newRow("checked empty") << "insert into transactions values (9001, " + tail + "100000, '')";
        QTest::newRow("checked 2") << "insert into transactions values (9001, " + tail + "100000, '2')";
        QTest::newRow("checked 01") << "insert into transactions values (9001, " + tail + "100000, '01')";
    }
    void oddRowsLoadTheProjectAsPlainOnesDo()
    {
        QFETCH(QString, odd);
        // More rows than the reader takes in one batch, so that the odd one
        // comes after several.
        const std::vector<Row> rows = MakeRows(5000, 20, 30, 17u);
        const QStringList plain = LoadedDump(rows);
        QCOMPARE(LoadedDump(rows, {odd}), plain);
        // The odd row stays in the database and nothing else changed.
        QVERIFY(plain.size() > 5000);
    }

    // A table whose pages are damaged part way through fails the load with
    // the database's error, whichever thread reads it, and leaves the days
    // as they were.
    void damagedPagesFailTheLoad() { DamagedPagesFailTheLoad(7000); }
    void damagedPagesOfATableReadInRangesFailTheLoad() { DamagedPagesFailTheLoad(20000); }

    // Deleted rows leave gaps in the row numbers, by which a large table is
    // cut into ranges: a table with gaps loads as the same table without
    // them, and as placing its rows one by one (the odd row after the
    // period) does, whether its span of numbers is cut into ranges or not.
    void tablesWithGapsInTheirRowNumbersLoadAsWithout_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("spread");
        QTest::newRow("few rows over many numbers") << 600 << 37;
        QTest::newRow("few rows just short of two ranges") << 600 << 27;
        QTest::newRow("many rows with gaps") << 20000 << 3;
    }
    void tablesWithGapsInTheirRowNumbersLoadAsWithout()
    {
        QFETCH(int, count);
        QFETCH(int, spread);
        const std::vector<Row> rows = MakeRows(count, 30, 600, 53u);
        // Row numbers multiplied, in two steps so that no two rows ever
        // share one; the table's order stays.
        const QStringList gaps = {"update transactions set rowid = -rowid",
                                  QString("update transactions set rowid = -rowid * %1").arg(spread)};
        const QStringList loaded = LoadedDump(rows, gaps);
        QCOMPARE(loaded, LoadedDump(rows));
        QCOMPARE(loaded, LoadedDump(rows, gaps + QStringList{"insert into transactions values (null, 'n', 1, 'd', 1, "
                                                             "-1, 1, -1, 1, -1, -1, 20200505, 100000, '0')"}));
    }

    // An odd row in a later range of a large table.
    void anOddRowAmongRangesLoadsTheProjectAsPlainOnesDo()
    {
        const std::vector<Row> rows = MakeRows(20000, 20, 30, 47u);
        const QStringList plain = LoadedDump(rows);
        QCOMPARE(LoadedDump(rows, {"insert into transactions values (9000001, 'n', 1, 'd', 1, -1, 1, -1, 1, -1, -1,"
                                   " 20200505, 100000, '2')"}),
                 plain);
    }

private:
    void DamagedPagesFailTheLoad(int count)
    {
        CManager manager;
        Create(manager, MakeRows(count, 30, 600, 23u));
        const QString path = m_dir.filePath(QString("order-%1.db").arg(m_nDb));
        manager.GetDatabase().Close();
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            const qint64 pageSize = 4096;
            const qint64 pages = file.size() / pageSize;
            QVERIFY(pages > 20);
            for (qint64 page = pages / 5; page < pages - 1; page += 3) {
                QVERIFY(file.seek(page * pageSize));
                file.write(QByteArray(16, char(0x7f)));
            }
        }
        manager.GetDatabase().Open(QFile::encodeName(path).constData());
        ProjectDump::CLoadedModel model;
        LoadAllButTransactions(manager, model);
        QVERIFY_THROWS_EXCEPTION(SQLite3Exception,
                                 manager.LoadTransactions(model.months, model.accounts, model.categories));
        for (CMonth& m : model.months)
            for (CDay& d : m.m_days)
                QVERIFY(d.m_transactions.empty());
    }

private slots:

    // Rows with an id of 0 or below, or none, load under their stored id in
    // the day's order at the time they were placed.
    void rowsWithoutAPositiveIdLoadUnderTheirStoredId()
    {
        const QString head = "insert into transactions values (";
        const QString tail = ", 'n', 1, 'd', 1, -1, 1, -1, 1, -1, -1, 20200302, ";
        CManager manager;
        Create(manager, {Row{1, 20200302, 100000, false, 1, 1, -1, 1, 1.0}, Row{2, 20200302, 110000, false, 1, 1, -1, 1, 2.0}},
               {head + "0" + tail + "120000, '0')", head + "-3" + tail + "80000, '0')"});
        ProjectDump::CLoadedModel model;
        model.Load(manager);
        QCOMPARE(DayOrder(model.months, 20200302), (QStringList{"-3@80000", "1@100000", "2@110000", "0@120000"}));
    }

    // A day that already holds transactions when the loader runs keeps them
    // and takes the loaded ones into its order.
    void aDayThatHoldsTransactionsTakesTheLoadedOnesIn()
    {
        CManager manager;
        Create(manager, {Row{5, 20200303, 100000, false, 1, 1, -1, 1, 1.0}, Row{6, 20200303, 80000, true, 1, 1, -1, 1, 2.0}});
        ProjectDump::CLoadedModel model;
        LoadAllButTransactions(manager, model);
        CDay* day = manager.FindDay(CSimpleDate(2020, 3, 3), model.months);
        QVERIFY(day);
        QString undo, redo;
        manager.InsertTransaction(day, CTime(2020, 3, 3, 9, 0, 0), "kept", 1, &model.accounts.front(), nullptr, nullptr,
                                  3.0, QString(), false, QString(), &model.months, 7, undo, redo, false);
        manager.LoadTransactions(model.months, model.accounts, model.categories);
        QCOMPARE(DayOrder(model.months, 20200303), (QStringList{"6@80000", "7@90000", "5@100000"}));
        QCOMPARE(day->m_nTransactionCount, 3);
    }

    // Stored numbers load as the values their texts stand for, whatever
    // storage class holds them: integers outside an int are clamped (an
    // account id beyond it names no account), texts are read as far as they
    // are numbers, and a stored real keeps all its digits.
    void storedNumbersLoadAsTheValuesTheyHold_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<double>("expected");
        QTest::newRow("plain") << "2" << "'12.500000'" << true << 12.5;
        QTest::newRow("account as text") << "'2'" << "12.5" << true << 12.5;
        QTest::newRow("account beyond an int") << "8589934594" << "1" << false << 0.0;
        QTest::newRow("account far below an int") << "-8589934590" << "1" << false << 0.0;
        QTest::newRow("sixteen digits") << "2" << "1234567890.123456" << true << 1234567890.123456;
        QTest::newRow("amount as text with a tail") << "2" << "'7.25 EUR'" << true << 7.25;
        QTest::newRow("amount not finite") << "2" << "9e999" << true << 0.0;
    }
    void storedNumbersLoadAsTheValuesTheyHold()
    {
        QFETCH(QString, account);
        QFETCH(QString, amount);
        QFETCH(bool, loaded);
        QFETCH(double, expected);
        CManager manager;
        Create(manager, {},
               {QString("insert into transactions values (4, 'n', %1, 'd', 1, -1, %2, -1, 1, -1, -1, 20200302, "
                        "100000, '0')")
                    .arg(amount, account)});
        ProjectDump::CLoadedModel model;
        model.Load(manager);
        CDay* day = manager.FindDay(CSimpleDate(2020, 3, 2), model.months);
        QVERIFY(day);
        QCOMPARE(day->m_transactions.size(), size_t(loaded ? 1 : 0));
        if (loaded) {
            QCOMPARE(day->m_transactions.front().GetAmount(), expected);
            QCOMPARE(day->m_transactions.front().m_pAccount->m_nId, 2);
        }
    }
};

QTEST_GUILESS_MAIN(tst_LoadOrder)
#include "tst_LoadOrder.moc"
