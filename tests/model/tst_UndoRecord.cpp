// The packed form a long undo record keeps its texts in: every text comes
// back exactly as written, whatever characters it holds, and a short text is
// never packed.

#include "model/CUndoRecord.h"

#include <QTest>

namespace {

// A text of the length given made of one piece repeated, cut where the
// length ends (possibly inside a surrogate pair).
QString Repeated(const QString& piece, qsizetype length)
{
    QString text;
    text.reserve(length);
    while (text.size() < length)
        text += piece;
    text.truncate(length);
    return text;
}

// What a period change writes for each transaction it moves.
const QString kMoveCommands = QStringLiteral("dt 48211;ct 48211::20241115::Lunch at the corner::1::12.5::3::-1::"
                                             "7::__empty__::143000::0::0::EUR;");

} // namespace

class tst_UndoRecord : public QObject
{
    Q_OBJECT

private slots:
    void aPackedTextComesBackAsWritten_data();
    void aPackedTextComesBackAsWritten();
    void aRecordTakesItsPackedFormsInPlaceOfItsTexts();
    void aTextPackedAsItIsWrittenComesBackInItsOrder_data();
    void aTextPackedAsItIsWrittenComesBackInItsOrder();
};

void tst_UndoRecord::aPackedTextComesBackAsWritten_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("packed");
    const qsizetype from = CUndoRecord::kPackFrom;
    const QChar high(0xD83D);
    const QChar low(0xDE00);

    QTest::newRow("empty") << QString() << false;
    QTest::newRow("one character short") << Repeated(kMoveCommands, from - 1) << false;
    QTest::newRow("just long enough") << Repeated(kMoveCommands, from) << true;
    QTest::newRow("commands of many moves") << Repeated(kMoveCommands, 3 * from + 17) << true;
    QTest::newRow("accents, other scripts and a pair")
        << Repeated(QStringLiteral("sn 7::Caf\u00e9 Gr\u00f6\u00dfe \u65e5\u672c \U0001F600 \u2116;"), from + 5)
        << true;
    // UTF-8 has no form for a half of a pair: each must still come back.
    QTest::newRow("a lone high surrogate") << Repeated(kMoveCommands, from) + high + QStringLiteral("x;") << true;
    QTest::newRow("a lone low surrogate") << QString(low) + Repeated(kMoveCommands, from) << true;
    QTest::newRow("a pair cut at the end") << Repeated(QStringLiteral("ab") + high + low, from + 3) << true;
    // Long texts are packed in pieces whose length is a power of two: a
    // period of 64 characters puts these at every piece's edge.
    const QString filler(62, QLatin1Char('a'));
    QTest::newRow("a byte order mark at every piece's start")
        << Repeated(QChar(0xFEFF) + filler + QStringLiteral(";"), 3 * from + 7) << true;
    QTest::newRow("a pair across every piece's end")
        << QString(63, QLatin1Char('a')) + Repeated(QString(high) + low + filler, 3 * from) << true;
    QTest::newRow("pieces of UTF-16 code units") << Repeated(kMoveCommands, 4 * from + 5) + high << true;
    QTest::newRow("nul and control characters")
        << Repeated(QStringLiteral("so 1::a") + QChar(0) + QChar(0x1F) + QChar(0xFFFF) + QStringLiteral(";"), from)
        << true;
}

void tst_UndoRecord::aPackedTextComesBackAsWritten()
{
    QFETCH(QString, text);
    QFETCH(bool, packed);
    const QByteArray form = CUndoRecord::PackText(text);
    QCOMPARE(!form.isEmpty(), packed);
    if (!packed)
        return;
    const QString back = CUndoRecord::UnpackText(form);
    QCOMPARE(back.size(), text.size());
    QVERIFY(back == text);
    // Commands repeat themselves: packing is worth it.
    QVERIFY2(form.size() < text.size() / 4, QByteArray::number(form.size()));
}

void tst_UndoRecord::aRecordTakesItsPackedFormsInPlaceOfItsTexts()
{
    CUndoRecord record;
    record.m_strUndo = Repeated(kMoveCommands, CUndoRecord::kPackFrom + 1);
    record.m_strRedo = QStringLiteral("cn 20241115::__empty__;");
    const QString undo = record.m_strUndo;
    const QString redo = record.m_strRedo;
    QVERIFY(record.WantsPacking());

    record.TakePacked(CUndoRecord::PackText(record.m_strUndo), CUndoRecord::PackText(record.m_strRedo));
    // The long text is packed and its string let go; the short one stays.
    QVERIFY(record.m_strUndo.isEmpty());
    QVERIFY(!record.m_packedUndo.isEmpty());
    QCOMPARE(record.m_strRedo, redo);
    QVERIFY(record.m_packedRedo.isEmpty());
    QVERIFY(!record.WantsPacking());
    QVERIFY(record.HasCommands());
    QVERIFY(record.UndoText() == undo);
    QCOMPARE(record.RedoText(), redo);

    // A copy, as the lists make when a record moves, shares the packed form.
    const CUndoRecord moved = record;
    QVERIFY(moved.UndoText() == undo);
    QCOMPARE(moved.RedoText(), redo);
}

void tst_UndoRecord::aTextPackedAsItIsWrittenComesBackInItsOrder_data()
{
    QTest::addColumn<QStringList>("pieces");
    const qsizetype from = CUndoRecord::kPackFrom;
    const QChar high(0xD83D);
    const QChar low(0xDE00);
    const QString accents = QStringLiteral("sn 7::Caf\u00e9 \u65e5\u672c \U0001F600;");

    QTest::newRow("one short piece") << QStringList{QStringLiteral("ct 1::a;")};
    QTest::newRow("pieces of commands")
        << QStringList{Repeated(kMoveCommands, from + 3), Repeated(kMoveCommands, 2 * from), QStringLiteral("dt 9;")};
    QTest::newRow("accents and pairs") << QStringList{Repeated(accents, from), Repeated(accents, 7), accents};
    // A piece with a lone surrogate keeps its code units; its neighbours do
    // not.
    QTest::newRow("a lone surrogate in the middle piece")
        << QStringList{Repeated(kMoveCommands, from), QString(high) + QStringLiteral("x;") + low,
                       Repeated(accents, from)};
    QTest::newRow("a byte order mark starting a piece")
        << QStringList{Repeated(kMoveCommands, 100), QChar(0xFEFF) + Repeated(kMoveCommands, from)};
    QTest::newRow("empty pieces between") << QStringList{QString(), kMoveCommands, QString(), accents, QString()};
}

// An import packs its texts a piece at a time: a redo text's pieces in the
// order written, an undo text's last piece first.
void tst_UndoRecord::aTextPackedAsItIsWrittenComesBackInItsOrder()
{
    QFETCH(QStringList, pieces);
    CPackedTextWriter forward(CPackedTextWriter::Order::Append);
    CPackedTextWriter backward(CPackedTextWriter::Order::Prepend);
    QString inOrder;
    QString reversed;
    for (const QString& piece : pieces) {
        forward.Add(piece);
        backward.Add(piece);
        inOrder += piece;
        reversed.prepend(piece);
    }
    const QString forwardBack = CUndoRecord::UnpackText(forward.Take());
    QCOMPARE(forwardBack.size(), inOrder.size());
    QVERIFY(forwardBack == inOrder);
    const QString backwardBack = CUndoRecord::UnpackText(backward.Take());
    QCOMPARE(backwardBack.size(), reversed.size());
    QVERIFY(backwardBack == reversed);
    // Taken, the writers start afresh.
    QVERIFY(forward.IsEmpty());
    QVERIFY(forward.Take().isEmpty());
}

QTEST_GUILESS_MAIN(tst_UndoRecord)
#include "tst_UndoRecord.moc"
