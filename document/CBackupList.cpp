#include "document/CBackupList.h"

#include "core/CLanguage.h"
#include "core/CSettings.h"
#include "core/CUtilFuncs.h"
#include "core/EngineTexts.h"
#include "document/projectfile/CSaveFileOps.h"
#include "platform/CMessageBox.h"
#include "platform/CRegistryStore.h"
#include "platform/CTime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

QString RememberedBackupFolder()
{
    return g_utilFuncs.RegReadString(true, CRegistryStore::ProductKey(),
                                     QString::fromLatin1(CBackupList::kBackupFolderValue));
}

} // namespace

QString CBackupList::MakeBackupFileName(const QString& projectName, int year, int month, int day, int hour, int minute,
                                        int second)
{
    return projectName + QLatin1Char('-') +
           QString::asprintf("%.2d.%.2d.%.4d-%.2d.%.2d.%.2d", month, day, year, hour, minute, second) +
           QLatin1String(kBackupSuffix);
}

QString CBackupList::CreateBackup(const QString& projectName, const QString& projectPath)
{
    if ((m_pSettings && !m_pSettings->backup) || projectPath.isEmpty())
        return QString();
    // An unset folder is never joined into "/name": the copy would land in
    // the root folder.
    if (RememberedBackupFolder().isEmpty()) {
        CMessageBox::Message(EngineTexts::Get(EngineTexts::NoBackupFolder),
                             g_language.GetText(CLanguage::kProductNameText), CMessageBox::IconExclamation);
        return QString();
    }
    const QString folder = GetBackupFolder();
    if (folder.isEmpty())
        return QString();

    const CTime now = CTime::GetCurrentTime();
    const QString target = QDir(folder).filePath(MakeBackupFileName(
        projectName, now.GetYear(), now.GetMonth(), now.GetDay(), now.GetHour(), now.GetMinute(), now.GetSecond()));
    // A failed copy is not reported: the project file itself is untouched.
    // A copy counts once it and its name are on the disk.
    QFile::remove(target);
    CSaveFileOps systemOps;
    CSaveFileOps& ops = m_pFileOps ? *m_pFileOps : systemOps;
    const bool copied = QFile::copy(projectPath, target) && ops.SyncPlaced(target) == 0;
    Prune(projectName);
    return copied && QFileInfo::exists(target) ? target : QString();
}

void CBackupList::Scan()
{
    m_items.clear();
    const QString folder = GetBackupFolder();
    if (folder.isEmpty())
        return;
    // The pattern matches whatever the case of the suffix.
    const QStringList names =
        QDir(folder).entryList({QStringLiteral("*.backup")}, QDir::Files | QDir::Hidden, QDir::Unsorted);
    for (const QString& name : names)
        m_items.emplace_back(name);
    Sort();
}

void CBackupList::Sort()
{
    std::vector<CBackupItem> items(m_items.begin(), m_items.end());
    std::stable_sort(items.begin(), items.end(), [](const CBackupItem& a, const CBackupItem& b) {
        if (a.m_date.GetPacked() != b.m_date.GetPacked())
            return a.m_date.GetPacked() < b.m_date.GetPacked();
        return a.m_time.GetPacked() < b.m_time.GetPacked();
    });
    m_items.assign(items.begin(), items.end());
}

void CBackupList::Prune(const QString& projectName)
{
    const QString folder = GetBackupFolder();
    Scan();
    // Only names that follow the pattern whole count: an unparsed name has
    // an empty project name, so with an empty name every foreign "*.backup"
    // file of the folder would be counted and deleted.
    if (folder.isEmpty() || projectName.isEmpty())
        return;
    const int keep = m_pSettings ? m_pSettings->backupCount : 30;
    int count = 0;
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
        if (!it->m_bStampRead || it->m_projectName != projectName)
            continue;
        if (++count > keep)
            QFile::remove(QDir(folder).filePath(it->m_fileName));
    }
}

QString CBackupList::GetBackupFolder() const
{
    const QString folder = RememberedBackupFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return QString();
    return folder;
}

QString CBackupList::GetProjectName(const QString& fileName) const
{
    for (const CBackupItem& item : m_items)
        if (item.m_fileName == fileName)
            return item.m_projectName;
    return QString();
}
