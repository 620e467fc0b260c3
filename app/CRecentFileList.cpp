/*
 * Holds the list in memory and copies it from and to the registry store. Add and Remove change
 * only the memory, so WriteList has to follow for a change to last.
 */
#include "app/CRecentFileList.h"

#include "platform/CRegistryStore.h"

#include <QDir>

CRecentFileList::CRecentFileList(int size) : m_nSize(size) {}

QString CRecentFileList::SectionKey()
{
    return CRegistryStore::ProductKey() + QStringLiteral("\\Recent File List");
}

void CRecentFileList::ReadList()
{
    m_files.clear();
    const CRegistryStore& store = CRegistryStore::Global();
    for (int i = 1; i <= m_nSize; ++i) {
        const QString path = store.Read(SectionKey(), QStringLiteral("File%1").arg(i)).value_or(QString());
        // Empty and repeated entries are skipped and the rest close up: a, empty, a, b reads as a,
        // b.
        if (!path.isEmpty() && !m_files.contains(path))
            m_files << path;
    }
}

void CRecentFileList::WriteList() const
{
    CRegistryStore& store = CRegistryStore::Global();
    if (!store.KeyExists(SectionKey()))
        store.CreateKey(SectionKey());
    for (int i = 1; i <= m_nSize; ++i) {
        const QString name = QStringLiteral("File%1").arg(i);
        // Slots beyond the list are removed, or dropped entries would return at the next ReadList.
        if (i <= m_files.size())
            store.Write(SectionKey(), name, m_files[i - 1]);
        else
            store.Remove(SectionKey(), name);
    }
}

void CRecentFileList::Add(const QString& path)
{
    if (path.isEmpty())
        return;
    // Cleaning first lets two spellings match: "x/../b" and "b" become one entry.
    const QString clean = QDir::cleanPath(path);
    m_files.removeAll(clean);
    m_files.prepend(clean);
    while (m_files.size() > m_nSize)
        m_files.removeLast();
}

void CRecentFileList::Remove(int index)
{
    if (index >= 0 && index < m_files.size())
        m_files.removeAt(index);
}
