#include "core/BackgroundWork.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTest>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

namespace {

// The niceness of the calling thread alone.
int OwnNiceness()
{
    errno = 0;
    return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
}

} // namespace

class tst_BackgroundWork : public QObject
{
    Q_OBJECT

private slots:
    // The thread that gives way runs behind the window's thread, which
    // keeps its own priority (lowering the whole process would slow the
    // window as much as the work), and so do threads started later.
    void onlyTheThreadThatGivesWayIsLowered()
    {
        const int before = OwnNiceness();
        int worker = before;
        int workerAfterAnother = before;
        std::thread([&] {
            BackgroundWork::GiveWayToTheWindow();
            worker = OwnNiceness();
        }).join();
        std::thread([&] { workerAfterAnother = OwnNiceness(); }).join();
        QVERIFY(worker >= 10);
        QVERIFY(worker >= before);
        QCOMPARE(OwnNiceness(), before);
        QCOMPARE(workerAfterAnother, before);
    }

    void heldWorkWaitsForTheWindow_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("until the window is shown") << true;
        QTest::newRow("never longer than the limit after the show") << false;
    }
    // The start holds the work its open starts until the window is painted;
    // a window that is shown and never painted holds it no longer than the
    // limit.
    void heldWorkWaitsForTheWindow()
    {
        QFETCH(bool, shown);
        BackgroundWork::HoldUntilShown();
        std::atomic<bool> ran{false};
        std::thread worker([&] {
            BackgroundWork::GiveWayToTheWindow();
            ran = true;
        });
        QTest::qWait(50);
        QVERIFY(!ran);
        if (shown)
            BackgroundWork::Release();
        else
            BackgroundWork::StartHoldLimit();
        QTRY_VERIFY_WITH_TIMEOUT(ran, 10 * BackgroundWork::kHoldLimitMs);
        worker.join();
        // Once shown, work gives way without waiting.
        BackgroundWork::Release();
        std::thread([] { BackgroundWork::GiveWayToTheWindow(); }).join();
    }

    // On busy cores the open alone may take longer than the limit: until
    // the window is about to be shown the hold has no end, so the work does
    // not run beside the open's end and the first paint. The limit then
    // counts from the show, not from the hold.
    void theLimitCountsFromTheShow()
    {
        BackgroundWork::HoldUntilShown();
        auto release = qScopeGuard([] { BackgroundWork::Release(); });
        std::atomic<bool> ran{false};
        std::thread worker([&] {
            BackgroundWork::GiveWayToTheWindow();
            ran = true;
        });
        QTest::qWait(2 * BackgroundWork::kHoldLimitMs);
        QVERIFY(!ran);
        QVERIFY(BackgroundWork::Held());
        QElapsedTimer sinceShow;
        sinceShow.start();
        BackgroundWork::StartHoldLimit();
        QTRY_VERIFY_WITH_TIMEOUT(ran, 10 * BackgroundWork::kHoldLimitMs);
        QVERIFY(sinceShow.elapsed() >= BackgroundWork::kHoldLimitMs - 50);
        worker.join();
    }
};

QTEST_GUILESS_MAIN(tst_BackgroundWork)
#include "tst_BackgroundWork.moc"
