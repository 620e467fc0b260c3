/*
 * Exercises CZipArchive by writing, reading and updating archives in temporary folders and
 * comparing the unpacked bytes with what went in. A writer goes through CreateZip, the adding
 * calls and CloseZipZ before a reader opens the result. Some tests bring in a second opinion: the
 * zip and unzip programs, which must be installed, archives written raw with names CZipArchive
 * itself would cut, and libzip called directly for packed sizes.
 */
#include "platform/CZipArchive.h"
#include "tests/platform/RawZipArchive.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

namespace {
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // The marker tells a file that cannot be opened from an empty one, so a missing file cannot
    // match expected empty contents.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

bool WriteFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    // A short write counts as failure, so a test does not go on with a half-written input.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

QByteArray RandomBytes(int size, quint32 seed)
{
    // The fixed seed gives the same bytes on each run, and random bytes hardly compress.
    QRandomGenerator gen(seed);
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char(gen.bounded(256));
    return data;
}

// Runs an outside tool with an argument list; returns its exit code (-1 when it
// could not run).
int Run(const QString& program, const QStringList& args, const QString& folder, QByteArray* pOut = nullptr)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, args);
    // waitForFinished also returns false when the program never started, so a missing tool, a run
    // beyond 30 seconds and a crash all come back as -1.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    if (pOut)
        *pOut = process.readAllStandardOutput();
    return process.exitCode();
}

} // namespace

class tst_ZipArchive : public QObject
{
    Q_OBJECT

private slots:
    void itemsRoundTripAndOpenWithInfoZip_data()
    {
        QTest::addColumn<QByteArray>("password");
        QTest::newRow("no password") << QByteArray();
        QTest::newRow("password") << QByteArray("0c9669ec677a29edba9daea8a68227df");
    }
    void itemsRoundTripAndOpenWithInfoZip()
    {
        QFETCH(QByteArray, password);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Joins a part that hardly compresses with one that compresses very well, a million bytes
        // in all, so the item as a whole is still worth deflating.
        const QByteArray fileData = RandomBytes(300000, 1) + QByteArray(700000, 'a');
        const QByteArray bufferData("rates\nEUR 1.0\n");
        QVERIFY(WriteFile(dir.filePath("source.bin"), fileData));

        CZipArchive writer;
        QVERIFY(writer.CreateZip(dir.filePath("a.zip"), password));
        // The handle kind tells the two modes apart: false while writing, true once an archive is
        // open for reading.
        QVERIFY(!writer.IsZipHandleU());
        QVERIFY2(writer.ZipAdd("first.db", dir.filePath("source.bin")), qPrintable(writer.GetLastError()));
        QVERIFY2(writer.ZipAddBuffer("second.dat", bufferData), qPrintable(writer.GetLastError()));
        // source.bin has to stay on disk up to this call, which fails if an added file has gone by
        // then, as aFailedCloseLeavesTheTargetAsItWas shows.
        QVERIFY2(writer.CloseZipZ(), qPrintable(writer.GetLastError()));
        QVERIFY(!writer.IsOpen());

        CZipArchive reader;
        QVERIFY2(reader.OpenZip(dir.filePath("a.zip"), password), qPrintable(reader.GetLastError()));
        QVERIFY(reader.IsZipHandleU());
        CZipEntry entry;
        // Index -1 asks for the archive as a whole and returns the number of items in entry.index,
        // here 2. Real items run from 0 to 1, so index 2 below must fail.
        QVERIFY(reader.GetZipItem(-1, entry));
        QCOMPARE(entry.index, 2);
        QVERIFY(reader.GetZipItem(1, entry));
        QCOMPARE(entry.index, 1);
        QCOMPARE(entry.name, QString("second.dat"));
        QVERIFY(!reader.GetZipItem(2, entry));

        QDir(dir.path()).mkdir("out");
        const QString written = reader.UnzipItem(0, dir.filePath("out"));
        QCOMPARE(written, dir.filePath("out/first.db"));
        QCOMPARE(ReadAll(written), fileData);
        QByteArray inMemory;
        // The last argument is the largest size accepted in memory, not the size expected.
        QVERIFY(reader.UnzipItemToBuffer(1, inMemory, 1000));
        QCOMPARE(inMemory, bufferData);
        QVERIFY(reader.CloseZip());

        // An independent reader: Info-ZIP unpacks what we wrote, and the items
        // are deflated (and, with a password, refused without it).
        QDir(dir.path()).mkdir("infozip");
        QStringList args;
        // The option is added only for the row with a password.
        if (!password.isEmpty())
            args << "-P" << QString::fromLatin1(password);
        // -o overwrites without asking, since a question from unzip would find nobody to answer
        // it.
        args << "-o" << dir.filePath("a.zip") << "-d" << dir.filePath("infozip");
        QCOMPARE(Run("unzip", args, dir.path()), 0);
        QCOMPARE(ReadAll(dir.filePath("infozip/first.db")), fileData);
        QCOMPARE(ReadAll(dir.filePath("infozip/second.dat")), bufferData);
        QByteArray listing;
        // The verbose listing shows "Defl:" beside each deflated item, so two matches mean that
        // neither was merely stored.
        QCOMPARE(Run("unzip", {"-v", dir.filePath("a.zip")}, dir.path(), &listing), 0);
        QVERIFY2(listing.count("Defl:") == 2, listing.constData());
        if (!password.isEmpty())
            QVERIFY(Run("unzip", {"-P", "wrong", "-o", dir.filePath("a.zip"), "-d", dir.filePath("wrong")},
                        dir.path()) != 0);
    }

    void readsAnArchiveWrittenByInfoZip()
    {
        QTemporaryDir dir;
        QVERIFY(WriteFile(dir.filePath("note.txt"), "hello from the outside"));
        // Running inside the folder with a relative name makes the stored name plain "note.txt".
        QCOMPARE(Run("zip", {"-q", "-P", "secret", "outside.zip", "note.txt"}, dir.path()), 0);

        CZipArchive reader;
        QVERIFY(reader.OpenZip(dir.filePath("outside.zip"), "secret"));
        QByteArray data;
        QVERIFY2(reader.UnzipItemToBuffer(0, data, 1000), qPrintable(reader.GetLastError()));
        QCOMPARE(data, QByteArray("hello from the outside"));
    }

    void aWrongPasswordUnpacksNothing()
    {
        QTemporaryDir dir;
        CZipArchive writer;
        QVERIFY(writer.CreateZip(dir.filePath("p.zip"), "right"));
        QVERIFY(writer.ZipAddBuffer("x.dat", RandomBytes(5000, 2)));
        QVERIFY(writer.CloseZipZ());

        // The empty password stands for a caller who gives none for an encrypted item.
        for (const QByteArray& wrong : {QByteArray("wrong"), QByteArray()}) {
            CZipArchive reader;
            // Opening succeeds even with a wrong password; the refusal comes only when an item is
            // unpacked. Callers cannot take a successful OpenZip as proof of the password.
            QVERIFY(reader.OpenZip(dir.filePath("p.zip"), wrong));
            QByteArray data;
            QVERIFY(!reader.UnzipItemToBuffer(0, data, 100000));
            // A failure must leave no partial data, neither in the buffer nor as a file in the
            // folder.
            QVERIFY(data.isEmpty());
            QVERIFY(reader.UnzipItem(0, dir.path()).isEmpty());
            QVERIFY(!QFile::exists(dir.filePath("x.dat")));
            QVERIFY(!reader.GetLastError().isEmpty());
        }
    }

    void storedNamesKeepOnlyTheirLastComponent_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("landed");
        // Only the part after the last separator counts, and a backslash separates as well as a
        // slash. An empty landed column means that unpacking must be refused.
        QTest::newRow("parent climb") << QByteArray("../../x") << "x";
        QTest::newRow("backslash climb") << QByteArray("a\\..\\b") << "b";
        QTest::newRow("absolute") << QByteArray("/abs/p") << "p";
        QTest::newRow("plain") << QByteArray("plain.db") << "plain.db";
        QTest::newRow("dot dot") << QByteArray("..") << "";
        QTest::newRow("dot") << QByteArray(".") << "";
        // A trailing slash leaves an empty last part, so a folder entry is refused like an empty
        // name.
        QTest::newRow("folder") << QByteArray("dir/") << "";
        QTest::newRow("climb to dot dot") << QByteArray("a/..") << "";
        QTest::newRow("empty") << QByteArray("") << "";
    }
    void storedNamesKeepOnlyTheirLastComponent()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, landed);
        QTemporaryDir dir;
        // The target lies two levels down, so that "../../x", if it were followed, would land in
        // the temporary folder itself, where the check at the end looks.
        QVERIFY(QDir(dir.path()).mkpath("deep/target"));
        const QString target = dir.filePath("deep/target");
        // Written raw because ZipAddBuffer cuts names itself and could not store these.
        QVERIFY(WriteRawArchive(dir.filePath("h.zip"), {{stored, "payload"}}));
        const QString cwd = QDir::currentPath();

        CZipArchive reader;
        QVERIFY(reader.OpenZip(dir.filePath("h.zip"), QByteArray()));
        CZipEntry entry;
        QVERIFY(reader.GetZipItem(0, entry));
        // The listing reports the name as stored; it is cut only when the item is unpacked.
        QCOMPARE(entry.name, QString::fromUtf8(stored));
        const QString written = reader.UnzipItem(0, target);
        // Unpacking must not change the working directory of the process.
        QCOMPARE(QDir::currentPath(), cwd);
        if (landed.isEmpty()) {
            QVERIFY(written.isEmpty());
            QVERIFY(!reader.GetLastError().isEmpty());
        } else {
            QCOMPARE(written, QDir(target).filePath(landed));
            QCOMPARE(ReadAll(written), QByteArray("payload"));
        }
        // Nothing landed anywhere but the target folder.
        QStringList everything;
        // Looks at both folders above the target, each without its subfolders. Only the archive
        // itself may be there.
        for (const QString& root : {dir.path(), QString(dir.path() + "/deep")})
            everything += QDir(root).entryList(QDir::Files | QDir::NoDotAndDotDot);
        QCOMPARE(everything, QStringList{"h.zip"});
        QCOMPARE(QDir(target).entryList(QDir::Files).size(), landed.isEmpty() ? 0 : 1);
    }

    void addingCutsNamesAndRefusesEmptyOnes_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("stored");
        // clang-format off
        QTest::newRow("climb") << "../x" << "x";
        // A Windows path is cut at its backslashes on every platform.
        QTest::newRow("windows path") << "C:\\work\\y.db" << "y.db";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("dot") << "." << "";
        QTest::newRow("dot dot") << ".." << "";
        // clang-format on
    }
    void addingCutsNamesAndRefusesEmptyOnes()
    {
        QFETCH(QString, given);
        QFETCH(QString, stored);
        QTemporaryDir dir;
        CZipArchive writer;
        QVERIFY(writer.CreateZip(dir.filePath("n.zip"), QByteArray()));
        QVERIFY(writer.ZipAddBuffer("keep.txt", "k"));
        // A name with nothing left after cutting is refused, and the return value says so.
        QCOMPARE(writer.ZipAddBuffer(given, "v"), !stored.isEmpty());
        // A refused item does not spoil the archive: it still closes, with keep.txt as its only
        // item.
        QVERIFY(writer.CloseZipZ());

        CZipArchive reader;
        QVERIFY(reader.OpenZip(dir.filePath("n.zip"), QByteArray()));
        QCOMPARE(reader.GetItemCount(), stored.isEmpty() ? 1 : 2);
        if (!stored.isEmpty()) {
            CZipEntry entry;
            QVERIFY(reader.GetZipItem(1, entry));
            QCOMPARE(entry.name, stored);
        }
    }

    void unpackingReplacesAnOlderFileAndCanRename()
    {
        QTemporaryDir dir;
        CZipArchive writer;
        QVERIFY(writer.CreateZip(dir.filePath("r.zip"), QByteArray()));
        QVERIFY(writer.ZipAddBuffer("item.db", "new contents"));
        QVERIFY(writer.CloseZipZ());
        // The old file is longer than the new contents, so writing over it without truncating
        // would leave a visible tail.
        QVERIFY(WriteFile(dir.filePath("item.db"), "an older and longer file"));
        // The link points at a file that does not exist. Writing through it would create
        // "elsewhere", which is what the last check looks for.
        QVERIFY(QFile::link(dir.filePath("elsewhere"), dir.filePath("link.db")));

        CZipArchive reader;
        QVERIFY(reader.OpenZip(dir.filePath("r.zip"), QByteArray()));
        QCOMPARE(reader.UnzipItem(0, dir.path()), dir.filePath("item.db"));
        QCOMPARE(ReadAll(dir.filePath("item.db")), QByteArray("new contents"));
        // A planted link is replaced, never followed.
        QCOMPARE(reader.UnzipItem(0, dir.path(), "sub/../link.db"), dir.filePath("link.db"));
        QVERIFY(!QFileInfo(dir.filePath("link.db")).isSymLink());
        QVERIFY(!QFile::exists(dir.filePath("elsewhere")));
    }

    void anArchiveInsideALargerFileIsReadInPlace()
    {
        QTemporaryDir dir;
        CZipArchive writer;
        QVERIFY(writer.CreateZip(dir.filePath("inner.zip"), "pw"));
        QVERIFY(writer.ZipAddBuffer("a", "first"));
        QVERIFY(writer.ZipAddBuffer("b", "second"));
        QVERIFY(writer.CloseZipZ());
        const QByteArray zipPart = ReadAll(dir.filePath("inner.zip"));
        const QByteArray head("HEADER-BYTES-BEFORE-THE-ARCHIVE");
        QVERIFY(WriteFile(dir.filePath("outer.bin"), head + zipPart));

        CZipArchive reader;
        // The last two arguments are the offset and length of the archive within the file. Here it
        // starts after the 31 bytes of the header.
        QVERIFY2(reader.OpenZip(dir.filePath("outer.bin"), "pw", head.size(), zipPart.size()),
                 qPrintable(reader.GetLastError()));
        QCOMPARE(reader.GetItemCount(), 2);
        QByteArray data;
        QVERIFY(reader.UnzipItemToBuffer(1, data, 100));
        QCOMPARE(data, QByteArray("second"));
        // A window that cuts the archive short is refused.
        CZipArchive cut;
        // A zip file is found through the directory record at its end, so losing the last ten
        // bytes makes it unreadable.
        QVERIFY(!cut.OpenZip(dir.filePath("outer.bin"), "pw", head.size(), zipPart.size() - 10));
    }

    void unpackingToMemoryIsBounded()
    {
        QTemporaryDir dir;
        CZipArchive writer;
        QVERIFY(writer.CreateZip(dir.filePath("b.zip"), QByteArray()));
        QVERIFY(writer.ZipAddBuffer("big", QByteArray(100000, 'z')));
        QVERIFY(writer.CloseZipZ());
        CZipArchive reader;
        QVERIFY(reader.OpenZip(dir.filePath("b.zip"), QByteArray()));
        QByteArray data;
        // The bound is inclusive: 99999 refuses an item of 100000 bytes and 100000 accepts it. The
        // refusal leaves the buffer empty and the reader usable for the second try.
        QVERIFY(!reader.UnzipItemToBuffer(0, data, 99999));
        QVERIFY(data.isEmpty());
        QVERIFY(reader.UnzipItemToBuffer(0, data, 100000));
        QCOMPARE(data.size(), 100000);
    }

    void aFailedCloseLeavesTheTargetAsItWas_data()
    {
        QTest::addColumn<bool>("parentIsAFile");
        QTest::newRow("source removed before close") << false;
        QTest::newRow("folder under a regular file") << true;
    }
    void aFailedCloseLeavesTheTargetAsItWas()
    {
        QFETCH(bool, parentIsAFile);
        QTemporaryDir dir;
        const QByteArray old("the old archive bytes");
        QVERIFY(WriteFile(dir.filePath("t.zip"), old));
        QVERIFY(WriteFile(dir.filePath("src.bin"), "source"));
        QVERIFY(WriteFile(dir.filePath("plain"), "a file, not a folder"));

        CZipArchive writer;
        const QString target = parentIsAFile ? dir.filePath("plain/t.zip") : dir.filePath("t.zip");
        // Under a regular file the failure may come here or only at the close, and both are
        // accepted. For the other row CreateZip must succeed.
        if (!writer.CreateZip(target, "pw")) {
            QVERIFY(parentIsAFile);
        } else {
            QVERIFY(writer.ZipAdd("src.bin", dir.filePath("src.bin")));
            // ZipAdd has already succeeded, so the missing source comes to light only in
            // CloseZipZ.
            if (!parentIsAFile)
                QVERIFY(QFile::remove(dir.filePath("src.bin")));
            QVERIFY(!writer.CloseZipZ());
        }
        QVERIFY(!writer.GetLastError().isEmpty());
        // A failed close still ends the session; the object does not stay open for another
        // attempt.
        QVERIFY(!writer.IsOpen());
        QCOMPARE(ReadAll(dir.filePath("t.zip")), old);
        QStringList expected{"plain", "t.zip"};
        // In the other row the test itself removed this file.
        if (parentIsAFile)
            expected << "src.bin";
        expected.sort();
        // Hidden files are listed too, so a temporary file left behind by the failed close would
        // show up.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    }

    void operationsOnTheWrongKindOfArchiveFail()
    {
        QTemporaryDir dir;
        CZipArchive archive;
        CZipEntry entry;
        // With nothing open, reading, adding and closing must each report failure.
        QVERIFY(!archive.GetZipItem(-1, entry));
        QVERIFY(!archive.ZipAddBuffer("a", "b"));
        QVERIFY(!archive.CloseZip());
        QVERIFY(!archive.OpenZip(dir.filePath("missing.zip"), QByteArray()));
        // The junk starts with the signature of a zip entry, so a look at the first bytes alone
        // would take it for an archive.
        QVERIFY(WriteFile(dir.filePath("junk.zip"), "PK\x03\x04 not really an archive"));
        QVERIFY(!archive.OpenZip(dir.filePath("junk.zip"), QByteArray()));
        QVERIFY(archive.CreateZip(dir.filePath("w.zip"), QByteArray()));
        // An archive being written has to be closed with CloseZipZ. The call for reading is
        // refused and leaves it open.
        QVERIFY(!archive.CloseZipU());
        QVERIFY(archive.IsOpen());
        QVERIFY(archive.UnzipItem(0, dir.path()).isEmpty());
    }

    // An item replaced in an archive opened for update is packed at the level
    // asked for, like a new one (libzip drops the level of an item whose
    // method looks unchanged), and the other item is kept as it was.
    void aReplacedItemIsPackedAtTheChosenLevel_data()
    {
        QTest::addColumn<QByteArray>("password");
        QTest::newRow("plain") << QByteArray();
        QTest::newRow("password") << QByteArray("s3cret");
    }
    void aReplacedItemIsPackedAtTheChosenLevel()
    {
        QFETCH(QByteArray, password);
        QTemporaryDir dir;
        // Text of random words: levels 1 and 9 pack it to clearly different sizes.
        static const char* const words[] = {"amount", "budget", "rent ", "salary", "12.50", "coffee", "2026-", "EUR"};
        QRandomGenerator gen(7);
        QByteArray text;
        while (text.size() < 400000)
            text += words[gen.bounded(8)];
        const QString data = dir.filePath("data");
        QVERIFY(WriteFile(data, text));
        const QByteArray other = RandomBytes(20000, 3);

        // Adds the text as item 0 and the random bytes as item 1; the size checks and ZipReplace
        // below rely on that order. Both archives get the same contents, so only the level sets
        // them apart.
        const auto make = [&](const QString& path, int level) {
            CZipArchive zip;
            zip.SetCompressionLevel(level);
            return zip.CreateZip(path, password) && zip.ZipAdd("d", data) && zip.ZipAddBuffer("r", other) &&
                   zip.CloseZipZ();
        };
        const auto packedSizes = [](const QString& path) {
            QList<qint64> sizes;
            // Goes to libzip directly for the packed sizes. An archive that cannot be opened gives
            // an empty list, which the size check below catches.
            zip_t* pZip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, nullptr);
            for (zip_int64_t i = 0; pZip && i < zip_get_num_entries(pZip, 0); ++i) {
                zip_stat_t st;
                if (zip_stat_index(pZip, zip_uint64_t(i), 0, &st) == 0)
                    sizes << qint64(st.comp_size);
            }
            if (pZip)
                zip_discard(pZip);
            return sizes;
        };
        const QString fast = dir.filePath("fast.zip");
        const QString updated = dir.filePath("updated.zip");
        QVERIFY(make(fast, 1));
        QVERIFY(make(updated, 9));
        const QList<qint64> before = packedSizes(updated);
        QCOMPARE(before.size(), 2);
        // Makes sure that the two levels can be told apart; otherwise the comparison after the
        // update would prove nothing.
        QVERIFY(packedSizes(fast).at(0) > before.at(0));

        CZipArchive zip;
        // The archive was packed at level 9 and the same text is now replaced at level 1, so the
        // item must grow to the size it has in fast.zip.
        zip.SetCompressionLevel(1);
        QVERIFY(zip.OpenZipForUpdate(updated, password));
        QVERIFY(zip.ZipReplace(0, data));
        QVERIFY(zip.CloseZipZ());
        const QList<qint64> after = packedSizes(updated);
        QCOMPARE(after.at(0), packedSizes(fast).at(0));
        // The untouched item keeps its packed size.
        QCOMPARE(after.at(1), before.at(1));

        // The same object opens the archive again after CloseZipZ. The limit of 1 << 20 bytes is
        // well above the text's roughly 400000.
        QVERIFY(zip.OpenZip(updated, password));
        QByteArray unpacked;
        QVERIFY(zip.UnzipItemToBuffer(0, unpacked, 1 << 20));
        QCOMPARE(unpacked, text);
        // The buffer still holds the first item, so the comparison also shows that unpacking
        // replaces its contents and does not append.
        QVERIFY(zip.UnzipItemToBuffer(1, unpacked, 1 << 20));
        QCOMPARE(unpacked, other);
    }
};

QTEST_GUILESS_MAIN(tst_ZipArchive)
#include "tst_ZipArchive.moc"
