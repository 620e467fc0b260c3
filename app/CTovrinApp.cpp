#include "app/CTovrinApp.h"

#include "app/AppIds.h"
#include "app/CAboutDlg.h"
#include "app/CAppDialogFactory.h"
#include "app/CAppMessageBox.h"
#include "app/CAppUiServices.h"
#include "app/CCommandActions.h"
#include "app/CDesktopUrlOpener.h"
#include "app/CGridPrinting.h"
#include "app/CMainFrame.h"
#include "app/CMainView.h"
#include "app/CSplashWindow.h"
#include "controls/CScreenFit.h"
#include "controls/CTextWarmUp.h"
#include "controls/CTypeAhead.h"
#include "core/BackgroundWork.h"
#include "core/CCvMd5.h"
#include "core/CLanguage.h"
#include "core/CLanguageResources.h"
#include "core/CSettingsFile.h"
#include "core/CUtilFuncs.h"
#include "core/RegistryDefaults.h"
#include "document/CTovrinDoc.h"
#include "core/CSystemInfo.h"
#include "online/CStartupRequest.h"
#include "online/CWebService.h"
#include "platform/CFolders.h"
#include "platform/CMessageBox.h"
#include "platform/CRegistryStore.h"
#include "platform/CRunFolder.h"
#include "platform/CUrlOpener.h"
#include "platform/CViewBase.h"

#include <QDateTime>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QPrinter>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QScreen>
#include <QTimer>
#include <QTranslator>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <utility>

namespace {

CTovrinApp* s_pInstance = nullptr;

// The languages: the code remembered in "1007" and the text table.
struct CLanguageChoice
{
    const char* code;
    void (*select)(CLanguage&);
    // The locale of Qt's own translations (its print, preview and file
    // dialogs).
    const char* qtLocale;
};
// Plain functions rather than pointers to the virtual members: the
// sanitizer build called the first entry's member for every index.
const CLanguageChoice s_languages[] = {
    {"en", [](CLanguage& l) { l.SetEnglish(); }, "en"},
    {"de", [](CLanguage& l) { l.SetGerman(); }, "de"},
    {"pt-br", [](CLanguage& l) { l.SetPortuguese(); }, "pt_BR"},
    {"es", [](CLanguage& l) { l.SetSpanish(); }, "es"},
    {"ru", [](CLanguage& l) { l.SetRussian(); }, "ru"},
};

// The data folders: remembered value and folder below the data folder
// ("1008" is the data folder itself).
struct CDataFolder
{
    const char* value;
    const char* subFolder;
};
const CDataFolder s_dataFolders[] = {
    {"1009", "My Plans"}, {"1010", "Software Update"}, {"1011", "Settings"}, {"1041", "Backup"},
};
const char* const s_olderSettingsFiles[] = {"General.settings", "International.settings", "Network.settings"};

// The window's size, position and state at start.
constexpr int kNegativeSizeReadsAs = 600;
constexpr int kWideDesktop = 1000;
constexpr int kDesktopMargin = 30;

QString ProductKey()
{
    return CRegistryStore::ProductKey();
}

QString ReadValue(const char* name)
{
    return g_utilFuncs.RegReadString(true, ProductKey(), QLatin1String(name));
}

void WriteValue(const char* name, const QString& text)
{
    g_utilFuncs.RegWriteString(true, ProductKey(), QLatin1String(name), text);
}

int ReadNumber(const char* name)
{
    return CMainFrame::ReadLayoutValue(name);
}

// The screens as the support report describes them: the main screen's size
// in pixels and its mode, and one line per screen.
CSystemInfo::Display DescribeDisplay()
{
    CSystemInfo::Display display;
    const QScreen* pPrimary = QGuiApplication::primaryScreen();
    if (!pPrimary)
        return display;
    const QSize pixels = pPrimary->geometry().size() * pPrimary->devicePixelRatio();
    display.width = pixels.width();
    display.height = pixels.height();
    display.bitsPerPixel = pPrimary->depth();
    display.refreshHz = qRound(pPrimary->refreshRate());
    for (const QScreen* pScreen : QGuiApplication::screens()) {
        const QString model = QStringList{pScreen->manufacturer(), pScreen->model()}.join(u' ').trimmed();
        display.devices << (model.isEmpty() ? pScreen->name() : model + QStringLiteral(" (") + pScreen->name() + u')');
    }
    return display;
}

} // namespace

CTovrinApp::CTovrinApp()
{
    s_pInstance = this;
    MapAppCommands();
}

CTovrinApp::~CTovrinApp()
{
    if (m_pMainWnd || m_pDocument)
        ExitInstance();
    if (s_pInstance == this)
        s_pInstance = nullptr;
}

CTovrinApp* CTovrinApp::Instance()
{
    return s_pInstance;
}

QString CTovrinApp::WebAddress()
{
    const QUrl url(ReadValue("WebSite").trimmed());
    if (url.isValid() && (url.scheme() == u"https" || url.scheme() == u"http") && !url.host().isEmpty())
        return url.toString();
    return QLatin1String(kDefaultWebAddress);
}

bool CTovrinApp::HandOverPendingUpdate()
{
    return false;
}

void CTovrinApp::StartUpdateThread()
{
    CStartupRequest::CInput input;
    input.strBaseUrl = CWebService::BaseUrl(g_utilFuncs);
    if (input.strBaseUrl.isEmpty())
        return;
    input.strVersion = QLatin1String(kVersion);
    input.proxy = m_settings.GetProxySettings();
    m_pStartupRequest = std::make_unique<CStartupRequest>(g_utilFuncs);
    m_pStartupRequest->Start(input);
}

bool CTovrinApp::InitInstance(const QStringList& arguments)
{
    if (HandOverPendingUpdate())
        return false;
    std::srand(unsigned(std::time(nullptr)));

    // Every dialog keeps to the screen, also on a small one.
    CScreenFit::Install();
    // Keys typed while a dialog opens reach it.
    CTypeAhead::Install();
    m_pSplash = std::make_unique<CSplashWindow>();
    m_pSplash->ShowCentred();
    CSystemInfo::SetDisplay(DescribeDisplay());

    // The start writes many remembered values (the defaults, the folders,
    // the last project, the language): they reach the file together, once,
    // just after the window's first paint, which a person waits for and
    // the two synced writes of the file would only delay. A start that ends
    // without that paint writes them at once; the program's end writes
    // them before anything else (ExitInstance).
    m_pStartValues = std::make_unique<CRegistryStore::CBatch>(CRegistryStore::Global());
    auto writeStartValues = qScopeGuard([this] { WriteStartValues(); });
    g_language.SetEnglish();
    LoadSettings();
    StartUpdateThread();
    InitFolders();
    RegistryDefaults::WriteAll(g_utilFuncs, CFolders::InstallFolder());
    CreateSessionFolder();

    // The file named on the command line, made absolute: the recent-file
    // list and the last project keep it for starts from other folders.
    m_commandLine = CCommandLine::Parse(arguments, QDir::currentPath());
    m_strCmdLineFile = m_commandLine.strFile;
    m_recentFiles.ReadList();

    // What the open starts in the background waits for the window's first
    // paint (the grid's paint lets it go), unless the start ends without
    // one; the limit of that wait counts from the show.
    BackgroundWork::HoldUntilShown();
    auto releaseHeldWork = qScopeGuard([] { BackgroundWork::Release(); });
    if (!ProcessShellCommand())
        return false;

    // The English file is the program's own resources; then the language
    // the user chose last, applied whole. The frame was made with the
    // English file, which is read again only when the open switched to
    // another language since.
    if (m_strLanguageFile != LanguageFilePath(0))
        LoadLanguageFile(0);
    m_nLanguageShown = -1;
    ApplyStoredLanguage();

    // The splash window goes as the main window appears.
    if (m_pSplash)
        m_pSplash->hide();
    if (m_commandLine.print != CCommandLine::Print::None) {
        // The desktop's print commands: the file's month goes to the printer
        // and the program ends without showing its window.
        m_nExitCode = PrintFromCommandLine() ? 0 : 1;
        return false;
    }
    // The held work waits for the paint from here at most so long, however
    // long the open took.
    BackgroundWork::StartHoldLimit();
    RestoreWindowPlacement(*m_pMainWnd);
    releaseHeldWork.dismiss();
    auto* pGrid = dynamic_cast<CMainView*>(m_pMainWnd->GetPane(CMainFrame::MainView));
    if (pGrid && !pGrid->IsFirstPaintDone()) {
        pGrid->SetAfterFirstPaint([this] { WriteStartValues(); });
        // A window that is never painted (hidden at once, covered) still
        // has them written soon.
        QTimer::singleShot(BackgroundWork::kHoldLimitMs, m_pMainWnd.get(), [this] { WriteStartValues(); });
        writeStartValues.dismiss();
    }
    return true;
}

void CTovrinApp::WriteStartValues()
{
    m_pStartValues.reset();
}

bool CTovrinApp::PrintFromCommandLine()
{
    auto* pGrid = dynamic_cast<CMainView*>(m_pMainWnd->GetPane(CMainFrame::MainView));
    // Only the file asked for is printed, never the new project that stands
    // in for a file that did not open.
    if (!pGrid || m_pDocument->GetProjectPath() != m_commandLine.strFile)
        return false;
    // Laid out at its remembered size, as the window would show it, but
    // never on the screen.
    m_pMainWnd->setAttribute(Qt::WA_DontShowOnScreen, true);
    RestoreWindowPlacement(*m_pMainWnd);
    QPrinter& printer = ProgramPrinter();
    if (!CPrintDialogs::Get().ChoosePrinter(printer, m_commandLine.strPrinter))
        return false;
    return pGrid->PrintOn(printer);
}

void CTovrinApp::LoadSettings()
{
    CSettingsFile::Read(m_settings);
}

void CTovrinApp::InitFolders()
{
    const QString documents = g_utilFuncs.GetSpecialFolder(1);
    QString values[5];
    const char* const names[5] = {"1008", "1009", "1010", "1011", "1041"};
    bool allSet = true;
    for (int i = 0; i < 5; ++i) {
        values[i] = ReadValue(names[i]);
        // A value that begins with one backslash (a network share) gets a
        // second one.
        if (values[i].startsWith(u'\\'))
            values[i].prepend(u'\\');
        allSet = allSet && !values[i].isEmpty();
    }
    bool olderFiles = true;
    for (const char* file : s_olderSettingsFiles)
        olderFiles = olderFiles && !values[3].isEmpty() && QFileInfo(QDir(values[3]).filePath(QLatin1String(file))).isFile();

    // The remembered folders survive only while the settings folder still
    // holds the older settings files (or no documents folder is known).
    if (allSet && (olderFiles || documents.isEmpty())) {
        for (int i = 0; i < 4; ++i)
            QDir().mkpath(values[i]);
        return;
    }
    if (documents.isEmpty())
        return;
    const QString base = QDir(documents).filePath(QStringLiteral("Corvane Tovrin"));
    QDir().mkpath(base);
    WriteValue("1008", base);
    for (const CDataFolder& folder : s_dataFolders) {
        const QString path = QDir(base).filePath(QLatin1String(folder.subFolder));
        QDir().mkpath(path);
        WriteValue(folder.value, path);
    }
}

void CTovrinApp::CreateSessionFolder()
{
    // 32 hexadecimal digits from the moment and a number of the system's
    // random source: two starts within one second get folders of their own.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate date = now.date();
    const QTime time = now.time();
    const quint64 r = QRandomGenerator::system()->generate64();
    const QString stamp = QString::asprintf("%d%d%d%d%d%d%llu", date.year(), date.month(), date.day(), time.hour(),
                                            time.minute(), time.second(), static_cast<unsigned long long>(r));
    CCvMd5 md5;
    const QString digits = md5.GetHash(stamp);
    m_strSessionFolder.clear();
    // Inside this run's own folder: a run that is killed leaves it behind,
    // and the next start removes it with the rest of that run's files.
    const QString run = CRunFolder::PathIn(g_utilFuncs.GetSpecialFolder(3));
    if (run.isEmpty())
        return;
    const QString parent = QDir(run).filePath(QStringLiteral("Corvane"));
    m_strSessionFolder = QDir(parent).filePath(digits);
    QDir().mkpath(m_strSessionFolder);
}

std::unique_ptr<CMessageBox> CTovrinApp::CreateMessageBox()
{
    return std::make_unique<CAppMessageBox>();
}

std::unique_ptr<CDialogFactory> CTovrinApp::CreateDialogFactory()
{
    return std::make_unique<CAppDialogFactory>();
}

std::unique_ptr<CUrlOpener> CTovrinApp::CreateUrlOpener()
{
    return std::make_unique<CDesktopUrlOpener>();
}

void CTovrinApp::RegisterSeams()
{
    m_pMessageBox = CreateMessageBox();
    m_pUrlOpener = CreateUrlOpener();
    m_pDialogFactory = CreateDialogFactory();
    m_pUiServices = std::make_unique<CAppUiServices>(*this);
    CMessageBox::Register(m_pMessageBox.get());
    CUrlOpener::Register(m_pUrlOpener.get());
    CDialogFactory::Register(m_pDialogFactory.get());
    CUiServices::Register(m_pUiServices.get());
}

void CTovrinApp::UnregisterSeams()
{
    if (&CUiServices::Current() == m_pUiServices.get())
        CUiServices::Register(nullptr);
    if (&CDialogFactory::Current() == m_pDialogFactory.get())
        CDialogFactory::Register(nullptr);
    if (&CUrlOpener::Current() == m_pUrlOpener.get())
        CUrlOpener::Register(nullptr);
    if (&CMessageBox::Current() == m_pMessageBox.get())
        CMessageBox::Register(nullptr);
}

bool CTovrinApp::ProcessShellCommand()
{
    // The seams are in place before the document exists: its constructor
    // switches the language and its first new-document step reads the
    // command-line file and may hide the splash window.
    if (!m_pUiServices)
        RegisterSeams();
    m_pDocument = std::make_unique<CTovrinDoc>(m_settings);
    // The project the first new-document step opens is unpacked while the
    // window is being made.
    m_pDocument->StartUnpacking(m_strCmdLineFile.isEmpty() ? m_pDocument->ReadLastProject() : m_strCmdLineFile);

    // Until a language file is loaded, the frame takes its menu from the
    // program's own (English) resources.
    if (m_strLanguageFile.isEmpty())
        LoadLanguageFile(0);
    m_pMainWnd = std::make_unique<CMainFrame>(m_pDocument.get());
    // The title shows the project; every project shown joins the recent files.
    m_pDocument->SetTitleObserver([this](const QString& title) {
        if (!m_pMainWnd)
            return;
        m_pMainWnd->ShowTitle(title);
        AddToRecentFileList(m_pDocument->GetProjectPath());
    });
    m_pMainWnd->SetRecentFilesSource([this] { return m_recentFiles.GetFiles(); });
    SetPrintSetupHandler([this] { CPrintDialogs::Get().RunPageSetup(ProgramPrinter(), m_pMainWnd.get()); });
    m_pMainWnd->SetCloseHandler([this] {
        if (m_pDocument)
            m_pDocument->OnCloseDocument();
    });
    CCommandRouter& router = m_pMainWnd->Actions().Router();
    router.SetDocument(m_pDocument.get());
    router.SetFrame(m_pMainWnd.get());
    router.SetApplication(this);
    if (!m_pMainWnd->OnCreate() || !m_pMainWnd->OnCreateClient())
        return false;
    // The autosave timer belongs to the services; its tick is the grid's.
    auto* pGrid = dynamic_cast<CMainView*>(m_pMainWnd->GetPane(CMainFrame::MainView));
    if (pGrid)
        m_pUiServices->SetAutoSaveHandler([pGrid] { pGrid->OnTimer(CMainView::kAutoSaveTimer); });
    // The frame starts maximised unless the start-up says otherwise.
    m_pMainWnd->setWindowState(Qt::WindowMaximized);

    // The grid's theme is read while the project unpacks.
    if (pGrid)
        pGrid->PrepareSkin();
    WarmUpFirstPaint();
    if (!m_pDocument->OnNewDocument())
        return false;
    AddToRecentFileList(m_pDocument->GetProjectPath());
    for (CViewBase* pView : m_pDocument->GetViews())
        pView->OnInitialUpdate();
    return true;
}

void CTovrinApp::WarmUpFirstPaint()
{
    // The window's thread has nothing else to do until the project is
    // unpacked: it opens and draws the fonts of the first paint meanwhile,
    // the grid's first, and stops as soon as the open could go on.
    QList<QFont> fonts;
    if (auto* pGrid = dynamic_cast<CMainView*>(m_pMainWnd->GetPane(CMainFrame::MainView)))
        fonts = pGrid->PaintFonts();
    for (const QWidget* pWidget : m_pMainWnd->findChildren<QWidget*>())
        fonts << pWidget->font();
    CTextWarmUp::Warm(fonts, [this] { return m_pDocument->IsUnpacking(); });
}

QString CTovrinApp::LanguageFilePath(int index) const
{
    const QString install = m_settings.GetInstallFolder();
    if (install.isEmpty())
        return QString();
    return QDir(install).filePath(QStringLiteral("Lang/") + CLanguageResources::FileName(index));
}

bool CTovrinApp::LoadLanguageFile(int index)
{
    const QString path = LanguageFilePath(index);
    if (path.isEmpty())
        return false;
    if (!g_resources.Load(path))
        return false;
    m_strLanguageFile = path;
    // The resources read here may not be those of the last switch.
    m_nLanguageShown = -1;
    return true;
}

void CTovrinApp::SetLanguage(int index)
{
    if (index < 0 || index >= int(std::size(s_languages)))
        return;
    // The settings are written after every check of due transactions and
    // budgets, and each write switches to their language: the language
    // already shown is neither read again nor laid into the menus again
    // (that cost every Approve a few milliseconds, more with Qt's own
    // translations in another language).
    if (index == m_nLanguageShown)
        return;
    if (LoadLanguageFile(index) && m_pMainWnd) {
        m_pMainWnd->ReloadMenu();
        m_pMainWnd->ReloadCommandTexts();
    }
    // The text table follows the choice even when the file is missing.
    WriteValue("1007", QLatin1String(s_languages[index].code));
    s_languages[index].select(g_language);
    g_utilFuncs.ReloadTexts();
    InstallQtTranslations(QLatin1String(s_languages[index].qtLocale));
    m_nLanguageShown = index;
}

void CTovrinApp::InstallQtTranslations(const QString& locale)
{
    if (m_pQtTranslator) {
        QCoreApplication::removeTranslator(m_pQtTranslator.get());
        m_pQtTranslator.reset();
    }
    // Qt's dialogs are written in English; other languages come from the
    // system's Qt translations, when they are installed.
    if (locale == QLatin1String("en"))
        return;
    auto pTranslator = std::make_unique<QTranslator>();
    if (!pTranslator->load(QLocale(locale), QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return;
    QCoreApplication::installTranslator(pTranslator.get());
    m_pQtTranslator = std::move(pTranslator);
}

void CTovrinApp::ApplyStoredLanguage()
{
    const QString code = ReadValue("1007");
    if (code.isEmpty()) {
        WriteValue("1007", QStringLiteral("en"));
        return;
    }
    // English and unknown codes change nothing.
    for (int index = 1; index < int(std::size(s_languages)); ++index) {
        if (code == QLatin1String(s_languages[index].code)) {
            SetLanguage(index);
            return;
        }
    }
}

void CTovrinApp::RestoreWindowPlacement(CMainFrame& frame)
{
    int width = ReadNumber("1018");
    int height = ReadNumber("1019");
    if (width < 0)
        width = kNegativeSizeReadsAs;
    if (height < 0)
        height = kNegativeSizeReadsAs;
    const int left = ReadNumber("1035");
    int top = ReadNumber("1036");
    if (top < 0)
        top = 0;

    QScreen* pScreen = QGuiApplication::primaryScreen();
    const QRect desktop = pScreen ? pScreen->geometry() : QRect();
    const QRect available = pScreen ? pScreen->availableGeometry() : QRect();
    // A size in which the panes cannot have their least sizes is no size to
    // come back to (a small first window once stored one).
    const QSize least =
        frame.LeastSize().boundedTo(available.isValid() ? available.size() : QSize(kWideDesktop, kWideDesktop));
    QRect placed;
    if (width == 0 || height == 0 || width < least.width() || height < least.height()) {
        if (desktop.width() > kWideDesktop)
            placed = QRect(kDesktopMargin, kDesktopMargin, desktop.width() - 2 * kDesktopMargin,
                           desktop.height() - 2 * kDesktopMargin);
        else
            // A small screen is filled: there is no room for margins.
            placed = available;
    } else {
        placed = QRect(left, top, width, height);
    }
    const bool maximised = ReadValue("1021") == u"y";

    // The restored rectangle, when one is remembered, is the normal
    // placement.
    const int normalLeft = ReadNumber("1037");
    const int normalTop = ReadNumber("1038");
    const int normalRight = ReadNumber("1039");
    const int normalBottom = ReadNumber("1040");
    if (normalRight != 0 && normalBottom != 0)
        placed = QRect(QPoint(normalLeft, normalTop), QPoint(normalRight - 1, normalBottom - 1));

    // The remembered rectangle is the window's outer one, frame included;
    // it comes back whole on the screen's free area, whatever screen or
    // panels changed since.
    frame.setWindowState(Qt::WindowNoState);
    if (placed.isValid())
        frame.PlaceFrame(placed);

    if (maximised)
        frame.showMaximized();
    else
        frame.show();
    frame.raise();
    frame.activateWindow();
}

int CTovrinApp::ExitInstance()
{
    WriteStartValues();
    BackgroundWork::Release();
    m_pStartupRequest.reset();
    if (m_pMainWnd) {
        // A window still open closes the document first, as a user's close does.
        if (m_pMainWnd->isVisible())
            m_pMainWnd->close();
        m_pMainWnd->DestroyWindow();
    }
    m_recentFiles.WriteList();
    if (m_pDocument)
        m_pDocument->SetTitleObserver(nullptr);
    m_pMainWnd.reset();
    m_pDocument.reset();
    UnregisterSeams();
    m_pUiServices.reset();
    m_pDialogFactory.reset();
    m_pUrlOpener.reset();
    m_pMessageBox.reset();
    g_resources.Clear();
    m_strLanguageFile.clear();
    m_nLanguageShown = -1;
    InstallQtTranslations(QStringLiteral("en"));
    m_pSplash.reset();
    RemoveSessionFolder();
    return std::exchange(m_nExitCode, 0);
}

void CTovrinApp::RemoveSessionFolder()
{
    if (m_strSessionFolder.isEmpty() || !QFileInfo(m_strSessionFolder).isDir())
        return;
    // Files only: a sub-folder stays, and with it the folder.
    QDir folder(m_strSessionFolder);
    for (const QFileInfo& entry : folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (entry.isFile() || entry.isSymLink())
            QFile::remove(entry.filePath());
    }
    QDir().rmdir(m_strSessionFolder);
}

void CTovrinApp::MapAppCommands()
{
    MapCommand(AppId::About, [this] { OnAppAbout(); });
    MapCommand(AppId::FileNew, [this] {
        if (m_pDocument)
            m_pDocument->OnFileNew();
    });
    MapCommand(AppId::FileOpen, [this] {
        if (m_pDocument)
            m_pDocument->OnFileOpen();
    });
    MapCommand(AppId::PrintSetup, [this] {
        if (m_onPrintSetup)
            m_onPrintSetup();
    });
    for (int i = 0; i < AppId::RecentFileCount; ++i)
        MapCommand(AppId::RecentFileFirst + i, [this, i] { OpenRecentFile(i); });
}

void CTovrinApp::OpenRecentFile(int index)
{
    if (!m_pDocument || index >= m_recentFiles.GetFiles().size())
        return;
    const QString path = m_recentFiles.GetFiles()[index];
    CTovrinDoc& doc = *m_pDocument;
    if (doc.OpenFromFramework(path)) {
        AddToRecentFileList(doc.GetProjectPath());
    } else {
        // A file that cannot be opened leaves the list.
        m_recentFiles.Remove(index);
        if (m_pMainWnd)
            m_pMainWnd->ReloadMenu();
    }
    doc.m_updateViews.SetAll();
    doc.UpdateAllViews(nullptr, 0);
}

void CTovrinApp::AddToRecentFileList(const QString& path)
{
    if (path.isEmpty() || (!m_recentFiles.GetFiles().isEmpty() && m_recentFiles.GetFiles().first() == QDir::cleanPath(path)))
        return;
    m_recentFiles.Add(path);
    if (m_pMainWnd)
        m_pMainWnd->ReloadMenu();
}

QMenu* CTovrinApp::CreatePopupMenu(int menuId, QWidget* pParent)
{
    const std::optional<CMenuResource> menu = g_resources.GetMenu(menuId);
    if (!menu || !m_pMainWnd)
        return nullptr;
    return m_pMainWnd->Actions().CreatePopupMenu(*menu, pParent);
}

void CTovrinApp::OnAppAbout()
{
    CAboutDlg dialog(&g_language, &g_utilFuncs);
    dialog.DoModal();
}
