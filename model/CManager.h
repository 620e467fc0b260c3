#pragma once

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
};
