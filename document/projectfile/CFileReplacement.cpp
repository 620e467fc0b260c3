#include "document/projectfile/CFileReplacement.h"

#include "core/EngineTexts.h"
#include "document/projectfile/CProjectLock.h"
#include "document/projectfile/CSaveFileOps.h"
#include "platform/CRunFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

QString ErrnoText(int nError)
{
    return qt_error_string(nError);
}

// The name of a user or a group (lookup and member say which), or its
// number when it has none.
template <typename TEntry, typename TId>
QString EntryName(TId nId, int (*lookup)(TId, TEntry*, char*, size_t, TEntry**), char* TEntry::*pName)
{
    TEntry entry;
    TEntry* pFound = nullptr;
    char buffer[4096];
    if (lookup(nId, &entry, buffer, sizeof buffer, &pFound) == 0 && pFound)
        return QString::fromLocal8Bit(pFound->*pName);
    return QString::number(nId);
}

QString UserName(uid_t nUid)
{
    return EntryName(nUid, &::getpwuid_r, &passwd::pw_name);
}

QString GroupName(gid_t nGid)
{
    return EntryName(nGid, &::getgrgid_r, &group::gr_name);
}

// The value of an extended attribute of the open file, or nothing.
std::optional<QByteArray> AttributeOf(int nFd, const QByteArray& name)
{
    const ssize_t nSize = ::fgetxattr(nFd, name.constData(), nullptr, 0);
    if (nSize < 0)
        return std::nullopt;
    QByteArray value(nSize, '\0');
    const ssize_t nRead = ::fgetxattr(nFd, name.constData(), value.data(), size_t(value.size()));
    return nRead < 0 ? std::nullopt : std::optional<QByteArray>(value.left(nRead));
}

// Copies every extended attribute of the file at the path (labels, access
// lists, tags other programs keep) onto the open file. The names of those
// the new file lacks afterwards (a full disk, one the system does not let
// this user set, unless the system gave the new file the same value
// itself) go to notKept, with the first failure's errno.
void CopyAttributes(const QString& strFrom, int nFd, CSaveFileOps& ops, QStringList& notKept, int& nFirstError)
{
    const QByteArray from = QFile::encodeName(strFrom);
    const ssize_t nListSize = ::listxattr(from.constData(), nullptr, 0);
    if (nListSize <= 0)
        return;
    QByteArray names(nListSize, '\0');
    const ssize_t nListed = ::listxattr(from.constData(), names.data(), size_t(names.size()));
    if (nListed <= 0)
        return;
    for (const QByteArray& name : names.left(nListed).split('\0')) {
        if (name.isEmpty())
            continue;
        const ssize_t nSize = ::getxattr(from.constData(), name.constData(), nullptr, 0);
        if (nSize < 0)
            continue;
        QByteArray value(nSize, '\0');
        const ssize_t nRead = ::getxattr(from.constData(), name.constData(), value.data(), size_t(value.size()));
        if (nRead < 0)
            continue;
        value.truncate(nRead);
        const int nError = ops.SetAttribute(nFd, name, value);
        if (nError == 0 || AttributeOf(nFd, name) == value)
            continue;
        notKept << QString::fromLocal8Bit(name);
        if (nFirstError == 0)
            nFirstError = nError;
    }
}

QString UniqueSuffix()
{
    return QString::number(QRandomGenerator::global()->generate64(), 16);
}

// Locks the temporary file as the project file is locked, so the lock this
// program holds on the project moves to it without a moment between; -1
// when it cannot be locked.
int LockedCopyOf(const QString& strPath)
{
    const int nFd = ::open(QFile::encodeName(strPath).constData(), O_RDWR | O_CLOEXEC);
    if (nFd >= 0 && !CProjectLock::LockReplacement(nFd)) {
        ::close(nFd);
        return -1;
    }
    return nFd;
}

} // namespace

CFileReplacement::CFileReplacement(const QString& strProjectPath, CSaveFileOps& ops,
                                   std::shared_ptr<CLockHandle> pHandle, CReplacedBehind replacedBehind)
    : m_strProjectPath(strProjectPath), m_ops(ops), m_pHandle(std::move(pHandle)),
      m_replacedBehind(std::move(replacedBehind))
{
}

CFileReplacement::~CFileReplacement()
{
    if (m_nFd >= 0)
        m_ops.Abandon(m_nFd);
    if (!m_strTemp.isEmpty())
        m_ops.Remove(m_strTemp);
    if (m_nLockFd >= 0)
        ::close(m_nLockFd);
}

QString CFileReplacement::Begin()
{
    // A project reached through a symbolic link is saved onto the file the
    // link names, beside it: the link stays a link, and its file (often in
    // a synced or shared folder) gets the change.
    m_strTarget = CProjectLock::ResolvedPath(m_strProjectPath);
    if (::stat(QFile::encodeName(m_strTarget).constData(), &m_old) == 0) {
        if (S_ISDIR(m_old.st_mode))
            return EngineTexts::Get(EngineTexts::TargetIsFolder).arg(m_strTarget);
        m_bOldExists = true;
    }
    // The new file replaces the old one by its name: other names of the old
    // one (hard links) keep what it held, which the user is told.
    if (m_bOldExists && m_old.st_nlink > 1)
        m_notes << EngineTexts::Get(EngineTexts::HardLinkReplaced).arg(m_strProjectPath);

    const QFileInfo target(m_strTarget);
    m_strFolder = target.absolutePath();
    // The name says which run writes it, so a file a killed run left is
    // recognised and removed later; a long project name is shortened so
    // that the name fits the system's limit.
    const QString strTag = CRunFolder::TempFileTag();
    constexpr int kSuffixBytes = 16;
    const QString strBase = QDir(m_strFolder).filePath(
        CProjectLock::FittingName(target.fileName(), int(strTag.size()) + kSuffixBytes) + strTag);
    // A file that replaces another is its owner's alone until it has what
    // the old one had.
    const mode_t nCreateMode = m_bOldExists ? 0600 : 0666;
    int nError = EEXIST;
    for (int nTry = 0; nTry < 16 && nError == EEXIST; ++nTry) {
        m_strTemp = strBase + UniqueSuffix();
        nError = m_ops.CreateNew(m_strTemp, nCreateMode, m_nFd);
    }
    if (nError != 0) {
        m_strTemp.clear();
        m_nFd = -1;
        return EngineTexts::Get(EngineTexts::CannotCreateFileIn).arg(m_strFolder, ErrnoText(nError));
    }
    m_nLockFd = LockedCopyOf(m_strTemp);
    return QString();
}

int CFileReplacement::Write(const char* pData, qint64 nSize)
{
    m_digest.addData(QByteArrayView(pData, nSize));
    return m_ops.Write(m_nFd, pData, nSize);
}

QString CFileReplacement::Place()
{
    int nError = 0;
    if (m_bOldExists) {
        // Its owner and group (a colleague's save in a shared folder must
        // leave the file to its owner and open to its group), its extended
        // attributes and its mode (a read-only file stays read-only). The
        // mode comes last: a change of owner clears the set-id bits. Where
        // the system does not let the file go back to its owner, the group
        // is kept on its own where it can be, and the user is told what the
        // file belongs to now; attributes it could not keep are said too.
        struct stat now;
        if (::fstat(m_nFd, &now) == 0 && (now.st_uid != m_old.st_uid || now.st_gid != m_old.st_gid) &&
            m_ops.SetOwner(m_nFd, m_old.st_uid, m_old.st_gid) != 0) {
            m_ops.SetOwner(m_nFd, uid_t(-1), m_old.st_gid);
            if (::fstat(m_nFd, &now) == 0 && (now.st_uid != m_old.st_uid || now.st_gid != m_old.st_gid))
                m_notes << EngineTexts::Get(EngineTexts::OwnerNotKept)
                               .arg(m_strProjectPath, UserName(m_old.st_uid), GroupName(m_old.st_gid),
                                    UserName(now.st_uid), GroupName(now.st_gid));
        }
        QStringList notKept;
        int nAttributeError = 0;
        CopyAttributes(m_strTarget, m_nFd, m_ops, notKept, nAttributeError);
        if (!notKept.isEmpty())
            m_notes << EngineTexts::Get(EngineTexts::AttributesNotKept)
                           .arg(m_strProjectPath, notKept.join(QStringLiteral(", ")), ErrnoText(nAttributeError));
        if ((nError = m_ops.SetMode(m_nFd, m_old.st_mode & 07777)) != 0)
            return EngineTexts::Get(EngineTexts::CannotSetPermissions).arg(ErrnoText(nError));
    }
    // What this file is, taken from the descriptor that wrote it: after the
    // rename the path may already hold another program's file.
    const CFileStamp written = CFileStamp::OfOpen(m_nLockFd >= 0 ? m_nLockFd : m_nFd);
    const int nFd = m_nFd;
    m_nFd = -1;
    if ((nError = m_ops.SyncAndClose(nFd)) != 0)
        return EngineTexts::Get(EngineTexts::CannotWriteProject).arg(ErrnoText(nError));
    // The last moment before the old file goes: a file another program put
    // there while this save waited or wrote is left to it, and the user is
    // asked (the save runs on a worker; the question is the window's).
    if (m_replacedBehind && m_replacedBehind(m_strTarget, &m_strReplacedWhen)) {
        m_bReplacedBehind = true;
        // Gone before the save says it stopped: the question it brings, and
        // a save the answer starts, must find no file of this one beside it.
        m_ops.Remove(m_strTemp);
        m_strTemp.clear();
        return EngineTexts::Get(EngineTexts::FileReplacedBehind).arg(m_strProjectPath, m_strReplacedWhen);
    }
    if ((nError = m_ops.Rename(m_strTemp, m_strTarget)) != 0)
        return EngineTexts::Get(EngineTexts::CannotReplace).arg(m_strProjectPath, ErrnoText(nError));
    m_strTemp.clear();
    m_written = written;
    // The lock that holds the project moves to the file now in its place.
    if (m_pHandle && m_pHandle->pLock && m_nLockFd >= 0 && m_pHandle->pLock->Adopt(m_nLockFd, m_strTarget))
        m_nLockFd = -1;
    // Until the folder is on the disk, a power cut brings the old file back
    // under the project's name: a folder that cannot be flushed is a save
    // not done, reported like a file that cannot be.
    if ((nError = m_ops.SyncFolder(m_strFolder)) != 0)
        return EngineTexts::Get(EngineTexts::CannotWriteProject).arg(ErrnoText(nError));
    return QString();
}
