// Benchmarks of the new-transaction sheet on a large project: opening the
// sheet (its name, category and account boxes filled, first drawn), and a
// transaction repeated every week over the whole period, from OK to the
// month grid drawn again with the new balances.
//
// Each action also prints the minimum and median of five runs.
//
// CT_BENCH_SHORT=1 builds a small project (CI runs it so the benchmark keeps
// building and working); without it the generator's project of 10 years and
// 100,000 transactions is used, each of them also a row of the database.
#include "app/CMainView.h"
#include "bench/BenchFigures.h"
#include "bench/CBenchDocument.h"
#include "bench/CLargeProject.h"
#include "dialogs/transactions/CCVPropertySheet.h"
#include "dialogs/transactions/CNewTransactionSheet.h"
#include "dialogs/transactions/CPageCNTGeneral.h"
#include "dialogs/transactions/CPageCNTRepeat.h"
#include "tests/document/DocumentTestTools.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

using namespace DocumentTest;

namespace {

template <typename T> T* Control(const QWidget* pRoot, int nId)
{
    return pRoot->findChild<T*>(QString::number(nId));
}

// Runs the real sheet without a modal loop: the series is entered, then the
// clock starts and OK is pressed, as a person would.
class CBenchSheet : public CDialogFactory
{
public:
    CNewTransactionResult RunNewTransaction(const CNewTransactionRequest& request) override
    {
        request_ = request;
        if (!bEnter)
            return CDialogFactory::RunNewTransaction(request);
        CNewTransactionSheet sheet(request);
        sheet.Sheet().show();
        QWidget* pGeneral = &sheet.General();
        Control<QComboBox>(pGeneral, CPageCNTGeneral::IdName)->setEditText(QStringLiteral("Weekly rent"));
        Control<QLineEdit>(pGeneral, CPageCNTGeneral::IdAmount)->setText(QStringLiteral("12.50"));
        Control<QComboBox>(pGeneral, CPageCNTGeneral::IdCategory)->setCurrentIndex(1);
        sheet.Sheet().SetActivePage(1);
        QWidget* pRepeat = &sheet.Repeat();
        Control<QRadioButton>(pRepeat, CPageCNTRepeat::IdWeekly)->click();
        for (int day = 0; day < 7; ++day)
            Control<QCheckBox>(pRepeat, CPageCNTRepeat::IdSunday + day)->setChecked(day == 1);
        timer.start();
        sheet.Sheet().GetOkButton()->click();
        CNewTransactionResult result = sheet.Values(true);
        result.nModalResult = sheet.Sheet().result() == QDialog::Accepted ? IDOK : IDCANCEL;
        return result;
    }
    bool bEnter = false;
    QElapsedTimer timer;
    CNewTransactionRequest request_;
};

} // namespace

class bench_NewTransaction : public QObject
{
    Q_OBJECT

    std::unique_ptr<CEnvironment> m_pEnv;
    std::unique_ptr<CLargeProject> m_pBook;
    std::unique_ptr<CTovrinDoc> m_pDoc;
    std::unique_ptr<CMainView> m_pView;
    CBenchSheet m_sheet;
    std::set<QByteArray> m_measured;

    bool FirstRun() { return m_measured.insert(QTest::currentTestFunction()).second; }
    QByteArray SizeName() const { return QByteArray::number(m_pBook->m_nTransactions / 1000) + "k"; }

private slots:
    void initTestCase()
    {
        const bool shortMode = qEnvironmentVariableIntValue("CT_BENCH_SHORT") != 0;
        m_pEnv = std::make_unique<CEnvironment>();
        m_pEnv->settings.autoCheckTransactions = 0;
        m_pEnv->settings.autoCheckBudget = 0;
        m_pBook = std::make_unique<CLargeProject>(shortMode ? CLargeProject::ShortSize() : CLargeProject::FullSize());
        m_pDoc = std::make_unique<CTovrinDoc>(m_pEnv->settings);
        m_pDoc->CreateWorkingDatabase();

        CTovrinDoc& doc = *m_pDoc;
        CLargeProject& book = *m_pBook;
        QVERIFY(BenchDocument::TakeOver(doc, book));

        // The series starts on the project's first day.
        const CTime start = doc.m_pProject->m_start;
        doc.SetCurrentMonth(start.GetMonth(), start.GetYear());
        doc.SetCurrentDay(start.GetDay());
        CDialogFactory::Register(&m_sheet);

        m_pView = std::make_unique<CMainView>();
        m_pView->setFrameShape(QFrame::NoFrame);
        m_pView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_pView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        doc.AddView(m_pView.get());
        m_pView->OnInitialUpdate();
        m_pView->resize(1280, 1024);
        m_pView->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pView.get()));
        m_pView->RenderGrid();
        qInfo("project: %d transactions from %d/%d", book.m_nTransactions, start.GetMonth(), start.GetYear());
    }
    void cleanupTestCase()
    {
        CDialogFactory::Register(nullptr);
        m_pView.reset();
        if (m_pDoc)
            m_pDoc->OnCloseDocument();
        m_pDoc.reset();
        m_pBook.reset();
        m_pEnv.reset();
    }

    void openTheSheet()
    {
        m_sheet.bEnter = false;
        m_pDoc->OnNewTransaction();
        const CNewTransactionRequest request = m_sheet.request_;
        QString name;
        const auto open = [&] {
            CNewTransactionSheet sheet(request);
            sheet.Sheet().show();
            QCoreApplication::processEvents();
            name = Control<QComboBox>(&sheet.General(), CPageCNTGeneral::IdName)->currentText();
        };
        if (FirstRun())
            BenchFigures::Figures("open the sheet", SizeName(), open);
        QBENCHMARK
        {
            open();
        }
        QVERIFY(!name.isEmpty());
    }

    void weeklyOverThePeriodFromOkToTheGrid()
    {
        CTovrinDoc& doc = *m_pDoc;
        m_sheet.bEnter = true;
        const size_t recordsBefore = doc.m_undoList.size();
        int created = 0;
        const auto enter = [&] {
            const int before = CountRows(doc, "select count(*) from transactions");
            doc.OnNewTransaction();
            m_pView->RenderGrid();
            const double elapsed = double(m_sheet.timer.nsecsElapsed()) / 1e6;
            created = CountRows(doc, "select count(*) from transactions") - before;
            return elapsed;
        };
        const auto takeBack = [&] {
            while (doc.m_undoList.size() > recordsBefore)
                doc.Undo();
        };
        // The clock runs from OK inside the sheet's factory, so the figures
        // are taken from it rather than around the command; the series of
        // the run before is taken back first, untimed.
        std::vector<double> times;
        for (int i = 0; i < BenchFigures::kRuns; ++i) {
            takeBack();
            times.push_back(enter());
        }
        takeBack();
        std::sort(times.begin(), times.end());
        qInfo("%-28s %4s: min %9.2f ms, median %9.2f ms (%d created)", "weekly series OK to grid",
              SizeName().constData(), times.front(), times[times.size() / 2], created);
        QVERIFY(created > 50);
    }
};

QTEST_MAIN(bench_NewTransaction)
#include "bench_NewTransaction.moc"
