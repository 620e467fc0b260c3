/*
 * Turns a result code and a text into the message of the exception, with the code's name taken
 * from a table.
 */
#include "model/SQLite3Exception.h"

SQLite3Exception::SQLite3Exception(int code, const char* message) : m_nCode(code)
{
    // Code 5 with the text "database is locked" reads "SQLITE_BUSY[5]: database is locked". A null
    // message leaves the part after the colon empty.
    m_message = QByteArray(CodeName(code)) + '[' + QByteArray::number(code) + "]: " + QByteArray(message ? message : "");
}

const char* SQLite3Exception::CodeName(int code)
{
    // The position in the table is the code itself, so the order must follow SQLite's numbering
    // without gaps.
    static const char* const names[] = {
        "SQLITE_OK",       "SQLITE_ERROR",    "SQLITE_INTERNAL", "SQLITE_PERM",      "SQLITE_ABORT",
        "SQLITE_BUSY",     "SQLITE_LOCKED",   "SQLITE_NOMEM",    "SQLITE_READONLY",  "SQLITE_INTERRUPT",
        "SQLITE_IOERR",    "SQLITE_CORRUPT",  "SQLITE_NOTFOUND", "SQLITE_FULL",      "SQLITE_CANTOPEN",
        "SQLITE_PROTOCOL", "SQLITE_EMPTY",    "SQLITE_SCHEMA",   "SQLITE_TOOBIG",    "SQLITE_CONSTRAINT",
        "SQLITE_MISMATCH", "SQLITE_MISUSE",   "SQLITE_NOLFS",    "SQLITE_AUTH",      "SQLITE_FORMAT",
        "SQLITE_RANGE",
    };
    if (code >= 0 && code < int(sizeof(names) / sizeof(names[0])))
        return names[code];
    switch (code) {
    case 100:
        return "SQLITE_ROW";
    case 101:
        return "SQLITE_DONE";
    case WrapperError:
        return "CPPSQLITE_ERROR";
    default:
        // SQLite's extended codes end up here too; the number in the message still tells them
        // apart.
        return "UNKNOWN_ERROR";
    }
}
