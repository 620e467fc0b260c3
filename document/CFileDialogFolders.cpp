/*
 * Chooses where a file dialog opens and keeps the folder of the last chosen file for each kind.
 * Remember writes the per-user value that StartFolder later tries first for the same kind. Stored
 * folders are checked against the disk when read, so one that has gone is passed over and stays
 * stored until the next Remember. StartPath builds on the folder in the request and does not read
 * those values itself.
 */
#include "document/CFileDialogFolders.h"

#include "core/CUtilFuncs.h"
#include "document/DialogTypes.h"
#include "platform/CRegistryStore.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The per-user values that keep the last folder of each kind.
const char* const s_lastFolderValues[] = {"LastProjectFolder", "LastReportFolder", "LastExchangeFolder"};

// The kind is the table's index, so the table must keep the enum's order: Reports is 1 and gives
// LastReportFolder.
QString LastFolderValue(CFileDialogFolders::Kind kind)
{
    return QString::fromLatin1(s_lastFolderValues[kind]);
}

bool IsUsableFolder(const QString& folder)
{
    return !folder.isEmpty() && QDir::isAbsolutePath(folder) && QFileInfo(folder).isDir();
}

} // namespace

QString CFileDialogFolders::DocumentsFolder(CUtilFuncs& utilFuncs)
{
    const QString documents = utilFuncs.GetSpecialFolder(1);
    return IsUsableFolder(documents) ? QDir::cleanPath(documents) : QDir::homePath();
}

QString CFileDialogFolders::StartFolder(CUtilFuncs& utilFuncs, Kind kind, const QString& usual)
{
    const QString last = utilFuncs.RegReadString(true, CRegistryStore::ProductKey(), LastFolderValue(kind));
    for (const QString& folder : {last, usual}) {
        if (IsUsableFolder(folder))
            return QDir::cleanPath(folder);
    }
    return DocumentsFolder(utilFuncs);
}

void CFileDialogFolders::Remember(CUtilFuncs& utilFuncs, Kind kind, const QString& chosenPath)
{
    if (chosenPath.isEmpty() || !QDir::isAbsolutePath(chosenPath))
        return;
    // absolutePath() drops the last part: /data/in/a.csv stores /data/in.
    utilFuncs.RegWriteString(true, CRegistryStore::ProductKey(), LastFolderValue(kind),
                             QFileInfo(chosenPath).absolutePath());
}

QString CFileDialogFolders::StartPath(CUtilFuncs& utilFuncs, const CFileDialogRequest& request)
{
    QString folder = request.strStartFolder;
    if (!QDir::isAbsolutePath(folder))
        folder = DocumentsFolder(utilFuncs);
    // A proposal with wild cards ("*.tovrin") only names the kind of file.
    const QString proposed = request.strProposedPath;
    if (proposed.isEmpty() || proposed.contains(u'*'))
        return folder;
    if (QDir::isAbsolutePath(proposed))
        return proposed;
    return QDir(folder).filePath(proposed);
}
