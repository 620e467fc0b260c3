/*
 * Reads a project file in the background so that a later open can take the finished result. Start
 * makes the staging folder and launches the read; Take waits for it and hands the folder over only
 * if the result still fits the file. Until then the object owns the folder and its destructor
 * removes it.
 */
#include "document/projectfile/CEarlyUnpack.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <chrono>

namespace {

// A file's size and the time of its last change, which tell whether it
// changed.
std::pair<qint64, qint64> FileStamp(const QString& strPath)
{
    const QFileInfo info(strPath);
    return {info.size(), info.lastModified().toMSecsSinceEpoch()};
}

} // namespace

QString CEarlyUnpack::NewStagingFolder(const QString& strWorkFolder)
{
    if (strWorkFolder.isEmpty())
        return QString();
    const QString staging =
        QDir(strWorkFolder)
            .filePath(QStringLiteral(".open-") + QString::number(QRandomGenerator::global()->generate64(), 16));
    return QDir().mkpath(staging) ? staging : QString();
}

std::shared_ptr<CEarlyUnpack> CEarlyUnpack::Start(const QString& strPath, const QString& strWorkFolder)
{
    if (strPath.isEmpty() || !QFileInfo(strPath).isFile())
        return nullptr;
    const QString staging = NewStagingFolder(strWorkFolder);
    if (staging.isEmpty())
        return nullptr;
    return std::shared_ptr<CEarlyUnpack>(new CEarlyUnpack(strPath, staging));
}

// The stamp is taken before the read starts, as m_stamp is declared before m_read; a change made
// during the read therefore shows up in Take.
CEarlyUnpack::CEarlyUnpack(const QString& strPath, const QString& strStaging)
    : m_strPath(strPath), m_strStaging(strStaging), m_stamp(FileStamp(strPath)),
      m_read(std::async(std::launch::async, [strPath, strStaging] {
          return CProjectContainer::Read(strPath, strStaging, CPasswordPrompt());
      }))
{
}

CEarlyUnpack::~CEarlyUnpack()
{
    // The read may still be writing into the staging folder, so it must end before the folder is
    // removed. After Take the future is no longer valid and there is nothing to wait for.
    if (m_read.valid())
        m_read.wait();
    if (!m_bTaken)
        QDir(m_strStaging).removeRecursively();
}

bool CEarlyUnpack::IsRunning() const
{
    return !m_bTaken && m_read.valid() && m_read.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

bool CEarlyUnpack::Take(const QString& strPath, CReadResult& read, QString& strStaging)
{
    // get empties the future, so Take can be called only once, even when it returns false.
    const CReadResult result = m_read.get();
    if (strPath != m_strPath || result.status != CReadResult::Ok || FileStamp(strPath) != m_stamp)
        return false;
    m_bTaken = true;
    read = result;
    strStaging = m_strStaging;
    return true;
}
