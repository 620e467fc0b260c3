#pragma once

#include "model/SQLite3Query.h"

#include <QByteArray>

struct sqlite3;
struct sqlite3_stmt;

// A prepared statement with bound parameters (1-based, as SQLite counts).
// Values bound here can never change what the statement does.
class SQLite3Statement
{
public:
    SQLite3Statement(sqlite3* db, const char* sql);
    SQLite3Statement(const SQLite3Statement&) = delete;
    SQLite3Statement& operator=(const SQLite3Statement&) = delete;
    virtual ~SQLite3Statement();

    void Bind(int parameter, const QByteArray& text);
    // Binds the text without copying it: the bytes must stay as they are
    // until the statement has run.
    void BindKept(int parameter, const QByteArray& text);
    void Bind(int parameter, int value);
    void Bind(int parameter, double value);
    void BindInt64(int parameter, qint64 value);
    void BindBlob(int parameter, const QByteArray& bytes);
    void BindNull(int parameter);
    int ParameterCount() const;

    // Runs a statement that returns no rows; the number of changed rows.
    int ExecDML();
    // Runs a query; the result resets this statement when it ends.
    SQLite3Query ExecQuery();
    void Reset();
    // Every parameter back to NULL, as in a freshly prepared statement.
    void ClearBindings();
    void Finalize();

private:
    void Check(int rc) const;
    void CheckStatement() const;

    sqlite3* m_pDb;
    sqlite3_stmt* m_pStatement = nullptr;
};
