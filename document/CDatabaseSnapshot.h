#pragma once

#include <QString>

#include <memory>

struct sqlite3;

// A copy of the working database as it stood at one moment, for a save.
//
// The database is kept in write-ahead-log mode, so a second connection in a
// read transaction keeps seeing the state of the moment it began, while the
// first connection goes on writing. Beginning one costs the user-interface
// thread an open and a read of the first page; the save worker then copies
// the pages through it. The copy is an ordinary database in rollback-journal
// mode, which is what the project file's readers expect.
class CDatabaseSnapshot
{
public:
    // Begins a read of the database at the path through a connection of its
    // own. Null when the database is not in write-ahead-log mode or cannot
    // be read that way; the caller then copies it at once with Copy.
    static std::unique_ptr<CDatabaseSnapshot> Begin(const QString& path, QString& error);
    ~CDatabaseSnapshot();
    CDatabaseSnapshot(const CDatabaseSnapshot&) = delete;
    CDatabaseSnapshot& operator=(const CDatabaseSnapshot&) = delete;

    // Writes the state of the moment Begin ran to a new database at the
    // path and ends the read. On failure the target is removed.
    bool CopyTo(const QString& target, QString& error);

    // Copies what the connection sees now to a new database at the path, in
    // rollback-journal mode. On failure the target is removed.
    static bool Copy(sqlite3* pSource, const QString& target, QString& error);

    // Puts the connection's database into write-ahead-log mode when it is
    // outside every transaction. True when the database is in that mode.
    static bool UseWriteAheadLog(sqlite3* pDb);

private:
    explicit CDatabaseSnapshot(sqlite3* pDb) : m_pDb(pDb) {}
    void End();

    sqlite3* m_pDb = nullptr;
};
