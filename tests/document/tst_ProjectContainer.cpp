/*
 * Saves projects as container files, reads them back, and checks both directions against the
 * expected bytes, statuses and leftover files. The writing tests build a request in a temporary
 * folder, pass it to CProjectContainer::Write with real or failing file operations, then take the
 * result apart by offset, with unzip or with Read. The reading tests go the other way: they build
 * zips by hand, damage or mislabel them, wrap them in a container and look at what Read reports
 * and leaves in the work folder. Test functions with a _data partner run once per row, and the
 * expected outcome travels in the row.
 */
#include "ContainerTestTools.h"

#include "core/BuiltInKeys.h"
#include "document/projectfile/CProjectContainer.h"
#include "document/CProjectPassword.h"
#include "model/CRateManager.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

#include <zip.h>

using namespace ContainerTest;

namespace {
// Builds a zip with exactly these item names and contents, in this order, and returns its bytes,
// or an empty array if libzip fails. The names go in raw, so that empty, dotted or backslashed
// names reach the archive as given.
QByteArray RawZip(const QString& folder, const QList<QPair<QByteArray, QByteArray>>& items)
{
    const QString path = QDir(folder).filePath("raw.zip");
    QFile::remove(path);
    int error = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!za)
        return QByteArray();
    for (const auto& item : items) {
        // The final 0 leaves the buffer with its owner, and libzip reads it only in zip_close, so
        // the items must outlive that call. They do, being the caller's list.
        zip_source_t* src = zip_source_buffer(za, item.second.constData(), zip_uint64_t(item.second.size()), 0);
        // The archive takes over the source only when the add succeeds. After a failed add it is
        // still ours to free, and the archive is then discarded without being written.
        if (!src || zip_file_add(za, item.first.constData(), src, ZIP_FL_ENC_RAW) < 0) {
            zip_source_free(src);
            zip_discard(za);
            return QByteArray();
        }
    }
    // The file is written here, not while items are added. A failed close leaves the archive open,
    // so it still has to be discarded.
    if (zip_close(za) != 0) {
        zip_discard(za);
        return QByteArray();
    }
    const QByteArray bytes = ReadAll(path);
    QFile::remove(path);
    return bytes;
}

// The zip with the size its directory (and the item's own header) states
// for an item changed: what a crafted archive claims.
QByteArray WithStatedSize(QByteArray zip, int item, quint32 size)
{
    // Walks to the zero-based item by searching for the signature item + 1 times, each search
    // starting one byte after the last hit. For item 1 the second hit is patched. The search sees
    // raw bytes, so an item whose stored data contains the signature would throw the count off.
    const auto patch = [&zip, item, size](const QByteArray& signature, int offset) {
        qsizetype at = -1;
        for (int i = 0; i <= item; ++i)
            at = zip.indexOf(signature, at + 1);
        if (at >= 0)
            zip.replace(at + offset, 4, Le32(size));
    };
    // The unpacked size is a little-endian 32-bit number at byte 22 of an item's own header and at
    // byte 24 of its directory entry, which has one more two-byte field before it. Both are
    // changed so that the two places agree; the packed size and the checksum stay true.
    patch(QByteArray("PK\x03\x04"), 22);
    patch(QByteArray("PK\x01\x02"), 24);
    return zip;
}

// Small archives that unpack to far more than they hold: a database that
// states more than is worth opening, a rate store larger than a rate store,
// and an item that unpacks to more than it states.
QList<QPair<QString, QByteArray>> InflatingZips(const QString& scratch)
{
    // One byte over the size limit, and all zeros, so it packs down to a small archive.
    const QByteArray rateStoreAndOne(CRateManager::FileBytes + 1, '\0');
    // The order matters: anInflatingItemIsRefusedAtOnce_data pairs these with its messages by
    // index. In each zip item 0 is the database and item 1 the rate store. The last one states
    // 1000 bytes but holds 1048576, so its stated size passes the limit and only the unpacking
    // itself can expose it.
    return {
        {QStringLiteral("a database stating three gigabytes"),
         WithStatedSize(RawZip(scratch, {{"a.db", "database"}, {"b.rts", "rates"}}), 0, 0xC0000000u)},
        {QStringLiteral("a rate store larger than one"),
         RawZip(scratch, {{"a.db", "database"}, {"b.rts", rateStoreAndOne}})},
        {QStringLiteral("a rate store inflating beyond its stated size"),
         WithStatedSize(RawZip(scratch, {{"a.db", "database"}, {"b.rts", QByteArray(1 << 20, '\0')}}), 1, 1000)},
    };
}

} // namespace

class tst_ProjectContainer : public QObject
{
    Q_OBJECT

private slots:
    // Fixes the salts to the copies the tests use, since a changed salt gives different digests
    // and a project saved earlier would no longer match its password. The loop also demands
    // printable ASCII without spaces.
    void builtInSaltsArePinned()
    {
        QCOMPARE(QByteArray(BuiltInKeys::kPasswordSaltPrefix), kPrefix);
        QCOMPARE(QByteArray(BuiltInKeys::kPasswordSaltSuffix), kSuffix);
        QCOMPARE(kPrefix.size(), 24);
        QCOMPARE(kSuffix.size(), 23);
        for (char c : kPrefix + kSuffix)
            QVERIFY(c > ' ' && c < 127);
    }

    void saltedDigestsFollowThePasswordRules_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << QString();
        QTest::newRow("ascii") << "secret";
        QTest::newRow("cyrillic") << QString::fromUtf8("пароль");
    }
    // There are two levels of salting. The digest of the typed text serves as the zip password,
    // and salting that digest once more gives the check stored in the file header, so the header
    // never holds the zip password itself.
    void saltedDigestsFollowThePasswordRules()
    {
        QFETCH(QString, typed);
        const QString digest = Salted(typed);
        QCOMPARE(CProjectPassword::SaltedDigest(typed), digest);
        QCOMPARE(CProjectPassword::PasswordDigest(typed), digest);
        QCOMPARE(CProjectPassword::PasswordCheck(digest), Salted(digest));
        QCOMPARE(CProjectPassword::ZipPassword(digest), digest.toLatin1());
        QVERIFY(CProjectPassword::ZipPassword(QString()).isEmpty());
        QVERIFY(CProjectPassword::IsNoPasswordCheck(Salted(QString())));
        // Having no password is marked by Salted("") as the check. An empty password that was
        // really typed has the digest Salted("") and so the check Salted(Salted("")), which must
        // not be taken for the mark. The "empty" row covers this.
        QVERIFY(!CProjectPassword::IsNoPasswordCheck(Salted(digest)));
    }

    // An item name is the MD5 in hex of the working file's full path plus a letter. For the rate
    // store an extra "r" is appended to the path before hashing, so "b2.rts" is hashed as
    // "b2.rtsr" and then gets "z".
    void itemNamesAreDigestsOfTheWorkingFiles()
    {
        const QString work = "/tmp/corvane-0/Corvane";
        QCOMPARE(CProjectContainer::DatabaseItemName(work, "a1.db"), Md5Hex(work.toUtf8() + "/a1.db") + "d");
        QCOMPARE(CProjectContainer::RateStoreItemName(work, "b2.rts"), Md5Hex(work.toUtf8() + "/b2.rtsr") + "z");
    }

    void aProjectWithoutPasswordHasTheFileLayout_data()
    {
        QTest::addColumn<QString>("hint");
        QTest::newRow("no hint") << QString();
        QTest::newRow("hint beyond latin-1") << QString::fromUtf8("Mädchenname 😀");
    }
    // Takes the file apart by fixed offsets: a 6-byte marker, the zip length at 6, the header
    // length at 10, the header text from 14, then the zip to the end of the file. These offsets
    // are what existing project files depend on.
    void aProjectWithoutPasswordHasTheFileLayout()
    {
        QFETCH(QString, hint);
        QTemporaryDir dir;
        CSaveSetup setup(dir.path());
        CSaveFileOps ops;
        const CSaveRequest request = setup.Request(RandomBytes(4000, 1), "rate store", QString(), hint);
        const CSaveResult result = CProjectContainer::Write(request, ops);
        QVERIFY2(result.bOk, qPrintable(result.strError));

        const QByteArray file = ReadAll(setup.project);
        QCOMPARE(file.left(6), QByteArray("[ZQ04]"));
        const quint32 zipLength = Le32At(file, 6);
        const quint32 headerLength = Le32At(file, 10);
        // The header length counts UTF-16 units, not bytes or characters: 32 for the check plus
        // the hint. The hint "Mädchenname 😀" has 14 units, the emoji taking two, so the length is
        // 46, the text fills 92 bytes and the zip starts at byte 106.
        QCOMPARE(qint64(headerLength), 32 + hint.size());
        QCOMPARE(qint64(zipLength), file.size() - 14 - 2 * qint64(headerLength));
        QCOMPARE(file.mid(14, 64), Utf16Le(Salted(QString())));
        QCOMPARE(file.mid(14 + 64, 2 * hint.size()), Utf16Le(hint));

        const QString zipPath = dir.filePath("part.zip");
        QVERIFY(WriteFile(zipPath, file.mid(14 + 2 * headerLength)));
        QByteArray listing;
        // unzip -Z1 prints the bare item names, one per line, in archive order. The comparison
        // that follows therefore also fixes the order, database first.
        QCOMPARE(Run("unzip", {"-Z1", zipPath}, &listing), 0);
        const QStringList names = QString::fromUtf8(listing).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(names, QStringList({request.strDatabaseItem, request.strRateStoreItem}));
        QVERIFY(QRegularExpression("^[0-9a-f]{32}d$").match(names[0]).hasMatch());
        QVERIFY(QRegularExpression("^[0-9a-f]{32}z$").match(names[1]).hasMatch());
        QCOMPARE(Run("unzip", {"-o", zipPath, "-d", dir.filePath("plain")}), 0);
        QCOMPARE(ReadAll(dir.filePath("plain/" + names[1])), QByteArray("rate store"));

        // Nothing of the save is left behind; the snapshot is the caller's.
        QCOMPARE(Entries(dir.filePath("plans")), QStringList{"Home.tovrin"});
        QCOMPARE(Entries(setup.work), QStringList());
        QVERIFY(QFile::exists(request.strDatabaseSnapshot));
    }

    // An independent unzip has to accept the encryption, with the digest as its password. The
    // typed word "secret" must fail, and leave no database file behind.
    void aProtectedZipPartOpensWithInfoZip()
    {
        QTemporaryDir dir;
        CSaveSetup setup(dir.path());
        CSaveFileOps ops;
        const QString digest = Salted("secret");
        const QByteArray database = RandomBytes(700000, 2);
        const CSaveRequest request = setup.Request(database, "rates", digest, "the usual");
        QVERIFY(CProjectContainer::Write(request, ops).bOk);

        const QByteArray file = ReadAll(setup.project);
        const quint32 headerLength = Le32At(file, 10);
        QCOMPARE(file.mid(14, 64), Utf16Le(Salted(digest)));
        QCOMPARE(file.mid(14 + 64, 2 * (headerLength - 32)), Utf16Le("the usual"));
        const QString zipPath = dir.filePath("part.zip");
        QVERIFY(WriteFile(zipPath, file.mid(14 + 2 * headerLength)));

        QCOMPARE(Run("unzip", {"-P", digest, "-o", zipPath, "-d", dir.filePath("out")}), 0);
        QCOMPARE(ReadAll(dir.filePath("out/" + request.strDatabaseItem)), database);
        QCOMPARE(ReadAll(dir.filePath("out/" + request.strRateStoreItem)), QByteArray("rates"));
        QVERIFY(Run("unzip", {"-P", "secret", "-o", zipPath, "-d", dir.filePath("wrong")}) != 0);
        QVERIFY(!QFile::exists(dir.filePath("wrong/" + request.strDatabaseItem)));
    }

    void writeThenReadGivesTheSameFiles_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("hint");
        QTest::newRow("no password") << QString() << QString();
        QTest::newRow("password") << "secret" << QString();
        QTest::newRow("password and hint") << "secret" << QString::fromUtf8("Katze 🐈");
    }
    // A full round trip. Besides the contents, the digest and hint have to come back, and the two
    // files must land in the given folder under their archive names with nothing beside them.
    void writeThenReadGivesTheSameFiles()
    {
        QFETCH(QString, typed);
        QFETCH(QString, hint);
        QTemporaryDir dir;
        CSaveSetup setup(dir.path());
        CSaveFileOps ops;
        // No password is passed as a null digest. Salting the empty text here would instead ask
        // for a project protected by an empty password.
        const QString digest = typed.isEmpty() ? QString() : Salted(typed);
        const QByteArray database = RandomBytes(1200000, 3) + QByteArray(300000, 'x');
        const QByteArray rates = RandomBytes(9000, 4);
        const CSaveRequest request = setup.Request(database, rates, digest, hint);
        QVERIFY(CProjectContainer::Write(request, ops).bOk);

        const CReadBack back = ReadBack(setup.project, dir.filePath("reopen"), digest);
        QCOMPARE(back.result.status, CReadResult::Ok);
        QCOMPARE(back.database, database);
        QCOMPARE(back.rates, rates);
        QCOMPARE(back.result.strPasswordDigest, digest);
        QCOMPARE(back.result.strHint, hint);
        QCOMPARE(back.result.strDatabasePath, dir.filePath("reopen/" + request.strDatabaseItem));
        QCOMPARE(back.result.strRateStorePath, dir.filePath("reopen/" + request.strRateStoreItem));
        QCOMPARE(Entries(dir.filePath("reopen")).size(), 2);

        CContainerHeader header;
        QString error;
        QVERIFY(CProjectContainer::ReadHeader(setup.project, header, error));
        QCOMPARE(header.strHint, hint);
        // The zip part must reach exactly to the end of the file, with no bytes after it.
        QCOMPARE(header.nZipOffset + header.nZipSize, QFileInfo(setup.project).size());
    }

    // Three answers are given, two wrong and one right. The first question comes with an empty
    // hint and the real one appears only after a wrong answer, which gives "", "a hint", "a hint"
    // and two wrong reports. The typed-empty digest counts as an ordinary wrong answer.
    void thePromptRepeatsUntilTheRightPassword()
    {
        QTemporaryDir dir;
        CSaveSetup setup(dir.path());
        CSaveFileOps ops;
        const QString right = Salted("right");
        QVERIFY(CProjectContainer::Write(setup.Request("db", "rs", right, "a hint"), ops).bOk);
        QDir().mkpath(dir.filePath("reopen"));

        QStringList hintsShown;
        int wrongReports = 0;
        QStringList answers{Salted("wrong"), Salted(""), right};
        CPasswordPrompt prompt;
        prompt.askDigest = [&](const QString& path, const QString& hint) {
            // A question about another path is answered as a cancel, so the status check below
            // would fail.
            if (path != setup.project)
                return std::optional<QString>();
            hintsShown << hint;
            return std::optional<QString>(answers.takeFirst());
        };
        prompt.wrongPassword = [&] { ++wrongReports; };
        const CReadResult result = CProjectContainer::Read(setup.project, dir.filePath("reopen"), prompt);
        QCOMPARE(result.status, CReadResult::Ok);
        QCOMPARE(hintsShown, QStringList({"", "a hint", "a hint"}));
        QCOMPARE(wrongReports, 2);
        QCOMPARE(result.strPasswordDigest, right);
        QCOMPARE(ReadAll(result.strDatabasePath), QByteArray("db"));
    }

    // An empty optional means the user gave up. Read must then stop without asking again, and
    // since the password is settled before anything is unpacked, the folder stays empty.
    void cancellingThePromptUnpacksNothing()
    {
        QTemporaryDir dir;
        CSaveSetup setup(dir.path());
        CSaveFileOps ops;
        QVERIFY(CProjectContainer::Write(setup.Request("db", "rs", Salted("pw")), ops).bOk);
        QDir().mkpath(dir.filePath("reopen"));
        int asked = 0;
        CPasswordPrompt prompt;
        prompt.askDigest = [&](const QString&, const QString&) {
            ++asked;
            return std::optional<QString>();
        };
        const CReadResult result = CProjectContainer::Read(setup.project, dir.filePath("reopen"), prompt);
        QCOMPARE(result.status, CReadResult::Cancelled);
        QCOMPARE(asked, 1);
        QVERIFY(Entries(dir.filePath("reopen")).isEmpty());
    }

    void aProjectWithoutPasswordIsNotPrompted()
    {
        QTemporaryDir dir;
        CSaveSetup setup(dir.path());
        CSaveFileOps ops;
        QVERIFY(CProjectContainer::Write(setup.Request("db", "rs"), ops).bOk);
        QDir().mkpath(dir.filePath("reopen"));
        bool asked = false;
        CPasswordPrompt prompt;
        // The answer is a cancel, so a prompt by mistake would show up in the status as well as in
        // the flag.
        prompt.askDigest = [&](const QString&, const QString&) {
            asked = true;
            return std::optional<QString>();
        };
        QCOMPARE(CProjectContainer::Read(setup.project, dir.filePath("reopen"), prompt).status, CReadResult::Ok);
        QVERIFY(!asked);
    }

    void hostileContainersAreRefusedCleanly_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("status");
        // The names expected in the work folder afterwards. keep.db is there before the read, so a
        // refused container must leave it as the only entry.
        QTest::addColumn<QStringList>("landed");

        const QString noPassword = Salted(QString());
        const QByteArray good = RawZip(m_scratch.path(), {{"a.db", "database"}, {"b.rts", "rates"}});
        QVERIFY(!good.isEmpty());
        const QByteArray valid = MakeContainer(good, noPassword);
        // Changes only the two length fields of a sound container, so that a refusal can come from
        // nothing but the lengths.
        auto withLengths = [&](quint32 zipLength, quint32 headerLength) {
            QByteArray bytes = valid;
            bytes.replace(6, 4, Le32(zipLength));
            bytes.replace(10, 4, Le32(headerLength));
            return bytes;
        };
        const int ok = CReadResult::Ok, notContainer = CReadResult::NotContainer, damaged = CReadResult::Damaged;
        const quint32 zipSize = quint32(good.size());

        QTest::newRow("sound") << valid << ok << QStringList{"a.db", "b.rts", "keep.db"};
        QTest::newRow("empty file") << QByteArray() << notContainer << QStringList{"keep.db"};
        QTest::newRow("other file") << QByteArray("hello, not a project") << notContainer << QStringList{"keep.db"};
        QTest::newRow("older format") << QByteArray("[ZQF-3.3]xxxxxxxxxxxx") << notContainer << QStringList{"keep.db"};
        QTest::newRow("marker only") << QByteArray("[ZQ04]") << damaged << QStringList{"keep.db"};
        // The size is passed explicitly because the bytes contain zeros, which would otherwise end
        // the string. 12 bytes cover the marker, the zip length and only half of the header
        // length.
        QTest::newRow("cut in the lengths")
            << QByteArray("[ZQ04]\x10\0\0\0\x20\0", 12) << damaged << QStringList{"keep.db"};
        // The length is in two-byte units, so it grows when turned into an offset. In 32 bits 14 +
        // 2 * 0x7FFFFFFF wraps round to 12, which lies inside the file, so the bounds check needs
        // wider arithmetic. The all-ones row below wraps to the same 12.
        QTest::newRow("header beyond the file")
            << withLengths(zipSize, 0x7FFFFFFF) << damaged << QStringList{"keep.db"};
        QTest::newRow("header length all ones")
            << withLengths(zipSize, 0xFFFFFFFF) << damaged << QStringList{"keep.db"};
        QTest::newRow("header shorter than the check") << withLengths(zipSize, 10) << damaged << QStringList{"keep.db"};
        QTest::newRow("zip length beyond the file")
            << withLengths(zipSize + 1, 32) << damaged << QStringList{"keep.db"};
        QTest::newRow("zip length zero") << withLengths(0, 32) << damaged << QStringList{"keep.db"};
        QTest::newRow("zip part cut short") << valid.left(valid.size() - 30) << damaged << QStringList{"keep.db"};
        // The lengths are right this time, so the zip reader has to notice the damage. The 30
        // bytes removed include the 22-byte end record through which a zip's directory is found.
        QTest::newRow("zip part cut short, length to match")
            << MakeContainer(good.left(good.size() - 30), noPassword) << damaged << QStringList{"keep.db"};
        QTest::newRow("zip part is noise")
            << MakeContainer(RandomBytes(5000, 9), noPassword) << damaged << QStringList{"keep.db"};
        QTest::newRow("one item only") << MakeContainer(RawZip(m_scratch.path(), {{"a.db", "d"}}), noPassword)
                                       << damaged << QStringList{"keep.db"};
        QTest::newRow("item named empty")
            << MakeContainer(RawZip(m_scratch.path(), {{"", "d"}, {"b.rts", "r"}}), noPassword) << damaged
            << QStringList{"keep.db"};
        QTest::newRow("item named dot") << MakeContainer(RawZip(m_scratch.path(), {{"a.db", "d"}, {".", "r"}}),
                                                         noPassword)
                                        << damaged << QStringList{"keep.db"};
        // Only the last part of an item name is used, and here that is "..", which cannot name a
        // file.
        QTest::newRow("item named dot dot")
            << MakeContainer(RawZip(m_scratch.path(), {{"x/..", "d"}, {"b.rts", "r"}}), noPassword) << damaged
            << QStringList{"keep.db"};
        // Both names reduce to "same", so the second item would overwrite the first.
        QTest::newRow("both items one name")
            << MakeContainer(RawZip(m_scratch.path(), {{"dir/same", "d"}, {"same", "r"}}), noPassword) << damaged
            << QStringList{"keep.db"};
        // Replacing an existing working file is allowed: keep.db ends up with the item's "d",
        // which the test function checks separately for this row.
        QTest::newRow("item named like a working file")
            << MakeContainer(RawZip(m_scratch.path(), {{"keep.db", "d"}, {"b.rts", "r"}}), noPassword) << ok
            << QStringList{"b.rts", "keep.db"};
        // Folder parts are dropped at both kinds of slash, so the items land in the work folder as
        // x and y instead of above it.
        QTest::newRow("climbing names") << MakeContainer(RawZip(m_scratch.path(), {{"../../x", "d"}, {"..\\y", "r"}}),
                                                         noPassword)
                                        << ok << QStringList{"keep.db", "x", "y"};
        for (const auto& [name, zip] : InflatingZips(m_scratch.path()))
            QTest::newRow(qPrintable(name)) << MakeContainer(zip, noPassword) << damaged << QStringList{"keep.db"};
        // The header asks for a password but the items are not encrypted. Once the prompt's answer
        // matches the check, they unpack as usual.
        QTest::newRow("protected check, items not protected")
            << MakeContainer(good, Salted(Salted("pw"))) << ok << QStringList{"a.db", "b.rts", "keep.db"};
    }
    // The work folder sits two levels down so that a name such as "../../x" would still land
    // inside the temporary folder, where the checks on the upper levels would find it. The
    // container itself must also be unchanged after the read.
    void hostileContainersAreRefusedCleanly()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, status);
        QFETCH(QStringList, landed);
        QTemporaryDir dir;
        QDir(dir.path()).mkpath("deep/work");
        const QString work = dir.filePath("deep/work");
        QVERIFY(WriteFile(QDir(work).filePath("keep.db"), "working file"));
        QVERIFY(WriteFile(dir.filePath("deep/project.tovrin"), file));

        CPasswordPrompt prompt;
        prompt.askDigest = [](const QString&, const QString&) { return std::optional<QString>(Salted("pw")); };
        const CReadResult result = CProjectContainer::Read(dir.filePath("deep/project.tovrin"), work, prompt);
        QCOMPARE(int(result.status), status);
        if (status != CReadResult::Ok)
            QVERIFY(!result.strError.isEmpty());
        QCOMPARE(Entries(work), landed);
        const bool replaced = QByteArray(QTest::currentDataTag()) == "item named like a working file";
        QCOMPARE(ReadAll(QDir(work).filePath("keep.db")), QByteArray(replaced ? "d" : "working file"));
        QCOMPARE(Entries(dir.filePath("deep")), QStringList({"project.tovrin", "work"}));
        QCOMPARE(Entries(dir.path()), QStringList{"deep"});
        QCOMPARE(ReadAll(dir.filePath("deep/project.tovrin")), file);
    }

    // A small file whose items claim or inflate to far more is refused
    // before (or as soon as) an item outgrows what it may be, saying which.
    void anInflatingItemIsRefusedAtOnce_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("named");
        const QList<QPair<QString, QByteArray>> zips = InflatingZips(m_scratch.path());
        // The messages follow the order of InflatingZips. 3221225472 is the 0xC0000000 stated
        // there, and 1073741824 is the limit of one gigabyte for a database. The first two are
        // refused for the size they state, the third for going past it.
        const QString named[] = {QStringLiteral("its database unpacks to 3221225472 bytes, more than the 1073741824"),
                                 QStringLiteral("its rate store unpacks to %1 bytes, more than the %2")
                                     .arg(CRateManager::FileBytes + 1)
                                     .arg(CRateManager::FileBytes),
                                 QStringLiteral("its rate store unpacks to more than the 1000 bytes its archive states")};
        for (int i = 0; i < zips.size(); ++i)
            QTest::newRow(qPrintable(zips[i].first)) << MakeContainer(zips[i].second, Salted(QString())) << named[i];
    }
    void anInflatingItemIsRefusedAtOnce()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, named);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("work"));
        QVERIFY(WriteFile(dir.filePath("project.tovrin"), file));
        QVERIFY(file.size() < 100000);
        // The prompt has no callbacks, which is enough because these containers carry the
        // no-password check and nothing is asked.
        const CReadResult result =
            CProjectContainer::Read(dir.filePath("project.tovrin"), dir.filePath("work"), CPasswordPrompt());
        QCOMPARE(int(result.status), int(CReadResult::Damaged));
        QVERIFY2(result.strError.contains(named), qPrintable(result.strError));
        QCOMPARE(Entries(dir.filePath("work")), QStringList());
    }

    void aFailedSaveLeavesTheOldFile_data()
    {
        QTest::addColumn<int>("failAt");
        QTest::addColumn<int>("failingWrite");
        QTest::addColumn<bool>("workUnderAFile");
        // Write calls count from 1: the header is the first and the three zip chunks are 2 to 4.
        // So 2 fails on the first chunk and 4 on the last. The number has no meaning in the rows
        // that fail at another step.
        QTest::newRow("disk full after the header") << int(CFaultyOps::WriteStep) << 2 << false;
        QTest::newRow("disk full in the last chunk") << int(CFaultyOps::WriteStep) << 4 << false;
        QTest::newRow("flush fails") << int(CFaultyOps::SyncStep) << 0 << false;
        QTest::newRow("rename fails") << int(CFaultyOps::RenameStep) << 0 << false;
        QTest::newRow("zip part cannot be closed") << int(CFaultyOps::None) << 0 << true;
    }
    // Saves once for real, then fails a second save over it at the chosen step. The old project
    // must survive byte for byte, and neither the temporary file nor the zip part may remain.
    void aFailedSaveLeavesTheOldFile()
    {
        QFETCH(int, failAt);
        QFETCH(int, failingWrite);
        QFETCH(bool, workUnderAFile);
        QTemporaryDir dir;
        CSaveSetup setup(dir.path());
        CSaveFileOps realOps;
        QVERIFY(CProjectContainer::Write(setup.Request("old database", "old rates"), realOps).bOk);
        const QByteArray old = ReadAll(setup.project);

        CFaultyOps ops;
        ops.failAt = CFaultyOps::EStep(failAt);
        ops.nFailOnWriteCall = failingWrite;
        // 1.5 MB of noise: the header, then three chunks of the zip part.
        CSaveRequest request = setup.Request(RandomBytes(1500000, 5), "new rates", Salted("pw"), "hint");
        // No folder can exist beneath a regular file, so the zip part cannot be created there.
        // This row fails without help from CFaultyOps.
        if (workUnderAFile) {
            QVERIFY(WriteFile(dir.filePath("afile"), "a file, not a folder"));
            request.strWorkFolder = dir.filePath("afile/work");
        }
        const CSaveResult result = CProjectContainer::Write(request, ops);
        QVERIFY(!result.bOk);
        QVERIFY(!result.strError.isEmpty());
        QCOMPARE(result.strProjectPath, setup.project);
        // Shows that the fault struck while the temporary file existed. Without this, the check
        // for leftovers could pass simply because there was nothing to clean up.
        if (failAt != CFaultyOps::None)
            QVERIFY(ops.bTempExistedAtFailure);
        QCOMPARE(ReadAll(setup.project), old);
        QCOMPARE(Entries(dir.filePath("plans")), QStringList{"Home.tovrin"});
        QCOMPARE(Entries(setup.work), QStringList());
    }

    void aFullDiskLeavesTheOldFile_data()
    {
        QTest::addColumn<bool>("inTheZipPart");
        QTest::newRow("while zipping") << true;
        QTest::newRow("while writing the project file") << false;
    }
    void aFullDiskLeavesTheOldFile()
    {
        QFETCH(bool, inTheZipPart);
        QTemporaryDir dir;
        CSaveSetup setup(dir.path());
        const QByteArray database = RandomBytes(600000, 6);
        CFaultyOps ops;
        QVERIFY(CProjectContainer::Write(setup.Request(database, "rates"), ops).bOk);
        const QByteArray old = ReadAll(setup.project);
        // The same contents again give the same sizes: a limit one byte below
        // the old file lets the zip part through and stops the project file.
        const rlim_t limit = inTheZipPart ? 100000 : rlim_t(old.size() - 1);
        const CSaveRequest request = setup.Request(database, "rates");
        CSaveResult result;
        {
            // 100000 bytes stop the zip part, as the 600000 bytes of noise do not shrink. The
            // other limit lets it through because the project file is larger than its zip by 14 +
            // 64 = 78 bytes, the lengths and a header without a hint. The inner block keeps the
            // limit to this one save.
            CFileSizeLimit fsize(limit);
            QVERIFY(fsize.IsSet());
            result = CProjectContainer::Write(request, ops);
        }
        QVERIFY(!result.bOk);
        QVERIFY(!result.strError.isEmpty());
        // EFBIG is the error for writing past the size limit. It must come from the project file's
        // own write in one row, and in the other no such write may have failed, which shows that
        // each row stopped where it was meant to.
        QCOMPARE(ops.nLastWriteError, inTheZipPart ? 0 : EFBIG);
        QCOMPARE(ReadAll(setup.project), old);
        QCOMPARE(Entries(dir.filePath("plans")), QStringList{"Home.tovrin"});
        QCOMPARE(Entries(setup.work), QStringList());
    }

    void aSaveWithoutAUsableFolderFails_data()
    {
        QTest::addColumn<QString>("projectPath");
        QTest::newRow("folder is a file") << "afile/Home.tovrin";
        QTest::newRow("folder missing") << "missing/Home.tovrin";
        QTest::newRow("project is a folder") << "plans";
        QTest::newRow("no path") << "";
    }
    void aSaveWithoutAUsableFolderFails()
    {
        QFETCH(QString, projectPath);
        QTemporaryDir dir;
        CSaveSetup setup(dir.path());
        QVERIFY(WriteFile(dir.filePath("afile"), "a file, not a folder"));
        CSaveRequest request = setup.Request("db", "rs");
        // Joining the empty text to the temporary folder would give the path of the folder itself,
        // so the "no path" row passes a null path instead.
        request.strProjectPath = projectPath.isEmpty() ? QString() : dir.filePath(projectPath);
        CSaveFileOps ops;
        const CSaveResult result = CProjectContainer::Write(request, ops);
        QVERIFY(!result.bOk);
        QVERIFY(!result.strError.isEmpty());
        QCOMPARE(ReadAll(dir.filePath("afile")), QByteArray("a file, not a folder"));
        // Also covers the row where the project path is the plans folder: nothing may be left
        // inside it.
        QVERIFY(Entries(dir.filePath("plans")).isEmpty());
        QVERIFY(Entries(setup.work).isEmpty());
    }

    // Replacing by rename needs write access to the folder, not to the old file, so a read-only
    // project can still be saved. The new file has to take over the old mode. The comparison masks
    // the permissions because Qt also reports those of the current user.
    void aReadOnlyProjectIsStillReplaced()
    {
        QTemporaryDir dir;
        CSaveSetup setup(dir.path());
        CSaveFileOps ops;
        QVERIFY(CProjectContainer::Write(setup.Request("old", "old"), ops).bOk);
        QVERIFY(QFile::setPermissions(setup.project, QFile::ReadOwner | QFile::ReadGroup));
        QVERIFY(CProjectContainer::Write(setup.Request("new", "new"), ops).bOk);
        const CReadBack back = ReadBack(setup.project, dir.filePath("reopen"), QString());
        QCOMPARE(back.database, QByteArray("new"));
        // It stays read-only: the mode is the file's, not the saver's.
        QCOMPARE(QFile::permissions(setup.project) &
                     (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther),
                 QFile::ReadOwner | QFile::ReadGroup);
        QCOMPARE(Entries(dir.filePath("plans")), QStringList{"Home.tovrin"});
    }

private:
    // Holds the passing raw.zip of RawZip for the data functions. It belongs to the test object,
    // so it outlasts the single rows, unlike the folder each test makes for itself.
    QTemporaryDir m_scratch;
};

// Runs the tests without a GUI application, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(tst_ProjectContainer)
#include "tst_ProjectContainer.moc"
