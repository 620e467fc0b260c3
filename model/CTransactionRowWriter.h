#pragma once

#include "model/CTransaction.h"
#include "model/SQLite3Statement.h"

#include <QByteArray>

#include <memory>
#include <vector>

class CManager;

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
    void Flush();
    void Insert(const CTransaction& transaction, int packedDate);
    // Delete of the row with the transaction's id and Insert of the
    // transaction, in one statement: the table holds the same row after it.
    void Replace(const CTransaction& transaction, int packedDate);

    // From now on the writer keeps a mark for each id whose row it has
    // written (or found) to hold just what it writes for the transaction now
    // in memory under that id. A write of a transaction whose row would not
    // change then runs no statement: a replayed period change writes every
    // row twice, once in its period command and once in its transactions'
    // commands. The owner calls Forget before any statement of its own that
    // may change the table's rows, or any change of a transaction in memory
    // that does not go through this writer.
    void RememberRows();
    void Forget();
    // Replace for a transaction that takes the place of the one now in
    // memory under its id (written at its own date).
    void Replace(const CTransaction& transaction, int packedDate, const CTransaction& current, int currentDate);
    // While set, that Replace trusts the row of the transaction in memory to
    // hold what this writer writes for it, marked or not, and runs no
    // statement when the new transaction gives the same row: a period
    // change, which gives nearly every line its own row again, then writes
    // only the rows that change. Its owner sets it only while the data
    // manager knows the lines to be the file's rows (see
    // CManager::LinesMayDifferFromFile).
    void TrustRowsInMemory(bool trust) { m_bTrustMemory = trust; }
    // A delete of the row of the transaction now in memory, run only with
    // the next statement of this writer, or by Flush: when that statement
    // inserts a row with the same id, the two run as one Replace. The
    // caller flushes before any other statement.
    void DeleteBeforeNext(const CTransaction& current, int currentDate);
    // The same for a transaction its caller drops next: kept without a copy.
    void DeleteBeforeNext(CTransaction&& current, int currentDate);

private:
    bool IsMarked(int id) const;
    void Mark(int id, bool matches);
    // True when the two give the same row.
    static bool SameRow(const CTransaction& a, int aDate, const CTransaction& b, int bDate);

    CManager& m_manager;
    bool m_bRemember = false;
    bool m_bTrustMemory = false;
    // By id; ids far beyond the table's are not marked.
    std::vector<bool> m_marks;
    // The transaction a pending delete takes out, while it is pending.
    CTransaction m_taken;
    int m_nTakenDate = 0;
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
