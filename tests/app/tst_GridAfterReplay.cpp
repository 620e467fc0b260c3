// The month grid after its month list was replaced behind it: a period
// change made with Ctrl+I, undone with Ctrl+Z and redone with Ctrl+Y, then
// the pointer moved over every cell and a click on one, before any paint.
// The cells must find the days of the list the project has now, never
// those the replay freed.
#include "AppTestTools.h"

#include "app/CMainFrame.h"
#include "app/CMainView.h"
#include "document/CTovrinDoc.h"
#include "model/CMonth.h"
#include "platform/CClock.h"

#include <QMouseEvent>
#include <QScrollBar>

#include <unordered_set>

namespace {

// The period dialog answers with the period it is given; everything else
// as a dialog that could not be created.
class CPeriodAnswer : public CDialogFactory
{
public:
    CCalendarPeriodResult RunCalendarPeriod(const CCalendarPeriodRequest&) override { return answer; }
    CCalendarPeriodResult answer;
};

class CPeriodApp : public CTestApp
{
public:
    CPeriodAnswer* pFactory = nullptr;

protected:
    std::unique_ptr<CDialogFactory> CreateDialogFactory() override
    {
        auto p = std::make_unique<CPeriodAnswer>();
        pFactory = p.get();
        return p;
    }
};

void MoveTo(QWidget* pViewport, const QPoint& point)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(point), QPointF(pViewport->mapToGlobal(point)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pViewport, &move);
}

} // namespace

class tst_GridAfterReplay : public QObject
{
    Q_OBJECT

    std::unique_ptr<CPeriodApp> m_pApp;

    CMainFrame& Frame() { return *m_pApp->GetMainWnd(); }
    CTovrinDoc& Doc() { return *m_pApp->GetDocument(); }
    CMainView& Grid() { return *static_cast<CMainView*>(Frame().GetPane(CMainFrame::MainView)); }

    // Every cell's day is a day of the month the document shows now.
    bool CellsShowTheCurrentDays()
    {
        CMonth* pMonth = Doc().GetCurrentMonth();
        if (!pMonth)
            return false;
        std::unordered_set<const CDay*> days;
        for (const CDay& day : pMonth->m_days)
            days.insert(&day);
        for (const CDayPlace& cell : Grid().GetCells())
            if (cell.m_pDay && !days.count(cell.m_pDay))
                return false;
        return true;
    }

    void Key(Qt::Key key)
    {
        QWidget* pGrid = &Grid();
        QTest::keyClick(pGrid, key, Qt::ControlModifier);
    }

private slots:
    void initTestCase()
    {
        CClock::SetFixed(CTime(2024, 11, 15, 12, 0, 0).GetTime());
        m_pApp = std::make_unique<CPeriodApp>();
        QVERIFY(m_pApp->InitInstance({}));
        QTRY_VERIFY(Frame().isVisible());
        SettlePanes();
    }
    void cleanupTestCase()
    {
        if (m_pApp)
            m_pApp->ExitInstance();
        m_pApp.reset();
        CClock::UseSystemClock();
    }

    void thePointerAfterAnUndoneAndRedonePeriodFindsTheDaysOfNow()
    {
        Frame().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&Frame()));
        Grid().setFocus();
        SettlePanes();
        QVERIFY(!Grid().GetCells().empty());

        // A month more at both ends; today's month stays in the period.
        CProject& project = *Doc().m_pProject;
        const CTime start = project.m_start;
        const CTime finish = project.m_finish;
        CCalendarPeriodResult& answer = m_pApp->pFactory->answer;
        answer.nModalResult = IDOK;
        answer.start = CTime(start.GetMonth() == 1 ? start.GetYear() - 1 : start.GetYear(),
                             start.GetMonth() == 1 ? 12 : start.GetMonth() - 1, 1, 0, 0, 0);
        answer.finish = CTime(finish.GetMonth() == 12 ? finish.GetYear() + 1 : finish.GetYear(),
                              finish.GetMonth() == 12 ? 1 : finish.GetMonth() + 1, 28, 23, 59, 59);
        // A marked day makes the hover test of the warning icon read it.
        for (CMonth& month : *Doc().m_pMonths)
            for (CDay& day : month.m_days)
                day.m_nOverBudget = 1;

        Key(Qt::Key_I);
        QCOMPARE(project.m_start.GetMonth(), answer.start.GetMonth());
        SettlePanes();
        QVERIFY(CellsShowTheCurrentDays());

        // The cells' places as they were painted: the replays below free
        // the days they point at, and no paint comes between.
        std::vector<QPoint> points;
        const QPoint offset(Grid().horizontalScrollBar()->value(), Grid().verticalScrollBar()->value());
        for (const CDayPlace& cell : Grid().GetCells()) {
            points.push_back(cell.m_rcCell.center() - offset);
            // The warning icon's place.
            points.push_back(QPoint(cell.m_x + cell.m_w / 2 - 20, cell.m_y + 6) - offset);
        }
        QVERIFY(points.size() >= 2 * 28);

        Key(Qt::Key_Z);
        QCOMPARE(project.m_start.GetMonth(), start.GetMonth());
        Key(Qt::Key_Y);
        QCOMPARE(project.m_start.GetMonth(), answer.start.GetMonth());
        for (CMonth& month : *Doc().m_pMonths)
            for (CDay& day : month.m_days)
                day.m_nOverBudget = 1;

        QWidget* pViewport = Grid().viewport();
        for (const QPoint& point : points)
            MoveTo(pViewport, point);
        QVERIFY(CellsShowTheCurrentDays());

        // A click chooses a day of the month list the project has now.
        Key(Qt::Key_Z);
        QTest::mouseClick(pViewport, Qt::LeftButton, Qt::NoModifier, points.front());
        QVERIFY(CellsShowTheCurrentDays());
        SettlePanes();
        QVERIFY(CellsShowTheCurrentDays());
        for (const QPoint& point : points)
            MoveTo(pViewport, point);
    }
};

CT_APP_TEST_MAIN(tst_GridAfterReplay, 1280, 900)
#include "tst_GridAfterReplay.moc"
