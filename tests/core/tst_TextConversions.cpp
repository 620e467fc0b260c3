/*
 * Checks the conversions between text and bytes: the escaped form that writes UTF-8 bytes as "="
 * and two hex digits, and the ANSI form, which is UTF-8 here. Valid rows are run in both
 * directions, malformed input only through the decoder, and random texts through the encoder and
 * back.
 */
#include "core/CUtilFuncs.h"

#include <QRandomGenerator>
#include <QTest>

class tst_TextConversions : public QObject
{
    Q_OBJECT

private slots:
    void encodesEscapedUtf8_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        // The escape character itself has to be escaped, otherwise the decoder would take "=b" for
        // the start of an escape.
        QTest::newRow("equals sign") << "a=b" << "a=3Db";
        QTest::newRow("two-byte") << QString(QChar(0x00E9)) << "=C3=A9";
        QTest::newRow("three-byte") << QString(QChar(0x20AC)) << "=E2=82=AC";
        QTest::newRow("7-bit controls pass") << QString("\t\n ~") << QString("\t\n ~");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("Cyrillic") << QString::fromUtf8("Пр") << "=D0=9F=D1=80";
        // A character outside the basic plane: each surrogate half on its own.
        QTest::newRow("surrogate pair") << QString::fromUtf8("\xF0\x9F\x98\x80") << "=ED=A0=BD=ED=B8=80";
    }
    void encodesEscapedUtf8()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        // Since each UTF-16 unit is encoded separately, no group is longer than three bytes: in
        // the last row 0xD83D becomes ED A0 BD and 0xDE00 becomes ED B8 80.
        QCOMPARE(CUtilFuncs::EncodeEscapedUtf8(text), escaped);
        QCOMPARE(CUtilFuncs::DecodeEscapedUtf8(escaped), text);
    }

    void decodesMalformedEscapes_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("lone equals") << "=" << "";
        QTest::newRow("equals at end") << "x=" << "x";
        // An incomplete escape disappears together with the digit it has.
        QTest::newRow("one digit") << "x=4" << "x";
        QTest::newRow("escape below 0x7F") << "=41" << "A";
        // Only upper-case hex digits count: "=3d" is read as 0x30, the character "0".
        QTest::newRow("lower-case digit counts as 0") << "=3d" << "0";
        QTest::newRow("two-byte group cut short") << "=C3" << "";
        QTest::newRow("group cut after lead") << "ab=C3=A" << "ab";
        // Here only the "=" is lost; its two digits stay as ordinary text.
        QTest::newRow("not a lead byte") << "=80AB" << "80AB";
        QTest::newRow("high unit passes") << QString(QChar(0x00E9)) << QString(QChar(0x00E9));
        // An escaped zero is skipped and decoding goes on, whereas a literal zero unit, as in the
        // next row, ends it.
        QTest::newRow("zero escape is dropped") << "a=00b" << "ab";
        QTest::newRow("stops at zero unit") << QString("ab") + QChar(0) + "cd" << "ab";
    }
    void decodesMalformedEscapes()
    {
        QFETCH(QString, input);
        QFETCH(QString, decoded);
        QCOMPARE(CUtilFuncs::DecodeEscapedUtf8(input), decoded);
    }

    void anyTextSurvivesTheRoundTripIn7Bits()
    {
        auto* rng = QRandomGenerator::global();
        for (int round = 0; round < 500; ++round) {
            QString text;
            const int length = int(rng->bounded(40));
            // Units run from 1 to 0xFFFF. Zero is left out because the decoder does not give it
            // back; lone surrogates are included and survive because each unit is encoded on its
            // own.
            for (int i = 0; i < length; ++i)
                text += QChar(char16_t(1 + rng->bounded(0xFFFF)));
            const QString escaped = CUtilFuncs::EncodeEscapedUtf8(text);
            for (QChar c : escaped)
                QVERIFY(c.unicode() < 0x80);
            QCOMPARE(CUtilFuncs::DecodeEscapedUtf8(escaped), text);
        }
    }

    void ansiCodePageIsUtf8()
    {
        CUtilFuncs util;
        const QString text = QString::fromUtf8("Привет, é");
        QCOMPARE(util.WideToAnsi(text), QByteArray("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xC3\xA9"));
        QCOMPARE(util.AnsiToWide(util.WideToAnsi(text)), text);
        QCOMPARE(util.WideToAnsi(QString()), QByteArray());
        QCOMPARE(util.AnsiToWide(QByteArray()), QString());
    }
};

QTEST_APPLESS_MAIN(tst_TextConversions)
#include "tst_TextConversions.moc"
