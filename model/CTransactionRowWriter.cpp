#include "model/CTransactionRowWriter.h"

#include "core/CNumberText.h"
#include "model/CAccount.h"
#include "model/CManager.h"
#include "model/CTransaction.h"

namespace {

const char s_deleteRow[] = "delete from transactions where id=?";
const char s_insertRow[] = "insert into transactions (id, name, amount, description, type, parentId, accountId, "
                           "targetAccountId, categoryId, vendorId, repeatRuleId, startDate, startTime, isChecked) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

const char s_replaceRow[] = "insert or replace into transactions (id, name, amount, description, type, parentId, "
                            "accountId, targetAccountId, categoryId, vendorId, repeatRuleId, startDate, startTime, "
                            "isChecked) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

const QByteArray s_checked("1");
const QByteArray s_unchecked("0");

} // namespace

CTransactionRowWriter::CTransactionRowWriter(CManager& manager) : m_manager(manager) {}

void CTransactionRowWriter::DeleteBeforeNext(int id)
{
    Flush();
    m_bDeletePending = true;
    m_nPendingDelete = id;
}

void CTransactionRowWriter::Flush()
{
    if (!m_bDeletePending)
        return;
    m_bDeletePending = false;
    Delete(m_nPendingDelete);
}

void CTransactionRowWriter::Delete(int id)
{
    Flush();
    if (!m_pDelete)
        m_pDelete = std::make_unique<SQLite3Statement>(m_manager.GetDatabase().Handle(), s_deleteRow);
    m_pDelete->Bind(1, id);
    m_pDelete->ExecDML();
}

void CTransactionRowWriter::Insert(const CTransaction& t, int packedDate)
{
    if (m_bDeletePending && m_nPendingDelete == t.m_nId) {
        m_bDeletePending = false;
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
    insert.Bind(10, -1);
    insert.Bind(11, -1);
    insert.Bind(12, packedDate);
    insert.Bind(13, int(t.GetTime().GetPacked()));
    insert.BindKept(14, t.m_bChecked ? s_checked : s_unchecked);
    insert.ExecDML();
}
