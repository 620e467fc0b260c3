/*
 * Writes transaction rows through prepared delete, insert and insert-or-update statements, and
 * skips writes that would leave a row as it is. A delete may be held back: an Insert of the same
 * id absorbs it, while other writes flush it first, so the table changes in call order. With
 * remembering on, a mark per id tells that the row matches the transaction in memory; Write sets
 * it and Delete clears it. Insert and the longer Replace rely on these marks and on SameRow to
 * decide whether a statement is needed.
 */
#include "model/CTransactionRowWriter.h"

#include "core/CNumberText.h"
#include "model/CAccount.h"
#include "model/CManager.h"
#include "model/CTransaction.h"

#include <bit>

namespace {

const char s_deleteRow[] = "delete from transactions where id=?";
// Write binds this statement and s_replaceRow by position, so both must list the same 14 columns
// in the same order.
const char s_insertRow[] = "insert into transactions (id, name, amount, description, type, parentId, accountId, "
                           "targetAccountId, categoryId, vendorId, repeatRuleId, startDate, startTime, isChecked) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// Leaves the row an "insert or replace" leaves, but a row that already holds
// every value is not written again: a period change and its undo give
// nearly every transaction back its own row.
const char s_replaceRow[] =
    "insert into transactions (id, name, amount, description, type, parentId, accountId, targetAccountId, "
    "categoryId, vendorId, repeatRuleId, startDate, startTime, isChecked) "
    "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) on conflict (id) do update set "
    "name = excluded.name, amount = excluded.amount, description = excluded.description, type = excluded.type, "
    "parentId = excluded.parentId, accountId = excluded.accountId, targetAccountId = excluded.targetAccountId, "
    "categoryId = excluded.categoryId, vendorId = excluded.vendorId, repeatRuleId = excluded.repeatRuleId, "
    "startDate = excluded.startDate, startTime = excluded.startTime, isChecked = excluded.isChecked "
    "where name is not excluded.name or amount is not excluded.amount or description is not excluded.description "
    "or type is not excluded.type or parentId is not excluded.parentId or accountId is not excluded.accountId "
    "or targetAccountId is not excluded.targetAccountId or categoryId is not excluded.categoryId "
    "or vendorId is not excluded.vendorId or repeatRuleId is not excluded.repeatRuleId "
    "or startDate is not excluded.startDate or startTime is not excluded.startTime "
    "or isChecked is not excluded.isChecked";

const QByteArray s_checked("1");
const QByteArray s_unchecked("0");

} // namespace

CTransactionRowWriter::CTransactionRowWriter(CManager& manager) : m_manager(manager) {}

void CTransactionRowWriter::DeleteBeforeNext(const CTransaction& current, int currentDate)
{
    // Only one delete can wait; without this flush, an earlier one would be overwritten and its
    // row would stay.
    Flush();
    m_bDeletePending = true;
    m_nPendingDelete = current.m_nId;
    if (m_bRemember) {
        m_taken = current;
        m_nTakenDate = currentDate;
    }
}

void CTransactionRowWriter::DeleteBeforeNext(CTransaction&& current, int currentDate)
{
    Flush();
    m_bDeletePending = true;
    // The id is read before the move below, and kept apart from m_taken, which is filled only
    // while rows are remembered.
    m_nPendingDelete = current.m_nId;
    if (m_bRemember) {
        m_taken = std::move(current);
        m_nTakenDate = currentDate;
    }
}

void CTransactionRowWriter::Flush()
{
    if (!m_bDeletePending)
        return;
    // Cleared before Delete runs, because Delete calls Flush itself and the two would otherwise
    // call each other without end.
    m_bDeletePending = false;
    Delete(m_nPendingDelete);
}

void CTransactionRowWriter::Delete(int id)
{
    Flush();
    if (!m_pDelete)
        m_pDelete = std::make_unique<SQLite3Statement>(m_manager.GetDatabase().Handle(), s_deleteRow);
    // Without its mark, a later write of this id cannot be skipped as if the row were still there.
    Mark(id, false);
    m_pDelete->Bind(1, id);
    m_pDelete->ExecDML();
}

void CTransactionRowWriter::Insert(const CTransaction& t, int packedDate)
{
    // The old row is still in the table here, so a changed one goes through the upsert; a plain
    // insert would clash on id. With 7 pending, Insert of 7 runs one statement or none, while
    // Insert of 8 first deletes 7.
    if (m_bDeletePending && m_nPendingDelete == t.m_nId) {
        m_bDeletePending = false;
        if (m_bRemember && IsMarked(t.m_nId) && SameRow(t, packedDate, m_taken, m_nTakenDate))
            return;
        Write(m_pReplace, s_replaceRow, t, packedDate);
        return;
    }
    Flush();
    Write(m_pInsert, s_insertRow, t, packedDate);
}

void CTransactionRowWriter::Replace(const CTransaction& t, int packedDate)
{
    Flush();
    Write(m_pReplace, s_replaceRow, t, packedDate);
}

void CTransactionRowWriter::Replace(const CTransaction& t, int packedDate, const CTransaction& current, int currentDate)
{
    Flush();
    if (t.m_nId == current.m_nId && (m_bTrustMemory || (m_bRemember && IsMarked(t.m_nId))) &&
        SameRow(t, packedDate, current, currentDate)) {
        // A row accepted on trust alone gets its mark here, so later calls can skip it after trust
        // is switched off.
        Mark(t.m_nId, true);
        return;
    }
    Write(m_pReplace, s_replaceRow, t, packedDate);
}

void CTransactionRowWriter::RememberRows()
{
    m_bRemember = true;
}

void CTransactionRowWriter::Forget()
{
    // A pending delete stays pending; with the marks gone, the Insert that absorbs it writes the
    // row.
    m_marks.clear();
}

bool CTransactionRowWriter::IsMarked(int id) const
{
    return id >= 0 && size_t(id) < m_marks.size() && m_marks[size_t(id)];
}

void CTransactionRowWriter::Mark(int id, bool matches)
{
    // Ids run from 1 up; an id far beyond the rows there are is left
    // unmarked rather than given a mark of its own.
    constexpr int kMostMarks = 64 * 1024 * 1024;
    if (!m_bRemember || id < 0 || id >= kMostMarks)
        return;
    // Ids past the end already count as unmarked, so only a true mark grows the list. With 200
    // marks, marking id 500 resizes to 501 and leaves 200 to 499 false.
    if (size_t(id) >= m_marks.size()) {
        if (!matches)
            return;
        m_marks.resize(size_t(id) + 1);
    }
    m_marks[size_t(id)] = matches;
}

// Accounts are compared by pointer, so two objects with one id count as different, which costs
// only an extra write. Vendor and repeat rule are left out because Write gives them constants.
bool CTransactionRowWriter::SameRow(const CTransaction& a, int aDate, const CTransaction& b, int bDate)
{
    // Every value Write binds comes from these; the amount by its bits, so
    // that 0 and -0 (written apart) never pass for the same.
    return a.m_nId == b.m_nId && aDate == bDate && a.m_nType == b.m_nType && a.m_nParentId == b.m_nParentId &&
           a.m_pAccount == b.m_pAccount && a.m_pTargetAccount == b.m_pTargetAccount &&
           a.GetCategoryId() == b.GetCategoryId() && a.GetTime().GetPacked() == b.GetTime().GetPacked() &&
           a.m_bChecked == b.m_bChecked &&
           std::bit_cast<quint64>(a.GetAmount()) == std::bit_cast<quint64>(b.GetAmount()) &&
           a.m_strName == b.m_strName && a.m_strDescription == b.m_strDescription;
}

void CTransactionRowWriter::Write(std::unique_ptr<SQLite3Statement>& pStatement, const char* sql, const CTransaction& t,
                                  int packedDate)
{
    // As CManager::TransactionRowValues gives them, column by column.
    m_name = m_manager.EscapeSqlText(m_manager.EscapeSqlText(t.m_strName)).toUtf8();
    m_amount = CNumberText::Amount(t.GetAmount());
    m_description = m_manager.EscapeSqlText(m_manager.EscapeSqlText(t.m_strDescription)).toUtf8();
    if (!pStatement)
        pStatement = std::make_unique<SQLite3Statement>(m_manager.GetDatabase().Handle(), sql);
    SQLite3Statement& insert = *pStatement;
    insert.Bind(1, t.m_nId);
    insert.BindKept(2, m_name);
    insert.BindKept(3, m_amount);
    insert.BindKept(4, m_description);
    insert.Bind(5, t.m_nType);
    insert.Bind(6, t.m_nParentId);
    insert.Bind(7, t.m_pAccount ? t.m_pAccount->m_nId : -1);
    insert.Bind(8, t.m_pTargetAccount ? t.m_pTargetAccount->m_nId : -1);
    insert.Bind(9, t.GetCategoryId());
    // Vendor and repeat rule are written as -1, so replacing an existing row also resets whatever
    // these two columns held.
    insert.Bind(10, -1);
    insert.Bind(11, -1);
    insert.Bind(12, packedDate);
    insert.Bind(13, int(t.GetTime().GetPacked()));
    insert.BindKept(14, t.m_bChecked ? s_checked : s_unchecked);
    insert.ExecDML();
    // Marked for inserts and replaces alike, once the statement has run.
    Mark(t.m_nId, true);
}
