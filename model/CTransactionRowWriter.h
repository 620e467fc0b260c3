#pragma once

#include "model/SQLite3Statement.h"

#include <QByteArray>

#include <memory>

class CManager;
class CTransaction;

// The rows of a batch that deletes and inserts transactions one after the
// other (a period change moves every transaction of the project, and its
// undo moves them back): the two statements are prepared once and bound
// again for every row. Numbers are bound as numbers, which the integer
// columns store as they store the same number given as text; texts and the
// amount go as the text an insert of one transaction binds, so every row
// holds what CManager::WriteNewTransactionRow would have written. Each
// statement is prepared when it is first run.
class CTransactionRowWriter
{
public:
    explicit CTransactionRowWriter(CManager& manager);

    void Delete(int id);
    // A delete run only with the next statement of this writer, or by
    // Flush: when that statement inserts a row with the same id, the two
    // run as one Replace. The caller flushes before any other statement.
    void DeleteBeforeNext(int id);
    void Flush();
    void Insert(const CTransaction& transaction, int packedDate);
    // Delete of the row with the transaction's id and Insert of the
    // transaction, in one statement: the table holds the same row after it.
    void Replace(const CTransaction& transaction, int packedDate);

private:
    CManager& m_manager;
    bool m_bDeletePending = false;
    int m_nPendingDelete = 0;
    std::unique_ptr<SQLite3Statement> m_pDelete;
    void Write(std::unique_ptr<SQLite3Statement>& pStatement, const char* sql, const CTransaction& transaction,
               int packedDate);

    std::unique_ptr<SQLite3Statement> m_pInsert;
    std::unique_ptr<SQLite3Statement> m_pReplace;
    QByteArray m_name;
    QByteArray m_amount;
    QByteArray m_description;
};
