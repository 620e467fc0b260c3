#include "model/SQLite3DB.h"

#include "model/SQLite3Exception.h"
#include "model/SQLite3Statement.h"

#include <sqlite3.h>

#include <utility>

SQLite3DB::~SQLite3DB()
{
    Close();
}

void SQLite3DB::Open(const char* fileName)
{
    sqlite3* db = nullptr;
    // A connection is only ever used by one thread at a time: the user
    // interface's, or while transactions load the reading thread alone (the
    // other one waits for its rows and never calls SQLite meanwhile); a save
    // copies the database through a connection of its own. So it takes no
    // lock of its own on every call: a project of a million transactions
    // makes tens of millions of them while it loads.
    const int rc =
        sqlite3_open_v2(fileName, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QByteArray message = db ? QByteArray(sqlite3_errmsg(db)) : QByteArray("out of memory");
        // A failed open still hands back a handle; keeping it would let later
        // statements run on a broken connection and leak it.
        sqlite3_close(db);
        throw SQLite3Exception(rc, message.constData());
    }
    m_statements.clear();
    m_pDb = db;
    sqlite3_busy_timeout(m_pDb, m_nBusyTimeoutMs);
}

void SQLite3DB::Close()
{
    m_statements.clear();
    if (m_pDb) {
        sqlite3_close_v2(m_pDb);
        m_pDb = nullptr;
    }
}

void SQLite3DB::Swap(SQLite3DB& other) noexcept
{
    std::swap(m_pDb, other.m_pDb);
    std::swap(m_nBusyTimeoutMs, other.m_nBusyTimeoutMs);
    m_statements.swap(other.m_statements);
}

void SQLite3DB::CheckDB() const
{
    if (!m_pDb)
        throw SQLite3Exception(SQLite3Exception::WrapperError, "Database not open");
}

int SQLite3DB::Execute(const char* sql)
{
    CheckDB();
    char* error = nullptr;
    const int rc = sqlite3_exec(m_pDb, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QByteArray message(error ? error : "");
        sqlite3_free(error);
        throw SQLite3Exception(rc, message.constData());
    }
    return sqlite3_changes(m_pDb);
}

SQLite3Statement& SQLite3DB::Prepared(const char* sql)
{
    return Prepared(QByteArray(sql));
}

SQLite3Statement& SQLite3DB::Prepared(const QByteArray& text)
{
    constexpr size_t kKeptStatements = 64;
    auto it = m_statements.find(text);
    if (it == m_statements.end()) {
        if (m_statements.size() >= kKeptStatements)
            m_statements.clear();
        auto pStatement = std::make_unique<SQLite3Statement>(m_pDb, text.constData());
        it = m_statements.emplace(text, std::move(pStatement)).first;
    }
    SQLite3Statement& statement = *it->second;
    statement.ClearBindings();
    return statement;
}

int SQLite3DB::Execute(const char* sql, const SQLite3Params& params)
{
    CheckDB();
    SQLite3Statement& statement = Prepared(sql);
    for (int i = 0; i < params.size(); ++i)
        statement.Bind(i + 1, params.at(i));
    return statement.ExecDML();
}

SQLite3Table SQLite3DB::QueryTable(const char* sql)
{
    return QueryTable(sql, {});
}

SQLite3Table SQLite3DB::QueryTable(const char* sql, const SQLite3Params& params)
{
    CheckDB();
    // Kept prepared too: the replay of an undo record asks for the largest
    // id once for every transaction it creates. The result is read whole
    // here, and the query resets the statement when it goes.
    SQLite3Statement& statement = Prepared(sql);
    for (int i = 0; i < params.size(); ++i)
        statement.Bind(i + 1, params.at(i));
    SQLite3Query query = statement.ExecQuery();
    const int columns = query.NumFields();
    std::vector<SQLite3Table::Cell> grid;
    grid.reserve(size_t(columns));
    for (int c = 0; c < columns; ++c)
        grid.emplace_back(QByteArray(query.FieldName(c)));
    int rows = 0;
    for (; !query.Eof(); query.NextRow(), ++rows)
        for (int c = 0; c < columns; ++c) {
            const char* text = query.FieldValue(c);
            if (text)
                grid.emplace_back(query.GetStringField(c));
            else
                grid.emplace_back(std::nullopt);
        }
    return SQLite3Table(columns, rows, std::move(grid));
}
