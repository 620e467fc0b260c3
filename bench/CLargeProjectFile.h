#pragma once

// The generator's project written as a project file, packed the way a save
// packs it: what the benchmarks that open a file or start the program open.
#include "bench/CLargeProject.h"
#include "core/CUtilFuncs.h"
#include "document/projectfile/CProjectContainer.h"
#include "document/projectfile/CSaveFileOps.h"
#include "model/CManager.h"

#include <QDir>
#include <QFile>

namespace LargeProjectFile {

// Writes the project file at the path through a database and a rate store
// made in the work folder under the name (both removed afterwards). Stops
// the benchmark when the file cannot be written.
inline void Write(const CLargeProject& book, CUtilFuncs& util, const QString& workFolder, const QByteArray& name,
                  const QString& projectPath)
{
    const QString databasePath = QDir(workFolder).filePath(name + ".db");
    {
        CManager manager;
        manager.SetUtilFuncs(&util);
        book.WriteDatabase(manager, databasePath);
        manager.GetDatabase().Close();
    }
    const QString ratePath = QDir(workFolder).filePath(name + ".rates");
    book.m_rates.SaveCopyTo(ratePath);
    QFile rates(ratePath);
    if (!rates.open(QIODevice::ReadOnly))
        qFatal("cannot read the rate store");
    CSaveRequest request;
    request.strProjectPath = projectPath;
    request.strWorkFolder = workFolder;
    request.strDatabaseSnapshot = databasePath;
    request.rateStore = rates.readAll();
    request.strDatabaseItem = CProjectContainer::DatabaseItemName(workFolder, name + ".db");
    request.strRateStoreItem = CProjectContainer::RateStoreItemName(workFolder, name + ".rates");
    CSaveFileOps ops;
    const CSaveResult result = CProjectContainer::Write(request, ops);
    if (!result.bOk)
        qFatal("cannot write the project file: %s", qPrintable(result.strError));
    QFile::remove(databasePath);
    QFile::remove(ratePath);
}

} // namespace LargeProjectFile
