#include "document/CProjectContainer.h"

#include "core/Bounds.h"
#include "core/CCvMd5.h"
#include "core/EngineTexts.h"
#include "document/CProjectLock.h"
#include "document/CProjectPassword.h"
#include "document/CSaveFileOps.h"
#include "model/CRateManager.h"
#include "platform/CRunFolder.h"
#include "platform/CZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>
#include <QtEndian>

#include <cerrno>
#include <cstdio>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {
QString ErrnoText(int nError)
{
    return qt_error_string(nError);
}

QString UniqueSuffix()
{
    return QString::number(QRandomGenerator::global()->generate64(), 16);
}

quint32 Le32At(const QByteArray& bytes, qsizetype nPos)
{
    quint32 nValue = 0;
    for (int i = 3; i >= 0; --i)
        nValue = (nValue << 8) | uchar(bytes.at(nPos + i));
    return nValue;
}

void AppendLe32(QByteArray& bytes, quint32 nValue)
{
    char buffer[4];
    qToLittleEndian(nValue, buffer);
    bytes.append(buffer, 4);
}

QByteArray ContainerHead(quint32 nZipLength, const QString& strHeaderText)
{
    QByteArray head(CProjectContainer::kMarker, CProjectContainer::kMarkerSize);
    AppendLe32(head, nZipLength);
    AppendLe32(head, quint32(strHeaderText.size()));
    for (const QChar unit : strHeaderText) {
        char buffer[2];
        qToLittleEndian(quint16(unit.unicode()), buffer);
        head.append(buffer, 2);
    }
    return head;
}

// Removes the temporary files of one save on every way out.
class CTempFiles
{
public:
    explicit CTempFiles(CSaveFileOps& ops) : m_ops(ops) {}
    ~CTempFiles()
    {
        if (m_nFd >= 0)
            m_ops.Abandon(m_nFd);
        if (!m_strContainer.isEmpty())
            m_ops.Remove(m_strContainer);
        if (!m_strZipPart.isEmpty())
            QFile::remove(m_strZipPart);
    }
    CSaveFileOps& m_ops;
    QString m_strZipPart;
    QString m_strContainer;
    int m_nFd = -1;
};

bool IsPlainItemName(const QString& strName)
{
    return !strName.isEmpty() && CZipArchive::SafeItemName(strName) == strName;
}

// Builds the zip part: the database copy as item 0, the rate store as item 1.
bool WriteZipPart(const CSaveRequest& request, const QString& strZipPath, QString& strError)
{
    CZipArchive zip;
    zip.SetCompressionLevel(CProjectContainer::kCompressionLevel);
    const bool bOk = zip.CreateZip(strZipPath, CProjectPassword::ZipPassword(request.strPasswordDigest)) &&
                     zip.ZipAdd(request.strDatabaseItem, request.strDatabaseSnapshot) &&
                     zip.ZipAddBuffer(request.strRateStoreItem, request.rateStore) && zip.CloseZipZ();
    if (!bOk)
        strError = EngineTexts::Get(EngineTexts::ZipPartNotBuilt).arg(zip.GetLastError());
    return bOk;
}

bool CacheFits(const CZipPartCache& cache, const CSaveRequest& request)
{
    return !cache.strPath.isEmpty() && QFileInfo::exists(cache.strPath) &&
           cache.strPasswordDigest == request.strPasswordDigest && cache.strDatabaseItem == request.strDatabaseItem &&
           cache.strRateStoreItem == request.strRateStoreItem && cache.rateStore == request.rateStore;
}

// The kept zip part with its database item packed again from the snapshot;
// the rate store item is copied as it is.
bool UpdateZipPart(const CSaveRequest& request, const QString& strZipPath)
{
    CZipArchive zip;
    zip.SetCompressionLevel(CProjectContainer::kCompressionLevel);
    return zip.OpenZipForUpdate(strZipPath, CProjectPassword::ZipPassword(request.strPasswordDigest)) &&
           zip.GetItemCount() == 2 && zip.ZipReplace(0, request.strDatabaseSnapshot) && zip.CloseZipZ();
}

// Builds the zip part at the cache's path, from the part kept there when it
// fits the request, and records what it holds. On failure nothing is kept.
bool WriteCachedZipPart(const CSaveRequest& request, CZipPartCache& cache, QString& strError)
{
    const bool bFits = CacheFits(cache, request);
    const QString strPath = cache.strPath;
    cache = CZipPartCache();
    cache.strPath = strPath;
    if (!(bFits && UpdateZipPart(request, strPath)) && !WriteZipPart(request, strPath, strError)) {
        QFile::remove(strPath);
        return false;
    }
    cache.rateStore = request.rateStore;
    cache.strPasswordDigest = request.strPasswordDigest;
    cache.strDatabaseItem = request.strDatabaseItem;
    cache.strRateStoreItem = request.strRateStoreItem;
    return true;
}

// The project file a save replaces, as it is before the save.
struct CTargetFile
{
    bool bExists = false;
    struct stat st = {};
};

bool StatTarget(const QString& strProjectPath, CTargetFile& target, QString& strError)
{
    if (::stat(QFile::encodeName(strProjectPath).constData(), &target.st) != 0)
        return true; // a missing project is created; other faults show when the folder is used
    if (S_ISDIR(target.st.st_mode)) {
        strError = EngineTexts::Get(EngineTexts::TargetIsFolder).arg(strProjectPath);
        return false;
    }
    target.bExists = true;
    return true;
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

// Copies every extended attribute of the file at the path (labels, access
// lists, tags other programs keep) onto the open file. One the system does
// not let this user set is left out.
void CopyAttributes(const QString& strFrom, int nFd)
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
        if (nRead >= 0)
            ::fsetxattr(nFd, name.constData(), value.constData(), size_t(nRead), 0);
    }
}

// Gives the new file what the one it replaces had: its owner and group (a
// colleague's save in a shared folder must leave the file to its owner
// and open to its group), its extended attributes and its mode (a
// read-only file stays read-only). The mode comes last: a change of owner
// clears the set-id bits. Where the system does not let the file go back
// to its owner, the group is kept on its own where it can be, and strNote
// says what the file belongs to now.
int KeepWhatTheFileHad(const CTargetFile& old, const QString& strOldPath, const QString& strProjectPath, int nFd,
                       CSaveFileOps& ops, QString& strNote)
{
    struct stat now;
    if (::fstat(nFd, &now) == 0 && (now.st_uid != old.st.st_uid || now.st_gid != old.st.st_gid) &&
        ops.SetOwner(nFd, old.st.st_uid, old.st.st_gid) != 0) {
        ops.SetOwner(nFd, uid_t(-1), old.st.st_gid);
        if (::fstat(nFd, &now) == 0 && (now.st_uid != old.st.st_uid || now.st_gid != old.st.st_gid))
            strNote = EngineTexts::Get(EngineTexts::OwnerNotKept)
                          .arg(strProjectPath, UserName(old.st.st_uid), GroupName(old.st.st_gid), UserName(now.st_uid),
                               GroupName(now.st_gid));
    }
    CopyAttributes(strOldPath, nFd);
    return ops.SetMode(nFd, old.st.st_mode & 07777);
}
// What the item at the position holds, for messages.
QString ItemWord(int nItem)
{
    return nItem == 0 ? QStringLiteral("database") : QStringLiteral("rate store");
}

// The sizes the archive states for its two items, checked before a byte is
// unpacked: a small file that inflates to gigabytes would otherwise fill
// the temporary folder (and then the memory of the load). The rate store
// has one size; the database may grow to the bound that is worth opening.
// An item that holds more than it states is stopped while it unpacks.
QString ItemSizeDamage(const qint64 (&sizes)[2], const QString& strWorkFolder)
{
    const qint64 bounds[2] = {Bounds::kMaxDatabaseBytes, CRateManager::FileBytes};
    for (int i = 0; i < 2; ++i) {
        if (sizes[i] < 0 || sizes[i] > bounds[i])
            return EngineTexts::Get(EngineTexts::ItemTooLarge)
                .arg(ItemWord(i), sizes[i] < 0 ? QStringLiteral("?") : QString::number(sizes[i]))
                .arg(bounds[i]);
    }
    // A folder without room for both is told at once, not after minutes of
    // writing.
    struct statvfs fs;
    if (::statvfs(QFile::encodeName(strWorkFolder).constData(), &fs) == 0) {
        const qint64 nFree = qint64(fs.f_bavail) * qint64(fs.f_frsize);
        if (sizes[0] + sizes[1] > nFree)
            return EngineTexts::Get(EngineTexts::NoRoomToUnpack)
                .arg(QString::number(sizes[0] + sizes[1]), strWorkFolder, QString::number(nFree));
    }
    return QString();
}
} // namespace

QString CProjectContainer::DatabaseItemName(const QString& strWorkFolder, const QString& strDatabaseFileName)
{
    CCvMd5 md5;
    return md5.GetHash(QDir(strWorkFolder).filePath(strDatabaseFileName)) + QLatin1Char('d');
}

QString CProjectContainer::RateStoreItemName(const QString& strWorkFolder, const QString& strRateStoreFileName)
{
    CCvMd5 md5;
    return md5.GetHash(QDir(strWorkFolder).filePath(strRateStoreFileName) + QLatin1Char('r')) + QLatin1Char('z');
}

CSaveResult CProjectContainer::Write(const CSaveRequest& request, CSaveFileOps& ops, CZipPartCache* pCache)
{
    CSaveResult result;
    result.strProjectPath = request.strProjectPath;
    auto fail = [&result](const QString& strError) {
        result.bOk = false;
        result.strError = strError;
        result.strNote.clear();
        return result;
    };
    if (request.strProjectPath.isEmpty())
        return fail(EngineTexts::Get(EngineTexts::NoProjectPath));
    if (request.strWorkFolder.isEmpty())
        return fail(EngineTexts::Get(EngineTexts::NoWorkFolderShort));
    if (!IsPlainItemName(request.strDatabaseItem) || !IsPlainItemName(request.strRateStoreItem) ||
        request.strDatabaseItem == request.strRateStoreItem)
        return fail(EngineTexts::Get(EngineTexts::InvalidItemNames));

    // A project reached through a symbolic link is saved onto the file the
    // link names, beside it: the link stays a link, and its file (often in
    // a synced or shared folder) gets the change.
    const QString strTargetPath = CProjectLock::ResolvedPath(request.strProjectPath);
    CTargetFile old;
    QString strError;
    if (!StatTarget(strTargetPath, old, strError))
        return fail(strError);
    // The new file replaces the old one by its name: other names of the old
    // one (hard links) keep what it held, which the user is told.
    QStringList notes;
    if (old.bExists && old.st.st_nlink > 1)
        notes << EngineTexts::Get(EngineTexts::HardLinkReplaced).arg(request.strProjectPath);

    CTempFiles temp(ops);
    QString strZipPath;
    if (pCache && !pCache->strPath.isEmpty()) {
        strZipPath = pCache->strPath;
        if (!WriteCachedZipPart(request, *pCache, strError))
            return fail(strError);
    } else {
        temp.m_strZipPart = QDir(request.strWorkFolder).filePath(request.strRateStoreItem + QLatin1String(".~tmp"));
        strZipPath = temp.m_strZipPart;
        if (!WriteZipPart(request, strZipPath, strError))
            return fail(strError);
    }

    QFile zipPart(strZipPath);
    if (!zipPart.open(QIODevice::ReadOnly))
        return fail(EngineTexts::Get(EngineTexts::CannotReadZipPart).arg(zipPart.errorString()));
    const qint64 nZipSize = zipPart.size();
    if (nZipSize <= 0 || nZipSize > qint64(0xFFFFFFFFu))
        return fail(EngineTexts::Get(EngineTexts::ZipPartSizeMismatch).arg(nZipSize));

    const QFileInfo target(strTargetPath);
    const QString strFolder = target.absolutePath();
    // The name says which run writes it, so a file a killed run left is
    // recognised and removed later; a long project name is shortened so
    // that the name fits the system's limit.
    const QString strTag = CRunFolder::TempFileTag();
    constexpr int kSuffixBytes = 16;
    const QString strBase = QDir(strFolder).filePath(
        CProjectLock::FittingName(target.fileName(), int(strTag.size()) + kSuffixBytes) + strTag);
    // A file that replaces another is its owner's alone until it has what
    // the old one had.
    const mode_t nCreateMode = old.bExists ? 0600 : 0666;
    int nError = EEXIST;
    for (int nTry = 0; nTry < 16 && nError == EEXIST; ++nTry) {
        temp.m_strContainer = strBase + UniqueSuffix();
        nError = ops.CreateNew(temp.m_strContainer, nCreateMode, temp.m_nFd);
    }
    if (nError != 0) {
        temp.m_strContainer.clear();
        temp.m_nFd = -1;
        return fail(EngineTexts::Get(EngineTexts::CannotCreateFileIn).arg(strFolder, ErrnoText(nError)));
    }
    // Locked before it takes the project's name, so the lock this program
    // holds on the project file moves to it without a moment between.
    CReplacementLock replacementLock(temp.m_strContainer);

    const QString strHeaderText = CProjectPassword::PasswordCheck(request.strPasswordDigest) + request.strHint;
    const QByteArray head = ContainerHead(quint32(nZipSize), strHeaderText);
    if ((nError = ops.Write(temp.m_nFd, head.constData(), head.size())) != 0)
        return fail(EngineTexts::Get(EngineTexts::CannotWriteProject).arg(ErrnoText(nError)));
    QByteArray buffer(kChunk, Qt::Uninitialized);
    qint64 nCopied = 0;
    while (nCopied < nZipSize) {
        const qint64 nRead = zipPart.read(buffer.data(), std::min(kChunk, nZipSize - nCopied));
        if (nRead <= 0)
            return fail(EngineTexts::Get(EngineTexts::CannotReadZipPart).arg(zipPart.errorString()));
        if ((nError = ops.Write(temp.m_nFd, buffer.constData(), nRead)) != 0)
            return fail(EngineTexts::Get(EngineTexts::CannotWriteProject).arg(ErrnoText(nError)));
        nCopied += nRead;
    }
    zipPart.close();
    QString strOwnerNote;
    if (old.bExists &&
        (nError = KeepWhatTheFileHad(old, strTargetPath, request.strProjectPath, temp.m_nFd, ops, strOwnerNote)) != 0)
        return fail(EngineTexts::Get(EngineTexts::CannotSetPermissions).arg(ErrnoText(nError)));
    if (!strOwnerNote.isEmpty())
        notes << strOwnerNote;

    const int nFd = temp.m_nFd;
    temp.m_nFd = -1;
    if ((nError = ops.SyncAndClose(nFd)) != 0)
        return fail(EngineTexts::Get(EngineTexts::CannotWriteProject).arg(ErrnoText(nError)));
    if ((nError = ops.Rename(temp.m_strContainer, strTargetPath)) != 0)
        return fail(EngineTexts::Get(EngineTexts::CannotReplace).arg(request.strProjectPath, ErrnoText(nError)));
    temp.m_strContainer.clear();
    replacementLock.Placed(strTargetPath);
    // Until the folder is on the disk, a power cut brings the old file back
    // under the project's name: a folder that cannot be flushed is a save
    // not done, reported like a file that cannot be.
    if ((nError = ops.SyncFolder(strFolder)) != 0)
        return fail(EngineTexts::Get(EngineTexts::CannotWriteProject).arg(ErrnoText(nError)));
    result.bOk = true;
    result.strNote = notes.join(QStringLiteral("\n\n"));
    return result;
}

bool CProjectContainer::ReadHeader(const QString& strPath, CContainerHeader& header, QString& strError,
                                   bool* pbNoMarker)
{
    if (pbNoMarker)
        *pbNoMarker = false;
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly)) {
        strError = EngineTexts::Get(EngineTexts::CannotReadFile).arg(strPath, file.errorString());
        return false;
    }
    const qint64 nSize = file.size();
    const QByteArray fixed = file.read(kFixedSize);
    if (fixed.size() < kMarkerSize || !fixed.startsWith(QByteArray(kMarker, kMarkerSize))) {
        if (pbNoMarker)
            *pbNoMarker = true;
        strError = EngineTexts::Get(EngineTexts::NotAProjectFile);
        return false;
    }
    if (fixed.size() < kFixedSize) {
        strError = EngineTexts::Get(EngineTexts::ProjectCutShort);
        return false;
    }
    header.nZipLength = Le32At(fixed, 6);
    header.nHeaderLength = Le32At(fixed, 10);
    // Both lengths are outside input: they must fit the bytes that are left.
    const qint64 nLeft = nSize - kFixedSize;
    if (header.nHeaderLength < quint32(kCheckLength) || qint64(header.nHeaderLength) * 2 > nLeft) {
        strError = EngineTexts::Get(EngineTexts::HeaderDamaged);
        return false;
    }
    header.nZipOffset = kFixedSize + qint64(header.nHeaderLength) * 2;
    header.nZipSize = nSize - header.nZipOffset;
    if (header.nZipLength == 0 || qint64(header.nZipLength) > header.nZipSize) {
        strError = EngineTexts::Get(EngineTexts::ZipPartCutShort);
        return false;
    }
    const QByteArray text = file.read(qint64(header.nHeaderLength) * 2);
    if (text.size() != qint64(header.nHeaderLength) * 2) {
        strError = EngineTexts::Get(EngineTexts::CannotReadFile).arg(strPath, file.errorString());
        return false;
    }
    QString strText(qsizetype(header.nHeaderLength), Qt::Uninitialized);
    for (qsizetype i = 0; i < strText.size(); ++i)
        strText[i] = QChar(quint16(uchar(text.at(2 * i)) | (uchar(text.at(2 * i + 1)) << 8)));
    header.strPasswordCheck = strText.left(kCheckLength);
    header.strHint = strText.mid(kCheckLength);
    return true;
}

CReadResult CProjectContainer::Read(const QString& strPath, const QString& strWorkFolder, const CPasswordPrompt& prompt)
{
    CReadResult result;
    auto refuse = [&result](const QString& strError) {
        result.status = CReadResult::Damaged;
        result.strError = strError;
        return result;
    };
    CContainerHeader header;
    QString strError;
    bool bNoMarker = false;
    if (!ReadHeader(strPath, header, strError, &bNoMarker)) {
        if (!bNoMarker)
            return refuse(strError);
        result.status = CReadResult::NotContainer;
        result.strError = strError;
        return result;
    }
    result.strHint = header.strHint;

    QString strDigest;
    if (!CProjectPassword::IsNoPasswordCheck(header.strPasswordCheck)) {
        for (int nAttempt = 1;; ++nAttempt) {
            const std::optional<QString> typed =
                prompt.askDigest ? prompt.askDigest(strPath, nAttempt > 1 ? header.strHint : QString()) : std::nullopt;
            if (!typed) {
                result.status = CReadResult::Cancelled;
                return result;
            }
            if (CProjectPassword::PasswordCheck(*typed) == header.strPasswordCheck) {
                strDigest = *typed;
                break;
            }
            if (prompt.wrongPassword)
                prompt.wrongPassword();
        }
    }

    if (strWorkFolder.isEmpty() || !QFileInfo(strWorkFolder).isDir())
        return refuse(EngineTexts::Get(EngineTexts::WorkFolderMissing));
    CZipArchive zip;
    if (!zip.OpenZip(strPath, CProjectPassword::ZipPassword(strDigest), header.nZipOffset, header.nZipSize))
        return refuse(zip.GetLastError());
    if (zip.GetItemCount() < 2)
        return refuse(EngineTexts::Get(EngineTexts::LacksWorkingFiles));
    QString names[2];
    QString temps[2];
    qint64 sizes[2] = {-1, -1};
    for (int i = 0; i < 2; ++i) {
        CZipEntry entry;
        if (!zip.GetZipItem(i, entry))
            return refuse(zip.GetLastError());
        sizes[i] = entry.size;
        names[i] = CZipArchive::SafeItemName(entry.name);
        if (names[i].isEmpty())
            return refuse(EngineTexts::Get(EngineTexts::RefusedItemName).arg(entry.name));
    }
    if (names[0] == names[1])
        return refuse(EngineTexts::Get(EngineTexts::BothItemsNamed).arg(names[0]));
    const QString strRoom = ItemSizeDamage(sizes, strWorkFolder);
    if (!strRoom.isEmpty())
        return refuse(strRoom);

    // Unpacked under temporary names first, so a damaged item leaves any file
    // of the final names as it was.
    const QDir work(strWorkFolder);
    auto dropTemps = [&temps]() {
        for (const QString& strTemp : temps)
            if (!strTemp.isEmpty())
                QFile::remove(strTemp);
    };
    for (int i = 0; i < 2; ++i) {
        temps[i] = zip.UnzipItem(i, strWorkFolder, names[i] + QLatin1String(".~") + UniqueSuffix());
        if (temps[i].isEmpty()) {
            dropTemps();
            if (zip.WentBeyondStated())
                return refuse(EngineTexts::Get(EngineTexts::ItemLargerThanStated).arg(ItemWord(i)).arg(sizes[i]));
            return refuse(zip.GetLastError());
        }
    }
    zip.CloseZip();
    for (int i = 0; i < 2; ++i) {
        if (std::rename(QFile::encodeName(temps[i]).constData(),
                        QFile::encodeName(work.filePath(names[i])).constData()) != 0) {
            strError = EngineTexts::Get(EngineTexts::CannotPlaceItem).arg(names[i], ErrnoText(errno));
            dropTemps();
            return refuse(strError);
        }
        temps[i].clear();
    }
    result.status = CReadResult::Ok;
    result.strPasswordDigest = strDigest;
    result.strDatabasePath = work.filePath(names[0]);
    result.strRateStorePath = work.filePath(names[1]);
    return result;
}
