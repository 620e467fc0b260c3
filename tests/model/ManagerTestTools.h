#pragma once

#include "ProjectDump.h"
#include "model/CManager.h"

#include <QStringList>

#include <sqlite3.h>

// Rows of a query joined by "|", NULL shown as "NULL": the table dumps the
// edit tests compare.
using ProjectDump::Rows;

// Records every statement the connection runs, with its bound values
// written in, for as long as it lives.
class CStatementLog
{
public:
    explicit CStatementLog(CManager& manager) : m_pDb(manager.GetDatabase().Handle())
    {
        sqlite3_trace_v2(m_pDb, SQLITE_TRACE_STMT, &CStatementLog::Trace, this);
    }
    ~CStatementLog() { sqlite3_trace_v2(m_pDb, 0, nullptr, nullptr); }
    CStatementLog(const CStatementLog&) = delete;
    CStatementLog& operator=(const CStatementLog&) = delete;

    // The statements that change something: transaction brackets left out.
    QStringList Changes() const
    {
        QStringList changes;
        for (const QString& s : m_statements)
            if (!s.startsWith("begin") && !s.startsWith("commit") && !s.startsWith("rollback") &&
                !s.startsWith("savepoint") && !s.startsWith("release") && !s.startsWith("select"))
                changes << s;
        return changes;
    }
    const QStringList& All() const { return m_statements; }
    void Clear() { m_statements.clear(); }

private:
    static int Trace(unsigned type, void* context, void* statement, void*)
    {
        if (type != SQLITE_TRACE_STMT)
            return 0;
        auto* self = static_cast<CStatementLog*>(context);
        char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
        self->m_statements << QString::fromUtf8(sql ? sql : "");
        sqlite3_free(sql);
        return 0;
    }

    sqlite3* m_pDb;
    QStringList m_statements;
};
