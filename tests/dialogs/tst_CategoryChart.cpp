// The category chart: the pies' slices and colours, their picture, and the
// dialog's list and range modes over a project's transactions.
#include "ProjectCommandTestTools.h"

#include "app/CAppDialogFactory.h"
#include "tests/dialogs/DialogTestTools.h"
#include "tests/document/BalanceSnapshot.h"

#include "controls/CCvListCtrl.h"
#include "dialogs/project/CCategoriesStateDlg.h"
#include "dialogs/project/CCircleChart.h"
#include "model/CProject.h"

#include <QRadioButton>

#include <cmath>

using namespace ProjectCommandTest;

namespace {

// The chart's palette as it is laid down for the pies, by index.
const COLORREF kPalette[24] = {
    RGB(149, 204, 59), RGB(135, 202, 78), RGB(119, 201, 98), RGB(99, 199, 125),  RGB(80, 196, 151),
    RGB(65, 191, 176), RGB(58, 185, 193), RGB(59, 173, 204), RGB(81, 149, 204),  RGB(114, 121, 204),
    RGB(154, 89, 204), RGB(186, 64, 204), RGB(204, 57, 173), RGB(204, 57, 140),  RGB(204, 57, 107),
    RGB(202, 57, 79),  RGB(203, 57, 59),  RGB(208, 65, 57),  RGB(214, 80, 57),   RGB(221, 97, 57),
    RGB(229, 117, 57), RGB(236, 134, 63), RGB(241, 148, 67), RGB(241, 178, 67),
};

// Builds a category that already carries its totals, so a chart can be filled without a single
// transaction. In these tests type 0 goes to the upper pie with its income amount and type 1 to
// the lower pie with its expense amount.
CCategory Category(int id, const QString& name, int type, double income, double expense)
{
    CCategory category;
    category.m_nId = id;
    category.m_strName = name;
    category.m_nType = type;
    category.m_dIncomeAmount = income;
    category.m_dExpenseAmount = expense;
    return category;
}

QColor At(const QImage& image, const QPointF& point)
{
    // toPoint() rounds to the nearest pixel, so points worked out with sine and cosine can be
    // passed as they are. fromRgb() drops the alpha value, which lets the result be compared with
    // a plain palette colour.
    return QColor::fromRgb(image.pixel(point.toPoint()));
}

// The point at the angle (degrees, clockwise on screen from the positive x
// axis) and the share of the radius from the centre of the square.
QPointF OnPie(const QRectF& square, double degrees, double share)
{
    const double radians = degrees * M_PI / 180.0;
    // A share of 1 is the edge of the pie. With a square 210 wide and a share of 0.6 the point
    // lies 105 * 0.6 = 63 pixels from the centre, well inside a slice.
    const double r = square.width() / 2 * share;
    // Screen y grows downwards, so adding a positive sine moves the point down: 90 degrees is the
    // bottom of the pie and 270 the top.
    return square.center() + QPointF(std::cos(radians) * r, std::sin(radians) * r);
}

// The lightest grey value on the ray at the angle from 4 to 2 pixels inside
// the pie's edge, where the highlight runs (the edge itself blends with the
// white around the pie).
int WhitestNearTheEdge(const QImage& image, const QRectF& square, double degrees)
{
    const double radius = square.width() / 2;
    int whitest = 0;
    // A quarter of a pixel is exact in binary, so the loop does reach 2.0 and takes nine samples.
    // Such small steps hit the thin outline at whatever angle the ray runs.
    for (double inset = 4.0; inset >= 2.0; inset -= 0.25) {
        const QColor c = At(image, OnPie(square, degrees, 1.0 - inset / radius));
        // The smallest channel tells white from a strong colour: RGB(149, 204, 59) counts only as
        // 59, while white counts as 255. The largest of these values along the ray is kept, so one
        // outline pixel is enough to raise the result.
        whitest = std::max(whitest, std::min({c.red(), c.green(), c.blue()}));
    }
    return whitest;
}

// A dialog without a balance engine shows the totals the categories hold.
struct CChartDialog
{
    explicit CChartDialog(CCategoryList& categories, CSettings& settings) : dialog(&g_language, &g_utilFuncs)
    {
        // The dialog gets the addresses of the caller's list and settings, so both must outlive
        // this object. All fields have to be set before OnInitDialog(), because the tests read the
        // filled list and pies straight after it.
        dialog.m_pCategories = &categories;
        dialog.m_pSettings = &settings;
        dialog.m_strDateText = QStringLiteral("11/15/2024");
        dialog.m_nInitialMode = 0;
        dialog.OnInitDialog();
    }
    CCategoriesStateDlg dialog;
};

} // namespace

// Most tests fill the dialog from hand-made categories and read the result from its list and its
// chart object. One draws the chart on its own and checks pixels, and the last two run over a real
// document, where the totals are counted from transactions for a range of days.
class tst_CategoryChart : public QObject
{
    Q_OBJECT

    std::unique_ptr<CDialogEnvironment> m_pEnv;

private slots:
    // Each test gets fresh settings, so the text colours set by one test cannot reach the next.
    // The dialogs are locals of the test functions and are gone before cleanup() drops the
    // settings they point to.
    void init() { m_pEnv = std::make_unique<CDialogEnvironment>(); }
    void cleanup() { m_pEnv.reset(); }

    void zeroTotalsAddNoSliceButUseUpTheirColour()
    {
        CCategoryList categories{Category(1, "Salary", 0, 300, 0), Category(2, "Gifts", 0, 0, 0),
                                 Category(3, "Food", 1, 0, 40), Category(4, "Rent", 1, 0, 120)};
        CChartDialog chart(categories, m_pEnv->settings);
        const CCircleChart* pChart = chart.dialog.Chart();
        QCOMPARE(pChart->Upper().size(), size_t(1));
        QCOMPARE(pChart->Upper()[0].nId, 1);
        QCOMPARE(pChart->Upper()[0].crColor, kPalette[0]);
        // The only slice of a pie takes the full circle, 360 * 300 / 300.
        QCOMPARE(pChart->Upper()[0].dSweep, 360.0);
        // "Gifts" has no total but keeps colour 1: the expenses take 2 and 3.
        QCOMPARE(pChart->Lower().size(), size_t(2));
        QCOMPARE(pChart->Lower()[0].crColor, kPalette[2]);
        QCOMPARE(pChart->Lower()[1].crColor, kPalette[3]);
        // Each pie is shared out over its own total: 40 of 160 gives 360 * 40 / 160 = 90 degrees
        // and 120 of 160 gives 270. The income of 300 plays no part here.
        QCOMPARE(pChart->Lower()[0].dSweep, 90.0);
        QCOMPARE(pChart->Lower()[1].dSweep, 270.0);
    }

    // From the 25th category on the pies start again at colour 5, while the
    // list's icons start again at the first image.
    void thirtyCategoriesWrapTheColoursAndTheIcons()
    {
        CCategoryList categories;
        // Every category has the same total above zero, so each one yields a slice and a slice's
        // index equals its category's index.
        for (int i = 0; i < 30; ++i)
            categories.push_back(Category(100 + i, QStringLiteral("C%1").arg(i + 1), 1, 0, 10));
        CChartDialog chart(categories, m_pEnv->settings);
        const auto& slices = chart.dialog.Chart()->Lower();
        QCOMPARE(slices.size(), size_t(30));
        for (int i = 0; i < 24; ++i)
            QCOMPARE(slices[size_t(i)].crColor, kPalette[i]);
        for (int i = 24; i < 30; ++i) {
            // Index 24 takes colour 5 and index 29 takes colour 10, hence the shift by 19.
            QCOMPARE(slices[size_t(i)].crColor, kPalette[i - 19]);
            // The icons wrap by the full 24 instead: row 24 shows image 0 and row 29 image 5. From
            // here on a row's icon and its slice no longer share an index.
            QCOMPARE(chart.dialog.List()->GetRowData(i)->nImage, i - 24);
        }
        QCOMPARE(chart.dialog.List()->Images().size(), size_t(24));
    }

    void listShowsEachTotalInItsColumnAndColour()
    {
        // Three different colours, set before the dialog is filled, so that a mixed-up choice of
        // colour shows in the checks.
        m_pEnv->settings.positiveTextColor = RGB(0, 128, 0);
        m_pEnv->settings.negativeTextColor = RGB(128, 0, 0);
        m_pEnv->settings.defaultTextColor = RGB(0, 0, 0);
        CCategoryList categories{Category(1, "Salary", 0, 1250.5, 0), Category(2, "Food", 1, 0, 40),
                                 Category(3, "Gifts", 0, 0, 0)};
        CChartDialog chart(categories, m_pEnv->settings);
        const CCvListCtrl* pList = chart.dialog.List();
        QCOMPARE(pList->GetItemCount(), 3);
        QCOMPARE(pList->GetItemText(0, 0), QStringLiteral("Salary"));
        // The expected text comes from the same formatter, with no symbol because the dialog has
        // no project. The check therefore holds whatever separators are in force.
        QCOMPARE(pList->GetItemText(0, 1), g_utilFuncs.FormatCurrency(1250.5, QString(), 2));
        QCOMPARE(pList->GetItemText(0, 2), QStringLiteral("-"));
        QCOMPARE(pList->GetItemText(1, 1), QStringLiteral("-"));
        // The category stores its expense as a positive 40; the list shows it with the sign
        // turned.
        QCOMPARE(pList->GetItemText(1, 2), g_utilFuncs.FormatCurrency(-40, QString(), 2));
        QCOMPARE(pList->GetRowData(0)->cells.front().crText, RGB(0, 128, 0));
        QCOMPARE(pList->GetRowData(1)->cells.back().crText, RGB(128, 0, 0));
        // A category without a total shows the zero amount in the plain colour.
        QCOMPARE(pList->GetItemText(2, 1), g_utilFuncs.FormatCurrency(0, QString(), 2));
        QCOMPARE(pList->GetRowData(2)->cells.front().crText, RGB(0, 0, 0));
    }

    // Totals of a large project (here with no symbol) are wider than the columns' first widths:
    // each amount shows whole, and so does each category name.
    void largeTotalsShowWholeBesideTheirNames()
    {
        CCategoryList categories{Category(1, "Salary", 0, 1033017456.25, 0), Category(2, "Category 10", 1, 0, 1557123456.45)};
        CChartDialog chart(categories, m_pEnv->settings);
        const CCvListCtrl* pList = chart.dialog.List();
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 3; ++column)
                QVERIFY2(pList->WidthToShowText(row, column) <= pList->columnWidth(column),
                         qPrintable(pList->GetItemText(row, column)));
        // Shown, the list's visible area holds all three columns.
        chart.dialog.show();
        // The viewport has its real width only after the window is laid out and on screen, so the
        // sum of the columns is compared after this wait.
        QVERIFY(QTest::qWaitForWindowExposed(&chart.dialog));
        QVERIFY2(pList->columnWidth(0) + pList->columnWidth(1) + pList->columnWidth(2) <= pList->viewport()->width(),
                 qPrintable(QString::number(pList->viewport()->width())));
    }

    void pictureShowsEachSliceAtItsAngleAndAnEmptyPieAsAGreyDisc()
    {
        CCircleChart chart;
        // The height is split between the two pies, 240 pixels each, which the pie rectangles
        // below follow from.
        chart.resize(300, 480);
        chart.m_nMargin = 15;
        chart.SetData(1, 30, kPalette[0], true);
        // The values 30 and 90 add up to 120, so the first slice sweeps 90 degrees and the second
        // the remaining 270.
        chart.SetData(2, 90, kPalette[8], true);
        chart.m_bTwoPies = true;
        const QImage picture = chart.Render();
        const QRectF upper = chart.PieRect(true);
        // Radius 480 / 4 - 15 = 105, centred on (150, 120).
        QCOMPARE(upper, QRectF(45, 15, 210, 210));
        // The first slice runs clockwise from the x axis over a quarter.
        QCOMPARE(At(picture, OnPie(upper, 45, 0.6)), ToQColor(kPalette[0]));
        // The second slice covers 90 to 360 degrees. It is probed at 180 and at 315 to show that
        // it runs on past the top of the pie.
        QCOMPARE(At(picture, OnPie(upper, 180, 0.6)), ToQColor(kPalette[8]));
        QCOMPARE(At(picture, OnPie(upper, 315, 0.6)), ToQColor(kPalette[8]));
        // Nothing below: a faint grey disc on white.
        const QRectF lower = chart.PieRect(false);
        QCOMPARE(lower, upper.translated(0, 240));
        const QColor disc = At(picture, lower.center());
        // The exact shade is left open: the red value may be 226 to 244, and red equal to blue
        // keeps the disc free of a tint.
        QVERIFY2(disc.red() > 225 && disc.red() < 245 && disc.red() == disc.blue(), qPrintable(disc.name()));
        // The lower disc ends at y = 465 and begins at x = 45, so this point near the corner is
        // background.
        QCOMPARE(At(picture, QPointF(2, 470)), QColor(Qt::white));

        // The selected category's slice gets a white outline 2 to 3 pixels
        // inside its edge; the other slice keeps its edge.
        QCOMPARE(WhitestNearTheEdge(picture, upper, 45) < 100, true);
        chart.SetSelected(1);
        // The picture has to be drawn again after the selection changes; the earlier image stays
        // as it was and served the check without an outline.
        const QImage selected = chart.Render();
        QCOMPARE(WhitestNearTheEdge(selected, upper, 45) > 150, true);
        // The angle 180 lies in the slice of category 2, which is not selected.
        QCOMPARE(WhitestNearTheEdge(selected, upper, 180) < 100, true);
    }

    void clickingARowOutlinesItsSliceAndAnEmptySelectionKeepsIt()
    {
        CCategoryList categories{Category(1, "Salary", 0, 300, 0), Category(2, "Food", 1, 0, 40)};
        CChartDialog chart(categories, m_pEnv->settings);
        CCvListCtrl* pList = chart.dialog.List();
        // Making the row current in code stands in for the click. Row 1 is "Food", whose id 2 the
        // chart must take over.
        pList->setCurrentItem(pList->topLevelItem(1));
        QCOMPARE(chart.dialog.Chart()->m_nSelectedId, 2);
        // A null current item means that no row is selected. The chart then keeps the last id, so
        // the outline does not vanish.
        pList->setCurrentItem(nullptr);
        QCOMPARE(chart.dialog.Chart()->m_nSelectedId, 2);
    }

    // Opened from the Day menu the pies cover the project's start up to the
    // shown day; "Selected Day" narrows them to that day.
    void rangeModesCountTheirDaysOfTheProject()
    {
        CTestDoc doc(m_pEnv->settings);
        doc.CreateWorkingDatabase();
        doc.RebuildAccountFilter();
        QString undo, redo;
        // The seeded categories are deleted one by one, reading the front again on each pass
        // because the list shrinks. "Food" is then the only category, so row 0 and slice 0 below
        // must be its own.
        while (!doc.m_categories.empty())
            doc.m_manager.DeleteCategory(doc.m_categories.front().m_nId, doc.m_categories, undo, redo);
        QVERIFY(doc.m_manager.AddCategoryByPath(QStringLiteral("Food"), 1, doc.m_categories, undo, redo, true));
        CCategory* pFood = &doc.m_categories.back();
        auto add = [&](int day, double amount) {
            QVERIFY(doc.m_manager.InsertTransaction(doc.GetDay(2024, 11, day), CTime(2024, 11, day, 9, 0, 0),
                                                    QStringLiteral("x"), CTransaction::Expense, &doc.m_accounts.front(),
                                                    pFood, nullptr, amount, QString(), false, QString(),
                                                    doc.m_pMonths.get(), -1, undo, redo, true) > 0);
        };
        add(3, 20);
        add(15, 5);
        // This expense falls after the shown day, the 15th. If the range ran too far, the total
        // would be 125 and not 25.
        add(20, 100);

        CCategoriesStateDlg dialog(&g_language, &g_utilFuncs);
        dialog.m_pSettings = &m_pEnv->settings;
        dialog.m_pCategories = &doc.m_categories;
        dialog.m_pProject = doc.m_pProject.get();
        // With a project and a calculator the dialog counts the totals for its range itself, in
        // contrast to the tests that use stored totals.
        dialog.m_pCalculator = &doc.m_calculator;
        dialog.m_nYear = 2024;
        dialog.m_nMonth = 11;
        dialog.m_nDay = 15;
        dialog.m_strDateText = g_utilFuncs.FormatShortDate(11, 15, 2024);
        dialog.m_nInitialMode = 1;
        dialog.OnInitDialog();
        // The controls are found by object name, which is the control's number written as text.
        auto* pFrom = dialog.findChild<QRadioButton*>(QStringLiteral("1137"));
        auto* pDay = dialog.findChild<QRadioButton*>(QStringLiteral("1136"));
        QVERIFY(pFrom->isChecked());
        QVERIFY(dialog.findChild<QWidget*>(QStringLiteral("1002"))->isEnabled());
        QCOMPARE(pDay->text(), dialog.m_strDateText);
        QCOMPARE(dialog.Chart()->Lower().size(), size_t(1));
        // From the project's start to the 15th the expenses are 20 + 5 = 25.
        QCOMPARE(dialog.Chart()->Lower()[0].dValue, 25.0);

        pDay->click();
        // Only the expense of the 15th itself remains.
        QCOMPARE(dialog.Chart()->Lower()[0].dValue, 5.0);
        QVERIFY(!dialog.findChild<QWidget*>(QStringLiteral("1002"))->isEnabled());
        QCOMPARE(dialog.windowTitle(), g_language.GetText(224) + ": " + g_utilFuncs.FormatLongDate(11, 15, 2024));
        QCOMPARE(dialog.List()->GetItemText(0, 2),
                 g_utilFuncs.FormatCurrency(-5, doc.m_pProject->GetBaseCurrencySymbol(), 2));
    }

    void theDocumentsBalancesStayAsTheyWere_data()
    {
        QTest::addColumn<bool>("fromTheDayMenu");
        QTest::newRow("the shown day, from the day's pop-up menu") << false;
        QTest::newRow("from the project start, from the Day menu") << true;
    }
    void theDocumentsBalancesStayAsTheyWere()
    {
        QFETCH(bool, fromTheDayMenu);
        CTestDoc doc(m_pEnv->settings);
        doc.CreateWorkingDatabase();
        doc.RebuildAccountFilter();
        CAccount& cash = doc.m_accounts.front();
        CAccount& bank = doc.m_accounts.back();
        QVERIFY(&cash != &bank);
        // An opening balance other than zero makes the snapshot notice if the chart's count leaves
        // it out or adds it twice.
        cash.m_dOpeningBalance = 500.0;
        const auto [pIncome, pExpense] = DocumentTest::FirstIncomeAndExpense(doc);
        QVERIFY(pIncome && pExpense);
        QString undo, redo;
        // The dates surround the shown day: one in the month before, one earlier in December, two
        // on the 16th itself and one after it. The two ranges therefore give different totals.
        for (const auto& [day, month, account, category, amount] :
             {std::tuple{20, 11, &bank, pIncome, 1800.0}, std::tuple{4, 12, &cash, pExpense, 64.3},
              std::tuple{16, 12, &bank, pExpense, 23.75}, std::tuple{16, 12, &cash, pIncome, 10.0},
              std::tuple{22, 12, &cash, pExpense, 310.0}})
            QVERIFY(doc.m_manager.InsertTransaction(doc.GetDay(2024, month, day), CTime(2024, month, day, 9, 0, 0),
                                                    QStringLiteral("x"), category->m_nType, account, category, nullptr,
                                                    amount, QString(), false, QString(), doc.m_pMonths.get(), -1, undo,
                                                    redo, true) > 0);
        // The shown day lies in the middle of December.
        doc.m_nYear = 2024;
        doc.m_nMonth = 12;
        doc.m_nDay = 16;
        doc.Recalculate();
        doc.RecalculateVisibleRange();
        // The snapshot is taken after both recalculations, so a later difference can come only
        // from opening the chart.
        const QStringList before = DocumentTest::BalanceSnapshot(doc);

        CAppDialogFactory factory;
        CDialogFactory::Register(&factory);
        QString expense;
        // The handler has to be set up before the chart is opened, since a modal dialog holds the
        // call until it closes. It reads the expense row by name, not by position, and then
        // rejects the dialog to let the call return.
        DialogTest::WhenModal([&](QWidget* pModal) {
            auto* pDialog = dynamic_cast<CCategoriesStateDlg*>(pModal);
            QVERIFY(pDialog);
            for (int row = 0; row < pDialog->List()->GetItemCount(); ++row)
                if (pDialog->List()->GetItemText(row, 0) == pExpense->m_strName)
                    expense = pDialog->List()->GetItemText(row, 2);
            pDialog->reject();
        });
        if (fromTheDayMenu)
            doc.OnCategoryChart();
        else
            doc.OnCategoryChartPopup();
        // The factory is a local object, so it is taken out of use before it goes out of scope.
        CDialogFactory::Register(nullptr);
        // The chart counted its own range.
        const QString symbol = doc.m_pProject->GetBaseCurrencySymbol();
        // From the project's start the expenses are 64.30 + 23.75 = 88.05; the 310 of the 22nd
        // lies after the shown day. The day alone has 23.75.
        QCOMPARE(expense, g_utilFuncs.FormatCurrency(fromTheDayMenu ? -88.05 : -23.75, symbol, 2));
        QCOMPARE(DocumentTest::BalanceSnapshot(doc), before);
    }
};

CT_DIALOG_TEST_MAIN(tst_CategoryChart)
#include "tst_CategoryChart.moc"
