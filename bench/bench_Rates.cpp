// Benchmark of "Update Selected" in the currency list: 150 project
// currencies against a rate service on this machine that answers each
// request after 20 ms. The aim is under five seconds: the requests add
// little to the service's own time.
//
// CT_BENCH_SHORT=1 uses 10 currencies and one run (CI runs it so the
// benchmark keeps building and working).
#include "bench/BenchFigures.h"
#include "online/CDlgExchangeRates.h"
#include "tests/online/RatesTestTools.h"

#include <QApplication>
#include <QPushButton>

using namespace RatesTest;

class bench_Rates : public QObject
{
    Q_OBJECT

private slots:
    void updateSelected()
    {
        const bool bShort = qEnvironmentVariableIntValue("CT_BENCH_SHORT") == 1;
        const int nCurrencies = bShort ? 10 : 150;
        const int nRuns = bShort ? 1 : BenchFigures::kRuns;
        BenchFigures::CSamples samples;
        for (int run = 0; run < nRuns; ++run) {
            CRatesFixture fixture;
            for (const CCurrencyItem& item : std::list<CCurrencyItem>(fixture.env.settings.currencyItems)) {
                if (int(fixture.doc.m_pProject->m_currencies.size()) >= nCurrencies)
                    break;
                if (!fixture.InProject(item.codeStr))
                    fixture.AddCurrency(item.codeStr);
            }
            CFakeService service;
            fixture.UseService(service, [](const QString&) { return CFakeAnswer{200, "2|", {}, 20}; });
            CDlgExchangeRates dialog(&g_language, &g_utilFuncs);
            dialog.SetRequest(fixture.Request());
            dialog.OnInitDialog();
            dialog.show();
            QPushButton* pButton = dialog.findChild<QPushButton*>(QString::number(CDlgExchangeRates::IdUpdateSelected));
            samples.Run([pButton] { pButton->click(); });
            QCOMPARE(service.RequestCount(), 1 + nCurrencies);
        }
        samples.Print("Update Selected", QByteArray::number(nCurrencies));
    }
};

QTEST_MAIN(bench_Rates)
#include "bench_Rates.moc"
