#include "app/CCalendarView.h"
#include "app/CChartView.h"
#include "app/CGridPrinting.h"
#include "app/CPanelAccounts.h"
#include "app/CPanelTopView.h"
#include "app/CSummaryView.h"
#include "controls/CCvListCtrl.h"
#include "controls/CCvStatic.h"
#include "controls/CTextFit.h"
#include "core/CUtilFuncs.h"
#include "model/CDayBalances.h"
#include "tests/app/GridTestTools.h"
#include "tests/app/PaintSpy.h"

#include <QFontMetrics>
#include <QPainter>
#include <QScopeGuard>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QTest>

namespace {
// No smaller than the least size a figure is drawn at, in points or pixels
// as the font is sized.
bool Readable(const QFont& font)
{
    return font.pointSizeF() > 0 ? font.pointSizeF() >= CTextFit::LeastPointSize() - 0.01
                                 : font.pixelSize() >= CTextFit::LeastPixelSize();
}
} // namespace

using namespace GridTest;

namespace {

// The grid and the five side panes over one document, in the frame's order.
class CPanesFixture : public CGridFixture
{
public:
    CPanesFixture()
    {
        for (QWidget* pPane : std::initializer_list<QWidget*>{&top, &calendar, &accounts, &chart, &summary})
            pPane->resize(180, 300);
        top.resize(600, 28);
        doc->AddView(&top);
        doc->AddView(&calendar);
        doc->AddView(&accounts);
        doc->AddView(&chart);
        doc->AddView(&summary);
        for (CViewBase* pView : std::initializer_list<CViewBase*>{&top, &calendar, &accounts, &chart, &summary})
            pView->OnInitialUpdate();
        Refresh();
    }
    void Refresh()
    {
        doc->m_updateViews.SetAll();
        doc->UpdateAllViews(nullptr, 0);
    }

    CAccount& Account(int index)
    {
        auto it = doc->m_accounts.begin();
        std::advance(it, index);
        return *it;
    }
    int AddTo(CAccount& account, int day, const QString& name, int type, double amount)
    {
        QString undo, redo;
        return doc->m_manager.InsertTransaction(Day(2024, 11, day), CTime(2024, 11, day, 9, 0, 0), name, type,
                                                &account, nullptr, nullptr, amount, QString(), false, QString(),
                                                doc->m_pMonths.get(), -1, undo, redo, true);
    }
    void Recompute()
    {
        doc->Recalculate();
        doc->RefreshViews();
        Refresh();
    }

    CPanelTopView top;
    CCalendarView calendar;
    CPanelAccounts accounts;
    CChartView chart;
    CSummaryView summary;
};

template <class TPane>
QImage Render(TPane& pane)
{
    QImage image(pane.size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    pane.Draw(painter);
    return image;
}

QStringList Texts(const QList<CPopupEntry>& entries)
{
    QStringList texts;
    for (const CPopupEntry& entry : entries) {
        QString text = entry.nCommand == 0 && entry.entries.isEmpty() ? QStringLiteral("-") : entry.text;
        if (!entry.entries.isEmpty())
            text += QLatin1Char('[') + Texts(entry.entries).join(QLatin1Char(',')) + QLatin1Char(']');
        texts << text;
    }
    return texts;
}

class CScriptedChooser : public CMenuChooser
{
public:
    int Choose(const QList<CPopupEntry>& entries, const QPoint&, QWidget*) override
    {
        shown << entries;
        return answer;
    }
    QList<QList<CPopupEntry>> shown;
    int answer = 0;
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
        printer.setPageOrientation(QPageLayout::Portrait);
        if (resolution > 0)
            printer.setResolution(resolution);
        return true;
    }
    QString path;
    int asked = 0;
    int resolution = 0;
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

class tst_SidePanes : public QObject
{
    Q_OBJECT
private slots:
    void monthMenuFollowsThePeriod_data();
    void monthMenuFollowsThePeriod();
    void choosingFromTheMonthMenuMovesTheCalendar();
    void thePrintedPageLooksTheSameAtAnyResolution_data();
    void thePrintedPageLooksTheSameAtAnyResolution();
    void onlyTheStripOpensTheMenu();
    void chartScale_data();
    void chartScale();
    void chartBarsFollowTheBalancesOfTheShownMonth();
    void summaryCutsLongNames_data();
    void summaryCutsLongNames();
    void summaryScrollsOverWhatItDrew();
    void summaryMarkColumnSwitchesTheCheckWithUndoAndSave();
    void summaryLabelsGiveWayToTheirAmountsInANarrowPane();
    void summaryLeastWidthIgnoresTheAmountsOfTheDay();
    void summaryAmountsKeepARoomFromTheRightEdge_data();
    void summaryAmountsKeepARoomFromTheRightEdge();
    void accountsTotalRowAndAccountRowsFollowEachOther();
    void accountsPanelTotalMatchesTheGridAndTheFilterLowersIt();
    void accountNamesTakeWhatTheBalancesLeave();
    void accountsPanelShowsWhatANewOneShowsAfterEachChange();
    void anEditAndItsUndoRepaintTheChangedBalanceAlone();
    void stripSharesTheWidthInThirds();
    void stripHidesTheLabelsAtThePeriodsEnds();
    void stripAndDatePanePaintOnlyWhenTheirDayChanges();
    void gridFitsThePage_data();
    void gridFitsThePage();
    void printingTheMonthGivesOnePageWithItsTitle_data();
    void printingTheMonthGivesOnePageWithItsTitle();
};

void tst_SidePanes::monthMenuFollowsThePeriod_data()
{
    QTest::addColumn<CTime>("start");
    QTest::addColumn<CTime>("finish");
    QTest::addColumn<CTime>("now");
    QTest::addColumn<QStringList>("texts");
    const QStringList common = {QStringLiteral("First Day"), QStringLiteral("Last Day"), QStringLiteral("-")};
    QTest::newRow("one year, today inside") << CTime(2025, 3, 10, 0, 0, 0) << CTime(2025, 11, 20, 0, 0, 0)
                                            << CTime(2025, 6, 1, 12, 0, 0)
                                            << (QStringList{QStringLiteral("Today")} + common +
                                                QStringList{"March 2025", "April 2025", "May 2025", "June 2025",
                                                            "July 2025", "August 2025", "September 2025",
                                                            "October 2025", "November 2025"});
    const QStringList yearEnd = common + QStringList{" 2024[November,December]", " 2025[January,February]"};
    QTest::newRow("across a year end") << CTime(2024, 11, 5, 0, 0, 0) << CTime(2025, 2, 20, 0, 0, 0)
                                       << CTime(2025, 1, 1, 0, 0, 0) << (QStringList{QStringLiteral("Today")} + yearEnd);
    QTest::newRow("the 28th of the last month at midnight")
        << CTime(2024, 11, 5, 0, 0, 0) << CTime(2025, 2, 20, 0, 0, 0) << CTime(2025, 2, 28, 0, 0, 0)
        << (QStringList{QStringLiteral("Today")} + yearEnd);
    QTest::newRow("after midnight on the 28th") << CTime(2024, 11, 5, 0, 0, 0) << CTime(2025, 2, 20, 0, 0, 0)
                                                << CTime(2025, 2, 28, 0, 0, 1) << yearEnd;
    QTest::newRow("the first day of the start month")
        << CTime(2024, 11, 5, 0, 0, 0) << CTime(2025, 2, 20, 0, 0, 0) << CTime(2024, 11, 1, 0, 0, 0)
        << (QStringList{QStringLiteral("Today")} + yearEnd);
    QTest::newRow("before the start month") << CTime(2024, 11, 5, 0, 0, 0) << CTime(2025, 2, 20, 0, 0, 0)
                                            << CTime(2024, 10, 31, 23, 59, 59) << yearEnd;
    QTest::newRow("three years") << CTime(2024, 12, 1, 0, 0, 0) << CTime(2026, 1, 31, 0, 0, 0)
                                 << CTime(2020, 1, 1, 0, 0, 0)
                                 << (common + QStringList{" 2024[December]",
                                                          " 2025[January,February,March,April,May,June,July,August,"
                                                          "September,October,November,December]",
                                                          " 2026[January]"});
    QTest::newRow("finish before start") << CTime(2025, 3, 1, 0, 0, 0) << CTime(2025, 2, 1, 0, 0, 0)
                                         << CTime(2025, 2, 1, 0, 0, 0) << QStringList();
}

void tst_SidePanes::monthMenuFollowsThePeriod()
{
    QFETCH(CTime, start);
    QFETCH(CTime, finish);
    QFETCH(CTime, now);
    QFETCH(QStringList, texts);
    const QList<CPopupEntry> menu = CCalendarView::BuildMenu(start, finish, now);
    QCOMPARE(Texts(menu), texts);
    // Every month's command carries its year and month.
    for (const CPopupEntry& entry : menu) {
        for (const CPopupEntry& month : entry.entries)
            QVERIFY(month.nCommand > 2000 + 100 * start.GetYear());
    }
}

void tst_SidePanes::choosingFromTheMonthMenuMovesTheCalendar()
{
    CPanesFixture f;
    CScriptedChooser chooser;
    f.calendar.SetMenuChooser(&chooser);
    Render(f.calendar);
    const QPoint inStrip = f.calendar.StripRect().center().toPoint();

    chooser.answer = CCalendarView::MonthCommand(2025, 7);
    QTest::mouseClick(&f.calendar, Qt::RightButton, {}, inStrip);
    QCOMPARE(chooser.shown.size(), 1);
    QCOMPARE(f.doc->m_nYear, 2025);
    QCOMPARE(f.doc->m_nMonth, 7);
    QCOMPARE(f.doc->m_nDay, 1);

    chooser.answer = CCalendarView::kLastDayCommand;
    QTest::mouseClick(&f.calendar, Qt::LeftButton, {}, inStrip);
    QCOMPARE(QList<int>({f.doc->m_nYear, f.doc->m_nMonth, f.doc->m_nDay}), QList<int>({2025, 12, 31}));

    chooser.answer = CCalendarView::kTodayCommand;
    QTest::mouseClick(&f.calendar, Qt::LeftButton, {}, inStrip);
    QCOMPARE(QList<int>({f.doc->m_nYear, f.doc->m_nMonth, f.doc->m_nDay}), QList<int>({2024, 11, 15}));

    chooser.answer = 0;
    f.doc->m_updateViews.Clear();
    QTest::mouseClick(&f.calendar, Qt::LeftButton, {}, inStrip);
    QCOMPARE(f.doc->m_nDay, 15);
    QVERIFY(f.doc->m_updateViews.m_bMainView);
}

void tst_SidePanes::onlyTheStripOpensTheMenu()
{
    CPanesFixture f;
    CScriptedChooser chooser;
    f.calendar.SetMenuChooser(&chooser);
    const QImage image = Render(f.calendar);
    const QRectF strip = f.calendar.StripRect();
    QCOMPARE(strip.left(), f.calendar.width() - 21.0);
    QCOMPARE(strip.top(), 26.0);
    // The date area and the title band above the strip open nothing.
    QTest::mouseClick(&f.calendar, Qt::LeftButton, {}, QPoint(20, 60));
    QTest::mouseClick(&f.calendar, Qt::LeftButton, {}, QPoint(int(strip.center().x()), 10));
    QCOMPARE(chooser.shown.size(), 0);
    // The title band and the strip's triangle are drawn where the pane puts them.
    QCOMPARE(image.pixelColor(30, 24), f.calendar.palette().color(QPalette::Button));
    const int m = (f.calendar.height() - 26) / 2 + 26;
    QCOMPARE(image.pixelColor(f.calendar.width() - 10, m + 2), QColor(100, 100, 100));
    QVERIFY(DarkPixels(image, QRect(5, 30, 160, 40)) > 30);
}

void tst_SidePanes::chartScale_data()
{
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<int>("base");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QList<int>>("lines");
    QTest::newRow("all positive") << QList<int>{10, 150, 300} << 200 << 0.5 << QList<int>{300, 0, 100, 200};
    QTest::newRow("all negative") << QList<int>{-10, -150} << 50 << 1.0 << QList<int>{0, -150, -50, -100};
    QTest::newRow("all zero") << QList<int>{} << 200 << 150.0 << QList<int>{0, 0};
    QTest::newRow("300 and -100") << QList<int>{300, -100} << 164 << 0.375 << QList<int>{300, -100, 100, 200};
    QTest::newRow("100 and -100") << QList<int>{100, -100} << 125 << 0.75 << QList<int>{100, -100};
    QTest::newRow("-300 and 100") << QList<int>{-300, 100} << 88 << 0.375 << QList<int>{100, -300, -100, -200};
    QTest::newRow("extreme balances") << QList<int>{2147483647, -2147483647} << 125 << 150.0 / 4294967294.0
                                      << QList<int>{2147483647, -2147483647};
}

void tst_SidePanes::chartScale()
{
    QFETCH(QList<int>, values);
    QFETCH(int, base);
    QFETCH(double, scale);
    QFETCH(QList<int>, lines);
    std::array<int, CChartView::kDays> month{};
    std::copy(values.begin(), values.end(), month.begin());
    const CChartView::CScale s = CChartView::ComputeScale(month);
    QCOMPARE(s.nBase, base);
    QCOMPARE(s.dScale, scale);
    QCOMPARE(QList<int>(s.lines.begin(), s.lines.end()), lines);
}

void tst_SidePanes::chartBarsFollowTheBalancesOfTheShownMonth()
{
    CPanesFixture f;
    f.AddTo(f.Account(0), 3, QStringLiteral("Wage"), 0, 2.9);
    f.AddTo(f.Account(0), 20, QStringLiteral("Rent"), 1, 10.0);
    f.Recompute();
    const std::array<int, 31> values = CChartView::MonthValues(*f.doc);
    // Cut toward zero: 2.9 counts 2, -7.1 counts -7; days the month lacks are 0.
    QCOMPARE(values[0], 0);
    QCOMPARE(values[2], 2);
    QCOMPARE(values[19], -7);
    QCOMPARE(values[30], 0);

    const QImage image = Render(f.chart);
    const CChartView::CScale s = CChartView::ComputeScale(values);
    // Day 15 is the selected day: its bar is the brighter green; the others darker.
    QCOMPARE(image.pixelColor(4 * 14 + 11, s.nBase - 2), QColor(0, 255, 0));
    QCOMPARE(image.pixelColor(4 * 25 + 11, s.nBase + 2), QColor(150, 0, 0));
    QCOMPARE(image.pixelColor(4 * 5 + 11, s.nBase - 2), QColor(0, 150, 0));
    // The band of the title.
    QCOMPARE(image.pixelColor(60, 20), f.chart.palette().color(QPalette::Button));
}

void tst_SidePanes::summaryCutsLongNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("20 characters") << QString(20, u'a') << QString(20, u'a');
    QTest::newRow("21 characters") << QStringLiteral("abcdefghijklmnopqrstu") << QStringLiteral("abcdefghijklmnopqr…");
    QTest::newRow("empty") << QString() << QString();
}

void tst_SidePanes::summaryCutsLongNames()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QCOMPARE(CSummaryView::ShortName(name), shown);
}

void tst_SidePanes::summaryScrollsOverWhatItDrew()
{
    CPanesFixture f;
    f.summary.resize(180, 100);
    Render(f.summary);
    QCOMPARE(f.summary.ContentSize(), QSize(150, 138));
    for (int i = 0; i < 3; ++i)
        f.AddTo(f.Account(0), 15, QStringLiteral("Line %1").arg(i), 1, 5.0);
    f.Recompute();
    Render(f.summary);
    QCOMPARE(f.summary.ContentSize(), QSize(150, 123 + 3 * 15));
    // It shrinks again with the content.
    f.doc->SetCurrentDay(16);
    Render(f.summary);
    QCOMPARE(f.summary.ContentSize().height(), 138);
}

void tst_SidePanes::summaryMarkColumnSwitchesTheCheckWithUndoAndSave()
{
    CPanesFixture f;
    const int hidden = f.AddTo(f.Account(1), 15, QStringLiteral("Hidden"), 1, 5.0);
    const int shown = f.AddTo(f.Account(0), 15, QStringLiteral("Shown"), 1, 7.0);
    for (CAccountFilterEntry& entry : f.doc->m_accountFilter)
        entry.m_bShown = entry.m_pAccount == &f.Account(0);
    f.Recompute();
    const auto checked = [&](int id) {
        for (const CTransaction& t : f.Day(2024, 11, 15)->m_transactions)
            if (t.m_nId == id)
                return t.m_bChecked;
        return false;
    };
    const QStringList order = f.Names(2024, 11, 15);
    const int hiddenRow = int(order.indexOf(QStringLiteral("Hidden")));
    const int shownRow = int(order.indexOf(QStringLiteral("Shown")));
    f.doc->savedPaths.clear();
    const size_t undo = f.doc->m_undoList.size();

    f.summary.Click(QPoint(8, 43 + 15 * hiddenRow + 5));
    QVERIFY(!checked(hidden));
    f.summary.Click(QPoint(20, 43 + 15 * shownRow + 5));
    QVERIFY(!checked(shown));
    QCOMPARE(f.doc->m_undoList.size(), undo);
    QVERIFY(f.doc->savedPaths.isEmpty());

    f.summary.Click(QPoint(8, 43 + 15 * shownRow + 5));
    QVERIFY(checked(shown));
    QCOMPARE(f.doc->m_undoList.size(), undo + 1);
    QCOMPARE(f.doc->savedPaths.size(), 1);
    f.doc->Undo();
    QVERIFY(!checked(shown));
}

// A pane narrower than its texts need still never draws a label over its
// amount: the amount shows whole, in a smaller font no smaller than can be
// read, or short with the whole in its tooltip, and a label longer than
// half the line gives way.
void tst_SidePanes::summaryLabelsGiveWayToTheirAmountsInANarrowPane()
{
    CPanesFixture f;
    f.Account(0).m_dOpeningBalance = -2573109.45;
    f.Recompute();
    f.summary.resize(120, 300);
    f.summary.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.summary));
    const std::vector<CSummaryView::CLine> lines = f.summary.TotalLines();
    QCOMPARE(lines.size(), size_t(5));
    const QString opening = f.doc->m_pUtilFuncs->FormatCurrency(
        f.doc->GetCurrentDay()->m_dOpeningBalance, f.doc->m_pProject->GetBaseCurrencySymbol(),
        f.doc->m_pSettings->decimals);
    if (lines[0].amount != opening) {
        QCOMPARE(lines[0].amountTip, opening);
        QVERIFY2(lines[0].amount.contains(QLatin1Char('M')), qPrintable(lines[0].amount));
    }
    for (const CSummaryView::CLine& line : lines) {
        QVERIFY2(Readable(line.amountFont), qPrintable(line.amount));
        QVERIFY2(line.labelRect.right() < line.amountRect.left(), qPrintable(line.label));
        QVERIFY(line.amountRect.right() <= f.summary.viewport()->width());
        QVERIFY2(QFontMetricsF(line.amountFont).horizontalAdvance(line.amount) <= line.amountRect.width() + 0.5,
                 qPrintable(line.amount));
    }
    // As wide as it asks to be, every label shows whole.
    f.summary.resize(f.summary.minimumSizeHint().width(), 300);
    for (const CSummaryView::CLine& line : f.summary.TotalLines())
        QVERIFY2(!line.label.endsWith(QChar(0x2026)) && line.labelRect.right() < line.amountRect.left(),
                 qPrintable(line.label));
}

// The least width follows the language, the font and the number format,
// never the amounts of the day or their currency: an amount too wide for
// its line is drawn in a smaller font down to one that can still be read,
// and below that short, with the whole in its tooltip.
void tst_SidePanes::summaryLeastWidthIgnoresTheAmountsOfTheDay()
{
    CPanesFixture f;
    CAccount& account = f.Account(0);
    QVERIFY(account.m_pCurrency);
    QVERIFY(f.AddTo(account, 15, QStringLiteral("Small"), 1, 5.0) > 0);
    f.Recompute();
    CTransaction& t = f.doc->GetCurrentDay()->m_transactions.front();
    const int small = f.summary.minimumSizeHint().width();

    t.SetAmount(123456789012.0);
    QCOMPARE(f.summary.minimumSizeHint().width(), small);
    const QString symbol = account.m_pCurrency->symbol;
    account.m_pCurrency->symbol = QStringLiteral("WWWWWWWWWW");
    QCOMPARE(f.summary.minimumSizeHint().width(), small);
    f.summary.resize(small, 300);
    f.summary.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.summary));
    const CSummaryView::CLine line = f.summary.LayLine(t.m_strName, f.summary.TransactionAmount(t),
                                                      f.summary.font(), 10, 43, f.summary.viewport()->width());
    // A ten-letter symbol leaves no room for the figure even short: it is
    // drawn short at the least readable size, whole in its tooltip.
    QVERIFY2(Readable(line.amountFont), qPrintable(line.amount));
    QVERIFY2(line.amountRect.right() <= f.summary.viewport()->width(), qPrintable(line.amount));
    if (line.amount != f.summary.TransactionAmount(t))
        QCOMPARE(line.amountTip, f.summary.TransactionAmount(t));
    account.m_pCurrency->symbol = symbol;
    f.doc->m_pSettings->decimals += 4;
    QVERIFY(f.summary.minimumSizeHint().width() > small);
    f.doc->m_pSettings->decimals -= 4;
    t.SetAmount(5.0);
    QCOMPARE(f.summary.minimumSizeHint().width(), small);
}

void tst_SidePanes::summaryAmountsKeepARoomFromTheRightEdge_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("one line, no scroll bar") << 1 << false;
    QTest::newRow("a day that scrolls, beside its scroll bar") << 14 << true;
}

// No amount, of a line or of a total, is drawn against the pane's right
// edge or against the scroll bar a long day shows there.
void tst_SidePanes::summaryAmountsKeepARoomFromTheRightEdge()
{
    QFETCH(int, lines);
    QFETCH(bool, scrolls);
    CPanesFixture f;
    for (int i = 0; i < lines; ++i)
        f.AddTo(f.Account(0), 15, QStringLiteral("Line %1").arg(i), i % 2, 1000.0 + i);
    f.Recompute();
    // As wide as the column of the main window makes it.
    f.summary.resize(180, 220);
    f.summary.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.summary));
    // The paint sets the scroll range; the bar shows or hides after it.
    Render(f.summary);
    QTRY_COMPARE(f.summary.verticalScrollBar()->isVisible(), scrolls);
    const QImage image = Render(f.summary);
    const int right = f.summary.viewport()->width();
    QCOMPARE(f.summary.viewport()->mapTo(&f.summary, QPoint(right, 0)).x() < f.summary.width(), scrolls);
    // Where the lines and the totals lie, below the title and the date.
    for (int y = 43; y < f.summary.viewport()->height(); ++y)
        for (int x = right - 2; x < right; ++x) {
            const QColor c = image.pixelColor(x, y);
            QVERIFY2(c == Qt::white || c == QColor(230, 230, 230),
                     qPrintable(QStringLiteral("ink at %1,%2 of a viewport %3 wide").arg(x).arg(y).arg(right)));
        }
}

void tst_SidePanes::accountsTotalRowAndAccountRowsFollowEachOther()
{
    CPanesFixture f;
    CCvListCtrl& list = *f.accounts.List();
    QCOMPARE(list.GetItemCount(), 3);
    QCOMPARE(list.GetItemText(0, 0), QStringLiteral("All Accounts"));
    QCOMPARE(list.GetItemText(1, 0), QStringLiteral("  ") + f.Account(0).m_strName);
    QCOMPARE(list.GetCheck(0), 1);

    list.SetCheck(1, false);
    QCOMPARE(list.GetCheck(0), 0);
    QCOMPARE(f.doc->m_accountFilter.front().m_bShown, false);
    QCOMPARE(f.doc->m_accountFilter.back().m_bShown, true);

    list.SetCheck(1, true);
    QCOMPARE(list.GetCheck(0), 1);

    list.SetCheck(0, false);
    QCOMPARE(QList<int>({list.GetCheck(1), list.GetCheck(2)}), QList<int>({0, 0}));
    list.SetCheck(0, true);
    QCOMPARE(QList<int>({list.GetCheck(1), list.GetCheck(2)}), QList<int>({1, 1}));
}

void tst_SidePanes::accountsPanelTotalMatchesTheGridAndTheFilterLowersIt()
{
    CPanesFixture f;
    f.AddTo(f.Account(0), 3, QStringLiteral("Wage"), 0, 1200.0);
    f.AddTo(f.Account(1), 4, QStringLiteral("Deposit"), 0, 800.0);
    for (int day = 5; day <= 15; ++day)
        f.AddTo(f.Account(day % 2), day, QStringLiteral("Groceries %1").arg(day), 1, 12.5 * day);
    f.Recompute();
    CCvListCtrl& list = *f.accounts.List();
    CUtilFuncs& util = *f.doc->m_pUtilFuncs;
    const QString symbol = f.doc->m_pProject->GetBaseCurrencySymbol();
    const int decimals = f.doc->m_pSettings->decimals;
    const double closing = f.doc->GetCurrentDay()->m_dClosingBalance;
    const QString total = list.GetItemText(0, 1);
    QCOMPARE(total, util.FormatCurrency(closing, symbol, decimals));

    const double bank = f.Account(1).GetDayBalances()->GetValue(CSimpleDate(2024, 11, 15)) +
                        f.Account(1).m_dOpeningBalance;
    list.SetCheck(2, false);
    QVERIFY(bank > 0.0);
    QVERIFY(qAbs(f.doc->GetCurrentDay()->m_dClosingBalance - (closing - bank)) < 1e-9);
    QCOMPARE(list.GetItemText(0, 1), total);
}

// In a narrow pane short balances leave the names room ("Alle Konten" was
// cut at half the width); long balances take what the names leave, at least
// a third of the pane, and are drawn whole in a smaller font.
void tst_SidePanes::accountNamesTakeWhatTheBalancesLeave()
{
    CPanesFixture f;
    f.accounts.resize(170, 200);
    f.Recompute();
    CCvListCtrl& list = *f.accounts.List();
    QFont bold = list.font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    for (int row = 0; row < list.GetItemCount(); ++row)
        QVERIFY(metrics.horizontalAdvance(list.GetItemText(row, 1)) < list.columnWidth(1));
    QCOMPARE(list.columnWidth(0) + list.columnWidth(1), 170);
    QVERIFY(list.columnWidth(0) > metrics.horizontalAdvance(QStringLiteral("Alle Konten")) + 20);

    f.Account(0).m_dOpeningBalance = 123456789.0;
    f.Recompute();
    QVERIFY(list.columnWidth(1) >= 170 / 3);
    QCOMPARE(list.columnWidth(0) + list.columnWidth(1), 170);
    for (int row = 0; row < list.GetItemCount(); ++row) {
        QVERIFY2(list.WidthToShowText(row, 0) <= list.columnWidth(0), qPrintable(list.GetItemText(row, 0)));
        const QString balance = list.DrawnText(row, 1);
        QVERIFY2(QFontMetrics(list.DrawnFont(row, 1)).horizontalAdvance(balance) <= list.TextRect(row, 1).width(),
                 qPrintable(balance));
    }
}

// The panel measures its names again only when one changed, and repaints
// only the cells whose text or colour changed: after new balances, a name
// made long enough to be cut and a name made short again it shows what a
// panel made afresh over the same project shows, and the screen holds what a
// paint of the whole list gives.
void tst_SidePanes::accountsPanelShowsWhatANewOneShowsAfterEachChange()
{
    CPanesFixture f;
    f.accounts.resize(170, 200);
    f.accounts.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.accounts));
    const auto compareWithANewPanel = [&f](const char* step) {
        Settle();
        QWidget* pRows = f.accounts.List()->viewport();
        // The list reaches a pixel below the pane, where the window ends.
        const QImage screen = OnScreen(pRows);
        QVERIFY2(screen == pRows->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(screen.rect()), step);
        CPanelAccounts fresh;
        fresh.resize(f.accounts.size());
        f.doc->AddView(&fresh);
        fresh.OnInitialUpdate();
        const CCvListCtrl& shown = *f.accounts.List();
        const CCvListCtrl& expected = *fresh.List();
        QVERIFY2(shown.GetItemCount() == expected.GetItemCount(), step);
        for (int row = 0; row < expected.GetItemCount(); ++row) {
            for (int column : {0, 1})
                QVERIFY2(shown.GetItemText(row, column) == expected.GetItemText(row, column), step);
            QVERIFY2(shown.topLevelItem(row)->toolTip(0) == expected.topLevelItem(row)->toolTip(0), step);
        }
        QVERIFY2(shown.columnWidth(0) == expected.columnWidth(0), step);
        QVERIFY2(shown.columnWidth(1) == expected.columnWidth(1), step);
        QVERIFY2(f.accounts.minimumSizeHint() == fresh.minimumSizeHint(), step);
        f.doc->RemoveView(&fresh);
    };
    f.AddTo(f.Account(0), 3, QStringLiteral("Wage"), 0, 1200.0);
    f.Recompute();
    compareWithANewPanel("first fill");

    f.AddTo(f.Account(1), 2, QStringLiteral("Bonus"), 0, 98765432.5);
    f.doc->RecalculateChangedDays(CSimpleDate(2024, 11, 2), CSimpleDate(2024, 11, 2));
    f.doc->m_updateViews.SetAll();
    f.doc->m_updateViews.m_nHint = CUpdateViews::HintDataChanged;
    f.doc->UpdateAllViews(nullptr, 0);
    compareWithANewPanel("new balances");

    const QString name = f.Account(0).m_strName;
    f.Account(0).m_strName = QStringLiteral("An account name far longer than the pane is wide");
    f.Refresh();
    QVERIFY(!f.accounts.List()->topLevelItem(1)->toolTip(0).isEmpty());
    compareWithANewPanel("a long name");

    f.Account(0).m_strName = name;
    f.Refresh();
    QVERIFY(f.accounts.List()->topLevelItem(1)->toolTip(0).isEmpty());
    compareWithANewPanel("the short name again");

    // Another colour for the same texts.
    f.doc->m_pSettings->positiveTextColor = 0xC00000;
    f.Refresh();
    compareWithANewPanel("another colour");

    // A pane that just holds its rows, until a larger font makes them
    // taller than it: the figures then give the scroll bar its width, which
    // a pane tall enough for the rows keeps for them.
    const int rows = f.accounts.List()->GetItemCount();
    const int rowHeight = f.accounts.List()->sizeHintForRow(0);
    f.accounts.resize(f.accounts.width(), CPaneLook::kTitleHeight + rows * rowHeight + 2);
    compareWithANewPanel("a pane that just holds its rows");
    const QFont font = QApplication::font();
    const auto restore = qScopeGuard([font] { QApplication::setFont(font); });
    QFont larger = font;
    larger.setPointSizeF(font.pointSizeF() * 3);
    QApplication::setFont(larger);
    Settle();
    QVERIFY(f.accounts.List()->sizeHintForRow(0) > rowHeight);
    const int shortPane = f.accounts.minimumSizeHint().width();
    f.accounts.resize(f.accounts.width(), 2000);
    Settle();
    QCOMPARE(shortPane - f.accounts.minimumSizeHint().width(),
             f.accounts.List()->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

// The pane paints its title alone; an edit changes balances, which the
// list repaints by itself cell by cell. A paint of the whole pane painted
// every row again for each edit; without it, the changed balance must still
// reach the screen, and its undo must bring the old figure back there.
void tst_SidePanes::anEditAndItsUndoRepaintTheChangedBalanceAlone()
{
    CPanesFixture f;
    f.accounts.resize(170, 200);
    f.accounts.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.accounts));
    f.doc->SetCurrentDay(20);
    f.Refresh();
    Settle();
    QWidget* pRows = f.accounts.List()->viewport();
    CPaintSpy pane;
    CPaintSpy rows;
    f.accounts.installEventFilter(&pane);
    pRows->installEventFilter(&rows);
    const QImage before = OnScreen(pRows);
    const QString balanceBefore = f.accounts.List()->GetItemText(1, 1);

    CUndoRecord record;
    f.doc->m_manager.InsertTransaction(f.Day(2024, 11, 12), CTime(2024, 11, 12, 9, 0, 0), QStringLiteral("Rent"),
                                       CTransaction::Expense, &f.Account(0), nullptr, nullptr, 432.5, QString(),
                                       false, QString(), f.doc->m_pMonths.get(), -1, record.m_strUndo,
                                       record.m_strRedo, true);
    QVERIFY(f.doc->AddUndoRecord(record));
    f.doc->RecalculateChangedDays(CSimpleDate(2024, 11, 12), CSimpleDate(2024, 11, 12));
    f.Refresh();
    Settle();
    QVERIFY(f.accounts.List()->GetItemText(1, 1) != balanceBefore);
    QCOMPARE(pane.paints, 0);
    QVERIFY(rows.paints > 0);
    const QImage edited = OnScreen(pRows);
    QVERIFY(edited != before);
    // The list reaches a pixel below the pane, where the window ends.
    QCOMPARE(edited, pRows->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(edited.rect()));

    f.doc->Undo();
    Settle();
    QCOMPARE(f.accounts.List()->GetItemText(1, 1), balanceBefore);
    QCOMPARE(pane.paints, 0);
    QCOMPARE(OnScreen(pRows), before);

    // A title in another font is the pane's own paint.
    f.doc->m_pSettings->font.lfHeight += f.doc->m_pSettings->font.lfHeight < 0 ? -4 : 4;
    f.doc->m_updateViews.SetAll();
    f.doc->m_updateViews.m_nHint = CUpdateViews::HintOptionsChanged;
    f.doc->UpdateAllViews(nullptr, 0);
    Settle();
    QVERIFY(pane.paints > 0);
}

void tst_SidePanes::stripSharesTheWidthInThirds()
{
    const std::array<QRect, 3> rects = CPanelTopView::LabelRects(100, 28);
    QCOMPARE(rects[0], QRect(0, 2, 33, 26));
    QCOMPARE(rects[1], QRect(33, 2, 33, 26));
    QCOMPARE(rects[2], QRect(66, 2, 33, 26));
}

void tst_SidePanes::stripHidesTheLabelsAtThePeriodsEnds()
{
    CPanesFixture f;
    f.top.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.top));
    const auto state = [&] {
        return QStringList{f.top.Previous()->isVisible() ? f.top.Previous()->GetWindowText() : QStringLiteral("-"),
                           f.top.Current()->GetWindowText(),
                           f.top.Next()->isVisible() ? f.top.Next()->GetWindowText() : QStringLiteral("-")};
    };
    QCOMPARE(state(), QStringList({"-", "November 2024", "December 2024"}));
    f.doc->SetCurrentMonth(12, 2024);
    f.Refresh();
    QCOMPARE(state(), QStringList({"November 2024", "December 2024", "January 2025"}));
    QTest::mouseClick(f.top.Previous(), Qt::LeftButton);
    f.Refresh();
    QCOMPARE(state(), QStringList({"-", "November 2024", "December 2024"}));
    f.doc->SetCurrentMonth(12, 2025);
    f.Refresh();
    QCOMPARE(state(), QStringList({"November 2025", "December 2025", "-"}));
    // Enter in the strip does nothing.
    QTest::keyClick(&f.top, Qt::Key_Return);
    QCOMPARE(f.doc->m_nMonth, 12);
}

// Every edit asks all views to update; the strip shows the months' names
// and the date pane the current day alone: neither must be drawn again for
// an edit of the month's lines, yet each shows the new names as soon as
// the month changes.
void tst_SidePanes::stripAndDatePanePaintOnlyWhenTheirDayChanges()
{
    CPanesFixture f;
    f.top.show();
    f.calendar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.top));
    QVERIFY(QTest::qWaitForWindowExposed(&f.calendar));
    CPaintSpy count;
    for (QWidget* pWidget :
         std::initializer_list<QWidget*>{&f.top, f.top.Previous(), f.top.Current(), f.top.Next(), &f.calendar})
        pWidget->installEventFilter(&count);
    QCoreApplication::processEvents();
    const QImage stripBefore = f.top.grab().toImage();
    const QImage dateBefore = f.calendar.grab().toImage();
    count.paints = 0;

    f.AddTo(f.Account(0), 5, QStringLiteral("Rent"), CTransaction::Expense, 500);
    f.Recompute();
    QCoreApplication::processEvents();
    QCOMPARE(count.paints, 0);
    QCOMPARE(f.top.grab().toImage(), stripBefore);
    QCOMPARE(f.calendar.grab().toImage(), dateBefore);

    f.doc->SetCurrentMonth(12, 2024);
    f.Refresh();
    QCoreApplication::processEvents();
    QVERIFY(count.paints > 0);
    QCOMPARE(f.top.Current()->GetWindowText(), QStringLiteral("December 2024"));
    QVERIFY(f.top.grab().toImage() != stripBefore);
    QVERIFY(f.calendar.grab().toImage() != dateBefore);
    QCOMPARE(f.calendar.grab().toImage(), Render(f.calendar));
}

void tst_SidePanes::gridFitsThePage_data()
{
    QTest::addColumn<QSize>("grid");
    QTest::addColumn<QSize>("page");
    QTest::addColumn<QSize>("fitted");
    QTest::newRow("A4 portrait at 600 dpi") << QSize(826, 634) << QSize(4960, 7016) << QSize(4660, 3576);
    QTest::newRow("landscape") << QSize(826, 634) << QSize(7016, 4960) << QSize(5550, 4260);
    QTest::newRow("no grid") << QSize(0, 0) << QSize(4960, 7016) << QSize(0, 0);
}

void tst_SidePanes::gridFitsThePage()
{
    QFETCH(QSize, grid);
    QFETCH(QSize, page);
    QFETCH(QSize, fitted);
    QCOMPARE(FitGridToPage(grid.width(), grid.height(), page.width(), page.height()), fitted);
}

// The print command works whatever update flags the last command left (after
// a project is opened only the top strip's is set).
// The page's figures are for 600 pixels per inch: at any other resolution
// the title keeps its size in points, and the grid goes into the file
// without lossy compression.
void tst_SidePanes::thePrintedPageLooksTheSameAtAnyResolution_data()
{
    QTest::addColumn<int>("resolution");
    QTest::newRow("300 dpi") << 300;
    QTest::newRow("600 dpi") << 600;
    QTest::newRow("1200 dpi") << 1200;
}

void tst_SidePanes::thePrintedPageLooksTheSameAtAnyResolution()
{
    QFETCH(int, resolution);
    CPanesFixture f;
    CPdfDialogs dialogs;
    dialogs.path = QDir(f.env.dir.path()).filePath(QStringLiteral("month.pdf"));
    dialogs.resolution = resolution;
    CPrintDialogs::Set(&dialogs);
    f.doc->OnFilePrint();
    CPrintDialogs::Set(nullptr);
    ProgramPrinter().setResolution(1200);
    QCOMPARE(dialogs.asked, 1);

    // The title's word box, in points: the settings' font of 11 pixels
    // times 14 on a 600-dpi page is about 18 points high.
    const QString boxes = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), dialogs.path, QStringLiteral("-")});
    const QRegularExpressionMatch word = QRegularExpression(
        QStringLiteral("yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">November<")).match(boxes);
    QVERIFY2(word.hasMatch(), qPrintable(boxes.left(2000)));
    const double height = word.captured(2).toDouble() - word.captured(1).toDouble();
    QVERIFY2(height > 15.0 && height < 26.0, qPrintable(QString::number(height)));

    const QString images = RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), dialogs.path});
    QVERIFY2(images.count(u'\n') >= 3, qPrintable(images));
    QVERIFY2(!images.contains(QStringLiteral("jpeg")), qPrintable(images));
}

void tst_SidePanes::printingTheMonthGivesOnePageWithItsTitle_data()
{
    QTest::addColumn<bool>("flagsSet");
    QTest::newRow("every pane's flag set") << true;
    QTest::newRow("no pane's flag set") << false;
}

void tst_SidePanes::printingTheMonthGivesOnePageWithItsTitle()
{
    QFETCH(bool, flagsSet);
    CPanesFixture f;
    f.AddTo(f.Account(0), 12, QStringLiteral("Insurance"), 1, 99.0);
    f.Recompute();
    CPdfDialogs dialogs;
    dialogs.path = QDir(f.env.dir.path()).filePath(QStringLiteral("month.pdf"));
    CPrintDialogs::Set(&dialogs);
    if (flagsSet)
        f.doc->m_updateViews.SetAll();
    else
        f.doc->m_updateViews.Clear();
    f.doc->OnFilePrint();
    CPrintDialogs::Set(nullptr);
    QCOMPARE(dialogs.asked, 1);
    // The side panes take the request back, so it is acted on once.
    QCOMPARE(f.doc->m_nPrintMode, 0);
    QVERIFY(QFileInfo(dialogs.path).size() > 0);
    QVERIFY(RunTool(QStringLiteral("pdfinfo"), {dialogs.path}).contains(QRegularExpression("Pages:\\s+1\\n")));
    QVERIFY(RunTool(QStringLiteral("pdftotext"), {dialogs.path, QStringLiteral("-")}).contains("November 2024"));
}

QTEST_MAIN(tst_SidePanes)
#include "tst_SidePanes.moc"
