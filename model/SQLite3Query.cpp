/*
 * Walks through the rows of a statement that has already been stepped once, so the first row can
 * be read straight away unless Eof is true. NextRow moves on and sets Eof after the last row. The
 * field readers pass through CheckStatement or CheckColumn, which throw once the statement has
 * been released. Finalize does that release, at the latest from the destructor.
 */
#include "model/SQLite3Query.h"

#include "model/SQLite3Exception.h"

#include <sqlite3.h>

#include <cstring>
#include <utility>

SQLite3Query::SQLite3Query(sqlite3* db, sqlite3_stmt* statement, bool eof, bool ownsStatement)
    : m_pDb(db), m_pStatement(statement), m_bEof(eof), m_bOwnsStatement(ownsStatement)
{
}

// The source gives up its statement pointer, so its destructor does nothing and the statement is
// released once, by the new object.
SQLite3Query::SQLite3Query(SQLite3Query&& other) noexcept
    : m_pDb(other.m_pDb), m_pStatement(std::exchange(other.m_pStatement, nullptr)), m_bEof(other.m_bEof),
      m_bOwnsStatement(other.m_bOwnsStatement), m_nColumns(other.m_nColumns)
{
}

SQLite3Query::~SQLite3Query()
{
    // An exception leaving a destructor would end the program, so none is let out.
    try {
        Finalize();
    } catch (...) {
    }
}

void SQLite3Query::Finalize()
{
    if (!m_pStatement)
        return;
    // A borrowed statement is only reset: its owner still holds the pointer and will run it again.
    if (m_bOwnsStatement)
        sqlite3_finalize(m_pStatement);
    else
        sqlite3_reset(m_pStatement);
    // The null pointer makes a second call harmless and lets CheckStatement catch later reads.
    m_pStatement = nullptr;
}

void SQLite3Query::CheckStatement() const
{
    if (!m_pStatement)
        throw SQLite3Exception(SQLite3Exception::WrapperError, "Null Virtual Machine pointer");
}

void SQLite3Query::CheckColumn(int column) const
{
    CheckStatement();
    if (m_nColumns < 0)
        m_nColumns = sqlite3_column_count(m_pStatement);
    if (column < 0 || column > m_nColumns - 1)
        throw SQLite3Exception(SQLite3Exception::WrapperError, "Invalid field index requested");
}

// Call it only while Eof is false, because stepping a finished statement again makes SQLite run it
// from the start.
void SQLite3Query::NextRow()
{
    CheckStatement();
    const int rc = sqlite3_step(m_pStatement);
    if (rc == SQLITE_DONE) {
        m_bEof = true;
    } else if (rc != SQLITE_ROW) {
        const QByteArray message = sqlite3_errmsg(m_pDb);
        throw SQLite3Exception(rc, message.constData());
    }
}

int SQLite3Query::NumFields() const
{
    CheckStatement();
    return sqlite3_column_count(m_pStatement);
}

// The comparison is case-sensitive and the first of several equal names wins. A null or unknown
// name throws, so no caller gets a negative index.
int SQLite3Query::FieldIndex(const char* name) const
{
    CheckStatement();
    if (name)
        for (int i = 0; i < sqlite3_column_count(m_pStatement); ++i)
            if (const char* column = sqlite3_column_name(m_pStatement, i); column && std::strcmp(column, name) == 0)
                return i;
    throw SQLite3Exception(SQLite3Exception::WrapperError, "Invalid field name requested");
}

const char* SQLite3Query::FieldName(int column) const
{
    CheckColumn(column);
    return sqlite3_column_name(m_pStatement, column);
}

const char* SQLite3Query::FieldDeclType(int column) const
{
    CheckColumn(column);
    return sqlite3_column_decltype(m_pStatement, column);
}

int SQLite3Query::FieldDataType(int column) const
{
    CheckColumn(column);
    return sqlite3_column_type(m_pStatement, column);
}

bool SQLite3Query::FieldIsNull(int column) const
{
    return FieldDataType(column) == SQLITE_NULL;
}

// The text belongs to SQLite and goes away with the next step or reset, so a caller that needs it
// longer must copy it, as GetStringField does.
const char* SQLite3Query::FieldValue(int column) const
{
    CheckColumn(column);
    return reinterpret_cast<const char*>(sqlite3_column_text(m_pStatement, column));
}

const char* SQLite3Query::FieldValue(const char* name) const
{
    return FieldValue(FieldIndex(name));
}

// The type is asked before the value is read, since SQLite itself would turn NULL into 0.
int SQLite3Query::GetIntField(int column, int nullValue) const
{
    return FieldIsNull(column) ? nullValue : sqlite3_column_int(m_pStatement, column);
}

// There is no substitute value here: NULL reads as 0.
qint64 SQLite3Query::GetInt64Field(int column) const
{
    CheckColumn(column);
    return qint64(sqlite3_column_int64(m_pStatement, column));
}

double SQLite3Query::GetFloatField(int column, double nullValue) const
{
    return FieldIsNull(column) ? nullValue : sqlite3_column_double(m_pStatement, column);
}

QByteArray SQLite3Query::GetStringField(int column, const QByteArray& nullValue) const
{
    const char* text = FieldValue(column);
    // The length is asked after the text, so it counts the bytes of the converted text, and zero
    // bytes inside the field are kept.
    return text ? QByteArray(text, sqlite3_column_bytes(m_pStatement, column)) : nullValue;
}
