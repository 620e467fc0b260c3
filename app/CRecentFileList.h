#pragma once

#include <QString>
#include <QStringList>

// The most recently opened projects, newest first, kept in the section
// "Recent File List" of the program's key as "File1" to "FileN".
class CRecentFileList
{
public:
    explicit CRecentFileList(int size);

    void ReadList();
    void WriteList() const;
    // Puts the path first; a path already listed moves up, the oldest
    // entry beyond the size drops out.
    void Add(const QString& path);
    void Remove(int index);
    const QStringList& GetFiles() const { return m_files; }
    int GetSize() const { return m_nSize; }

    static QString SectionKey();

private:
    int m_nSize;
    QStringList m_files;
};
