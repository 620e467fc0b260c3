// The main window's commands: every key of the accelerator table, the tool
// bar, the menus of each language, the day pop-up menu, the language switch
// and the About box.
#include "AppTestTools.h"

#include "app/CAboutDlg.h"
#include "app/CCommandActions.h"
#include "app/CGridPrinting.h"
#include "app/CMainFrame.h"
#include "app/CSplashWindow.h"
#include "core/CLanguage.h"
#include "core/CLanguageResources.h"
#include "core/CSettings.h"
#include "core/CSettingsFile.h"
#include "document/CTovrinDoc.h"
#include "platform/CFolders.h"
#include "resources/pictures/CPictures.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>

namespace {

// Reads the titles in the bar's own order and leaves the mnemonic ampersands in, so the expected
// texts are written as "&File", not "File". A separator or an untitled entry would show up as an
// empty text.
QStringList MenuTitles(QMenuBar* pMenuBar)
{
    QStringList titles;
    for (QAction* pAction : pMenuBar->actions())
        titles << pAction->text();
    return titles;
}

// Print and Print Preview run for real through the keys: no dialog may open.
class CNoPrintDialogs : public CPrintDialogs
{
public:
    // False reports that nothing was chosen, so a print command gets here without a dialog waiting
    // for a person and blocking the test run.
    bool AskPrint(QPrinter&, QWidget*) override { return false; }
    // The paint function handed over is not called, so a preview command ends here without a page
    // being drawn.
    void RunPreview(QPrinter&, QWidget*, const std::function<void(QPrinter*)>&) override {}
    bool RunPageSetup(QPrinter&, QWidget*) override { return false; }
};

} // namespace

// The cases share one running program, so whatever a case changes (language, visible bars, stored
// values) it has to put back before it ends. Commands are watched through the route observer: it
// appends the command's id to m_routed, and a case compares that list with what it expects. Cases
// that need a fresh start take the program down themselves and start it again.
class tst_MainFrame : public QObject
{
    Q_OBJECT

    std::unique_ptr<CTestApp> m_pApp;
    // The ids in the order they were routed. The list is emptied before every case and data row,
    // so comparing it with a list of one id also proves that no second command was sent.
    QList<int> m_routed;
    // CPrintDialogs is given the address of this member, so it has to live as long as the program
    // can print. cleanupTestCase destroys the program before the members go.
    CNoPrintDialogs m_printDialogs;

    // Valid only while a program is running: between ExitInstance with reset and the next Start
    // there is no window to refer to.
    CMainFrame& Frame() { return *m_pApp->GetMainWnd(); }

    void Start()
    {
        m_pApp = std::make_unique<CTestApp>();
        QVERIFY(m_pApp->InitInstance({}));
        m_routed.clear();
        // The observer is set on the actions of the window just made, so it has to be set again
        // after each start. Without it the commands would still run, but m_routed would stay
        // empty.
        Frame().Actions().SetRouteObserver([this](int id) { m_routed << id; });
    }

    void Restart()
    {
        m_pApp->ExitInstance();
        // Drops the old program before Start makes the next. The assignment in Start alone would
        // construct the new object while the old one still existed.
        m_pApp.reset();
        Start();
    }

private slots:
    // One start serves the cases; those that start again leave a running
    // program behind.
    void initTestCase()
    {
        // "1007" holds the language code. It is cleared before the first start because the cases
        // expect English titles and texts unless they switch the language themselves.
        WriteValue("1007", QString());
        // Set before the program starts, so that no print command can meet the real dialogs.
        CPrintDialogs::Set(&m_printDialogs);
        Start();
    }
    void init()
    {
        // A check that fails in init makes Qt Test skip the case, so no case dereferences a window
        // that is missing after an earlier one broke off between stopping and starting the
        // program.
        QVERIFY(m_pApp && m_pApp->GetMainWnd());
        m_routed.clear();
        // Gives the router its window back after the accelerator case has taken it away. Cases
        // such as the one for F6 need the command carried out, not just reported.
        Frame().Actions().Router().SetFrame(&Frame());
    }
    void cleanupTestCase()
    {
        // A case that fails after its reset leaves no program, hence the test of the pointer.
        if (m_pApp)
            m_pApp->ExitInstance();
        m_pApp.reset();
    }

    // One row for each key combination. Several keys may share a command: 32779 is expected from
    // Ctrl+T, from Return and from the keypad's Enter, and 32813 from Page Down, Ctrl+Right and
    // Alt+Right. The same key with other modifiers may be another command, as Insert is 32778
    // alone, 57634 with Ctrl and 57637 with Shift.
    void everyAcceleratorReachesItsCommand_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("command");
        // Plain ints, so that they can be combined with | and stored in an int column. The test
        // turns them back into Qt's modifier type when it presses the key.
        const int ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, alt = Qt::AltModifier;
        struct Row
        {
            const char* name;
            int key;
            int modifiers;
            int command;
        };
        // The keypad's Enter is a key code of its own, Key_Enter, and Qt reports it with
        // KeypadModifier, so its row carries that modifier where the row for Return has 0.
        const Row rows[] = {
            {"Ctrl+N", Qt::Key_N, ctrl, 57600},           {"Ctrl+O", Qt::Key_O, ctrl, 57601},
            {"Ctrl+P", Qt::Key_P, ctrl, 57607},           {"Ctrl+Shift+P", Qt::Key_P, ctrl | shift, 57609},
            {"Ctrl+Q", Qt::Key_Q, ctrl, 57665},           {"Alt+X", Qt::Key_X, alt, 57665},
            {"Ctrl+Z", Qt::Key_Z, ctrl, 32968},           {"Ctrl+Y", Qt::Key_Y, ctrl, 32969},
            {"Ctrl+Shift+Z", Qt::Key_Z, ctrl | shift, 32969}, {"Ctrl+X", Qt::Key_X, ctrl, 57635},
            {"Shift+Delete", Qt::Key_Delete, shift, 57635}, {"Ctrl+C", Qt::Key_C, ctrl, 57634},
            {"Ctrl+Insert", Qt::Key_Insert, ctrl, 57634},  {"Ctrl+V", Qt::Key_V, ctrl, 57637},
            {"Shift+Insert", Qt::Key_Insert, shift, 57637}, {"Insert", Qt::Key_Insert, 0, 32778},
            {"Ctrl+T", Qt::Key_T, ctrl, 32779},           {"Return", Qt::Key_Return, 0, 32779},
            {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, 32779}, {"Delete", Qt::Key_Delete, 0, 32782},
            {"Ctrl+Shift+C", Qt::Key_C, ctrl | shift, 32828}, {"Alt+N", Qt::Key_N, alt, 32877},
            {"Ctrl+Alt+A", Qt::Key_A, ctrl | alt, 32829}, {"Ctrl+Shift+A", Qt::Key_A, ctrl | shift, 32822},
            {"Ctrl+Alt+C", Qt::Key_C, ctrl | alt, 32790}, {"Ctrl+I", Qt::Key_I, ctrl, 32774},
            {"Ctrl+F", Qt::Key_F, ctrl, 32884},           {"F3", Qt::Key_F3, 0, 32884},
            {"F1", Qt::Key_F1, 0, 32802},                 {"Page Down", Qt::Key_PageDown, 0, 32813},
            {"Ctrl+Right", Qt::Key_Right, ctrl, 32813},   {"Alt+Right", Qt::Key_Right, alt, 32813},
            {"Page Up", Qt::Key_PageUp, 0, 32814},        {"Ctrl+Left", Qt::Key_Left, ctrl, 32814},
            {"Alt+Left", Qt::Key_Left, alt, 32814},       {"Right", Qt::Key_Right, 0, 32944},
            {"Left", Qt::Key_Left, 0, 32945},             {"Down", Qt::Key_Down, 0, 32942},
            {"Up", Qt::Key_Up, 0, 32941},                 {"Home", Qt::Key_Home, 0, 32890},
            {"End", Qt::Key_End, 0, 32892},               {"Ctrl+Home", Qt::Key_Home, ctrl, 32891},
            {"Ctrl+End", Qt::Key_End, ctrl, 32893},       {"F6", Qt::Key_F6, 0, 57680},
            {"Shift+F6", Qt::Key_F6, shift, 57681},
        };
        for (const Row& row : rows)
            QTest::newRow(row.name) << row.key << row.modifiers << row.command;
    }
    void everyAcceleratorReachesItsCommand()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, command);
        // The commands that would end or leave the window are only watched.
        Frame().Actions().Router().SetFrame(nullptr);
        Frame().activateWindow();
        // Shortcuts work only in the active window and activation may come later than the call, so
        // the key has to wait for it.
        QVERIFY(QTest::qWaitForWindowActive(&Frame()));
        QWidget* pGrid = Frame().GetPane(CMainFrame::MainView);
        pGrid->setFocus();
        // Checked before the key is pressed, so that a focus that went elsewhere is reported as
        // such and not as a command that failed to arrive.
        QCOMPARE(QApplication::focusWidget(), pGrid);
        QTest::keyClick(pGrid, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Fails when the key reaches no command, the wrong one, or more than one.
        QCOMPARE(m_routed, QList<int>({command}));
    }

    void saveHasNoKey()
    {
        Frame().activateWindow();
        // An inactive window would also leave the list empty, so without this wait the case could
        // pass although Ctrl+S had a command.
        QVERIFY(QTest::qWaitForWindowActive(&Frame()));
        QWidget* pGrid = Frame().GetPane(CMainFrame::MainView);
        pGrid->setFocus();
        QTest::keyClick(pGrid, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(m_routed.isEmpty());
    }

    // Here the router has its window, so the commands really move the focus: F6 goes from the top
    // panel to the main view and on to the calendar, and Shift+F6 goes back to the main view. Each
    // key is sent to the pane that should hold the focus at that moment.
    void nextPaneMovesTheFocusInCreationOrder()
    {
        Frame().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&Frame()));
        Frame().GetPane(CMainFrame::PanelTopView)->setFocus();
        QTest::keyClick(Frame().GetPane(CMainFrame::PanelTopView), Qt::Key_F6);
        QVERIFY(Frame().GetPane(CMainFrame::MainView)->hasFocus());
        QTest::keyClick(Frame().GetPane(CMainFrame::MainView), Qt::Key_F6);
        QVERIFY(Frame().GetPane(CMainFrame::CalendarView)->hasFocus());
        QTest::keyClick(Frame().GetPane(CMainFrame::CalendarView), Qt::Key_F6, Qt::ShiftModifier);
        QVERIFY(Frame().GetPane(CMainFrame::MainView)->hasFocus());
    }

    void panesAreAttachedInTheirOrder()
    {
        const std::vector<CViewBase*>& views = m_pApp->GetDocument()->GetViews();
        // The number is checked first, because the loop below indexes the list up to 5.
        QCOMPARE(int(views.size()), 6);
        const CMainFrame::EPane order[] = {CMainFrame::PanelTopView,  CMainFrame::MainView,
                                           CMainFrame::CalendarView,  CMainFrame::PanelAccounts,
                                           CMainFrame::ChartView,     CMainFrame::SummaryView};
        for (int i = 0; i < 6; ++i)
            QCOMPARE(views[i], Frame().GetView(order[i]));
    }

    void toolBarHoldsTheButtonsInOrder()
    {
        // 0 stands for a separator, since separators carry no command id. The list has eleven
        // buttons and four separators.
        const QList<int> expected = {33023, 32778, 32779, 33000, 0, 32828, 32773, 0, 32884, 32860, 32787, 0, 57607, 0,
                                     32802};
        QList<int> shown;
        QList<bool> withIcon;
        for (QAction* pAction : Frame().GetToolBar()->actions()) {
            shown << (pAction->isSeparator() ? 0 : pAction->data().toInt());
            if (!pAction->isSeparator())
                withIcon << !pAction->icon().isNull();
        }
        QCOMPARE(shown, expected);
        // One entry for each button, separators left out, so it has eleven values against the
        // fifteen above. The last is the Help button, the one without a picture.
        QCOMPARE(withIcon, QList<bool>({true, true, true, true, true, true, true, true, true, true, false}));
        QCOMPARE(Frame().GetToolBar()->iconSize(), QSize(24, 24));
        QVERIFY(Frame().GetToolBar()->isVisible());
        // The tooltip is the second part of the command's string.
        QCOMPARE(Frame().Actions().Action(32778)->toolTip(), QStringLiteral("New Transaction"));

        // The Help button has no picture and still sends its command.
        QWidget* pHelp = Frame().GetToolBar()->widgetForAction(Frame().Actions().Action(32802));
        QVERIFY(pHelp);
        // Clicks the real button instead of triggering the action, which also proves that the
        // button is connected to its command.
        QTest::mouseClick(pHelp, Qt::LeftButton);
        QCOMPARE(m_routed, QList<int>({32802}));
    }

    // 59393 switches the status bar and 59392 the tool bar, each by toggling. Both are triggered
    // twice, so the shared window ends as it began: tool bar shown, status bar hidden.
    void statusBarStartsHiddenAndTheViewMenuShowsIt()
    {
        QVERIFY(!Frame().GetStatusBar()->isVisible());
        Frame().Actions().Action(59393)->trigger();
        QVERIFY(Frame().GetStatusBar()->isVisible());
        Frame().Actions().Action(59392)->trigger();
        QVERIFY(!Frame().GetToolBar()->isVisible());
        Frame().Actions().Action(59392)->trigger();
        Frame().Actions().Action(59393)->trigger();
    }

    void menuBarCarriesTheFrameworkEntries()
    {
        QCOMPARE(MenuTitles(Frame().menuBar()),
                 QStringList({"&File", "&Edit", "&View", "&Day", "&Project", "&Tools", "&Help", "&Web"}));
        for (int id : {57665, 57680, 57681, 59392, 59393, 57606, 57664})
            QVERIFY2(Frame().Actions().HasAction(id), qPrintable(QString::number(id)));
        // Exit shows both of its keys' first.
        QVERIFY(Frame().Actions().Action(57665)->text().contains(QStringLiteral("Ctrl+Q")));
    }

    void recentFilesFillTheFileMenu()
    {
        const QString project = m_pApp->GetDocument()->GetProjectPath();
        QList<QAction*> recent;
        // Looks through every menu of the bar, not just the first, so a second entry in another
        // menu would make the count below fail.
        for (QAction* pMenu : Frame().menuBar()->actions())
            for (QAction* pAction : pMenu->menu()->actions())
                if (pAction->data().toInt() == 57616)
                    recent << pAction;
        QCOMPARE(recent.size(), 1);
        QVERIFY(recent.first()->text().endsWith(project));
        QCOMPARE(ReadValue("1002"), project);
        // The stored list is read after the program has ended, which checks that the entry
        // outlives the run. A missing value turns into an empty text and fails the comparison.
        m_pApp->ExitInstance();
        QCOMPARE(CRegistryStore::Global()
                     .Read(CRegistryStore::ProductKey() + QStringLiteral("\\Recent File List"), QStringLiteral("File1"))
                     .value_or(QString()),
                 project);
        Start();
    }

    void dayPopupMenuLiesInItsOrder()
    {
        // The window is the menu's parent, but the pointer here owns it and deletes it at the end
        // of the case. A QObject that is deleted takes itself off its parent's list, so it is not
        // deleted twice.
        std::unique_ptr<QMenu> pMenu(m_pApp->CreatePopupMenu(161, &Frame()));
        QVERIFY(pMenu);
        QList<int> ids;
        for (QAction* pAction : pMenu->actions())
            ids << (pAction->isSeparator() ? 0 : pAction->data().toInt());
        QCOMPARE(ids, QList<int>({32780, 32781, 32782, 0, 32868, 32877, 0, 33000, 32787}));
        // Index 1 is the second entry, 32781 in the list above. Triggering it shows that entries
        // of the pop-up menu are routed like those of the menu bar.
        pMenu->actions().at(1)->trigger();
        QCOMPARE(m_routed, QList<int>({32781}));
    }

    // Follows one switch through everything it touches: the stored code, the texts, the language
    // file, the menus and the tooltips. The tooltip is what follows the first line break of the
    // command's string.
    void germanShowsGermanMenus()
    {
        m_pApp->SetLanguage(1);
        QCOMPARE(ReadValue("1007"), QStringLiteral("de"));
        QCOMPARE(g_language.GetText(0), QStringLiteral("Januar"));
        QVERIFY(m_pApp->GetLanguageFile().endsWith(QStringLiteral("Lang/Lang_De.json")));
        const QStringList titles = MenuTitles(Frame().menuBar());
        QCOMPARE(titles.first(), QStringLiteral("&Datei"));
        QCOMPARE(titles.size(), 8);
        QCOMPARE(Frame().Actions().Action(32778)->toolTip(), g_resources.GetString(32778).section('\n', 1));
        m_pApp->SetLanguage(0);
        QCOMPARE(MenuTitles(Frame().menuBar()).first(), QStringLiteral("&File"));
    }

    // The settings are written after every check of due transactions and
    // budgets, each time switching to their language: the language already
    // shown keeps the menus the person may be using, another one replaces
    // them.
    void writingTheSettingsRebuildsTheMenusOnlyForAnotherLanguage()
    {
        CTovrinDoc* pDoc = m_pApp->GetDocument();
        QVERIFY(pDoc);
        // Keeps the menu objects themselves, because menus that were rebuilt in the same language
        // would show the same titles and a comparison of texts would not notice.
        const QList<QMenu*> before = Frame().menuBar()->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(!before.isEmpty());
        pDoc->SaveConfig();
        QCOMPARE(Frame().menuBar()->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly), before);
        QCOMPARE(MenuTitles(Frame().menuBar()).first(), QStringLiteral("&File"));

        // Only the setting is changed, without SetLanguage, so the switch seen below has to come
        // from SaveConfig.
        m_pApp->m_settings.language = QStringLiteral("de");
        pDoc->SaveConfig();
        QCOMPARE(MenuTitles(Frame().menuBar()).first(), QStringLiteral("&Datei"));
        QCOMPARE(g_language.GetText(0), QStringLiteral("Januar"));
        QCOMPARE(ReadValue("1007"), QStringLiteral("de"));

        m_pApp->m_settings.language = QStringLiteral("en");
        pDoc->SaveConfig();
        QCOMPARE(MenuTitles(Frame().menuBar()).first(), QStringLiteral("&File"));
        QCOMPARE(g_language.GetText(0), QStringLiteral("January"));
        QCOMPARE(ReadValue("1007"), QStringLiteral("en"));
    }

    // Qt's own print, preview and file dialogs speak the interface language.
    void qtDialogsFollowTheLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("print");
        QTest::newRow("German") << 1 << QStringLiteral("Drucken");
        QTest::newRow("Portuguese") << 2 << QStringLiteral("Imprimir");
        QTest::newRow("Spanish") << 3 << QStringLiteral("Imprimir");
        QTest::newRow("Russian") << 4 << QString::fromUtf8("Печать");
    }
    void qtDialogsFollowTheLanguage()
    {
        QFETCH(int, language);
        QFETCH(QString, print);
        m_pApp->SetLanguage(language);
        // Asks the translators installed in the application, as Qt's own dialogs do. With none
        // that knows the text, translate returns the source text, which is why English expects
        // "Print" itself.
        QCOMPARE(QCoreApplication::translate("QPrintDialog", "Print"), print);
        m_pApp->SetLanguage(0);
        QCOMPARE(QCoreApplication::translate("QPrintDialog", "Print"), QStringLiteral("Print"));
    }

    void storedLanguageIsTakenAtStart_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("january");
        QTest::newRow("ru") << "ru" << "Lang_Ru.json" << QStringLiteral("Январь");
        QTest::newRow("pt-br") << "pt-br" << "Lang_PtBr.json" << QStringLiteral("Janeiro");
        QTest::newRow("es") << "es" << "Lang_Es.json" << QStringLiteral("Enero");
        // A code without a language falls back to the English file and texts, yet the start does
        // not overwrite it: "1007" still reads "fr" afterwards.
        QTest::newRow("unknown code") << "fr" << "Lang_En.json" << QStringLiteral("January");
    }
    void storedLanguageIsTakenAtStart()
    {
        QFETCH(QString, code);
        QFETCH(QString, file);
        QFETCH(QString, january);
        // The language is taken as the program starts, so the running one has to be gone before
        // the new code is stored.
        m_pApp->ExitInstance();
        m_pApp.reset();
        // The settings file and "1007" name the language, as after the
        // Options dialog.
        CSettings settings;
        settings.language = code;
        QVERIFY(CSettingsFile::Write(settings, ReadValue("1011")));
        WriteValue("1007", code);
        Start();
        QVERIFY(m_pApp->GetLanguageFile().endsWith(file));
        QCOMPARE(g_language.GetText(0), january);
        QCOMPARE(ReadValue("1007"), code);
        // Removes the settings file written above, so that later starts do not take this row's
        // language from it. "1011" names the folder it lies in.
        QVERIFY(QFile::remove(QDir(ReadValue("1011")).filePath("config")));
        m_pApp->SetLanguage(0);
    }

    void missingLanguageFileKeepsTheMenusAndSwitchesTheTexts()
    {
        // A program folder whose Lang folder holds the English file only.
        m_pApp->ExitInstance();
        m_pApp.reset();
        QTemporaryDir install;
        QVERIFY(QDir().mkpath(install.filePath("Lang")));
        // With the English file alone, a switch to Spanish finds no menus to load, which is the
        // situation the case needs.
        QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + "/Lang/Lang_En.json",
                            install.filePath("Lang/Lang_En.json")));
        CFolders::SetInstallFolder(install.path());
        Start();
        const QString before = m_pApp->GetLanguageFile();
        // The two halves of the switch part here: the stored code and the texts become Spanish,
        // while the language file and the menus stay as they were.
        m_pApp->SetLanguage(3);
        QCOMPARE(ReadValue("1007"), QStringLiteral("es"));
        QCOMPARE(g_language.GetText(0), QStringLiteral("Enero"));
        QCOMPARE(m_pApp->GetLanguageFile(), before);
        QCOMPARE(MenuTitles(Frame().menuBar()).first(), QStringLiteral("&File"));

        // An index outside the five changes nothing.
        m_pApp->SetLanguage(7);
        QCOMPARE(ReadValue("1007"), QStringLiteral("es"));
        QCOMPARE(g_language.GetText(0), QStringLiteral("Enero"));
        m_pApp->SetLanguage(0);
        // The folder is handed back before the temporary one is deleted at the end of the case,
        // and the restart then runs without it for the cases that follow.
        CFolders::SetInstallFolder(QString());
        Restart();
    }

    void aboutCaptionFollowsTheLanguage()
    {
        CAboutDlg english(&g_language, &g_utilFuncs);
        english.OnInitDialog();
        QCOMPARE(english.windowTitle(), QStringLiteral("Corvane Tovrin - 4.0.0.1"));
        // A second call must build the caption anew: if it added to the one already there, the
        // version would stand in it twice.
        english.OnInitDialog();
        QCOMPARE(english.windowTitle(), QStringLiteral("Corvane Tovrin - 4.0.0.1"));
        QCOMPARE(english.GetLink()->text().contains(QLatin1String(CTovrinApp::kDefaultWebAddress)), true);

        m_pApp->SetLanguage(1);
        CAboutDlg german(&g_language, &g_utilFuncs);
        german.OnInitDialog();
        QVERIFY(german.windowTitle().startsWith(g_language.GetText(177) + " - "));
        // Controls are found by their number as object name: "1" is the button whose text is
        // control 1 of dialog 100.
        QCOMPARE(german.findChild<QPushButton*>("1")->text(), g_resources.GetDialogText(100, 1));
        m_pApp->SetLanguage(0);
    }

    // The picture is the box's background: in every language the box keeps
    // its size, and the maker's line (wrapped where it is long) and the web
    // address are shown whole inside it.
    void aboutBoxKeepsThePictureSizeInEveryLanguage()
    {
        const QSize picture = LoadPicture(176).size();
        for (int language = 0; language < 5; ++language) {
            m_pApp->SetLanguage(language);
            CAboutDlg box(&g_language, &g_utilFuncs);
            box.OnInitDialog();
            box.show();
            // Lets the layout ask for the size it wants. A text too long for the picture would
            // make the box grow here, and the comparison below would fail.
            box.adjustSize();
            QCOMPARE(box.size(), picture);
            const auto* pLine = box.findChild<QLabel*>(QStringLiteral("1071"));
            QVERIFY(pLine);
            QVERIFY2(box.rect().contains(pLine->geometry()), qPrintable(pLine->text()));
            // A wrapped label needs more height the narrower it is. heightForWidth gives the
            // height its text takes at the present width, so a smaller label would cut off a line.
            QVERIFY2(pLine->height() >= pLine->heightForWidth(pLine->width()), qPrintable(pLine->text()));
            const QLabel* pLink = box.GetLink();
            QVERIFY2(pLink->width() >= pLink->sizeHint().width(), qPrintable(pLink->text()));
            const auto* pOk = box.findChild<QPushButton*>(QStringLiteral("1"));
            QVERIFY(box.rect().contains(pOk->geometry()));
            // Lying inside the box is not enough: a line that wraps further down could still run
            // under the button.
            QVERIFY(!pLine->geometry().intersects(pOk->geometry()));
        }
        m_pApp->SetLanguage(0);
    }

    void aboutLinkOpensTheWebSiteAndKeepsTheBox()
    {
        WriteValue("WebSite", "https://tovrin.example.org/home");
        CAboutDlg box(&g_language, &g_utilFuncs);
        box.OnInitDialog();
        box.show();
        // Sends the label's signal directly, so the case does not depend on where in the label the
        // link is drawn.
        emit box.GetLink()->linkActivated(QStringLiteral("https://tovrin.example.org/home"));
        QCOMPARE(m_pApp->pOpener->opened, QList<QUrl>({QUrl("https://tovrin.example.org/home")}));
        QVERIFY(box.isVisible());
        // A setting that is no web address falls back to the default.
        WriteValue("WebSite", "javascript:alert(1)");
        // The address is read from the setting at each call, so the changed value counts without a
        // restart.
        QCOMPARE(CTovrinApp::WebAddress(), QLatin1String(CTovrinApp::kDefaultWebAddress));
        WriteValue("WebSite", QString());
    }

    void splashIsThePictureCentredOnTheScreen()
    {
        CSplashWindow splash;
        splash.ShowCentred();
        QCOMPARE(splash.size(), QSize(340, 148));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // On a screen of 1280 x 1024 with its corner at 0,0 the picture's corner lies at (1280 -
        // 340) / 2 = 470 and (1024 - 148) / 2 = 438. Both centres are then 639,511, as QRect
        // rounds the half pixel down for both.
        QCOMPARE(splash.geometry().center(), screen.center());
        QVERIFY(splash.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
        // Both pictures are brought to the same format without transparency, because images in
        // different formats can compare as unequal although they look the same.
        const QImage shown = splash.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage picture = LoadPicture(291).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(picture.size(), QSize(340, 148));
        QCOMPARE(shown, picture);
    }
};

// The numbers are the size of the screen the cases run on. The class is declared in a source file,
// so the code moc generates for it has to be included after it.
CT_APP_TEST_MAIN(tst_MainFrame, 1280, 1024)
#include "tst_MainFrame.moc"
