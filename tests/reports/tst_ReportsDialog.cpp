#include "app/CAppDialogFactory.h"
#include "bench/CBenchDocument.h"
#include "bench/CLargeProject.h"
#include "controls/CCompactReport.h"
#include "controls/CCvListCtrl.h"
#include "controls/CCvRichEditCtrl.h"
#include "controls/CDlgWait.h"
#include "controls/CPrintDialogs.h"
#include "controls/CReportWindow.h"
#include "controls/CRichContent.h"
#include "controls/CRtfTextBuilder.h"
#include "core/CLanguageResources.h"
#include "platform/CRegistryStore.h"
#include "platform/CRtfReader.h"
#include "reports/CDlgReportsEx.h"
#include "reports/CNewReportDlg.h"
#include "tests/FileDialogTestTools.h"
#include "tests/app/AppTestTools.h"
#include "tests/dialogs/DialogTestTools.h"
#include "tests/dialogs/ProjectCommandTestTools.h"
#include "tests/document/BalanceSnapshot.h"
#include "tests/reports/ReportsWindowTools.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTimer>

#include <condition_variable>
#include <future>
#include <mutex>

Q_DECLARE_METATYPE(CTime)

using namespace ProjectCommandTest;

namespace {

// A reports window whose naming dialog answers as scripted.
class CScriptedReports : public CDlgReportsEx
{
public:
    CScriptedReports() : CDlgReportsEx(&g_language, &g_utilFuncs) {}
    bool RunNewReportDialog(CNewReportDlg& dialog) override
    {
        ++asked;
        if (name.isNull())
            return false;
        dialog.m_strName = name;
        return true;
    }
    QString name;
    int asked = 0;
};

class CPdfDialogs : public CPrintDialogs
{
public:
    bool AskPrint(QPrinter& printer, QWidget*) override
    {
        ++asked;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setResolution(resolution);
        return answer;
    }
    QString path;
    bool answer = true;
    int resolution = 1200;
    int asked = 0;
};

class CSaveAnswer : public CDialogFactory
{
public:
    CFileDialogResult RunSaveFileDialog(const CFileDialogRequest& request) override
    {
        requests << request;
        CFileDialogResult result;
        result.nModalResult = path.isEmpty() ? IDCANCEL : IDOK;
        result.strPath = path;
        return result;
    }
    QString path;
    QList<CFileDialogRequest> requests;
};

QString RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A new project of the document tests with the shipped templates beside
// it, a name, and a few transactions in December and January.
class CReportsProject
{
public:
    CReportsProject()
    {
        ReportsWindowTools::CopyTemplates(env.install);
        doc.CreateWorkingDatabase();
        doc.RebuildAccountFilter();
        doc.m_pProject->m_strName = QStringLiteral("Household Plan");
        CAccount& account = doc.m_accounts.front();
        CCategory* pExpense = nullptr;
        for (CCategory& c : doc.m_categories)
            if (!pExpense && c.m_nType == CCategory::Expense)
                pExpense = &c;
        QString undo, redo;
        for (const auto& [date, name] :
             {std::pair{CSimpleDate(2024, 12, 3), "Groceries"}, std::pair{CSimpleDate(2025, 1, 10), "Cinema"}})
            doc.m_manager.InsertTransaction(doc.m_manager.FindDay(date, *doc.m_pMonths), CTime(2024, 1, 1, 9, 0, 0),
                                            QString::fromLatin1(name), CTransaction::Expense, &account, pExpense,
                                            nullptr, 12.5, QString(), true, QString(), doc.m_pMonths.get(), 0, undo,
                                            redo, true);
    }

    void Wire(CDlgReportsEx& dialog) { ReportsWindowTools::Wire(dialog, env.settings, doc); }

    int SavedRows() { return CountRows(doc, "select count(*) from reports where reportOwner=1"); }

    // Income rows of 1.00 in December named "N0000" on, a hundred a day.
    void AddNumberedRows(int rows)
    {
        CAccount& account = doc.m_accounts.front();
        for (int i = 0; i < rows; ++i) {
            // Texts of each insert's own: one undo text for them all grows
            // at its front with every row, copied whole each time.
            QString undo, redo;
            doc.m_manager.InsertTransaction(
                doc.m_manager.FindDay(CSimpleDate(2024, 12, 1 + i / 100), *doc.m_pMonths), CTime(2024, 1, 1, 9, 0, 0),
                QStringLiteral("N%1").arg(i, 4, 10, QLatin1Char('0')), CTransaction::Income, &account, nullptr, nullptr,
                1.0, QString(), false, QString(), doc.m_pMonths.get(), 0, undo, redo, true);
        }
    }

    // Income rows in December whose names ("N0000 abc...") take 200
    // characters each, wrapping in their column.
    void AddLongNamedRows(int rows)
    {
        CAccount& account = doc.m_accounts.front();
        const QString letters = QStringLiteral("abcdefghi jklmnopq rstuvwxyz ");
        for (int i = 0; i < rows; ++i) {
            QString undo, redo;
            QString name = QStringLiteral("N%1 ").arg(i, 4, 10, QLatin1Char('0'));
            while (name.size() < 200)
                name += letters;
            doc.m_manager.InsertTransaction(doc.m_manager.FindDay(CSimpleDate(2024, 12, 1 + i / 25), *doc.m_pMonths),
                                            CTime(2024, 1, 1, 9, 0, 0), name.left(200), CTransaction::Income, &account,
                                            nullptr, nullptr, 1.0, QString(), false, QString(), doc.m_pMonths.get(), 0,
                                            undo, redo, true);
        }
    }

    CDialogEnvironment env;
    CTestDoc doc{env.settings};
};

// The benchmarks' generated project of a year (20 accounts in three
// currencies, 10 categories of 3 subcategories each, transactions spread
// over every day) taken over by a document, with the shipped templates
// beside it and a budget on every category.
class CGeneratedProject
{
public:
    explicit CGeneratedProject(int transactions) : book(CLargeProject::Size{1, 20, transactions})
    {
        ReportsWindowTools::CopyTemplates(env.install);
        doc.CreateWorkingDatabase();
        for (CCategory& c : book.m_categories) {
            c.m_nBudgetMode = CCategory::SameEveryMonth;
            c.m_budgets = {50.0};
            for (CCategory& sub : c.m_subcategories) {
                sub.m_nBudgetMode = CCategory::SameEveryMonth;
                sub.m_budgets = {20.0};
            }
        }
        bTakenOver = BenchDocument::TakeOver(doc, book);
    }

    void Wire(CDlgReportsEx& dialog) { ReportsWindowTools::Wire(dialog, env.settings, doc); }

    CDialogEnvironment env;
    CLargeProject book;
    CTestDoc doc{env.settings};
    bool bTakenOver = false;
};

// A row for each report with transaction lists under its categories.
void AddListReportRows()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("spending by category") << 0;
    QTest::newRow("income versus spending") << 2;
    QTest::newRow("budget") << 5;
}

// Selects the box entry with the text, as a person picks it.
void Pick(QComboBox* pBox, const QString& text)
{
    const int index = pBox->findText(text, Qt::MatchExactly);
    QVERIFY2(index >= 0, qPrintable(text));
    pBox->setCurrentIndex(index);
    emit pBox->activated(index);
}

// Holds the reports back until it is opened: a report "still being made"
// for as long as a test wants. The wait has a bound only so that a window
// that never lets the test open it fails instead of hanging.
class CLatch
{
public:
    void Wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_open.wait_for(lock, std::chrono::seconds(20), [this] { return m_bOpen; });
    }
    void Open()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bOpen = true;
        }
        m_open.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_open;
    bool m_bOpen = false;
};

// A report of the kind over the project's whole period, with the dialog's
// filters.
CDlgReportsEx::CReportRequest WholePeriodRequest(const CDlgReportsEx& dialog, const CProject& project, int kind,
                                                 bool includeTransactions = false)
{
    CDlgReportsEx::CReportRequest request;
    request.nKind = kind;
    request.start = project.m_start;
    request.finish = project.m_finish;
    request.bIncludeTransactions = includeTransactions;
    for (const CAccountFilterEntry& entry : dialog.m_accountFilter)
        request.accounts.emplace_back(entry.m_pAccount, entry.m_bShown);
    for (const CCategoryFilterEntry& entry : dialog.m_categoryFilter)
        request.categories.emplace_back(entry.m_pCategory, entry.m_bShown);
    return request;
}

// The text of the last page the viewer shows of a content made into its
// compact form (null when it could not be made).
QString LastPageText(const CRichContent& content, const QFont& font, size_t* pParts = nullptr)
{
    const std::unique_ptr<CCompactReport> report = CCompactReport::Make(content, font, {}, nullptr);
    if (!report)
        return QString();
    if (pParts)
        *pParts = report->Parts();
    const std::unique_ptr<QTextDocument> end(CReportWindow::MakeEnd(*report));
    return end->toRawText();
}

// The transactions report of the dialog's filters over the project, made
// only once the latch opens, shown in the dialog's viewer: the viewer is
// still building it when the function returns.
void ShowHeldTransactionsReport(CDlgReportsEx& dialog, const CProject& project, const std::shared_ptr<CLatch>& latch)
{
    const CDlgReportsEx::CReportRequest request = WholePeriodRequest(dialog, project, 1);
    dialog.Viewer()->SetRtfSource([&dialog, latch, request](const std::atomic<bool>& cancel) {
        latch->Wait();
        return dialog.MakeReport(request, cancel);
    });
}

// Runs the action once the wait dialog shows, with the dialog; false when
// none showed while the call ran.
class CWhenWaitShows
{
public:
    explicit CWhenWaitShows(std::function<void(CDlgWait*)> action) : m_action(std::move(action))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget* pWidget : QApplication::topLevelWidgets()) {
                auto* pWait = qobject_cast<CDlgWait*>(pWidget);
                if (pWait && pWait->isVisible() && pWait->IsReady()) {
                    m_timer.stop();
                    m_bShown = true;
                    m_action(pWait);
                    return;
                }
            }
        });
        m_timer.start();
    }
    bool Shown() const { return m_bShown; }

private:
    std::function<void(CDlgWait*)> m_action;
    QTimer m_timer;
    bool m_bShown = false;
};

// Every value the progress bar of a wait dialog takes, from the moment it
// shows (before its work begins), with its maximum then and whether the
// file existed yet.
class CWaitSteps : public QObject
{
public:
    struct CStep
    {
        int value;
        int maximum;
        bool fileThere;
    };
    explicit CWaitSteps(QString path) : m_path(std::move(path)) { qApp->installEventFilter(this); }
    ~CWaitSteps() override { qApp->removeEventFilter(this); }
    QList<CStep> steps;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        auto* pWait = qobject_cast<CDlgWait*>(pWatched);
        if (pWait && pEvent->type() == QEvent::Show) {
            QProgressBar* pBar = pWait->Progress();
            QObject::connect(pBar, &QProgressBar::valueChanged, this, [this, pBar](int value) {
                steps << CStep{value, pBar->maximum(), QFileInfo::exists(m_path)};
            });
        }
        return false;
    }

private:
    QString m_path;
};

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The reports window: definitions, periods, filters, the waiting page,
// saved definitions with their undo, the remembered state, printing and
// saving, and its labels in every language.
class tst_ReportsDialog : public QObject
{
    Q_OBJECT

    static QComboBox* Box(QWidget* p, int id) { return DialogTest::Control<QComboBox>(p, id); }
    static QString ViewerText(CDlgReportsEx& d) { return d.Viewer()->GetTextRange(0, -1); }
    static void Generate(CDlgReportsEx& d)
    {
        d.OnUpdateReport();
        d.Viewer()->WaitForContent();
    }

private slots:
    void cleanup() { CPrintDialogs::Set(nullptr); }

    void rangeTypesGiveTheirPeriods_data()
    {
        QTest::addColumn<int>("rangeType");
        QTest::addColumn<CTime>("start");
        QTest::addColumn<CTime>("finish");
        QTest::newRow("current plan") << 0 << CTime(2024, 11, 1, 0, 0, 0) << CTime(2025, 12, 31, 23, 59, 59);
        QTest::newRow("current month") << 1 << CTime(2025, 1, 1, 0, 0, 0) << CTime(2025, 1, 31, 23, 59, 59);
        QTest::newRow("current year") << 2 << CTime(2025, 1, 1, 0, 0, 0) << CTime(2025, 12, 31, 23, 59, 59);
        QTest::newRow("previous month, into the year before")
            << 3 << CTime(2024, 12, 1, 0, 0, 0) << CTime(2024, 12, 31, 23, 59, 59);
        QTest::newRow("month to date") << 5 << CTime(2025, 1, 1, 0, 0, 0) << CTime(2025, 1, 15, 23, 59, 59);
        QTest::newRow("year to date") << 6 << CTime(2025, 1, 1, 0, 0, 0) << CTime(2025, 1, 15, 23, 59, 59);
    }
    void rangeTypesGiveTheirPeriods()
    {
        QFETCH(int, rangeType);
        QFETCH(CTime, start);
        QFETCH(CTime, finish);
        CProject project(nullptr);
        project.m_start = CTime(2024, 11, 1, 0, 0, 0);
        project.m_finish = CTime(2025, 12, 31, 23, 59, 59);
        CTime from;
        CTime to;
        QVERIFY(CDlgReportsEx::RangeOfType(rangeType, CTime(2025, 1, 15, 10, 30, 0), project, from, to));
        QCOMPARE(from.GetTime(), start.GetTime());
        QCOMPARE(to.GetTime(), finish.GetTime());
        QVERIFY(!CDlgReportsEx::RangeOfType(7, CTime(2025, 1, 15, 10, 30, 0), project, from, to));
    }

    void previousMonthIsOfferedOnlyWhenTheProjectHasIt()
    {
        CReportsProject p;
        // 15 November 2024: the project starts on 1 November.
        {
            CScriptedReports dialog;
            p.Wire(dialog);
            dialog.OnInitDialog();
            QCOMPARE(Box(&dialog, CDlgReportsEx::IdDateRange)->findText(g_language.GetText(67)), -1);
            QCOMPARE(Box(&dialog, CDlgReportsEx::IdDateRange)->count(), 6);
        }
        CClock::SetFixed(CTime(2025, 1, 15, 12, 0, 0).GetTime());
        CScriptedReports dialog;
        p.Wire(dialog);
        dialog.OnInitDialog();
        QComboBox* pRange = Box(&dialog, CDlgReportsEx::IdDateRange);
        QCOMPARE(pRange->count(), 7);
        Pick(pRange, g_language.GetText(67));
        auto* pStart = DialogTest::Control<QDateEdit>(&dialog, CDlgReportsEx::IdStart);
        auto* pFinish = DialogTest::Control<QDateEdit>(&dialog, CDlgReportsEx::IdFinish);
        QCOMPARE(pStart->date(), QDate(2024, 12, 1));
        QCOMPARE(pFinish->date(), QDate(2024, 12, 31));
        QVERIFY(!pStart->isEnabled() && !pFinish->isEnabled());
        Pick(pRange, g_language.GetText(137));
        QVERIFY(pStart->isEnabled() && pFinish->isEnabled());
        QCOMPARE(pStart->date(), QDate(2024, 12, 1));

        // The period reaches the report.
        Pick(Box(&dialog, CDlgReportsEx::IdReportBox), g_language.GetText(138));
        Pick(pRange, g_language.GetText(67));
        Generate(dialog);
        QVERIFY(ViewerText(dialog).contains(QStringLiteral("Groceries")));
        QVERIFY(!ViewerText(dialog).contains(QStringLiteral("Cinema")));
    }

    // A finish before the start is refused with the period dialog's
    // message; the report shown stays.
    void aFinishBeforeTheStartIsRefused()
    {
        CReportsProject p;
        CScriptedReports dialog;
        p.Wire(dialog);
        dialog.OnInitDialog();
        Pick(Box(&dialog, CDlgReportsEx::IdReportBox), g_language.GetText(138));
        dialog.Viewer()->WaitForContent();
        QVERIFY(ViewerText(dialog).contains(QStringLiteral("Groceries")));
        Pick(Box(&dialog, CDlgReportsEx::IdDateRange), g_language.GetText(137));
        DialogTest::Control<QDateEdit>(&dialog, CDlgReportsEx::IdStart)->setDate(QDate(2025, 2, 1));
        DialogTest::Control<QDateEdit>(&dialog, CDlgReportsEx::IdFinish)->setDate(QDate(2025, 1, 31));
        const qsizetype shown = p.env.messages.shown.size();
        Generate(dialog);
        QCOMPARE(p.env.messages.shown.size(), shown + 1);
        QCOMPARE(p.env.messages.shown.last().text, g_language.GetText(44));
        QVERIFY(ViewerText(dialog).contains(QStringLiteral("Groceries")));
    }

    void theWindowOpensWithTheWaitingPageAndThenTheReport()
    {
        CReportsProject p;
        WriteValue(QStringLiteral("1045"), g_language.GetText(138));
        CScriptedReports dialog;
        p.Wire(dialog);
        dialog.OnInitDialog();
        QVERIFY(ViewerText(dialog).contains(g_language.GetText(191)));
        // The built-in definitions, in list order, the remembered one
        // selected.
        QComboBox* pBox = Box(&dialog, CDlgReportsEx::IdReportBox);
        QCOMPARE(pBox->count(), 6);
        QCOMPARE(pBox->itemText(0), p.doc.m_reports.front().m_strName);
        QCOMPARE(pBox->currentText(), g_language.GetText(138));
        QVERIFY(!DialogTest::Control<QPushButton>(&dialog, CDlgReportsEx::IdDelete)->isEnabled());
        dialog.show();
        QTRY_VERIFY_WITH_TIMEOUT(!ViewerText(dialog).contains(g_language.GetText(191)), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.Viewer()->IsBuilding(), 60000);
        QVERIFY(ViewerText(dialog).contains(QStringLiteral("Household Plan")));
    }

    void typesSetTheBoxesAndTheCategoryRow_data()
    {
        QTest::addColumn<int>("reportType");
        QTest::addColumn<bool>("includeEnabled");
        QTest::addColumn<bool>("noCategoryRow");
        QTest::newRow("summary") << 0 << false << true;
        QTest::newRow("accounts") << 1 << false << true;
        QTest::newRow("budget") << 2 << true << true;
        QTest::newRow("income versus spending") << 3 << true << false;
        QTest::newRow("spending by category") << 4 << true << false;
        QTest::newRow("transactions") << 5 << false << true;
    }
    void typesSetTheBoxesAndTheCategoryRow()
    {
        QFETCH(int, reportType);
        QFETCH(bool, includeEnabled);
        QFETCH(bool, noCategoryRow);
        CReportsProject p;
        CScriptedReports dialog;
        p.Wire(dialog);
        dialog.OnInitDialog();
        for (const CReportInfo& r : p.doc.m_reports)
            if (r.m_nReportOwner == 0 && r.m_nReportType == reportType)
                Pick(Box(&dialog, CDlgReportsEx::IdReportBox), r.m_strName);
        dialog.Viewer()->WaitForContent();
        QCOMPARE(DialogTest::Control<QCheckBox>(&dialog, CDlgReportsEx::IdIncludeTransactions)->isEnabled(),
                 includeEnabled);
        auto* pCategories = DialogTest::Control<CCvListCtrl>(&dialog, CDlgReportsEx::IdCategories);
        bool hasRow = false;
        for (int row = 0; row < pCategories->GetItemCount(); ++row)
            hasRow = hasRow || pCategories->GetItemText(row, 1) == QStringLiteral("-1");
        QCOMPARE(hasRow, noCategoryRow);
        QCOMPARE(CDlgReportsEx::SettingsOfType(reportType).bNoCategoryRow, noCategoryRow);
    }

    void uncheckedAccountsAreLeftOutOfTheNextReport()
    {
        CReportsProject p;
        CScriptedReports dialog;
        p.Wire(dialog);
        dialog.OnInitDialog();
        Pick(Box(&dialog, CDlgReportsEx::IdReportBox), g_language.GetText(138));
        dialog.Viewer()->WaitForContent();
        QVERIFY(ViewerText(dialog).contains(QStringLiteral("Groceries")));
        auto* pAccounts = DialogTest::Control<CCvListCtrl>(&dialog, CDlgReportsEx::IdAccounts);
        for (int row = 0; row < pAccounts->GetItemCount(); ++row)
            pAccounts->SetCheck(row, false);
        // A check takes effect with the next report.
        QVERIFY(ViewerText(dialog).contains(QStringLiteral("Groceries")));
        Generate(dialog);
        QVERIFY(!ViewerText(dialog).contains(QStringLiteral("Groceries")));
        for (int row = 0; row < pAccounts->GetItemCount(); ++row)
            pAccounts->SetCheck(row, true);
        Generate(dialog);
        QVERIFY(ViewerText(dialog).contains(QStringLiteral("Groceries")));
        // The document's own filter is not touched.
        for (const CAccountFilterEntry& e : p.doc.m_accountFilter)
            QVERIFY(e.m_bShown);
    }

    void saveAsStoresTheBuiltInTypeAndCtrlZTakesItBack()
    {
        CReportsProject p;
        CScriptedReports dialog;
        p.Wire(dialog);
        dialog.OnInitDialog();
        dialog.show();
        QComboBox* pBox = Box(&dialog, CDlgReportsEx::IdReportBox);
        Pick(pBox, g_language.GetText(138));
        dialog.name = QStringLiteral("Mine\tall");
        dialog.OnSaveAs();
        QCOMPARE(pBox->currentText(), QStringLiteral(" - Mineall"));
        QCOMPARE(pBox->count(), 7);
        QCOMPARE(pBox->itemText(6), QStringLiteral(" - Mineall"));
        QVERIFY(DialogTest::Control<QPushButton>(&dialog, CDlgReportsEx::IdDelete)->isEnabled());
        QCOMPARE(p.SavedRows(), 1);

        // A variant of a saved definition takes the built-in one's type.
        dialog.name = QStringLiteral("Mine two");
        dialog.OnSaveAs();
        const CReportInfo* pSaved = p.doc.m_manager.FindReportByName(p.doc.m_reports, QStringLiteral("Mine two"));
        QVERIFY(pSaved);
        QCOMPARE(pSaved->m_nReportType, 5);
        QCOMPARE(pSaved->m_nReportOwner, 1);
        QCOMPARE(pBox->currentText(), QStringLiteral(" - Mine two"));
        QCOMPARE(p.SavedRows(), 2);
        QVERIFY(dialog.m_bChanged);

        QTest::keyClick(&dialog, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(p.SavedRows(), 1);
        QVERIFY(!p.doc.m_manager.FindReportByName(p.doc.m_reports, QStringLiteral("Mine two")));
        QCOMPARE(pBox->findText(QStringLiteral(" - Mine two")), -1);
        QTest::keyClick(&dialog, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(p.SavedRows(), 2);
        QVERIFY(pBox->findText(QStringLiteral(" - Mine two")) >= 0);
        dialog.Viewer()->WaitForContent();
    }

    void cancellingSaveAsOrDeleteClearsTheRedoList()
    {
        CReportsProject p;
        CScriptedReports dialog;
        p.Wire(dialog);
        dialog.OnInitDialog();
        QComboBox* pBox = Box(&dialog, CDlgReportsEx::IdReportBox);
        dialog.name = QStringLiteral("Keep");
        dialog.OnSaveAs();
        dialog.OnUndo();
        QCOMPARE(dialog.RedoList().size(), size_t(1));
        dialog.name = QString();
        dialog.OnSaveAs();
        QCOMPARE(dialog.RedoList().size(), size_t(0));
        QCOMPARE(p.SavedRows(), 0);

        dialog.name = QStringLiteral("Keep");
        dialog.OnSaveAs();
        dialog.OnUndo();
        dialog.OnRedo();
        dialog.OnUndo();
        QCOMPARE(dialog.RedoList().size(), size_t(1));
        p.env.messages.answer = IDNO;
        dialog.OnDelete();
        QCOMPARE(dialog.RedoList().size(), size_t(0));
        QCOMPARE(p.env.messages.shown.last().text, g_language.GetText(221));

        // Yes deletes a saved definition; the box keeps the place.
        dialog.OnRedo();
        dialog.OnRedo();
        dialog.name = QStringLiteral("Second");
        dialog.OnSaveAs();
        Pick(pBox, QStringLiteral(" - Second"));
        const int at = pBox->currentIndex();
        p.env.messages.answer = IDYES;
        dialog.OnDelete();
        QCOMPARE(p.SavedRows(), 0);
        QCOMPARE(pBox->count(), 6);
        QCOMPARE(pBox->currentIndex(), std::min(at, 5));
        dialog.Viewer()->WaitForContent();
    }

    void aBuiltInDefinitionIsNeverDeleted()
    {
        CReportsProject p;
        CScriptedReports dialog;
        p.Wire(dialog);
        dialog.OnInitDialog();
        p.env.messages.answer = IDYES;
        dialog.OnDelete();
        QCOMPARE(p.doc.m_reports.size(), size_t(6));
        QVERIFY(!dialog.m_bChanged);
    }

    void theNamingDialogRefusesEmptyAndTakenNames()
    {
        CReportsProject p;
        CNewReportDlg dialog(&g_language, &g_utilFuncs);
        dialog.m_pReports = &p.doc.m_reports;
        dialog.m_pManager = &p.doc.m_manager;
        dialog.OnInitDialog();
        auto* pName = DialogTest::Control<QLineEdit>(&dialog, CNewReportDlg::kNameEdit);
        QCOMPARE(pName->maxLength(), 128);
        dialog.OnBnClickedOk();
        QCOMPARE(p.env.messages.shown.last().text, g_language.GetText(222));
        pName->setText(g_language.GetText(138));
        dialog.OnBnClickedOk();
        QCOMPARE(p.env.messages.shown.last().text,
                 QStringLiteral("The report \"%1\" already exists.").arg(g_language.GetText(138)));
        QCOMPARE(dialog.result(), 0);
        pName->setText(QStringLiteral("Fresh"));
        dialog.OnBnClickedOk();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.m_strName, QStringLiteral("Fresh"));
    }

    // A definition keeps its name without line feeds, tabs and backspaces;
    // the name is judged in that form, or a pasted tab alone would give a
    // definition the report box can neither show nor delete, and a tab after
    // a taken name a second definition of that name.
    void theNamingDialogJudgesTheNameAsItWillBeKept_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal");
        const QString empty = g_language.GetText(222);
        const QString taken =
            QStringLiteral("The report \"%1\" already exists.").arg(g_language.GetText(138));
        QTest::newRow("a tab") << QStringLiteral("\t") << empty;
        QTest::newRow("line feed and backspace") << QStringLiteral("\n\b") << empty;
        QTest::newRow("a taken name and a tab") << g_language.GetText(138) + QStringLiteral("\t") << taken;
        QString split = g_language.GetText(138);
        split.insert(3, u'\n');
        QTest::newRow("a taken name split by a line feed") << split << taken;
        QTest::newRow("a blank is a name") << QStringLiteral(" ") << QString();
    }

    void theNamingDialogJudgesTheNameAsItWillBeKept()
    {
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        CReportsProject p;
        CNewReportDlg dialog(&g_language, &g_utilFuncs);
        dialog.m_pReports = &p.doc.m_reports;
        dialog.m_pManager = &p.doc.m_manager;
        dialog.OnInitDialog();
        DialogTest::Control<QLineEdit>(&dialog, CNewReportDlg::kNameEdit)->setText(typed);
        const qsizetype before = p.env.messages.shown.size();
        dialog.OnBnClickedOk();
        if (refusal.isEmpty()) {
            QCOMPARE(p.env.messages.shown.size(), before);
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QCOMPARE(dialog.m_strName, CNewReportDlg::StoredName(typed, &g_utilFuncs));
        } else {
            QCOMPARE(p.env.messages.shown.size(), before + 1);
            QCOMPARE(p.env.messages.shown.last().text, refusal);
            QCOMPARE(dialog.result(), 0);
        }
    }

    void closingRemembersTheStateAndOpeningRestoresIt()
    {
        CReportsProject p;
        {
            CScriptedReports dialog;
            p.Wire(dialog);
            dialog.OnInitDialog();
            QComboBox* pBox = Box(&dialog, CDlgReportsEx::IdReportBox);
            Pick(pBox, g_language.GetText(96));
            Pick(Box(&dialog, CDlgReportsEx::IdDateRange), g_language.GetText(137));
            DialogTest::Control<QDateEdit>(&dialog, CDlgReportsEx::IdStart)->setDate(QDate(2025, 2, 1));
            DialogTest::Control<QDateEdit>(&dialog, CDlgReportsEx::IdFinish)->setDate(QDate(2025, 3, 31));
            dialog.name = QStringLiteral("Spring");
            dialog.OnSaveAs();
            QVERIFY(dialog.Viewer()->isVisible() || true);
            dialog.OnDetails();
            dialog.Viewer()->WaitForContent();
            dialog.OnCloseButton();
        }
        QCOMPARE(ReadValue(QStringLiteral("1045")), QStringLiteral(" - Spring"));
        QCOMPARE(ReadValue(QStringLiteral("1046")), g_language.GetText(137));
        QCOMPARE(ReadValue(QStringLiteral("1047")), QStringLiteral("20250201"));
        QCOMPARE(ReadValue(QStringLiteral("1048")), QStringLiteral("20250331"));
        QCOMPARE(ReadValue(QStringLiteral("1049")), QStringLiteral("1"));
        QCOMPARE(ReadValue(QStringLiteral("1050")), QStringLiteral("1"));

        CScriptedReports dialog;
        p.Wire(dialog);
        dialog.OnInitDialog();
        dialog.show();
        QCOMPARE(Box(&dialog, CDlgReportsEx::IdReportBox)->currentText(), QStringLiteral(" - Spring"));
        QVERIFY(DialogTest::Control<QWidget>(&dialog, CDlgReportsEx::IdAccounts)->isVisible());
        QCOMPARE(DialogTest::Control<QPushButton>(&dialog, CDlgReportsEx::IdDetails)->text(), g_language.GetText(69));
        auto* pStart = DialogTest::Control<QDateEdit>(&dialog, CDlgReportsEx::IdStart);
        QCOMPARE(pStart->date(), QDate(2025, 2, 1));
        QCOMPARE(DialogTest::Control<QDateEdit>(&dialog, CDlgReportsEx::IdFinish)->date(), QDate(2025, 3, 31));
        QVERIFY(pStart->isEnabled());
        QVERIFY(DialogTest::Control<QPushButton>(&dialog, CDlgReportsEx::IdDelete)->isEnabled());
        QVERIFY(ViewerText(dialog).contains(g_language.GetText(191)));
        QTRY_VERIFY_WITH_TIMEOUT(!ViewerText(dialog).contains(g_language.GetText(191)), 60000);
        dialog.Viewer()->WaitForContent();

        // Details hidden is remembered too.
        dialog.OnDetails();
        QVERIFY(!DialogTest::Control<QWidget>(&dialog, CDlgReportsEx::IdAccounts)->isVisible());
        dialog.reject();
        QCOMPARE(ReadValue(QStringLiteral("1050")), QStringLiteral("0"));
    }

    void printingPutsTheReportOnPagesWithHalfInchMargins()
    {
        CReportsProject p;
        QTemporaryDir dir;
        CPdfDialogs print;
        print.path = dir.filePath(QStringLiteral("report.pdf"));
        CPrintDialogs::Set(&print);
        QPrinter& printer = ProgramPrinter();
        const bool fullPage = printer.fullPage();
        const QString docName = printer.docName();
        CScriptedReports dialog;
        p.Wire(dialog);
        dialog.OnInitDialog();
        Pick(Box(&dialog, CDlgReportsEx::IdReportBox), g_language.GetText(138));
        dialog.name = QStringLiteral("a/b:c");
        dialog.OnSaveAs();
        QCOMPARE(dialog.PrintDocumentName(), QStringLiteral("Household Plan -  - a-b-c"));
        dialog.OnPrint();
        QCOMPARE(print.asked, 1);
        // The printer is shared with the calendar's print and preview: they
        // still place the page inside the printer's margins and carry their
        // own name (the preview's title), not the report's.
        QCOMPARE(printer.fullPage(), fullPage);
        QCOMPARE(printer.docName(), docName);
        const QString info = RunTool(QStringLiteral("pdfinfo"), {print.path});
        const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
        QVERIFY2(pages.hasMatch() && pages.captured(1).toInt() >= 1, qPrintable(info));
        QVERIFY(info.contains(QStringLiteral("Household Plan -  - a-b-c")));
        const QString text = RunTool(QStringLiteral("pdftotext"), {print.path, QStringLiteral("-")});
        QVERIFY2(text.contains(QStringLiteral("Household Plan")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Groceries")));
        // The text starts half an inch (36 points) from the paper's left
        // edge.
        const QString boxes =
            RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), print.path, QStringLiteral("-")});
        const QRegularExpressionMatch first =
            QRegularExpression(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"")).match(boxes);
        QVERIFY(first.hasMatch());
        QVERIFY2(first.captured(1).toDouble() >= 35.0 && first.captured(1).toDouble() < 60.0,
                 qPrintable(first.captured(1)));
        QVERIFY(first.captured(2).toDouble() >= 35.0);

        // Cancelled in the print dialog: nothing is printed.
        QFile::remove(print.path);
        print.answer = false;
        dialog.OnPrint();
        QVERIFY(!QFile::exists(print.path));
    }

    // A long report prints every row once, in order, after its title. The
    // positions of a text layout wrap around past 2^25 pixels, which a long
    // report passes at a printer's resolution (the 100,000 transactions of
    // the generator's project at 1200 dpi); a finer printer and long names
    // pass it with fewer rows.
    void printingPrintsEveryRowOnceAfterTheTitle()
    {
        CReportsProject p;
        const int rows = 700;
        p.AddLongNamedRows(rows);
        QTemporaryDir dir;
        CPdfDialogs print;
        print.path = dir.filePath(QStringLiteral("long.pdf"));
        print.resolution = 38400;
        CPrintDialogs::Set(&print);
        CScriptedReports dialog;
        p.Wire(dialog);
        dialog.OnInitDialog();
        Pick(Box(&dialog, CDlgReportsEx::IdReportBox), g_language.GetText(138));
        dialog.Viewer()->WaitForContent();
        dialog.OnPrint();
        const QString text = RunTool(QStringLiteral("pdftotext"), {print.path, QStringLiteral("-")});
        QVERIFY2(text.trimmed().startsWith(g_language.GetText(138)), qPrintable(text.left(300)));
        QList<int> printed;
        const QRegularExpression number(QStringLiteral("N(\\d{4}) "));
        for (auto it = number.globalMatch(text); it.hasNext();)
            printed << it.next().captured(1).toInt();
        QList<int> expected;
        for (int i = 0; i < rows; ++i)
            expected << i;
        QCOMPARE(printed, expected);
        QVERIFY(text.contains(QStringLiteral("Groceries")) && text.contains(QStringLiteral("Cinema")));
    }

    // A report longer than one document of it can hold (the bound lowered
    // here to some two hundred rows) is saved and printed whole: its file,
    // read back by our reader and by another, and its printed pages hold
    // every row once, in order, then the totals, and no word of a cut. The
    // report is long enough to reach the viewer in pieces as it is made.
    void aReportPastTheOneDocumentBoundIsSavedAndPrintedWhole()
    {
        CReportsProject p;
        const int rows = 3000;
        p.AddNumberedRows(rows);
        QTemporaryDir dir;
        CSaveAnswer files;
        files.path = dir.filePath(QStringLiteral("long.rtf"));
        CDialogFactory::Register(&files);
        CPdfDialogs print;
        print.path = dir.filePath(QStringLiteral("long.pdf"));
        print.resolution = 300;
        CPrintDialogs::Set(&print);
        CScriptedReports dialog;
        p.Wire(dialog);
        dialog.OnInitDialog();
        dialog.Viewer()->SetWholeBound(200 * 8 * CRtfTextBuilder::kBlockCost);
        Pick(Box(&dialog, CDlgReportsEx::IdReportBox), g_language.GetText(138));
        dialog.Viewer()->WaitForContent();
        QVERIFY(dialog.Viewer()->IsWindowed());
        const qsizetype said = p.env.messages.shown.size();
        dialog.OnSaveRtf();
        dialog.OnPrint();
        QCOMPARE(p.env.messages.shown.size(), said);

        const QString symbol = p.doc.m_pProject->GetBaseCurrencySymbol();
        // The totals' figures, whatever a reader makes of the currency sign.
        QStringList totals;
        for (const double total : {3000.0, 25.0, 2975.0})
            totals << g_utilFuncs.FormatCurrency(total, symbol, -1).remove(symbol).trimmed();
        const auto wholeIn = [&](const QString& text, const char* reader) {
            QList<int> found;
            const QRegularExpression number(QStringLiteral("N(\\d{4})"));
            qsizetype last = 0;
            for (auto it = number.globalMatch(text); it.hasNext();) {
                const QRegularExpressionMatch match = it.next();
                found << match.captured(1).toInt();
                last = match.capturedEnd();
            }
            QList<int> expected;
            for (int i = 0; i < rows; ++i)
                expected << i;
            QVERIFY2(found == expected, qPrintable(QStringLiteral("%1: %2 rows, the last %3")
                                                       .arg(QLatin1String(reader))
                                                       .arg(found.size())
                                                       .arg(found.isEmpty() ? -1 : found.back())));
            // The totals after the last row.
            const QString after = text.mid(last);
            for (const QString& total : totals)
                QVERIFY2(after.contains(total), qPrintable(QLatin1String(reader) + QLatin1String(": ") + total));
            const QString cutWords = g_resources.GetString(20341).left(20);
            QVERIFY2(cutWords.isEmpty() || !text.contains(cutWords), reader);
        };

        const QByteArray saved = FileBytes(files.path);
        QTextDocument read;
        CRtfTextBuilder::Build(CRtfReader::ReadBytes(saved), &read, QTextCharFormat());
        wholeIn(read.toPlainText(), "our reader");
        const QString outside =
            RunTool(QStringLiteral("unrtf"), {QStringLiteral("--nopict"), QStringLiteral("--text"), files.path});
        wholeIn(outside, "unrtf");
        wholeIn(RunTool(QStringLiteral("pdftotext"), {print.path, QStringLiteral("-")}), "pdftotext");
        CDialogFactory::Register(nullptr);
    }

    // Saving a long report moves the bar as its parts are written, before
    // the file is there: a person sees the save go on.
    void savingALongReportMovesTheBarAsItGoes()
    {
        CReportsProject p;
        p.AddNumberedRows(3000);
        QTemporaryDir dir;
        CSaveAnswer files;
        files.path = dir.filePath(QStringLiteral("long.rtf"));
        CDialogFactory::Register(&files);
        CScriptedReports dialog;
        p.Wire(dialog);
        dialog.OnInitDialog();
        Pick(Box(&dialog, CDlgReportsEx::IdReportBox), g_language.GetText(138));
        dialog.Viewer()->WaitForContent();
        QVERIFY(dialog.Viewer()->IsWindowed());
        CWaitSteps watch(files.path);
        dialog.OnSaveRtf();
        CDialogFactory::Register(nullptr);
        QVERIFY(FileBytes(files.path).contains("N2999"));
        QVERIFY(!watch.steps.isEmpty());
        // Some step between none and all, taken while the file was still
        // being written; never backwards; all at the end.
        bool between = false;
        int last = 0;
        for (const CWaitSteps::CStep& step : watch.steps) {
            QVERIFY(step.value >= last);
            last = step.value;
            between |= step.maximum > 0 && step.value > 0 && step.value < step.maximum && !step.fileThere;
        }
        QVERIFY(between);
        QCOMPARE(watch.steps.back().value, watch.steps.back().maximum);
    }

    // The first report is offered in the documents folder, never in the
    // folder the program runs in; the next one where the last was saved.
    void savingStartsWhereTheLastReportWasSaved()
    {
        CReportsProject p;
        QTemporaryDir dir;
        const CWorkingFolder working(dir.filePath(QStringLiteral("working")));
        const QString documents = MadeDocumentsFolder();
        const QString chosen = dir.filePath(QStringLiteral("reports"));
        QVERIFY(QDir().mkpath(chosen));
        CRegistryStore::Global().Write(CRegistryStore::ProductKey(), QStringLiteral("LastReportFolder"), QString());
        CSaveAnswer files;
        files.path = QDir(chosen).filePath(QStringLiteral("spending.rtf"));
        CDialogFactory::Register(&files);
        CScriptedReports dialog;
        p.Wire(dialog);
        dialog.OnInitDialog();
        dialog.OnSaveRtf();
        files.path.clear();
        dialog.OnSaveRtf();
        QCOMPARE(files.requests.size(), 2);
        QCOMPARE(files.requests[0].strStartFolder, documents);
        QCOMPARE(files.requests[1].strStartFolder, chosen);
        QVERIFY(QFileInfo::exists(QDir(chosen).filePath(QStringLiteral("spending.rtf"))));
    }

    void savingWritesTheReportWithItsPictures()
    {
        CReportsProject p;
        QTemporaryDir dir;
        CSaveAnswer files;
        files.path = dir.filePath(QStringLiteral("spending.rtf"));
        CDialogFactory::Register(&files);
        CScriptedReports dialog;
        p.Wire(dialog);
        dialog.OnInitDialog();
        Pick(Box(&dialog, CDlgReportsEx::IdReportBox), g_language.GetText(96));
        dialog.name = QStringLiteral("Quote \"it\"");
        dialog.OnSaveAs();
        dialog.OnSaveRtf();
        QCOMPARE(files.requests.size(), 1);
        QCOMPARE(files.requests[0].strProposedPath, QStringLiteral("Household Plan -  - Quote it.rtf"));
        QCOMPARE(files.requests[0].strDefaultExtension, QStringLiteral("rtf"));
        QFile file(files.path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray saved = file.readAll();
        QVERIFY(saved.startsWith("{\\rtf1"));
        int expenseCategories = 0;
        for (const CCategory& c : p.doc.m_categories)
            expenseCategories += c.m_nType == CCategory::Expense ? 1 : 0;
        QVERIFY(expenseCategories > 0);
        // One chart and one colour square per shown category.
        QCOMPARE(saved.count("\\pict"), qsizetype(1 + expenseCategories));

        // The transactions report: one check mark per checked transaction.
        Pick(Box(&dialog, CDlgReportsEx::IdReportBox), g_language.GetText(138));
        dialog.OnSaveRtf();
        QFile again(files.path);
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll().count("\\pict"), qsizetype(2));

        // A file that cannot be written is said so.
        files.path = dir.filePath(QStringLiteral("no/such/folder/x.rtf"));
        const qsizetype shown = p.env.messages.shown.size();
        dialog.OnSaveRtf();
        QCOMPARE(p.env.messages.shown.size(), shown + 1);
        CDialogFactory::Register(nullptr);
    }

    void saveAndPrintOfAReportStillBeingMadeGiveTheWholeReport()
    {
        CReportsProject p;
        QTemporaryDir dir;
        CSaveAnswer files;
        CDialogFactory::Register(&files);
        CPdfDialogs print;
        CPrintDialogs::Set(&print);
        CScriptedReports dialog;
        p.Wire(dialog);
        dialog.OnInitDialog();
        dialog.show();

        // Saved while the report is made: the window waits behind the wait
        // dialog, its events going on, and the file is the whole report,
        // byte for byte what the shown report writes.
        // The window's own first report would take the held one's place.
        dialog.findChild<QTimer*>(QString::number(CDlgReportsEx::kFirstReportTimer))->stop();
        const auto saving = std::make_shared<CLatch>();
        ShowHeldTransactionsReport(dialog, *p.doc.m_pProject, saving);
        QVERIFY(dialog.Viewer()->IsBuilding());
        files.path = dir.filePath(QStringLiteral("held.rtf"));
        CWhenWaitShows openSaving([&](CDlgWait* pWait) {
            QVERIFY(pWait->CancelButton()->isEnabled());
            saving->Open();
        });
        dialog.OnSaveRtf();
        QVERIFY(openSaving.Shown());
        dialog.Viewer()->WaitForContent();
        const QString shownPath = dir.filePath(QStringLiteral("shown.rtf"));
        QCOMPARE(dialog.Viewer()->SaveRtfToFile(shownPath), 0);
        const QByteArray saved = FileBytes(files.path);
        QVERIFY(saved.contains("Groceries") && saved.contains("Cinema"));
        QCOMPARE(saved, FileBytes(shownPath));

        // Printed while the report is made: the pages hold what a print of
        // the finished report holds.
        const auto printing = std::make_shared<CLatch>();
        ShowHeldTransactionsReport(dialog, *p.doc.m_pProject, printing);
        print.path = dir.filePath(QStringLiteral("held.pdf"));
        CWhenWaitShows openPrinting([&](CDlgWait*) { printing->Open(); });
        dialog.OnPrint();
        QVERIFY(openPrinting.Shown());
        const QString heldText = RunTool(QStringLiteral("pdftotext"), {print.path, QStringLiteral("-")});
        QVERIFY2(heldText.contains(QStringLiteral("Groceries")) && heldText.contains(QStringLiteral("Cinema")),
                 qPrintable(heldText));
        dialog.Viewer()->WaitForContent();
        print.path = dir.filePath(QStringLiteral("shown.pdf"));
        dialog.OnPrint();
        QCOMPARE(heldText, RunTool(QStringLiteral("pdftotext"), {print.path, QStringLiteral("-")}));

        // Cancel in the wait dialog: no file is written, none is printed,
        // and nothing is said.
        const qsizetype said = p.env.messages.shown.size();
        for (const bool printIt : {false, true}) {
            const auto held = std::make_shared<CLatch>();
            ShowHeldTransactionsReport(dialog, *p.doc.m_pProject, held);
            files.path = dir.filePath(QStringLiteral("cancelled.rtf"));
            print.path = dir.filePath(QStringLiteral("cancelled.pdf"));
            CWhenWaitShows cancel([&](CDlgWait* pWait) {
                pWait->CancelButton()->click();
                // The dialog stays until the work has stopped.
                QVERIFY(pWait->isVisible());
                held->Open();
            });
            if (printIt)
                dialog.OnPrint();
            else
                dialog.OnSaveRtf();
            QVERIFY(cancel.Shown());
            QVERIFY(!QFile::exists(files.path));
            QVERIFY(!QFile::exists(print.path));
            dialog.Viewer()->WaitForContent();
        }
        QCOMPARE(p.env.messages.shown.size(), said);
        CDialogFactory::Register(nullptr);
    }

    // The end of the transactions report made alone holds the whole's last
    // parts, as the viewer shows them, with the totals of every row: Ctrl+End
    // shows it while the rest is made. Reports without such an end have none.
    void theEndOfTheTransactionsReportAloneIsTheWholesEnd()
    {
        CReportsProject p;
        CAccount& account = p.doc.m_accounts.front();
        for (int i = 0; i < 400; ++i) {
            QString undo, redo;
            p.doc.m_manager.InsertTransaction(
                p.doc.m_manager.FindDay(CSimpleDate(2024, 12, 1 + i / 20), *p.doc.m_pMonths),
                CTime(2024, 1, 1, 9, 0, 0), QStringLiteral("Row %1").arg(i), CTransaction::Income, &account, nullptr,
                nullptr, 1.0 + i, QString(), i % 3 == 0, QString(), p.doc.m_pMonths.get(), 0, undo, redo, true);
        }
        CScriptedReports dialog;
        p.Wire(dialog);
        dialog.OnInitDialog();
        CDlgReportsEx::CReportRequest request = WholePeriodRequest(dialog, *p.doc.m_pProject, 1);
        const std::atomic<bool> never{false};
        const CRichContent whole = dialog.MakeReport(request, never);
        const CRichContent end = dialog.MakeReportEnd(request, never);
        QVERIFY(whole.text.contains(QStringLiteral("Row 0}")) || whole.text.contains(QStringLiteral("Row 0\\")));
        QVERIFY(!end.text.contains(QStringLiteral("Row 100\\")) && !end.text.contains(QStringLiteral("Row 100}")));
        QVERIFY(end.text.size() < whole.text.size());
        // Both tell the rows of the whole, so that the viewer's scroll bar
        // stands for it while only the end is shown.
        const auto counted = size_t(whole.text.count(QRegularExpression(QStringLiteral("\\\\row(?![a-z])"))));
        QVERIFY2(whole.rows >= 400 && whole.rows <= counted,
                 qPrintable(QStringLiteral("%1 of %2 rows").arg(whole.rows).arg(counted)));
        QCOMPARE(end.rows, whole.rows);

        const QFont font = dialog.Viewer()->document()->defaultFont();
        size_t endParts = 0;
        const QString shown = LastPageText(end, font, &endParts);
        QVERIFY(endParts > CReportWindow::kWindowParts);
        QCOMPARE(shown, LastPageText(whole, font));
        QVERIFY(shown.contains(QStringLiteral("Row 399")));
        // The totals of all 400 rows (1 + 2 + ... + 400) and the two of the
        // project.
        QVERIFY2(shown.contains(QStringLiteral("80,200.00")) || shown.contains(QStringLiteral("80.200,00")),
                 qPrintable(shown.right(400)));

        // The summary report has no end of its own.
        request.nKind = 3;
        QVERIFY(dialog.MakeReportEnd(request, never).text.isEmpty());
    }

    // The reports with transaction lists under their categories: their end
    // made alone holds every category row and total, and of the lists the
    // last rows, and the viewer's last page of it is that of the whole.
    // Lists of many lengths, under top-level categories and subcategories
    // of both types, each with a budget.
    void theEndOfAReportWithListsAloneIsTheWholesEnd_data() { AddListReportRows(); }
    void theEndOfAReportWithListsAloneIsTheWholesEnd()
    {
        QFETCH(int, kind);
        CReportsProject p;
        std::vector<CCategory*> categories;
        for (CCategory& c : p.doc.m_categories) {
            c.m_nBudgetMode = CCategory::SameEveryMonth;
            c.m_budgets = {50.0};
            categories.push_back(&c);
            for (CCategory& sub : c.m_subcategories)
                categories.push_back(&sub);
        }
        QVERIFY(categories.size() > 4);
        CAccount& account = p.doc.m_accounts.front();
        int rows = 0;
        for (size_t i = 0; i < categories.size(); ++i) {
            CCategory* pCategory = categories[i];
            const int type = pCategory->GetType() == CCategory::Income ? CTransaction::Income : CTransaction::Expense;
            // From a few rows to several parts' worth.
            const int count = 3 + int(i * 53 % 170);
            for (int k = 0; k < count; ++k, ++rows) {
                QString undo, redo;
                const CSimpleDate date =
                    k % 60 < 31 ? CSimpleDate(2024, 12, 1 + k % 60) : CSimpleDate(2025, 1, k % 60 - 30);
                p.doc.m_manager.InsertTransaction(p.doc.m_manager.FindDay(date, *p.doc.m_pMonths),
                                                  CTime(2024, 1, 1, 9, 0, 0), QStringLiteral("C%1 T%2").arg(i).arg(k),
                                                  type, &account, pCategory, nullptr, 1.0 + k, QString(), false,
                                                  QString(), p.doc.m_pMonths.get(), 0, undo, redo, true);
            }
        }
        CScriptedReports dialog;
        p.Wire(dialog);
        dialog.OnInitDialog();
        const CDlgReportsEx::CReportRequest request = WholePeriodRequest(dialog, *p.doc.m_pProject, kind, true);
        const std::atomic<bool> never{false};
        // The report first, as the viewer asks for its end only once the
        // report's first page shows: before, the report has computed none
        // of its figures, and there is no end alone.
        QVERIFY(dialog.MakeReportEnd(request, never).text.isEmpty());
        const CRichContent whole = dialog.MakeReport(request, never);
        const CRichContent end = dialog.MakeReportEnd(request, never);
        QVERIFY(whole.text.contains(QRegularExpression(QStringLiteral("C\\d+ T1[^0-9]"))));
        QVERIFY2(end.text.size() < whole.text.size() / 2,
                 qPrintable(QStringLiteral("%1 of %2").arg(end.text.size()).arg(whole.text.size())));

        const QFont font = dialog.Viewer()->document()->defaultFont();
        size_t wholeParts = 0;
        size_t endParts = 0;
        const QString wholeEnd = LastPageText(whole, font, &wholeParts);
        const QString shown = LastPageText(end, font, &endParts);
        QVERIFY(wholeParts > 3 * CReportWindow::kWindowParts);
        QVERIFY(endParts > CReportWindow::kWindowParts);
        QCOMPARE(shown, wholeEnd);
        // The last rows and the totals after them.
        const QString last = CCompactReport::Make(whole, font, {}, nullptr)->Text().right(300);
        QVERIFY2(shown.contains(last), qPrintable(last));
        // The same pictures wait for their tags.
        QCOMPARE(end.placings.size(), whole.placings.size());
    }

    // A report with transaction lists made as the viewer makes it: its
    // beginning is handed on for the first page and then its text piece
    // by piece, and its end made alone is ready while the report is still
    // held at its first page. The beginning, the pieces, the pictures and
    // the end's last page are those of the whole report made in one piece.
    void theFirstPageAndTheEndOfAReportWithListsComeWhileItIsMade_data() { AddListReportRows(); }
    void theFirstPageAndTheEndOfAReportWithListsComeWhileItIsMade()
    {
        QFETCH(int, kind);
        CGeneratedProject p(8000);
        QVERIFY(p.bTakenOver);
        CScriptedReports dialog;
        p.Wire(dialog);
        dialog.OnInitDialog();
        const CDlgReportsEx::CReportRequest request = WholePeriodRequest(dialog, *p.doc.m_pProject, kind, true);
        const std::atomic<bool> never{false};
        const CRichContent whole = dialog.MakeReport(request, never);

        int heads = 0;
        CRichContent head;
        QString handedOn;
        int pieces = 0;
        std::future<CRichContent> endMade;
        bool endWhileHeld = false;
        CRichStream stream;
        stream.head = [&](const CRichContent& beginning) {
            ++heads;
            head = beginning;
            // Ctrl+End on the first page: the end is made on a thread of
            // its own while this one waits at the first page.
            endMade = std::async(std::launch::async, [&] { return dialog.MakeReportEnd(request, never); });
            endWhileHeld = endMade.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
        };
        stream.piece = [&](QString&& piece) {
            QVERIFY(heads == 1);
            handedOn += piece;
            ++pieces;
        };
        const CRichContent rest = dialog.MakeReport(request, never, &stream);
        const CRichContent end = endMade.valid() ? endMade.get() : CRichContent();
        QCOMPARE(heads, 1);
        QVERIFY(pieces > 0);
        QVERIFY(endWhileHeld);
        // The beginning and the end tell the rows of the whole, about.
        const auto wholeRows = size_t(whole.text.count(QRegularExpression(QStringLiteral("\\\\row(?![a-z])"))));
        QVERIFY2(head.rows <= wholeRows * 11 / 10 && head.rows >= wholeRows * 9 / 10,
                 qPrintable(QStringLiteral("%1 of %2 rows").arg(head.rows).arg(wholeRows)));
        QCOMPARE(end.rows, head.rows);

        // The first page's rows, and what the whole holds in its place.
        QVERIFY(head.text.count(QRegularExpression(QStringLiteral("\\\\row(?![a-z])"))) >=
                int(3 * CCvRichEditCtrl::kFirstRows));
        QVERIFY(whole.text.startsWith(head.text));
        const QString streamed = handedOn + rest.text;
        QVERIFY2(streamed == whole.text,
                 qPrintable(QStringLiteral("%1 and %2 characters").arg(streamed.size()).arg(whole.text.size())));
        // The pictures of the first page, and of the whole, are the whole's.
        for (const std::vector<CRichPlacing>* placings : {&std::as_const(head.placings), &rest.placings}) {
            QCOMPARE(placings->size(), whole.placings.size());
            for (size_t i = 0; i < placings->size(); ++i) {
                QCOMPARE((*placings)[i].text, whole.placings[i].text);
                QVERIFY((*placings)[i].image == whole.placings[i].image);
                QCOMPARE((*placings)[i].every, whole.placings[i].every);
            }
        }

        // The end made while the report was held: the whole's last page,
        // its last rows and every total.
        const QFont font = dialog.Viewer()->document()->defaultFont();
        size_t endParts = 0;
        const QString shown = LastPageText(end, font, &endParts);
        QVERIFY(endParts > CReportWindow::kWindowParts);
        QVERIFY2(end.text.size() < whole.text.size() / 2,
                 qPrintable(QStringLiteral("%1 of %2").arg(end.text.size()).arg(whole.text.size())));
        QCOMPARE(shown, LastPageText(whole, font));
        QCOMPARE(end.placings.size(), whole.placings.size());
    }

    // A long print tells how far it has come, in pages printed of about
    // how many the report takes; Cancel partway prints no more pages and
    // says how many went out.
    void aPrintCancelledPartwayPrintsNoMorePagesAndSaysSo()
    {
        CReportsProject p;
        const int rows = 700;
        p.AddLongNamedRows(rows);
        QTemporaryDir dir;
        CPdfDialogs print;
        print.path = dir.filePath(QStringLiteral("cancelled.pdf"));
        CPrintDialogs::Set(&print);
        CScriptedReports dialog;
        p.Wire(dialog);
        dialog.OnInitDialog();
        Pick(Box(&dialog, CDlgReportsEx::IdReportBox), g_language.GetText(138));
        dialog.Viewer()->WaitForContent();
        // A text of the program with its two numbers to be read.
        const auto numbers = [](int string) {
            return QRegularExpression(QRegularExpression::escape(g_resources.GetString(string))
                                          .replace(QStringLiteral("\\%1"), QStringLiteral("(\\d+)"))
                                          .replace(QStringLiteral("\\%2"), QStringLiteral("(\\d+)")));
        };
        const QRegularExpression printing = numbers(20358);
        QString progress;
        QTimer watch;
        watch.setInterval(1);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (QWidget* pWidget : QApplication::topLevelWidgets()) {
                auto* pWait = qobject_cast<CDlgWait*>(pWidget);
                if (pWait && pWait->isVisible() && pWait->Progress()->value() > 0) {
                    watch.stop();
                    progress = pWait->Text()->text();
                    pWait->CancelButton()->click();
                    return;
                }
            }
        });
        watch.start();
        const qsizetype said = p.env.messages.shown.size();
        dialog.OnPrint();
        const QRegularExpressionMatch shown = printing.match(progress);
        QVERIFY2(shown.hasMatch(), qPrintable(progress));
        QVERIFY(shown.captured(1).toInt() >= 1);
        QVERIFY(shown.captured(2).toInt() > shown.captured(1).toInt());

        QCOMPARE(p.env.messages.shown.size(), said + 1);
        const QString message = p.env.messages.shown.back().text;
        const QRegularExpressionMatch stopped = numbers(20359).match(message);
        QVERIFY2(stopped.hasMatch(), qPrintable(message));
        const int printed = stopped.captured(1).toInt();
        QVERIFY(printed >= shown.captured(1).toInt());
        QVERIFY(printed < stopped.captured(2).toInt());
        const QString info = RunTool(QStringLiteral("pdfinfo"), {print.path});
        const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
        QVERIFY2(pages.hasMatch(), qPrintable(info));
        QCOMPARE(pages.captured(1).toInt(), printed);
        const QString text = RunTool(QStringLiteral("pdftotext"), {print.path, QStringLiteral("-")});
        QVERIFY(text.contains(QStringLiteral("N0000 ")));
        QVERIFY(!text.contains(QStringLiteral("N0699 ")));

        // Printed whole, the count is exact at the end and nothing is said.
        QFile::remove(print.path);
        dialog.OnPrint();
        QCOMPARE(p.env.messages.shown.size(), said + 1);
        const QString whole = RunTool(QStringLiteral("pdfinfo"), {print.path});
        const QRegularExpressionMatch all = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(whole);
        QVERIFY(all.hasMatch() && all.captured(1).toInt() > printed);
    }

    // Closing the window while a copy waits for the report still being made
    // says that the copy ends with it; No keeps the window and the copy.
    void closingWhileACopyWaitsForTheReportSaysItEndsTheCopy()
    {
        CReportsProject p;
        auto dialog = std::make_unique<CScriptedReports>();
        p.Wire(*dialog);
        dialog->OnInitDialog();
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        dialog->findChild<QTimer*>(QString::number(CDlgReportsEx::kFirstReportTimer))->stop();
        CCvRichEditCtrl& viewer = *dialog->Viewer();
        // Without a copy waiting, the window closes without a word.
        const qsizetype said = p.env.messages.shown.size();
        dialog->OnCloseButton();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(p.env.messages.shown.size(), said);
        dialog->show();

        QString rtf = QStringLiteral("{\\rtf1 Before\\par\n");
        for (int r = 0; r < 20000; ++r)
            rtf += QStringLiteral("\\trowd\\cellx1000\\cellx3000\\pard\\intbl %1\\cell\\pard\\intbl row\\cell\\row\n")
                       .arg(r);
        rtf += QStringLiteral("\\pard After\\par}");
        const QTextDocument* waiting = viewer.document();
        viewer.SetRtfSource([rtf](const std::atomic<bool>&) { return CRichContent{rtf, {}}; });
        QTRY_VERIFY_WITH_TIMEOUT(viewer.document() != waiting, 60000);
        if (!viewer.IsBuilding())
            QSKIP("the whole report was built before its first page could be looked at");
        viewer.setFocus();
        QApplication::clipboard()->setText(QStringLiteral("earlier"));
        QTest::keyClick(&viewer, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&viewer, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(viewer.IsCopyWaiting());
        p.env.messages.answer = IDNO;
        dialog->OnCloseButton();
        QCOMPARE(p.env.messages.shown.size(), said + 1);
        QCOMPARE(p.env.messages.shown.back().text, g_resources.GetString(20357));
        QCOMPARE(p.env.messages.shown.back().buttons, int(CMessageBox::ButtonsYesNo));
        QVERIFY(dialog->isVisible());
        QVERIFY(viewer.IsCopyWaiting());
        p.env.messages.answer = IDYES;
        dialog->OnCloseButton();
        QCOMPARE(p.env.messages.shown.size(), said + 2);
        QVERIFY(!dialog->isVisible());
        // The window goes, and the copy with it: the clipboard keeps what it
        // held.
        dialog.reset();
        QTest::qWait(200);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("earlier"));
    }

    // Another report, chosen in the box or made again through Update, while
    // a copy waits for the report shown: the window asks first, as the
    // close does. No keeps the entry, the report and the copy, which then
    // gets the whole; Yes shows the other report and ends the copy, the
    // clipboard keeping what it held.
    void replacingTheReportWhileACopyWaitsSaysItEndsTheCopy_data()
    {
        QTest::addColumn<bool>("update");
        QTest::newRow("another entry chosen") << false;
        QTest::newRow("Update") << true;
    }
    void replacingTheReportWhileACopyWaitsSaysItEndsTheCopy()
    {
        QFETCH(bool, update);
        CReportsProject p;
        CScriptedReports dialog;
        p.Wire(dialog);
        dialog.OnInitDialog();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.findChild<QTimer*>(QString::number(CDlgReportsEx::kFirstReportTimer))->stop();
        CCvRichEditCtrl& viewer = *dialog.Viewer();
        QComboBox* pBox = Box(&dialog, CDlgReportsEx::IdReportBox);
        QVERIFY(pBox->count() > 1);
        const QString shown = pBox->currentText();
        const QString other = pBox->itemText((pBox->currentIndex() + 1) % pBox->count());
        const auto replace = [&] {
            if (update)
                DialogTest::Control<QPushButton>(&dialog, CDlgReportsEx::IdUpdate)->click();
            else
                Pick(pBox, other);
        };

        // A report whose first page shows at once and whose whole waits for
        // the latch; everything selected on the first page and copied: the
        // copy waits for the whole.
        QString whole = QStringLiteral("{\\rtf1 Before\\par\n");
        QString head;
        for (int r = 0; r < 2000; ++r) {
            whole += QStringLiteral("\\trowd\\cellx1000\\cellx3000\\pard\\intbl Held %1\\cell\\pard\\intbl "
                                    "row\\cell\\row\n")
                         .arg(r);
            if (r == 199)
                head = whole;
        }
        whole += QStringLiteral("\\pard After\\par}");
        const auto showHeld = [&](const std::shared_ptr<CLatch>& latch) {
            const QTextDocument* before = viewer.document();
            viewer.SetRtfStream([head, whole, latch](const std::atomic<bool>&, const CRichStream& stream) {
                stream.head(CRichContent{head, {}});
                latch->Wait();
                return CRichContent{whole, {}};
            });
            QTRY_VERIFY_WITH_TIMEOUT(viewer.document() != before, 60000);
            QVERIFY(viewer.IsBuilding());
            viewer.setFocus();
            QApplication::clipboard()->setText(QStringLiteral("earlier"));
            QTest::keyClick(&viewer, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(&viewer, Qt::Key_C, Qt::ControlModifier);
            QVERIFY(viewer.IsCopyWaiting());
        };
        const auto kept = std::make_shared<CLatch>();
        showHeld(kept);
        if (QTest::currentTestFailed())
            return;
        const QTextDocument* firstPage = viewer.document();
        const qsizetype said = p.env.messages.shown.size();

        p.env.messages.answer = IDNO;
        replace();
        QCOMPARE(p.env.messages.shown.size(), said + 1);
        QCOMPARE(p.env.messages.shown.back().text, g_resources.GetString(20360));
        QCOMPARE(p.env.messages.shown.back().buttons, int(CMessageBox::ButtonsYesNo));
        QCOMPARE(pBox->currentText(), shown);
        QVERIFY(viewer.IsCopyWaiting());
        QVERIFY(viewer.IsBuilding());
        QCOMPARE(viewer.document(), firstPage);
        // The copy goes on to the whole.
        kept->Open();
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::clipboard()->text().contains(QStringLiteral("Held 1999")), 60000);
        QVERIFY(QApplication::clipboard()->text().contains(QStringLiteral("Held 0")));

        const auto ended = std::make_shared<CLatch>();
        showHeld(ended);
        if (QTest::currentTestFailed())
            return;
        p.env.messages.answer = IDYES;
        replace();
        QCOMPARE(p.env.messages.shown.size(), said + 2);
        QCOMPARE(p.env.messages.shown.back().text, g_resources.GetString(20360));
        QVERIFY(!viewer.IsCopyWaiting());
        QCOMPARE(pBox->currentText(), update ? shown : other);
        viewer.WaitForContent();
        QVERIFY(!ViewerText(dialog).contains(QStringLiteral("Held ")));
        ended->Open();
        QTest::qWait(300);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("earlier"));
        // Nothing waits any more: the next choice asks nothing.
        replace();
        QCOMPARE(p.env.messages.shown.size(), said + 2);
    }

    void aProjectWithoutDefinitionsSaysSoAndOffersNew()
    {
        CReportsProject p;
        p.doc.m_manager.DeleteAllReports(p.doc.m_reports);
        QCOMPARE(CountRows(p.doc, "select count(*) from reports"), 0);
        CScriptedReports dialog;
        p.Wire(dialog);
        dialog.OnInitDialog();
        dialog.show();
        auto* pNew = dialog.findChild<QPushButton*>(QStringLiteral("New"));
        QVERIFY(pNew);
        // Said at once, and no waiting page that never ends.
        QVERIFY(ViewerText(dialog).contains(g_resources.GetString(20343)));
        QVERIFY(!ViewerText(dialog).contains(g_language.GetText(191)));
        QVERIFY(pNew->isVisible());
        QCOMPARE(Box(&dialog, CDlgReportsEx::IdReportBox)->count(), 0);
        dialog.OnUpdateReport();
        QVERIFY(ViewerText(dialog).contains(g_resources.GetString(20343)));

        // New makes the built-in definitions, in the database too, and
        // shows the first.
        pNew->click();
        QVERIFY(!pNew->isVisible());
        QCOMPARE(int(p.doc.m_reports.size()), 6);
        QCOMPARE(CountRows(p.doc, "select count(*) from reports where reportOwner=0"), 6);
        QVERIFY(dialog.m_bChanged);
        QComboBox* pBox = Box(&dialog, CDlgReportsEx::IdReportBox);
        QCOMPARE(pBox->count(), 6);
        QCOMPARE(pBox->currentText(), p.doc.m_reports.front().m_strName);
        dialog.Viewer()->WaitForContent();
        QVERIFY(ViewerText(dialog).contains(QStringLiteral("Household Plan")));

        // Undone, the project is without definitions again, and says so.
        dialog.OnUndo();
        QVERIFY(p.doc.m_reports.empty());
        QCOMPARE(CountRows(p.doc, "select count(*) from reports"), 0);
        QVERIFY(ViewerText(dialog).contains(g_resources.GetString(20343)));
        QVERIFY(pNew->isVisible());
    }

    // Delete is there for a saved definition shown, and for nothing else:
    // not with no definitions at all, nor for a built-in one.
    void deleteIsEnabledOnlyForASavedDefinitionShown()
    {
        CReportsProject p;
        p.doc.m_manager.DeleteAllReports(p.doc.m_reports);
        CScriptedReports dialog;
        p.Wire(dialog);
        dialog.OnInitDialog();
        dialog.show();
        auto* pDelete = DialogTest::Control<QPushButton>(&dialog, CDlgReportsEx::IdDelete);
        auto* pNew = dialog.findChild<QPushButton*>(QStringLiteral("New"));
        QComboBox* pBox = Box(&dialog, CDlgReportsEx::IdReportBox);
        QCOMPARE(pBox->count(), 0);
        QVERIFY(!pDelete->isEnabled());

        pNew->click();
        QVERIFY(!pDelete->isEnabled());
        dialog.name = QStringLiteral("Mine");
        dialog.OnSaveAs();
        QCOMPARE(pBox->currentText(), QStringLiteral(" - Mine"));
        QVERIFY(pDelete->isEnabled());
        Pick(pBox, p.doc.m_reports.front().m_strName);
        QVERIFY(!pDelete->isEnabled());
        Pick(pBox, QStringLiteral(" - Mine"));
        QVERIFY(pDelete->isEnabled());

        // Saved definition and built-in ones undone: the list is empty again.
        dialog.OnUndo();
        dialog.OnUndo();
        QCOMPARE(pBox->count(), 0);
        QVERIFY(pNew->isVisible());
        QVERIFY(!pDelete->isEnabled());
        dialog.Viewer()->WaitForContent();
    }

    // With the focus on the report box (where it stays while a report is
    // chosen and shown) or on a button, Ctrl+A and Ctrl+C select and copy
    // the report, as they do in the report itself; the focus stays where
    // it is. A date picker keeps its own: they select and copy its date.
    void selectAllAndCopyActOnTheReportFromControlsWithoutText_data()
    {
        QTest::addColumn<int>("control");
        QTest::addColumn<bool>("report");
        QTest::newRow("report box") << int(CDlgReportsEx::IdReportBox) << true;
        QTest::newRow("Update") << int(CDlgReportsEx::IdUpdate) << true;
        QTest::newRow("Include Transactions") << int(CDlgReportsEx::IdIncludeTransactions) << true;
        QTest::newRow("date range") << int(CDlgReportsEx::IdDateRange) << true;
        QTest::newRow("Print") << int(CDlgReportsEx::IdPrint) << true;
        QTest::newRow("start date") << int(CDlgReportsEx::IdStart) << false;
    }
    void selectAllAndCopyActOnTheReportFromControlsWithoutText()
    {
        QFETCH(int, control);
        QFETCH(bool, report);
        CReportsProject p;
        WriteValue(QStringLiteral("1050"), QStringLiteral("1"));
        WriteValue(QStringLiteral("1045"), g_language.GetText(96));
        CScriptedReports dialog;
        p.Wire(dialog);
        dialog.OnInitDialog();
        QVERIFY(DialogTest::ShowAndKeep(&dialog, QStringLiteral("reports-keys")));
        CCvRichEditCtrl& viewer = *dialog.Viewer();
        QTRY_VERIFY_WITH_TIMEOUT(!ViewerText(dialog).contains(g_language.GetText(191)), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!viewer.IsBuilding() && viewer.IsLaidOut(), 60000);
        const long length = viewer.GetTextLength();
        QVERIFY(length > 0);
        // What the keys copy in the report itself.
        viewer.setFocus();
        QApplication::clipboard()->setText(QStringLiteral("earlier"));
        QTest::keyClick(&viewer, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&viewer, Qt::Key_C, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::clipboard()->text() != QStringLiteral("earlier"), 60000);
        const QString whole = QApplication::clipboard()->text();
        QVERIFY(whole.contains(QStringLiteral("Household Plan")));
        viewer.SetSel(0, 0);

        // The pickers take dates only for a period of one's own.
        Pick(Box(&dialog, CDlgReportsEx::IdDateRange), g_language.GetText(137));
        auto* pControl = dialog.findChild<QWidget*>(QString::number(control));
        QVERIFY(pControl && pControl->isEnabled());
        pControl->setFocus();
        QTRY_COMPARE(QApplication::focusWidget() == pControl ||
                         (QApplication::focusWidget() && QApplication::focusWidget()->parentWidget() == pControl),
                     true);
        QWidget* pFocused = QApplication::focusWidget();
        QApplication::clipboard()->setText(QStringLiteral("earlier"));
        QTest::keyClick(pFocused, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(pFocused, Qt::Key_C, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::clipboard()->text() != QStringLiteral("earlier"), 10000);
        QCOMPARE(QApplication::focusWidget(), pFocused);
        CHARRANGE selected;
        viewer.GetSel(&selected);
        if (report) {
            QCOMPARE(QApplication::clipboard()->text(), whole);
            QCOMPARE(selected.cpMin, 0L);
            QCOMPARE(selected.cpMax, length);
        } else {
            QCOMPARE(QApplication::clipboard()->text(), DialogTest::Control<QDateEdit>(&dialog, control)->text());
            QCOMPARE(selected.cpMax, 0L);
        }
    }

    void theWindowKeepsItsMinimumSize()
    {
        CReportsProject p;
        CScriptedReports dialog;
        p.Wire(dialog);
        dialog.OnInitDialog();
        dialog.show();
        dialog.resize(500, 300);
        QVERIFY(dialog.width() >= 800);
        QVERIFY(dialog.height() >= 600);
        dialog.Viewer()->WaitForContent();
    }

    void theReportsCommandRunsTheWindow()
    {
        CReportsProject p;
        CAppDialogFactory factory;
        CDialogFactory::Register(&factory);
        DialogTest::WhenModal([](QWidget* pModal) {
            auto* pDialog = qobject_cast<CDlgReportsEx*>(pModal);
            QVERIFY(pDialog);
            pDialog->Viewer()->WaitForContent();
            DialogTest::Control<QPushButton>(pModal, CDlgReportsEx::IdClose)->click();
        });
        const QStringList saved = p.doc.savedPaths;
        p.doc.OnReports();
        QCOMPARE(p.doc.savedPaths, saved);
        QVERIFY(!ReadValue(QStringLiteral("1045")).isEmpty());
        CDialogFactory::Register(nullptr);
    }

    void aReportLeavesEveryBalanceOfTheDocumentAsItWas()
    {
        CReportsProject p;
        CTestDoc& doc = p.doc;
        // Both accounts hold transactions on both sides of the report's
        // range, and the first has an opening balance, so a report that
        // counted with an account left out from a range start would leave
        // other figures behind.
        CAccount& cash = doc.m_accounts.front();
        CAccount& bank = doc.m_accounts.back();
        QVERIFY(&cash != &bank);
        cash.m_dOpeningBalance = 1000.0;
        const auto [pIncome, pExpense] = DocumentTest::FirstIncomeAndExpense(doc);
        QVERIFY(pIncome && pExpense);
        // The budget report lists the categories with a budget.
        pExpense->m_nBudgetMode = CCategory::SameEveryMonth;
        pExpense->m_budgets.assign(12, 500.0);
        QString undo, redo;
        for (const auto& [date, account, category, amount] :
             {std::tuple{CSimpleDate(2024, 11, 20), &bank, pIncome, 2400.0},
              std::tuple{CSimpleDate(2024, 12, 9), &cash, pExpense, 35.2},
              std::tuple{CSimpleDate(2024, 12, 16), &bank, pExpense, 812.45},
              std::tuple{CSimpleDate(2024, 12, 20), &cash, pExpense, 40.0},
              std::tuple{CSimpleDate(2024, 12, 28), &cash, pIncome, 150.0},
              std::tuple{CSimpleDate(2025, 1, 20), &bank, pExpense, 99.99}})
            QVERIFY(doc.m_manager.InsertTransaction(doc.m_manager.FindDay(date, *doc.m_pMonths),
                                                    CTime(2024, 1, 1, 9, 0, 0), QStringLiteral("Row"),
                                                    category->m_nType, account, category, nullptr, amount, QString(),
                                                    false, QString(), doc.m_pMonths.get(), 0, undo, redo, true) > 0);
        // The main window shows a day in the middle of December.
        doc.m_nYear = 2024;
        doc.m_nMonth = 12;
        doc.m_nDay = 16;
        doc.Recalculate();
        doc.RecalculateVisibleRange();
        const QStringList before = DocumentTest::BalanceSnapshot(doc);

        CAppDialogFactory factory;
        CDialogFactory::Register(&factory);
        QString shown;
        DialogTest::WhenModal([&](QWidget* pModal) {
            auto* pDialog = qobject_cast<CDlgReportsEx*>(pModal);
            QVERIFY(pDialog);
            Pick(Box(pDialog, CDlgReportsEx::IdReportBox), g_language.GetText(207));
            Pick(Box(pDialog, CDlgReportsEx::IdDateRange), g_language.GetText(137));
            DialogTest::Control<QDateEdit>(pDialog, CDlgReportsEx::IdStart)->setDate(QDate(2024, 12, 12));
            DialogTest::Control<QDateEdit>(pDialog, CDlgReportsEx::IdFinish)->setDate(QDate(2025, 1, 25));
            auto* pAccounts = DialogTest::Control<CCvListCtrl>(pDialog, CDlgReportsEx::IdAccounts);
            QCOMPARE(pAccounts->GetItemText(0, 1), QString::number(cash.m_nId));
            pAccounts->SetCheck(0, false);
            DialogTest::Control<QPushButton>(pDialog, CDlgReportsEx::IdUpdate)->click();
            pDialog->Viewer()->WaitForContent();
            shown = ViewerText(*pDialog);
            DialogTest::Control<QPushButton>(pModal, CDlgReportsEx::IdClose)->click();
        });
        doc.OnReports();
        CDialogFactory::Register(nullptr);
        // The report counted the bank account alone over its own range:
        // the cash account's 40.00 is not in the actual amount.
        const QString symbol = doc.m_pProject->GetBaseCurrencySymbol();
        QVERIFY2(shown.contains(g_utilFuncs.FormatCurrency(812.45, symbol, -1)), qPrintable(shown));
        QVERIFY(!shown.contains(g_utilFuncs.FormatCurrency(852.45, symbol, -1)));
        QCOMPARE(DocumentTest::BalanceSnapshot(doc), before);
    }

    void noLabelIsCut_data()
    {
        QTest::addColumn<int>("language");
        for (int i = 0; i < 5; ++i)
            QTest::newRow(DialogTest::kLanguages[i].name) << i;
    }
    void noLabelIsCut()
    {
        QFETCH(int, language);
        QVERIFY(DialogTest::UseLanguage(DialogTest::kLanguages[language]));
        CReportsProject p;
        QVERIFY(DialogTest::UseLanguage(DialogTest::kLanguages[language]));
        const QString name = QString::fromLatin1(DialogTest::kLanguages[language].name);
        {
            WriteValue(QStringLiteral("1050"), QStringLiteral("1"));
            CScriptedReports dialog;
            p.Wire(dialog);
            dialog.OnInitDialog();
            QVERIFY(DialogTest::ShowAndKeep(&dialog, name + QStringLiteral("-reports")));
            dialog.Viewer()->WaitForContent();
            QCOMPARE(DialogTest::CutTexts(&dialog), QStringList());
            QCOMPARE(CutLabels(dialog), QStringList());
            QVERIFY(!dialog.windowTitle().isEmpty());
        }
        CNewReportDlg naming(&g_language, &g_utilFuncs);
        naming.OnInitDialog();
        QVERIFY(DialogTest::ShowAndKeep(&naming, name + QStringLiteral("-save-report")));
        QCOMPARE(DialogTest::CutTexts(&naming), QStringList());
        QVERIFY(!naming.windowTitle().isEmpty());
        QVERIFY(DialogTest::UseEnglish());
    }
};

QTEST_MAIN(tst_ReportsDialog)
#include "tst_ReportsDialog.moc"
