// Project files as a save writes them: a small working database and rate
// store, without a password and with the password the fuzz target answers.

#include "SeedWriter.h"
#include "document/projectfile/CProjectContainer.h"
#include "document/CProjectPassword.h"
#include "document/projectfile/CSaveFileOps.h"
#include "model/CManager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <utility>

namespace {

// A sound account and transaction of the default period (2010 and 2011),
// then the rows of the seed's kind.
const char* const s_soundRows[] = {
    "insert into accounts values (1, 'Cash', 1, '', '0', 'USD', '', '')",
    "insert into transactions values (1, 'Rent', 5, '', 1, -1, 1, -1, -1, -1, -1, 20100105, 90000, '0')"};

QByteArray Saved(const QString& password, const QString& hint, const char* rows = nullptr)
{
    QTemporaryDir dir;
    const QDir root(dir.path());
    root.mkpath(QStringLiteral("work"));
    const QString database = root.filePath(QStringLiteral("project.db"));
    {
        CManager manager;
        manager.CreateDatabase(database);
        if (rows) {
            for (const char* sound : s_soundRows)
                manager.GetDatabase().Execute(sound);
            manager.GetDatabase().Execute(rows);
        }
    }
    CSaveRequest request;
    request.strProjectPath = root.filePath(QStringLiteral("Plan.tovrin"));
    request.strWorkFolder = root.filePath(QStringLiteral("work"));
    request.strDatabaseSnapshot = database;
    // A rate store's 12-byte header and a few rates.
    request.rateStore = QByteArray(12 + 4 * 8, '\x01');
    request.strDatabaseItem = CProjectContainer::DatabaseItemName(request.strWorkFolder, QStringLiteral("project.db"));
    request.strRateStoreItem = CProjectContainer::RateStoreItemName(request.strWorkFolder, QStringLiteral("rates"));
    request.strPasswordDigest = password.isEmpty() ? QString() : CProjectPassword::PasswordDigest(password);
    request.strHint = hint;
    CSaveFileOps ops;
    if (!CProjectContainer::Write(request, ops).bOk)
        return QByteArray();
    QFile file(request.strProjectPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

CT_FUZZ_SEEDS(ProjectContainer)
{
    out.Add(QStringLiteral("no-password"), Saved(QString(), QString()));
    out.Add(QStringLiteral("password"), Saved(QStringLiteral("fuzz"), QStringLiteral("the usual")));
    // Values no version of the program writes, one kind each, for the open
    // check that reads every column.
    const std::pair<const char*, const char*> kinds[] = {
        {"sound-rows", "update transactions set name = name"},
        {"binary-name", "update transactions set name = x'00ff01'"},
        {"outside-period", "update transactions set startDate = 19990101"},
        {"type-99", "update transactions set type = 99"},
        {"time-999999999", "update transactions set startTime = 999999999"},
        {"repeat-rule-77",
         "insert into repeatRules values (1, 77, -5, 2147483647, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0)"},
        {"note-day-text", "insert into notes values ('day', 'a note')"},
        {"note-day-huge", "insert into notes values (99999999999, 'a note')"},
        {"shopping-text-id", "insert into shoping values ('x', 'Milk', 1, 0, '', '', '', '2', '')"},
        {"rate-1e300", "insert into rates values (1, 47, 1e300, 20100105)"},
        {"price-400-digits",
         "insert into shoping values (1, 'Milk', 1, 0, '', '', '', replace(hex(zeroblob(200)), '0', '9'), '')"},
    };
    for (const auto& [name, rows] : kinds)
        out.Add(QStringLiteral("column-") + QLatin1String(name), Saved(QString(), QString(), rows));
}
