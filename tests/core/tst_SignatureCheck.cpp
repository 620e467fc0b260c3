/*
 * Runs Ed25519 verification through CSignatureCheck at two levels: bytes in memory, then files on
 * disk. Qt Test calls knownAnswers_data() first and runs knownAnswers() once for each row it adds,
 * while files() builds its own input in a temporary folder. The key compiled into the program is
 * compared with a fixed value, and also serves as a wrong key for the file check.
 */
#include "core/BuiltInKeys.h"
#include "core/CSignatureCheck.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Ed25519 detached signatures, with the known answers of RFC 8032 (section
// 7.1, tests 1 and 2).
class tst_SignatureCheck : public QObject
{
    Q_OBJECT

    static QByteArray Hex(const char* text) { return QByteArray::fromHex(text); }

private slots:
    void knownAnswers_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("signature");
        QTest::addColumn<bool>("valid");
        const QByteArray key1 = Hex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
        const QByteArray sig1 = Hex("e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33b"
                                    "acc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b");
        const QByteArray key2 = Hex("3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c");
        const QByteArray sig2 = Hex("92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e1599"
                                    "6e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00");
        // Assigning to flipped[10] detaches this copy, so sig2 stays intact for the other rows.
        // Byte 10 goes from 0x82 to 0x83 and the length remains 64, so only the signature's
        // content can cause the rejection.
        QByteArray flipped = sig2;
        flipped[10] = char(flipped[10] ^ 0x01);
        QTest::newRow("empty message") << key1 << QByteArray() << sig1 << true;
        QTest::newRow("one byte") << key2 << Hex("72") << sig2 << true;
        QTest::newRow("other message") << key2 << Hex("73") << sig2 << false;
        QTest::newRow("other key") << key1 << Hex("72") << sig2 << false;
        QTest::newRow("one bit of the signature") << key2 << Hex("72") << flipped << false;
        QTest::newRow("short signature") << key2 << Hex("72") << sig2.left(63) << false;
        // The first 64 of these 65 bytes are a valid signature, so the row fails if Verify ignores
        // trailing bytes.
        QTest::newRow("long signature") << key2 << Hex("72") << sig2 + "x" << false;
        QTest::newRow("short key") << key2.left(31) << Hex("72") << sig2 << false;
        QTest::newRow("no signature") << key2 << Hex("72") << QByteArray() << false;
    }
    void knownAnswers()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, signature);
        // QTEST compares the result with the current row's "valid" column, so rejections are
        // expected results too.
        QTEST(CSignatureCheck::Verify(message, signature, key), "valid");
    }

    // A file checked against the ".sig" file beside it.
    void files()
    {
        const QByteArray key = Hex("3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c");
        const QByteArray sig = Hex("92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e1599"
                                   "6e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00");
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("installer.bin"));
        // The QFile destructor flushes and closes the file on return, so the bytes are on disk
        // before the next check reads them. WriteOnly truncates, so a second call replaces the old
        // content.
        const auto write = [](const QString& file, const QByteArray& bytes) {
            QFile out(file);
            return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
        };
        QVERIFY(write(path, Hex("72")));
        // This must run before the ".sig" file is written: a missing signature file has to count
        // as a failure.
        QVERIFY(!CSignatureCheck::VerifyFileWithSignatureFile(path, key));
        QVERIFY(write(path + QStringLiteral(".sig"), sig));
        QVERIFY(CSignatureCheck::VerifyFileWithSignatureFile(path, key));
        QVERIFY(!CSignatureCheck::VerifyFileWithSignatureFile(path, CSignatureCheck::BuiltInKey()));
        // A signature file must hold exactly the raw 64 bytes; one added newline makes 65 and is
        // refused.
        QVERIFY(write(path + QStringLiteral(".sig"), sig + "\n"));
        QVERIFY(!CSignatureCheck::VerifyFileWithSignatureFile(path, key));
        QVERIFY(!CSignatureCheck::VerifyFile(folder.filePath(QStringLiteral("missing")), sig, key));
    }

    // The maker's key is part of the program: pinned.
    void builtInKey()
    {
        // toHex() yields lower-case digits, so the expected text must be lower case as well.
        QCOMPARE(CSignatureCheck::BuiltInKey().toHex(),
                 QByteArray("6dedef06aa3495b9cfeac3c2b26bf3fd4daac061b214b847c2befde4fd72f434"));
    }
};

QTEST_GUILESS_MAIN(tst_SignatureCheck)
#include "tst_SignatureCheck.moc"
