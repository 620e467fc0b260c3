#pragma once

// A small project for the report tests: the engine fixture's two years, EUR
// and USD accounts (one EUR is 1.3 USD) and categories, with two more
// subcategories of Food, a few transactions in both currencies, settings in
// English and a report generator wired to all of it the way the reports
// dialog wires it. The viewer is made only by the tests that place pictures.

#include "controls/CCvRichEditCtrl.h"
#include "core/CLanguage.h"
#include "core/CSettings.h"
#include "reports/CReportGenerator.h"
#include "tests/model/EngineFixture.h"

#include <QTextBlock>
#include <QTextDocument>

#include <memory>

// The pictures in a viewer's document.
inline int PictureCount(const QTextDocument* doc)
{
    int count = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                count += int(it.fragment().length());
    return count;
}

class CReportFixture : public CEngineFixture
{
public:
    CReportFixture()
    {
        m_pFruit = AddSubcategory(*m_pFood, 12, "Fruit");
        m_pDrinks = AddSubcategory(*m_pFood, 13, "Drinks");

        m_settings.language = QStringLiteral("en");
        SetFaceName(m_settings.font, QStringLiteral("Liberation Sans"));
        m_settings.font.lfHeight = -12;
        m_settings.ApplyNumberFormats();
        m_util.m_pSettings = &m_settings;
        m_util.m_pLanguage = &g_language;
        m_pProject->m_strName = QStringLiteral("Household");
        g_language.SetEnglish();
        m_util.ReloadTexts();

        Add(Day(2010, 3, 5), "Market", CTransaction::Expense, m_pEur, 40.0, m_pFood);
        Add(Day(2010, 3, 6), "Deli", CTransaction::Expense, m_pUsd, 13.0, m_pFood);
        Add(Day(2010, 3, 7), "Bakery", CTransaction::Expense, m_pEur, 5.0, m_pBread);
        Add(Day(2010, 4, 1), "Apples", CTransaction::Expense, m_pUsd, 26.0, m_pFruit);
        Add(Day(2010, 5, 10), "Train", CTransaction::Expense, m_pEur, 100.0, m_pTravel);
        Add(Day(2010, 3, 1), "Pay", CTransaction::Income, m_pEur, 1000.0, m_pSalary);

        for (CCategory& c : m_categories)
            m_categoryFilter.emplace_back(&c, true);
        m_categoryFilter.emplace_back(nullptr, true);

        m_generator.m_pSettings = &m_settings;
        m_generator.m_pAccountFilter = &m_filter;
        m_generator.m_pMonths = &m_months;
        m_generator.m_pCategories = &m_categories;
        m_generator.m_pAccounts = &m_accounts;
        m_generator.m_pCategoryFilter = &m_categoryFilter;
        m_generator.m_pProject = m_pProject.get();
        m_generator.m_pCalculator = &m_calc;
        m_generator.m_pManager = &m_manager;
    }

    // The report viewer, made on first use and handed to the generator.
    CCvRichEditCtrl& Viewer()
    {
        if (!m_pViewer) {
            m_pViewer = std::make_unique<CCvRichEditCtrl>();
            m_pViewer->resize(800, 600);
        }
        m_generator.m_pRichEdit = m_pViewer.get();
        return *m_pViewer;
    }

    QString SpendingReport(bool includeTransactions)
    {
        return m_generator.Generate(0, m_pProject->m_start, m_pProject->m_finish, &m_months, includeTransactions);
    }

    QString Money(double amount, const QString& symbol = QStringLiteral("EUR")) const
    {
        return m_util.FormatCurrency(amount, symbol, -1);
    }

    CSettings m_settings;
    CCategoryFilter m_categoryFilter;
    CReportGenerator m_generator{&g_language, &m_util};
    std::unique_ptr<CCvRichEditCtrl> m_pViewer;
    CCategory* m_pFruit = nullptr;
    CCategory* m_pDrinks = nullptr;
};
