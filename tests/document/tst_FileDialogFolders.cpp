// Where the file dialogs start: the folder last used for the kind of file,
// else the kind's usual folder, the documents folder or the home folder;
// never the working folder the program was started from.
#include "core/CUtilFuncs.h"
#include "document/CFileDialogFolders.h"
#include "document/DialogTypes.h"
#include "platform/CRegistryStore.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The tests plant and read this registry value directly, so they can set up a folder that Remember
// would not store and see exactly what Remember wrote.
const QString s_lastProjectFolder = QStringLiteral("LastProjectFolder");

// Writes under the product key of the global store. StartFolder is expected to read the same
// place, so a planted text reaches it as it stands, even one that names no existing folder.
void WriteValue(const QString& name, const QString& text)
{
    CRegistryStore::Global().Write(CRegistryStore::ProductKey(), name, text);
}

// A value that does not exist reads as an empty text, so a caller cannot tell it from one written
// empty.
QString ReadValue(const QString& name)
{
    return CRegistryStore::Global().Read(CRegistryStore::ProductKey(), name).value_or(QString());
}

} // namespace

// The tests share one temporary folder and the global registry store. initTestCase makes the
// folders once. init runs before each test row and puts back what a row may have changed, so the
// rows do not depend on their order.
class tst_FileDialogFolders : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Set once in initTestCase. One row deletes this folder on disk, and init makes it again.
    QString m_documents;
    // The folder the program runs in, which no dialog may start in.
    QString m_working;

    // Builds the path without creating anything, which is how "gone" becomes an absolute path to a
    // folder that does not exist.
    QString Folder(const QString& name) const { return QDir(m_dir.path()).filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // An empty location fails here too. The row without a documents folder removes this folder
        // with all it holds and then expects the home folder.
        QVERIFY(m_documents.startsWith(QDir::homePath()));
        m_working = Folder(QStringLiteral("working"));
        QVERIFY(QDir().mkpath(m_working));
        // From here on "." names an existing folder. The rows with "." therefore show that a
        // relative folder is passed over for being relative, not for being missing.
        QVERIFY(QDir::setCurrent(m_working));
        // No folder called "gone" is made, and the rows that use the name rely on that.
        for (const char* name : {"last", "usual"})
            QVERIFY(QDir().mkpath(Folder(QString::fromLatin1(name))));
    }

    void init()
    {
        // Needed after the row that removed the documents folder; without it each later row that
        // expects that folder would get the home folder.
        QVERIFY(QDir().mkpath(m_documents));
        // An empty value stands for no folder used yet, so nothing remembered in one row reaches
        // the next.
        WriteValue(s_lastProjectFolder, QString());
    }

    // The remembered folder, the usual one and the documents folder as a
    // row gives them; "gone" names a folder that no longer exists.
    void theStartFolderIsTheFirstThatExists_data()
    {
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("usual");
        QTest::addColumn<bool>("documents");
        QTest::addColumn<QString>("expected");
        QTest::newRow("last used") << "last"
                                   << "usual" << true << "last";
        QTest::newRow("last used gone") << "gone"
                                        << "usual" << true << "usual";
        QTest::newRow("last used relative") << "."
                                            << "usual" << true << "usual";
        QTest::newRow("none used yet") << ""
                                       << "usual" << true << "usual";
        QTest::newRow("no usual folder") << ""
                                         << "" << true << "documents";
        // Both the remembered and the usual folder are missing here, so two candidates in a row
        // have to be skipped.
        QTest::newRow("usual folder gone") << "gone"
                                           << "gone" << true << "documents";
        QTest::newRow("no documents folder") << ""
                                             << "" << false << "home";
    }
    void theStartFolderIsTheFirstThatExists()
    {
        QFETCH(QString, last);
        QFETCH(QString, usual);
        QFETCH(bool, documents);
        QFETCH(QString, expected);
        // Empty and "." pass through unchanged. Joined to the temporary folder they would become
        // absolute paths to an existing folder, and the rows would no longer test an absent or a
        // relative one.
        const auto path = [this](const QString& name) { return name.isEmpty() || name == u'.' ? name : Folder(name); };
        WriteValue(s_lastProjectFolder, path(last));
        if (!documents)
            QVERIFY(QDir(m_documents).removeRecursively());
        const QString start = CFileDialogFolders::StartFolder(g_utilFuncs, CFileDialogFolders::Projects, path(usual));
        // "documents" and "home" are markers for real folders; other names lie in the temporary
        // folder, as "usual" does.
        const QString wanted = expected == QLatin1String("documents") ? m_documents
                               : expected == QLatin1String("home")    ? QDir::homePath()
                                                                      : Folder(expected);
        QCOMPARE(start, wanted);
        QVERIFY(start != m_working);
    }

    // Each kind keeps its own folder: a report saved elsewhere does not move
    // where the projects open.
    void eachKindRemembersTheFolderOfTheChosenFile()
    {
        const QString projects = Folder(QStringLiteral("last"));
        const QString reports = Folder(QStringLiteral("usual"));
        // Remember takes the path of the chosen file and keeps its folder. Neither file exists on
        // disk, so the folder has to come from the text of the path.
        CFileDialogFolders::Remember(g_utilFuncs, CFileDialogFolders::Projects, projects + "/Plan.tovrin");
        CFileDialogFolders::Remember(g_utilFuncs, CFileDialogFolders::Reports, reports + "/Spending.rtf");
        QCOMPARE(CFileDialogFolders::StartFolder(g_utilFuncs, CFileDialogFolders::Projects), projects);
        QCOMPARE(CFileDialogFolders::StartFolder(g_utilFuncs, CFileDialogFolders::Reports), reports);
        // No usual folder is passed and this test remembers none for exchange files, so the search
        // goes on to the documents folder.
        QCOMPARE(CFileDialogFolders::StartFolder(g_utilFuncs, CFileDialogFolders::ExchangeFiles), m_documents);
        // A name without a folder tells nothing about where it lies.
        CFileDialogFolders::Remember(g_utilFuncs, CFileDialogFolders::Projects, QStringLiteral("Plan.tovrin"));
        QCOMPARE(ReadValue(s_lastProjectFolder), projects);
    }

    void theDialogOpensOnAnAbsolutePath_data()
    {
        QTest::addColumn<QString>("startFolder");
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a name in the start folder") << "last"
                                                    << "Plan.rtf"
                                                    << "last/Plan.rtf";
        // A pattern such as "*.tovrin" is no file name, so the expected path is the bare folder
        // without the pattern at its end.
        QTest::newRow("only the kind of file") << "last"
                                               << "*.tovrin"
                                               << "last";
        QTest::newRow("nothing proposed") << "last"
                                          << ""
                                          << "last";
        // A proposal with a folder of its own wins over the start folder: "last" is given, yet the
        // dialog opens in "usual".
        QTest::newRow("a whole path") << "last"
                                      << "<usual>/Plan.tovrin"
                                      << "usual/Plan.tovrin";
        QTest::newRow("a name, no start folder") << ""
                                                 << "Plan.rtf"
                                                 << "<documents>/Plan.rtf";
        QTest::newRow("no start folder, only the kind") << ""
                                                        << "*.qif"
                                                        << "<documents>";
        QTest::newRow("a relative start folder") << "."
                                                 << "Plan.qif"
                                                 << "<documents>/Plan.qif";
    }
    void theDialogOpensOnAnAbsolutePath()
    {
        QFETCH(QString, startFolder);
        QFETCH(QString, proposed);
        QFETCH(QString, expected);
        // Placeholders are replaced first, which makes the text absolute and lets it through as it
        // is. A plain "last/Plan.rtf" is placed in the temporary folder, while empty and "." stay
        // as they are.
        const auto resolve = [this](QString text) {
            text.replace(QStringLiteral("<documents>"), m_documents);
            text.replace(QStringLiteral("<usual>"), Folder(QStringLiteral("usual")));
            return text.isEmpty() || QDir::isAbsolutePath(text) || text == u'.' ? text : Folder(text);
        };
        CFileDialogRequest request;
        request.strStartFolder = resolve(startFolder);
        // A bare name or pattern must reach StartPath unresolved. Resolved, "Plan.rtf" would
        // already be an absolute path and the joining with the start folder would go untested.
        request.strProposedPath = proposed.contains(u'<') ? resolve(proposed) : proposed;
        QCOMPARE(CFileDialogFolders::StartPath(g_utilFuncs, request), resolve(expected));
    }
};

QTEST_GUILESS_MAIN(tst_FileDialogFolders)
#include "tst_FileDialogFolders.moc"
