#include "document/CDatabaseSnapshot.h"

#include "core/EngineTexts.h"

#include <QByteArray>
#include <QFile>

#include <sqlite3.h>

namespace {

// The one text a statement answers with, or an empty text.
QByteArray Answer(sqlite3* pDb, const char* sql)
{
    QByteArray answer;
    sqlite3_stmt* pStatement = nullptr;
    if (sqlite3_prepare_v2(pDb, sql, -1, &pStatement, nullptr) == SQLITE_OK &&
        sqlite3_step(pStatement) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(pStatement, 0);
        answer = QByteArray(text ? reinterpret_cast<const char*>(text) : "");
    }
    sqlite3_finalize(pStatement);
    return answer;
}

// True when the database file's header asks for write-ahead-log mode (its
// read and write versions both 2).
bool InWriteAheadLogMode(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(20);
    return header.size() == 20 && header.startsWith("SQLite format 3") && header.at(18) == 2 && header.at(19) == 2;
}

QString ErrorOf(sqlite3* pDb, int rc)
{
    return QString::fromUtf8(pDb ? sqlite3_errmsg(pDb) : sqlite3_errstr(rc));
}

} // namespace

bool CDatabaseSnapshot::UseWriteAheadLog(sqlite3* pDb)
{
    if (!pDb)
        return false;
    if (Answer(pDb, "PRAGMA journal_mode") == "wal")
        return true;
    // The mode cannot change inside a transaction.
    if (!sqlite3_get_autocommit(pDb))
        return false;
    return Answer(pDb, "PRAGMA journal_mode=WAL") == "wal";
}

std::unique_ptr<CDatabaseSnapshot> CDatabaseSnapshot::Begin(const QString& path, QString& error)
{
    sqlite3* pDb = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &pDb, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        error = ErrorOf(pDb, rc);
        sqlite3_close(pDb);
        return nullptr;
    }
    std::unique_ptr<CDatabaseSnapshot> snapshot(new CDatabaseSnapshot(pDb));
    // The read transaction starts with the first read inside it; from then
    // on the connection sees nothing the other one commits. The schema
    // version is read from the first page alone: asking for anything the
    // schema names (the journal mode among them) would have this thread
    // parse the whole schema, which the save worker's copy does not need.
    if (sqlite3_exec(pDb, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK ||
        Answer(pDb, "PRAGMA schema_version").isEmpty()) {
        error = EngineTexts::Get(EngineTexts::SnapshotWhileWritten);
        return nullptr;
    }
    // A reader outside write-ahead-log mode would hold a lock that keeps the
    // other connection from committing until the save is done; the mode
    // stands in the file's header, which every connection follows.
    if (!InWriteAheadLogMode(path)) {
        error = EngineTexts::Get(EngineTexts::SnapshotWhileWritten);
        return nullptr;
    }
    return snapshot;
}

CDatabaseSnapshot::~CDatabaseSnapshot()
{
    End();
}

void CDatabaseSnapshot::End()
{
    if (m_pDb)
        sqlite3_close_v2(m_pDb);
    m_pDb = nullptr;
}

bool CDatabaseSnapshot::CopyTo(const QString& target, QString& error)
{
    if (!m_pDb) {
        error = EngineTexts::Get(EngineTexts::SnapshotEnded);
        return false;
    }
    const bool bOk = Copy(m_pDb, target, error);
    End();
    return bOk;
}

bool CDatabaseSnapshot::Copy(sqlite3* pSource, const QString& target, QString& error)
{
    sqlite3* pTarget = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(target).constData(), &pTarget,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // The copy is read into the project file, which the save syncs before it
    // takes the project's place: the copy itself never waits for the disk.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(pTarget, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup* pBackup = sqlite3_backup_init(pTarget, "main", pSource, "main");
        if (pBackup) {
            rc = sqlite3_backup_step(pBackup, -1);
            const int finish = sqlite3_backup_finish(pBackup);
            rc = rc == SQLITE_DONE ? finish : rc;
        } else {
            rc = sqlite3_errcode(pTarget);
        }
    }
    if (rc != SQLITE_OK)
        error = ErrorOf(pTarget, rc);
    // The pages carry the source's journal mode; the copy goes into the
    // project file, whose readers open it without a log beside it.
    if (rc == SQLITE_OK && Answer(pTarget, "PRAGMA journal_mode=DELETE") != "delete") {
        rc = SQLITE_ERROR;
        error = EngineTexts::Get(EngineTexts::CopyKeepsWriteAheadLog);
    }
    if (sqlite3_close(pTarget) != SQLITE_OK && rc == SQLITE_OK) {
        rc = SQLITE_ERROR;
        error = EngineTexts::Get(EngineTexts::CannotCloseDatabaseCopy);
    }
    if (rc != SQLITE_OK) {
        QFile::remove(target);
        QFile::remove(target + QLatin1String("-wal"));
        QFile::remove(target + QLatin1String("-shm"));
    }
    return rc == SQLITE_OK;
}
