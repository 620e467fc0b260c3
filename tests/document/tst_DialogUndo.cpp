// The undo and redo lists of an editing dialog, with an executor that only
// records what it was asked to replay.

#include "document/CDialogUndo.h"

#include <QTest>

namespace {

// Both texts are lists of commands separated by semicolons, a command being a code, a colon and
// its argument, such as dt:7;.
CUndoRecord Record(const QString& undo, const QString& redo)
{
    CUndoRecord record;
    record.m_strUndo = undo;
    record.m_strRedo = redo;
    return record;
}

} // namespace

class tst_DialogUndo : public QObject
{
    Q_OBJECT

    QStringList m_replayed;
    int m_nRefreshes = 0;

    // Qt Test runs the test functions on one object, so the log and the counter left by the
    // previous test are cleared here.
    void Attach(CDialogUndo& undo)
    {
        m_replayed.clear();
        m_nRefreshes = 0;
        undo.SetExecutor([this](const CUndoCommand& command) {
            // Only the first colon separates code from text: sn:7:Old is logged as the number of
            // SetName followed by :7:Old.
            m_replayed << QStringLiteral("%1:%2").arg(command.GetKind()).arg(command.GetText());
        });
        undo.SetRefresh([this] { ++m_nRefreshes; });
    }

private slots:
    void emptyListsReplayNothingAndRefreshNothing()
    {
        CDialogUndo undo;
        Attach(undo);
        QVERIFY(!undo.OnUndo());
        QVERIFY(!undo.OnRedo());
        QVERIFY(m_replayed.isEmpty());
        QCOMPARE(m_nRefreshes, 0);
    }

    void undoReplaysTheNewestRecordsPiecesInOrder_data()
    {
        QTest::addColumn<QString>("undoText");
        QTest::addColumn<QStringList>("expected");
        // Taken from the enum, so the expected entries do not depend on its numeric values.
        const QString a = QString::number(CUndoCommand::DeleteTransaction);
        const QString b = QString::number(CUndoCommand::SetName);
        QTest::newRow("two commands") << "dt:7;sn:7:Old;" << QStringList{a + ":7", b + ":7:Old"};
        QTest::newRow("no trailing separator") << "dt:7;sn:7:Old" << QStringList{a + ":7", b + ":7:Old"};
        QTest::newRow("empty pieces skipped") << ";;dt:7;;sn:7:Old;;" << QStringList{a + ":7", b + ":7:Old"};
        // The unknown piece still reaches the executor, as kind None with its text, and the piece
        // after it is replayed too.
        QTest::newRow("unknown code is a no-op command")
            << "zz:1;dt:7;" << QStringList{QString::number(CUndoCommand::None) + ":1", a + ":7"};
    }
    void undoReplaysTheNewestRecordsPiecesInOrder()
    {
        QFETCH(QString, undoText);
        QFETCH(QStringList, expected);
        CDialogUndo undo;
        Attach(undo);
        // An older record below the tested one; its dt:1 in the log would mean that more than the
        // newest record was replayed.
        undo.AddUndoRecord(Record(QStringLiteral("dt:1;"), QStringLiteral("ct:1;")));
        undo.AddUndoRecord(Record(undoText, QStringLiteral("ct:7;")));
        QVERIFY(undo.OnUndo());
        QCOMPARE(m_replayed, expected);
        // One refresh for the whole record, not one for each piece.
        QCOMPARE(m_nRefreshes, 1);
        QCOMPARE(undo.UndoList().size(), size_t(1));
        QCOMPARE(undo.RedoList().size(), size_t(1));
        QCOMPARE(undo.RedoList().front().m_strUndo, undoText);
    }

    void redoRepeatsAndANewActionEndsTheRedoChain()
    {
        CDialogUndo undo;
        Attach(undo);
        undo.AddUndoRecord(Record(QStringLiteral("dt:1;"), QStringLiteral("ct:1;")));
        undo.AddUndoRecord(Record(QStringLiteral("dt:2;"), QStringLiteral("ct:2;")));
        QVERIFY(undo.OnUndo());
        QVERIFY(undo.OnUndo());
        m_replayed.clear();
        // The two undos took record 2 and then record 1, so record 1 is now the first to be
        // redone: ct:1 is replayed and record 2 stays on the redo list.
        QVERIFY(undo.OnRedo());
        QCOMPARE(m_replayed, QStringList{QString::number(CUndoCommand::CreateTransaction) + ":1"});
        QCOMPARE(undo.RedoList().size(), size_t(1));

        // An action that wrote nothing adds no record but still ends the chain.
        undo.AddUndoRecord(CUndoRecord());
        QCOMPARE(undo.UndoList().size(), size_t(1));
        QVERIFY(undo.RedoList().empty());
        QVERIFY(!undo.OnRedo());
    }

    void handOverGivesTheOldestFirstSoTheNewestEndsOnTop()
    {
        CDialogUndo undo;
        Attach(undo);
        undo.AddUndoRecord(Record(QStringLiteral("dt:1;"), QStringLiteral("ct:1;")));
        undo.AddUndoRecord(Record(QStringLiteral("dt:2;"), QStringLiteral("ct:2;")));
        CUndoList owner;
        // push_front turns the order round: record 1 goes in first and record 2 lands before it,
        // as in the list handed over.
        CDialogUndo::HandOver(undo.UndoList(), [&owner](const CUndoRecord& r) { owner.push_front(r); });
        QCOMPARE(owner.size(), size_t(2));
        QCOMPARE(owner.front().m_strUndo, QStringLiteral("dt:2;"));
        QCOMPARE(owner.back().m_strUndo, QStringLiteral("dt:1;"));
    }

    void sharedListsAreSeenByBothPages()
    {
        CUndoList undoList;
        CUndoList redoList;
        CDialogUndo due(&undoList, &redoList);
        CDialogUndo budget(&undoList, &redoList);
        // Only this page gets an executor, so the record added through the other page is replayed
        // by the page whose undo is called.
        Attach(budget);
        due.AddUndoRecord(Record(QStringLiteral("dt:3;"), QStringLiteral("ct:3;")));
        QVERIFY(budget.OnUndo());
        QVERIFY(undoList.empty());
        QCOMPARE(redoList.size(), size_t(1));
        // A new action on one page clears the redo list of both.
        due.AddUndoRecord(CUndoRecord());
        QVERIFY(redoList.empty());
    }
};

QTEST_GUILESS_MAIN(tst_DialogUndo)
#include "tst_DialogUndo.moc"
