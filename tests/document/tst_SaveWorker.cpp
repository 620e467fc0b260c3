/*
 * Drives a background save worker through overlapping, failing, held and direct saves, and judges
 * it by the project file it leaves behind. Gated file operations stop a save at its first step, so
 * a test can look at the worker while a save is in progress and then let it go on. The worker
 * reports on its own thread into a list under a mutex, which the tests copy out once the saves
 * have ended. After that they read the project back and check that no snapshots are left over.
 */
#include "ContainerTestTools.h"

#include "document/projectfile/CSaveWorker.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

#include <mutex>
#include <thread>

using namespace ContainerTest;

namespace {
// File operations that hold the first saves at their first step until the
// test lets them go.
class CGatedOps : public CFaultyOps
{
public:
    // Gets one permit for each held call, so a test can wait until the worker has really reached
    // the file operations.
    QSemaphore entered;
    // A held call waits here until the test adds a permit; one permit lets one call go on.
    QSemaphore gate;
    // Counts down on each call and may go below zero. Atomic because the test sets it and the
    // worker's thread changes it.
    std::atomic<int> nToHold{0};

    int CreateNew(const QString& strPath, mode_t nMode, int& nFd) override
    {
        // fetch_sub returns the value before the subtraction. With nToHold at 1, the first call
        // sees 1 and is held, the second sees 0 and passes, and later calls see negative values
        // and pass as well.
        if (nToHold.fetch_sub(1) > 0) {
            // Signal first, then block: in the other order the test would wait for a signal that
            // comes only after its own release.
            entered.release();
            gate.acquire();
        }
        return CFaultyOps::CreateNew(strPath, nMode, nFd);
    }
};

// Collects the worker's reports, which arrive on its thread.
struct CReports
{
    // Guards results, which the worker's thread appends to while the test's thread reads.
    std::mutex mutex;
    QList<CSaveResult> results;

    CSaveWorker::FinishedCallback Callback()
    {
        // The lambda keeps a pointer to this object, so the reports must outlive the worker. The
        // tests declare them before it, and locals are destroyed in reverse order.
        return [this](const CSaveResult& result) {
            std::lock_guard<std::mutex> lock(mutex);
            results << result;
        };
    }
    QList<CSaveResult> Taken()
    {
        // The list is copied while the lock is held, so the caller can look through it while
        // further reports arrive.
        std::lock_guard<std::mutex> lock(mutex);
        return results;
    }
};
} // namespace

class tst_SaveWorker : public QObject
{
    Q_OBJECT

private slots:
    void aBlockedSaveDoesNotBlockTheCaller()
    {
        QTemporaryDir dir;
        CSaveSetup setup(dir.path());
        auto ops = std::make_shared<CGatedOps>();
        ops->nToHold = 1;
        CReports reports;
        CSaveWorker worker(reports.Callback(), ops);

        QElapsedTimer timer;
        timer.start();
        const quint64 ticket = worker.StartSave(setup.Request("database", "rates"));
        // Waits up to ten seconds for the save to reach the gate; from here on it is known to be
        // in progress and unable to finish.
        QVERIFY(ops->entered.tryAcquire(1, 10000));
        // The save now waits inside the writer; the caller is free.
        QVERIFY(timer.elapsed() < 5000);
        // A save that has begun but not ended counts as running.
        QCOMPARE(worker.GetRunningSaves(), 1);
        QVERIFY(reports.Taken().isEmpty());
        QVERIFY(!QFile::exists(setup.project));

        // The gate has to open before the wait, since the held save could not end otherwise and
        // WaitForSaves would not return.
        ops->gate.release();
        worker.WaitForSaves();
        QCOMPARE(worker.GetRunningSaves(), 0);
        const QList<CSaveResult> results = reports.Taken();
        QCOMPARE(results.size(), 1);
        QVERIFY(results[0].bOk);
        QCOMPARE(results[0].nTicket, ticket);
        QCOMPARE(results[0].strProjectPath, setup.project);
        QCOMPARE(ReadBack(setup.project, dir.filePath("reopen"), QString()).database, QByteArray("database"));
        // The database and rates snapshots belong to the save and are gone once it has ended.
        QVERIFY(Entries(setup.snapshots).isEmpty());
    }

    void savesAskedForMeanwhileEndWithTheNewestState()
    {
        QTemporaryDir dir;
        CSaveSetup setup(dir.path());
        auto ops = std::make_shared<CGatedOps>();
        ops->nToHold = 1;
        CReports reports;
        CSaveWorker worker(reports.Callback(), ops);

        const quint64 first = worker.StartSave(setup.Request("state 1", "rates 1"));
        QVERIFY(ops->entered.tryAcquire(1, 10000));
        worker.StartSave(setup.Request("state 2", "rates 2"));
        // The count takes in both the save at the gate and the one waiting behind it.
        QCOMPARE(worker.GetRunningSaves(), 2);
        const quint64 third = worker.StartSave(setup.Request("state 3", "rates 3", Salted("pw"), "hint 3"));
        // The second save was overtaken before it began: it ends unreported.
        QCOMPARE(worker.GetRunningSaves(), 2);
        // The overtaken save's snapshot goes at once, while the first one's stays because that
        // save is still at the gate.
        QCOMPARE(Entries(setup.snapshots), QStringList({"snap1.db", "snap3.db"}));

        ops->gate.release();
        worker.WaitForSaves();
        const QList<CSaveResult> results = reports.Taken();
        // Three saves were asked for, but only the first and third are reported, in the order they
        // were started.
        QCOMPARE(results.size(), 2);
        QCOMPARE(results[0].nTicket, first);
        QCOMPARE(results[1].nTicket, third);
        QVERIFY(results[0].bOk && results[1].bOk);
        // The password and hint came only with the third request, so opening with them shows that
        // its settings were written along with its data.
        const CReadBack back = ReadBack(setup.project, dir.filePath("reopen"), Salted("pw"));
        QCOMPARE(back.database, QByteArray("state 3"));
        QCOMPARE(back.rates, QByteArray("rates 3"));
        QCOMPARE(back.result.strHint, QString("hint 3"));
        QVERIFY(Entries(setup.snapshots).isEmpty());
        // Nothing but the project may remain in its folder, so a leftover from writing would show
        // up here.
        QCOMPARE(Entries(dir.filePath("plans")), QStringList{"Home.tovrin"});
    }

    void twoQuickSavesLeaveTheSecondState()
    {
        QTemporaryDir dir;
        CSaveSetup setup(dir.path());
        CReports reports;
        CSaveWorker worker(reports.Callback());
        // The large random content keeps the first save busy for longer, which makes it likely
        // that the second arrives meanwhile.
        worker.StartSave(setup.Request(RandomBytes(800000, 1), "first"));
        worker.StartSave(setup.Request("second", "second"));
        worker.WaitForSaves();
        const QList<CSaveResult> results = reports.Taken();
        QVERIFY(!results.isEmpty());
        // The first save may have been overtaken or not, so one or two reports are both right.
        // What counts is that none failed and that the last one is ticket 2.
        for (const CSaveResult& result : results)
            QVERIFY2(result.bOk, qPrintable(result.strError));
        QCOMPARE(results.last().nTicket, quint64(2));
        QCOMPARE(ReadBack(setup.project, dir.filePath("reopen"), QString()).database, QByteArray("second"));
    }

    void aFailedSaveIsReportedAndCounted()
    {
        QTemporaryDir dir;
        CSaveSetup setup(dir.path());
        CSaveFileOps realOps;
        const CSaveRequest first = setup.Request("old", "old");
        QVERIFY(CProjectContainer::Write(first, realOps).bOk);
        // Writing directly leaves the snapshot in place. It is removed here so that the check for
        // an empty folder at the end speaks of the worker's save alone.
        QVERIFY(QFile::remove(first.strDatabaseSnapshot));
        const QByteArray old = ReadAll(setup.project);

        auto ops = std::make_shared<CFaultyOps>();
        // The failure comes at the rename, when the new content is due to take the old project's
        // place; the old file must then still be there byte for byte.
        ops->failAt = CFaultyOps::RenameStep;
        CReports reports;
        CSaveWorker worker(reports.Callback(), ops);
        worker.StartSave(setup.Request("new", "new"));
        worker.WaitForSaves();
        const QList<CSaveResult> results = reports.Taken();
        QCOMPARE(results.size(), 1);
        QVERIFY(!results[0].bOk);
        QVERIFY(!results[0].strError.isEmpty());
        QCOMPARE(results[0].strProjectPath, setup.project);
        QCOMPARE(worker.GetRunningSaves(), 0);
        QCOMPARE(ReadAll(setup.project), old);
        QCOMPARE(Entries(dir.filePath("plans")), QStringList{"Home.tovrin"});
        QVERIFY(Entries(setup.snapshots).isEmpty());
    }

    void theDestructorRunsTheWaitingSave()
    {
        QTemporaryDir dir;
        CSaveSetup setup(dir.path());
        auto ops = std::make_shared<CGatedOps>();
        ops->nToHold = 1;
        CReports reports;
        {
            CSaveWorker worker(reports.Callback(), ops);
            worker.StartSave(setup.Request("running", "r"));
            QVERIFY(ops->entered.tryAcquire(1, 10000));
            worker.StartSave(setup.Request("waiting", "w"));
            // Opened before the scope ends, because the destructor has to see the held save
            // through before it can run the waiting one.
            ops->gate.release();
        }
        // No WaitForSaves was called, so both reports must have arrived by the time the destructor
        // returned.
        QCOMPARE(reports.Taken().size(), 2);
        QCOMPARE(ReadBack(setup.project, dir.filePath("reopen"), QString()).database, QByteArray("waiting"));
        QVERIFY(Entries(setup.snapshots).isEmpty());
    }

    // A held save begins at its release, or by itself once the hold has
    // passed; waiting for the saves, or the worker's end, lets it begin at
    // once.
    void aHeldSaveBeginsAtItsReleaseOrItsHoldsEnd()
    {
        QTemporaryDir dir;
        CSaveSetup setup(dir.path());
        auto ops = std::make_shared<CGatedOps>();
        // Three of the four saves below stop at the gate. The fourth passes freely, as the thread
        // is then inside the destructor and could not open it.
        ops->nToHold = 3;
        CReports reports;
        QElapsedTimer timer;
        {
            CSaveWorker worker(reports.Callback(), ops);
            worker.StartSave(setup.Request("released", "r"), std::chrono::minutes(1));
            // Here the wait is meant to time out: after 300 ms the save has still not begun, so
            // its hold is in force.
            QVERIFY(!ops->entered.tryAcquire(1, 300));
            worker.Release();
            QVERIFY(ops->entered.tryAcquire(1, 10000));
            ops->gate.release();
            worker.WaitForSaves();
            QCOMPARE(ReadBack(setup.project, dir.filePath("reopen1"), QString()).database, QByteArray("released"));

            worker.StartSave(setup.Request("hold passed", "p"), std::chrono::milliseconds(50));
            QVERIFY(ops->entered.tryAcquire(1, 10000));
            ops->gate.release();
            worker.WaitForSaves();
            QCOMPARE(ReadBack(setup.project, dir.filePath("reopen2"), QString()).database, QByteArray("hold passed"));

            timer.start();
            // The permit is given in advance, because WaitForSaves blocks this thread while the
            // save passes the gate.
            ops->gate.release();
            worker.StartSave(setup.Request("waited for", "w"), std::chrono::minutes(1));
            worker.WaitForSaves();
            // Well below the hold of one minute, so the save cannot have sat it out.
            QVERIFY(timer.elapsed() < 30000);
            QCOMPARE(ReadBack(setup.project, dir.filePath("reopen3"), QString()).database, QByteArray("waited for"));

            timer.restart();
            worker.StartSave(setup.Request("at the end", "e"), std::chrono::minutes(1));
        }
        QVERIFY(timer.elapsed() < 30000);
        QCOMPARE(reports.Taken().size(), 4);
        QCOMPARE(ReadBack(setup.project, dir.filePath("reopen4"), QString()).database, QByteArray("at the end"));
        QVERIFY(Entries(setup.snapshots).isEmpty());
    }

    void aDirectSaveWaitsForTheWorker()
    {
        QTemporaryDir dir;
        CSaveSetup setup(dir.path());
        auto ops = std::make_shared<CGatedOps>();
        ops->nToHold = 1;
        CReports reports;
        CSaveWorker worker(reports.Callback(), ops);
        worker.StartSave(setup.Request("from the worker", "w"));
        QVERIFY(ops->entered.tryAcquire(1, 10000));
        // SaveDirect blocks the calling thread until the worker's save is done, so another thread
        // must open the gate. The delay gives SaveDirect time to start waiting first.
        std::thread releaser([&ops] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ops->gate.release();
        });
        const CSaveResult result = worker.SaveDirect(setup.Request("at close", "c"));
        releaser.join();
        QVERIFY(result.bOk);
        // A direct save hands its result to the caller with ticket 0 and does not go through the
        // callback, which is why there is one report below and not two.
        QCOMPARE(result.nTicket, quint64(0));
        QCOMPARE(reports.Taken().size(), 1);
        QCOMPARE(worker.GetRunningSaves(), 0);
        QCOMPARE(ReadBack(setup.project, dir.filePath("reopen"), QString()).database, QByteArray("at close"));
        QVERIFY(Entries(setup.snapshots).isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_SaveWorker)
#include "tst_SaveWorker.moc"
