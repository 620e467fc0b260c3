// Benchmark of opening a project: the large project is written into a project
// database once, then loaded into memory with the loaders, and the same rows
// are read with sqlite3 alone for comparison. The aim is a load that costs at
// most three times the plain read.
//
// CT_BENCH_SHORT=1 uses the small project (CI runs it so the benchmark keeps
// building and working); without it the full project of 10 years, 20
// accounts in 3 currencies and 100,000 transactions is used.
#include "bench/CLargeProject.h"
#include "bench/CLoadedProject.h"
#include "core/CSimpleDate.h"
#include "core/CUtilFuncs.h"
#include "model/CManager.h"
#include "model/CProject.h"

#include <QElapsedTimer>
#include <QTest>

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <vector>

class bench_Load : public QObject
{
    Q_OBJECT

    std::unique_ptr<CLargeProject> m_pBook;
    CUtilFuncs m_util;
    CManager m_manager;

    void WriteDatabase()
    {
        m_manager.SetUtilFuncs(&m_util);
        m_pBook->WriteDatabase(m_manager, m_pBook->m_folder.filePath("large.db"));
    }

    void Load(CLoadedProject& p) { p.Load(m_manager); }

    qint64 RawRead() { return CLoadedProject::ReadRows(m_manager.GetDatabase().Handle()); }

    // The best of a few runs, in milliseconds.
    template <typename Work> static double Best(int runs, Work work)
    {
        double best = 1e300;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer timer;
            timer.start();
            work();
            best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
        }
        return best;
    }

private slots:
    void initTestCase()
    {
        const bool shortMode = qEnvironmentVariableIntValue("CT_BENCH_SHORT") != 0;
        m_pBook = std::make_unique<CLargeProject>(shortMode ? CLargeProject::ShortSize() : CLargeProject::FullSize());
        QElapsedTimer timer;
        timer.start();
        WriteDatabase();
        qInfo("database of %d transactions written in %.0f ms", m_pBook->m_nTransactions,
              double(timer.nsecsElapsed()) / 1e6);
    }

    void loadEverything()
    {
        int loaded = 0;
        QBENCHMARK
        {
            CLoadedProject p;
            Load(p);
            loaded = p.TransactionCount();
        }
        QCOMPARE(loaded, m_pBook->m_nTransactions);
    }

    void readTheSameRowsWithSqliteAlone()
    {
        qint64 bytes = 0;
        QBENCHMARK
        {
            bytes = RawRead();
        }
        QVERIFY(bytes > 0);
    }

    // Not a timed test: the figures are printed for the record.
    void loadAgainstPlainRead()
    {
        const int runs = 5;
        const double raw = Best(runs, [&] { QVERIFY(RawRead() > 0); });
        double load = 1e300;
        for (int i = 0; i < runs; ++i) {
            auto p = std::make_unique<CLoadedProject>();
            QElapsedTimer timer;
            timer.start();
            Load(*p);
            load = std::min(load, double(timer.nsecsElapsed()) / 1e6);
        }
        qInfo("plain read %.1f ms, load %.1f ms, load / read = %.2f (aim: at most 3)", raw, load, load / raw);
    }

    // Lists of the lengths a project may hold: 200,000 shopping-list rows,
    // and a currency list of one row per three-letter code that the
    // project's settings name whole. Each is loaded in one pass. Figures:
    // min and median of 5 runs, in milliseconds.
    void loadLongLists()
    {
        const int shoppingRows = qEnvironmentVariableIntValue("CT_BENCH_SHORT") != 0 ? 20000 : 200000;
        const int currencyRows = 26 * 26 * 26;
        CUtilFuncs util;
        CManager lists;
        lists.SetUtilFuncs(&util);
        lists.CreateDatabase(m_pBook->m_folder.filePath("lists.db"));
        sqlite3* db = lists.GetDatabase().Handle();
        const QByteArray rows =
            "with recursive c(n) as (select 1 union all select n + 1 from c where n < %1) select n from c";
        const QByteArray shopping = "insert into shoping select n, 'Item ' || (n * 7919 % 100000), n % 3, n % 2,"
                                    " 'Shop', '', '', '1.50', '' from (" +
                                    QByteArray(rows).replace("%1", QByteArray::number(shoppingRows)) + ")";
        // Codes AAA to ZZZ, named whole by the settings row.
        const QByteArray code = "char(65 + (n - 1) / 676, 65 + (n - 1) / 26 % 26, 65 + (n - 1) % 26)";
        const QByteArray currencies = "insert into currency select n % 170 + 1, 'Currency', " + code + ", '' from (" +
                                      QByteArray(rows).replace("%1", QByteArray::number(currencyRows)) + ")";
        const QByteArray settings = "update projectSettings set currencies = (select group_concat(" + code +
                                    ", ';') from (" + QByteArray(rows).replace("%1", QByteArray::number(currencyRows)) +
                                    "))";
        for (const QByteArray& sql : {shopping, currencies, settings})
            QCOMPARE(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);

        const auto figures = [](std::vector<double> times) {
            std::sort(times.begin(), times.end());
            return std::make_pair(times.front(), times[times.size() / 2]);
        };
        std::vector<double> shoppingTimes;
        std::vector<double> currencyTimes;
        for (int run = 0; run < 5; ++run) {
            CShopingList items;
            CCategoryList categories;
            QElapsedTimer timer;
            timer.start();
            lists.LoadShopingList(items, categories);
            shoppingTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
            QCOMPARE(int(items.size()), shoppingRows);

            CCurrencyList known;
            CProject project(nullptr);
            timer.restart();
            lists.LoadCurrencies(known);
            lists.LoadProjectSettings(project, known);
            currencyTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
            QCOMPARE(int(project.m_currencies.size()), currencyRows);
        }
        const auto [shoppingMin, shoppingMedian] = figures(shoppingTimes);
        const auto [currencyMin, currencyMedian] = figures(currencyTimes);
        qInfo("%d shopping rows: min %.1f ms, median %.1f ms", shoppingRows, shoppingMin, shoppingMedian);
        qInfo("%d currencies, all in the project: min %.1f ms, median %.1f ms", currencyRows, currencyMin,
              currencyMedian);
    }

    // Runs last: it changes the database. Every transaction of the period is
    // deleted and inserted again, with its two commands.
    void changeThePeriodOfTheWholeProject()
    {
        CLoadedProject p;
        Load(p);
        QString undo;
        QString redo;
        CTime start = p.project.m_start;
        start = CTime(start.GetYear(), 2, 1, 0, 0, 0);
        QElapsedTimer timer;
        timer.start();
        m_manager.ChangeProjectSettings(p.months, p.project, start, p.project.m_finish, undo, redo);
        qInfo("period change over %d transactions: %.0f ms, undo text %lld characters", p.TransactionCount(),
              double(timer.nsecsElapsed()) / 1e6, qint64(undo.size()));
        QVERIFY(p.TransactionCount() < m_pBook->m_nTransactions);
        QVERIFY(undo.startsWith("sp "));
    }
};

QTEST_GUILESS_MAIN(bench_Load)
#include "bench_Load.moc"
