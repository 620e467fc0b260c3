#pragma once

#include "model/CAccountFilterEntry.h"
#include "model/CMonth.h"
#include "model/CProject.h"
#include "model/CRateManager.h"

#include <QTemporaryDir>

class CManager;

#include <memory>

class CManager;

// A large project built in memory for the benchmarks: a period of whole
// years, accounts spread over three currencies (EUR as base, USD, RUB),
// income and expense categories with subcategories, monthly exchange rates
// in a rate store of its own, and transactions spread over every day with a
// fixed random seed, so every run builds the same project.
class CLargeProject
{
public:
    struct Size
    {
        int years = 10;
        int accounts = 20;
        int transactions = 100000;
    };
    static Size FullSize() { return Size(); }
    static Size ShortSize() { return Size{1, 20, 2000}; }

    explicit CLargeProject(const Size& size);
    CLargeProject(const CLargeProject&) = delete;
    CLargeProject& operator=(const CLargeProject&) = delete;

    // Creates a project database at the path through the manager and writes
    // every record in its stored form, in one transaction through prepared
    // statements. The manager keeps the database open.
    void WriteDatabase(CManager& manager, const QString& path) const;

    static constexpr int FirstYear = 2010;
    static constexpr int CurrencyCodes[3] = {47, 144, 120};

    // Writes the project's rows in their stored form into the open
    // database of the manager, all in one transaction through prepared
    // statements: a writer for the benchmarks only.
    void WriteRows(CManager& manager) const;

    Size m_size;
    QTemporaryDir m_folder;
    CRateManager m_rates;
    std::unique_ptr<CProject> m_pProject;
    CMonthList m_months;
    CAccountList m_accounts;
    CCategoryList m_categories;
    CAccountFilter m_filter;
    int m_nTransactions = 0;
    int m_nTransfers = 0;
};
