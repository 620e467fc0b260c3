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

#include <QElapsedTimer>
#include <QTest>

#include <sqlite3.h>

#include <algorithm>
#include <memory>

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
