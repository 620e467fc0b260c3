#pragma once

#include "model/CReportInfo.h"
#include "model/SQLite3DB.h"

#include <QString>

class CUtilFuncs;
class CProjectCalculator;

// The only reader and writer of the project database. It keeps no project
// data of its own: callers hand it the lists and records to change, and every
// change goes to the database at once. Every changing operation puts its
// inverse command in front of the caller's undo text and appends its forward
// command to the redo text.
class CManager
{
public:
    CManager();
    virtual ~CManager();
    CManager(const CManager&) = delete;
    CManager& operator=(const CManager&) = delete;

    void SetUtilFuncs(CUtilFuncs* pUtilFuncs) { m_pUtilFuncs = pUtilFuncs; }
    CUtilFuncs* GetUtilFuncs() const { return m_pUtilFuncs; }
    void SetCalculator(CProjectCalculator* pCalculator) { m_pCalculator = pCalculator; }
    CProjectCalculator* GetCalculator() const { return m_pCalculator; }

    SQLite3DB& GetDatabase() { return m_db; }
    const QString& GetDatabasePath() const { return m_strDbPath; }
    void SetDatabasePath(const QString& path) { m_strDbPath = path; }

    // Creates the thirteen tables and the default settings row in a new file.
    void CreateDatabase(const QString& path);
    // Brings a database opened from a project file up to the current layout.
    void UpgradeDatabase();

    // The largest id of one of the project's tables; 0 for an empty table.
    int GetMaxId(const QString& table);
    int GetMaxCategoryOrder();
    virtual int GetMaxTransactionId();
    virtual int GetMaxAccountId();
    virtual int GetMaxCategoryId();
    virtual int GetMaxReportId();

    // User text in its stored form: escaped UTF-8, then the characters that
    // could break out of a quoted literal replaced by tokens.
    QString EscapeSqlText(const QString& text) const;
    QString UnescapeSqlText(const QString& stored) const;

    // "begin transaction" / "commit transaction" that nest: only the
    // outermost pair reaches the database, so an operation that groups its
    // own statements can run inside a caller's batch. A failed batch is
    // rolled back so that the connection never stays inside a transaction.
    void BeginTransaction();
    void CommitTransaction();
    void RollbackTransaction();
    bool InTransaction() const { return m_nTransactionDepth > 0; }
    // Runs work between BeginTransaction and CommitTransaction, rolling the
    // whole batch back when a statement fails.
    template <typename Work>
    void RunInTransaction(Work work)
    {
        BeginTransaction();
        try {
            work();
        } catch (...) {
            RollbackTransaction();
            throw;
        }
        CommitTransaction();
    }

    // Saved report definitions. Every change goes to the database first and
    // reaches the list only when the statement succeeded.
    virtual int AddReport(QString& undo, QString& redo, CReportList& reports, const QString& name, int reportType,
                          int rangeType, const CTime& start, const CTime& finish, const std::vector<int>* accountIds,
                          const std::vector<int>* categoryIds, int reportOwner, bool allAccounts, bool allCategories,
                          bool transactions, bool write);
    int AddReportFromInfo(CReportList& reports, const CReportInfo& info, QString& undo, QString& redo, bool write);
    virtual CReportInfo* FindReportByOwnerAndType(CReportList& reports, int reportOwner, int reportType);
    virtual CReportInfo* FindReportByName(CReportList& reports, const QString& name);
    virtual CReportInfo* FindReportById(CReportList& reports, int id);
    virtual void DeleteReport(CReportList& reports, const QString& name, QString& undo, QString& redo);
    void DeleteAllReports(CReportList& reports);
    void SortReportList(CReportList& reports);

    // A text field of a short undo/redo command, escaped.
    QString EscapeCommandField(const QString& text) const;

    // The table names statements may name.
    static bool IsProjectTable(const QString& table);

protected:
    // Statements travel as 8-bit text; values are bound, never joined in.
    int Execute(const QString& sql, const SQLite3Params& params = {});
    SQLite3Table Query(const QString& sql, const SQLite3Params& params = {});
    // A field of the current row as text ("" for NULL), integer or real, read
    // the way the C library reads numbers.
    QString FieldToText(const SQLite3Table& table, int column) const;
    int FieldToInt(const SQLite3Table& table, int column) const;
    double FieldToDouble(const SQLite3Table& table, int column) const;

    QByteArray ToAnsi(const QString& text) const;
    QString FromAnsi(const QByteArray& text) const;

    SQLite3DB m_db;
    QString m_strDbPath;
    CUtilFuncs* m_pUtilFuncs = nullptr;
    CProjectCalculator* m_pCalculator = nullptr;
    int m_nTransactionDepth = 0;
};
