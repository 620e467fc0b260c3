#pragma once
// The report generator wired to the generator's project, as the report
// benchmarks measure it: English, Liberation Sans 9 pt, every category
// chosen, the balance engine and the manager attached.

#include "bench/CLargeProject.h"
#include "core/CLanguage.h"
#include "core/CSettings.h"
#include "core/CUtilFuncs.h"
#include "model/CManager.h"
#include "model/CProjectCalculator.h"
#include "reports/CReportGenerator.h"

#include <QByteArray>

#include <memory>

class CReportBench
{
protected:
    std::unique_ptr<CLargeProject> m_pBook;
    CSettings m_settings;
    CUtilFuncs m_util{&g_language};
    CProjectCalculator m_calc;
    CManager m_manager;
    CCategoryFilter m_categoryFilter;
    std::unique_ptr<CReportGenerator> m_pGenerator;
    QByteArray m_size;

    // Makes the project (small with CT_BENCH_SHORT=1) and the generator;
    // with budgets, a budget on every category (one amount for the
    // top-level ones, twelve for the subcategories), so the budget report
    // lists them all. False when the template named cannot be read beside
    // the benchmark.
    bool SetUpReports(const QString& templateName, bool budgets)
    {
        const bool shortMode = qEnvironmentVariableIntValue("CT_BENCH_SHORT") != 0;
        m_pBook = std::make_unique<CLargeProject>(shortMode ? CLargeProject::ShortSize() : CLargeProject::FullSize());
        m_size = shortMode ? "2k" : "100k";
        CLargeProject& b = *m_pBook;
        if (!b.m_rates.IsOpen())
            return false;
        g_language.SetEnglish();
        m_settings.language = QStringLiteral("en");
        SetFaceName(m_settings.font, QStringLiteral("Liberation Sans"));
        m_settings.font.lfHeight = -12;
        m_settings.ApplyNumberFormats();
        m_util.m_pSettings = &m_settings;
        m_calc.Attach(&b.m_months, &b.m_accounts, &b.m_categories, b.m_pProject.get(), &b.m_filter);
        m_manager.SetUtilFuncs(&m_util);
        m_manager.SetCalculator(&m_calc);
        if (budgets) {
            for (CCategory& c : b.m_categories) {
                c.m_nBudgetMode = CCategory::SameEveryMonth;
                c.m_budgets = {500.0};
                for (CCategory& sub : c.m_subcategories) {
                    sub.m_nBudgetMode = CCategory::PerMonth;
                    sub.m_budgets.assign(12, 150.0);
                }
            }
        }
        for (CCategory& c : b.m_categories)
            m_categoryFilter.emplace_back(&c, true);
        m_categoryFilter.emplace_back(nullptr, true);

        m_pGenerator = std::make_unique<CReportGenerator>(&g_language, &m_util);
        CReportGenerator& g = *m_pGenerator;
        g.m_pSettings = &m_settings;
        g.m_pAccountFilter = &b.m_filter;
        g.m_pMonths = &b.m_months;
        g.m_pCategories = &b.m_categories;
        g.m_pAccounts = &b.m_accounts;
        g.m_pCategoryFilter = &m_categoryFilter;
        g.m_pProject = b.m_pProject.get();
        g.m_pCalculator = &m_calc;
        g.m_pManager = &m_manager;
        return !g.ReadTemplate(g.GetTemplatePath(templateName)).isEmpty();
    }
};
