// Benchmarks of the month grid on a large project: painting the busiest
// month into a 1280 by 1024 client, switching to the next month (what the
// month shows computed again, then painted), selecting a day with the mouse,
// and dragging a line to another day with its undo record and save.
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
#include "tests/document/DocumentTestTools.h"

#include <QApplication>
#include <QTest>

#include <memory>
#include <set>

using namespace DocumentTest;

class bench_Grid : public QObject
{
    Q_OBJECT

    std::unique_ptr<CEnvironment> m_pEnv;
    std::unique_ptr<CLargeProject> m_pBook;
    std::unique_ptr<CTovrinDoc> m_pDoc;
    std::unique_ptr<CMainView> m_pView;
    int m_nBusyYear = 0;
    int m_nBusyMonth = 0;
    // Qt Test may run a benchmark function more than once; the five-run
    // figures are printed on its first run only.
    std::set<QByteArray> m_measured;

    bool FirstRun() { return m_measured.insert(QTest::currentTestFunction()).second; }
    QByteArray SizeName() const { return QByteArray::number(m_pBook->m_nTransactions / 1000) + "k"; }

    const CDayPlace* Cell(int day) const
    {
        for (const CDayPlace& cell : m_pView->GetCells()) {
            if (cell.m_pDay && cell.m_pDay->GetDate().GetDay() == day)
                return &cell;
        }
        return nullptr;
    }
    void ShowBusiestMonth()
    {
        m_pDoc->SetCurrentMonth(m_nBusyMonth, m_nBusyYear);
        m_pView->RenderGrid();
    }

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

        size_t busiest = 0;
        for (const CMonth& month : *doc.m_pMonths) {
            size_t count = 0;
            for (const CDay& day : month.m_days)
                count += day.m_transactions.size();
            if (count > busiest) {
                busiest = count;
                m_nBusyYear = month.m_nYear;
                m_nBusyMonth = month.m_nMonth;
            }
        }
        qInfo("project: %d transactions; busiest month %d/%d with %d", book.m_nTransactions, m_nBusyMonth, m_nBusyYear,
              int(busiest));

        m_pView = std::make_unique<CMainView>();
        m_pView->setFrameShape(QFrame::NoFrame);
        m_pView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_pView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        doc.AddView(m_pView.get());
        m_pView->OnInitialUpdate();
        m_pView->resize(1280, 1024);
        m_pView->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pView.get()));
        ShowBusiestMonth();
    }
    void cleanupTestCase()
    {
        m_pView.reset();
        if (m_pDoc)
            m_pDoc->OnCloseDocument();
        m_pDoc.reset();
        m_pBook.reset();
        m_pEnv.reset();
    }

    void paintBusiestMonth()
    {
        ShowBusiestMonth();
        QImage image;
        const auto paint = [&] { image = m_pView->RenderGrid(); };
        if (FirstRun())
            BenchFigures::Figures("paint the busiest month", SizeName(), paint);
        QBENCHMARK
        {
            paint();
        }
        QCOMPARE(image.size(), QSize(1280, 1024));
    }

    void switchToTheNextMonth()
    {
        ShowBusiestMonth();
        bool forward = true;
        const auto step = [&] {
            if (forward && m_pDoc->HasNextMonth(m_pDoc->m_nMonth, m_pDoc->m_nYear))
                m_pDoc->OnNextMonth();
            else
                m_pDoc->OnPreviousMonth();
            forward = !forward;
            m_pView->RenderGrid();
        };
        if (FirstRun())
            BenchFigures::Figures("switch month", SizeName(), step);
        QBENCHMARK
        {
            step();
        }
    }

    void selectADay()
    {
        ShowBusiestMonth();
        int day = 10;
        const auto select = [&] {
            const CDayPlace* pCell = Cell(day);
            QTest::mouseClick(m_pView->viewport(), Qt::LeftButton, Qt::NoModifier,
                              pCell->m_rcCell.topLeft() + QPoint(60, 5));
            m_pView->RenderGrid();
            day = day == 10 ? 11 : 10;
        };
        if (FirstRun())
            BenchFigures::Figures("select a day", SizeName(), select);
        QBENCHMARK
        {
            select();
        }
        QVERIFY(m_pDoc->m_nDay == 10 || m_pDoc->m_nDay == 11);
    }

    void dragALineToAnotherDay()
    {
        ShowBusiestMonth();
        // From the first day with a line to the day a week later, and back.
        int from = 1;
        while (Cell(from)->m_pDay->m_transactions.empty() && from < 21)
            ++from;
        int to = from + 7;
        QWidget* pViewport = m_pView->viewport();
        const size_t recordsBefore = m_pDoc->m_undoList.size();
        int moves = 0;
        const auto drag = [&] {
            const CDayPlace* pFrom = Cell(from);
            const QPoint press(pFrom->m_x + 30, pFrom->m_y + 24);
            QTest::mousePress(pViewport, Qt::LeftButton, Qt::NoModifier, press);
            const QPoint drop = Cell(to)->m_rcCell.center();
            QMouseEvent move(QEvent::MouseMove, QPointF(drop), QPointF(pViewport->mapToGlobal(drop)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(pViewport, &move);
            QTest::mouseRelease(pViewport, Qt::LeftButton, Qt::NoModifier, drop);
            m_pView->RenderGrid();
            std::swap(from, to);
            ++moves;
        };
        if (FirstRun())
            BenchFigures::Figures("drag a line with its undo", SizeName(), drag);
        QBENCHMARK
        {
            drag();
        }
        QCOMPARE(m_pDoc->m_undoList.size(), recordsBefore + size_t(moves));
    }
};

QTEST_MAIN(bench_Grid)
#include "bench_Grid.moc"
