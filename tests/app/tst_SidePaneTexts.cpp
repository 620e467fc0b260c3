// The texts of the side panes at the program's default window size, in each
// of the five languages and with balances from none to the millions: the
// accounts panel's total row, the day summary's totals beside their amounts
// and the monthly chart's axis values all show whole.
#include "AppTestTools.h"

#include "app/CChartView.h"
#include "controls/CTextFit.h"
#include "app/CMainFrame.h"
#include "app/CPanelAccounts.h"
#include "app/CSummaryView.h"
#include "controls/CCvListCtrl.h"
#include "core/CLanguage.h"
#include "document/CTovrinDoc.h"

#include <QFontMetrics>
#include <QSplitter>

class tst_SidePaneTexts : public QObject, public CWindowTest
{
    Q_OBJECT

    // Each pane's case runs over every language and balance.
    static void cases()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<double>("balance");
        const char* const names[] = {"English", "German", "Portuguese", "Spanish", "Russian"};
        const struct
        {
            const char* name;
            double value;
        } balances[] = {{"none", 0.0}, {"thousands", 12345.67}, {"millions", -2573109.45}};
        for (int language = 0; language < 5; ++language)
            for (const auto& balance : balances)
                QTest::addRow("%s, %s", names[language], balance.name) << language << balance.value;
    }
    void UseCase()
    {
        QFETCH(int, language);
        QFETCH(double, balance);
        UseLanguage(language);
        UseBalance(balance);
    }

private slots:
    void initTestCase()
    {
        for (int n = 1018; n <= 1040; ++n)
            CRegistryStore::Global().Remove(CRegistryStore::ProductKey(), QString::number(n));
        WriteValue("1007", QString());
        m_pApp = std::make_unique<CTestApp>();
        QVERIFY(m_pApp->InitInstance({}));
        QVERIFY(QTest::qWaitForWindowExposed(&Frame()));
        // The default layout: a left column of 180 pixels.
        QCOMPARE(Frame().GetSplitter()->sizes().first(), 180);
        QVERIFY(!Doc().m_accounts.empty());
    }
    void cleanupTestCase()
    {
        if (m_pApp) {
            m_pApp->SetLanguage(0);
            m_pApp->ExitInstance();
        }
        m_pApp.reset();
    }

    void accountsPanelShowsTheTotalRowAndTheBalancesWhole_data() { cases(); }
    void accountsPanelShowsTheTotalRowAndTheBalancesWhole()
    {
        UseCase();
        auto& accounts = Pane<CPanelAccounts>(CMainFrame::PanelAccounts);
        CCvListCtrl& list = *accounts.List();
        QCOMPARE(list.GetItemText(0, 0), g_language.GetText(CPanelAccounts::kAllAccountsText));
        for (int row = 0; row < list.GetItemCount(); ++row) {
            // The total row's name, and every balance (a balance too wide
            // for its column in a smaller font).
            for (int column = row == 0 ? 0 : 1; column < 2; ++column) {
                const QString text = list.DrawnText(row, column);
                const int needed = QFontMetrics(list.DrawnFont(row, column)).horizontalAdvance(text);
                QVERIFY2(needed <= list.TextRect(row, column).width(), qPrintable(text));
                QVERIFY2(list.TextRect(row, column).right() < list.viewport()->width(), qPrintable(text));
            }
        }
        // The column keeps at least its width.
        QVERIFY(Frame().GetSplitter()->sizes().first() >= 180);
    }

    // An account name of 14 characters shows whole at the default window
    // size; one too long for any pane shows whole in its tooltip.
    void accountNamesShowWholeOrInTheirTooltip()
    {
        UseLanguage(0);
        auto& accounts = Pane<CPanelAccounts>(CMainFrame::PanelAccounts);
        CCvListCtrl& list = *accounts.List();
        QVERIFY(Doc().m_accounts.size() >= 2);
        CAccount& first = Doc().m_accounts.front();
        CAccount& last = Doc().m_accounts.back();
        const QString firstName = first.m_strName;
        const QString lastName = last.m_strName;
        const QString fourteen = QStringLiteral("Account Travel");
        const QString tooLong = QStringLiteral("A name of an account far longer than any side pane of the window");
        first.m_strName = fourteen;
        last.m_strName = tooLong;
        UseBalance(-2573109.45);
        int seen = 0;
        for (int row = 1; row < list.GetItemCount(); ++row) {
            const QString name = list.GetItemText(row, 0).trimmed();
            if (name == fourteen) {
                const int needed = QFontMetrics(list.TextFont(row, 0)).horizontalAdvance(list.GetItemText(row, 0));
                QVERIFY2(needed <= list.TextRect(row, 0).width(), qPrintable(name));
                ++seen;
            } else if (name == tooLong) {
                const int needed = QFontMetrics(list.TextFont(row, 0)).horizontalAdvance(list.GetItemText(row, 0));
                if (needed > list.TextRect(row, 0).width())
                    QCOMPARE(list.topLevelItem(row)->toolTip(0), tooLong);
                ++seen;
            }
        }
        QCOMPARE(seen, 2);
        first.m_strName = firstName;
        last.m_strName = lastName;
        UseBalance(0.0);
    }

    void daySummaryTotalsNeverRunIntoTheirAmounts_data() { cases(); }
    void daySummaryTotalsNeverRunIntoTheirAmounts()
    {
        UseCase();
        auto& summary = Pane<CSummaryView>(CMainFrame::SummaryView);
        const std::vector<CSummaryView::CLine> totals = summary.TotalLines();
        QCOMPARE(totals.size(), size_t(5));
        const int labels[] = {128, 57, 59, 127, 53};
        for (size_t i = 0; i < totals.size(); ++i) {
            const CSummaryView::CLine& line = totals[i];
            QCOMPARE(line.label, g_language.GetText(labels[i]) + QLatin1Char(':'));
            QVERIFY2(line.labelRect.left() >= 0, qPrintable(line.label));
            QVERIFY2(line.labelRect.right() < line.amountRect.left(), qPrintable(line.label + ' ' + line.amount));
            QVERIFY2(line.amountRect.right() <= summary.viewport()->width(), qPrintable(line.amount));
        }
    }

    void chartShowsItsValuesWhole_data() { cases(); }
    void chartShowsItsValuesWhole()
    {
        UseCase();
        auto& chart = Pane<CChartView>(CMainFrame::ChartView);
        const std::vector<CChartView::CLabel> axis = chart.Labels();
        QVERIFY(!axis.empty());
        for (const CChartView::CLabel& label : axis)
            QVERIFY2(label.rect.right() < chart.width(), qPrintable(label.text));
        // What a person sees: no dark pixel of a value at the pane's right
        // edge, where a cut text ends.
        const QImage image = chart.grab().toImage();
        for (int y = CPaneLook::kTitleHeight + 1; y < image.height(); ++y)
            QVERIFY2(qGray(image.pixel(image.width() - 1, y)) > 100, qPrintable(QString::number(y)));
    }

    // The values of a month of millions are written on the chart whole, or
    // short (5.1M) where the whole would need a size too small to read.
    void theChartShowsMillionsWholeOrShort()
    {
        UseLanguage(0);
        UseBalance(-2573109.45);
        auto& chart = Pane<CChartView>(CMainFrame::ChartView);
        QStringList texts;
        for (const CChartView::CLabel& label : chart.Labels())
            texts << label.text;
        // The lowest line is the month's lowest closing balance, all its
        // digits and separators.
        const double lowest = Doc().GetCurrentDay()->m_dClosingBalance;
        QVERIFY(lowest < -1e6);
        const QString whole = Doc().m_pUtilFuncs->FormatNumber(int(lowest), 0);
        QCOMPARE(whole.count(QLatin1Char(',')), 2);
        QVERIFY2(texts.contains(whole) || texts.contains(CTextFit::ShortFigure(whole, 1)) ||
                     texts.contains(CTextFit::ShortFigure(whole, 0)),
                 qPrintable(texts.join(QLatin1Char('|'))));
        QVERIFY(chart.width() >= chart.minimumSizeHint().width());
    }
};

CT_APP_TEST_MAIN(tst_SidePaneTexts, 1280, 1024)
#include "tst_SidePaneTexts.moc"
