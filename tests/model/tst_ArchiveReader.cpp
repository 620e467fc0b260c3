/*
 * Feeds hand-written byte strings to the archive reader and checks the values it returns, how far
 * it has read and which exception it throws for bad input. Two of the tables hold the reads
 * themselves as functions, so one test body can run different read methods. Several tests also
 * check that nothing is left over, because a wrongly taken length would shift whatever is read
 * next.
 */
#include "ArchiveBytes.h"
#include "model/CArchiveException.h"
#include "model/CArchiveReader.h"

#include <QTest>

#include <functional>

using Read = std::function<QVariant(CArchiveReader&)>;
// Lets the test tables store these two types, which Qt's meta-type system does not know by itself.
Q_DECLARE_METATYPE(Read)
Q_DECLARE_METATYPE(CArchiveException::Cause)

class tst_ArchiveReader : public QObject
{
    Q_OBJECT

private slots:
    void primitivesAreLittleEndian_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Read>("read");
        QTest::addColumn<QVariant>("expected");

        QTest::newRow("int32 -2") << QByteArray::fromHex("feffffff") << Read([](auto& a) { return a.ReadInt32(); })
                                  << QVariant(-2);
        QTest::newRow("int32 0x12345678")
            << QByteArray::fromHex("78563412") << Read([](auto& a) { return a.ReadInt32(); }) << QVariant(0x12345678);
        QTest::newRow("int16 -3") << QByteArray::fromHex("fdff") << Read([](auto& a) { return int(a.ReadInt16()); })
                                  << QVariant(-3);
        QTest::newRow("flag 0") << QByteArray::fromHex("00") << Read([](auto& a) { return a.ReadBool(); })
                                << QVariant(false);
        QTest::newRow("flag 7 is true") << QByteArray::fromHex("07") << Read([](auto& a) { return a.ReadBool(); })
                                        << QVariant(true);
        QTest::newRow("float 1.5") << QByteArray::fromHex("0000c03f")
                                   << Read([](auto& a) { return double(a.ReadFloat()); }) << QVariant(1.5);
        QTest::newRow("double -2.25") << QByteArray::fromHex("00000000000002c0")
                                      << Read([](auto& a) { return a.ReadDouble(); }) << QVariant(-2.25);
        QTest::newRow("uint64") << QByteArray::fromHex("0100000000000080")
                                << Read([](auto& a) { return QVariant::fromValue(a.ReadUInt64()); })
                                << QVariant::fromValue(quint64(0x8000000000000001ull));
    }
    void primitivesAreLittleEndian()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Read, read);
        QFETCH(QVariant, expected);
        CArchiveReader ar(bytes);
        QCOMPARE(read(ar), expected);
        QVERIFY(ar.IsAtEnd());
    }

    void textsInEveryLengthForm_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");

        QTest::newRow("empty") << QByteArray::fromHex("00") << QString();
        // The literal is split after \x03 because a, b and c are hex digits and would otherwise be
        // read as part of the escape.
        QTest::newRow("one-byte") << QByteArray("\x03"
                                                "abc")
                                  << QString("abc");
        QTest::newRow("one-byte Windows-1252") << QByteArray::fromHex("0280e9") << QString::fromUtf8("€é");
        // The bytes fffeff announce two-byte characters. The 02 after them counts characters, not
        // bytes, so four bytes follow: 4100 is A and 1104 is Б.
        QTest::newRow("two-byte") << QByteArray::fromHex("fffeff02410011 04") << QString::fromUtf8("AБ");
        QTest::newRow("two-byte with 16-bit length")
            << QByteArray::fromHex("fffeffff0300610062006300") << QString("abc");
        // Lengths grow in steps: ff in the one-byte field leads to a 16-bit length, ffff there to
        // a 32-bit one and ffffffff there to a 64-bit one. Here 0001 is 256 in little-endian
        // order.
        QTest::newRow("16-bit length") << (QByteArray::fromHex("ff0001") + QByteArray(256, 'x')) << QString(256, 'x');
        QTest::newRow("32-bit length") << (QByteArray::fromHex("ffffff03000000") + "abc") << QString("abc");
        QTest::newRow("64-bit length") << (QByteArray::fromHex("ffffffffffffff0300000000000000") + "abc")
                                       << QString("abc");
        QTest::newRow("two-byte with 32-bit length")
            << QByteArray::fromHex("fffeffffffff020000007a007a00") << QString("zz");
    }
    void textsInEveryLengthForm()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        CArchiveReader ar(bytes);
        QCOMPARE(ar.ReadString(), expected);
        QVERIFY(ar.IsAtEnd());
    }

    void oneByteTextsFollowTheLegacyCodePage()
    {
        // Byte c0 is the Cyrillic А in this code page; in Windows-1252, which the reader above
        // uses when none is named, it would be À.
        CArchiveReader ar(QByteArray::fromHex("01c0"), "windows-1251");
        QCOMPARE(ar.ReadString(), QString::fromUtf8("А"));
    }

    void scrambledTextsAreUnscrambledWithTheKey()
    {
        const QString key = "0123456789abcdef0123456789abcdef";
        // Both texts lie in one stream, so the second comes out right only if the first read took
        // exactly its own bytes.
        CArchiveReader ar(ArchiveBytes().Scrambled("Groceries", key).Scrambled("plain", QString()));
        QCOMPARE(ar.ReadScrambledString(key), QString("Groceries"));
        QCOMPARE(ar.ReadScrambledString(QString()), QString("plain"));
    }

    void countsThatFitAreRead()
    {
        CArchiveReader ar(ArchiveBytes().Int32(2).Double(1.0).Double(2.0));
        // The argument is the size to allow for one item: 2 items of 8 bytes need 16, just what is
        // left, so the count is accepted.
        QCOMPARE(ar.ReadCount(8), 2);
        QCOMPARE(ar.GetRemaining(), 16);
    }

    // A stream that ends early, or claims more than it holds, stops the
    // reading before anything of the claimed size is allocated.
    void badStreamsFailCleanly_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Read>("read");
        QTest::addColumn<CArchiveException::Cause>("cause");

        const Read readInt = [](auto& a) { return a.ReadInt32(); };
        const Read readDouble = [](auto& a) { return a.ReadDouble(); };
        const Read readText = [](auto& a) { return a.ReadString(); };
        const Read readCount = [](auto& a) { return a.ReadCount(8); };

        QTest::newRow("empty stream") << QByteArray() << readInt << CArchiveException::EndOfFile;
        QTest::newRow("int cut short") << QByteArray::fromHex("010203") << readInt << CArchiveException::EndOfFile;
        QTest::newRow("double cut short") << QByteArray(7, '\0') << readDouble << CArchiveException::EndOfFile;
        // Here the length itself is incomplete, which counts as the end of the file. BadLength is
        // for a complete length that asks for more than is left.
        QTest::newRow("length prefix cut short")
            << QByteArray::fromHex("ff01") << readText << CArchiveException::EndOfFile;
        QTest::newRow("one-byte text past the end") << QByteArray("\x05"
                                                                  "ab")
                                                    << readText << CArchiveException::BadLength;
        QTest::newRow("two-byte text past the end")
            << QByteArray::fromHex("fffeff034100") << readText << CArchiveException::BadLength;
        QTest::newRow("32-bit length of 4 GB")
            << QByteArray::fromHex("fffffffeffffff41") << readText << CArchiveException::BadLength;
        // 0x7FFFFFFF characters take twice as many bytes, 4294967294, which no longer fits a
        // signed 32-bit number; the check has to hold without wrapping to -2.
        QTest::newRow("two-byte 2 G characters")
            << QByteArray::fromHex("fffeffffffffffffff7f41004200") << readText << CArchiveException::BadLength;
        QTest::newRow("64-bit length above 0x7FFFFFFF")
            << QByteArray::fromHex("ffffffffffffff0000008000000000") << readText << CArchiveException::BadLength;
        QTest::newRow("negative count") << QByteArray::fromHex("ffffffff") << readCount << CArchiveException::BadCount;
        // 3 items of 8 bytes need 24, but 16 are left.
        QTest::newRow("count beyond the bytes left")
            << (QByteArray::fromHex("03000000") + QByteArray(16, '\0')) << readCount << CArchiveException::BadCount;
        // 0x7FFFFFFF times 8 exceeds 32 bits and would wrap to -8, which a plain comparison with
        // the 64 bytes left would let through.
        QTest::newRow("huge count") << (QByteArray::fromHex("ffffff7f") + QByteArray(64, '\0')) << readCount
                                    << CArchiveException::BadCount;
    }
    void badStreamsFailCleanly()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Read, read);
        QFETCH(CArchiveException::Cause, cause);
        CArchiveReader ar(bytes);
        // A plain try block, since the exception's cause and message are looked at too. QFAIL
        // leaves the function when nothing was thrown.
        try {
            read(ar);
            QFAIL("the read did not fail");
        } catch (const CArchiveException& e) {
            QCOMPARE(e.GetCause(), cause);
            QVERIFY(!e.GetMessage().isEmpty());
        }
    }

    void theRestIsHandedOutWhole()
    {
        CArchiveReader ar(ArchiveBytes().Int32(7).Bytes("PK\x03\x04zip"));
        QCOMPARE(ar.ReadInt32(), 7);
        // The rest has no length in front: it is whatever follows the last read.
        QCOMPARE(ar.ReadRest(), QByteArray("PK\x03\x04zip"));
        QVERIFY(ar.IsAtEnd());
    }
};

QTEST_APPLESS_MAIN(tst_ArchiveReader)
#include "tst_ArchiveReader.moc"
