// Start-up and shut-down of the program on a 1280 x 1024 screen: the
// remembered defaults, the data folders, the first project, the window's
// placement and the splitters' sizes, the per-run folder.
#include "AppTestTools.h"

#include "app/CMainFrame.h"
#include "core/RegistryDefaults.h"
#include "document/CTovrinDoc.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>

namespace {

// Every value the start-up or the frame writes, so each case starts afresh.
void ForgetEverything()
{
    CRegistryStore& store = CRegistryStore::Global();
    for (int n = 1000; n <= 1050; ++n)
        store.Remove(CRegistryStore::ProductKey(), QString::number(n));
    for (int n = 1; n <= 7; ++n)
        store.Remove(CRegistryStore::ProductKey() + QStringLiteral("\\Recent File List"), QStringLiteral("File%1").arg(n));
    QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Corvane Tovrin"))
        .removeRecursively();
}

QString Documents()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

} // namespace

class tst_AppStartup : public QObject
{
    Q_OBJECT

    std::unique_ptr<CTestApp> m_pApp;

    CMainFrame& Frame() { return *m_pApp->GetMainWnd(); }

    void Start()
    {
        m_pApp = std::make_unique<CTestApp>();
        QVERIFY(m_pApp->InitInstance({}));
        QVERIFY(m_pApp->GetMainWnd());
    }
    void CloseAndExit()
    {
        if (m_pApp && m_pApp->GetMainWnd())
            m_pApp->GetMainWnd()->close();
        if (m_pApp)
            m_pApp->ExitInstance();
        m_pApp.reset();
    }

private slots:
    void init() { ForgetEverything(); }
    void cleanup() { CloseAndExit(); }

    void firstStartWritesEveryDefaultAndMakesAProject()
    {
        Start();
        for (const char* name : {"1000", "1002", "1003", "1007", "1008", "1009", "1010", "1011", "1012", "1017", "1018",
                                 "1019", "1035", "1036", "1020", "1021", "1022", "1030", "1034", "1041", "1037",
                                 "1040", "1045", "1050"})
            QVERIFY2(CRegistryStore::Global().Read(CRegistryStore::ProductKey(), QLatin1String(name)).has_value(),
                     name);
        QCOMPARE(ReadValue("1007"), QStringLiteral("en"));

        const QString base = QDir(Documents()).filePath(QStringLiteral("Corvane Tovrin"));
        const QList<QPair<QString, QString>> folders = {{"1008", base},
                                                        {"1009", base + "/My Plans"},
                                                        {"1010", base + "/Software Update"},
                                                        {"1011", base + "/Settings"},
                                                        {"1041", base + "/Backup"}};
        for (const auto& [name, path] : folders) {
            QCOMPARE(QDir::cleanPath(ReadValue(name)), QDir::cleanPath(path));
            QVERIFY2(QFileInfo(path).isDir(), qPrintable(path));
        }

        // A new project, saved in the projects folder.
        const QString project = m_pApp->GetDocument()->GetProjectPath();
        QCOMPARE(QFileInfo(project).absolutePath(), QDir::cleanPath(base + "/My Plans"));
        QTRY_VERIFY(QFileInfo(project).isFile());
        QVERIFY(QFile(project).open(QIODevice::ReadOnly));

        // The window fills the screen less 30 pixels on every side.
        QCOMPARE(Frame().frameGeometry(), QRect(30, 30, 1280 - 60, 1024 - 60));
        QVERIFY(!Frame().isMaximized());
        QVERIFY(Frame().isVisible());
        QVERIFY(!m_pApp->m_pSplash->isVisible());
    }

    void perRunFolderIsNamedByDigestAndGoesAtExit()
    {
        Start();
        const QString folder = m_pApp->m_strSessionFolder;
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(QFileInfo(folder).fileName()).hasMatch());
        QCOMPARE(QFileInfo(QFileInfo(folder).absolutePath()).fileName(), QStringLiteral("Corvane"));
        QVERIFY(QFileInfo(folder).isDir());
        QVERIFY(QFile(folder + "/theme.tmp").open(QIODevice::WriteOnly));
        CloseAndExit();
        QVERIFY(!QFileInfo(folder).exists());

        // A sub-folder keeps the folder (its files still go).
        Start();
        const QString second = m_pApp->m_strSessionFolder;
        QVERIFY(QDir().mkpath(second + "/inner"));
        QVERIFY(QFile(second + "/file.tmp").open(QIODevice::WriteOnly));
        CloseAndExit();
        QVERIFY(QFileInfo(second + "/inner").isDir());
        QVERIFY(!QFileInfo(second + "/file.tmp").exists());
        QDir(second).removeRecursively();
    }

    void defaultLayout()
    {
        Start();
        QCOMPARE(Frame().GetSplitter()->sizes().first(), 180);
        const QList<int> rows = Frame().GetLeftSplitter()->sizes();
        QCOMPARE(rows.mid(0, 3), QList<int>({70, 140, 210}));
        // The day summary takes what the other rows leave.
        QVERIFY(rows[3] > 0);
        QCOMPARE(Frame().GetRightSplitter()->sizes().first(), 28);
        QCOMPARE(Frame().GetPane(CMainFrame::PanelTopView)->height(), 28);
        QVERIFY(!Frame().GetStatusBar()->isVisible());
    }

    void storedLayoutValues_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("splitter"); // 0 the columns, 1 the left rows
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("expected");
        QTest::newRow("width 151 kept") << "1030" << "151" << 0 << 0 << 151;
        QTest::newRow("width 150 reads 180") << "1030" << "150" << 0 << 0 << 180;
        QTest::newRow("width 300") << "1030" << "300" << 0 << 0 << 300;
        QTest::newRow("row 0 31 kept") << "1022" << "31" << 1 << 0 << 31;
        QTest::newRow("row 0 30 reads 70") << "1022" << "30" << 1 << 0 << 70;
        QTest::newRow("row 1 text reads 140") << "1024" << "abc" << 1 << 1 << 140;
        QTest::newRow("row 2 250") << "1026" << "250" << 1 << 2 << 250;
    }
    void storedLayoutValues()
    {
        QFETCH(QString, name);
        QFETCH(QString, stored);
        QFETCH(int, splitter);
        QFETCH(int, index);
        QFETCH(int, expected);
        WriteValue(name, stored);
        Start();
        QSplitter* pSplitter = splitter == 0 ? Frame().GetSplitter() : Frame().GetLeftSplitter();
        QCOMPARE(pSplitter->sizes().at(index), expected);
    }

    void draggedSplittersAreStoredAtClose()
    {
        Start();
        QSplitter* pLeft = Frame().GetLeftSplitter();
        QSplitter* pColumns = Frame().GetSplitter();
        // Drag the bar under the date panel 40 pixels down and the bar
        // between the columns 60 pixels right.
        auto drag = [](QSplitter* pSplitter, int handle, QPoint by) {
            QWidget* pHandle = pSplitter->handle(handle);
            const QPoint centre = pHandle->rect().center();
            QTest::mousePress(pHandle, Qt::LeftButton, Qt::NoModifier, centre);
            QTest::mouseMove(pHandle, centre + by);
            QTest::mouseRelease(pHandle, Qt::LeftButton, Qt::NoModifier, centre + by);
        };
        drag(pLeft, 1, QPoint(0, 40));
        drag(pColumns, 1, QPoint(60, 0));
        const QList<int> rows = pLeft->sizes();
        const int width = pColumns->sizes().first();
        QCOMPARE(rows[0], 110);
        QCOMPARE(width, 240);
        CloseAndExit();
        QCOMPARE(ReadValue("1022"), QString::number(rows[0]));
        QCOMPARE(ReadValue("1024"), QString::number(rows[1]));
        QCOMPARE(ReadValue("1026"), QString::number(rows[2]));
        QCOMPARE(ReadValue("1028"), QString::number(rows[3]));
        QCOMPARE(ReadValue("1030"), QString::number(width));
        for (const char* minimum : {"1023", "1025", "1027", "1029"})
            QCOMPARE(ReadValue(QLatin1String(minimum)), QStringLiteral("25"));

        // The next start restores them.
        Start();
        QCOMPARE(Frame().GetLeftSplitter()->sizes().first(), 110);
        QCOMPARE(Frame().GetSplitter()->sizes().first(), 240);
    }

    void startCloseTwiceKeepsTheWindowValues()
    {
        Start();
        CloseAndExit();
        QStringList first;
        for (const char* name : {"1018", "1019", "1035", "1036"})
            first << ReadValue(QLatin1String(name));
        QCOMPARE(first, QStringList({"1220", "964", "30", "30"}));
        Start();
        CloseAndExit();
        QStringList second;
        for (const char* name : {"1018", "1019", "1035", "1036"})
            second << ReadValue(QLatin1String(name));
        QCOMPARE(second, first);
        QCOMPARE(ReadValue("1021"), QStringLiteral("n"));
    }

    void storedWindowValues_data()
    {
        QTest::addColumn<QStringList>("values"); // name, text, name, text...
        QTest::addColumn<QRect>("expected");
        QTest::newRow("negative width reads 600")
            << QStringList({"1018", "-5", "1019", "400", "1035", "10", "1036", "20"}) << QRect(10, 20, 600, 400);
        QTest::newRow("negative top reads 0")
            << QStringList({"1018", "700", "1019", "500", "1035", "15", "1036", "-20"}) << QRect(15, 0, 700, 500);
        QTest::newRow("negative left kept")
            << QStringList({"1018", "700", "1019", "500", "1035", "-8", "1036", "5"}) << QRect(-8, 5, 700, 500);
        QTest::newRow("restored rectangle wins")
            << QStringList({"1018", "700", "1019", "500", "1035", "1", "1036", "2", "1037", "100", "1038", "50",
                            "1039", "900", "1040", "650"})
            << QRect(100, 50, 800, 600);
        QTest::newRow("right 0 keeps the size")
            << QStringList({"1018", "700", "1019", "500", "1035", "1", "1036", "2", "1037", "100", "1038", "50",
                            "1039", "0", "1040", "650"})
            << QRect(1, 2, 700, 500);
        QTest::newRow("bottom 0 keeps the size")
            << QStringList({"1018", "700", "1019", "500", "1035", "1", "1036", "2", "1037", "100", "1038", "50",
                            "1039", "900", "1040", "0"})
            << QRect(1, 2, 700, 500);
    }
    void storedWindowValues()
    {
        QFETCH(QStringList, values);
        QFETCH(QRect, expected);
        for (int i = 0; i + 1 < values.size(); i += 2)
            WriteValue(values[i], values[i + 1]);
        Start();
        QCOMPARE(Frame().frameGeometry(), expected);
    }

    void maximisedStateIsRestored()
    {
        WriteValue("1021", "y");
        Start();
        QVERIFY(Frame().isMaximized());
        CloseAndExit();
        QCOMPARE(ReadValue("1021"), QStringLiteral("y"));
    }

    void folderValuesAreKeptOnlyWithTheOlderSettingsFiles()
    {
        const QString own = QDir::temp().filePath(QStringLiteral("own-folders"));
        const QStringList names = {"1008", "1009", "1010", "1011", "1041"};
        for (const QString& name : names)
            WriteValue(name, own + "/" + name);
        Start();
        // Without the three older files every value goes back to its default.
        QCOMPARE(QDir::cleanPath(ReadValue("1009")), QDir::cleanPath(Documents() + "/Corvane Tovrin/My Plans"));
        CloseAndExit();

        for (const QString& name : names)
            WriteValue(name, own + "/" + name);
        QVERIFY(QDir().mkpath(own + "/1011"));
        for (const char* file : {"General.settings", "International.settings", "Network.settings"})
            QVERIFY(QFile(own + "/1011/" + QLatin1String(file)).open(QIODevice::WriteOnly));
        Start();
        QCOMPARE(ReadValue("1009"), own + "/1009");
        QVERIFY(QFileInfo(own + "/1009").isDir());
        QVERIFY(QFileInfo(own + "/1010").isDir());
        QDir(own).removeRecursively();
    }

    void projectOnTheCommandLineIsOpened()
    {
        Start();
        const QString first = m_pApp->GetDocument()->GetProjectPath();
        QTRY_VERIFY(QFileInfo(first).isFile());
        CloseAndExit();
        const QString copy = QDir::temp().filePath(QStringLiteral("Given.tovrin"));
        QFile::remove(copy);
        QVERIFY(QFile::copy(first, copy));
        m_pApp = std::make_unique<CTestApp>();
        QVERIFY(m_pApp->InitInstance({copy}));
        QCOMPARE(m_pApp->GetDocument()->GetProjectPath(), copy);
        QCOMPARE(m_pApp->GetRecentFileList().GetFiles().first(), copy);
    }
};

CT_APP_TEST_MAIN(tst_AppStartup, 1280, 1024)
#include "tst_AppStartup.moc"
