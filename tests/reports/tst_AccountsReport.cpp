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

// The text of one account's block: its chart tag ends it.
QString Block(const QString& text, int k)
{
    const qsizetype end = text.indexOf(QStringLiteral("<AccountBarChart%1>").arg(k));
    const qsizetype start = k == 0 ? 0 : text.indexOf(QStringLiteral("<AccountBarChart%1>").arg(k - 1));
    if (end < 0 || start < 0)
        return QString();
    return text.mid(start, end - start);
}

CMonth& MonthOf(CMonthList& months, int year, int month)
{
    for (CMonth& m : months)
        if (m.m_nYear == year && m.m_nMonth == month)
            return m;
    return months.front();
}

// A month row's cells from the month's name to its total.
QStringList MonthRow(const QString& name, const QString& income, const QString& expense, const QString& difference,
                     const QString& total)
{
    return {QStringLiteral(" ") + name + QStringLiteral("\\cell"),
            QStringLiteral(" ") + income + QStringLiteral("\\cell"),
            QStringLiteral(" ") + expense + QStringLiteral("\\cell"),
            QStringLiteral(" ") + difference + QStringLiteral("\\cell"),
            QStringLiteral(" ") + total + QStringLiteral("\\cell")};
}

} // namespace

// The accounts report on the report fixture: Bank (EUR, opening 1000: Pay
// +1000 on 1 March, Market -40 and Bakery -5 in March, Train -100 on 10 May),
// Dollars (USD, opening 500: Deli -13 in March, Apples -26 on 1 April) and
// the hidden account, which the filter leaves out.
class tst_AccountsReport : public QObject
{
    Q_OBJECT

    static QString Accounts(CReportFixture& f, const CTime& start, const CTime& finish)
    {
        return f.m_generator.Generate(4, start, finish, &f.m_months, false);
    }

private slots:
    // From the project's first day the running total starts at 0 and each
    // month total adds the opening balance once.
    void fromTheProjectStartTheOpeningBalanceIsAddedOnce()
    {
        CReportFixture f;
        const QString text = Accounts(f, CTime(2010, 1, 1, 0, 0, 0), CTime(2010, 3, 31, 0, 0, 0));
        QVERIFY(text.startsWith(QStringLiteral("{\\rtf1\\fbidis\\ansi\\ansicpg1252\\deff0\\deflang1033")));
        const QString bank = Block(text, 0);
        QStringList pieces = {QStringLiteral("Bank\\b0"), QStringLiteral("Other, EUR"), f.Money(1000)};
        pieces << MonthRow(QStringLiteral("January, 2010"), "-", "-", "-", f.Money(1000))
               << MonthRow(QStringLiteral("February, 2010"), "-", "-", "-", f.Money(1000))
               << MonthRow(QStringLiteral("March, 2010"), f.Money(1000), f.Money(45), f.Money(955), f.Money(1955));
        QString missing = FirstOutOfOrder(bank, pieces);
        QVERIFY2(missing.isEmpty(), qPrintable(missing));

        const QString dollars = Block(text, 1);
        const QString usd = QStringLiteral("USD");
        missing = FirstOutOfOrder(dollars, QStringList{QStringLiteral("Dollars\\b0"), f.Money(500, usd)} +
                                               MonthRow(QStringLiteral("March, 2010"), "-", f.Money(13, usd),
                                                        f.Money(-13, usd), f.Money(487, usd)));
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
        QVERIFY(!text.contains(QStringLiteral("Hidden")));
        QVERIFY(!text.contains(QStringLiteral("<AccountBarChart2>")));
        QVERIFY(!text.contains(QStringLiteral("<Start")));
        // Rows are numbered from 1 and carry their colour tags from 0.
        QVERIFY(bank.contains(QStringLiteral("<MonthColor2>\\cell\\pard\\intbl 3\\cell")));
    }

    // A later start takes the balance at the end of the day before, which
    // already holds the opening balance: the month totals are the account's
    // balance, not the balance plus the opening balance again.
    void aLaterStartShowsTheAccountsBalance()
    {
        CReportFixture f;
        const QString text = Accounts(f, CTime(2010, 4, 1, 0, 0, 0), CTime(2010, 6, 30, 0, 0, 0));
        const QString bank = Block(text, 0);
        QStringList pieces = {f.Money(1000)};
        pieces << MonthRow(QStringLiteral("April, 2010"), "-", "-", "-", f.Money(1955))
               << MonthRow(QStringLiteral("May, 2010"), "-", f.Money(100), f.Money(-100), f.Money(1855))
               << MonthRow(QStringLiteral("June, 2010"), "-", "-", "-", f.Money(1855));
        QString missing = FirstOutOfOrder(bank, pieces);
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
        QVERIFY(!bank.contains(f.Money(2955)));
        QVERIFY(!bank.contains(QStringLiteral("March, 2010")));

        const QString usd = QStringLiteral("USD");
        missing = FirstOutOfOrder(Block(text, 1), MonthRow(QStringLiteral("April, 2010"), "-", f.Money(26, usd),
                                                           f.Money(-26, usd), f.Money(461, usd)));
        QVERIFY2(missing.isEmpty(), qPrintable(missing));

        // The engine's own balances agree at the end of each month.
        f.m_calc.Recalculate(false);
        QCOMPARE(f.m_calc.FindOrAddSaldo(MonthOf(f.m_months, 2010, 4), false, 1)->m_dAmount, 1955.0);
        QCOMPARE(f.m_calc.FindOrAddSaldo(MonthOf(f.m_months, 2010, 5), false, 1)->m_dAmount, 1855.0);
    }

    // A transfer leaves its account as it is and reaches the other one
    // converted at the day's rate (one EUR is 1.3 USD).
    void aTransferInFromAnotherCurrencyIsConverted()
    {
        CReportFixture f;
        f.Add(f.Day(2010, 5, 3), "Change", CTransaction::Transfer, f.m_pEur, 100.0, nullptr, f.m_pUsd);
        f.Add(f.Day(2010, 5, 4), "Back", CTransaction::Transfer, f.m_pUsd, 13.0, nullptr, f.m_pEur);
        const QString text = Accounts(f, CTime(2010, 5, 1, 0, 0, 0), CTime(2010, 5, 31, 0, 0, 0));
        const QString usd = QStringLiteral("USD");
        QString missing = FirstOutOfOrder(Block(text, 0), MonthRow(QStringLiteral("May, 2010"), f.Money(10),
                                                                   f.Money(200), f.Money(-190), f.Money(1765)));
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
        missing = FirstOutOfOrder(Block(text, 1), MonthRow(QStringLiteral("May, 2010"), f.Money(130, usd),
                                                           f.Money(13, usd), f.Money(117, usd), f.Money(578, usd)));
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
    }

    // Only the shown side of a transfer to a hidden account counts, and the
    // category filter decides for every kind of transaction.
    void filtersDecideWhatCounts_data()
    {
        QTest::addColumn<bool>("foodShown");
        QTest::addColumn<bool>("uncategorisedShown");
        QTest::addColumn<QString>("expense");
        QTest::newRow("everything") << true << true << QStringLiteral("75"); // 40 + 5 + 30
        QTest::newRow("no food") << false << true << QStringLiteral("30");
        QTest::newRow("no uncategorised") << true << false << QStringLiteral("45");
    }
    void filtersDecideWhatCounts()
    {
        QFETCH(bool, foodShown);
        QFETCH(bool, uncategorisedShown);
        QFETCH(QString, expense);
        CReportFixture f;
        f.Add(f.Day(2010, 3, 20), "Stash", CTransaction::Transfer, f.m_pEur, 30.0, nullptr, f.m_pHidden);
        for (CCategoryFilterEntry& e : f.m_categoryFilter) {
            if (e.m_pCategory == f.m_pFood)
                e.m_bShown = foodShown;
            if (!e.m_pCategory)
                e.m_bShown = uncategorisedShown;
        }
        const QString text = Accounts(f, CTime(2010, 3, 1, 0, 0, 0), CTime(2010, 3, 31, 0, 0, 0));
        const QString march = Block(text, 0).mid(Block(text, 0).indexOf(QStringLiteral("March, 2010")));
        QVERIFY2(march.contains(QStringLiteral(" ") + f.Money(expense.toDouble()) + QStringLiteral("\\cell")),
                 qPrintable(march));
        QVERIFY(!text.contains(QStringLiteral("Hidden")));
    }

    void incomeAndExpenseOfOneSizeLeaveNoDifference()
    {
        CReportFixture f;
        f.Add(f.Day(2010, 7, 2), "Out", CTransaction::Expense, f.m_pUsd, 50.0, f.m_pTravel);
        f.Add(f.Day(2010, 7, 3), "In", CTransaction::Income, f.m_pUsd, 50.0, f.m_pSalary);
        const QString text = Accounts(f, CTime(2010, 7, 1, 0, 0, 0), CTime(2010, 7, 31, 0, 0, 0));
        const QString usd = QStringLiteral("USD");
        const QString missing = FirstOutOfOrder(Block(text, 1), MonthRow(QStringLiteral("July, 2010"), f.Money(50, usd),
                                                                         f.Money(50, usd), "-", f.Money(461, usd)));
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
    }

    // The chart of one account, by numbers: totals 100, -50 and 200 span a
    // range of 250, so the zero line lies 70 pixels above the base line.
    void theChartScalesBetweenTheSmallestAndTheLargestTotal()
    {
        CReportFixture f;
        const CBarChartLayout layout = f.m_generator.LayoutAccountChart({100, -50, 200}, QStringLiteral("USD"));
        QCOMPARE(layout.gridLines, (std::vector<double>{20, 300, 270, 170, 70}));
        const double tops[] = {290, 10, 260, 160, 60, 360};
        const double values[] = {0,  200, -50 + 100 * 250 / 350.0, -50 + 200 * 250 / 350.0, -50 + 300 * 250 / 350.0,
                                 -50};
        QCOMPARE(int(layout.labels.size()), 6);
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(layout.labels[size_t(i)].rect, QRectF(1, tops[i], 65, 20));
            QCOMPARE(layout.labels[size_t(i)].text, f.m_util.FormatCurrency(values[i], QStringLiteral("USD"), 0));
            QVERIFY(layout.labels[size_t(i)].align & Qt::AlignRight);
        }
        QCOMPARE(int(layout.bars.size()), 3);
        QCOMPARE(layout.bars[0].rect, QRect(72, 160, 184, 140));
        QCOMPARE(layout.bars[1].rect, QRect(258, 300, 184, 70));
        QCOMPARE(layout.bars[2].rect, QRect(444, 20, 184, 280));
        QCOMPARE(layout.bars[2].color, f.m_generator.GetPaletteColor(2));
        QCOMPARE(int(layout.barLabels.size()), 3);
        QCOMPARE(layout.barLabels[1].rect, QRectF(258, 370, 186, 20));
        QCOMPARE(layout.barLabels[1].text, QStringLiteral("2"));

        // Positive totals only: the zero line is the base line; heights are
        // truncated.
        const CBarChartLayout up = f.m_generator.LayoutAccountChart({3, 1}, QStringLiteral("EUR"));
        QCOMPARE(up.gridLines[1], 370.0);
        QCOMPARE(up.bars[1].rect, QRect(352, 254, 278, 116));
        // The 25th month takes the first colour again.
        const CBarChartLayout many =
            f.m_generator.LayoutAccountChart(std::vector<double>(25, 1.0), QStringLiteral("EUR"));
        QCOMPARE(many.bars[24].color, f.m_generator.GetPaletteColor(0));
    }

    void allZeroTotalsDrawTheAxesOnly_data()
    {
        QTest::addColumn<std::vector<double>>("totals");
        QTest::newRow("zeros") << std::vector<double>{0, 0, 0};
        QTest::newRow("no months") << std::vector<double>{};
    }
    void allZeroTotalsDrawTheAxesOnly()
    {
        QFETCH(std::vector<double>, totals);
        CReportFixture f;
        const CBarChartLayout layout = f.m_generator.LayoutAccountChart(totals, QStringLiteral("EUR"));
        QVERIFY(layout.gridLines.empty());
        QVERIFY(layout.labels.empty());
        QVERIFY(layout.bars.empty());
        QVERIFY(layout.barLabels.empty());
    }

    // An account without any activity and no opening balance: its chart is
    // the shaded canvas with the two axes and nothing else.
    void aChartOfNothingIsShadedWithItsAxes()
    {
        CReportFixture f;
        f.AddAccount(4, "Empty", "EUR", 0.0, true);
        Accounts(f, CTime(2010, 8, 1, 0, 0, 0), CTime(2010, 8, 31, 0, 0, 0));
        const QImage& chart = f.m_generator.m_canvas;
        QCOMPARE(chart.size(), QSize(651, 401));
        const QColor shade(250, 250, 250);
        QCOMPARE(chart.pixelColor(300, 100), shade);
        QCOMPARE(chart.pixelColor(0, 0), shade);
        QCOMPARE(chart.pixelColor(649, 399), shade);
        QCOMPARE(chart.pixelColor(70, 200), QColor(Qt::black));
        QCOMPARE(chart.pixelColor(400, 370), QColor(Qt::black));
        // Nothing dark but the two axes: no grid, no label, no bar.
        int black = 0;
        for (int y = 0; y < chart.height(); ++y)
            for (int x = 0; x < chart.width(); ++x) {
                const QColor c = chart.pixelColor(x, y);
                if (c == shade || c == QColor(Qt::white))
                    continue;
                QVERIFY2(c == QColor(Qt::black) && (x == 70 || y == 370),
                         qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                ++black;
            }
        QVERIFY(black >= 349 + 559);
    }

    // The last shown account's chart stays on the canvas: bars in the
    // palette on the shade, the negative one below the zero line.
    void theChartIsDrawnOnTheShadedCanvas()
    {
        CReportFixture f;
        f.m_filter.front().m_bShown = false; // Bank
        f.Add(f.Day(2010, 9, 1), "Overdraw", CTransaction::Expense, f.m_pUsd, 700.0, f.m_pTravel);
        // Dollars: 461 at the end of August, -239 at the end of September.
        Accounts(f, CTime(2010, 8, 1, 0, 0, 0), CTime(2010, 9, 30, 0, 0, 0));
        const QImage& chart = f.m_generator.m_canvas;
        const CBarChartLayout layout = f.m_generator.LayoutAccountChart({461, -239}, QStringLiteral("USD"));
        for (int i = 0; i < 2; ++i) {
            const QRect r = layout.bars[size_t(i)].rect;
            QCOMPARE(chart.pixelColor(r.center()), f.m_generator.GetPaletteColor(i));
            QCOMPARE(chart.pixelColor(r.left(), r.top()), f.m_generator.GetPaletteColor(i));
            QCOMPARE(chart.pixelColor(r.right() + 2, r.center().y()), QColor(250, 250, 250));
        }
        QVERIFY(layout.bars[1].rect.top() == layout.bars[0].rect.bottom() + 1);
    }

    // In the viewer: a chart per shown account and a colour square at every
    // month row of every block; no tag is left.
    void theViewerShowsAChartPerAccountAndASquarePerRow()
    {
        CReportFixture f;
        CCvRichEditCtrl& viewer = f.Viewer();
        const QString text = Accounts(f, CTime(2010, 3, 1, 0, 0, 0), CTime(2010, 5, 31, 0, 0, 0));
        QCOMPARE(text.count(QStringLiteral("<MonthColor0>")), 2);
        QCOMPARE(PictureCount(viewer.document()), 2 + 2 * 3);
        const QString shown = viewer.GetTextRange(0, -1);
        QVERIFY(!shown.contains(u'<'));
        QVERIFY(shown.contains(QStringLiteral("Household")));
        QVERIFY(shown.contains(QStringLiteral("Dollars")));
        QVERIFY(shown.contains(QStringLiteral("Startup Capital")));
    }

    void namesShowLiterally()
    {
        CReportFixture f;
        f.m_pUsd->m_strName = QStringLiteral("a}{\\b x");
        CCvRichEditCtrl& viewer = f.Viewer();
        const QString text = Accounts(f, CTime(2010, 3, 1, 0, 0, 0), CTime(2010, 3, 31, 0, 0, 0));
        QVERIFY(text.contains(QStringLiteral("a\\}\\{\\\\b x")));
        const QString shown = viewer.GetTextRange(0, -1);
        QVERIFY(shown.contains(QStringLiteral("a}{\\b x")));
        QCOMPARE(PictureCount(viewer.document()), 2 + 2);
    }
};

QTEST_MAIN(tst_AccountsReport)
#include "tst_AccountsReport.moc"
