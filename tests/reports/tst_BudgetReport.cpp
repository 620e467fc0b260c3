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

QString Bold(const QString& text)
{
    return QStringLiteral("\\b ") + text + QStringLiteral("\\b0 ");
}

// The cells of a row, each after the template's blank and before its end.
QStringList Cells(const QStringList& values)
{
    QStringList cells;
    for (const QString& v : values)
        cells << QStringLiteral(" ") + v + QStringLiteral("\\cell");
    return cells;
}

// The cells of a totals row: bold right up to the cell's end.
QStringList TotalCells(const QStringList& values)
{
    QStringList cells;
    for (const QString& v : values)
        cells << QStringLiteral("\\b ") + v + QStringLiteral("\\b0\\cell");
    return cells;
}

void SetBudget(CCategory* c, int mode, std::vector<double> budgets)
{
    c->m_nBudgetMode = qint16(mode);
    c->m_budgets = std::move(budgets);
}

} // namespace

// The budget report on the report fixture: Food (Bread, Fruit, Drinks) and
// Travel as expense categories, Salary as income; in March 2010 Food spent
// 40 + 13 USD (10 EUR), Bread 5, and Salary received 1000; Fruit 26 USD
// (20 EUR) in April, Travel 100 on 10 May.
class tst_BudgetReport : public QObject
{
    Q_OBJECT

    static QString Budget(CReportFixture& f, const CTime& start, const CTime& finish, bool transactions = false)
    {
        return f.m_generator.Generate(5, start, finish, &f.m_months, transactions);
    }

    static QString ExpenseTable(const QString& text)
    {
        return text.left(text.indexOf(QStringLiteral("Income Categories")));
    }
    static QString IncomeTable(const QString& text)
    {
        return text.mid(text.indexOf(QStringLiteral("Income Categories")));
    }

private slots:
    // A month's budget spreads evenly over its days: 310 a month over ten of
    // May's 31 days is 100, which Travel's train ticket spends exactly.
    void aPartOfAMonthGetsItsShareOfTheBudget()
    {
        CReportFixture f;
        std::vector<double> monthly(12, 0.0);
        monthly[4] = 310.0;
        SetBudget(f.m_pTravel, CCategory::PerMonth, monthly);
        const QString text = Budget(f, CTime(2010, 5, 1, 0, 0, 0), CTime(2010, 5, 10, 0, 0, 0));
        QVERIFY(text.startsWith(QStringLiteral("{\\rtf1\\fbidis\\ansi\\ansicpg1252\\deff0\\deflang1033")));
        const QString missing = FirstOutOfOrder(
            ExpenseTable(text),
            QStringList{QStringLiteral("1. ")} +
                Cells({Bold("Travel"), Bold(f.Money(100)), Bold(f.Money(100)), Bold("100.00 %"), Bold("-")}) +
                TotalCells({f.Money(100), f.Money(100), QStringLiteral("100.00 %"), f.Money(0)}));
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
        QVERIFY(!text.contains(QStringLiteral("Food")));
        QVERIFY(!text.contains(QStringLiteral("Salary")));
        QVERIFY(!text.contains(QStringLiteral("<")));
        QCOMPARE(text.count(QStringLiteral("{\\rtf1")), 1);
        QVERIFY(text.trimmed().endsWith(u'}'));
    }

    // Over months of different lengths and budgets, each day adds its own
    // month's share; the period's first and last months count in part.
    void aLongPeriodSumsEveryDaysShare()
    {
        CReportFixture f;
        SetBudget(f.m_pTravel, CCategory::PerMonth, {31, 56, 93, 60, 0, 30, 62, 62, 90, 31, 300, 31});
        const CTime start(2010, 2, 15, 0, 0, 0);
        const CTime finish(2011, 4, 10, 23, 59, 59);
        const double expected = f.m_util.GetCategoryBudgetForPeriod(f.m_pTravel, start, finish);
        // 14 of February's 28 days at 2 a day, then 13 whole months, then
        // 10 days of April at 2.
        QVERIFY(qAbs(expected - (28 + 93 + 60 + 0 + 30 + 62 + 62 + 90 + 31 + 300 + 31 + 31 + 56 + 93 + 20)) < 1e-9);
        const QString text = Budget(f, start, finish);
        QVERIFY2(text.contains(Bold(f.Money(expected))), qPrintable(f.Money(expected)));
    }

    // Under budget reads positive for an expense and negative for an
    // income; a category without anything in the period shows its whole
    // budget as the difference.
    void percentageAndDifferenceFollowTheTable_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("actual");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<double>("difference");
        QTest::newRow("expense") << int(CCategory::Expense) << 150.0 << "150"
                                 << "75.00 %" << 50.0;
        QTest::newRow("income") << int(CCategory::Income) << 150.0 << "150"
                                << "75.00 %" << -50.0;
        QTest::newRow("expense, nothing spent") << int(CCategory::Expense) << 0.0 << "-"
                                                << "-" << 200.0;
        QTest::newRow("income, nothing received") << int(CCategory::Income) << 0.0 << "-"
                                                  << "-" << -200.0;
        QTest::newRow("expense over budget") << int(CCategory::Expense) << 300.0 << "300"
                                             << "150.00 %" << -100.0;
    }
    void percentageAndDifferenceFollowTheTable()
    {
        QFETCH(int, type);
        QFETCH(double, actual);
        QFETCH(QString, amount);
        QFETCH(QString, percent);
        QFETCH(double, difference);
        CReportFixture f;
        CCategory* pRent = f.AddCategory(40, "Rent", type);
        f.m_categoryFilter.emplace_back(pRent, true);
        SetBudget(pRent, CCategory::SameEveryMonth, {200.0});
        if (actual != 0.0)
            f.Add(f.Day(2010, 6, 15), "Flat", type == CCategory::Expense ? CTransaction::Expense : CTransaction::Income,
                  f.m_pEur, actual, pRent);
        const QString text = Budget(f, CTime(2010, 6, 1, 0, 0, 0), CTime(2010, 6, 30, 0, 0, 0));
        const QString table = type == CCategory::Expense ? ExpenseTable(text) : IncomeTable(text);
        const QString amountText = amount == QStringLiteral("-") ? amount : Bold(f.Money(amount.toDouble()));
        const QString missing = FirstOutOfOrder(
            table, Cells({Bold("Rent"), amountText, Bold(f.Money(200)), Bold(percent), Bold(f.Money(difference))}) +
                       TotalCells({f.Money(actual), f.Money(200), percent, f.Money(difference)}));
        QVERIFY2(missing.isEmpty(), qPrintable(missing + QStringLiteral("\n") + table));
        QVERIFY(
            !(type == CCategory::Expense ? IncomeTable(text) : ExpenseTable(text)).contains(QStringLiteral("Rent")));
    }

    // A parent without a budget of its own stands for its subcategories'
    // budgets; subcategories without one show "-" and their plain amount
    // as the difference. Categories without any budget are left out, even
    // with transactions.
    void aParentTakesItsSubcategoriesBudgets()
    {
        CReportFixture f;
        SetBudget(f.m_pBread, CCategory::SameEveryMonth, {100.0});
        const QString text = Budget(f, CTime(2010, 4, 1, 0, 0, 0), CTime(2010, 4, 30, 0, 0, 0));
        const QString table = ExpenseTable(text);
        const QString missing = FirstOutOfOrder(
            table,
            QStringList{QStringLiteral("1. ")} +
                Cells({Bold("Food"), Bold(f.Money(20)), Bold(f.Money(100)), Bold("20.00 %"), Bold(f.Money(80))}) +
                Cells({QStringLiteral("     ::Bread"), QStringLiteral("-"), f.Money(100) + QStringLiteral(" "),
                       QStringLiteral("-"), f.Money(100) + QStringLiteral(" ")}) +
                Cells({QStringLiteral("     ::Fruit"), f.Money(20) + QStringLiteral(" "), QStringLiteral("-"),
                       QStringLiteral("-"), f.Money(-20) + QStringLiteral(" ")}) +
                Cells({QStringLiteral("     ::Drinks"), QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"),
                       QStringLiteral("-")}));
        QVERIFY2(missing.isEmpty(), qPrintable(missing + QStringLiteral("\n") + table));
        QVERIFY(!text.contains(QStringLiteral("Travel")));
        QVERIFY(!text.contains(QStringLiteral("2. ")));
        // Subcategory rows have no number.
        QCOMPARE(table.count(QStringLiteral("\\pard\\intbl \\cell")), 3);
    }

    void noBudgetAnywhereLeavesEmptyTablesWithFormattedTotals()
    {
        CReportFixture f;
        const QString text = Budget(f, CTime(2010, 3, 1, 0, 0, 0), CTime(2010, 3, 31, 0, 0, 0));
        QVERIFY(!text.contains(QStringLiteral("Food")));
        QVERIFY(!text.contains(QStringLiteral("Salary")));
        const QString totals = QStringLiteral("\\qr\\b ") + f.Money(0) +
                               QStringLiteral("\\b0\\cell\\pard\\intbl\\qr\\b ") + f.Money(0) +
                               QStringLiteral("\\b0\\cell\\pard\\intbl\\qr\\b -\\b0\\cell\\pard\\intbl\\qr\\b ") +
                               f.Money(0) + QStringLiteral("\\b0\\cell");
        QCOMPARE(text.count(totals), 2);
        QCOMPARE(f.m_generator.m_nShownCategories, 0);
    }

    // The transaction lists: all of the category's own transactions in the
    // period, whatever the account filter says; the amounts count only the
    // shown accounts. A parent's list runs straight into its first
    // subcategory; a subcategory's list ends the paragraph.
    void transactionListsFollowTheirCategory()
    {
        CReportFixture f;
        SetBudget(f.m_pFood, CCategory::SameEveryMonth, {100.0});
        SetBudget(f.m_pSalary, CCategory::SameEveryMonth, {900.0});
        f.Add(f.Day(2010, 3, 9), "Secret", CTransaction::Expense, f.m_pHidden, 7.0, f.m_pFood);
        const QString text = Budget(f, CTime(2010, 3, 1, 0, 0, 0), CTime(2010, 3, 31, 0, 0, 0), true);
        const QString header = QStringLiteral("\\i Date\\tab Transaction\\i0");
        const QString missing = FirstOutOfOrder(
            text, {Bold("Food"),
                   Bold(f.Money(55)),
                   header,
                   QStringLiteral("\\i Market\\i0 "),
                   QStringLiteral("\\i Deli\\i0 "),
                   QStringLiteral("\\i ") + f.Money(13, QStringLiteral("USD")) + QStringLiteral("\\i0 "),
                   QStringLiteral("\\i Secret\\i0 "),
                   QStringLiteral("\\row\\pard\n\\b\\trowd"),
                   QStringLiteral("     ::Bread"),
                   QStringLiteral("\n\\b0"),
                   header,
                   QStringLiteral("\\i Bakery\\i0 "),
                   QStringLiteral("\\row\\pard\n\\par"),
                   QStringLiteral("     ::Fruit"),
                   QStringLiteral("\\b0"),
                   QStringLiteral("     ::Drinks"),
                   QStringLiteral("Income Categories"),
                   Bold("Salary"),
                   header,
                   QStringLiteral("\\i Pay\\i0 ")});
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
        QCOMPARE(text.count(header), 3);
        QVERIFY(!text.contains(QStringLiteral("Apples")));
        QVERIFY(!text.contains(QStringLiteral("<")));
    }

    void theViewerShowsTheTablesWithoutPictures()
    {
        CReportFixture f;
        SetBudget(f.m_pTravel, CCategory::SameEveryMonth, {50.0});
        f.m_pTravel->m_strName = QStringLiteral("a}{\\b x");
        CCvRichEditCtrl& viewer = f.Viewer();
        Budget(f, CTime(2010, 5, 1, 0, 0, 0), CTime(2010, 5, 31, 0, 0, 0), true);
        const QString shown = viewer.GetTextRange(0, -1);
        QVERIFY(shown.contains(QStringLiteral("Budget Report")));
        QVERIFY(shown.contains(QStringLiteral("Expense Categories")));
        QVERIFY(shown.contains(QStringLiteral("Income Categories")));
        QVERIFY(shown.contains(QStringLiteral("a}{\\b x")));
        QVERIFY(shown.contains(QStringLiteral("200.00 %")));
        QVERIFY(shown.contains(QStringLiteral("Train")));
        QVERIFY(!shown.contains(u'<'));
        QCOMPARE(PictureCount(viewer.document()), 0);
    }
};

QTEST_MAIN(tst_BudgetReport)
#include "tst_BudgetReport.moc"
