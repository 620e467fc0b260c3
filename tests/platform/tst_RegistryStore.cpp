/*
 * Checks a registry-like store kept in an INI file, and the per-user private temporary folder. The
 * store tests open a CRegistryStore on a path below one test folder, act through keys and named
 * values, and then look at the result through the store, through a second store or in the raw
 * file. The folder tests point TMPDIR at the same test folder and compare what
 * CPrivateTempFolder::Path() returns with what lies on disk. init() empties the folder before a
 * test or data row, and cleanup() puts TMPDIR back after it, so no row depends on an earlier one.
 */
#include "platform/CPrivateTempFolder.h"
#include "platform/CRegistryStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <QFileInfo>

#include <atomic>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

class tst_RegistryStore : public QObject
{
    Q_OBJECT

private:
    // One folder serves the whole run; its path stays the same while init() replaces its contents.
    QTemporaryDir m_dir;
    // Read when the test object is built, before a test has changed TMPDIR.
    QByteArray m_oldTmpDir = qgetenv("TMPDIR");

    // The "store" subfolder does not exist after init(), so opening a store here also shows that
    // it creates the missing folder.
    QString StorePath() const { return m_dir.filePath(QStringLiteral("store/Corvane Tovrin.ini")); }

    // Every file below the test folder, relative to it.
    QStringList FilesBelow(const QString& root) const
    {
        QStringList files;
        // Hidden and System bring in dot files and special files, so a stray file of those kinds
        // shows up in the comparison as well.
        QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(root).relativeFilePath(it.next());
        // The iterator promises no order, and two lists are equal only if their order is too.
        files.sort();
        return files;
    }

private slots:
    void init()
    {
        // This removes the folder itself along with its contents, so it has to be made again
        // before a test can use it.
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
    }

    void valueSurvivesARestartOfTheStore_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("folder path") << QStringLiteral("/home/u/Documents/Corvane Tovrin/Settings");
        // An empty text is a stored value: reading it must give an optional that holds an empty
        // string, not nullopt.
        QTest::newRow("empty text") << QString();
        // An unquoted comma in an INI value makes it a list, so this text has to be quoted and its
        // own quotes escaped.
        QTest::newRow("comma and quotes") << QStringLiteral("a, \"b\", c");
        // QSettings uses a leading "@" for encoded types; unescaped, this text would not come back
        // as text.
        QTest::newRow("leading at sign") << QStringLiteral("@Variant(x)");
        QTest::newRow("line breaks") << QStringLiteral("one\r\ntwo\n");
        QTest::newRow("non-ASCII") << QString::fromUtf8("Пётр € 日本");
        QTest::newRow("backslashes") << QStringLiteral("C:\\x\\y");
    }
    void valueSurvivesARestartOfTheStore()
    {
        QFETCH(QString, text);
        {
            // The block destroys the first store before the second one is opened on the same path.
            CRegistryStore store(StorePath());
            QVERIFY(store.Write(CRegistryStore::ProductKey(), QStringLiteral("1011"), text));
        }
        CRegistryStore reopened(StorePath());
        QCOMPARE(reopened.Read(CRegistryStore::ProductKey(), QStringLiteral("1011")), std::optional<QString>(text));
    }

    void theProductKeyExistsFromFirstUse()
    {
        QVERIFY(!QFile::exists(StorePath()));
        CRegistryStore store(StorePath());
        QVERIFY(QFile::exists(StorePath()));
        QVERIFY(store.KeyExists(CRegistryStore::ProductKey()));
        // Creating the product key brings its parent keys into being as well.
        QVERIFY(store.KeyExists(QStringLiteral("Software\\Corvane")));
        QVERIFY(!store.KeyExists(CRegistryStore::ProductKey() + QStringLiteral("\\Recent File List")));
        QCOMPARE(store.Read(CRegistryStore::ProductKey(), QStringLiteral("1000")), std::nullopt);
    }

    void aWriteIntoAMissingKeyIsLost()
    {
        const QString key = CRegistryStore::ProductKey() + QStringLiteral("\\Recent File List");
        CRegistryStore store(StorePath());
        // As in a registry, Write does not create the key: it returns false and leaves no trace
        // until CreateKey has run.
        QVERIFY(!store.Write(key, QStringLiteral("File1"), QStringLiteral("x")));
        QVERIFY(!store.KeyExists(key));
        QCOMPARE(store.Read(key, QStringLiteral("File1")), std::nullopt);

        QVERIFY(store.CreateKey(key));
        QVERIFY(store.Write(key, QStringLiteral("File1"), QStringLiteral("x")));
        QCOMPARE(store.Read(key, QStringLiteral("File1")), std::optional<QString>(QStringLiteral("x")));
    }

    // The start writes dozens of values: in a batch they reach the file once,
    // when the outermost batch closes, and the store reads them before.
    void writesOfABatchReachTheFileWhenItCloses()
    {
        const QString key = CRegistryStore::ProductKey();
        CRegistryStore store(StorePath());
        // The file itself: stores of one process share what they hold.
        const auto onDisk = [&](const char* name) -> std::optional<QString> {
            // The file is opened anew on each call, so the result is what is on disk at that
            // moment. A missing file and a missing line both give nullopt.
            QFile file(StorePath());
            if (!file.open(QIODevice::ReadOnly))
                return std::nullopt;
            // The file names a value by its key path and name: "...\\1009=x".
            const QByteArray ending = QByteArray("\\") + name + '=';
            // The backslash in front keeps "1009" from matching a longer name that ends in it. The
            // rest of the line is returned as raw INI text, which equals the value for plain words
            // such as "plans".
            for (const QByteArray& line : file.readAll().split('\n'))
                if (const qsizetype at = line.indexOf(ending); at >= 0)
                    return QString::fromUtf8(line.mid(at + ending.size()));
            return std::nullopt;
        };
        {
            CRegistryStore::CBatch outer(store);
            QVERIFY(store.Write(key, QStringLiteral("1008"), QStringLiteral("/data")));
            {
                // Closing this inner batch must not write the file, since the outer one is still
                // open; the onDisk checks further down prove it.
                CRegistryStore::CBatch inner(store);
                QVERIFY(store.Write(key, QStringLiteral("1009"), QStringLiteral("plans")));
            }
            // Removes a value that is still waiting in the batch, so "1008" must not turn up in
            // the file when the batch closes.
            QVERIFY(store.Remove(key, QStringLiteral("1008")));
            QVERIFY(store.Write(key, QStringLiteral("1007"), QStringLiteral("de")));
            QCOMPARE(store.Read(key, QStringLiteral("1009")), std::optional<QString>(QStringLiteral("plans")));
            QCOMPARE(onDisk("1009"), std::nullopt);
            QCOMPARE(onDisk("1007"), std::nullopt);
            // Also while the event loop runs: the start's batch stays open
            // until the window's first paint.
            QCoreApplication::processEvents();
            QCOMPARE(onDisk("1009"), std::nullopt);
            QCOMPARE(onDisk("1007"), std::nullopt);
        }
        QCOMPARE(onDisk("1009"), std::optional<QString>(QStringLiteral("plans")));
        QCOMPARE(onDisk("1007"), std::optional<QString>(QStringLiteral("de")));
        QCOMPARE(onDisk("1008"), std::nullopt);
        // After the batch every write goes to the file at once again.
        QVERIFY(store.Write(key, QStringLiteral("1007"), QStringLiteral("ru")));
        QCOMPARE(onDisk("1007"), std::optional<QString>(QStringLiteral("ru")));
    }

    void aBatchThatCannotBeWrittenSaysSoWhenItCloses()
    {
        CRegistryStore store(StorePath());
        // Called directly instead of through CBatch, because the test needs the result that
        // EndBatch returns.
        store.BeginBatch();
        // Write succeeds here because within a batch it does not touch the file yet; the failure
        // can show up no earlier than EndBatch.
        QVERIFY(store.Write(CRegistryStore::ProductKey(), QStringLiteral("1007"), QStringLiteral("de")));
        // A folder where the file was: no file can be written in its place.
        QVERIFY(QFile::remove(StorePath()));
        QVERIFY(QDir().mkpath(StorePath()));
        // A failed write does not drop the values: the store goes on answering from what it holds
        // in memory.
        QVERIFY(!store.EndBatch());
        QCOMPARE(store.Read(CRegistryStore::ProductKey(), QStringLiteral("1007")),
                 std::optional<QString>(QStringLiteral("de")));
    }

    void removedValueReadsAsMissing()
    {
        CRegistryStore store(StorePath());
        QVERIFY(store.Write(CRegistryStore::ProductKey(), QStringLiteral("update"), QStringLiteral("a")));
        QVERIFY(store.Remove(CRegistryStore::ProductKey(), QStringLiteral("update")));
        // Remove reports whether there was something to remove, so the second call returns false.
        QVERIFY(!store.Remove(CRegistryStore::ProductKey(), QStringLiteral("update")));
        QCOMPARE(store.Read(CRegistryStore::ProductKey(), QStringLiteral("update")), std::nullopt);
    }

    void namesThatCouldEscapeAreRefused_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("keyIsBad");
        const QString product = CRegistryStore::ProductKey();
        // The product key has three segments, so three ".." would climb back out of all of them.
        QTest::newRow("dot-dot key") << product + QStringLiteral("\\..\\..\\..") << QStringLiteral("v") << true;
        // Segments are separated by a backslash; a slash inside one is refused rather than taken
        // as a separator.
        QTest::newRow("slash in key") << QStringLiteral("Software/Corvane/Corvane Tovrin") << QStringLiteral("v")
                                      << true;
        QTest::newRow("parent path in key") << QStringLiteral("..\\..\\etc") << QStringLiteral("passwd") << true;
        QTest::newRow("absolute-looking key") << QStringLiteral("\\tmp") << QStringLiteral("v") << true;
        // The literal reads Software, two backslashes, then the next name, which leaves an empty
        // segment between them.
        QTest::newRow("empty segment") << QStringLiteral("Software\\\\Corvane") << QStringLiteral("v") << true;
        QTest::newRow("empty key") << QString() << QStringLiteral("v") << true;
        // From here on the key is the valid product key, so the refusal can come from the value
        // name alone. The last row goes back to a bad key.
        QTest::newRow("slash in value") << product << QStringLiteral("../../x") << false;
        QTest::newRow("backslash in value") << product << QStringLiteral("a\\b") << false;
        // The file written by hand in aNonTextEntryReadsAsMissing has an entry named "." for the
        // key itself, and a value of that name would land on it.
        QTest::newRow("dot value") << product << QStringLiteral(".") << false;
        QTest::newRow("dot-dot value") << product << QStringLiteral("..") << false;
        QTest::newRow("empty value name") << product << QString() << false;
        QTest::newRow("newline in value") << product << QStringLiteral("a\nb") << false;
        // One segment of 256 characters, one more than the Windows registry allows in a key name.
        QTest::newRow("over-long key name") << product + u'\\' + QString(256, u'k') << QStringLiteral("v") << true;
    }
    void namesThatCouldEscapeAreRefused()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(bool, keyIsBad);
        CRegistryStore store(StorePath());
        // Taken after the store is opened, because opening it creates the file and would otherwise
        // count as a change.
        const QStringList before = FilesBelow(m_dir.path());
        const QByteArray contents = [&] {
            QFile f(StorePath());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();

        // Rows with a bad value name skip this, as their key is valid and exists already.
        if (keyIsBad)
            QVERIFY(!store.CreateKey(key));
        QVERIFY(!store.Write(key, value, QStringLiteral("planted")));
        QCOMPARE(store.Read(key, value), std::nullopt);

        // Nothing new anywhere, and the store's own file is unchanged.
        QCOMPARE(FilesBelow(m_dir.path()), before);
        QFile f(StorePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Comparing the bytes also catches a Write that returns false but has already changed the
        // file.
        QCOMPARE(f.readAll(), contents);
    }

    void aValueAndASubkeyOfTheSameNameStayApart()
    {
        CRegistryStore store(StorePath());
        const QString sub = CRegistryStore::ProductKey() + QStringLiteral("\\Sub");
        // The value "Sub" and the key "Sub" share one path in the file, so neither may make the
        // other exist or change it.
        QVERIFY(store.Write(CRegistryStore::ProductKey(), QStringLiteral("Sub"), QStringLiteral("x")));
        QVERIFY(!store.KeyExists(sub));
        QVERIFY(store.CreateKey(sub));
        QVERIFY(store.Write(sub, QStringLiteral("Sub"), QStringLiteral("y")));
        QCOMPARE(store.Read(CRegistryStore::ProductKey(), QStringLiteral("Sub")),
                 std::optional<QString>(QStringLiteral("x")));
        QCOMPARE(store.Read(sub, QStringLiteral("Sub")), std::optional<QString>(QStringLiteral("y")));
    }

    void aNonTextEntryReadsAsMissing()
    {
        // A list, as an edit by hand could leave it, is not a text value.
        QDir().mkpath(QFileInfo(StorePath()).path());
        QFile f(StorePath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // "%20" is how a space is written in an INI key. The bare comma makes "a, b" a list, while
        // "plain" in the next line is text and must stay readable beside it.
        f.write("[Software]\nCorvane\\Corvane%20Tovrin\\.=true\nCorvane\\Corvane%20Tovrin\\1011=a, b\n"
                "Corvane\\Corvane%20Tovrin\\1009=plain\n");
        // Closing flushes the buffered text; the store opened next would otherwise find an
        // incomplete file.
        f.close();
        CRegistryStore store(StorePath());
        QCOMPARE(store.Read(CRegistryStore::ProductKey(), QStringLiteral("1011")), std::nullopt);
        QCOMPARE(store.Read(CRegistryStore::ProductKey(), QStringLiteral("1009")),
                 std::optional<QString>(QStringLiteral("plain")));
    }

    void theStoreFileIsTheOwnersOnly()
    {
        CRegistryStore store(StorePath());
        QVERIFY(store.Write(CRegistryStore::ProductKey(), QStringLiteral("1000"), QStringLiteral("x")));
        struct stat st = {};
        QCOMPARE(::stat(QFile::encodeName(StorePath()).constData(), &st), 0);
        // The mask drops the file type bits from st_mode. 0600 lets the owner read and write and
        // gives group and others nothing.
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
    }

    void theGlobalStoreLivesInTheUsersConfigFolder()
    {
        // The expected path is built from XDG_CONFIG_HOME alone, so the test has to run with that
        // variable set. Global() works on that folder, not on m_dir.
        const QString expected =
            qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Corvane/Corvane Tovrin.ini");
        QCOMPARE(CRegistryStore::DefaultFilePath(), expected);
        QCOMPARE(CRegistryStore::Global().FilePath(), expected);
        QVERIFY(CRegistryStore::Global().KeyExists(CRegistryStore::ProductKey()));
    }

    void readersOnOtherThreadsSeeWholeValues()
    {
        CRegistryStore store(StorePath());
        const QString a(200, u'a'), b(200, u'b');
        // Written before the readers start, because they count a missing value as torn.
        QVERIFY(store.Write(CRegistryStore::ProductKey(), QStringLiteral("v"), a));
        std::atomic<bool> torn{false};
        std::atomic<bool> stop{false};
        std::vector<std::thread> readers;
        for (int t = 0; t < 4; ++t) {
            // The readers only set a flag, since a QVERIFY in the lambda would merely leave the
            // lambda. Two texts of 200 equal letters make a mixture of old and new easy to tell
            // from either.
            readers.emplace_back([&] {
                while (!stop) {
                    const auto v = store.Read(CRegistryStore::ProductKey(), QStringLiteral("v"));
                    if (!v || (*v != a && *v != b))
                        torn = true;
                }
            });
        }
        // Even rounds write b and odd ones a, so the value changes each time. A QVERIFY in this
        // loop could return while the threads are still joinable, and destroying such a thread
        // ends the program.
        for (int i = 0; i < 50; ++i)
            store.Write(CRegistryStore::ProductKey(), QStringLiteral("v"), i % 2 ? a : b);
        stop = true;
        // The threads use store, a, b and the flags by reference, so they must have finished
        // before these go out of scope.
        for (auto& r : readers)
            r.join();
        QVERIFY(!torn);
    }

    // The private temporary folder.

    void privateFolderIsCreatedOwnerOnly()
    {
        qputenv("TMPDIR", QFile::encodeName(m_dir.path()));
        const QString expected = m_dir.filePath(QStringLiteral("corvane-%1").arg(::geteuid()));
        QCOMPARE(CPrivateTempFolder::Path(), expected);
        struct stat st = {};
        // lstat does not follow a symbolic link, so a link to a proper folder would fail the
        // S_ISDIR check.
        QCOMPARE(::lstat(QFile::encodeName(expected).constData(), &st), 0);
        QVERIFY(S_ISDIR(st.st_mode));
        // 07777 takes in the set-user, set-group and sticky bits as well, so none of them may be
        // set either.
        QCOMPARE(st.st_mode & 07777, mode_t(0700));
        // A second call takes the same folder.
        QCOMPARE(CPrivateTempFolder::Path(), expected);
    }

    void privateFolderIsRefusedWhenPlanted_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("symbolic link to a folder") << "symlink";
        QTest::newRow("folder of another user") << "foreign";
        QTest::newRow("folder open to the group") << "mode0750";
        QTest::newRow("folder open to everyone") << "mode0777";
        QTest::newRow("regular file") << "file";
    }
    void privateFolderIsRefusedWhenPlanted()
    {
        QFETCH(QString, kind);
        qputenv("TMPDIR", QFile::encodeName(m_dir.path()));
        const QByteArray path = QFile::encodeName(m_dir.filePath(QStringLiteral("corvane-%1").arg(::geteuid())));
        const QByteArray target = QFile::encodeName(m_dir.filePath(QStringLiteral("elsewhere")));
        if (kind == u"symlink") {
            // The target is a folder of the same user with mode 0700, so the link itself is the
            // one thing left to refuse.
            QCOMPARE(::mkdir(target.constData(), 0700), 0);
            QCOMPARE(::symlink(target.constData(), path.constData()), 0);
        } else if (kind == u"foreign") {
            // Without root this row is skipped, because chown to another user would fail.
            if (::geteuid() != 0)
                QSKIP("Giving a folder to another user needs root");
            QCOMPARE(::mkdir(path.constData(), 0700), 0);
            QCOMPARE(::chown(path.constData(), 65534, 65534), 0);
        } else if (kind == u"file") {
            QFile f(QFile::decodeName(path));
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else {
            const mode_t mode = kind == u"mode0750" ? 0750 : 0777;
            QCOMPARE(::mkdir(path.constData(), 0700), 0);
            // mkdir's mode is cut by the umask: with 022, 0777 would become 0755. chmod sets the
            // exact bits.
            QCOMPARE(::chmod(path.constData(), mode), 0);
        }
        // A refusal is reported as an empty path, which callers have to check before they build a
        // file name from it.
        QCOMPARE(CPrivateTempFolder::Path(), QString());
        // Refused, not repaired.
        struct stat st = {};
        QCOMPARE(::lstat(path.constData(), &st), 0);
        // Limited to the mode rows, because the folder of another user is made with 0700 to begin
        // with.
        if (kind.startsWith(u"mode"))
            QVERIFY((st.st_mode & 0777) != 0700);
    }

    // Qt Test runs this after a failed or skipped row too, so the changed TMPDIR does not leak
    // into the next test.
    void cleanup() { qputenv("TMPDIR", m_oldTmpDir); }
};

// This main creates a QCoreApplication without a GUI, which the batch test needs for
// processEvents().
QTEST_GUILESS_MAIN(tst_RegistryStore)
#include "tst_RegistryStore.moc"
