// The month grid's input that changes the project: dragging a line to
// another day (moving it, or copying it with Ctrl), to a place of the month
// before or after, and Cut, Copy and Paste through the clipboard, whose text
// is outside input.

#include "app/CMainView.h"
#include "core/CTextScrambler.h"
#include "document/CommandIds.h"
#include "model/CClipboardText.h"
#include "tests/app/GridTestTools.h"

#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QTest>

using namespace GridTest;

namespace {

// Sends a move with the left button reported as held, which is what makes it a drag. sendEvent
// delivers directly, so the grid has handled the move when this returns.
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
    // The target is a function and not a point because the press may select a day and scroll the
    // view; it is worked out anew after the press, once for the move and once for the release.
    QWidget* pViewport = grid.view->viewport();
    // The press carries no modifier, so whether the drag copies is settled by the keys held during
    // the move and at the release.
    QTest::mousePress(pViewport, Qt::LeftButton, Qt::NoModifier, grid.FirstLine(fromDay));
    Move(pViewport, target(), modifiers);
    QTest::mouseRelease(pViewport, Qt::LeftButton, modifiers, target());
}

// The day's menu, closed without a choice.
class CNothingChosen : public CMenuChooser
{
public:
    // Answers 0, no entry, at once, where a real menu would wait for the user and hold up the
    // test.
    int Choose(const QList<CPopupEntry>&, const QPoint&, QWidget*) override
    {
        ++nShown;
        return 0;
    }
    int nShown = 0;
};

QString Scrambled(const QByteArray& json)
{
    // Uses the key that CClipboardText itself makes, so a text built here is wrong in its JSON and
    // not in its scrambling.
    return CTextScrambler().Scramble(QString::fromUtf8(json), CClipboardText::MakeKey());
}

} // namespace

// Each test function builds its own CGridFixture, so no project data passes between them. The
// system clipboard is shared, so a test that reads it must fill it first.
class tst_GridInput : public QObject
{
    Q_OBJECT

private slots:
    void draggingALineMovesItAndUndoMovesItBack()
    {
        CGridFixture grid;
        const int id = grid.AddTransaction(2024, 11, 5, QStringLiteral("Rent"), CTransaction::Expense, 500);
        // Guards the setup: without a valid id the comparisons below would say nothing about the
        // drag.
        QVERIFY(id > 0);
        // Rendered after the line was added, so that the grid has laid it out before the press
        // aims at it.
        grid.view->RenderGrid();
        Drag(grid, 5, [&] { return grid.Middle(12); });
        // The same id on the new day shows a move and not a copy with a deletion.
        QCOMPARE(grid.Ids(2024, 11, 12), QList<int>{id});
        QVERIFY(grid.Ids(2024, 11, 5).isEmpty());
        // Dates are compared as year * 10000 + month * 100 + day, so 12 November 2024 is 20241112.
        // This checks the stored record beside the day's list in memory.
        QCOMPARE(grid.StoredDate(id), 20241112);
        // One drag makes one undo record, so a single Undo takes it back.
        QCOMPARE(grid.doc->m_undoList.size(), size_t(1));
        // The drag mode has to be back at 0 after the drop, or later pointer moves would go on
        // dragging.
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
        // Both pictures are taken with the pointer at the same place, so a difference in the
        // label's area comes from Ctrl alone.
        const QImage plain = grid.view->RenderGrid();
        Move(pViewport, target, Qt::ControlModifier);
        const QImage copying = grid.view->RenderGrid();
        // The label names the copy while Ctrl is held: more text after the
        // name, right of where the plain label ends.
        const QRect after(target.x() + 15 + 30, target.y() + 5, 120, 14);
        // The strip starts 45 pixels right of the pointer: for a target at x = 400 it covers 445
        // to 564. Counting dark pixels avoids depending on the label's exact words or font.
        QVERIFY(DarkPixels(copying, after) > DarkPixels(plain, after));
        QTest::mouseRelease(pViewport, Qt::LeftButton, Qt::ControlModifier, target);

        QCOMPARE(grid.Ids(2024, 11, 5), QList<int>{id});
        const QList<int> copies = grid.Ids(2024, 11, 12);
        QCOMPARE(copies.size(), 1);
        // The copy needs an id of its own, or a change to one of the two lines would also reach
        // the other.
        QVERIFY(copies.front() != id);
        QCOMPARE(grid.Names(2024, 11, 12), QStringList{QStringLiteral("Rent")});
        QCOMPARE(grid.StoredDate(copies.front()), 20241112);
        // Undoing a copy removes the new line; nothing has to be put back on day 5.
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
        // A plain click selects the day, yet it must leave no undo record, or Undo would seem to
        // do nothing.
        QVERIFY(grid.doc->m_undoList.empty());
        QCOMPARE(grid.doc->m_nDay, 5);
        // The same click with Ctrl held is a copy onto the line's own day, which leaves two lines
        // there.
        QTest::mouseClick(pViewport, Qt::LeftButton, Qt::ControlModifier, grid.FirstLine(5));
        QCOMPARE(grid.Ids(2024, 11, 5).size(), 2);
    }

    // A window lower than the month: the press on a line of a cell whose
    // top is scrolled out of view selects the day, which brings it into
    // view; the release at the same screen point is still a click there.
    void aClickOnAHalfHiddenCellMovesNothing_data()
    {
        // The three days lie in rows 0, 1 and 2: with weeks from Sunday, 2 November 2024 is a
        // Saturday, and the 5th and 12th are the Tuesdays of the next two weeks.
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("hiddenPixels");
        QTest::newRow("first week, 20 px hidden") << 2 << 20;
        QTest::newRow("second week, 30 px hidden") << 5 << 30;
        QTest::newRow("third week, 10 px hidden") << 12 << 10;
    }
    void aClickOnAHalfHiddenCellMovesNothing()
    {
        QFETCH(int, day);
        QFETCH(int, hiddenPixels);
        CGridFixture grid(1, false);
        grid.view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        grid.view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // A height of 300 is less than the month needs, which gives the vertical scroll bar a
        // range; the check on its maximum confirms it.
        grid.view->resize(819, 300);
        grid.Show();
        const int id = grid.AddTransaction(2024, 11, day, QStringLiteral("Rent"), CTransaction::Expense, 500);
        // Another day is selected first, so that the click really changes the selection and gives
        // the view a reason to scroll.
        grid.doc->SetCurrentDay(1);
        grid.view->RenderGrid();
        const CDayPlace* pCell = grid.Cell(day);
        QVERIFY(pCell);
        QScrollBar* pScroll = grid.view->verticalScrollBar();
        QVERIFY(pScroll->maximum() > 0);
        // Scrolls past the rows above and then a little into the cell: with rows 100 pixels high,
        // day 12 in row 2 with 10 hidden pixels gives 2 * 100 + 10 = 210.
        pScroll->setValue(pCell->m_nRow * pCell->m_h + hiddenPixels);
        grid.view->RenderGrid();
        const int before = pScroll->value();
        // setValue limits the value to the bar's range, so this makes sure the cell is hidden by
        // the intended amount.
        QCOMPARE(before, pCell->m_nRow * pCell->m_h + hiddenPixels);
        // Forgets the saves made during setup, so that an empty list after the click means the
        // click saved nothing.
        grid.doc->savedPaths.clear();

        // The point is worked out once, before the press. If the view scrolled between press and
        // release, the same point would lie over another cell and the click would become a drop.
        QTest::mouseClick(grid.view->viewport(), Qt::LeftButton, Qt::NoModifier, grid.FirstLine(day));
        QCOMPARE(grid.doc->m_nDay, day);
        QCOMPARE(grid.Ids(2024, 11, day), QList<int>{id});
        QCOMPARE(grid.StoredDate(id), 20241100 + day);
        QVERIFY(grid.doc->m_undoList.empty());
        QVERIFY(grid.doc->savedPaths.isEmpty());
        // The selected day still comes into view once the button is up.
        QVERIFY(pScroll->value() < before);
    }

    void aDragNearTheEdgeIsAbandoned()
    {
        CGridFixture grid;
        const int id = grid.AddTransaction(2024, 11, 5, QStringLiteral("Rent"), CTransaction::Expense, 500);
        grid.view->RenderGrid();
        QWidget* pViewport = grid.view->viewport();
        QTest::mousePress(pViewport, Qt::LeftButton, Qt::NoModifier, grid.FirstLine(5));
        // Five pixels from the left edge is close enough to abandon the drag. The release then
        // goes to the middle of day 12, a valid target, so it is the move that must have ended the
        // drag.
        Move(pViewport, QPoint(5, grid.Middle(12).y()));
        QTest::mouseRelease(pViewport, Qt::LeftButton, Qt::NoModifier, grid.Middle(12));
        QCOMPARE(grid.Ids(2024, 11, 5), QList<int>{id});
        QVERIFY(grid.Ids(2024, 11, 12).isEmpty());
        // The pressed mark has to go as well, or the line would still be drawn as held.
        QVERIFY(!grid.Cell(5)->m_pressedId);
    }

    void aReleaseTheGridNeverSawEndsTheDrag_data()
    {
        QTest::addColumn<bool>("movesFirst");
        QTest::newRow("the pointer moves without the button, then a click") << true;
        QTest::newRow("a click at once") << false;
    }
    // The button held on a line goes up while another window has the
    // mouse (Insert opened the new-transaction sheet during the press): the
    // grid never sees the release. The line stays where it is, and a later
    // click on another day moves nothing there.
    void aReleaseTheGridNeverSawEndsTheDrag()
    {
        QFETCH(bool, movesFirst);
        CGridFixture grid;
        const int id = grid.AddTransaction(2024, 11, 5, QStringLiteral("Rent"), CTransaction::Expense, 500);
        grid.view->RenderGrid();
        QWidget* pViewport = grid.view->viewport();
        QTest::mousePress(pViewport, Qt::LeftButton, Qt::NoModifier, grid.FirstLine(5));
        // The drag is now under way, and no release is sent for it.
        Move(pViewport, grid.Middle(12));
        if (movesFirst) {
            // The Move helper cannot be used here because it reports the left button as held. A
            // move without buttons is the grid's sign that the release went elsewhere.
            QMouseEvent move(QEvent::MouseMove, QPointF(grid.Middle(9)),
                             QPointF(pViewport->mapToGlobal(grid.Middle(9))), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QApplication::sendEvent(pViewport, &move);
            QCOMPARE(grid.doc->m_nDragMode, qint16(0));
            QVERIFY(!grid.Cell(5)->m_pressedId);
        }
        // In the row without the move, this press is the first sign the grid gets. It must drop
        // the old drag and begin afresh, or its release would put the line on day 9.
        QTest::mouseClick(pViewport, Qt::LeftButton, Qt::NoModifier, grid.Middle(9));
        QCOMPARE(grid.Ids(2024, 11, 5), QList<int>{id});
        QVERIFY(grid.Ids(2024, 11, 9).isEmpty());
        QCOMPARE(grid.StoredDate(id), 20241105);
        QVERIFY(grid.doc->m_undoList.empty());
        QCOMPARE(grid.doc->m_nDragMode, qint16(0));
        // Ending the stale drag must not swallow the click, which still selects its day.
        QCOMPARE(grid.doc->m_nDay, 9);
    }

    void aWindowOpenedDuringAPressEndsTheDrag_data()
    {
        QTest::addColumn<bool>("menu");
        // A key (Insert, Ctrl+T) opens a dialog.
        QTest::newRow("a modal window") << false;
        // The right button goes down while the left one holds the line.
        QTest::newRow("the day's menu") << true;
    }
    // A window opens over the grid while the button holds a line and takes
    // the mouse: from then on the release is that window's, so the grid
    // draws the line no longer pressed, without waiting for the pointer to
    // come back, and the release that follows moves nothing.
    void aWindowOpenedDuringAPressEndsTheDrag()
    {
        QFETCH(bool, menu);
        CGridFixture grid;
        const int id = grid.AddTransaction(2024, 11, 5, QStringLiteral("Rent"), CTransaction::Expense, 500);
        grid.view->RenderGrid();
        CNothingChosen chooser;
        grid.view->SetMenuChooser(&chooser);
        QWidget* pViewport = grid.view->viewport();
        QTest::mousePress(pViewport, Qt::LeftButton, Qt::NoModifier, grid.FirstLine(5));
        Move(pViewport, grid.Middle(12));
        // Confirms that a line is being dragged, mode 2, so that the 0 checked later is a real
        // change.
        QCOMPARE(grid.doc->m_nDragMode, qint16(2));
        // Declared outside the branch so that the window is still open when the drag state is
        // checked.
        QDialog sheet;
        if (menu) {
            // The button that caused the event is the right one, while the held buttons name both,
            // as when the left one never went up.
            QMouseEvent right(QEvent::MouseButtonPress, QPointF(grid.Middle(12)),
                              QPointF(pViewport->mapToGlobal(grid.Middle(12))), Qt::RightButton,
                              Qt::LeftButton | Qt::RightButton, Qt::NoModifier);
            QApplication::sendEvent(pViewport, &right);
            QCOMPARE(chooser.nShown, 1);
        } else {
            sheet.setWindowModality(Qt::ApplicationModal);
            // Opened with show() and not exec(), which would block here until the dialog was
            // closed.
            sheet.show();
            QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        }
        // Checked before another mouse event is sent: opening the window must itself end the drag.
        QCOMPARE(grid.doc->m_nDragMode, qint16(0));
        QVERIFY(!grid.Cell(5)->m_pressedId);
        // An application-modal window keeps input from the grid, so it is hidden first to let the
        // late release arrive. In the menu row it was never shown and this changes nothing.
        sheet.hide();
        QTest::mouseRelease(pViewport, Qt::LeftButton, Qt::NoModifier, grid.Middle(12));
        QCOMPARE(grid.Ids(2024, 11, 5), QList<int>{id});
        QVERIFY(grid.Ids(2024, 11, 12).isEmpty());
        QVERIFY(grid.doc->m_undoList.empty());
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
    // "place" is an index into GetCells(), counted from 0. In the last row November 2024 starts on
    // a Friday, so from Sunday places 0 to 4 are 27 to 31 October; place 2 is the 29th, and the
    // line keeps its date.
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
        // A place outside the shown month has no day; this proves the index was chosen rightly.
        QVERIFY(!target.m_pDay);
        // Cell rectangles are in the grid's own coordinates and mouse events in the viewport's, so
        // the centre is converted anew at each call.
        Drag(grid, fromDay, [&] { return grid.ToWindow(target.m_rcCell.center()); });
        QCOMPARE(grid.StoredDate(id), landsOn);
        // Takes the date apart again: 20241129 / 10000 is 2024, 202411 % 100 is 11 and 20241129 %
        // 100 is 29.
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
        // A set drops duplicates, so a size of 4 means that the second paste did not reuse the ids
        // of the first.
        QCOMPARE(QSet<int>(ids.begin(), ids.end()).size(), 4);
        QVERIFY(!ids.contains(a) && !ids.contains(b));
        QStringList names = grid.Names(2024, 11, 8);
        // Sorted because the order of the lines within the day is not what this test checks.
        names.sort();
        QCOMPARE(names, (QStringList{"Rent", "Rent", "Salary", "Salary"}));
        QCOMPARE(grid.Ids(2024, 11, 5), (QList<int>{a, b}));
        // One record for each paste, however many lines it adds; the Undo below therefore takes
        // away two lines and leaves two.
        QCOMPARE(grid.doc->m_undoList.size(), size_t(2));
        QCOMPARE(CountRows(*grid.doc, "select count(*) from transactions where startDate=20241108"), 4);
        grid.doc->Undo();
        QCOMPARE(grid.Ids(2024, 11, 8).size(), 2);
    }

    void hostileClipboardTextsInsertNothing_data()
    {
        QTest::addColumn<QString>("text");
        // A complete item in which %1 takes the account id. The rows put in 0 where something else
        // is wrong and 999 for the missing account, so that each text has a single fault.
        const QByteArray item = R"({"name":"X","description":"","amount":5,"type":1,"accountId":%1,)"
                                R"("targetAccountId":-1,"categoryId":-1,"parentId":0,"checked":false,"rate":1,)"
                                R"("timeH":9,"timeM":0,"timeS":0,"id":1})";
        QTest::newRow("empty") << QString();
        QTest::newRow("plain words") << QStringLiteral("hello grid");
        QTest::newRow("JSON that is not scrambled")
            << QString::fromUtf8(R"({"count":1,"transactions":[)" + QByteArray(item).replace("%1", "0") + "]}");
        // The count promises a million entries and the array has none, so a reader must not rely
        // on the count.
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
        // A refused paste has to leave the day's list, the undo list and the database untouched,
        // so all three are checked.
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
        // Reads the text back as a paste would, against the project's accounts and categories,
        // which shows that the cut lines can be pasted again.
        QVERIFY(CClipboardText::Read(QGuiApplication::clipboard()->text(), grid.doc->m_accounts,
                                     grid.doc->m_categories, onClipboard));
        QCOMPARE(onClipboard.size(), size_t(2));
        // Cutting two lines makes one record, so one Undo brings both back.
        QCOMPARE(grid.doc->m_undoList.size(), size_t(1));
        grid.doc->Undo();
        QCOMPARE(grid.Ids(2024, 11, 5).size(), 2);

        // An empty day: a count of 0 on the clipboard, no record, still saved.
        grid.doc->savedPaths.clear();
        grid.doc->SetCurrentDay(6);
        grid.view->OnCommand(CommandId::EditCut);
        QVERIFY(CClipboardText::Read(QGuiApplication::clipboard()->text(), grid.doc->m_accounts,
                                     grid.doc->m_categories, onClipboard));
        // The Undo above had emptied the list, so a size of 0 shows that cutting an empty day
        // added no record.
        QCOMPARE(grid.doc->m_undoList.size(), size_t(0));
        QCOMPARE(grid.doc->savedPaths.size(), 1);
    }

};

// Supplies main() with the QApplication that the widgets and the clipboard need.
QTEST_MAIN(tst_GridInput)
#include "tst_GridInput.moc"
