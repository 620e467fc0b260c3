// Every project dialog of the category chart, statistics, period, name,
// backup, password and options commands, laid out by its layouts in each of
// the five languages, shows its labels whole. CT_DIALOG_SHOTS=<folder>
// also writes each as a picture for a person to look at.
#include "ProjectCommandTestTools.h"

#include "dialogs/project/CCategoriesStateDlg.h"
#include "dialogs/project/CDlgCalendarPeriod.h"
#include "dialogs/project/CDlgNewProject.h"
#include "dialogs/project/CDlgOptions.h"
#include "dialogs/project/CDlgRenameProject.h"
#include "dialogs/project/CDlgRestoreBackup.h"
#include "dialogs/project/CDlgSetPasswd.h"
#include "dialogs/project/CGetPasswd.h"
#include "dialogs/project/CSummaryIndoDlg.h"
#include "document/CBackupList.h"
#include "model/CProject.h"

#include <QLineEdit>
#include <QTreeWidget>

using namespace ProjectCommandTest;

// Builds the project dialogs one after another with just enough data to bring up their texts, then
// hands them to Check, which shows them and fails on a cut label. The environment, the project,
// its month and its categories are made once and shared by the five language rows, while init
// switches the global language before a row's dialogs are built. For a dialog the order matters:
// fill its fields, call OnInitDialog, then Check. The blocks in the test end a dialog's life
// before the next one is made.
class tst_ProjectDialogLabels : public QObject
{
    Q_OBJECT

    std::unique_ptr<CDialogEnvironment> m_pEnv;
    std::unique_ptr<CProject> m_pProject;
    CMonthList m_months;
    CCategoryList m_categories;

    // A failed QVERIFY2 returns from this helper and not from the test, so the dialogs after a
    // failing one are still checked in the same row. The language number is fetched from the
    // current row, so callers pass just a name: "298" in the second row is saved as 298-1.png.
    void Check(QWidget& dialog, const QString& name)
    {
        ShowLaidOut(dialog);
        QFETCH(int, language);
        const QString shots = qEnvironmentVariable("CT_DIALOG_SHOTS");
        if (!shots.isEmpty())
            dialog.grab().save(QDir(shots).filePath(QStringLiteral("%1-%2.png").arg(name).arg(language)));
        const QStringList cut = CutLabels(dialog);
        QVERIFY2(cut.isEmpty(), qPrintable(name + ": " + cut.join(QStringLiteral("; "))));
        // Names starting with 1, here 178 and 166, may come with an empty window title; the others
        // must have one.
        QVERIFY2(!dialog.windowTitle().isEmpty() || name.startsWith(u'1'), qPrintable(name));
    }

private slots:
    void initTestCase()
    {
        m_pEnv = std::make_unique<CDialogEnvironment>();
        m_pProject = std::make_unique<CProject>(&g_language);
        m_pProject->m_strName = QStringLiteral("Household 2025");
        m_pProject->m_start = CTime(2025, 1, 1, 0, 0, 0);
        m_pProject->m_finish = CTime(2025, 12, 31, 23, 59, 59);
        m_months.emplace_back();
        m_months.back().m_nYear = 2025;
        m_months.back().m_nMonth = 1;
        // BuildDays takes no arguments, so the year and month have to be set before it.
        m_months.back().BuildDays();
        for (const char* name : {"Salary", "Groceries and household", "Rent"}) {
            // The size is read after emplace_back and so counts from 1: Salary gets id 1, type 0
            // and an income of 2500, Groceries and household id 2 and an expense of 600, Rent id 3
            // and an expense of 900.
            m_categories.emplace_back();
            m_categories.back().m_strName = QString::fromLatin1(name);
            m_categories.back().m_nType = m_categories.size() == 1 ? 0 : 1;
            m_categories.back().m_nId = int(m_categories.size());
            m_categories.back().m_dIncomeAmount = m_categories.size() == 1 ? 2500 : 0;
            m_categories.back().m_dExpenseAmount = m_categories.size() == 1 ? 0 : 300.0 * m_categories.size();
        }
    }
    void cleanupTestCase()
    {
        UseLanguage(0);
        m_pEnv.reset();
    }
    void init()
    {
        // Qt Test runs this before every row; if the language cannot be set, the failure here
        // skips the row's test function.
        QFETCH(int, language);
        QVERIFY(UseLanguage(language));
    }

    void labelsAreShownWhole_data()
    {
        QTest::addColumn<int>("language");
        const char* names[] = {"English", "German", "Portuguese", "Spanish", "Russian"};
        // The index is both the row's name and the number given to UseLanguage, so the names must
        // stay in the order of those numbers.
        for (int i = 0; i < 5; ++i)
            QTest::newRow(names[i]) << i;
    }
    void labelsAreShownWhole()
    {
        {
            CCategoriesStateDlg dialog(&g_language, &g_utilFuncs);
            dialog.m_pSettings = &m_pEnv->settings;
            dialog.m_pCategories = &m_categories;
            dialog.m_pProject = m_pProject.get();
            dialog.m_strDateText = g_utilFuncs.FormatShortDate(1, 20, 2025);
            dialog.m_strTitle = g_language.GetText(224);
            dialog.m_nInitialMode = 1;
            dialog.OnInitDialog();
            Check(dialog, QStringLiteral("178"));
        }
        {
            CSummaryIndoDlg dialog(&g_language, &g_utilFuncs);
            dialog.m_pSettings = &m_pEnv->settings;
            dialog.m_pProject = m_pProject.get();
            dialog.m_pMonths = &m_months;
            dialog.OnInitDialog();
            Check(dialog, QStringLiteral("166"));
        }
        {
            CDlgNewProject dialog(&g_language, &g_utilFuncs);
            dialog.m_strDefaultName = QStringLiteral("Untitled");
            dialog.OnInitDialog();
            // Control 1238 is a warning that stays hidden until a taken name is typed. No projects
            // folder is given here, so it is shown by hand to be laid out with the rest.
            dialog.findChild<QWidget*>(QStringLiteral("1238"))->show();
            Check(dialog, QStringLiteral("300"));
        }
        {
            CDlgRenameProject dialog(&g_language, &g_utilFuncs);
            dialog.m_strOldName = QStringLiteral("Household 2025");
            dialog.OnInitDialog();
            // Slashes leave nothing for a file name, which brings up the rename dialog's warning.
            dialog.findChild<QLineEdit*>(QStringLiteral("1000"))->setText(QStringLiteral("//"));
            Check(dialog, QStringLiteral("299"));
        }
        {
            CDlgCalendarPeriod dialog(&g_language, &g_utilFuncs);
            dialog.m_pProject = m_pProject.get();
            dialog.OnInitDialog();
            Check(dialog, QStringLiteral("298"));
        }
        {
            CBackupList backups;
            // The file name carries the project and the time, here 5 January 2025 18:04:59;
            // ParseFileName reads them back from it for the list.
            backups.m_items.emplace_back(CBackupList::MakeBackupFileName("Household 2025", 2025, 1, 5, 18, 4, 59));
            backups.m_items.back().ParseFileName();
            CDlgRestoreBackup dialog(&g_language, &g_utilFuncs);
            dialog.m_pBackupList = &backups;
            dialog.OnInitDialog();
            Check(dialog, QStringLiteral("293"));
        }
        {
            CDlgSetPasswd dialog(&g_language, &g_utilFuncs);
            // With a stored digest the dialog also asks for the old password, so the labels of
            // that part are on show.
            dialog.m_strStoredDigest = CTovrinDoc::DigestOfTypedPassword(QStringLiteral("x"));
            dialog.OnInitDialog();
            Check(dialog, QStringLiteral("244"));
        }
        {
            CGetPasswd dialog(&g_language, &g_utilFuncs);
            dialog.m_strFilePath = QStringLiteral("/home/user/Household 2025.tovrin");
            // A hint makes its label visible; without one that label would stay hidden.
            dialog.m_strHint = QStringLiteral("The name of the first cat");
            dialog.OnInitDialog();
            Check(dialog, QStringLiteral("245"));
        }
        {
            CSettings working;
            // The dialog works on a copy, since the environment's settings are used again by the
            // later rows.
            working.CopyFrom(&m_pEnv->settings);
            CDlgOptions dialog(&g_language, &g_utilFuncs);
            dialog.m_pSettings = &working;
            dialog.OnInitDialog();
            for (int page = 0; page < 4; ++page) {
                // One options dialog serves all four pages: choosing a tree entry changes the
                // page, and the page number in the name tells the failures and pictures apart.
                dialog.Tree()->setCurrentItem(dialog.Tree()->topLevelItem(page));
                Check(dialog, QStringLiteral("232-%1").arg(page));
            }
            // The tree's entries are shown whole too.
            QTreeWidget* pTree = dialog.Tree();
            for (int i = 0; i < pTree->topLevelItemCount(); ++i) {
                const QString text = pTree->topLevelItem(i)->text(0);
                const int needed = pTree->fontMetrics().horizontalAdvance(text);
                // Asks for 6 pixels beyond the text: an entry 100 pixels wide needs a viewport of
                // at least 106.
                QVERIFY2(pTree->viewport()->width() >= needed + 6, qPrintable(text));
            }
        }
    }
};

CT_DIALOG_TEST_MAIN(tst_ProjectDialogLabels)
#include "tst_ProjectDialogLabels.moc"
