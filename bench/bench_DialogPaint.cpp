// Benchmark of the wait a person has for a dialog: from the command that
// opens it, given in the program's own main window through the window's
// action for it (as its menu entry or key gives it), until the dialog's
// window is shown and its first paint is done, over a saved project of 10
// years, 20 accounts in 3 currencies and 100,000 transactions. The dialogs
// are the program's own: the accounts, the day's transaction list and the new
// transaction sheet, which read the whole project or the shown day, and
// beside them, as the comparison, about, search, categories, reports,
// verification and project statistics. The other dialog benchmarks time
// building a dialog alone; this one takes in what the command does before
// it, the window's show and its paint.
//
// The first paint is taken as done when the event loop runs again after the
// first paint event of a widget of the dialog's window: the paint of the
// whole window and its hand-over to the window system (the flush of its
// backing store) happen in that one event. The dialog is then closed with
// Cancel and the command left to finish, untimed.
//
// Each dialog prints the minimum and median of five opens: the wall time, the
// user-interface thread's CPU time (which a busy machine disturbs far less)
// and the wall time to the window shown, with the time the dialog took to be
// closed again beside them.
//
// Under the X window system (xvfb-run) it times what reaches a real display;
// with QT_QPA_PLATFORM=offscreen the paint goes to memory.
//
// CT_BENCH_SHORT=1 builds a small project (CI runs it so the benchmark keeps
// building and working).
#include "app/AppIds.h"
#include "app/CAppDialogFactory.h"
#include "app/CMainFrame.h"
#include "bench/BenchFigures.h"
#include "bench/CBenchApp.h"
#include "bench/CLargeProject.h"
#include "document/CTovrinDoc.h"
#include "document/CommandIds.h"
#include "model/CFirstTransactionName.h"
#include "resources/pictures/CPictures.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using BenchFigures::LoadAverage;
using BenchFigures::ThreadCpuMilliseconds;

// Watches every event for the first show and the first paint of a window
// other than the main window; once the paint's event is done it takes the
// time and closes that window with Cancel.
class CFirstPaintWatch : public QObject
{
public:
    explicit CFirstPaintWatch(QWidget* pMain) : m_pMain(pMain) {}

    void Arm()
    {
        m_bArmed = true;
        m_bShown = false;
        m_bPainted = false;
        m_bClosed = false;
        m_strTitle.clear();
        m_timer.start();
        m_dUiStart = ThreadCpuMilliseconds();
    }

    bool m_bArmed = false;
    bool m_bShown = false;
    bool m_bPainted = false;
    bool m_bClosed = false;
    double m_dShownMs = 0;
    double m_dPaintedMs = 0;
    double m_dUiMs = 0;
    QString m_strTitle;

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        if (!m_bArmed || !pObject->isWidgetType())
            return false;
        const QEvent::Type type = pEvent->type();
        if (type != QEvent::Show && type != QEvent::Paint)
            return false;
        QWidget* pWindow = static_cast<QWidget*>(pObject)->window();
        if (pWindow == m_pMain || !pWindow->isVisible())
            return false;
        if (type == QEvent::Show && !m_bShown && pObject == pWindow) {
            m_bShown = true;
            m_dShownMs = BenchFigures::Milliseconds(m_timer);
        }
        if (type == QEvent::Paint && !m_bPainted) {
            m_bPainted = true;
            // Runs when the event loop is back: the window's paint and its
            // flush are done.
            QTimer::singleShot(0, this, [this, pWindow] {
                m_dPaintedMs = BenchFigures::Milliseconds(m_timer);
                m_dUiMs = ThreadCpuMilliseconds() - m_dUiStart;
                m_bArmed = false;
                m_strTitle = pWindow->windowTitle();
                if (auto* pDialog = qobject_cast<QDialog*>(pWindow))
                    pDialog->reject();
                else
                    pWindow->close();
                m_bClosed = true;
            });
        }
        return false;
    }

private:
    QWidget* m_pMain;
    QElapsedTimer m_timer;
    double m_dUiStart = 0;
};

struct CFigures
{
    std::vector<double> painted, ui, shown, closed;
};

std::pair<double, double> MinMedian(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2]};
}

} // namespace

class bench_DialogPaint : public QObject
{
    Q_OBJECT

    QString m_strProject;
    int m_nTransactions = 0;
    std::unique_ptr<BenchApp::CBenchApp> m_pApp;
    // The program's own dialogs, put in place once the start is over (its
    // checks would otherwise wait for a person).
    CAppDialogFactory m_dialogs;
    std::unique_ptr<CFirstPaintWatch> m_pWatch;

    QByteArray SizeName() const { return QByteArray::number(m_nTransactions / 1000) + "k"; }
    CMainFrame& Frame() { return *m_pApp->GetMainWnd(); }
    CTovrinDoc& Doc() { return *m_pApp->GetDocument(); }

    static void Settle() { BenchApp::Settle(); }

    QAction* CommandAction(int id)
    {
        for (QAction* pAction : Frame().actions())
            if (pAction->data().toInt() == id)
                return pAction;
        return nullptr;
    }

    void WaitForSaves() { BenchApp::WaitForSaves(Doc()); }

    // Opens the dialog through the window's action kRuns times, each run
    // after beforeRun, untimed.
    void TimeCommand(const char* what, int command, const std::function<void()>& beforeRun = {})
    {
        QAction* pAction = CommandAction(command);
        QVERIFY2(pAction, what);
        CFigures figures;
        const int runs = qEnvironmentVariableIntValue("CT_BENCH_SHORT") == 1 ? 1 : BenchFigures::kRuns;
        for (int run = 0; run < runs; ++run) {
            if (beforeRun)
                beforeRun();
            WaitForSaves();
            Frame().activateWindow();
            Settle();
            QElapsedTimer whole;
            m_pWatch->Arm();
            whole.start();
            // The action's trigger runs the dialog's own event loop, which
            // the watch ends once the dialog is painted.
            pAction->trigger();
            const double closed = BenchFigures::Milliseconds(whole);
            Settle();
            QVERIFY2(m_pWatch->m_bClosed, what);
            QVERIFY(!m_pWatch->m_strTitle.isEmpty());
            figures.painted.push_back(m_pWatch->m_dPaintedMs);
            figures.ui.push_back(m_pWatch->m_dUiMs);
            figures.shown.push_back(m_pWatch->m_dShownMs);
            figures.closed.push_back(closed);
        }
        const auto [paintedMin, paintedMedian] = MinMedian(figures.painted);
        const auto [uiMin, uiMedian] = MinMedian(figures.ui);
        const auto [shownMin, shownMedian] = MinMedian(figures.shown);
        const auto [closedMin, closedMedian] = MinMedian(figures.closed);
        qInfo("%-16s %4s: command to painted min %7.1f ms, median %7.1f ms; ui thread cpu min %7.1f ms, median "
              "%7.1f ms; to shown min %7.1f ms, median %7.1f ms; command to closed again min %7.1f ms, median %7.1f ms",
              what, SizeName().constData(), paintedMin, paintedMedian, uiMin, uiMedian, shownMin, shownMedian,
              closedMin, closedMedian);
    }

private slots:
    void initTestCase()
    {
        const bool shortRun = qEnvironmentVariableIntValue("CT_BENCH_SHORT") == 1;
        {
            CLargeProject large(shortRun ? CLargeProject::ShortSize() : CLargeProject::FullSize());
            m_strProject = BenchApp::SaveLargeProject(large);
            QVERIFY(!m_strProject.isEmpty());
            m_nTransactions = large.m_nTransactions;
        }
        QVERIFY(QFileInfo(m_strProject).isFile());
        m_pApp = std::make_unique<BenchApp::CBenchApp>();
        QVERIFY(BenchApp::ShowOnProject(*m_pApp, m_strProject));
        Doc().SetCurrentMonth(6, CLargeProject::FirstYear + (shortRun ? 0 : 4));
        Doc().SetCurrentDay(10);
        Settle();
        CDialogFactory::Register(&m_dialogs);
        m_pWatch = std::make_unique<CFirstPaintWatch>(&Frame());
        qApp->installEventFilter(m_pWatch.get());
        qInfo("project: %d transactions; load average at start: %s", m_nTransactions, LoadAverage().constData());
    }

    void cleanupTestCase()
    {
        qInfo("load average after: %s", LoadAverage().constData());
        if (m_pWatch)
            qApp->removeEventFilter(m_pWatch.get());
        if (m_pApp) {
            // The plain answers again: nothing waits for a person.
            CDialogFactory::Register(nullptr);
            m_pApp->ExitInstance();
        }
        m_pApp.reset();
    }

    void accounts() { TimeCommand("accounts", CommandId::Accounts); }
    void transactionList() { TimeCommand("transaction list", CommandId::ShowTransactions); }
    void newTransaction() { TimeCommand("new transaction", CommandId::NewTransaction); }
    // The first sheet after an open: the project is opened again before
    // each run, as the File menu's recent file opens it, and the sheet is
    // asked for a third of a second after the open's window is painted.
    void newTransactionFirstAfterOpen()
    {
        const quint64 walks = CFirstTransactionName::Walks();
        TimeCommand("first new transaction after an open", CommandId::NewTransaction, [this] {
            WaitForSaves();
            QVERIFY(Doc().OpenFromFramework(m_strProject));
            Doc().m_updateViews.SetAll();
            Doc().UpdateAllViews(nullptr, 0);
            Settle();
            QTest::qWait(300);
        });
        qInfo("walks over every line: %llu", CFirstTransactionName::Walks() - walks);
    }
    void about() { TimeCommand("about", AppId::About); }
    void search() { TimeCommand("search", CommandId::Search); }
    void categories() { TimeCommand("categories", CommandId::Categories); }
    void reports() { TimeCommand("reports", CommandId::Reports); }
    void verification() { TimeCommand("verification", CommandId::VerifyTransactions); }
    void projectStatistics() { TimeCommand("statistics", CommandId::ProjectStatistics); }

    // The open of the same project, for the dialogs to be read against the
    // wait a person knows.
    void plainOpen()
    {
        std::vector<double> opens;
        const int runs = qEnvironmentVariableIntValue("CT_BENCH_SHORT") == 1 ? 1 : BenchFigures::kRuns;
        for (int run = 0; run < runs; ++run) {
            WaitForSaves();
            CTovrinDoc reader(m_pApp->m_settings);
            QElapsedTimer timer;
            timer.start();
            const bool opened = reader.OpenProjectFile(m_strProject);
            opens.push_back(BenchFigures::Milliseconds(timer));
            QVERIFY(opened);
            reader.OnCloseDocument();
        }
        const auto [openMin, openMedian] = MinMedian(opens);
        qInfo("%-16s %4s: min %7.1f ms, median %7.1f ms; load average %s", "plain open", SizeName().constData(),
              openMin, openMedian, LoadAverage().constData());
    }
};

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    CtInitPictures();
    bench_DialogPaint bench;
    return QTest::qExec(&bench, argc, argv);
}
#include "bench_DialogPaint.moc"
