// The month grid over a document: what a person sees of a fixture month
// (band, today mark, selected day, a transaction line), its timers and the
// checks after the first paint, and its input: dragging lines to other days
// and months, copying with Ctrl, the clipboard, keys, the wheel and the day
// menu.

#include "app/CCalendarSkin.h"
#include "app/CMainView.h"
#include "core/CTextScrambler.h"
#include "document/CommandIds.h"
#include "model/CClipboardText.h"
#include "platform/CCommandRouter.h"
#include "resources/pictures/CPictures.h"
#include "tests/app/GridTestTools.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

using namespace GridTest;

namespace {

class CRecordingChooser : public CMenuChooser
{
public:
    int Choose(const QList<CMenuEntry>& entries, const QPoint&, QWidget*) override
    {
        shown = entries;
        return answer;
    }
    QList<CMenuEntry> shown;
    int answer = 0;
};

class CRecordingTarget : public CCommandTarget
{
public:
    explicit CRecordingTarget(const QList<int>& ids)
    {
        for (int id : ids)
            MapCommand(id, [this, id] { received << id; });
    }
    QList<int> received;
};

void Move(QWidget* pViewport, const QPoint& point, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(point), QPointF(pViewport->mapToGlobal(point)), Qt::NoButton,
                     Qt::LeftButton, modifiers);
    QApplication::sendEvent(pViewport, &move);
}

// Press on the first line of a day, move to the target, release there.
void Drag(CGridFixture& grid, int fromDay, const std::function<QPoint()>& target,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* pViewport = grid.view->viewport();
    QTest::mousePress(pViewport, Qt::LeftButton, Qt::NoModifier, grid.FirstLine(fromDay));
    Move(pViewport, target(), modifiers);
    QTest::mouseRelease(pViewport, Qt::LeftButton, modifiers, target());
}

QColor Shaded(const QColor& colour)
{
    const double keep = 1.0 - 60.0 / 255.0;
    return QColor(int(colour.red() * keep + 0.5), int(colour.green() * keep + 0.5), int(colour.blue() * keep + 0.5));
}

bool Near(const QColor& a, const QColor& b, int tolerance = 2)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

QString Scrambled(const QByteArray& json)
{
    return CTextScrambler().Scramble(QString::fromUtf8(json), CClipboardText::MakeKey());
}

} // namespace

class tst_MonthView : public QObject
{
    Q_OBJECT

private slots:
    void aFixtureMonthShowsTheBandTodayAndTheSelectedDay()
    {
        CGridFixture grid;
        QVERIFY(grid.view->GetSkin()->IsLoaded());
        QVERIFY(grid.AddTransaction(2024, 11, 20, QStringLiteral("Groceries"), CTransaction::Expense, 10) > 0);
        grid.doc->SetCurrentDay(20);
        const QImage image = grid.view->RenderGrid();
        if (qEnvironmentVariableIsSet("CT_GRID_PNG"))
            image.save(qEnvironmentVariable("CT_GRID_PNG"));
        QCOMPARE(image.size(), CGridFixture::ClientSize());
        QCOMPARE(grid.view->GetLastLayout().nCellWidth, 117);
        QCOMPARE(grid.view->GetLastLayout().nCellHeight, 97);

        // The band: the stretched header picture, the current weekday's
        // column (Wednesday, the fourth from Sunday) darkened.
        const QColor band = LoadPicture(CCalendarSkin::kWeekHeaderPicture).pixelColor(0, 10);
        QVERIFY(Near(image.pixelColor(5, 10), band));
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
        int red = 0;
        for (int y = today.top(); y <= today.bottom(); ++y) {
            for (int x = today.left(); x <= today.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                red += c.red() > 180 && c.green() < 100 && c.blue() < 100;
            }
        }
        QVERIFY2(red > 10, qPrintable(QString::number(red)));
        const QRect selected(3 + 3 * 117, 25 + 3 * 97, 117, 97);
        QCOMPARE(image.pixelColor(selected.left(), selected.top() + 40), QColor(255, 100, 0));
        QCOMPARE(image.pixelColor(selected.left() + 40, selected.top() + 12), QColor(255, 239, 224));
        QCOMPARE(image.pixelColor(selected.left() - 117 + 40, selected.top() + 12), QColor(241, 241, 244));
        QCOMPARE(image.pixelColor(selected.left() - 117, selected.top() + 40), QColor(178, 178, 178));

        // The line of the transaction: its name in the left half.
        const QRect line(selected.left() + 9, selected.top() + 17, 58, 15);
        QVERIFY(DarkPixels(image, line) > 15);
        QCOMPARE(DarkPixels(image, line.translated(117, 0)), 0);
    }

    void theTodayMarkBelongsToTodaysMonthOnly()
    {
        CGridFixture grid;
        grid.ShowMonth(12, 2024);
        const QImage image = grid.view->RenderGrid();
        // 15 December lies in column 0, row 2 of a month that starts on Sunday.
        const QRect today(3 + 58 - 10, 25 + 2 * 97 + 1, 17, 13);
        int red = 0;
        for (int y = today.top(); y <= today.bottom(); ++y) {
            for (int x = today.left(); x <= today.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                red += c.red() > 180 && c.green() < 100 && c.blue() < 100;
            }
        }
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
        grid.ui.autoSavePeriods.clear();
        CMainView view;
        grid.doc->AddView(&view);
        view.OnInitialUpdate();
        QCOMPARE(grid.ui.autoSavePeriods, autoSave ? QList<int>{minutes * 60000} : QList<int>{});
        // Timer 1002 fires once, a second after the view is shown.
        QVERIFY(view.FirstShowTimer().isActive());
        QVERIFY(view.FirstShowTimer().isSingleShot());
        QCOMPARE(view.FirstShowTimer().interval(), 1000);
        QTRY_VERIFY_WITH_TIMEOUT(!view.FirstShowTimer().isActive(), 3000);
    }

    void anAutoSaveTickSavesOnlyAModifiedDocument_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<bool>("savingThroughFramework");
        QTest::addColumn<bool>("saved");
        QTest::newRow("modified") << true << false << true;
        QTest::newRow("not modified") << false << false << false;
        QTest::newRow("a save is running") << true << true << false;
    }
    void anAutoSaveTickSavesOnlyAModifiedDocument()
    {
        QFETCH(bool, modified);
        QFETCH(bool, savingThroughFramework);
        QFETCH(bool, saved);
        CGridFixture grid;
        grid.doc->SetPathName(QDir(grid.env.projects).filePath(QStringLiteral("p.tovrin")));
        grid.doc->SetModifiedFlag(modified);
        grid.doc->m_bSavingThroughFramework = savingThroughFramework;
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
        CGridFixture grid;
        grid.env.settings.autoCheckTransactions = transactions;
        grid.env.settings.autoCheckBudget = budget;
        grid.view->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid.view.get()));
        QTRY_VERIFY(grid.view->IsFirstPaintDone());
        QTest::qWait(50);
        grid.view->viewport()->repaint();
        QTest::qWait(50);
        const bool any = transactions || budget;
        QCOMPARE(grid.doc->checks.size(), any ? 1 : 0);
        if (any) {
            const CCheckCall& call = grid.doc->checks.front();
            QCOMPARE(call.nStartPage, -1);
            QCOMPARE(call.bDue, transactions);
            QCOMPARE(call.bNewOverruns, budget);
            QVERIFY(!call.bAcknowledged);
            QVERIFY(!call.bMessage);
        }
    }

    void draggingALineMovesItAndUndoMovesItBack()
    {
        CGridFixture grid;
        const int id = grid.AddTransaction(2024, 11, 5, QStringLiteral("Rent"), CTransaction::Expense, 500);
        QVERIFY(id > 0);
        grid.view->RenderGrid();
        Drag(grid, 5, [&] { return grid.Middle(12); });
        QCOMPARE(grid.Ids(2024, 11, 12), QList<int>{id});
        QVERIFY(grid.Ids(2024, 11, 5).isEmpty());
        QCOMPARE(grid.StoredDate(id), 20241112);
        QCOMPARE(grid.doc->m_undoList.size(), size_t(1));
        QCOMPARE(grid.doc->m_nDragMode, qint16(0));
        QVERIFY(!grid.doc->savedPaths.isEmpty());

        grid.doc->Undo();
        QCOMPARE(grid.Ids(2024, 11, 5), QList<int>{id});
        QVERIFY(grid.Ids(2024, 11, 12).isEmpty());
        QCOMPARE(grid.StoredDate(id), 20241105);
        grid.doc->Redo();
        QCOMPARE(grid.Ids(2024, 11, 12), QList<int>{id});
        QCOMPARE(grid.StoredDate(id), 20241112);
    }

    void draggingWithCtrlCopiesTheLine()
    {
        CGridFixture grid;
        const int id = grid.AddTransaction(2024, 11, 5, QStringLiteral("Rent"), CTransaction::Expense, 500);
        grid.view->RenderGrid();
        QWidget* pViewport = grid.view->viewport();
        QTest::mousePress(pViewport, Qt::LeftButton, Qt::NoModifier, grid.FirstLine(5));
        const QPoint target = grid.Middle(12);
        Move(pViewport, target);
        const QImage plain = grid.view->RenderGrid();
        Move(pViewport, target, Qt::ControlModifier);
        const QImage copying = grid.view->RenderGrid();
        // The label names the copy while Ctrl is held: more text after the
        // name, right of where the plain label ends.
        const QRect after(target.x() + 15 + 30, target.y() + 5, 120, 14);
        QVERIFY(DarkPixels(copying, after) > DarkPixels(plain, after));
        QTest::mouseRelease(pViewport, Qt::LeftButton, Qt::ControlModifier, target);

        QCOMPARE(grid.Ids(2024, 11, 5), QList<int>{id});
        const QList<int> copies = grid.Ids(2024, 11, 12);
        QCOMPARE(copies.size(), 1);
        QVERIFY(copies.front() != id);
        QCOMPARE(grid.Names(2024, 11, 12), QStringList{QStringLiteral("Rent")});
        QCOMPARE(grid.StoredDate(copies.front()), 20241112);
        grid.doc->Undo();
        QVERIFY(grid.Ids(2024, 11, 12).isEmpty());
    }

    void aReleaseWhereThePressWasChangesNothingWithoutCtrl()
    {
        CGridFixture grid;
        const int id = grid.AddTransaction(2024, 11, 5, QStringLiteral("Rent"), CTransaction::Expense, 500);
        grid.view->RenderGrid();
        QWidget* pViewport = grid.view->viewport();
        QTest::mouseClick(pViewport, Qt::LeftButton, Qt::NoModifier, grid.FirstLine(5));
        QCOMPARE(grid.Ids(2024, 11, 5), QList<int>{id});
        QVERIFY(grid.doc->m_undoList.empty());
        QCOMPARE(grid.doc->m_nDay, 5);
        QTest::mouseClick(pViewport, Qt::LeftButton, Qt::ControlModifier, grid.FirstLine(5));
        QCOMPARE(grid.Ids(2024, 11, 5).size(), 2);
    }

    void aDragNearTheEdgeIsAbandoned()
    {
        CGridFixture grid;
        const int id = grid.AddTransaction(2024, 11, 5, QStringLiteral("Rent"), CTransaction::Expense, 500);
        grid.view->RenderGrid();
        QWidget* pViewport = grid.view->viewport();
        QTest::mousePress(pViewport, Qt::LeftButton, Qt::NoModifier, grid.FirstLine(5));
        Move(pViewport, QPoint(5, grid.Middle(12).y()));
        QTest::mouseRelease(pViewport, Qt::LeftButton, Qt::NoModifier, grid.Middle(12));
        QCOMPARE(grid.Ids(2024, 11, 5), QList<int>{id});
        QVERIFY(grid.Ids(2024, 11, 12).isEmpty());
        QCOMPARE(grid.Cell(5)->m_pPressedTransaction, nullptr);
    }

    void aDropOnANeighbourPlaceLandsInThatMonth_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("startDayOfWeek");
        QTest::addColumn<int>("fromDay");
        QTest::addColumn<int>("place");
        QTest::addColumn<int>("landsOn");

        // December 2024 starts on a Sunday: from Monday, six leading places;
        // offset 2 (place 4) is 30 - 2 + 1 = 29 November.
        QTest::newRow("leading place, offset 2") << 12 << 2024 << 2 << 10 << 4 << 20241129;
        // 31 December is a Tuesday (place 36): from Monday, place 39 is the
        // third trailing place, 3 January.
        QTest::newRow("trailing place, offset 3") << 12 << 2024 << 2 << 10 << 39 << 20250103;
        // October 2024 lies before the project: nothing moves.
        QTest::newRow("month outside the project") << 11 << 2024 << 1 << 10 << 2 << 20241110;
    }
    void aDropOnANeighbourPlaceLandsInThatMonth()
    {
        QFETCH(int, month);
        QFETCH(int, year);
        QFETCH(int, startDayOfWeek);
        QFETCH(int, fromDay);
        QFETCH(int, place);
        QFETCH(int, landsOn);
        CGridFixture grid(startDayOfWeek);
        grid.ShowMonth(month, year);
        const int id = grid.AddTransaction(year, month, fromDay, QStringLiteral("Rent"), CTransaction::Expense, 500);
        grid.view->RenderGrid();
        const CDayPlace& target = grid.view->GetCells().at(size_t(place));
        QVERIFY(!target.m_pDay);
        Drag(grid, fromDay, [&] { return grid.ToWindow(target.m_rcCell.center()); });
        QCOMPARE(grid.StoredDate(id), landsOn);
        QCOMPARE(grid.Ids(landsOn / 10000, landsOn / 100 % 100, landsOn % 100), QList<int>{id});
    }

    void copyAndPasteTwiceAddsTwoNewSets()
    {
        CGridFixture grid;
        const int a = grid.AddTransaction(2024, 11, 5, QStringLiteral("Rent"), CTransaction::Expense, 500);
        const int b = grid.AddTransaction(2024, 11, 5, QStringLiteral("Salary"), CTransaction::Income, 900, 10);
        grid.doc->SetCurrentDay(5);
        QVERIFY(grid.view->OnCommand(CommandId::EditCopy));
        grid.doc->SetCurrentDay(8);
        grid.view->OnCommand(CommandId::EditPaste);
        grid.view->OnCommand(CommandId::EditPaste);
        const QList<int> ids = grid.Ids(2024, 11, 8);
        QCOMPARE(ids.size(), 4);
        QCOMPARE(QSet<int>(ids.begin(), ids.end()).size(), 4);
        QVERIFY(!ids.contains(a) && !ids.contains(b));
        QStringList names = grid.Names(2024, 11, 8);
        names.sort();
        QCOMPARE(names, (QStringList{"Rent", "Rent", "Salary", "Salary"}));
        QCOMPARE(grid.Ids(2024, 11, 5), (QList<int>{a, b}));
        QCOMPARE(grid.doc->m_undoList.size(), size_t(2));
        QCOMPARE(CountRows(*grid.doc, "select count(*) from transactions where startDate=20241108"), 4);
        grid.doc->Undo();
        QCOMPARE(grid.Ids(2024, 11, 8).size(), 2);
    }

    void hostileClipboardTextsInsertNothing_data()
    {
        QTest::addColumn<QString>("text");
        const QByteArray item = R"({"name":"X","description":"","amount":5,"type":1,"accountId":%1,)"
                                R"("targetAccountId":-1,"categoryId":-1,"parentId":0,"checked":false,"rate":1,)"
                                R"("timeH":9,"timeM":0,"timeS":0,"id":1})";
        QTest::newRow("empty") << QString();
        QTest::newRow("plain words") << QStringLiteral("hello grid");
        QTest::newRow("JSON that is not scrambled")
            << QString::fromUtf8(R"({"count":1,"transactions":[)" + QByteArray(item).replace("%1", "0") + "]}");
        QTest::newRow("a count beyond the array") << Scrambled(R"({"count":1000000,"transactions":[]})");
        QTest::newRow("an account the project lacks")
            << Scrambled(R"({"count":1,"transactions":[)" + QByteArray(item).replace("%1", "999") + "]}");
        QTest::newRow("an amount that is no number") << Scrambled(
            R"({"count":1,"transactions":[)" + QByteArray(item).replace("%1", "0").replace("\"amount\":5", "\"amount\":\"nan\"") + "]}");
        QTest::newRow("transactions that are no array") << Scrambled(R"({"count":3,"transactions":"x"})");
    }
    void hostileClipboardTextsInsertNothing()
    {
        QFETCH(QString, text);
        CGridFixture grid;
        grid.doc->SetCurrentDay(8);
        QGuiApplication::clipboard()->setText(text);
        grid.view->OnCommand(CommandId::EditPaste);
        QVERIFY(grid.Ids(2024, 11, 8).isEmpty());
        QVERIFY(grid.doc->m_undoList.empty());
        QCOMPARE(CountRows(*grid.doc, "select count(*) from transactions"), 0);
    }

    void cutPutsTheDayOnTheClipboardAndEmptiesIt()
    {
        CGridFixture grid;
        grid.AddTransaction(2024, 11, 5, QStringLiteral("Rent"), CTransaction::Expense, 500);
        grid.AddTransaction(2024, 11, 5, QStringLiteral("Salary"), CTransaction::Income, 900, 10);
        grid.doc->SetCurrentDay(5);
        grid.view->OnCommand(CommandId::EditCut);
        QVERIFY(grid.Ids(2024, 11, 5).isEmpty());
        CTransactionList onClipboard;
        QVERIFY(CClipboardText::Read(QGuiApplication::clipboard()->text(), grid.doc->m_accounts,
                                     grid.doc->m_categories, onClipboard));
        QCOMPARE(onClipboard.size(), size_t(2));
        QCOMPARE(grid.doc->m_undoList.size(), size_t(1));
        grid.doc->Undo();
        QCOMPARE(grid.Ids(2024, 11, 5).size(), 2);

        // An empty day: a count of 0 on the clipboard, no record, still saved.
        grid.doc->savedPaths.clear();
        grid.doc->SetCurrentDay(6);
        grid.view->OnCommand(CommandId::EditCut);
        QVERIFY(CClipboardText::Read(QGuiApplication::clipboard()->text(), grid.doc->m_accounts,
                                     grid.doc->m_categories, onClipboard));
        QCOMPARE(grid.doc->m_undoList.size(), size_t(0));
        QCOMPARE(grid.doc->savedPaths.size(), 1);
    }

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
    }
    void theGridsKeysMoveTheDayWithinTheMonth()
    {
        QFETCH(int, day);
        QFETCH(int, key);
        QFETCH(int, expected);
        CGridFixture grid;
        grid.ShowMonth(12, 2024);
        grid.doc->SetCurrentDay(day);
        QTest::keyClick(grid.view.get(), Qt::Key(key));
        QCOMPARE(grid.doc->m_nDay, expected);
        QCOMPARE(grid.doc->m_nMonth, 12);
    }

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
        grid.view->resize(819, 300);
        grid.view->RenderGrid();
        QVERIFY(grid.view->verticalScrollBar()->maximum() > 0);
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
        QTest::mousePress(grid.view->viewport(), Qt::RightButton, Qt::NoModifier, grid.Middle(9));
        QCOMPARE(grid.doc->m_nDay, 9);
        QList<int> ids;
        for (const CMenuEntry& entry : chooser.shown)
            ids << entry.nCommand;
        QCOMPARE(ids, (QList<int>{32780, 32781, 32782, 0, 32868, 32877, 0, 33000, 32787}));
        QCOMPARE(chooser.shown.front().text, QStringLiteral("New Transaction\u2026"));
        QCOMPARE(chooser.shown.front().shortcut, QStringLiteral("Ins"));
        QCOMPARE(document.received, QList<int>{CommandId::Note});
    }

    void aDoubleClickShowsTheDaysTransactions()
    {
        CGridFixture grid;
        int shown = 0;
        grid.doc->MapCommand(CommandId::ShowTransactions, [&] { shown += grid.doc->m_nDay; });
        grid.view->RenderGrid();
        QTest::mouseDClick(grid.view->viewport(), Qt::LeftButton, Qt::NoModifier, grid.Middle(23));
        QCOMPARE(grid.doc->m_nDay, 23);
        QCOMPARE(shown, 23);
    }
};

QTEST_MAIN(tst_MonthView)
#include "tst_MonthView.moc"
