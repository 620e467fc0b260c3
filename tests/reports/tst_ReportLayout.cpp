#include "bench/CReportBench.h"
#include "controls/CRtfTextBuilder.h"
#include "controls/ControlFonts.h"
#include "platform/CRtfReader.h"
#include "reports/CReportColumns.h"
#include "tests/reports/ReportFixture.h"

#include <QAbstractTextDocumentLayout>
#include <QRegularExpression>
#include <QTest>
#include <QTextLayout>

namespace {

// The viewer of the reports window at its smallest size (800 x 600), less
// its frame and scroll bar.
constexpr int kViewWidth = 800 - 22 - 17;

// A cell that holds a figure alone: an amount, a percentage, a date, a
// month and year, a row number or a type word.
bool IsFigure(const QString& cell)
{
    static const QRegularExpression figure(QStringLiteral(
        "^(-?[A-Z]{3} ?-?[0-9,.]+|-?[0-9,.]+ %|[0-9]{1,2}/[0-9]{1,2}/[0-9]{2,4}|\\S+, [0-9]{4}|[0-9]+\\.?|"
        "Transfer|Income|Expense|\\S*berweisung|Einnahmen|Ausgabe)$"));
    return figure.match(cell.trimmed()).hasMatch();
}

// The figures of the report laid out as the viewer shows it that do not
// stand on one line, and how many figures it shows.
QStringList FiguresBrokenInside(const QString& report, int* pFigures)
{
    QTextDocument doc;
    QTextCharFormat base;
    base.setFontFamilies({QStringLiteral("Liberation Sans")});
    base.setFontPointSize(9);
    CRtfTextBuilder::Build(CRtfReader::Read(report), &doc, base);
    doc.setTextWidth(kViewWidth);
    doc.documentLayout()->documentSize();
    QStringList broken;
    *pFigures = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (!IsFigure(b.text()))
            continue;
        ++*pFigures;
        if (b.layout()->lineCount() != 1)
            broken << b.text();
    }
    return broken;
}

// The edges of every row definition of an RTF text, in order.
QList<QList<int>> RowEdges(const QString& text)
{
    QList<QList<int>> rows;
    static const QRegularExpression row(QStringLiteral("(?<!\\\\)\\\\trowd([^\\n]*)"));
    static const QRegularExpression edge(QStringLiteral("\\\\cellx(\\d+)"));
    for (auto m = row.globalMatch(text); m.hasNext();) {
        QList<int> edges;
        for (auto e = edge.globalMatch(m.next().captured(1)); e.hasNext();)
            edges << e.next().captured(1).toInt();
        rows << edges;
    }
    return rows;
}

// The charts' font, as the generator draws with it, and the box its text
// takes when drawn into the label's box.
QRectF DrawnText(const CSettings& settings, const CChartText& label)
{
    QImage device(1, 1, QImage::Format_RGB32);
    const QFontMetricsF metrics(ToQFont(settings.GetLogFont(0, false)), &device);
    return metrics.boundingRect(label.rect, int(label.align), label.text);
}

// The report generator on the benchmarks' project of ten years and 100,000
// transactions over 20 accounts in three currencies, with a budget on every
// category.
class CLargeReports : public CReportBench
{
public:
    bool SetUp() { return SetUpReports(QStringLiteral("sr-default.rtf"), true); }
    CReportGenerator& Generator() { return *m_pGenerator; }
    CLargeProject& Book() { return *m_pBook; }
    CSettings& Settings() { return m_settings; }
};

} // namespace

// Every figure of a report whole: the columns of its tables take the width
// of their widest figure and its charts leave room for their labels, on
// the benchmarks' large project and with amounts up to the bound; and the
// charts' numbers under their bars thinned so that none touches another.
class tst_ReportLayout : public QObject
{
    Q_OBJECT

    CLargeReports m_large;

private slots:
    void initTestCase()
    {
        g_language.SetEnglish();
        QVERIFY(m_large.SetUp());
    }

    void init() { g_language.SetEnglish(); }

    // A column of figures takes what it needs from the columns of names,
    // down to an inch each, and only then widens its table; rows of the
    // same columns get the same edges, and a value that merely reads like
    // a row definition is left as it is.
    void columnsTakeTheWidthOfTheirWidestFigure_data()
    {
        QTest::addColumn<QString>("figure");
        QTest::addColumn<int>("growth"); // what the amount column grows by, -1: not at all
        QTest::newRow("fits") << QStringLiteral("EUR1.00") << -1;
        QTest::newRow("taken from the name") << QStringLiteral("-EUR1,017,202.61") << 0;
        QTest::newRow("beyond the name's room") << QStringLiteral("-EUR9,999,999,999,999.99 and more text") << 0;
    }
    void columnsTakeTheWidthOfTheirWidestFigure()
    {
        QFETCH(QString, figure);
        QFETCH(int, growth);
        const QString rtf = QStringLiteral(
            "\\pard\\plain\\f0\\fs20\n"
            "\\trowd\\trgaph60\\cellx3000\\cellx4200\n\\pard\\intbl\\b Name\\b0\\cell\\pard\\intbl\\qr\\b "
            "Amount\\b0\\cell\\row\n"
            "<Start>\\trowd\\trgaph60\\cellx3000\\cellx4200\n\\pard\\intbl <Name>\\cell\\pard\\intbl\\qr "
            "<Amount>\\cell\\row\n<End>\n"
            "\\trowd\\trgaph60\\cellx3000\\cellx4200\n\\pard\\intbl \\\\trowd\\\\cellx3000\\\\cellx4200\\cell"
            "\\pard\\intbl\\qr <Amount>\\cell\\row\n"
            "\\trowd\\trgaph60\\cellx9000\n\\pard\\intbl <Other>\\cell\\row\n");
        CReportColumns columns(QStringLiteral("Liberation Sans"));
        columns.ReadTables(rtf);
        columns.Need(QStringLiteral("<Amount>"), QStringLiteral("1"));
        columns.Need(QStringLiteral("<Amount>"), figure);
        const int need = columns.CellTwips(figure, 20);
        const QString fitted = columns.Apply(rtf);
        const QList<QList<int>> rows = RowEdges(fitted);
        QCOMPARE(rows.size(), 4);
        if (growth < 0) {
            QVERIFY(need <= 1200);
            QCOMPARE(fitted, rtf);
            return;
        }
        const int amount = std::max(need, 1200);
        const int name = std::max(CReportColumns::kNameFloorTwips, 4200 - amount);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(rows[i], (QList<int>{name, name + amount}));
        QCOMPARE(rows[3], QList<int>{9000});
        QVERIFY(fitted.contains(QStringLiteral("\\\\trowd\\\\cellx3000\\\\cellx4200")));
        // The width is what the text takes in bold, and a little.
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPointSize(10);
        font.setBold(true);
        const double pixels = QFontMetricsF(font).horizontalAdvance(figure);
        QVERIFY(need >= pixels * 15 + 4 * 15 && need <= pixels * 15 + 10 * 15);
    }

    // Each report of the benchmarks' project over its ten years, as the
    // reports window shows it at its smallest: running totals past a
    // million (from April 2011 on), account balances, the budget's
    // percentages, every type word and date of a month of transactions.
    void largeProjectFiguresStayWhole_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("oneMonth");
        QTest::newRow("spending") << 0 << false;
        QTest::newRow("transactions of a month") << 1 << true;
        QTest::newRow("income and expense") << 2 << false;
        QTest::newRow("summary") << 3 << false;
        QTest::newRow("accounts") << 4 << false;
        QTest::newRow("budget") << 5 << false;
    }
    void largeProjectFiguresStayWhole()
    {
        QFETCH(int, kind);
        QFETCH(bool, oneMonth);
        CLargeProject& book = m_large.Book();
        const CTime start = book.m_pProject->m_start;
        const CTime finish = oneMonth ? CTime(CLargeProject::FirstYear, 1, 31, 0, 0, 0) : book.m_pProject->m_finish;
        const QString text = m_large.Generator().Generate(kind, start, finish, &book.m_months, false);
        QVERIFY(!text.isEmpty());
        int figures = 0;
        const QStringList broken = FiguresBrokenInside(text, &figures);
        QVERIFY2(broken.isEmpty(), qPrintable(broken.mid(0, 5).join(QStringLiteral(" | "))));
        QVERIFY(figures > 20);
        if (kind == 3)
            QVERIFY(text.contains(QStringLiteral("-EUR1,0")));
        if (kind == 1) {
            QVERIFY(text.contains(QStringLiteral("Transfer\\cell")));
            QVERIFY(!text.contains(QChar(0x2026)));
        }
    }

    // The small project with amounts next to the bound (below 10^13), in
    // English and in German: every report keeps each figure on one line.
    void figuresUpToTheBoundStayWhole_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("german");
        for (int kind = 0; kind <= 5; ++kind) {
            QTest::addRow("kind %d", kind) << kind << false;
            QTest::addRow("kind %d, German", kind) << kind << true;
        }
    }
    void figuresUpToTheBoundStayWhole()
    {
        QFETCH(int, kind);
        QFETCH(bool, german);
        CReportFixture f;
        if (german) {
            g_language.SetGerman();
            f.m_settings.language = QStringLiteral("de");
            f.m_util.ReloadTexts();
        }
        constexpr double kLargest = 9999999999999.99;
        f.Add(f.Day(2010, 6, 1), QStringLiteral("Estate"), CTransaction::Income, f.m_pEur, kLargest, f.m_pSalary);
        f.Add(f.Day(2010, 7, 1), QStringLiteral("Castle"), CTransaction::Expense, f.m_pEur, kLargest, f.m_pTravel);
        f.Add(f.Day(2010, 7, 2), QStringLiteral("Move"), CTransaction::Transfer, f.m_pEur, 5.0, nullptr, f.m_pUsd);
        for (CCategory* c : {f.m_pTravel, f.m_pSalary}) {
            c->m_nBudgetMode = CCategory::SameEveryMonth;
            c->m_budgets = {0.01};
        }
        const QString text =
            f.m_generator.Generate(kind, f.m_pProject->m_start, f.m_pProject->m_finish, &f.m_months, true);
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("9.999.999.999.999"))));
        int figures = 0;
        const QStringList broken = FiguresBrokenInside(text, &figures);
        QVERIFY2(broken.isEmpty(), qPrintable(broken.mid(0, 5).join(QStringLiteral(" | "))));
        QVERIFY(figures > 3);
    }

    // The value labels of a chart stand whole left of its axis, from x 0
    // on: a label wider than its box moves the axis and the bars right.
    void chartValueLabelsStandWholeLeftOfTheAxis_data()
    {
        QTest::addColumn<double>("largest");
        QTest::newRow("a thousand") << 1000.0;
        QTest::newRow("a million and a half") << 1588539.0;
        QTest::newRow("the bound") << 9999999999999.0;
    }
    void chartValueLabelsStandWholeLeftOfTheAxis()
    {
        QFETCH(double, largest);
        CReportFixture f;
        const QList<CBarChartLayout> layouts = {
            f.m_generator.LayoutSpendingChart({largest, largest / 3}, largest),
            f.m_generator.LayoutSummaryChart({largest, -largest / 2, largest / 4}),
            f.m_generator.LayoutAccountChart({-largest, largest / 2}, QStringLiteral("USD")),
        };
        for (const CBarChartLayout& layout : layouts) {
            QVERIFY(layout.axis >= 70);
            for (const CChartText& label : layout.labels) {
                const QRectF drawn = DrawnText(f.m_settings, label);
                QVERIFY2(
                    drawn.left() >= 0 && drawn.right() <= layout.axis - 2,
                    qPrintable(
                        label.text +
                        QStringLiteral(" at %1..%2, axis %3").arg(drawn.left()).arg(drawn.right()).arg(layout.axis)));
            }
            for (const CChartBar& bar : layout.bars)
                QVERIFY(bar.rect.left() > layout.axis && bar.rect.right() <= 632);
        }
        // Drawn: the axis where the layout puts it, nothing left of it but
        // the labels.
        f.m_generator.m_canvas = QImage();
        f.m_generator.DrawBarChart(layouts[0]);
        const QImage& chart = f.m_generator.m_canvas;
        QCOMPARE(chart.pixelColor(layouts[0].axis, 200), QColor(Qt::black));
        QCOMPARE(chart.pixelColor(layouts[0].axis + 1, 200), QColor(Qt::white));
        // Labels that fit their box leave the axis at x 70.
        if (largest < 1e4)
            QCOMPARE(layouts[0].axis, 70);
        else
            QVERIFY(layouts[0].axis > 70);
    }

    // The spending chart of the large project: its longest label, past a
    // million, whole.
    void largeProjectSpendingChartKeepsItsLabels()
    {
        CLargeProject& book = m_large.Book();
        CReportGenerator& g = m_large.Generator();
        g.Generate(0, book.m_pProject->m_start, book.m_pProject->m_finish, &book.m_months, false);
        std::vector<double> amounts;
        double largest = 0.0;
        for (const CCategory& c : book.m_categories)
            if (c.IsExpense()) {
                amounts.push_back(c.m_dExpenseAmount);
                largest = std::max(largest, c.m_dExpenseAmount);
            }
        QVERIFY(largest > 1e6);
        const CBarChartLayout layout = g.LayoutSpendingChart(amounts, largest);
        QVERIFY(layout.labels.front().text.startsWith(QStringLiteral("-EUR1,")));
        for (const CChartText& label : layout.labels) {
            const QRectF drawn = DrawnText(m_large.Settings(), label);
            QVERIFY2(drawn.left() >= 0 && drawn.right() <= layout.axis - 2, qPrintable(label.text));
        }
    }

    // The numbers under the bars of the month charts, from one month to a
    // hundred years: none touches another or leaves the picture, the
    // first month is always numbered, and every bar is drawn.
    void monthNumbersNeverOverlap_data()
    {
        QTest::addColumn<int>("months");
        for (int months : {1, 2, 11, 12, 24, 25, 36, 60, 119, 120, 121, 240, 280, 281, 600, 1199, 1200})
            QTest::addRow("%d months", months) << months;
    }
    void monthNumbersNeverOverlap()
    {
        QFETCH(int, months);
        CReportFixture f;
        std::vector<double> totals;
        for (int i = 0; i < months; ++i)
            totals.push_back(1000.0 * ((i % 7) - 2));
        totals.front() = 3000.0;
        const QList<CBarChartLayout> layouts = {f.m_generator.LayoutSummaryChart(totals),
                                                f.m_generator.LayoutAccountChart(totals, QStringLiteral("USD"))};
        for (const CBarChartLayout& layout : layouts) {
            QCOMPARE(int(layout.bars.size()), months);
            for (const CChartBar& bar : layout.bars) {
                QVERIFY(bar.rect.width() >= 1);
                QVERIFY(bar.rect.left() > layout.axis && bar.rect.right() <= 632);
            }
            QVERIFY(!layout.barLabels.empty());
            QCOMPARE(layout.barLabels.front().text, QStringLiteral("1"));
            double previousRight = -1.0;
            int previousNumber = 0;
            for (const CChartText& label : layout.barLabels) {
                const QRectF drawn = DrawnText(f.m_settings, label);
                QVERIFY2(
                    drawn.left() >= previousRight + 2,
                    qPrintable(label.text + QStringLiteral(" at %1 after %2").arg(drawn.left()).arg(previousRight)));
                QVERIFY(drawn.left() >= 0 && drawn.right() <= 651);
                // Under its own bar.
                const CChartBar& bar = layout.bars[size_t(label.text.toInt() - 1)];
                QVERIFY(drawn.left() <= bar.rect.right() + 1 && drawn.right() >= bar.rect.left());
                QVERIFY(label.text.toInt() > previousNumber);
                previousNumber = label.text.toInt();
                previousRight = drawn.right();
            }
            // Thinned no more than needed: at least a label per 60 pixels of
            // bars.
            QVERIFY(int(layout.barLabels.size()) >= std::min(months, 560 / 60));
        }
    }
};

QTEST_MAIN(tst_ReportLayout)
#include "tst_ReportLayout.moc"
