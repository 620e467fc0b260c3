#pragma once

#include "document/CBackupItem.h"

#include <QString>

#include <list>

class CSaveFileOps;
class CSettings;

// The dated copies of project files in the backup folder (remembered value
// "1041"): making a copy when the project is left, listing the copies oldest
// first, and keeping only the newest ones of each project.
class CBackupList
{
public:
    static constexpr const char* kBackupFolderValue = "1041";
    static constexpr const char* kBackupSuffix = ".tovrin.backup";

    // Copies the project file into the backup folder, named after the
    // project and the present moment, then prunes that project's copies.
    // Returns the copy's path, empty when no copy was made (backups off, no
    // path, no backup folder, or the copy failed).
    QString CreateBackup(const QString& projectName, const QString& projectPath);
    // Refills the list from the backup folder and sorts it.
    void Scan();
    // Oldest first by the date and time in the names; equal ones keep their
    // order.
    void Sort();
    // Deletes the oldest copies of the project beyond the configured count.
    // Only files whose names parse as this project's are ever deleted.
    void Prune(const QString& projectName);
    // The backup folder, or empty when the remembered value names no
    // existing folder.
    QString GetBackupFolder() const;
    // The project name of the listed file of exactly that name; empty when
    // none is listed.
    QString GetProjectName(const QString& fileName) const;

    // The file name of a copy of the project made at the given moment.
    static QString MakeBackupFileName(const QString& projectName, int year, int month, int day, int hour, int minute,
                                      int second);

    std::list<CBackupItem> m_items;
    // The application's settings (backup on/off and count); not owned.
    CSettings* m_pSettings = nullptr;
    // The file operations that flush a copy (tests record them); null: the
    // system's. Not owned.
    CSaveFileOps* m_pFileOps = nullptr;
};
