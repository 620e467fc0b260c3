// The month grid over a document: what a person sees of a fixture month
// (band, today mark, selected day, a transaction line), its timers and the
// checks after the first paint, and the keys, the wheel, the double click
// and the day menu.

#include "app/CCalendarSkin.h"
#include "app/CMainView.h"
#include "document/CommandIds.h"
#include "platform/CCommandRouter.h"
#include "resources/pictures/CPictures.h"
#include "tests/app/GridTestTools.h"

#include <QGuiApplication>
#include <QTest>

using namespace GridTest;

namespace {

// Takes the place of the popup menu: it keeps the entries offered and returns the prepared answer
// at once, so a test never waits for a person. The answer must be set before the click that opens
// the menu.
class CRecordingChooser : public CMenuChooser
{
public:
    int Choose(const QList<CPopupEntry>& entries, const QPoint&, QWidget*) override
    {
        shown = entries;
        return answer;
    }
    QList<CPopupEntry> shown;
    int answer = 0;
};

class CRecordingTarget : public CCommandTarget
{
public:
    explicit CRecordingTarget(const QList<int>& ids)
    {
        // The handler captures this object's address, so a target must stay where it was made
        // while commands can reach it. The id is captured by value, as the loop variable is gone
        // by then.
        for (int id : ids)
            MapCommand(id, [this, id] { received << id; });
    }
    QList<int> received;
};

// The colour as it looks under black with an opacity of 60 out of 255. Each channel keeps about
// 0.765 of its value, and adding 0.5 rounds it: 200 becomes 153.
QColor Shaded(const QColor& colour)
{
    const double keep = 1.0 - 60.0 / 255.0;
    return QColor(int(colour.red() * keep + 0.5), int(colour.green() * keep + 0.5), int(colour.blue() * keep + 0.5));
}

// The today mark is a red ring.
int RedPixels(const QImage& image, const QRect& area)
{
    int red = 0;
    // QRect's bottom and right are the last pixels inside it, hence <= in both loops.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The selected day's orange (255, 100, 0) does not count, because its green is not
            // below 100. A selection frame is therefore never taken for the today mark.
            red += c.red() > 180 && c.green() < 100 && c.blue() < 100;
        }
    }
    return red;
}

// Stretching the header picture and darkening it both round, so each channel may be off by a
// little.
bool Near(const QColor& a, const QColor& b, int tolerance = 2)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

// Each test builds its own grid and document, except the rows of the key test, which share one.
// Settings a test depends on are changed before the view that reads them starts up.
class tst_MonthView : public QObject
{
    Q_OBJECT

    std::unique_ptr<CGridFixture> m_pKeysGrid;

private slots:
    void aFixtureMonthShowsTheBandTodayAndTheSelectedDay()
    {
        CGridFixture grid;
        QVERIFY(grid.view->GetSkin()->IsLoaded());
        QVERIFY(grid.AddTransaction(2024, 11, 20, QStringLiteral("Groceries"), CTransaction::Expense, 10) > 0);
        // The day is selected before the grid is drawn. 20 November 2024 is a Wednesday, and it is
        // this day, not today's Friday the 15th, that darkens the band's column below.
        grid.doc->SetCurrentDay(20);
        const QImage image = grid.view->RenderGrid();
        // Set by hand to look at the whole grid. Here the value is the full name of the picture
        // file.
        if (qEnvironmentVariableIsSet("CT_GRID_PNG"))
            image.save(qEnvironmentVariable("CT_GRID_PNG"));
        QCOMPARE(image.size(), CGridFixture::ClientSize());
        QCOMPARE(grid.view->GetLastLayout().nCellWidth, 117);
        QCOMPARE(grid.view->GetLastLayout().nCellHeight, 97);

        // The band: the stretched header picture, the current weekday's
        // column (Wednesday, the fourth from Sunday) darkened.
        const QColor band = LoadPicture(CCalendarSkin::kWeekHeaderPicture).pixelColor(0, 10);
        QVERIFY(Near(image.pixelColor(5, 10), band));
        // Sampled 3 pixels inside columns 2 and 3, at x = 239 and x = 356, so the darkening is
        // shown to begin at the Wednesday column and not before it.
        QVERIFY(Near(image.pixelColor(2 + 2 * 117 + 3, 10), band));
        QVERIFY(Near(image.pixelColor(2 + 3 * 117 + 3, 10), Shaded(band)));
        // Weekday names in white on the band.
        int white = 0;
        for (int x = 0; x < 117; ++x) {
            for (int y = 3; y < 20; ++y)
                white += image.pixelColor(x, y).lightness() > 200;
        }
        QVERIFY(white > 15);

        // November 2024 starts on a Friday: 5 leading places. Day 15 (today)
        // is place 19: column 5, row 2; day 20 is place 24: column 3, row 3.
        const QRect today(3 + 5 * 117 + 58 - 10, 25 + 2 * 97 + 1, 17, 13);
        // The area is the top middle of the cell at 588, 219, where the mark goes round the day's
        // number.
        const int red = RedPixels(image, today);
        QVERIFY2(red > 10, qPrintable(QString::number(red)));
        const QRect selected(3 + 3 * 117, 25 + 3 * 97, 117, 97);
        QCOMPARE(image.pixelColor(selected.left(), selected.top() + 40), QColor(255, 100, 0));
        // Day 20's frame and background are compared here, then the same two points one cell to
        // the left, where day 19 must show the plain colours. The background points lie above the
        // first transaction line.
        QCOMPARE(image.pixelColor(selected.left() + 40, selected.top() + 12), QColor(255, 239, 224));
        QCOMPARE(image.pixelColor(selected.left() - 117 + 40, selected.top() + 12), QColor(241, 241, 244));
        QCOMPARE(image.pixelColor(selected.left() - 117, selected.top() + 40), QColor(178, 178, 178));

        // The line of the transaction: its name in the left half.
        const QRect line(selected.left() + 9, selected.top() + 17, 58, 15);
        QVERIFY(DarkPixels(image, line) > 15);
        // The same area in day 21's cell is empty, so the dark pixels counted before come from the
        // transaction and not from the grid itself.
        QCOMPARE(DarkPixels(image, line.translated(117, 0)), 0);
    }

    void theTodayMarkBelongsToTodaysMonthOnly()
    {
        CGridFixture grid;
        // The month comes first, then the year. The fixture's today stays 15 November, so a mark
        // that followed only the day number would show up here.
        grid.ShowMonth(12, 2024);
        const QImage image = grid.view->RenderGrid();
        // 15 December lies in column 0, row 2 of a month that starts on Sunday.
        const QRect today(3 + 58 - 10, 25 + 2 * 97 + 1, 17, 13);
        const int red = RedPixels(image, today);
        QCOMPARE(red, 0);
    }

    void theAutoSaveTimerFollowsTheSettings_data()
    {
        QTest::addColumn<bool>("autoSave");
        QTest::addColumn<int>("minutes");
        QTest::newRow("on, 10 minutes") << true << 10;
        QTest::newRow("on, 1 minute") << true << 1;
        QTest::newRow("off") << false << 10;
    }
    void theAutoSaveTimerFollowsTheSettings()
    {
        QFETCH(bool, autoSave);
        QFETCH(int, minutes);
        CGridFixture grid;
        grid.env.settings.autoSave = autoSave;
        grid.env.settings.autoSaveMinutes = minutes;
        // Forgets what the fixture's own view asked for, so that only the new view's request is
        // compared.
        grid.ui.autoSavePeriods.clear();
        CMainView view;
        grid.doc->AddView(&view);
        view.OnInitialUpdate();
        // The period is in milliseconds: 10 minutes give 600000. With auto-save off the view asks
        // for no timer at all.
        QCOMPARE(grid.ui.autoSavePeriods, autoSave ? QList<int>{minutes * 60000} : QList<int>{});
        // Timer 1002 fires once, a second after the view is shown.
        QVERIFY(view.FirstShowTimer().isActive());
        QVERIFY(view.FirstShowTimer().isSingleShot());
        QCOMPARE(view.FirstShowTimer().interval(), 1000);
        // The wait runs the event loop, without which the timer could not fire, and allows three
        // times its second for a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(!view.FirstShowTimer().isActive(), 3000);
    }

    void anAutoSaveTickSavesOnlyAModifiedDocument_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<bool>("savingThroughFramework");
        QTest::addColumn<bool>("saved");
        QTest::newRow("modified") << true << false << true;
        QTest::newRow("not modified") << false << false << false;
        // The document is modified and would be saved, but a tick must not start a second save
        // inside one that is running.
        QTest::newRow("a save is running") << true << true << false;
    }
    void anAutoSaveTickSavesOnlyAModifiedDocument()
    {
        QFETCH(bool, modified);
        QFETCH(bool, savingThroughFramework);
        QFETCH(bool, saved);
        CGridFixture grid;
        // The document gets a file name first, so that a save has somewhere to go.
        grid.doc->SetPathName(QDir(grid.env.projects).filePath(QStringLiteral("p.tovrin")));
        grid.doc->SetModifiedFlag(modified);
        grid.doc->m_bSavingThroughFramework = savingThroughFramework;
        // Calls the timer's handler directly, so the test need not wait for minutes to pass.
        grid.view->OnTimer(CMainView::kAutoSaveTimer);
        QCOMPARE(!grid.doc->savedPaths.isEmpty(), saved);
    }

    void theChecksRunAfterTheFirstPaintOnlyWhenAsked_data()
    {
        QTest::addColumn<bool>("transactions");
        QTest::addColumn<bool>("budget");
        QTest::newRow("both off") << false << false;
        QTest::newRow("transactions") << true << false;
        QTest::newRow("budget") << false << true;
    }
    void theChecksRunAfterTheFirstPaintOnlyWhenAsked()
    {
        QFETCH(bool, transactions);
        QFETCH(bool, budget);
        // Built without being shown, so that both settings are in place before Show brings on the
        // first paint.
        CGridFixture grid(1, false);
        grid.env.settings.autoCheckTransactions = transactions;
        grid.env.settings.autoCheckBudget = budget;
        grid.Show();
        QTRY_VERIFY(grid.view->IsFirstPaintDone());
        QTest::qWait(50);
        // A second paint, with time for the event loop before and after it. The count below must
        // still be 1, as the checks belong to the first paint only.
        grid.view->viewport()->repaint();
        QTest::qWait(50);
        const bool any = transactions || budget;
        QCOMPARE(grid.doc->checks.size(), any ? 1 : 0);
        if (any) {
            const CCheckCall& call = grid.doc->checks.front();
            QCOMPARE(call.nStartPage, -1);
            // Both settings share one call of the check: the transactions setting gives bDue and
            // the budget setting bNewOverruns.
            QCOMPARE(call.bDue, transactions);
            QCOMPARE(call.bNewOverruns, budget);
            QVERIFY(!call.bAcknowledged);
            QVERIFY(!call.bMessage);
        }
    }

    // Left and right move by one day, up and down by seven. A step that would leave the month is
    // dropped, not shortened: 25 + 7 = 32 stays at 25, while 24 + 7 = 31 is taken.
    void theGridsKeysMoveTheDayWithinTheMonth_data()
    {
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expected");
        // December 2024 has 31 days.
        QTest::newRow("left on day 1") << 1 << int(Qt::Key_Left) << 1;
        QTest::newRow("left") << 10 << int(Qt::Key_Left) << 9;
        QTest::newRow("right on the last day") << 31 << int(Qt::Key_Right) << 31;
        QTest::newRow("right") << 30 << int(Qt::Key_Right) << 31;
        QTest::newRow("up on day 7") << 7 << int(Qt::Key_Up) << 7;
        QTest::newRow("up on day 8") << 8 << int(Qt::Key_Up) << 1;
        QTest::newRow("down on day 25") << 25 << int(Qt::Key_Down) << 25;
        QTest::newRow("down on day 24") << 24 << int(Qt::Key_Down) << 31;
        // The rows only read the project: one fixture serves them all.
        m_pKeysGrid = std::make_unique<CGridFixture>();
        // The data function runs once before its rows, so the month is set here and each row sets
        // only its day.
        m_pKeysGrid->ShowMonth(12, 2024);
    }
    void theGridsKeysMoveTheDayWithinTheMonth()
    {
        QFETCH(int, day);
        QFETCH(int, key);
        QFETCH(int, expected);
        CGridFixture& grid = *m_pKeysGrid;
        grid.doc->SetCurrentDay(day);
        QTest::keyClick(grid.view.get(), Qt::Key(key));
        QCOMPARE(grid.doc->m_nDay, expected);
        QCOMPARE(grid.doc->m_nMonth, 12);
    }
    void cleanupTestCase() { m_pKeysGrid.reset(); }

    void theWheelWithCtrlOrShiftDoesNothing_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("plain") << int(Qt::NoModifier) << true;
        QTest::newRow("ctrl") << int(Qt::ControlModifier) << false;
        QTest::newRow("shift") << int(Qt::ShiftModifier) << false;
    }
    void theWheelWithCtrlOrShiftDoesNothing()
    {
        QFETCH(int, modifiers);
        QFETCH(bool, scrolls);
        CGridFixture grid;
        // 300 pixels are too low for the month's rows, which gives the scroll bar a range. The
        // test checks that range first, since otherwise the rows that expect no scrolling would
        // pass without proving anything.
        grid.view->resize(819, 300);
        grid.view->RenderGrid();
        QVERIFY(grid.view->verticalScrollBar()->maximum() > 0);
        // An angle of -120 is one notch of the wheel towards the person, which scrolls down from
        // 0.
        QWheelEvent wheel(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::KeyboardModifiers(modifiers), Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid.view->viewport(), &wheel);
        QCOMPARE(grid.view->verticalScrollBar()->value() > 0, scrolls);
    }

    void theDayMenuSelectsTheDayAndRoutesTheChoice()
    {
        CGridFixture grid;
        grid.view->RenderGrid();
        CRecordingChooser chooser;
        chooser.answer = CommandId::Note;
        grid.view->SetMenuChooser(&chooser);
        CRecordingTarget document({CommandId::Note});
        CCommandRouter router;
        router.SetDocument(&document);
        grid.view->SetCommandRouter(&router);
        // The chooser answers at once, so the whole way from the press through the menu and the
        // router to the document is over when this returns.
        QTest::mousePress(grid.view->viewport(), Qt::RightButton, Qt::NoModifier, grid.Middle(9));
        QCOMPARE(grid.doc->m_nDay, 9);
        QList<int> ids;
        for (const CPopupEntry& entry : chooser.shown)
            ids << entry.nCommand;
        // The order counts as well as the commands. The two entries with 0 carry no command and
        // part the groups.
        QCOMPARE(ids, (QList<int>{32780, 32781, 32782, 0, 32868, 32877, 0, 33000, 32787}));
        QCOMPARE(chooser.shown.front().text, QStringLiteral("New Transaction\u2026"));
        QCOMPARE(chooser.shown.front().shortcut, QStringLiteral("Ins"));
        QCOMPARE(document.received, QList<int>{CommandId::Note});
    }

    void aDoubleClickShowsTheDaysTransactions()
    {
        CGridFixture grid;
        int shown = 0;
        // Adds the day current at the time of the command. A sum of 23 proves that the command ran
        // once and after the day was selected, as two runs would give 46.
        grid.doc->MapCommand(CommandId::ShowTransactions, [&] { shown += grid.doc->m_nDay; });
        grid.view->RenderGrid();
        QTest::mouseDClick(grid.view->viewport(), Qt::LeftButton, Qt::NoModifier, grid.Middle(23));
        QCOMPARE(grid.doc->m_nDay, 23);
        QCOMPARE(shown, 23);
    }
};

QTEST_MAIN(tst_MonthView)
#include "tst_MonthView.moc"
