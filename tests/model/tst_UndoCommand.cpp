/*
 * Checks the text form of undo commands: a two-letter code, one separator character, then fields
 * parted by colons and ended by a semicolon. Parsing turns the code into a number and the fields
 * into a list, while escaping and empty markers let a field hold text that would otherwise break
 * the format. The last test covers how a record gathers commands for undo and redo. The tests
 * share no state and work on strings alone, without a database.
 */
#include "model/CManager.h"
#include "model/CUndoCommand.h"
#include "model/CUndoRecord.h"

#include <QTest>

class tst_UndoCommand : public QObject
{
    Q_OBJECT

private slots:
    void parsesCommands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("currency symbol is 1502") << "ec USD::$" << 1502 << QStringList {"USD", "$"};
        // The separator before the semicolon adds no empty third field.
        QTest::newRow("period ignores trailing separator") << "sp 20100101::20111231::;" << 1200
                                                           << QStringList {"20100101", "20111231"};
        QTest::newRow("blank parent reads empty") << "se 12:: ::1" << 1701 << QStringList {"12", "", "1"};
        QTest::newRow("empty marker") << "sn 5::__empty__" << 1102 << QStringList {"5", ""};
        // Neighbouring escapes share a run of four underscores, as between the end of line and the
        // new line, and must still be read as two.
        QTest::newRow("escaped text field") << "so 7::a__colon__b__semi_colon__c__end_line____new_line____quotex2____quotex1__"
                                            << 1110 << QStringList {"7", "a:b;c\r\n\"'"};
        QTest::newRow("unknown code keeps no kind") << "zz 1::2" << -1 << QStringList {"1", "2"};
        QTest::newRow("any separator character") << "ss_4::y" << 1101 << QStringList {"4", "y"};
        // Five colons count as one separator, which is why an empty field needs a marker to
        // survive.
        QTest::newRow("runs of colons separate") << "sv 3:::::12.500000" << 1108 << QStringList {"3", "12.500000"};
        QTest::newRow("budgets") << "sl 9::2::1.000000::2.000000;" << 1703
                                 << QStringList {"9", "2", "1.000000", "2.000000"};
    }
    void parsesCommands()
    {
        QFETCH(QString, command);
        QFETCH(int, kind);
        QFETCH(QStringList, fields);
        CUndoCommand parsed;
        parsed.Parse(command);
        QCOMPARE(parsed.GetKind(), kind);
        QCOMPARE(parsed.GetFields(), fields);
    }

    void shortOrUnknownCommandNeverRepeatsThePreviousOne()
    {
        // One object is parsed into repeatedly, so a kind or field left from the earlier command
        // would show.
        CUndoCommand parsed;
        parsed.Parse("dt 5::x::0::1.000000::1::-1::__empty__::n::-1::-1::-1::0::20090307;");
        QCOMPARE(parsed.GetKind(), 1001);
        // The code is known, but with no fields after it the command counts as unknown.
        parsed.Parse("dt;");
        QCOMPARE(parsed.GetKind(), -1);
        QVERIFY(parsed.GetFields().isEmpty());
        parsed.Parse("ct 5::x::0::1.000000::1::-1::__empty__::n::-1::-1::-1::0::20090307;");
        parsed.Parse("qq 1::2");
        QCOMPARE(parsed.GetKind(), -1);
    }

    void hostileTextSurvivesAFieldRoundTrip()
    {
        const QString text = QString::fromUtf8("a:b;c\r\nd\"e'f::;;Привет");
        CManager manager;
        const QString escaped = manager.EscapeCommandField(text);
        // A raw colon or semicolon inside a field would be read as the end of the field or the
        // command.
        QVERIFY(!escaped.contains(':'));
        QVERIFY(!escaped.contains(';'));
        CUndoCommand parsed;
        parsed.Parse("sn 1::" + CUndoCommand::TextField(text) + ";");
        QCOMPARE(parsed.GetFields(), (QStringList {"1", text}));
    }

    void emptyFieldsAreMarkedEvenWhenAdjacent()
    {
        // The eight colons after "a" are four separators with three empty fields between them, so
        // three markers appear.
        QCOMPARE(CUndoCommand::MarkEmptyFields("1::a::::::::2::USD;"), QString("1::a::__empty__::__empty__::__empty__::2::USD;"));
        CUndoCommand parsed;
        parsed.Parse("ca " + CUndoCommand::MarkEmptyFields("1::a::::::::2::USD;"));
        QCOMPARE(parsed.GetFields(), (QStringList {"1", "a", "", "", "", "2", "USD"}));
    }

    void commandsPlaceUndoInReverseAndRedoInOrder()
    {
        CUndoRecord record;
        QVERIFY(!record.HasCommands());
        CUndoRecord::Place(record.m_strUndo, record.m_strRedo, "sn 1::old;", "sn 1::new;");
        QVERIFY(record.HasCommands());
        // The newer undo command goes in front and the newer redo command at the end, so undoing
        // takes the latest change back first.
        CUndoRecord::Place(record.m_strUndo, record.m_strRedo, "sv 1::1.000000;", "sv 1::2.000000;");
        QCOMPARE(record.m_strUndo, QString("sv 1::1.000000;sn 1::old;"));
        QCOMPARE(record.m_strRedo, QString("sn 1::new;sv 1::2.000000;"));
        // The extra semicolons yield no empty commands.
        QCOMPARE(CUndoCommand::SplitCommands(record.m_strUndo + ";;"), (QStringList {"sv 1::1.000000", "sn 1::old"}));
    }
};

QTEST_APPLESS_MAIN(tst_UndoCommand)
#include "tst_UndoCommand.moc"
