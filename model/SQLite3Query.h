#pragma once

#include <QByteArray>

struct sqlite3;
struct sqlite3_stmt;

// A step-wise result over a prepared statement. It owns the statement when it
// was made from one that it finalises, and only resets it otherwise.
class SQLite3Query
{
public:
    SQLite3Query(sqlite3* db, sqlite3_stmt* statement, bool eof, bool ownsStatement);
    SQLite3Query(SQLite3Query&& other) noexcept;
    SQLite3Query& operator=(SQLite3Query&&) = delete;
    SQLite3Query(const SQLite3Query&) = delete;
    SQLite3Query& operator=(const SQLite3Query&) = delete;
    virtual ~SQLite3Query();

    bool Eof() const { return m_bEof; }
    void NextRow();

    int NumFields() const;
    int FieldIndex(const char* name) const;
    const char* FieldName(int column) const;
    const char* FieldDeclType(int column) const;
    int FieldDataType(int column) const;
    bool FieldIsNull(int column) const;

    // Null for SQL NULL.
    const char* FieldValue(int column) const;
    const char* FieldValue(const char* name) const;
    int GetIntField(int column, int nullValue = 0) const;
    // The field as a 64-bit integer, as SQLite converts it.
    qint64 GetInt64Field(int column) const;
    double GetFloatField(int column, double nullValue = 0.0) const;
    QByteArray GetStringField(int column, const QByteArray& nullValue = QByteArray()) const;

    void Finalize();

private:
    void CheckStatement() const;
    void CheckColumn(int column) const;

    sqlite3* m_pDb;
    sqlite3_stmt* m_pStatement;
    bool m_bEof;
    bool m_bOwnsStatement;
    // The statement's number of result columns, which never changes; asked
    // once, since every field read checks against it.
    mutable int m_nColumns = -1;
};
