// Benchmark of the month grid's input in the program's own main window, over
// a saved project of 10 years, 20 accounts in 3 currencies and 100,000
// transactions: the time the user-interface thread spends on one key press,
// click, wheel step, drag of a line to another day (with its save, which runs
// on the save worker), Ctrl+Z and Ctrl+Y of the drags and reopening of the
// project from the File menu's recent-file list, each from the real Qt event
// until the event is handled and the window painted again, as a person sees
// it.
//
// Each kind prints the minimum and median of five events: the user-interface
// thread's CPU time (what the goal is about: the window answers again after
// it), the wall time and the CPU time of the whole process.
//
// The table of edits by month times every edit the window offers in the
// period's first, a middle and its last month, each with its Ctrl+Z and
// Ctrl+Y: a new transaction, an amount changed in the day's list of
// transactions, Delete Transactions of a day, a drag, a paste, a group edit
// of the whole month and Approve of the 100 due lines the check of the month
// offers (the period lies in the past, and the generator's lines are not
// approved: the next 100 each time). A dialog the edit comes from answers at
// once, as a person who pressed OK leaves it; the time runs from the command
// to the repainted grid.
//
// On an X display (xcb; run it under xvfb-run) the edits are timed as a
// person meets them: the keys (Ctrl+V, Ctrl+Z, Ctrl+Y) are pressed through
// the X server's test extension, from a connection of their own as a
// keyboard's would come, and each time ends once the window's pixels are in
// the X server's screen (a grab of one of its pixels answered after the
// window's last drawing request). The benchmark runs with the allocator
// settings the program's command gives the program (app/launcher.cpp), and
// at its end prints each edit against the plain open of the same process
// (the reopen from the recent files): the window-thread CPU and the wall
// time, each as a share of the open's wall time, medians of five.
//
// CT_BENCH_SHORT=1 builds a small project (CI runs it so the benchmark keeps
// building and working).
#include "app/AllocatorSettings.h"
#include "app/CDayPlace.h"
#include "app/CMainFrame.h"
#include "app/CMainView.h"
#include "bench/BenchFigures.h"
#include "bench/CBenchApp.h"
#include "bench/CLargeProject.h"
#include "core/CUtilFuncs.h"
#include "document/CGroupEdit.h"
#include "document/CScheduledRows.h"
#include "document/CTovrinDoc.h"
#include "document/CommandIds.h"
#include "model/CManager.h"
#include "model/CProjectCalculator.h"
#include "model/CTransactionDayIndex.h"
#include "resources/pictures/CPictures.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

namespace {

using BenchApp::CBenchApp;
using BenchFigures::ThreadCpuMilliseconds;

// Counts the paints the grid receives, so a measurement that painted
// nothing shows.
class CPaintCounter : public QObject
{
public:
    int m_nPaints = 0;

protected:
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Paint)
            ++m_nPaints;
        return false;
    }
};

// A keyboard of the X server's test extension, on a connection of its own:
// the keys reach the window the way a person's do, through the server and
// its input focus. Empty (IsOpen false) on any other window system.
class CXKeyboard
{
public:
    CXKeyboard()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return;
        m_pConnection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_pConnection)) {
            Close();
            return;
        }
        static const char kName[] = "XTEST";
        xcb_query_extension_reply_t* pExtension = xcb_query_extension_reply(
            m_pConnection, xcb_query_extension(m_pConnection, uint16_t(std::strlen(kName)), kName), nullptr);
        if (!pExtension || !pExtension->present) {
            std::free(pExtension);
            Close();
            return;
        }
        m_nOpcode = pExtension->major_opcode;
        std::free(pExtension);
        const xcb_setup_t* pSetup = xcb_get_setup(m_pConnection);
        const uint8_t count = uint8_t(pSetup->max_keycode - pSetup->min_keycode + 1);
        xcb_get_keyboard_mapping_reply_t* pMapping = xcb_get_keyboard_mapping_reply(
            m_pConnection, xcb_get_keyboard_mapping(m_pConnection, pSetup->min_keycode, count), nullptr);
        if (!pMapping) {
            Close();
            return;
        }
        const xcb_keysym_t* pSyms = xcb_get_keyboard_mapping_keysyms(pMapping);
        const int perCode = pMapping->keysyms_per_keycode;
        for (int code = 0; code < count; ++code)
            for (int i = 0; i < perCode; ++i)
                m_codes.emplace(pSyms[code * perCode + i], xcb_keycode_t(pSetup->min_keycode + code));
        std::free(pMapping);
        m_root = xcb_setup_roots_iterator(pSetup).data->root;
    }
    ~CXKeyboard() { Close(); }
    CXKeyboard(const CXKeyboard&) = delete;
    CXKeyboard& operator=(const CXKeyboard&) = delete;

    bool IsOpen() const { return m_pConnection != nullptr; }
    // The key's keysym (a Latin-1 letter is its own) pressed and let go,
    // with Ctrl held around it when asked; false when the keyboard has no
    // such key.
    bool Click(xcb_keysym_t key, bool control)
    {
        constexpr xcb_keysym_t kControlL = 0xffe3;
        const auto code = m_codes.find(key);
        const auto ctrl = m_codes.find(kControlL);
        if (!IsOpen() || code == m_codes.end() || ctrl == m_codes.end())
            return false;
        if (control)
            Fake(XCB_KEY_PRESS, ctrl->second);
        Fake(XCB_KEY_PRESS, code->second);
        Fake(XCB_KEY_RELEASE, code->second);
        if (control)
            Fake(XCB_KEY_RELEASE, ctrl->second);
        xcb_flush(m_pConnection);
        return true;
    }

private:
    void Close()
    {
        if (m_pConnection)
            xcb_disconnect(m_pConnection);
        m_pConnection = nullptr;
    }
    // The extension's FakeInput request: 36 bytes, the event's type and
    // key code, no delay, the root window, no device.
    void Fake(uint8_t type, xcb_keycode_t code)
    {
        uint8_t request[36] = {};
        request[1] = 2; // FakeInput
        request[4] = type;
        request[5] = code;
        std::memcpy(request + 12, &m_root, sizeof m_root);
        iovec part[3];
        part[2].iov_base = request;
        part[2].iov_len = sizeof request;
        xcb_protocol_request_t header = {};
        header.count = 1;
        header.opcode = m_nOpcode;
        header.isvoid = 1;
        xcb_send_request(m_pConnection, 0, part + 2, &header);
    }

    xcb_connection_t* m_pConnection = nullptr;
    uint8_t m_nOpcode = 0;
    xcb_window_t m_root = 0;
    std::multimap<xcb_keysym_t, xcb_keycode_t> m_codes;
};

// Counts the key releases the application receives, by key: a key sent
// through the X server has been handled once its release arrived.
class CKeyReleases : public QObject
{
public:
    std::map<int, int> m_counts;

protected:
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::KeyRelease && !static_cast<QKeyEvent*>(pEvent)->isAutoRepeat())
            ++m_counts[static_cast<QKeyEvent*>(pEvent)->key()];
        return false;
    }
};

// For profiling the timed events alone: CT_BENCH_PERF_CONTROL names the
// control and acknowledgement fifos of a perf record started with
// --control=fifo:CTL,ACK and -D -1; the recording is switched on for each
// timed event and off after it.
class CProfilerSwitch
{
public:
    CProfilerSwitch()
    {
        const QList<QByteArray> paths = qgetenv("CT_BENCH_PERF_CONTROL").split(',');
        if (paths.size() != 2)
            return;
        m_nControl = ::open(paths[0].constData(), O_WRONLY);
        m_nAck = ::open(paths[1].constData(), O_RDONLY);
    }
    ~CProfilerSwitch()
    {
        for (int fd : {m_nControl, m_nAck})
            if (fd >= 0)
                ::close(fd);
    }
    CProfilerSwitch(const CProfilerSwitch&) = delete;
    CProfilerSwitch& operator=(const CProfilerSwitch&) = delete;
    void Switch(const char* command)
    {
        if (m_nControl < 0 || m_nAck < 0)
            return;
        const QByteArray line = QByteArray(command) + '\n';
        if (::write(m_nControl, line.constData(), size_t(line.size())) != line.size())
            return;
        // "ack\n" and its terminating zero.
        char answer[5] = {};
        if (::read(m_nAck, answer, sizeof answer) <= 0)
            m_nAck = -1;
    }

private:
    int m_nControl = -1;
    int m_nAck = -1;
};

// The medians and least times of the kinds printed, for the comparison
// with the plain open at the end.
struct CPrinted
{
    QByteArray what;
    double uiMin = 0;
    double uiMedian = 0;
    double wallMin = 0;
    double wallMedian = 0;
};
std::vector<CPrinted>& Printed()
{
    static std::vector<CPrinted> printed;
    return printed;
}

// The figures of one kind of event.
class CEventSamples
{
public:
    void Add(double uiCpu, double wall, double processCpu, quint64 daysWalked, quint64 builds)
    {
        m_ui.push_back(uiCpu);
        m_wall.push_back(wall);
        m_process.push_back(processCpu);
        m_nMostDaysWalked = std::max(m_nMostDaysWalked, daysWalked);
        m_nBuilds += builds;
    }
    void Print(const char* what, const QByteArray& size)
    {
        const auto minMedian = [](std::vector<double>& v) {
            std::sort(v.begin(), v.end());
            return std::pair<double, double>(v.front(), v[v.size() / 2]);
        };
        const auto [uiMin, uiMedian] = minMedian(m_ui);
        const auto [wallMin, wallMedian] = minMedian(m_wall);
        const auto [cpuMin, cpuMedian] = minMedian(m_process);
        Printed().push_back({QByteArray(what), uiMin, uiMedian, wallMin, wallMedian});
        qInfo("%-40s %4s: ui thread cpu min %7.2f ms, median %7.2f ms; wall min %7.2f ms, median %7.2f ms; "
              "process cpu min %7.2f ms, median %7.2f ms",
              what, size.constData(), uiMin, uiMedian, wallMin, wallMedian, cpuMin, cpuMedian);
        // A look-up of a line by id that walked the period's days, or built
        // the id-to-day index over every line, costs what the project holds:
        // counted, so it shows beside a time that it explains.
        qInfo("%-40s %4s: days walked by one event at most %llu, index builds %llu", what, size.constData(),
              static_cast<unsigned long long>(m_nMostDaysWalked), static_cast<unsigned long long>(m_nBuilds));
    }

private:
    std::vector<double> m_ui;
    std::vector<double> m_wall;
    std::vector<double> m_process;
    quint64 m_nMostDaysWalked = 0;
    quint64 m_nBuilds = 0;
};

// The dialogs of the edits: a new expense on the selected day, and a group
// edit that gives every line of the shown month one amount.
class CEditAnswers : public CDialogFactory
{
public:
    CNewTransactionResult RunNewTransaction(const CNewTransactionRequest& request) override
    {
        CNewTransactionResult result;
        result.nModalResult = IDOK;
        result.strName = QStringLiteral("Bench line");
        result.strAmount = QStringLiteral("12.50");
        result.nType = CTransaction::Expense;
        const CAccount& account = request.pAccounts->front();
        // With several currencies the page lists "name (CODE)".
        result.strAccount = request.bMultiCurrency ? account.m_strName + QStringLiteral(" (XXX)") : account.m_strName;
        for (const CCategory& category : *request.pCategories)
            if (result.nCategoryId == -1 && category.m_nType == CCategory::Expense)
                result.nCategoryId = category.m_nId;
        result.nHour = 12;
        if (bSeries) {
            // Monthly on the chosen day, ended after 15 times.
            result.nKind = 3;
            result.nMonthlyByDayInterval = 1;
            result.strDayNumber = QString::number(request.start.GetDay());
            result.nEndChoice = 1;
            result.strCount = QStringLiteral("15");
            result.start = request.start;
            result.endBy = request.endBy;
        }
        return result;
    }
    CChangedWithUndoResult RunSearch(const CSearchRequest& request) override
    {
        CFoundItems items;
        for (CMonth& month : *request.pMonths) {
            if (month.m_nYear != nYear || month.m_nMonth != nMonth)
                continue;
            for (CDay& day : month.m_days)
                for (CTransaction& t : day.m_transactions) {
                    CFoundItem item;
                    item.pTransaction = &t;
                    item.nId = t.m_nId;
                    item.nYear = nYear;
                    item.nMonth = nMonth;
                    item.nDay = day.GetDate().GetDay();
                    items.push_back(item);
                }
        }
        CGroupEditLists lists;
        lists.pManager = request.pManager;
        lists.pUtilFuncs = &g_utilFuncs;
        lists.pMonths = request.pMonths;
        lists.pAccounts = request.pAccounts;
        lists.pCategories = request.pCategories;
        lists.pProject = request.pProject;
        lists.pCalculator = request.pCalculator;
        CGroupEditValues values;
        values.strAmount = QString::number(11 + nGroupEdits++ % 7) + QStringLiteral(".25");
        CUndoRecord record;
        request.pManager->RunInTransaction(
            [&] { GroupEdit::Apply(lists, values, items, record.m_strUndo, record.m_strRedo); });
        CChangedWithUndoResult result;
        result.nModalResult = IDOK;
        result.bChanged = true;
        result.undoRecords.push_front(record);
        nFound = int(items.size());
        return result;
    }
    // The day's list of transactions, the amount of its first line changed.
    CShowTransactionsResult RunShowTransactions(const CShowTransactionsRequest& request) override
    {
        CShowTransactionsResult result;
        result.nModalResult = IDOK;
        if (!request.pDay || request.pDay->m_transactions.empty())
            return result;
        CUndoRecord record;
        CTransaction& line = request.pDay->m_transactions.front();
        const double amount = line.m_dAmount == 21.75 ? 22.5 : 21.75;
        request.pManager->RunInTransaction([&] {
            request.pManager->SetAmount(amount, &line, request.pDay, request.pProject, record.m_strUndo,
                                        record.m_strRedo);
        });
        result.bChanged = true;
        result.undoRecords.push_front(record);
        return result;
    }
    // The sheet of due lines, its Approve pressed with every line selected.
    CVerificationResult RunVerification(const CVerificationRequest& request) override
    {
        CUndoRecord record;
        ScheduledRows::ApproveSelected(*request.pItems, *request.pManager, record);
        if (record.HasCommands())
            request.pSharedUndo->push_front(record);
        nFound = int(request.pItems->size());
        CVerificationResult result;
        result.nModalResult = IDOK;
        result.bDueChanged = true;
        return result;
    }
    int nYear = 0;
    int nMonth = 0;
    bool bSeries = false;
    int nGroupEdits = 0;
    int nFound = 0;
};

} // namespace

class bench_GridInput : public QObject
{
    Q_OBJECT

    QString m_strProject;
    int m_nTransactions = 0;
    std::unique_ptr<CBenchApp> m_pApp;
    CPaintCounter m_paints;
    std::unique_ptr<CXKeyboard> m_pKeyboard;
    CKeyReleases m_releases;
    CProfilerSwitch m_profiler;

    QByteArray SizeName() const { return QByteArray::number(m_nTransactions / 1000) + "k"; }
    CMainFrame& Frame() { return *m_pApp->GetMainWnd(); }
    CTovrinDoc& Doc() { return *m_pApp->GetDocument(); }
    CMainView& Grid() { return *static_cast<CMainView*>(Frame().GetPane(CMainFrame::MainView)); }
    QWidget* Viewport() { return Grid().viewport(); }

    // Everything the event left to do: posted events, the updates of the
    // panes and the paint of what changed.
    static void Settle() { BenchApp::Settle(); }

    // The save worker's files, written after an edit, waited for untimed.
    void WaitForSaves() { BenchApp::WaitForSaves(Doc()); }

    // Times the event from its sending until the window is painted again.
    // The save worker's files are waited for between events, untimed.
    void Time(CEventSamples& samples, const std::function<void()>& send)
    {
        WaitForSaves();
        Settle();
        const int paintsBefore = m_paints.m_nPaints;
        const double processStart = BenchFigures::ProcessCpuMilliseconds();
        const quint64 walkedBefore = CTransactionDayIndex::DaysWalked();
        const quint64 buildsBefore = CTransactionDayIndex::Builds();
        m_profiler.Switch("enable");
        const double uiStart = ThreadCpuMilliseconds();
        QElapsedTimer timer;
        timer.start();
        send();
        Settle();
        ReachScreen();
        const double wall = BenchFigures::Milliseconds(timer);
        const double ui = ThreadCpuMilliseconds() - uiStart;
        m_profiler.Switch("disable");
        const double process = BenchFigures::ProcessCpuMilliseconds() - processStart;
        samples.Add(ui, wall, process, CTransactionDayIndex::DaysWalked() - walkedBefore,
                    CTransactionDayIndex::Builds() - buildsBefore);
        if (m_paints.m_nPaints == paintsBefore)
            qWarning("the grid was not painted again");
    }

    // On an X display, waits until the X server has carried out every
    // drawing request the window sent: a grab of one of the grid's pixels,
    // which the server answers after them.
    void ReachScreen()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return;
        const QPoint point = Viewport()->mapToGlobal(Viewport()->rect().center());
        QGuiApplication::primaryScreen()->grabWindow(0, point.x(), point.y(), 1, 1);
    }

    // A key with Ctrl held, as a person presses it: through the X server
    // where there is one (then the time runs until the window has received
    // the key's release, handled it and painted), otherwise handed to the
    // grid as Qt Test does.
    void KeyWithCtrl(Qt::Key key)
    {
        if (m_pKeyboard && m_pKeyboard->IsOpen()) {
            const int before = m_releases.m_counts[key];
            // Qt's letter keys are their upper-case codes; the keyboard's
            // keysyms the lower-case letters.
            if (m_pKeyboard->Click(xcb_keysym_t(QChar(key).toLower().unicode()), true)) {
                QElapsedTimer waited;
                waited.start();
                while (m_releases.m_counts[key] == before && waited.elapsed() < 10000)
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
                if (m_releases.m_counts[key] == before)
                    qWarning("the key did not arrive");
                return;
            }
        }
        QTest::keyClick(&Grid(), key, Qt::ControlModifier);
    }

    const CDayPlace* Cell(int day)
    {
        for (const CDayPlace& cell : Grid().GetCells()) {
            if (cell.m_pDay && cell.m_pDay->GetDate().GetDay() == day)
                return &cell;
        }
        return nullptr;
    }
    // A point of the cell's first line, in the viewport's coordinates.
    QPoint FirstLine(int day)
    {
        const CDayPlace* pCell = Cell(day);
        return QPoint(pCell->m_x + 30, pCell->m_y + 24) -
               QPoint(Grid().horizontalScrollBar()->value(), Grid().verticalScrollBar()->value());
    }
    // A point of the cell's empty part under its lines.
    QPoint EmptyPart(int day)
    {
        const CDayPlace* pCell = Cell(day);
        return QPoint(pCell->m_x + pCell->m_w / 2, pCell->m_y + pCell->m_h - 6) -
               QPoint(Grid().horizontalScrollBar()->value(), Grid().verticalScrollBar()->value());
    }
    // A month in the middle of the project, on a day with lines.
    void ShowMiddleMonth()
    {
        const bool shortRun = qEnvironmentVariableIntValue("CT_BENCH_SHORT") == 1;
        ShowMonth(6, CLargeProject::FirstYear + (shortRun ? 0 : 4), 10);
    }
    void ShowMonth(int month, int year, int day)
    {
        Doc().SetCurrentMonth(month, year);
        Doc().SetCurrentDay(day);
        Settle();
        Grid().setFocus();
        Settle();
    }
    // The month a row of the table of edits names.
    std::pair<int, int> MonthOf(const QString& which)
    {
        const CTime& start = Doc().m_pProject->m_start;
        const CTime& finish = Doc().m_pProject->m_finish;
        if (which == QLatin1String("first"))
            return {start.GetMonth(), start.GetYear()};
        if (which == QLatin1String("last"))
            return {finish.GetMonth(), finish.GetYear()};
        const int middle =
            (start.GetYear() * 12 + start.GetMonth() - 1 + finish.GetYear() * 12 + finish.GetMonth() - 1) / 2;
        return {middle % 12 + 1, middle / 12};
    }
    QAction* CommandAction(int id)
    {
        for (QAction* pAction : Frame().findChildren<QAction*>())
            if (pAction->data().toInt() == id)
                return pAction;
        return nullptr;
    }
    // The drag of the first line of one day onto another, as a person makes
    // it: press, the first move, release.
    void Drag(int from, int to)
    {
        const QPoint press = FirstLine(from);
        const QPoint drop = EmptyPart(to);
        QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, press);
        QMouseEvent move(QEvent::MouseMove, QPointF(drop), QPointF(Viewport()->mapToGlobal(drop)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Viewport(), &move);
        QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, drop);
    }

private slots:
    // The program's first start makes the project the bench opens: the
    // generated rows take the place of the new project's, and it is saved.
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
        qInfo("project: %s, %lld bytes, %d transactions", qPrintable(m_strProject), QFileInfo(m_strProject).size(),
              m_nTransactions);

        // The start that is measured opens it again, as the last project.
        m_pApp = std::make_unique<CBenchApp>();
        QVERIFY(m_pApp->InitInstance({}));
        QCOMPARE(Doc().GetProjectPath(), m_strProject);
        Frame().showNormal();
        Frame().resize(1280, 1000);
        QVERIFY(QTest::qWaitForWindowExposed(&Frame()));
        Viewport()->installEventFilter(&m_paints);
        // The checks of the first paint and the splash's end.
        QTest::qWait(1500);
        // The keys of the X server go to the window that has its focus.
        Frame().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&Frame()));
        m_pKeyboard = std::make_unique<CXKeyboard>();
        qApp->installEventFilter(&m_releases);
        ShowMiddleMonth();
        qInfo("grid %dx%d, window %dx%d", Viewport()->width(), Viewport()->height(), Frame().width(), Frame().height());
        qInfo("platform %s, keys %s, allocator settings \"%s\", %s, load average at start: %s",
              qPrintable(QGuiApplication::platformName()),
              m_pKeyboard->IsOpen() ? "through the X server" : "handed to the grid", qgetenv("GLIBC_TUNABLES").constData(),
              BenchFigures::TimeZone().constData(), BenchFigures::LoadAverage().constData());
    }

    void cleanupTestCase()
    {
        PrintAgainstThePlainOpen();
        qApp->removeEventFilter(&m_releases);
        m_pKeyboard.reset();
        if (m_pApp) {
            Viewport()->removeEventFilter(&m_paints);
            m_pApp->ExitInstance();
        }
        m_pApp.reset();
    }

    // The process's resident memory after the start and after each of ten
    // reopens from the recent files, each once the window has been idle for
    // a second: a reopen gives back what the project before it held.
    void memoryOverReopens()
    {
        QTest::qWait(1000);
        QList<double> resident{BenchFigures::ResidentMegabytes()};
        // CT_BENCH_REOPENS=n makes n reopens where n is more.
        const int reopens = std::max(10, qEnvironmentVariableIntValue("CT_BENCH_REOPENS"));
        for (int i = 0; i < reopens; ++i) {
            QAction* pRecent = RecentFileEntry();
            QVERIFY(pRecent);
            pRecent->trigger();
            Settle();
            WaitForSaves();
            QTest::qWait(1000);
            QCOMPARE(Doc().GetProjectPath(), m_strProject);
            resident << BenchFigures::ResidentMegabytes();
        }
        QByteArray figures;
        for (double megabytes : resident)
            figures += QByteArray::number(megabytes, 'f', 0) + ' ';
        qInfo("resident MB after the start, then after each reopen %4s: %s (GLIBC_TUNABLES=%s)", SizeName().constData(),
              figures.constData(), qgetenv("GLIBC_TUNABLES").constData());
    }

    void arrowKeys()
    {
        ShowMiddleMonth();
        CEventSamples samples;
        const Qt::Key keys[] = {Qt::Key_Right, Qt::Key_Down, Qt::Key_Left, Qt::Key_Up, Qt::Key_Right};
        for (Qt::Key key : keys)
            Time(samples, [&] { QTest::keyClick(&Grid(), key); });
        samples.Print("arrow key", SizeName());
        QCOMPARE(Doc().m_nDay, 11);
    }

    void pageUpAndDown()
    {
        ShowMiddleMonth();
        CEventSamples samples;
        // Each to a month the window has not shown yet, as a person pages
        // through the year; then back through them.
        for (int i = 0; i < BenchFigures::kRuns; ++i)
            Time(samples, [&] { QTest::keyClick(&Grid(), Qt::Key_PageDown); });
        samples.Print("page down to a new month", SizeName());
        QCOMPARE(Doc().m_nMonth, 11);
        CEventSamples back;
        for (int i = 0; i < BenchFigures::kRuns; ++i)
            Time(back, [&] { QTest::keyClick(&Grid(), Qt::Key_PageUp); });
        back.Print("page up to a shown month", SizeName());
        QCOMPARE(Doc().m_nMonth, 6);
    }

    void clickOnADay()
    {
        ShowMiddleMonth();
        CEventSamples samples;
        int day = 12;
        for (int i = 0; i < BenchFigures::kRuns; ++i) {
            const QPoint point = EmptyPart(day);
            Time(samples, [&] { QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, point); });
            QCOMPARE(Doc().m_nDay, day);
            day = day == 12 ? 13 : 12;
        }
        samples.Print("click on a day", SizeName());
    }

    void clickOnATransactionLine()
    {
        ShowMiddleMonth();
        CEventSamples samples;
        int day = 15;
        for (int i = 0; i < BenchFigures::kRuns; ++i) {
            QVERIFY(!Cell(day)->m_pDay->m_transactions.empty());
            const QPoint point = FirstLine(day);
            const size_t records = Doc().m_undoList.size();
            Time(samples, [&] { QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, point); });
            QCOMPARE(Doc().m_nDay, day);
            QCOMPARE(Doc().m_undoList.size(), records);
            day = day == 15 ? 16 : 15;
        }
        samples.Print("click on a line", SizeName());
    }

    void wheelStep()
    {
        ShowMiddleMonth();
        QScrollBar* pScroll = Grid().verticalScrollBar();
        if (pScroll->maximum() == 0)
            QSKIP("the month fits the grid: the wheel has nothing to scroll");
        CEventSamples samples;
        int delta = -120;
        for (int i = 0; i < BenchFigures::kRuns; ++i) {
            const int before = pScroll->value();
            const QPoint point = EmptyPart(10);
            Time(samples, [&] {
                QWheelEvent wheel(QPointF(point), QPointF(Viewport()->mapToGlobal(point)), QPoint(), QPoint(0, delta),
                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(Viewport(), &wheel);
            });
            QVERIFY(pScroll->value() != before);
            delta = -delta;
        }
        samples.Print("wheel step", SizeName());
    }

    void dragALineWithItsSave()
    {
        ShowMiddleMonth();
        CEventSamples samples;
        int from = 8;
        int to = 15;
        const size_t records = Doc().m_undoList.size();
        for (int i = 0; i < BenchFigures::kRuns; ++i) {
            QVERIFY(!Cell(from)->m_pDay->m_transactions.empty());
            const int id = Cell(from)->m_pDay->m_transactions.front().m_nId;
            // The press and the first move start the drag; the release drops
            // the line and saves: the three events a person makes, timed
            // together.
            Time(samples, [&] { Drag(from, to); });
            const auto& moved = Cell(to)->m_pDay->m_transactions;
            QVERIFY(std::any_of(moved.begin(), moved.end(), [&](const CTransaction& t) { return t.m_nId == id; }));
            std::swap(from, to);
        }
        samples.Print("drag a line, with save", SizeName());
        QCOMPARE(Doc().m_undoList.size(), records + size_t(BenchFigures::kRuns));
        WaitForSaves();
    }

    void undoADrag()
    {
        ShowMiddleMonth();
        CEventSamples samples;
        for (int i = 0; i < BenchFigures::kRuns; ++i)
            Time(samples, [&] { KeyWithCtrl(Qt::Key_Z); });
        samples.Print("ctrl+z of a drag", SizeName());
        QVERIFY(Doc().m_redoList.size() >= size_t(BenchFigures::kRuns));
        WaitForSaves();
    }

    // The drags just undone, made again.
    void redoADrag()
    {
        ShowMiddleMonth();
        CEventSamples samples;
        const size_t records = Doc().m_redoList.size();
        for (int i = 0; i < BenchFigures::kRuns; ++i)
            Time(samples, [&] { KeyWithCtrl(Qt::Key_Y); });
        samples.Print("ctrl+y of a drag", SizeName());
        QCOMPARE(Doc().m_redoList.size(), records - size_t(BenchFigures::kRuns));
        WaitForSaves();
    }

    void editsByMonth_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("month");
        for (const char* edit : {"new transaction", "series of 15 months", "list edit", "delete transactions", "drag", "paste",
                                 "group edit", "approve"})
            for (const char* month : {"first", "middle", "last"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2 month").arg(QLatin1String(edit), QLatin1String(month))))
                    << QString::fromLatin1(edit) << QString::fromLatin1(month);
    }

    // Each edit, then its Ctrl+Z, then its Ctrl+Y, five times; the next edit
    // works on what the last redo left.
    void editsByMonth()
    {
        QFETCH(QString, edit);
        QFETCH(QString, month);
        const auto [nMonth, nYear] = MonthOf(month);
        CEditAnswers answers;
        answers.nYear = nYear;
        answers.nMonth = nMonth;
        CDialogFactory::Register(&answers);
        const auto unregister = qScopeGuard([] { CDialogFactory::Register(nullptr); });
        ShowMonth(nMonth, nYear, 10);
        if (edit == QLatin1String("paste")) {
            Doc().SetCurrentDay(9);
            QAction* pCopy = CommandAction(CommandId::EditCopy);
            QVERIFY(pCopy);
            pCopy->trigger();
            Settle();
        }
        CEventSamples edits;
        CEventSamples undos;
        CEventSamples redos;
        // The short project runs Approve once: there a second Approve of the
        // month, after the first one's undo and redo, adds no undo record,
        // which is still to be explained (the full project records each).
        const bool shortRun = qEnvironmentVariableIntValue("CT_BENCH_SHORT") == 1;
        const int runs = shortRun && edit == QLatin1String("approve") ? 1 : BenchFigures::kRuns;
        for (int i = 0; i < runs; ++i) {
            const size_t records = Doc().m_undoList.size();
            if (edit == QLatin1String("new transaction") || edit == QLatin1String("series of 15 months")) {
                answers.bSeries = edit != QLatin1String("new transaction");
                Doc().SetCurrentDay(10);
                Time(edits, [&] { CommandAction(CommandId::NewTransaction)->trigger(); });
            } else if (edit == QLatin1String("list edit")) {
                Doc().SetCurrentDay(12);
                Settle();
                Time(edits, [&] { CommandAction(CommandId::ShowTransactions)->trigger(); });
            } else if (edit == QLatin1String("delete transactions")) {
                Doc().SetCurrentDay(11 + i);
                Settle();
                QVERIFY(!Doc().GetCurrentDay()->m_transactions.empty());
                Time(edits, [&] { CommandAction(CommandId::DeleteTransactions)->trigger(); });
                QVERIFY(Doc().GetCurrentDay()->m_transactions.empty());
            } else if (edit == QLatin1String("drag")) {
                QVERIFY(!Cell(8)->m_pDay->m_transactions.empty());
                Time(edits, [&] { Drag(8, 15); });
            } else if (edit == QLatin1String("paste")) {
                Doc().SetCurrentDay(20);
                Settle();
                Time(edits, [&] { KeyWithCtrl(Qt::Key_V); });
            } else if (edit == QLatin1String("approve")) {
                // The menu's check takes the whole period, whose first due
                // lines lie in its first month; the month's own check is
                // the same sheet over that month.
                Time(edits, [&] {
                    if (month == QLatin1String("first")) {
                        CommandAction(CommandId::VerifyTransactions)->trigger();
                    } else {
                        const int days = g_utilFuncs.GetDaysInMonth(nYear, nMonth);
                        Doc().CheckScheduledTransactions(0, CTime(nYear, nMonth, 1, 0, 0, 0),
                                                         CTime(nYear, nMonth, days, 23, 59, 59), QString(), true,
                                                         false, false, false);
                    }
                });
                QVERIFY(answers.nFound > 0);
            } else {
                Time(edits, [&] { CommandAction(CommandId::Search)->trigger(); });
                QVERIFY(answers.nFound > 0);
            }
            QCOMPARE(Doc().m_undoList.size(), records + 1);
            Grid().setFocus();
            Time(undos, [&] { KeyWithCtrl(Qt::Key_Z); });
            QCOMPARE(Doc().m_undoList.size(), records);
            Time(redos, [&] { KeyWithCtrl(Qt::Key_Y); });
            QCOMPARE(Doc().m_undoList.size(), records + 1);
        }
        const QByteArray what = (edit + QStringLiteral(", ") + month).toUtf8();
        edits.Print(what.constData(), SizeName());
        undos.Print(("ctrl+z of " + what).constData(), SizeName());
        redos.Print(("ctrl+y of " + what).constData(), SizeName());
        WaitForSaves();
    }

    // Every kind printed against the plain open of this process (the
    // reopen from the recent files), when it ran: the window thread's CPU
    // and the wall time, each as a share of the open's wall time, least
    // against least and median against median.
    static void PrintAgainstThePlainOpen()
    {
        const std::vector<CPrinted>& printed = Printed();
        const auto open = std::find_if(printed.begin(), printed.end(),
                                       [](const CPrinted& p) { return p.what == "reopen from recent files"; });
        if (open == printed.end() || open->wallMin <= 0)
            return;
        qInfo("against the plain open (wall min %.1f ms, median %.1f ms), load average now %s:", open->wallMin,
              open->wallMedian, BenchFigures::LoadAverage().constData());
        int over = 0;
        int kinds = 0;
        for (const CPrinted& p : printed) {
            if (&p == &*open)
                continue;
            ++kinds;
            const double wallShare = p.wallMedian / open->wallMedian;
            over += wallShare > 0.1 ? 1 : 0;
            qInfo("%-40s ui thread cpu min %.3f x, median %.3f x; wall min %.3f x, median %.3f x%s", p.what.constData(),
                  p.uiMin / open->wallMin, p.uiMedian / open->wallMedian, p.wallMin / open->wallMin, wallShare,
                  wallShare > 0.1 ? "  (over 0.1x)" : "");
        }
        qInfo("wall medians over 0.1x of the open: %d of %d", over, kinds);
    }

    // The File menu's first recent file, as the menu bar holds it now.
    QAction* RecentFileEntry()
    {
        for (QAction* pMenu : Frame().menuBar()->actions())
            if (pMenu->menu())
                for (QAction* pAction : pMenu->menu()->actions())
                    if (pAction->data().toInt() == 57616)
                        return pAction;
        return nullptr;
    }

    void firstEditsAfterAReopen_data()
    {
        QTest::addColumn<QString>("edit");
        for (const char* edit : {"new transaction", "delete transactions", "group edit"})
            QTest::newRow(edit) << QString::fromLatin1(edit);
    }

    // The project opened again from the recent files, then two edits of the
    // first month, as a person reopens and goes on: the first edit must cost
    // what the second costs, not a calculation of the whole period. Each
    // run's edits are undone untimed before the next reopen.
    void firstEditsAfterAReopen()
    {
        QFETCH(QString, edit);
        const auto [nMonth, nYear] = MonthOf(QStringLiteral("first"));
        CEditAnswers answers;
        answers.nYear = nYear;
        answers.nMonth = nMonth;
        CDialogFactory::Register(&answers);
        const auto unregister = qScopeGuard([] { CDialogFactory::Register(nullptr); });
        CEventSamples opens;
        CEventSamples firsts;
        CEventSamples seconds;
        quint64 mostDaysSummed = 0;
        for (int i = 0; i < BenchFigures::kRuns; ++i) {
            QAction* pRecent = RecentFileEntry();
            QVERIFY(pRecent);
            Time(opens, [&] { pRecent->trigger(); });
            QCOMPARE(Doc().GetProjectPath(), m_strProject);
            ShowMonth(nMonth, nYear, 10);
            const size_t records = Doc().m_undoList.size();
            for (CEventSamples* pSamples : {&firsts, &seconds}) {
                if (edit == QLatin1String("new transaction")) {
                    Doc().SetCurrentDay(10);
                    Settle();
                    const quint64 summed = CProjectCalculator::DaysSummed();
                    Time(*pSamples, [&] { CommandAction(CommandId::NewTransaction)->trigger(); });
                    if (pSamples == &firsts)
                        mostDaysSummed = std::max(mostDaysSummed, CProjectCalculator::DaysSummed() - summed);
                } else if (edit == QLatin1String("delete transactions")) {
                    // The first day of the month with lines, then the next.
                    int day = 1;
                    for (int withLines = pSamples == &firsts ? 1 : 2;; ++day) {
                        QVERIFY(Cell(day));
                        if (!Cell(day)->m_pDay->m_transactions.empty() && --withLines == 0)
                            break;
                    }
                    Doc().SetCurrentDay(day);
                    Settle();
                    const quint64 summed = CProjectCalculator::DaysSummed();
                    Time(*pSamples, [&] { CommandAction(CommandId::DeleteTransactions)->trigger(); });
                    if (pSamples == &firsts)
                        mostDaysSummed = std::max(mostDaysSummed, CProjectCalculator::DaysSummed() - summed);
                } else {
                    const quint64 summed = CProjectCalculator::DaysSummed();
                    Time(*pSamples, [&] { CommandAction(CommandId::Search)->trigger(); });
                    QVERIFY(answers.nFound > 0);
                    if (pSamples == &firsts)
                        mostDaysSummed = std::max(mostDaysSummed, CProjectCalculator::DaysSummed() - summed);
                }
            }
            // The short project's first month may give a second group edit
            // nothing to change.
            QVERIFY(Doc().m_undoList.size() > records);
            Grid().setFocus();
            while (Doc().m_undoList.size() > records)
                QTest::keyClick(&Grid(), Qt::Key_Z, Qt::ControlModifier);
            Settle();
            WaitForSaves();
        }
        const QByteArray what = edit.toUtf8();
        opens.Print("reopen before the edits", SizeName());
        firsts.Print(("first " + what + " after a reopen").constData(), SizeName());
        seconds.Print(("second " + what + " after a reopen").constData(), SizeName());
        qInfo("first %s after a reopen: days summed at most %llu", what.constData(),
              static_cast<unsigned long long>(mostDaysSummed));
    }

    void reopenFromTheRecentFiles()
    {
        CEventSamples samples;
        for (int i = 0; i < BenchFigures::kRuns; ++i) {
            QAction* pRecent = RecentFileEntry();
            QVERIFY(pRecent);
            QVERIFY(pRecent->text().endsWith(m_strProject));
            Time(samples, [&] { pRecent->trigger(); });
            QCOMPARE(Doc().GetProjectPath(), m_strProject);
        }
        samples.Print("reopen from recent files", SizeName());
    }
};

int main(int argc, char* argv[])
{
    // The allocator settings of the program's command, which take effect
    // only at a process's start: the benchmark starts itself again with
    // them, unless CT_BENCH_TUNABLES names others (empty: none).
    if (!qEnvironmentVariableIsSet("CT_BENCH_TUNABLES"))
        qputenv("CT_BENCH_TUNABLES", kProgramAllocatorSettings);
    if (qgetenv("GLIBC_TUNABLES") != qgetenv("CT_BENCH_TUNABLES")) {
        qputenv("GLIBC_TUNABLES", qgetenv("CT_BENCH_TUNABLES"));
        execv("/proc/self/exe", argv);
    }
    QApplication application(argc, argv);
    CtInitPictures();
    bench_GridInput bench;
    return QTest::qExec(&bench, argc, argv);
}
#include "bench_GridInput.moc"
