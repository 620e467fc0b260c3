#pragma once

// Texts of a project's tables and of its in-memory model, for tests that
// compare a project before and after an operation.

#include "bench/CLoadedProject.h"
#include "core/CSimpleDate.h"
#include "model/CManager.h"

#include <QStringList>

namespace ProjectDump {

inline QStringList Rows(CManager& manager, const char* sql)
{
    SQLite3Table table = manager.GetDatabase().QueryTable(sql);
    QStringList rows;
    for (int r = 0; r < table.RowCount(); ++r) {
        table.SelectRow(r);
        QStringList fields;
        for (int c = 0; c < table.ColumnCount(); ++c)
            fields << QString::fromUtf8(table.FieldText(c) ? table.FieldText(c) : "NULL");
        rows << fields.join('|');
    }
    return rows;
}

inline QString Cell(CManager& manager, const char* sql)
{
    const QStringList rows = Rows(manager, sql);
    return rows.isEmpty() ? QString("<none>") : rows.first();
}

// Every table the edits write, each in a fixed row order.
inline QStringList Tables(CManager& manager)
{
    static const char* const queries[] = {
        "select * from transactions order by id",
        // orderInList only orders siblings: a row restored by undo takes its
        // id as its order, which sorts it to the same place.
        "select id, name, row_number() over (order by orderInList, id), number, type, currencyCode, bankName, "
        "description from accounts order by id",
        "select id, name, type, row_number() over (partition by parentCategoryId order by orderInList, id), color, "
        "parentCategoryId, budget1, budget2, budget3, budget4, budget5, budget6, budget7, budget8, budget9, budget10, "
        "budget11, budget12 from categories order by id",
        "select * from currency order by code, codeStr, name, symbol",
        "select * from errors order by id, categoryLimit, categoryAmount",
        "select * from projectSettings order by id",
        "select id, name, reportType, rangeType, reportOwner, startDate, finishDate, isAllAccounts, isAllCategories, "
        "accountsId, categoriesId, isTransactions from reports order by name, id",
        "select * from notes order by dayId, content",
        "select * from shoping order by id",
    };
    QStringList dump;
    for (const char* query : queries) {
        dump << QString::fromLatin1(query);
        dump << Rows(manager, query);
    }
    return dump;
}

inline QString TransactionText(const CTransaction& t, const CDay& day)
{
    return QString("%1|%2|%3|%4|%5|%6|%7|%8|%9|%10|%11|%12")
        .arg(day.GetDate().GetPacked())
        .arg(t.m_nId)
        .arg(t.m_strName)
        .arg(t.GetAmount(), 0, 'f', 6)
        .arg(t.m_nType)
        .arg(t.GetAccount() ? t.GetAccount()->m_nId : -99)
        .arg(t.m_nAccountId)
        .arg(t.m_nTargetAccountId)
        .arg(t.GetCategoryId())
        .arg(t.m_strDescription)
        .arg(t.GetTime().GetPacked())
        .arg(t.m_bChecked ? 1 : 0);
}

inline QString CategoryText(const CCategory& c)
{
    QStringList budgets;
    for (double b : c.m_budgets)
        budgets << QString::number(b, 'f', 2);
    return QString("%1|%2|%3|mode %4|%5|%6")
        .arg(c.m_nId)
        .arg(c.m_strName)
        .arg(c.m_nType)
        .arg(c.m_nBudgetMode)
        .arg(budgets.join(','))
        .arg(c.m_bShown ? "shown" : "hidden");
}

// The model as memory holds it: months with their days' transactions (in
// list order) and notes, accounts, the category tree, the project's period
// and currencies, and the shopping list.
inline QStringList Memory(CMonthList& months, const CAccountList& accounts, const CCategoryList& categories,
                          const CProject& project, const CShopingList* pShoping = nullptr)
{
    QStringList dump;
    dump << QString("period %1-%2")
                .arg(CSimpleDate(project.m_start).GetPacked())
                .arg(CSimpleDate(project.m_finish).GetPacked());
    QStringList codes;
    for (const CCurrencyItem& c : project.m_currencies)
        codes << c.codeStr + "/" + c.symbol;
    dump << "currencies " + codes.join(',') + " base " + (project.m_pBase ? project.m_pBase->codeStr : "-");
    for (const CMonth& m : months) {
        dump << QString("month %1-%2 days %3").arg(m.m_nYear).arg(m.m_nMonth).arg(m.m_days.size());
        for (const CDay& d : m.m_days) {
            if (!d.m_strNote.isEmpty())
                dump << QString("note %1 %2").arg(d.GetDate().GetPacked()).arg(d.m_strNote);
            for (const CTransaction& t : d.m_transactions)
                dump << "t " + TransactionText(t, d);
        }
    }
    for (const CAccount& a : accounts)
        dump << QString("account %1|%2|%3|%4|%5|%6|%7")
                    .arg(a.m_nId)
                    .arg(a.m_strName)
                    .arg(a.m_strDescription)
                    .arg(a.m_strNumber)
                    .arg(a.m_strBankName)
                    .arg(a.m_nType)
                    .arg(a.m_pCurrency ? a.m_pCurrency->codeStr : "-");
    for (const CCategory& c : categories) {
        dump << "category " + CategoryText(c) + (c.m_pParent ? " BAD PARENT" : "");
        for (const CCategory& s : c.m_subcategories)
            dump << "  sub " + CategoryText(s) + (s.m_pParent == &c ? "" : " BAD PARENT");
    }
    if (pShoping)
        for (const CShopingItem& item : *pShoping)
            dump << "item " + item.GetCommandText();
    return dump;
}

// Everything a document holds of an open project, filled by the loaders in
// the order the document calls them, with its dump.
struct CLoadedModel : CLoadedProject
{
    QStringList Memory() { return ProjectDump::Memory(months, accounts, categories, project, &shoping); }
};

// "id@time rate extraId name" of each transaction of a day in list order.
inline QStringList DayListing(const CDay& day)
{
    QStringList out;
    for (const CTransaction& t : day.m_transactions)
        out << QString("%1@%2 r%3 x%4 %5")
                   .arg(t.m_nId)
                   .arg(t.GetTime().GetPacked())
                   .arg(t.m_fRate)
                   .arg(t.m_nExtraId)
                   .arg(t.m_strName);
    return out;
}

} // namespace ProjectDump
