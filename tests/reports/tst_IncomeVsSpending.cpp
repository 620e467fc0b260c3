#include "core/CUtilFuncs.h"
#include "tests/reports/ReportFixture.h"

#include <QTest>

#include <cmath>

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

// Every category row of the template starts so; transaction rows and the
// transactions header start differently.
const QString kCategoryRow = QStringLiteral("\\trowd\\trgaph80\\clbrdrb\\brdrs\\cellx6900");
const QString kRowEnd = QStringLiteral("\\cell\\row");

// Where a row that starts at pos ends, with the paragraph reset and the line
// feeds after it.
qsizetype RowEnd(const QString& text, qsizetype pos)
{
    qsizetype end = text.indexOf(kRowEnd, pos) + kRowEnd.size();
    if (text.mid(end, 5) == QStringLiteral("\\pard"))
        end += 5;
    while (end < text.size() && text[end] == u'\n')
        ++end;
    return end;
}

// The shape of the stretch from a category row up to the next category row
// (or the end of its block): "C" a plain row, "[C]" a row wrapped in bold
// marks, "H" the transactions header, "t(name)" a transaction row, "P" a
// paragraph mark; line feeds are left out.
QString ShapeOf(const QString& text, const QString& marker)
{
    const qsizetype at = text.indexOf(marker);
    if (at < 0)
        return QStringLiteral("<no row>");
    qsizetype pos = text.lastIndexOf(kCategoryRow, at);
    if (text.mid(pos - 2, 2) == QStringLiteral("\\b"))
        pos -= 2;
    qsizetype end = text.indexOf(kCategoryRow, at);
    if (end < 0)
        end = text.size();
    if (text.mid(end - 2, 2) == QStringLiteral("\\b"))
        end -= 2;
    const qsizetype blockEnd = text.indexOf(QStringLiteral("\\pard\\sa200"), at);
    if (blockEnd >= 0 && blockEnd < end)
        end = blockEnd;

    QString shape;
    while (pos < end) {
        if (text[pos] == u'\n') {
            ++pos;
        } else if (text.mid(pos, 4) == QStringLiteral("\\par")) {
            shape += u'P';
            pos += 4;
        } else if (text.mid(pos, 8) == QStringLiteral("\\b\\trowd")) {
            const qsizetype rowEnd = RowEnd(text, pos);
            shape += text.mid(rowEnd, 3) == QStringLiteral("\\b0") ? QStringLiteral("[C]") : QStringLiteral("[C?");
            pos = rowEnd + 3;
        } else if (text.mid(pos, 6) == QStringLiteral("\\trowd")) {
            const qsizetype rowEnd = RowEnd(text, pos);
            const QString row = text.mid(pos, rowEnd - pos);
            if (row.startsWith(kCategoryRow)) {
                shape += u'C';
            } else if (row.contains(QStringLiteral("\\i Date\\tab Transaction\\i0"))) {
                shape += u'H';
            } else {
                const qsizetype name = row.indexOf(QStringLiteral("\\tab \\i ")) + 8;
                shape += QStringLiteral("t(") + row.mid(name, row.indexOf(QStringLiteral("\\i0 "), name) - name) + u')';
            }
            pos = rowEnd;
        } else {
            return shape + QStringLiteral("<?>") + text.mid(pos, end - pos);
        }
    }
    return shape;
}

// The canvas pixel at the clock position (hours) on a circle of radius r
// around the pie's centre (325, 200).
QColor PieAt(const QImage& chart, double hours, double r = 100)
{
    const double a = hours * 30.0 * M_PI / 180.0;
    return chart.pixelColor(int(std::lround(325 + r * std::sin(a))), int(std::lround(200 - r * std::cos(a))));
}

const QColor kGrey(220, 220, 220);
const QColor kIncome(180, 200, 100);
const QColor kExpense(220, 90, 80);

} // namespace

// The income-versus-spending report on the report fixture: Salary (income,
// Pay 1000 EUR) and, in the expense block, Food 75 EUR (Market 40 EUR, Deli
// 13 USD = 10 EUR; Bread 5 EUR; Fruit 26 USD = 20 EUR; Drinks nothing) and
// Travel 100 EUR.
class tst_IncomeVsSpending : public QObject
{
    Q_OBJECT

    static QString Report(CReportFixture& f, bool includeTransactions)
    {
        return f.m_generator.Generate(2, f.m_pProject->m_start, f.m_pProject->m_finish, &f.m_months,
                                      includeTransactions);
    }

private slots:
    void blocksListTheirTypeWithTotalsAndDifference()
    {
        CReportFixture f;
        const QString text = Report(f, false);
        QVERIFY(text.startsWith(QStringLiteral("{\\rtf1\\fbidis\\ansi\\ansicpg1252\\deff0\\deflang1033")));
        const QString bold = QStringLiteral("\\b %1\\b0 ");
        const QString missing = FirstOutOfOrder(
            text,
            {QStringLiteral("Income Categories"), bold.arg(QStringLiteral("Salary")), bold.arg(f.Money(1000)),
             QStringLiteral("Expense Categories"), bold.arg(QStringLiteral("Food")), bold.arg(f.Money(75)),
             QStringLiteral("     ::Bread\\cell\\pard\\intbl\\qr ") + f.Money(5),
             QStringLiteral("     ::Fruit\\cell\\pard\\intbl\\qr ") + f.Money(20),
             QStringLiteral("     ::Drinks\\cell\\pard\\intbl\\qr -\\cell"), bold.arg(QStringLiteral("Travel")),
             bold.arg(f.Money(100)), QStringLiteral("<IncomeColor>"), f.Money(1000), QStringLiteral("<ExpenseColor>"),
             f.Money(175), QStringLiteral("\\b ") + f.Money(825) + QStringLiteral("\\b0"),
             QStringLiteral("<CategoryBarChart>")});
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
        // Each category stands in its own block only.
        QCOMPARE(text.count(QStringLiteral("Salary")), 1);
        QCOMPARE(text.count(QStringLiteral("Food")), 1);
        QVERIFY(!text.contains(QStringLiteral("<Start")));
        QVERIFY(!text.contains(QStringLiteral("<End")));
        QVERIFY(!text.contains(QStringLiteral("<Transaction")));
        QVERIFY(!text.contains(QStringLiteral("Market")));
        // The count of top-level rows grows from report to report.
        QCOMPARE(f.m_generator.m_nShownCategories, 3);
        Report(f, false);
        QCOMPARE(f.m_generator.m_nShownCategories, 6);
    }

    void aCategoryFilteredOutTakesItsSubcategoriesAlong()
    {
        CReportFixture f;
        for (CCategoryFilterEntry& e : f.m_categoryFilter)
            if (e.m_pCategory == f.m_pFood || e.m_pCategory == f.m_pSalary)
                e.m_bShown = false;
        const QString text = Report(f, true);
        for (const char* gone : {"Food", "Bread", "Fruit", "Drinks", "Salary", "Market", "Bakery", "Apples", "Pay"})
            QVERIFY2(!text.contains(QLatin1String(gone)), gone);
        QVERIFY(text.contains(QStringLiteral("\\b Travel\\b0 ")));
        // An empty income block, the totals still formatted.
        QVERIFY(text.contains(QStringLiteral("\\pard\\intbl\\qr ") + f.Money(0) + QStringLiteral("\\cell")));
        QVERIFY(text.contains(QStringLiteral("\\pard\\intbl\\qr ") + f.Money(100) + QStringLiteral("\\cell")));
        QVERIFY(text.contains(QStringLiteral("\\b ") + f.Money(-100) + QStringLiteral("\\b0")));
        QCOMPARE(f.m_generator.m_nShownCategories, 1);
    }

    // Income and expense categories each with and without subcategories,
    // with transactions of their own, only in their subcategories, or none.
    void transactionListsFollowTheirBlocksRules_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("include");
        QTest::addColumn<QString>("shape");
        const QString salary = QStringLiteral("\\b Salary\\b0 ");
        const QString food = QStringLiteral("\\b Food\\b0 ");
        QTest::newRow("income category") << salary << true << "CHt(Pay)P";
        QTest::newRow("income subcategory") << "     ::Bonus" << true << "[C]Ht(Tip)t(Prize)P";
        QTest::newRow("expense category") << food << true << "CHt(Market)t(Deli)P";
        QTest::newRow("expense subcategory") << "     ::Bread" << true << "[C]Ht(Bakery)";
        QTest::newRow("expense subcategory without transactions") << "     ::Drinks" << true << "[C]";
        QTest::newRow("category with transactions in subcategories only") << "\\b Home\\b0 " << true << "C";
        QTest::newRow("its subcategory") << "     ::Rent" << true << "[C]Ht(Flat)";
        QTest::newRow("last expense category") << "\\b Travel\\b0 " << true << "CHt(Train)P";
        QTest::newRow("income category, no lists") << salary << false << "C";
        QTest::newRow("income subcategory, no lists") << "     ::Bonus" << false << "C";
        QTest::newRow("expense category, no lists") << food << false << "C";
        QTest::newRow("expense subcategory, no lists") << "     ::Bread" << false << "C";
    }
    void transactionListsFollowTheirBlocksRules()
    {
        QFETCH(QString, row);
        QFETCH(bool, include);
        QFETCH(QString, shape);
        CReportFixture f;
        CCategory* bonus = f.AddSubcategory(*f.m_pSalary, 21, QStringLiteral("Bonus"));
        CCategory* home = f.AddCategory(40, QStringLiteral("Home"), CCategory::Expense);
        CCategory* rent = f.AddSubcategory(*home, 41, QStringLiteral("Rent"));
        f.m_categoryFilter.emplace_back(home, true);
        // Travel stays last in the expense block.
        f.m_categories.splice(f.m_categories.end(), f.m_categories, std::next(f.m_categories.begin(), 2));
        f.Add(f.Day(2010, 6, 1), QStringLiteral("Tip"), CTransaction::Income, f.m_pEur, 50.0, bonus);
        f.Add(f.Day(2010, 6, 2), QStringLiteral("Prize"), CTransaction::Income, f.m_pHidden, 20.0, bonus);
        f.Add(f.Day(2010, 4, 3), QStringLiteral("Flat"), CTransaction::Expense, f.m_pEur, 300.0, rent);
        QCOMPARE(ShapeOf(Report(f, include), row), shape);
    }

    // The lists take every account and show each amount as entered; the
    // category rows follow the account filter and the base currency.
    void listsIgnoreTheAccountFilterWhileTotalsFollowIt()
    {
        CReportFixture f;
        for (CAccountFilterEntry& e : f.m_filter)
            if (e.m_pAccount == f.m_pUsd)
                e.m_bShown = false;
        const QString text = Report(f, true);
        QVERIFY(text.contains(QStringLiteral("\\b ") + f.Money(45) + QStringLiteral("\\b0 ")));
        QVERIFY(text.contains(QStringLiteral("\\i Deli\\i0 ")));
        QVERIFY(text.contains(QStringLiteral("\\i ") + f.Money(13, QStringLiteral("USD")) + QStringLiteral("\\i0 ")));
        QVERIFY(text.contains(QStringLiteral("\\i Apples\\i0 ")));
        QVERIFY(
            text.contains(QStringLiteral(" \\i ") + f.m_util.FormatShortDate(3, 6, 2010) + QStringLiteral("\\i0 ")));
    }

    // The lists take the period as given; the totals its whole days.
    void aShorterPeriodCountsOnlyItsDays()
    {
        CReportFixture f;
        const QString text =
            f.m_generator.Generate(2, CTime(2010, 3, 6, 18, 0, 0), CTime(2010, 4, 30, 0, 0, 0), &f.m_months, true);
        QVERIFY(text.contains(QStringLiteral("\\b ") + f.Money(35) + QStringLiteral("\\b0 ")));
        QVERIFY(!text.contains(QStringLiteral("Deli")));
        QVERIFY(text.contains(QStringLiteral("Bakery")));
        QVERIFY(!text.contains(QStringLiteral("Pay")));
        QVERIFY(text.contains(QStringLiteral("\\b Salary\\b0 \\cell\\pard\\intbl\\qr \\b -\\b0 ")));
    }

    void pieGeometry_data()
    {
        QTest::addColumn<double>("income");
        QTest::addColumn<double>("expense");
        QTest::addColumn<QColor>("circle");
        QTest::addColumn<float>("sweep");
        QTest::newRow("300 / 100") << 300.0 << 100.0 << kIncome << 90.0f;
        QTest::newRow("nothing") << 0.0 << 0.0 << kGrey << 0.0f;
        QTest::newRow("expense only") << 0.0 << 50.0 << kIncome << 360.0f;
        QTest::newRow("income only") << 50.0 << 0.0 << kIncome << 0.0f;
        QTest::newRow("a third") << 200.0 << 100.0 << kIncome << 120.0f;
    }
    void pieGeometry()
    {
        QFETCH(double, income);
        QFETCH(double, expense);
        QFETCH(QColor, circle);
        QFETCH(float, sweep);
        const CPieChartLayout pie = CReportGenerator::LayoutIncomeVsSpendingPie(income, expense);
        QCOMPARE(pie.rect, QRectF(150, 25, 350, 350));
        QCOMPARE(pie.circle, circle);
        QCOMPARE(pie.wedge, kExpense);
        QCOMPARE(pie.sweep, sweep);
    }

    // The pie of a report, read at clock positions: the wedge runs
    // clockwise from twelve o'clock.
    void pieShowsTheExpenseShare_data()
    {
        QTest::addColumn<double>("income");
        QTest::addColumn<double>("expense");
        QTest::addColumn<QColor>("halfPastOne");
        QTest::addColumn<QColor>("halfPastFour");
        QTest::addColumn<QColor>("six");
        QTest::addColumn<QColor>("halfPastTen");
        QTest::newRow("300 / 100") << 300.0 << 100.0 << kExpense << kIncome << kIncome << kIncome;
        QTest::newRow("100 / 300") << 100.0 << 300.0 << kExpense << kExpense << kExpense << kIncome;
        QTest::newRow("nothing") << 0.0 << 0.0 << kGrey << kGrey << kGrey << kGrey;
        QTest::newRow("expense only") << 0.0 << 100.0 << kExpense << kExpense << kExpense << kExpense;
        QTest::newRow("income only") << 100.0 << 0.0 << kIncome << kIncome << kIncome << kIncome;
    }
    void pieShowsTheExpenseShare()
    {
        QFETCH(double, income);
        QFETCH(double, expense);
        QFETCH(QColor, halfPastOne);
        QFETCH(QColor, halfPastFour);
        QFETCH(QColor, six);
        QFETCH(QColor, halfPastTen);
        CReportFixture f;
        if (income > 0)
            f.Add(f.Day(2011, 2, 3), QStringLiteral("In"), CTransaction::Income, f.m_pEur, income, f.m_pSalary);
        if (expense > 0)
            f.Add(f.Day(2011, 2, 4), QStringLiteral("Out"), CTransaction::Expense, f.m_pEur, expense, f.m_pTravel);
        CCvRichEditCtrl& viewer = f.Viewer();
        f.m_generator.Generate(2, CTime(2011, 2, 1, 0, 0, 0), CTime(2011, 2, 28, 0, 0, 0), &f.m_months, false);
        const QImage& chart = f.m_generator.m_canvas;
        QCOMPARE(chart.size(), QSize(651, 401));
        QCOMPARE(PieAt(chart, 1.5), halfPastOne);
        QCOMPARE(PieAt(chart, 4.5), halfPastFour);
        QCOMPARE(PieAt(chart, 6), six);
        QCOMPARE(PieAt(chart, 10.5), halfPastTen);
        QCOMPARE(PieAt(chart, 1.5, 170), halfPastOne);
        // Outside the circle the canvas stays white.
        QCOMPARE(PieAt(chart, 1.5, 180), QColor(Qt::white));
        QCOMPARE(chart.pixelColor(10, 10), QColor(Qt::white));
        QCOMPARE(chart.pixelColor(640, 390), QColor(Qt::white));
        // The chart and the two legend squares in the viewer.
        QCOMPARE(PictureCount(viewer.document()), 3);
        QVERIFY(!viewer.GetTextRange(0, -1).contains(u'<'));
    }
};

QTEST_MAIN(tst_IncomeVsSpending)
#include "tst_IncomeVsSpending.moc"
