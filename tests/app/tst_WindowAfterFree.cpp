// The window after the project freed something it showed, before anything
// told the panes: what the window keeps must lead to nothing freed.
//
// A line of the month grid held under the mouse button while the keyboard
// takes it away: Ctrl+Z undoing its creation, Ctrl+X cutting its day, or
// Ctrl+Y redoing its removal, then the pointer moved (the drag label is
// painted) and the button let go, with or without Ctrl. The grid must find
// the line again and, with it gone, end the drag: the release changes
// nothing and writes nothing.
//
// An account deleted (as the accounts dialog deletes one) while the panes
// behind the dialog still show the account filter built before: their
// paints must not read the freed account.
#include "AppTestTools.h"

#include "app/CMainFrame.h"
#include "app/CMainView.h"
#include "document/CTovrinDoc.h"
#include "model/CMonth.h"
#include "model/CUndoRecord.h"
#include "platform/CClock.h"

#include <QMouseEvent>
#include <QScrollBar>

#include <sqlite3.h>

namespace {

enum class ETake
{
    UndoCreation,
    Cut,
    RedoRemoval,
};

enum class ERelease
{
    // Moved to another day (the drag label painted), let go there.
    OnAnotherDay,
    // Moved to another day, let go there with Ctrl (a copy).
    CopyOnAnotherDay,
    // Let go where it was pressed with Ctrl (a copy on its own day).
    CopyWherePressed,
};

} // namespace

Q_DECLARE_METATYPE(ETake)
Q_DECLARE_METATYPE(ERelease)

class tst_WindowAfterFree : public QObject, protected CWindowTest
{
    Q_OBJECT

    CMainView& Grid() { return Pane<CMainView>(CMainFrame::MainView); }

    const CDayPlace* Cell(int day)
    {
        for (const CDayPlace& cell : Grid().GetCells())
            if (cell.m_pDay && cell.m_pDay->GetDate().GetDay() == day)
                return &cell;
        return nullptr;
    }
    QPoint Offset() { return QPoint(Grid().horizontalScrollBar()->value(), Grid().verticalScrollBar()->value()); }
    QPoint FirstLine(int day)
    {
        const CDayPlace* pCell = Cell(day);
        return pCell ? QPoint(pCell->m_x + 30, pCell->m_y + 24) - Offset() : QPoint();
    }
    QPoint Middle(int day)
    {
        const CDayPlace* pCell = Cell(day);
        return pCell ? pCell->m_rcCell.center() - Offset() : QPoint();
    }
    int LinesOn(int day)
    {
        CDay* pDay = Doc().GetDay(2024, 11, day);
        return pDay ? int(pDay->m_transactions.size()) : -1;
    }
    int StoredLines()
    {
        SQLite3Table table = Doc().m_manager.GetDatabase().QueryTable("select count(*) from transactions");
        if (table.RowCount() < 1)
            return -1;
        table.SelectRow(0);
        return QByteArray(table.FieldText(0)).toInt();
    }
    qint64 DatabaseChanges() { return sqlite3_total_changes64(Doc().m_manager.GetDatabase().Handle()); }

    // A line of November 2024, made as the new-line command makes one: in
    // the database, with its record to take it back; the grid shows it.
    int AddLine(int day, int hour)
    {
        CTovrinDoc& doc = Doc();
        CUndoRecord made;
        const int id = doc.m_manager.InsertTransaction(
            doc.GetDay(2024, 11, day), CTime(2024, 11, day, hour, 0, 0), QStringLiteral("Held line"),
            CTransaction::Expense, &doc.m_accounts.front(), nullptr, nullptr, 25.5, QString(), false, QString(),
            doc.m_pMonths.get(), -1, made.m_strUndo, made.m_strRedo, true);
        doc.AddUndoRecord(made);
        doc.UpdateAllViews(nullptr, 0);
        SettlePanes();
        Grid().RenderGrid();
        return id;
    }

    void Key(Qt::Key key)
    {
        QTest::keyClick(&Grid(), key, Qt::ControlModifier);
        QCoreApplication::processEvents();
    }
    void MoveTo(const QPoint& point, Qt::KeyboardModifiers modifiers)
    {
        QWidget* pViewport = Grid().viewport();
        QMouseEvent move(QEvent::MouseMove, QPointF(point), QPointF(pViewport->mapToGlobal(point)), Qt::NoButton,
                         Qt::LeftButton, modifiers);
        QApplication::sendEvent(pViewport, &move);
    }

private slots:
    void initTestCase()
    {
        CClock::SetFixed(CTime(2024, 11, 15, 12, 0, 0).GetTime());
        m_pApp = std::make_unique<CTestApp>();
        QVERIFY(m_pApp->InitInstance({}));
        QTRY_VERIFY(Frame().isVisible());
        Frame().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&Frame()));
        SettlePanes();
        QVERIFY(!Grid().GetCells().empty());
    }
    void cleanupTestCase()
    {
        if (m_pApp)
            m_pApp->ExitInstance();
        m_pApp.reset();
        CClock::UseSystemClock();
    }

    void anAccountFreedBehindAnOpenDialogIsNotRead()
    {
        CTovrinDoc& doc = Doc();
        CManager& manager = doc.m_manager;
        QString undo;
        QString redo;
        const int before = int(doc.m_accounts.size());
        // As the accounts dialog adds one.
        CAccount account;
        account.m_nId = manager.GetMaxAccountId() + 1;
        account.m_strName = QStringLiteral("Spare");
        account.m_pCurrency = doc.m_accounts.front().m_pCurrency;
        account.m_strCurrencyCode = doc.m_accounts.front().m_strCurrencyCode;
        QVERIFY(manager.InsertAccount(account, doc.m_accounts, *doc.m_pProject, undo, redo, true));
        QCOMPARE(int(doc.m_accounts.size()), before + 1);
        const int spare = account.m_nId;
        doc.RebuildAccountFilter();
        AddLine(3, 9);
        doc.m_updateViews.SetAll();
        doc.UpdateAllViews(nullptr, 0);
        SettlePanes();

        manager.DeleteAccount(spare, doc.m_accounts, undo, redo);
        QCOMPARE(int(doc.m_accounts.size()), before);
        // What an exposed window paints while the dialog is still open: the
        // grid's lines ask the filter whether their account is shown, the
        // accounts pane lists the filter's accounts.
        Grid().RenderGrid();
        Frame().grab();
        doc.m_updateViews.SetAll();
        doc.UpdateAllViews(nullptr, 0);
        SettlePanes();
        Frame().grab();
        for (const CAccountFilterEntry& entry : doc.m_accountFilter)
            QVERIFY(!entry.m_pAccount || entry.m_pAccount->m_nId != spare);
    }

    void aLineTakenWhileHeldEndsTheDrag_data()
    {
        QTest::addColumn<ETake>("take");
        QTest::addColumn<ERelease>("release");
        QTest::addColumn<int>("day");
        QTest::newRow("undo of its creation, moved, let go") << ETake::UndoCreation << ERelease::OnAnotherDay << 4;
        QTest::newRow("undo of its creation, let go with Ctrl where pressed")
            << ETake::UndoCreation << ERelease::CopyWherePressed << 5;
        QTest::newRow("cut, moved, let go") << ETake::Cut << ERelease::OnAnotherDay << 6;
        QTest::newRow("redo of its removal, moved, let go with Ctrl")
            << ETake::RedoRemoval << ERelease::CopyOnAnotherDay << 7;
    }
    void aLineTakenWhileHeldEndsTheDrag()
    {
        QFETCH(ETake, take);
        QFETCH(ERelease, release);
        QFETCH(int, day);
        const int target = day + 14;
        CTovrinDoc& doc = Doc();
        Grid().setFocus();

        const int id = AddLine(day, 9);
        QVERIFY(id > 0);
        QCOMPARE(LinesOn(day), 1);

        if (take == ETake::RedoRemoval) {
            // Removed and brought back: Ctrl+Y removes it again.
            doc.SetCurrentDay(day);
            Key(Qt::Key_X);
            QCOMPARE(LinesOn(day), 0);
            Key(Qt::Key_Z);
            QCOMPARE(LinesOn(day), 1);
            SettlePanes();
            Grid().RenderGrid();
        }

        QWidget* pViewport = Grid().viewport();
        const QPoint press = FirstLine(day);
        QTest::mousePress(pViewport, Qt::LeftButton, Qt::NoModifier, press);
        QCOMPARE(doc.m_nDragMode, qint16(1));

        switch (take) {
        case ETake::UndoCreation:
            Key(Qt::Key_Z);
            break;
        case ETake::Cut:
            Key(Qt::Key_X);
            break;
        case ETake::RedoRemoval:
            Key(Qt::Key_Y);
            break;
        }
        QCOMPARE(LinesOn(day), 0);
        QVERIFY(!doc.m_manager.FindTransactionById(*doc.m_pMonths, id));

        // From here on nothing may be written.
        const qint64 changes = DatabaseChanges();
        const size_t undo = doc.m_undoList.size();
        const size_t redo = doc.m_redoList.size();
        const int lines = StoredLines();

        const Qt::KeyboardModifiers modifiers =
            release == ERelease::OnAnotherDay ? Qt::NoModifier : Qt::ControlModifier;
        QPoint end = press;
        if (release != ERelease::CopyWherePressed) {
            end = Middle(target);
            MoveTo(Middle(day + 7), modifiers);
            // The drag label's paint.
            Grid().RenderGrid();
            MoveTo(end, modifiers);
            QCoreApplication::processEvents();
        }
        QTest::mouseRelease(pViewport, Qt::LeftButton, modifiers, end);
        SettlePanes();

        QCOMPARE(doc.m_nDragMode, qint16(0));
        QCOMPARE(LinesOn(day), 0);
        QCOMPARE(LinesOn(target), 0);
        QCOMPARE(StoredLines(), lines);
        QCOMPARE(DatabaseChanges(), changes);
        QCOMPARE(doc.m_undoList.size(), undo);
        QCOMPARE(doc.m_redoList.size(), redo);
        for (const CDayPlace& cell : Grid().GetCells())
            QVERIFY(!cell.m_pressedId);

        // The grid goes on as before: a line held now drags as always.
        const int other = AddLine(day, 10);
        QTest::mousePress(pViewport, Qt::LeftButton, Qt::NoModifier, FirstLine(day));
        MoveTo(Middle(target), Qt::NoModifier);
        Grid().RenderGrid();
        QTest::mouseRelease(pViewport, Qt::LeftButton, Qt::NoModifier, Middle(target));
        SettlePanes();
        QCOMPARE(LinesOn(day), 0);
        QVERIFY(doc.GetDay(2024, 11, target)->FindTransaction(other));
    }
};

CT_APP_TEST_MAIN(tst_WindowAfterFree, 1280, 900)
#include "tst_WindowAfterFree.moc"
