#pragma once

#include "model/CManager.h"

#include <sqlite3.h>

// Everything the document fills when it opens a project, filled by the
// loaders in the document's order, and the same rows read with sqlite3
// alone for comparison.
struct CLoadedProject
{
    CCurrencyList known;
    CProject project{nullptr};
    CMonthList months;
    CAccountList accounts;
    CCategoryList categories;
    CReportList reports;
    CBudgetErrorList acknowledged;
    CBudgetErrorList found;
    CShopingList shoping;

    void Load(CManager& manager)
    {
        manager.LoadCurrencies(known);
        manager.LoadProjectSettings(project, known);
        manager.BuildMonths(project.m_start, project.m_finish, months);
        manager.LoadAccounts(accounts, project);
        manager.LoadCategories(categories);
        manager.LoadTransactions(months, accounts, categories);
        manager.LoadReports(reports);
        manager.LoadBudgetErrors(months, acknowledged, found);
        manager.LoadNotes(months);
        manager.LoadShopingList(shoping, categories);
    }

    static int TransactionCount(const CMonthList& months)
    {
        int count = 0;
        for (const CMonth& m : months)
            for (const CDay& d : m.m_days)
                count += int(d.m_transactions.size());
        return count;
    }
    int TransactionCount() const { return TransactionCount(months); }

    // The rows the loaders read, through the queries they run: every field
    // of every row as text, nothing kept. Returns the bytes read, -1 when a
    // query fails.
    static qint64 ReadRows(sqlite3* db)
    {
        static const char* const queries[] = {
            "select * from currency order by code",
            "select * from projectSettings",
            "select * from accounts order by orderInList",
            "select * from categories order by parentCategoryId, orderInList",
            "select * from transactions",
            "select * from reports order by reportOwner, name, id",
            "select * from errors",
            "select * from notes",
            "select * from shoping",
        };
        qint64 bytes = 0;
        for (const char* sql : queries) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
                return -1;
            const int columns = sqlite3_column_count(statement);
            while (sqlite3_step(statement) == SQLITE_ROW)
                for (int c = 0; c < columns; ++c) {
                    sqlite3_column_text(statement, c);
                    bytes += sqlite3_column_bytes(statement, c);
                }
            sqlite3_finalize(statement);
        }
        return bytes;
    }
};
