/*
 * Gives search tests a document on a fresh project, filled by hand and read back as plain string
 * lists. The constructor settles the working days, then creates the project and empties the undo
 * list. A test then calls Add or AddCriteriaProject, runs its search or edit, and compares Names
 * for what was found or Rows for what the database holds.
 */
#pragma once
// A small project for the search and the group edit: the new project's two
// accounts and seed categories, and a few transactions whose names, amounts,
// days, accounts and categories each tell one criterion apart.

#include "core/CUtilFuncs.h"
#include "document/CTransactionSearch.h"
#include "model/CManager.h"
#include "tests/document/DocumentTestTools.h"

#include <memory>

namespace SearchTest {

using namespace DocumentTest;

class CSearchFixture
{
public:
    CSearchFixture()
    {
        CSettings& s = env.settings;
        // Monday to Friday are working days.
        s.workDay1 = s.workDay7 = false;
        s.workDay2 = s.workDay3 = s.workDay4 = s.workDay5 = s.workDay6 = true;
        // The working days are set before the document is made from these settings, so it starts
        // with them.
        pDoc = std::make_unique<CTestDoc>(env.settings);
        pDoc->CreateWorkingDatabase();
        pDoc->RebuildAccountFilter();
        // Whatever the setup left in the undo list is dropped, so a test that looks at the list
        // finds its own steps.
        pDoc->m_undoList.clear();
    }

    CTestDoc& Doc() { return *pDoc; }
    CAccount& A() { return pDoc->m_accounts.front(); }
    CAccount& B() { return pDoc->m_accounts.back(); }

    // The first top-level category of the type that has subcategories.
    CCategory* Parent(int type)
    {
        for (CCategory& category : pDoc->m_categories)
            if (category.GetType() == type && !category.m_subcategories.empty())
                return &category;
        return nullptr;
    }
    // Call it just for a type that has a category with subcategories; for another type Parent
    // returns null and there is no first one to take.
    CCategory* Sub(int type) { return &Parent(type)->m_subcategories.front(); }

    // Inserts at 10:00 on the given day. The undo and redo texts stay in local strings, so no undo
    // record is added here. Gives -1 and inserts nothing if the project's months do not hold the
    // day.
    int Add(const QString& name, int type, double amount, int year, int month, int day, CAccount* pAccount,
            CCategory* pCategory, CAccount* pTarget = nullptr, bool checked = false)
    {
        CDay* pDay = pDoc->m_manager.FindDay(CSimpleDate(year, month, day), *pDoc->m_pMonths);
        if (!pDay)
            return -1;
        QString undo, redo;
        return pDoc->m_manager.InsertTransaction(pDay, CTime(year, month, day, 10, 0, 0), name, type, pAccount,
                                                 pCategory, pTarget, amount, QString(), checked, QString(),
                                                 pDoc->m_pMonths.get(), -1, undo, redo, true);
    }

    // The seven transactions of the criteria table, in calendar order.
    void AddCriteriaProject()
    {
        const int E = CTransaction::Expense;
        // 1 December 2024 is a Sunday, the one day in this table that the settings above leave as
        // non-working.
        Add(QStringLiteral("Salary"), CTransaction::Income, 1800, 2024, 12, 1, &A(), Parent(CCategory::Income));
        Add(QStringLiteral("Rent"), E, 25, 2025, 1, 2, &B(), Parent(CCategory::Expense));
        Add(QStringLiteral("To savings"), CTransaction::Transfer, 100, 2025, 3, 4, &A(), nullptr, &B());
        Add(QStringLiteral("Coffee shop"), E, 4.5, 2025, 3, 5, &A(), Parent(CCategory::Expense));
        Add(QStringLiteral("café"), E, 3, 2025, 3, 5, &A(), Sub(CCategory::Expense));
        Add(QStringLiteral("COFFEE"), E, 30, 2025, 3, 6, &A(), Sub(CCategory::Expense));
        // Matches "café" without regard to case only if É is folded as well; for "COFFEE" and
        // "Coffee shop" folding ASCII letters is enough.
        Add(QStringLiteral("CAFÉ"), E, 26, 2025, 3, 10, &A(), Parent(CCategory::Expense));
    }

    std::vector<int> AllAccountIds()
    {
        std::vector<int> ids;
        for (const CAccount& account : pDoc->m_accounts)
            ids.push_back(account.m_nId);
        return ids;
    }
    std::vector<int> AllCategoryIds()
    {
        std::vector<int> ids{-1};
        for (const CCategory& category : pDoc->m_categories) {
            ids.push_back(category.m_nId);
            for (const CCategory& sub : category.m_subcategories)
                ids.push_back(sub.m_nId);
        }
        return ids;
    }

    // Every row of the transactions table, in id order.
    QStringList Rows()
    {
        QStringList rows;
        // Without the order by, SQL promises no row order, and two snapshots of the same rows
        // could differ.
        SQLite3Table table = pDoc->m_manager.GetDatabase().QueryTable("select * from transactions order by id");
        for (int row = 0; row < table.RowCount(); ++row) {
            table.SelectRow(row);
            QStringList fields;
            for (int col = 0; col < table.ColumnCount(); ++col)
                fields << QString::fromUtf8(table.FieldText(col));
            rows << fields.join(u'|');
        }
        return rows;
    }

    // Declared before pDoc and so destroyed after it: the document is built on env.settings.
    CEnvironment env;
    std::unique_ptr<CTestDoc> pDoc;
};

// Keeps the order of the items, so a comparison checks the order of the results too. The
// transactions pointed to must still exist.
inline QStringList Names(const CFoundItems& items)
{
    QStringList names;
    for (const CFoundItem& item : items)
        names << item.pTransaction->m_strName;
    return names;
}

} // namespace SearchTest
