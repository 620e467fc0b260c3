#pragma once

#include "model/SQLite3Statement.h"
#include "model/SQLite3Table.h"

#include <QByteArray>
#include <QList>

#include <map>
#include <memory>

struct sqlite3;

// Text values bound to "?" placeholders, in order, each bound as text so that
// column affinity stores exactly what a quoted literal would have stored.
using SQLite3Params = QList<QByteArray>;

// The one connection to a project database. It may be handed from one
// thread to another, but never used by two at once.
class SQLite3DB
{
public:
    SQLite3DB() = default;
    SQLite3DB(const SQLite3DB&) = delete;
    SQLite3DB& operator=(const SQLite3DB&) = delete;
    virtual ~SQLite3DB();

    void Open(const char* fileName);
    void Close();
    bool IsOpen() const { return m_pDb != nullptr; }
    // Trades connections, prepared statements included, with the other
    // object: a database opened and read through one object is taken over
    // by another without being opened again.
    void Swap(SQLite3DB& other) noexcept;

    // Runs statements without results; the number of changed rows.
    int Execute(const char* sql);
    int Execute(const char* sql, const SQLite3Params& params);
    SQLite3Table QueryTable(const char* sql);
    SQLite3Table QueryTable(const char* sql, const SQLite3Params& params);

    int GetBusyTimeout() const { return m_nBusyTimeoutMs; }
    sqlite3* Handle() const { return m_pDb; }
    // The kept statement of the text, prepared on first use, its parameters
    // cleared.
    SQLite3Statement& Prepared(const char* sql);
    // The same for a text kept by the caller, which is not copied to be looked up.
    SQLite3Statement& Prepared(const QByteArray& sql);

private:
    void CheckDB() const;

    sqlite3* m_pDb = nullptr;
    int m_nBusyTimeoutMs = 60000;
    // The statements run with bound values and the queries, kept prepared by
    // their text: a batch (an import of a hundred thousand transactions)
    // runs the same few statements over and over. Each is reset after its
    // run, so none holds a lock in between.
    std::map<QByteArray, std::unique_ptr<SQLite3Statement>> m_statements;
};
