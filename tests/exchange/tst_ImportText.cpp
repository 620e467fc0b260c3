// The text of an imported file, decoded a block at a time: wherever a block
// ends, inside a character of several bytes, between the halves of a pair
// or between a carriage return and its line feed, the characters and lines
// come out as the whole text gives them.
#include "exchange/CImportText.h"

#include <QTest>

namespace {

// Block sizes that cut every character somewhere, and the usual one.
const qsizetype kBlocks[] = {1, 2, 3, 4, 5, 7, 13, CImportText::kBlockBytes};

QStringList Lines(const CImportText& text, qsizetype most = 1000)
{
    QStringList lines;
    CImportText::CCursor cursor(text);
    QString line;
    qsizetype length = 0;
    while (cursor.NextLine(line, length, most))
        lines << line;
    return lines;
}

} // namespace

class tst_ImportText : public QObject
{
    Q_OBJECT

private slots:
    void charactersAndLinesComeOutWhole_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("accents") << QByteArray("Caf\xC3\xA9\nna\xC3\xAFve\n") << QStringLiteral("Caf\u00E9\nna\u00EFve\n")
                                 << QStringList{QStringLiteral("Caf\u00E9"), QStringLiteral("na\u00EFve")};
        QTest::newRow("euro sign and a pair")
            << QByteArray("\xE2\x82\xAC 5\r\n\xF0\x9F\x98\x80!\r\n") << QStringLiteral("\u20AC 5\r\n\U0001F600!\r\n")
            << QStringList{QStringLiteral("\u20AC 5"), QStringLiteral("\U0001F600!")};
        QTest::newRow("line feeds and carriage returns") << QByteArray("a\r\nb\rc\nd") << QStringLiteral("a\r\nb\rc\nd")
                                                         << QStringList{"a", "b", "c", "d"};
        QTest::newRow("empty lines kept") << QByteArray("a\n\nb\r\n\r\n") << QStringLiteral("a\n\nb\r\n\r\n")
                                          << QStringList{"a", "", "b", ""};
        QTest::newRow("a mark inside the text stays")
            << QByteArray("\xEF\xBB\xBFx\n\xEF\xBB\xBFy") << QStringLiteral("x\n\uFEFFy")
            << QStringList{QStringLiteral("x"), QStringLiteral("\uFEFFy")};
        QTest::newRow("legacy code page") << QByteArray("Caf\xE9\r\n\x80 1\r\n") << QStringLiteral("Caf\u00E9\r\n\u20AC 1\r\n")
                                          << QStringList{QStringLiteral("Caf\u00E9"), QStringLiteral("\u20AC 1")};
        QTest::newRow("UTF-16") << QByteArray("\xFF\xFEx\0\r\0\n\0\x3D\xD8\x00\xDE", 12)
                                << QStringLiteral("x\r\n\U0001F600") << QStringList{"x", QStringLiteral("\U0001F600")};
        QTest::newRow("empty") << QByteArray() << QString() << QStringList{};
    }
    void charactersAndLinesComeOutWhole()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        for (const qsizetype block : kBlocks) {
            const CImportText source = CImportText::FromBytes(bytes, block);
            QCOMPARE(source.ToString(), text);
            QCOMPARE(Lines(source), lines);
            // Each character once, the one looked at first the one taken.
            CImportText::CCursor cursor(source);
            QString walked;
            while (!cursor.AtEnd()) {
                const QChar next = cursor.Peek();
                QCOMPARE(cursor.Next(), next);
                walked += next;
            }
            QCOMPARE(walked, text);
            QCOMPARE(cursor.Position(), source.Size());
        }
    }

    // A line past the bound keeps the bound's characters and tells its whole
    // length; the line after it is read as any other.
    void aLongLineTellsItsLength()
    {
        const QByteArray bytes = QByteArray("x\n") + QByteArray("\xC3\xA9").repeated(100) + "\r\nnext\n";
        for (const qsizetype block : kBlocks) {
            const CImportText source = CImportText::FromBytes(bytes, block);
            CImportText::CCursor cursor(source);
            QString line;
            qsizetype length = 0;
            QVERIFY(cursor.NextLine(line, length, 10));
            QCOMPARE(length, 1);
            QVERIFY(cursor.NextLine(line, length, 10));
            QCOMPARE(line, QString(10, QChar(0xE9)));
            QCOMPARE(length, 100);
            QVERIFY(cursor.NextLine(line, length, 10));
            QCOMPARE(line, QStringLiteral("next"));
            QVERIFY(!cursor.NextLine(line, length, 10));
        }
    }

    // The positions a cursor gives at lines' ends mark out a part of the
    // text that another cursor reads alone.
    void aPartBetweenTwoPositionsReadsAlone()
    {
        const QByteArray bytes("\xE2\x82\xAC one\r\n\xF0\x9F\x98\x80 two\r\nthr\xC3\xA9\x65\n");
        for (const qsizetype block : kBlocks) {
            const CImportText source = CImportText::FromBytes(bytes, block);
            CImportText::CCursor cursor(source);
            QString line;
            qsizetype length = 0;
            QVERIFY(cursor.NextLine(line, length, 100));
            const qsizetype from = cursor.Position();
            QCOMPARE(from, 9);
            QVERIFY(cursor.NextLine(line, length, 100));
            const qsizetype to = cursor.Position();
            CImportText::CCursor part(source, from, to);
            QVERIFY(part.NextLine(line, length, 100));
            QCOMPARE(line, QStringLiteral("\U0001F600 two"));
            QVERIFY(!part.NextLine(line, length, 100));
            QCOMPARE(part.Position(), to);
        }
    }
};

QTEST_GUILESS_MAIN(tst_ImportText)
#include "tst_ImportText.moc"
