/*
 * Checks the Base64 coder, the MD5 digest and the text scrambler against known results, and the
 * reversible ones also by going back. The Base64 vectors are encoded through CUtilFuncs and
 * decoded through CBase64Tool, so both directions answer to the same table. The scrambler is first
 * tied to numbers worked out from its key walk, then to round trips that overflow a character.
 */
#include "core/CBase64Tool.h"
#include "core/CCvMd5.h"
#include "core/CTextScrambler.h"
#include "core/CUtilFuncs.h"

#include <QTest>

#include <vector>

class tst_Digests : public QObject
{
    Q_OBJECT

private slots:
    void base64OfRfc4648Vectors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("f") << "f" << "Zg==";
        QTest::newRow("fo") << "fo" << "Zm8=";
        QTest::newRow("foo") << "foo" << "Zm9v";
        QTest::newRow("foob") << "foob" << "Zm9vYg==";
        QTest::newRow("fooba") << "fooba" << "Zm9vYmE=";
        QTest::newRow("foobar") << "foobar" << "Zm9vYmFy";
        // The two UTF-8 bytes C3 A9 give "w6k="; the single Latin-1 byte E9 would give "6Q==".
        QTest::newRow("utf-8 bytes") << QString::fromUtf8("é") << "w6k=";
    }
    void base64OfRfc4648Vectors()
    {
        QFETCH(QString, text);
        QFETCH(QString, encoded);
        CUtilFuncs util;
        QCOMPARE(util.EncodeBase64(text), encoded);

        CBase64Tool tool;
        // The temporary byte array lives until the end of this statement, so the pointer is valid
        // throughout the call.
        tool.DecodeString(encoded.toLatin1().constData());
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(tool.GetDecoded()), tool.GetDecodedLength()),
                 text.toUtf8());
    }

    void base64BuffersGrowPastTheRequest()
    {
        std::vector<unsigned char> bytes(4096, 0xAB);
        CBase64Tool tool;
        tool.Encode(bytes.data(), int(bytes.size()));
        // For 4096 bytes the capacities are three and two times the input size.
        QCOMPARE(tool.GetEncodedCapacity(), 12288);
        QCOMPARE(tool.GetDecodedCapacity(), 8192);
        // 4096 bytes make 1365 groups of three with one byte left over, hence 1366 groups of four
        // characters, 5464 in all.
        QCOMPARE(tool.GetEncodedLength(), 4 * 1366);
        QCOMPARE(int(qstrlen(tool.GetEncoded())), tool.GetEncodedLength());
        QVERIFY(!QByteArray(tool.GetEncoded()).contains('\n'));

        // A null text changes nothing.
        tool.EncodeString(nullptr);
        QCOMPARE(tool.GetEncodedLength(), 4 * 1366);
    }

    void base64DecodingSkipsBlanks()
    {
        CBase64Tool tool;
        tool.DecodeString("Zm9v\r\nYmFy");
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(tool.GetDecoded()), tool.GetDecodedLength()),
                 QByteArray("foobar"));
    }

    void md5KnownAnswers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("digest");
        QTest::newRow("empty") << "" << "d41d8cd98f00b204e9800998ecf8427e";
        QTest::newRow("abc") << "abc" << "900150983cd24fb0d6963f7d28e17f72";
        QTest::newRow("Cyrillic over UTF-8 bytes") << QString::fromUtf8("привет") << "608333adc72f545078ede3aad71bfe74";
    }
    void md5KnownAnswers()
    {
        QFETCH(QString, text);
        QFETCH(QString, digest);
        CCvMd5 md5;
        QCOMPARE(md5.GetHash(text), digest);
    }

    // Texts that differ only after character 1020 share a digest, while a change in the 1020th
    // (index 1019) alters it, so the limit is neither shorter nor longer.
    void md5CoversOnlyTheFirst1020Characters()
    {
        const QString base(1020, QLatin1Char('x'));
        CCvMd5 a, b, c;
        QCOMPARE(a.GetHash(base + "tail one"), b.GetHash(base + "another tail"));
        QVERIFY(c.GetHash(base.left(1019) + "y") != a.GetHash(base));
    }

    void scramblerFollowsTheKeyWalk()
    {
        const QString text = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";
        // Position 1 is 'B' (66) + 48 + 1 = 115; position 33 is 'h' (104) + key[1] (49) + 33 =
        // 186. From 32 on the text, the key and the position all rise by one, so the values climb
        // by 3 instead of 2.
        const QString key = "0123456789abcdefghijklmnopqrstuv";
        // Worked out by hand: positions 0-31 add key[0] ('0' = 48) and the
        // position; positions 32-39 add key[0..7] and the position.
        const int expected[40] = {113, 115, 117, 119, 121, 123, 125, 127, 129, 131, 133, 135, 137, 139,
                                  141, 143, 145, 147, 149, 151, 153, 155, 157, 159, 161, 163, 171, 173,
                                  175, 177, 179, 181, 183, 186, 189, 192, 195, 198, 201, 204};
        CTextScrambler scrambler;
        const QString scrambled = scrambler.Scramble(text, key);
        QCOMPARE(scrambled.size(), 40);
        for (int i = 0; i < 40; ++i)
            QCOMPARE(int(scrambled.at(i).unicode()), expected[i]);
        QCOMPARE(scrambler.Unscramble(scrambled, key), text);
    }

    void scramblerRoundTripsAndWraps()
    {
        CTextScrambler scrambler;
        const QString key = "900150983cd24fb0d6963f7d28e17f72";
        QString text;
        // These units overflow 16 bits whatever key character is added: the first is 0xFFF0 + '9'
        // (0x39) + 0 = 0x10029, kept as 0x0029. Unscrambling has to wrap back the same way.
        for (int i = 0; i < 200; ++i)
            text += QChar(char16_t(0xFFF0 + (i % 16)));
        text += QString::fromUtf8("Привет");
        QCOMPARE(scrambler.Unscramble(scrambler.Scramble(text, key), key), text);
        // An empty key leaves the text as it is.
        QCOMPARE(scrambler.Scramble(text, QString()), text);
        QCOMPARE(scrambler.Scramble(QString(), key), QString());
    }
};

QTEST_APPLESS_MAIN(tst_Digests)
#include "tst_Digests.moc"
