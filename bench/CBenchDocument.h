#pragma once

// A document holding the generator's large project: what the benchmarks of
// the window and its dialogs start from.
#include "bench/CLargeProject.h"
#include "document/CTovrinDoc.h"

#include <sqlite3.h>

#include <utility>

namespace BenchDocument {

// The project's transactions as rows of the document's database, so that
// edits work on a database of the project's size.
inline bool WriteRows(CTovrinDoc& doc)
{
    sqlite3* db = doc.m_manager.GetDatabase().Handle();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_exec(db, "begin transaction", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db,
                           "insert into transactions values(?1, ?2, ?3, '', ?4, 0, ?5, ?6, ?7, -1, -1, ?8, ?9, '0')",
                           -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    bool ok = true;
    for (CMonth& month : *doc.m_pMonths) {
        for (CDay& day : month.m_days) {
            for (const CTransaction& t : day.m_transactions) {
                const QByteArray name = t.m_strName.toUtf8();
                sqlite3_bind_int(stmt, 1, t.m_nId);
                sqlite3_bind_text(stmt, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
                sqlite3_bind_double(stmt, 3, t.m_dAmount);
                sqlite3_bind_int(stmt, 4, t.m_nType);
                sqlite3_bind_int(stmt, 5, t.GetAccount() ? t.GetAccount()->m_nId : -1);
                sqlite3_bind_int(stmt, 6, t.GetTargetAccount() ? t.GetTargetAccount()->m_nId : -1);
                sqlite3_bind_int(stmt, 7, t.GetCategoryId());
                sqlite3_bind_int(stmt, 8, day.GetDate().GetPacked());
                sqlite3_bind_int(stmt, 9, t.GetTime().GetPacked());
                ok = ok && sqlite3_step(stmt) == SQLITE_DONE;
                sqlite3_reset(stmt);
            }
        }
    }
    sqlite3_finalize(stmt);
    return sqlite3_exec(db, "commit transaction", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
}

// The generated project takes the place of the document's new one (the
// lists keep their elements where they are), its rows are written and every
// balance is computed.
inline bool TakeOver(CTovrinDoc& doc, CLargeProject& book)
{
    doc.m_pMonths->swap(book.m_months);
    doc.m_accounts.swap(book.m_accounts);
    doc.m_categories.swap(book.m_categories);
    std::swap(doc.m_pProject, book.m_pProject);
    doc.m_calculator.Attach(doc.m_pMonths.get(), &doc.m_accounts, &doc.m_categories, doc.m_pProject.get(),
                            &doc.m_accountFilter);
    doc.RebuildAccountFilter();
    if (!WriteRows(doc))
        return false;
    doc.m_calculator.CreateAccountDayBalances(*doc.m_pProject, doc.m_accounts);
    doc.m_calculator.FillDayBalances();
    doc.m_calculator.Recalculate(false);
    return true;
}

} // namespace BenchDocument
