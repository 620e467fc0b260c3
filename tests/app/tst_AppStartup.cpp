// Start-up and shut-down of the program on a 1280 x 1024 screen: the
// remembered defaults, the data folders, the first project, the window's
// placement and the splitters' sizes, the per-run folder.
#include "AppTestTools.h"

#include "app/CGridPrinting.h"
#include "app/CMainFrame.h"
#include "app/CMainView.h"
#include "app/CPanelAccounts.h"
#include "app/CSplashWindow.h"
#include "document/CTovrinDoc.h"
#include "model/CAccount.h"
#include "model/CProject.h"
#include "resources/pictures/CPictures.h"
#include "platform/CRunFolder.h"

#include <QAbstractScrollArea>
#include <QDirIterator>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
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

// A remembered value as the file holds it, not as the running store has it:
// read as text, because every QSettings of the process on the same file
// shares the changes not written yet.
QString FileValue(const char* name)
{
    QFile file(CRegistryStore::Global().FilePath());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QRegularExpression line(QStringLiteral("(^|\\\\)%1=(.*)$").arg(QLatin1String(name)),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(QString::fromUtf8(file.readAll()));
    return match.hasMatch() ? match.captured(2).trimmed() : QString();
}

QString Documents()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// The printer a command-line print gets: a PDF file in place of the
// printer it names.
class CPdfPrinterDialogs : public CPrintDialogs
{
public:
    bool ChoosePrinter(QPrinter& printer, const QString& printerName) override
    {
        names << printerName;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return true;
    }
    QString path;
    QStringList names;
};

QString RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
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
    // Accounts "Account 500", "Account 501"... in the first one's currency,
    // up to the count given.
    static bool AddAccounts(CTovrinDoc& doc, size_t count)
    {
        const QString currency = doc.m_accounts.front().m_strCurrencyCode;
        for (int id = 500; doc.m_accounts.size() < count; ++id) {
            CAccount account;
            account.m_nId = id;
            account.m_strName = QStringLiteral("Account %1").arg(id);
            account.m_strCurrencyCode = currency;
            QString undo, redo;
            if (!doc.GetManager().InsertAccount(account, doc.m_accounts, *doc.m_pProject, undo, redo, true))
                return false;
        }
        return true;
    }
    // What the accounts dialog and an import tell the panes at their end.
    static void AccountsChanged(CTovrinDoc& doc)
    {
        doc.m_updateViews.SetAll();
        doc.m_updateViews.m_nAccountsChanged = 1;
        doc.m_updateViews.m_nHint = CUpdateViews::HintDataChanged;
        doc.UpdateAllViews(nullptr, 0);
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

    // The values the start writes reach the file right after the grid's
    // first paint; a start that ends before any paint has them there by
    // the time it has ended.
    void theStartsValuesReachTheFile_data()
    {
        QTest::addColumn<bool>("painted");
        QTest::newRow("after the first paint") << true;
        QTest::newRow("ended before a paint") << false;
    }
    void theStartsValuesReachTheFile()
    {
        QFETCH(bool, painted);
        QVERIFY(FileValue("1007").isEmpty());
        Start();
        if (painted) {
            const auto* pGrid = dynamic_cast<CMainView*>(Frame().GetPane(CMainFrame::MainView));
            QVERIFY(pGrid);
            QTRY_VERIFY(pGrid->IsFirstPaintDone());
            // What the paint queued, and nothing that waits for a timer.
            QCoreApplication::processEvents();
        } else {
            m_pApp->ExitInstance();
        }
        QCOMPARE(FileValue("1007"), QStringLiteral("en"));
        QCOMPARE(QDir::cleanPath(FileValue("1009")),
                 QDir::cleanPath(QDir(Documents()).filePath(QStringLiteral("Corvane Tovrin/My Plans"))));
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

    // Each start has a folder of its own, inside its run's folder: what a
    // killed run leaves there goes with that run's other files at the next
    // start.
    void eachStartHasAFolderOfItsOwnInsideItsRun()
    {
        Start();
        const QString first = m_pApp->m_strSessionFolder;
        QVERIFY(!first.isEmpty());
        const QString run = CRunFolder::PathIn(g_utilFuncs.GetSpecialFolder(3));
        QVERIFY(!run.isEmpty());
        QCOMPARE(QFileInfo(QFileInfo(first).absolutePath()).absolutePath(), run);
        CloseAndExit();
        Start();
        QVERIFY(m_pApp->m_strSessionFolder != first);
        QCOMPARE(QFileInfo(QFileInfo(m_pApp->m_strSessionFolder).absolutePath()).absolutePath(), run);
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

    // "--print FILE" and "--print-to PRINTER FILE": the file's month on one
    // page of the printer, no window on the screen, and the program ends.
    void printingFromTheCommandLine_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("printer");
        QTest::newRow("default printer") << QStringList{QStringLiteral("--print")} << QString();
        QTest::newRow("named printer") << QStringList{QStringLiteral("--print-to"), QStringLiteral("Office Laser")}
                                       << QStringLiteral("Office Laser");
    }
    void printingFromTheCommandLine()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, printer);
        Start();
        const QString first = m_pApp->GetDocument()->GetProjectPath();
        QTRY_VERIFY(QFileInfo(first).isFile());
        CloseAndExit();
        const QString copy = QDir::temp().filePath(QStringLiteral("Printed.tovrin"));
        QFile::remove(copy);
        QVERIFY(QFile::copy(first, copy));

        CPdfPrinterDialogs dialogs;
        dialogs.path = QDir::temp().filePath(QStringLiteral("printed.pdf"));
        QFile::remove(dialogs.path);
        CPrintDialogs::Set(&dialogs);
        const auto restore = qScopeGuard([] { CPrintDialogs::Set(nullptr); });
        m_pApp = std::make_unique<CTestApp>();
        QVERIFY(!m_pApp->InitInstance(options + QStringList{copy}));
        QCOMPARE(dialogs.names, QStringList{printer});
        QCOMPARE(m_pApp->GetDocument()->GetProjectPath(), copy);
        const QString month = g_utilFuncs.FormatMonthYear(m_pApp->GetDocument()->m_nYear,
                                                          m_pApp->GetDocument()->m_nMonth);
        QVERIFY(!Frame().isVisible() || Frame().testAttribute(Qt::WA_DontShowOnScreen));
        QVERIFY(m_pApp->pMessages->texts.isEmpty());
        QCOMPARE(m_pApp->ExitInstance(), 0);
        m_pApp.reset();
        QVERIFY(RunTool(QStringLiteral("pdfinfo"), {dialogs.path}).contains(QRegularExpression("Pages:\\s+1\\n")));
        QVERIFY(RunTool(QStringLiteral("pdftotext"), {dialogs.path, QStringLiteral("-")}).contains(month));

        // A file that does not open prints nothing, and the program says so
        // by its exit code.
        dialogs.names.clear();
        m_pApp = std::make_unique<CTestApp>();
        QVERIFY(!m_pApp->InitInstance(options + QStringList{QDir::temp().filePath(QStringLiteral("Missing.tovrin"))}));
        QVERIFY(dialogs.names.isEmpty());
        QCOMPARE(m_pApp->ExitInstance(), 1);
        m_pApp.reset();
    }

    // The start-up shows the splash and works on without an event loop:
    // the picture is on the screen as soon as the window is shown.
    void splashIsOnTheScreenAtOnce()
    {
        CSplashWindow splash;
        splash.ShowCentred();
        const QRect at = splash.geometry();
        const QImage onScreen = QGuiApplication::primaryScreen()
                                    ->grabWindow(0, at.x(), at.y(), at.width(), at.height())
                                    .toImage()
                                    .convertToFormat(QImage::Format_RGB32);
        QCOMPARE(onScreen, LoadPicture(291).convertToFormat(QImage::Format_RGB32));
    }

    // The accounts pane asks for 20 pixels a row and 35 at the start: with
    // 20 accounts it is 435 high, whatever row heights were remembered.
    void theAccountsPaneTakesItsIdealHeightAtStart()
    {
        Start();
        CTovrinDoc& doc = *m_pApp->GetDocument();
        QVERIFY(!doc.m_accounts.empty());
        QVERIFY(AddAccounts(doc, 20));
        QVERIFY(doc.SaveNow());
        const QString path = doc.GetProjectPath();
        CloseAndExit();

        WriteValue("1024", QStringLiteral("140"));
        m_pApp = std::make_unique<CTestApp>();
        QVERIFY(m_pApp->InitInstance({path}));
        QVERIFY(QTest::qWaitForWindowExposed(&Frame()));
        QCOMPARE(m_pApp->GetDocument()->m_accounts.size(), size_t(20));
        QWidget* pPane = Frame().GetPane(CMainFrame::PanelAccounts);
        QCOMPARE(pPane->height(), 20 * 20 + 35);
    }

    // Accounts added or deleted while the program runs (the accounts
    // dialog, an import) give the pane a row each or take it back, as at the
    // start: no scroll bar while the column has room, the total's figure
    // whole.
    void theAccountsPaneFollowsTheNumberOfAccounts()
    {
        Start();
        QVERIFY(QTest::qWaitForWindowExposed(&Frame()));
        CTovrinDoc& doc = *m_pApp->GetDocument();
        auto* pPane = dynamic_cast<CPanelAccounts*>(Frame().GetPane(CMainFrame::PanelAccounts));
        QVERIFY(pPane);
        auto* pList = pPane->findChild<QAbstractScrollArea*>();
        QVERIFY(pList);
        QCOMPARE(pPane->height(), CPanelAccounts::IdealHeight(int(doc.m_accounts.size())));
        QVERIFY(AddAccounts(doc, 6));
        AccountsChanged(doc);
        QTRY_COMPARE(pPane->height(), CPanelAccounts::IdealHeight(6));
        QTRY_VERIFY(!pList->verticalScrollBar()->isVisible());

        for (int id : {500, 501, 502}) {
            QString undo, redo;
            doc.GetManager().DeleteAccount(id, doc.m_accounts, undo, redo);
        }
        AccountsChanged(doc);
        QTRY_COMPARE(pPane->height(), CPanelAccounts::IdealHeight(3));
        QTRY_VERIFY(!pList->verticalScrollBar()->isVisible());
    }

    // A file named relative to the folder the program starts in is kept by
    // its whole path: the next start from elsewhere opens the same file.
    void aRelativeFileOnTheCommandLineIsKeptWhole()
    {
        Start();
        const QString first = m_pApp->GetDocument()->GetProjectPath();
        QTRY_VERIFY(QFileInfo(first).isFile());
        CloseAndExit();
        const QString folder = QDir::temp().filePath(QStringLiteral("relative start"));
        QDir().mkpath(folder);
        const QString copy = QDir(folder).filePath(QStringLiteral("Given.tovrin"));
        QFile::remove(copy);
        QVERIFY(QFile::copy(first, copy));
        const QString before = QDir::currentPath();
        const auto back = qScopeGuard([&] { QDir::setCurrent(before); });
        QVERIFY(QDir::setCurrent(folder));
        m_pApp = std::make_unique<CTestApp>();
        QVERIFY(m_pApp->InitInstance({QStringLiteral("Given.tovrin")}));
        QCOMPARE(m_pApp->GetDocument()->GetProjectPath(), copy);
        QCOMPARE(m_pApp->GetRecentFileList().GetFiles().first(), copy);
        QCOMPARE(ReadValue("1002"), copy);
    }
};

CT_APP_TEST_MAIN(tst_AppStartup, 1280, 1024)
#include "tst_AppStartup.moc"
