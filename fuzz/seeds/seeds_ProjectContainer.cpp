// Project files as a save writes them: a small working database and rate
// store, without a password and with the password the fuzz target answers.

#include "SeedWriter.h"
#include "document/CProjectContainer.h"
#include "document/CProjectPassword.h"
#include "document/CSaveFileOps.h"
#include "model/CManager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QByteArray Saved(const QString& password, const QString& hint)
{
    QTemporaryDir dir;
    const QDir root(dir.path());
    root.mkpath(QStringLiteral("work"));
    const QString database = root.filePath(QStringLiteral("project.db"));
    {
        CManager manager;
        manager.CreateDatabase(database);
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
}
