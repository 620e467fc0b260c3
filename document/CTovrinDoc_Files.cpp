// Where the open project's files live: the working files in the work folder,
// the shipped rate store, the projects folder and the project path.

#include "document/CTovrinDoc.h"

#include "core/CCvMd5.h"
#include "core/CUtilFuncs.h"
#include "model/CProject.h"
#include "platform/CRegistryStore.h"
#include "platform/CRunFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

namespace {
const char s_projectsFolderValue[] = "1009";
} // namespace

QString CTovrinDoc::GetProjectsFolder() const
{
    return m_pUtilFuncs->RegReadString(true, CRegistryStore::ProductKey(), QString::fromLatin1(s_projectsFolderValue));
}

QString CTovrinDoc::DefaultProjectPath() const
{
    const QString folder = GetProjectsFolder();
    if (folder.isEmpty())
        return QString();
    return QDir(folder).filePath(m_pProject->m_strName + QLatin1String(kProjectExtension));
}

QString CTovrinDoc::WorkFolderPath() const
{
    return WorkFolderPath(*m_pUtilFuncs);
}

QString CTovrinDoc::WorkFolderPath(CUtilFuncs& utilFuncs)
{
    // Each run has a folder of its own, so what a killed run leaves behind
    // can be told apart from what a running one uses.
    const QString run = CRunFolder::PathIn(utilFuncs.GetSpecialFolder(3));
    if (run.isEmpty())
        return QString();
    return QDir(run).filePath(QLatin1String(kWorkFolderName));
}

QString CTovrinDoc::GetWorkFolder() const
{
    const QString folder = WorkFolderPath();
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return QString();
    return folder;
}

QString CTovrinDoc::ShippedRateStorePath() const
{
    if (m_strInstallFolder.isEmpty())
        return QString();
    return QDir(m_strInstallFolder).filePath(QLatin1String(kShippedRateStore));
}

bool CTovrinDoc::IsInWorkFolder(const QString& path) const
{
    const QString folder = WorkFolderPath();
    return !path.isEmpty() && !folder.isEmpty() &&
           QFileInfo(path).absolutePath() == QFileInfo(folder).absoluteFilePath();
}

// The digest of the moment and a random number, so that two instances that
// start in the same second still name their working files apart.
QString CTovrinDoc::MakeWorkName(const CTime& now) const
{
    const QString stamp = QString::number(now.GetYear()) + QString::number(now.GetMonth()) +
                          QString::number(now.GetDay()) + QString::number(now.GetHour()) +
                          QString::number(now.GetMinute()) + QString::number(now.GetSecond()) +
                          QString::number(QRandomGenerator::global()->generate());
    CCvMd5 md5;
    return md5.GetHash(stamp) + QStringLiteral(".rts");
}

void CTovrinDoc::SetPositionAndToday(const CTime& now)
{
    m_nYear = m_nTodayYear = now.GetYear();
    m_nMonth = m_nTodayMonth = now.GetMonth();
    m_nDay = m_nTodayDay = now.GetDay();
}
