// The calendar position: moving through days, weeks and months by command,
// the month and day records behind the position, what the panes are told,
// and the print request that is acted on once.

#include "DocumentTestTools.h"

#include "document/CommandIds.h"
#include "model/CProject.h"

using namespace DocumentTest;

namespace {
// A year, month and day held without any check, so a row can also name a date that does not exist,
// such as 31 November or day 0.
struct CPosition
{
    int year;
    int month;
    int day;
};
} // namespace
Q_DECLARE_METATYPE(CPosition)

class tst_Calendar : public QObject
{
    Q_OBJECT

private slots:
    // QTest finds the cases through these slots: a slot with the suffix _data fills the table for
    // the slot of the same name, which then runs once per row, with init before each row.
    void initTestCase();
    void init();
    void cleanupTestCase();
    void commandsMoveThePosition_data();
    void commandsMoveThePosition();
    void setCurrentMonthWrapsTheYear_data();
    void setCurrentMonthWrapsTheYear();
    void setCurrentDaySelectsTheDayAsGiven();
    void goTodayGoesToToday();
    void neighbourMonthsAreLookedUpAcrossTheYear_data();
    void neighbourMonthsAreLookedUpAcrossTheYear();
    void previousMonthOfJanuaryIsDecemberOfTheYearBefore();
    void daysOutsideThePeriodAreNotFound_data();
    void daysOutsideThePeriodAreNotFound();
    void theMonthViewIsToldWhenTheBalancesAreDone();
    void printIsActedOnOnce_data();
    void printIsActedOnOnce();

private:
    std::unique_ptr<CEnvironment> m_pEnv;
    std::unique_ptr<CTovrinDoc> m_pDoc;
    std::unique_ptr<CRecordingView> m_pView;
};

// One project for every case: no case changes its data.
void tst_Calendar::initTestCase()
{
    m_pEnv = std::make_unique<CEnvironment>();
    m_pDoc = std::make_unique<CTovrinDoc>(m_pEnv->settings);
    m_pDoc->CreateWorkingDatabase();
    m_pView = std::make_unique<CRecordingView>();
    m_pDoc->AddView(m_pView.get());
}

// Clears what the last case left in the shared view and document. The calendar position is left as
// it was, so a case that depends on it sets it first.
void tst_Calendar::init()
{
    m_pView->updates.clear();
    // The month view case installs a callback that refers to a local counter; it must be gone
    // before a later case makes the document call it.
    m_pDoc->SetMonthView({});
}

void tst_Calendar::cleanupTestCase()
{
    // Released in the reverse order of creation, the environment last, since the document was
    // built with its settings.
    m_pView.reset();
    m_pDoc.reset();
    m_pEnv.reset();
}

// Day and week steps stay within the month: a step past either end is refused whole, neither
// shortened nor carried into the next month. Moves to another month land on day 1, except the
// project end, which lands on its last day.
void tst_Calendar::commandsMoveThePosition_data()
{
    QTest::addColumn<CPosition>("from");
    QTest::addColumn<int>("command");
    QTest::addColumn<CPosition>("to");
    // The hint of the last update the panes saw; -1: no update at all.
    QTest::addColumn<int>("hint");

    using namespace CommandId;
    // The project runs from November 2024 to December 2025.
    QTest::newRow("next week from day 24 of a 31-day month")
        << CPosition{2024, 12, 24} << NextWeek << CPosition{2024, 12, 31} << 2;
    // 25 + 7 = 32 is past day 31, so the position stays and no pane is told.
    QTest::newRow("next week from day 25 of a 31-day month")
        << CPosition{2024, 12, 25} << NextWeek << CPosition{2024, 12, 25} << -1;
    QTest::newRow("next week from day 23 of a 30-day month")
        << CPosition{2025, 4, 23} << NextWeek << CPosition{2025, 4, 30} << 2;
    // The length of the month counts: 24 + 7 = 31 would do in December but not in April.
    QTest::newRow("next week from day 24 of a 30-day month")
        << CPosition{2025, 4, 24} << NextWeek << CPosition{2025, 4, 24} << -1;
    QTest::newRow("previous week from day 8") << CPosition{2025, 3, 8} << PreviousWeek << CPosition{2025, 3, 1} << 2;
    QTest::newRow("previous week from day 7") << CPosition{2025, 3, 7} << PreviousWeek << CPosition{2025, 3, 7} << -1;
    QTest::newRow("next day from day 30") << CPosition{2024, 12, 30} << NextDay << CPosition{2024, 12, 31} << 2;
    QTest::newRow("next day on the last day") << CPosition{2024, 12, 31} << NextDay << CPosition{2024, 12, 31} << -1;
    // 2025 is no leap year, so 28 is already the last day.
    QTest::newRow("next day on 28 February") << CPosition{2025, 2, 28} << NextDay << CPosition{2025, 2, 28} << -1;
    QTest::newRow("previous day from day 2") << CPosition{2025, 1, 2} << PreviousDay << CPosition{2025, 1, 1} << 2;
    QTest::newRow("previous day on day 1") << CPosition{2025, 1, 1} << PreviousDay << CPosition{2025, 1, 1} << -1;
    // A page to another month ends with hint 3; moves of the day end with hint 2.
    QTest::newRow("next month from December") << CPosition{2024, 12, 10} << NextMonth << CPosition{2025, 1, 1} << 3;
    QTest::newRow("next month at the last month")
        << CPosition{2025, 12, 10} << NextMonth << CPosition{2025, 12, 10} << -1;
    QTest::newRow("previous month from January")
        << CPosition{2025, 1, 20} << PreviousMonth << CPosition{2024, 12, 1} << 3;
    QTest::newRow("previous month at the first month")
        << CPosition{2024, 11, 20} << PreviousMonth << CPosition{2024, 11, 20} << -1;
    QTest::newRow("first day of the month") << CPosition{2025, 3, 17} << FirstDayOfMonth << CPosition{2025, 3, 1} << 2;
    QTest::newRow("last day of February") << CPosition{2025, 2, 3} << LastDayOfMonth << CPosition{2025, 2, 28} << 2;
    QTest::newRow("last day of a 30-day month")
        << CPosition{2025, 9, 3} << LastDayOfMonth << CPosition{2025, 9, 30} << 2;
    // Hint 2 although the month changes too: only the last update is compared, and a command may
    // send others before it.
    QTest::newRow("project start month") << CPosition{2025, 6, 20} << ProjectStartMonth << CPosition{2024, 11, 1} << 2;
    QTest::newRow("project end month") << CPosition{2024, 11, 20} << ProjectEndMonth << CPosition{2025, 12, 31} << 2;
    QTest::newRow("last day outside the period")
        << CPosition{2030, 1, 10} << LastDayOfMonth << CPosition{2030, 1, 10} << -1;
    QTest::newRow("next week outside the period") << CPosition{2030, 1, 10} << NextWeek << CPosition{2030, 1, 10} << -1;
    QTest::newRow("next day outside the period") << CPosition{2030, 1, 10} << NextDay << CPosition{2030, 1, 10} << -1;
}

void tst_Calendar::commandsMoveThePosition()
{
    QFETCH(CPosition, from);
    QFETCH(int, command);
    QFETCH(CPosition, to);
    QFETCH(int, hint);

    CTovrinDoc& doc = *m_pDoc;
    // Written straight into the fields, which sends no update and also allows positions outside
    // the period.
    doc.m_nYear = from.year;
    doc.m_nMonth = from.month;
    doc.m_nDay = from.day;
    m_pView->updates.clear();

    // True even for a refused move: the result says that the command was taken, not that the
    // position changed.
    QVERIFY(doc.OnCommand(command));
    QCOMPARE(doc.m_nYear, to.year);
    QCOMPARE(doc.m_nMonth, to.month);
    QCOMPARE(doc.m_nDay, to.day);
    if (hint < 0) {
        QVERIFY(m_pView->updates.isEmpty());
        return;
    }
    QVERIFY(!m_pView->updates.isEmpty());
    const CUpdateViews& seen = m_pView->updates.back().flags;
    QCOMPARE(int(seen.m_nHint), hint);
    for (quint8 flag :
         {seen.m_bMainView, seen.m_bCalendarView, seen.m_bPanelAccounts, seen.m_bPanelTopView, seen.m_bSummaryView})
        QCOMPARE(flag, quint8(1));
    // A page to another month fills each pane once (the accounts list and
    // the grid are the costly ones on a large project).
    if (command == CommandId::NextMonth || command == CommandId::PreviousMonth)
        QCOMPARE(m_pView->updates.size(), 1);
}

void tst_Calendar::setCurrentMonthWrapsTheYear_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("year");
    QTest::addColumn<CPosition>("shown");
    QTest::newRow("13 of 2024") << 13 << 2024 << CPosition{2025, 1, 1};
    // December 2023 lies before the project, yet the position goes there: the year is wrapped
    // without a look at the period.
    QTest::newRow("0 of 2024") << 0 << 2024 << CPosition{2023, 12, 1};
    QTest::newRow("12 of 2024") << 12 << 2024 << CPosition{2024, 12, 1};
    QTest::newRow("1 of 2025") << 1 << 2025 << CPosition{2025, 1, 1};
}

void tst_Calendar::setCurrentMonthWrapsTheYear()
{
    QFETCH(int, month);
    QFETCH(int, year);
    QFETCH(CPosition, shown);
    CTovrinDoc& doc = *m_pDoc;
    // Values the call has to change: day 17 must become 1 and the accounts flag must fall back to
    // 0.
    doc.m_nDay = 17;
    doc.m_updateViews.m_nAccountsChanged = 1;
    m_pView->updates.clear();

    doc.SetCurrentMonth(month, year);
    QCOMPARE(doc.m_nYear, shown.year);
    QCOMPARE(doc.m_nMonth, shown.month);
    QCOMPARE(doc.m_nDay, 1);
    QCOMPARE(m_pView->updates.size(), 1);
    const CUpdateViews& seen = m_pView->updates.front().flags;
    QCOMPARE(seen.m_nHint, qint16(3));
    QCOMPARE(seen.m_nAccountsChanged, qint16(0));
    for (quint8 flag :
         {seen.m_bMainView, seen.m_bCalendarView, seen.m_bPanelAccounts, seen.m_bPanelTopView, seen.m_bSummaryView})
        QCOMPARE(flag, quint8(1));
}

void tst_Calendar::setCurrentDaySelectsTheDayAsGiven()
{
    CTovrinDoc& doc = *m_pDoc;
    doc.m_updateViews.m_nAccountsChanged = 1;
    m_pView->updates.clear();
    doc.SetCurrentDay(20);
    QCOMPARE(doc.m_nDay, 20);
    QCOMPARE(m_pView->updates.size(), 1);
    QCOMPARE(m_pView->updates.front().flags.m_nHint, qint16(2));
    QCOMPARE(m_pView->updates.front().flags.m_nAccountsChanged, qint16(0));
    // The caller is trusted: no range check.
    doc.SetCurrentDay(40);
    QCOMPARE(doc.m_nDay, 40);
    // Day 40 has no record, so the current day is null and whoever asks for it must be ready for
    // that.
    QVERIFY(!doc.GetCurrentDay());
}

void tst_Calendar::goTodayGoesToToday()
{
    CTovrinDoc& doc = *m_pDoc;
    doc.SetCurrentMonth(6, 2025);
    doc.SetCurrentDay(9);
    doc.GoToday();
    // The clock is fixed for the tests, so today is 15 November 2024 on whatever day they run.
    QCOMPARE(doc.m_nYear, 2024);
    QCOMPARE(doc.m_nMonth, 11);
    QCOMPARE(doc.m_nDay, 15);
    QCOMPARE(doc.m_nTodayYear, 2024);
    QCOMPARE(doc.m_nTodayMonth, 11);
    QCOMPARE(doc.m_nTodayDay, 15);
}

// A foundMonth of 0 stands for no record: the neighbour would lie outside the period.
void tst_Calendar::neighbourMonthsAreLookedUpAcrossTheYear_data()
{
    QTest::addColumn<bool>("previous");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("foundMonth");
    QTest::addColumn<int>("foundYear");
    QTest::newRow("after December 2024") << false << 12 << 2024 << 1 << 2025;
    QTest::newRow("before January 2025") << true << 1 << 2025 << 12 << 2024;
    QTest::newRow("after June 2025") << false << 6 << 2025 << 7 << 2025;
    QTest::newRow("before the first month") << true << 11 << 2024 << 0 << 0;
    QTest::newRow("after the last month") << false << 12 << 2025 << 0 << 0;
}

void tst_Calendar::neighbourMonthsAreLookedUpAcrossTheYear()
{
    QFETCH(bool, previous);
    QFETCH(int, month);
    QFETCH(int, year);
    QFETCH(int, foundMonth);
    QFETCH(int, foundYear);
    CMonth* pFound = previous ? m_pDoc->HasPreviousMonth(month, year) : m_pDoc->HasNextMonth(month, year);
    if (foundMonth == 0) {
        QVERIFY(!pFound);
        return;
    }
    QVERIFY(pFound);
    QCOMPARE(pFound->m_nMonth, foundMonth);
    QCOMPARE(pFound->m_nYear, foundYear);
}

void tst_Calendar::previousMonthOfJanuaryIsDecemberOfTheYearBefore()
{
    // A project made on 10 December 2023 runs from December 2023.
    CClock::SetFixed(CTime(2023, 12, 10, 12, 0, 0).GetTime());
    CSettings settings;
    settings.defaultCurrency = QStringLiteral("EUR");
    // A document of its own, because the shared project starts in November 2024 and has no
    // December 2023 to find.
    CTovrinDoc doc(settings);
    doc.CreateWorkingDatabase();
    // The period was settled when the database was created, so the clock can go back to the time
    // the other cases expect.
    CClock::SetFixed(kTestNow());
    CMonth* pFound = doc.HasPreviousMonth(1, 2024);
    QVERIFY(pFound);
    QCOMPARE(pFound->m_nMonth, 12);
    QCOMPARE(pFound->m_nYear, 2023);
    // The project ends in December of the year after it was made: here 2024, as 2025 for the
    // shared one made in November 2024.
    QVERIFY(!doc.HasNextMonth(12, 2024));
}

void tst_Calendar::daysOutsideThePeriodAreNotFound_data()
{
    QTest::addColumn<CPosition>("date");
    QTest::addColumn<bool>("found");
    QTest::newRow("the day before the start") << CPosition{2024, 10, 31} << false;
    QTest::newRow("the first day") << CPosition{2024, 11, 1} << true;
    // Carried over, this would be 1 December 2024, a day the project has.
    QTest::newRow("31 November does not roll over") << CPosition{2024, 11, 31} << false;
    QTest::newRow("day 0") << CPosition{2024, 12, 0} << false;
    QTest::newRow("the last day") << CPosition{2025, 12, 31} << true;
    QTest::newRow("the day after the finish") << CPosition{2026, 1, 1} << false;
}

void tst_Calendar::daysOutsideThePeriodAreNotFound()
{
    QFETCH(CPosition, date);
    QFETCH(bool, found);
    CTovrinDoc& doc = *m_pDoc;
    CDay* pDay = doc.GetDay(date.year, date.month, date.day);
    QCOMPARE(pDay != nullptr, found);
    if (pDay) {
        QCOMPARE(pDay->GetDate(), CSimpleDate(date.year, date.month, date.day));
    }
    // The same date as the current position must give the very same record, or null in both cases.
    doc.m_nYear = date.year;
    doc.m_nMonth = date.month;
    doc.m_nDay = date.day;
    QCOMPARE(doc.GetCurrentDay(), pDay);
    // Year and month packed into one number, so that November 2024 gives 202411 and numbers
    // compare in date order. The month is judged apart from the day: 31 November finds no day but
    // does find its month.
    const bool monthInPeriod = date.year * 100 + date.month >= 202411 && date.year * 100 + date.month <= 202512;
    QCOMPARE(doc.GetCurrentMonth() != nullptr, monthInPeriod);
    QCOMPARE(doc.SortCurrentMonth(), monthInPeriod);
}

// Counts are compared with those before each call, not with exact numbers, so one action may
// notify more than once.
void tst_Calendar::theMonthViewIsToldWhenTheBalancesAreDone()
{
    int notices = 0;
    m_pDoc->SetMonthView([&notices] { ++notices; });
    m_pDoc->SetCurrentMonth(3, 2025);
    QVERIFY(notices >= 1);
    const int afterMonth = notices;
    m_pDoc->RefreshViews();
    QVERIFY(notices > afterMonth);
    const int afterRefresh = notices;
    m_pDoc->Recalculate();
    QVERIFY(notices > afterRefresh);
}

void tst_Calendar::printIsActedOnOnce_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("mode");
    QTest::newRow("print") << CommandId::FilePrint << 1;
    QTest::newRow("print preview") << CommandId::FilePrintPreview << 2;
}

void tst_Calendar::printIsActedOnOnce()
{
    QFETCH(int, command);
    QFETCH(int, mode);
    CTovrinDoc& doc = *m_pDoc;
    // A state with one pane flag and hint 1, so that a flag changed by the print command would
    // show.
    doc.m_updateViews.Clear();
    doc.m_updateViews.m_bMainView = 1;
    doc.m_updateViews.m_nHint = CUpdateViews::HintDataChanged;
    m_pView->updates.clear();

    QVERIFY(doc.OnCommand(command));
    QCOMPARE(m_pView->updates.size(), 1);
    QCOMPARE(m_pView->updates.front().nPrintMode, mode);
    // The flags are left as they were.
    QCOMPARE(m_pView->updates.front().flags.m_bMainView, quint8(1));
    QCOMPARE(m_pView->updates.front().flags.m_bCalendarView, quint8(0));
    QCOMPARE(m_pView->updates.front().flags.m_nHint, qint16(1));

    // The next ordinary update must carry print mode 0: the request was used up by the one before.
    doc.SetCurrentDay(3);
    QCOMPARE(m_pView->updates.size(), 2);
    QCOMPARE(m_pView->updates.back().nPrintMode, 0);
}

// Supplies a main with a QCoreApplication only, so no display is needed. The .moc include after it
// is required because a class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(tst_Calendar)
#include "tst_Calendar.moc"
