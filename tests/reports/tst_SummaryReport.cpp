#include "core/CUtilFuncs.h"
#include "tests/reports/ReportFixture.h"

#include <QTest>

namespace {

// The pieces appear in the text in this order; the first one missing or out
// of order is named.
QString FirstOutOfOrder(const QString& text, const QStringList& pieces)
{
    qsizetype at = 0;
    for (const QString& piece : pieces) {
        const qsizetype found = text.indexOf(piece, at);
        if (found < 0)
            return piece;
        at = found + piece.size();
    }
    return QString();
}

// A cell of a month or account row: its right-aligned value.
QString Cell(const QString& value)
{
    return QStringLiteral("\\pard\\intbl\\qr ") + value + QStringLiteral("\\cell");
}

// A cell of a totals row: its value in bold.
QString TotalCell(const QString& value)
{
    return QStringLiteral("\\pard\\intbl\\qr\\b ") + value + QStringLiteral("\\b0\\cell");
}

} // namespace

// The summary report on the report fixture. The shown accounts open with
// 1000 EUR and 500 USD (384.62 EUR): 1384.62 EUR; the hidden account's 200
// EUR never count. In 2010: Pay 1000 EUR on 1 March, Market 40 EUR, Deli
// 13 USD (10 EUR) and Bakery 5 EUR on 5 to 7 March, Apples 26 USD (20 EUR)
// on 1 April, Train 100 EUR on 10 May.
class tst_SummaryReport : public QObject
{
    Q_OBJECT

    static QString Report(CReportFixture& f, const CTime& start, const CTime& finish)
    {
        return f.m_generator.Generate(3, start, finish, &f.m_months, false);
    }

private slots:
    // Each month with a day in the period gets a row of the days inside it;
    // the running total starts at the opening balances, not at the
    // balances of the period's start.
    void monthRowsCoverThePeriodsDays()
    {
        CReportFixture f;
        const QString text = Report(f, CTime(2010, 3, 15, 0, 0, 0), CTime(2010, 5, 10, 0, 0, 0));
        QVERIFY(text.startsWith(QStringLiteral("{\\rtf1\\fbidis\\ansi\\ansicpg1252\\deff0\\deflang1033")));
        const QString missing = FirstOutOfOrder(text, {QStringLiteral("<MonthColor0>"),
                                                       QStringLiteral(" 1\\cell"),
                                                       QStringLiteral("March, 2010"),
                                                       Cell(QStringLiteral("-")),
                                                       Cell(QStringLiteral("-")),
                                                       Cell(QStringLiteral("-")),
                                                       Cell(f.Money(1384.62)),
                                                       QStringLiteral("<MonthColor1>"),
                                                       QStringLiteral(" 2\\cell"),
                                                       QStringLiteral("April, 2010"),
                                                       Cell(QStringLiteral("-")),
                                                       Cell(f.Money(20)),
                                                       Cell(f.Money(-20)),
                                                       Cell(f.Money(1364.62)),
                                                       QStringLiteral("<MonthColor2>"),
                                                       QStringLiteral(" 3\\cell"),
                                                       QStringLiteral("May, 2010"),
                                                       Cell(QStringLiteral("-")),
                                                       Cell(f.Money(100)),
                                                       Cell(f.Money(-100)),
                                                       Cell(f.Money(1264.62)),
                                                       TotalCell(f.Money(0)),
                                                       TotalCell(f.Money(120)),
                                                       TotalCell(f.Money(-120)),
                                                       TotalCell(f.Money(1264.62)),
                                                       QStringLiteral("<SummaryBarChart>")});
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
        QCOMPARE(text.count(QStringLiteral(", 2010\\cell")), 3);
        QVERIFY(!text.contains(QStringLiteral("<MonthColor3>")));
        QVERIFY(!text.contains(QStringLiteral("<Start")));
        QCOMPARE(text.count(QStringLiteral("<Month")), 3);
    }

    // Start balances at the end of the period's first day (its transactions
    // in them), end balances at the end of its last, both in EUR; the
    // hidden account has no row.
    void accountRowsShowTheirBalancesAtBothEnds()
    {
        CReportFixture f;
        const QString text = Report(f, CTime(2010, 3, 1, 0, 0, 0), CTime(2010, 3, 31, 0, 0, 0));
        const QString missing =
            FirstOutOfOrder(text, {QStringLiteral("\\pard\\intbl Bank\\cell"), Cell(f.Money(2000)), Cell(f.Money(1955)),
                                   Cell(f.Money(-45)), QStringLiteral("\\pard\\intbl Dollars\\cell"),
                                   Cell(f.Money(384.62)), Cell(f.Money(374.62)), Cell(f.Money(-10)),
                                   TotalCell(f.Money(2384.62)), TotalCell(f.Money(2329.62)), TotalCell(f.Money(-55))});
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
        QVERIFY(!text.contains(QStringLiteral("Hidden")));
        // March's running total: the opening balances and March's change.
        QVERIFY(text.contains(Cell(f.Money(2329.62))));
    }

    // Transfers in June 2010, where nothing else happens.
    void transfersCountWhereTheyCrossTheShownEdge_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("uncategorisedShown");
        QTest::addColumn<double>("income");
        QTest::addColumn<double>("expense");
        QTest::newRow("shown to hidden: expense") << 1 << 3 << 50.0 << true << 0.0 << 50.0;
        QTest::newRow("hidden to shown: income") << 3 << 1 << 50.0 << true << 50.0 << 0.0;
        QTest::newRow("shown to shown: nothing") << 1 << 2 << 50.0 << true << 0.0 << 0.0;
        QTest::newRow("from dollars, converted") << 2 << 3 << 13.0 << true << 0.0 << 10.0;
        QTest::newRow("without a category, filtered out") << 1 << 3 << 50.0 << false << 0.0 << 0.0;
    }
    void transfersCountWhereTheyCrossTheShownEdge()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(double, amount);
        QFETCH(bool, uncategorisedShown);
        QFETCH(double, income);
        QFETCH(double, expense);
        CReportFixture f;
        f.m_categoryFilter.back().m_bShown = uncategorisedShown;
        f.Add(f.Day(2010, 6, 12), QStringLiteral("Move"), CTransaction::Transfer, f.AccountById(from), amount, nullptr,
              f.AccountById(to));
        const QString text = Report(f, CTime(2010, 6, 1, 0, 0, 0), CTime(2010, 6, 30, 0, 0, 0));
        QVERIFY2(text.contains(TotalCell(f.Money(income))), qPrintable(f.Money(income)));
        QVERIFY2(text.contains(TotalCell(f.Money(expense))), qPrintable(f.Money(expense)));
        QVERIFY(text.contains(TotalCell(f.Money(income - expense))));
    }

    // The category filter answers for subcategories by their parent; an
    // account switched off takes its transactions along.
    void filtersDecideWhatCounts()
    {
        CReportFixture f;
        for (CCategoryFilterEntry& e : f.m_categoryFilter)
            if (e.m_pCategory == f.m_pFood)
                e.m_bShown = false;
        QString text = Report(f, CTime(2010, 3, 1, 0, 0, 0), CTime(2010, 4, 30, 0, 0, 0));
        // March: Pay only; April: Apples (Fruit of Food) left out.
        QVERIFY(text.contains(TotalCell(f.Money(1000))));
        QVERIFY(text.contains(TotalCell(f.Money(0))));

        CReportFixture g;
        for (CAccountFilterEntry& e : g.m_filter)
            if (e.m_pAccount == g.m_pUsd)
                e.m_bShown = false;
        text = Report(g, CTime(2010, 3, 1, 0, 0, 0), CTime(2010, 4, 30, 0, 0, 0));
        // 40 + 5 EUR spent; opening 1000 EUR alone; no Dollars row.
        QVERIFY(text.contains(TotalCell(g.Money(45))));
        QVERIFY(text.contains(TotalCell(g.Money(1955))));
        QVERIFY(!text.contains(QStringLiteral("Dollars")));
    }

    void chartBarsShareTheWidth_data()
    {
        QTest::addColumn<int>("months");
        QTest::addColumn<int>("step");
        QTest::newRow("12 months") << 12 << 46;
        QTest::newRow("one month") << 1 << 560;
        QTest::newRow("25 months") << 25 << 22;
    }
    void chartBarsShareTheWidth()
    {
        QFETCH(int, months);
        QFETCH(int, step);
        CReportFixture f;
        std::vector<double> totals;
        for (int i = 0; i < months; ++i)
            totals.push_back(100.0 * (i + 1));
        const CBarChartLayout layout = f.m_generator.LayoutSummaryChart(totals);
        QCOMPARE(int(layout.bars.size()), months);
        QCOMPARE(int(layout.barLabels.size()), months);
        for (int i = 0; i < months; ++i) {
            QCOMPARE(layout.bars[i].rect.left(), 72 + step * i);
            QCOMPARE(layout.bars[i].rect.width(), step - 2);
            QCOMPARE(layout.bars[i].rect.bottom() + 1, 370);
            QCOMPARE(layout.bars[i].color, f.m_generator.GetPaletteColor(i % 24));
            QCOMPARE(layout.barLabels[i].rect, QRectF(72 + step * i, 370, step, 20));
            QCOMPARE(layout.barLabels[i].text, QString::number(i + 1));
        }
        // The highest total reaches the top line.
        QCOMPARE(layout.bars.back().rect.top(), 20);
        if (months == 25)
            QCOMPARE(layout.bars[24].color, f.m_generator.GetPaletteColor(0));
    }

    // Totals of 100 and -100: the zero line halfway, at y 195; the first bar
    // rises to the top line, the second hangs down to the base line.
    void negativeTotalsHangBelowTheZeroLine()
    {
        CReportFixture f;
        const CBarChartLayout layout = f.m_generator.LayoutSummaryChart({100, -100});
        QCOMPARE(layout.gridLines, (std::vector<double>{20, 195, 270, 170, 70}));
        QCOMPARE(layout.bars[0].rect, QRect(72, 20, 278, 175));
        QCOMPARE(layout.bars[1].rect, QRect(352, 195, 278, 175));
        const double tops[] = {185, 10, 260, 160, 60, 360};
        const QStringList values = {"0", "100", "-43", "14", "71", "-100"};
        QCOMPARE(int(layout.labels.size()), 6);
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(layout.labels[i].rect, QRectF(1, tops[i], 65, 20));
            QCOMPARE(layout.labels[i].text, f.m_generator.FormatChartValue(values[i].toDouble()));
            QVERIFY(layout.labels[i].align & Qt::AlignRight);
        }
    }

    // A report whose running total falls below zero: opening 1000 EUR
    // (dollars hidden), 3000 EUR spent in January 2011.
    void aNegativeRunningTotalDrawsDownward()
    {
        CReportFixture f;
        for (CAccountFilterEntry& e : f.m_filter)
            if (e.m_pAccount == f.m_pUsd)
                e.m_bShown = false;
        f.Add(f.Day(2011, 1, 20), QStringLiteral("Car"), CTransaction::Expense, f.m_pEur, 3000.0, f.m_pTravel);
        CCvRichEditCtrl& viewer = f.Viewer();
        const QString text = Report(f, CTime(2011, 1, 1, 0, 0, 0), CTime(2011, 2, 28, 0, 0, 0));
        QVERIFY(text.contains(Cell(f.Money(-2000))));
        // Both totals -2000: the zero line is the top line, and the bars
        // (x 72 and 352, 278 wide) fill it down to the base line.
        const QImage& chart = f.m_generator.m_canvas;
        const QColor first = f.m_generator.GetPaletteColor(0);
        const QColor second = f.m_generator.GetPaletteColor(1);
        for (int y : {21, 200, 369}) {
            QCOMPARE(chart.pixelColor(100, y), first);
            QCOMPARE(chart.pixelColor(400, y), second);
        }
        QCOMPARE(chart.pixelColor(100, 19), QColor(Qt::white));
        QCOMPARE(chart.pixelColor(351, 200), QColor(Qt::white));
        // The chart and a colour square per month in the viewer.
        QCOMPARE(PictureCount(viewer.document()), 1 + 2);
        QVERIFY(!viewer.GetTextRange(0, -1).contains(u'<'));
    }

    // Running totals that are all 0 give no scale: the chart keeps its axes
    // and nothing else.
    void allZeroTotalsDrawTheAxesOnly()
    {
        CReportFixture f;
        for (CAccountFilterEntry& e : f.m_filter)
            e.m_bShown = false;
        const QString text = Report(f, CTime(2011, 1, 1, 0, 0, 0), CTime(2011, 3, 31, 0, 0, 0));
        QCOMPARE(text.count(QStringLiteral(", 2011\\cell")), 3);
        const CBarChartLayout layout = f.m_generator.LayoutSummaryChart({0, 0, 0});
        QVERIFY(layout.gridLines.empty());
        QVERIFY(layout.labels.empty());
        QVERIFY(layout.bars.empty());
        QVERIFY(layout.barLabels.empty());
        const QImage& chart = f.m_generator.m_canvas;
        int marked = 0;
        for (int y = 0; y < chart.height(); ++y)
            for (int x = 0; x < chart.width(); ++x) {
                const QColor c = chart.pixelColor(x, y);
                if (c == QColor(Qt::white))
                    continue;
                const bool axis = (x == 70 && y >= 20 && y <= 370) || (y == 370 && x >= 70 && x <= 630);
                QVERIFY2(axis && c == QColor(Qt::black), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                ++marked;
            }
        QCOMPARE(marked, 351 + 560);
    }
};

QTEST_MAIN(tst_SummaryReport)
#include "tst_SummaryReport.moc"
