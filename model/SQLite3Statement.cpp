/*
 * Compiles a single SQL statement, binds values to it and runs it, turning SQLite's error codes
 * into exceptions. ExecDML runs to the end and resets the statement itself. ExecQuery takes only
 * the first step and lends the statement to the returned query, which resets it when it ends. That
 * query must be gone before the statement is bound again, run again or destroyed.
 */
#include "model/SQLite3Statement.h"

#include "model/SQLite3Exception.h"

#include <sqlite3.h>

#include <cstring>

SQLite3Statement::SQLite3Statement(sqlite3* db, const char* sql) : m_pDb(db)
{
    if (!db)
        throw SQLite3Exception(SQLite3Exception::WrapperError, "Database not open");
    const char* tail = nullptr;
    // On an error SQLite leaves the statement pointer null, so throwing from here leaves nothing
    // to release.
    Check(sqlite3_prepare_v2(db, sql, -1, &m_pStatement, &tail));
    // A text of blanks or comments alone compiles without error but yields no statement.
    if (!m_pStatement)
        throw SQLite3Exception(SQLite3Exception::WrapperError, "Empty statement");
    // One statement only: a second one hidden after ";" would run unbound.
    for (; tail && *tail; ++tail)
        if (!std::strchr(" \t\r\n;", *tail)) {
            // The destructor does not run when the constructor throws, so the compiled statement
            // must be released here. "SELECT 1; " passes, while "SELECT 1; SELECT 2" gets here at
            // the second S.
            Finalize();
            throw SQLite3Exception(SQLite3Exception::WrapperError, "More than one statement");
        }
}

SQLite3Statement::~SQLite3Statement()
{
    Finalize();
}

void SQLite3Statement::Check(int rc) const
{
    if (rc != SQLITE_OK) {
        const QByteArray message = sqlite3_errmsg(m_pDb);
        throw SQLite3Exception(rc, message.constData());
    }
}

void SQLite3Statement::CheckStatement() const
{
    if (!m_pStatement)
        throw SQLite3Exception(SQLite3Exception::WrapperError, "Null Virtual Machine pointer");
}

void SQLite3Statement::ClearBindings()
{
    CheckStatement();
    sqlite3_clear_bindings(m_pStatement);
}

// SQLite takes its own copy of the bytes, so the text may go before the statement runs. An empty
// array is bound as empty text; NULL needs BindNull.
void SQLite3Statement::Bind(int parameter, const QByteArray& text)
{
    CheckStatement();
    Check(sqlite3_bind_text(m_pStatement, parameter, text.constData(), int(text.size()), SQLITE_TRANSIENT));
}

void SQLite3Statement::BindKept(int parameter, const QByteArray& text)
{
    CheckStatement();
    Check(sqlite3_bind_text(m_pStatement, parameter, text.constData(), int(text.size()), SQLITE_STATIC));
}

void SQLite3Statement::Bind(int parameter, int value)
{
    CheckStatement();
    Check(sqlite3_bind_int(m_pStatement, parameter, value));
}

void SQLite3Statement::BindInt64(int parameter, qint64 value)
{
    CheckStatement();
    Check(sqlite3_bind_int64(m_pStatement, parameter, value));
}

void SQLite3Statement::Bind(int parameter, double value)
{
    CheckStatement();
    Check(sqlite3_bind_double(m_pStatement, parameter, value));
}

void SQLite3Statement::BindBlob(int parameter, const QByteArray& bytes)
{
    CheckStatement();
    Check(sqlite3_bind_blob(m_pStatement, parameter, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT));
}

void SQLite3Statement::BindNull(int parameter)
{
    CheckStatement();
    Check(sqlite3_bind_null(m_pStatement, parameter));
}

int SQLite3Statement::ParameterCount() const
{
    CheckStatement();
    return sqlite3_bind_parameter_count(m_pStatement);
}

int SQLite3Statement::ExecDML()
{
    CheckStatement();
    int rc;
    // Rows are stepped over and dropped, so a statement that yields some still runs to its end.
    while ((rc = sqlite3_step(m_pStatement)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        // The message is copied first, since its buffer belongs to the connection and later calls
        // may overwrite it.
        const QByteArray message = sqlite3_errmsg(m_pDb);
        sqlite3_reset(m_pStatement);
        throw SQLite3Exception(rc, message.constData());
    }
    // Without the reset the statement could not be bound again and might keep its lock. The bound
    // values stay.
    sqlite3_reset(m_pStatement);
    // SQLite counts the rows of the latest INSERT, UPDATE or DELETE on the connection, so after
    // another kind of statement this is still the earlier number.
    return sqlite3_changes(m_pDb);
}

SQLite3Query SQLite3Statement::ExecQuery()
{
    CheckStatement();
    // The first step is taken here so that a failure shows at once and an empty result starts out
    // at Eof.
    const int rc = sqlite3_step(m_pStatement);
    if (rc == SQLITE_DONE)
        return SQLite3Query(m_pDb, m_pStatement, true, false);
    if (rc == SQLITE_ROW)
        return SQLite3Query(m_pDb, m_pStatement, false, false);
    const QByteArray message = sqlite3_errmsg(m_pDb);
    sqlite3_reset(m_pStatement);
    throw SQLite3Exception(rc, message.constData());
}

// Unlike the calls that go through CheckStatement, this accepts a finalised statement and does
// nothing.
void SQLite3Statement::Reset()
{
    if (m_pStatement) {
        sqlite3_reset(m_pStatement);
        sqlite3_clear_bindings(m_pStatement);
    }
}

void SQLite3Statement::Finalize()
{
    if (m_pStatement) {
        sqlite3_finalize(m_pStatement);
        // An explicit call may come before the destructor's; the null pointer keeps the statement
        // from being finalised twice.
        m_pStatement = nullptr;
    }
}
