/*
 * Packs a project into one file and takes it apart again: a marker, two little-endian lengths, a
 * UTF-16 text holding the password check and the hint, then a zip with the database and the rate
 * store. Write builds the zip part on disk first, because its size goes into the head, then
 * streams head and zip through a CFileReplacement that puts the result in place. Read goes the
 * other way: ReadHeader checks the lengths, the password is matched against the check text, and
 * the two items are unpacked under temporary names before they are renamed. Both sides depend on
 * the item order, database at 0 and rate store at 1, so a change to the layout must be made in
 * ContainerHead, ReadHeader and the zip helpers together.
 */
#include "document/projectfile/CProjectContainer.h"

#include "core/Bounds.h"
#include "core/CCvMd5.h"
#include "core/EngineTexts.h"
#include "document/projectfile/CFileReplacement.h"
#include "document/CProjectPassword.h"
#include "document/projectfile/CSaveFileOps.h"
#include "model/CRateManager.h"
#include "platform/CZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>
#include <QtEndian>

#include <cerrno>
#include <cstdio>
#include <sys/statvfs.h>

namespace {
QString ErrnoText(int nError)
{
    return qt_error_string(nError);
}

// A random 64-bit number in hex without padding, so at most 16 characters.
QString UniqueSuffix()
{
    return QString::number(QRandomGenerator::global()->generate64(), 16);
}

// Goes from the highest byte down: 2C 01 00 00 gives 0, 0, 1 and then (1 << 8) | 0x2C = 300. The
// uchar cast keeps a byte of 0x80 or more from being sign-extended over the upper bits. The caller
// must make sure that four bytes are there from nPos on.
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

// The second length counts UTF-16 units, not bytes: a text of 40 units is stated as 40 and takes
// 80 bytes. ReadHeader doubles it again, and looks for the two lengths at offsets 6 and 10, so the
// marker has to stay six bytes long.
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

// Removes the zip part of one save on every way out.
struct CZipPartFile
{
    ~CZipPartFile()
    {
        if (!strPath.isEmpty())
            QFile::remove(strPath);
    }
    // Left empty when the zip part belongs to a cache, so that file outlives the save.
    QString strPath;
};

// Only a name that SafeItemName leaves unchanged passes. Read runs the stored names through the
// same function, so what is written here comes back under the same name.
bool IsPlainItemName(const QString& strName)
{
    return !strName.isEmpty() && CZipArchive::SafeItemName(strName) == strName;
}

// Builds the zip part: the database copy as item 0, the rate store as item 1.
bool WriteZipPart(const CSaveRequest& request, const QString& strZipPath, QString& strError)
{
    CZipArchive zip;
    zip.SetCompressionLevel(CProjectContainer::kCompressionLevel);
    // The chain stops at the first step that fails, and the archive's last error then tells of
    // that step. The order of the two adds sets the item positions that Read and UpdateZipPart
    // count on.
    const bool bOk = zip.CreateZip(strZipPath, CProjectPassword::ZipPassword(request.strPasswordDigest)) &&
                     zip.ZipAdd(request.strDatabaseItem, request.strDatabaseSnapshot) &&
                     zip.ZipAddBuffer(request.strRateStoreItem, request.rateStore) && zip.CloseZipZ();
    if (!bOk)
        strError = EngineTexts::Get(EngineTexts::ZipPartNotBuilt).arg(zip.GetLastError());
    return bOk;
}

// The snapshot is not compared, since the database item is packed anew in either case. Everything
// that UpdateZipPart leaves as it was must match: the rate store bytes, both item names and the
// password.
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
    // Exactly two items are required before item 0 is replaced; with any other count the caller
    // builds the part from scratch.
    return zip.OpenZipForUpdate(strZipPath, CProjectPassword::ZipPassword(request.strPasswordDigest)) &&
           zip.GetItemCount() == 2 && zip.ZipReplace(0, request.strDatabaseSnapshot) && zip.CloseZipZ();
}

// Builds the zip part at the cache's path, from the part kept there when it
// fits the request, and records what it holds. On failure nothing is kept.
bool WriteCachedZipPart(const CSaveRequest& request, CZipPartCache& cache, QString& strError)
{
    const bool bFits = CacheFits(cache, request);
    const QString strPath = cache.strPath;
    // The record is emptied before the file is touched, so a failure half way cannot leave it
    // describing content the file no longer has. The path alone is put back, which lets the next
    // save use the cache again.
    cache = CZipPartCache();
    cache.strPath = strPath;
    // A failed update is not an error by itself: the full build follows at the same path, and
    // strError is set only when that fails too.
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
    // In item order: database, then rate store.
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
    // When the file system cannot be asked, the check is passed over and a full disk shows up
    // during unpacking. f_bavail counts the blocks open to ordinary users, in units of f_frsize.
    // The loop above has already ruled out negative sizes, so the sum is meaningful.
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
    // The closing letter, 'd' here and 'z' for the rate store, keeps the two names apart even if
    // both files had the same name, as Write demands. The folder is part of the hashed text, so
    // another work folder gives another item name and a cached zip part no longer fits.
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
    // Returns a copy of result as it stands, so fields set before the call, such as
    // bReplacedBehind, reach the caller along with the error.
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

    QString strError;
    // Declared before zipPart, so it is destroyed after it: the file is closed by the time it is
    // removed.
    CZipPartFile temp;
    QString strZipPath;
    if (pCache && !pCache->strPath.isEmpty()) {
        strZipPath = pCache->strPath;
        if (!WriteCachedZipPart(request, *pCache, strError))
            return fail(strError);
    } else {
        temp.strPath = QDir(request.strWorkFolder).filePath(request.strRateStoreItem + QLatin1String(".~tmp"));
        strZipPath = temp.strPath;
        if (!WriteZipPart(request, strZipPath, strError))
            return fail(strError);
    }

    QFile zipPart(strZipPath);
    if (!zipPart.open(QIODevice::ReadOnly))
        return fail(EngineTexts::Get(EngineTexts::CannotReadZipPart).arg(zipPart.errorString()));
    const qint64 nZipSize = zipPart.size();
    // The head has 32 bits for this length, so 4294967295 bytes is the most it can state. An empty
    // part is refused here as ReadHeader would refuse it.
    if (nZipSize <= 0 || nZipSize > qint64(0xFFFFFFFFu))
        return fail(EngineTexts::Get(EngineTexts::ZipPartSizeMismatch).arg(nZipSize));

    // Made only once the zip part is complete, so a failure up to here has put nothing beside the
    // project file. From here on, its destructor clears up the temporary file on an early return.
    CFileReplacement replacement(request.strProjectPath, ops, request.pLockHandle, request.replacedBehind);
    if (!(strError = replacement.Begin()).isEmpty())
        return fail(strError);
    // The check comes first because ReadHeader cuts the text at kCheckLength and takes the rest as
    // the hint.
    const QString strHeaderText = CProjectPassword::PasswordCheck(request.strPasswordDigest) + request.strHint;
    const QByteArray head = ContainerHead(quint32(nZipSize), strHeaderText);
    int nError = 0;
    if ((nError = replacement.Write(head.constData(), head.size())) != 0)
        return fail(EngineTexts::Get(EngineTexts::CannotWriteProject).arg(ErrnoText(nError)));
    QByteArray buffer(kChunk, Qt::Uninitialized);
    qint64 nCopied = 0;
    while (nCopied < nZipSize) {
        const qint64 nRead = zipPart.read(buffer.data(), std::min(kChunk, nZipSize - nCopied));
        // Zero counts as a failure too: the head already promises nZipSize bytes, and a part that
        // ended early would otherwise keep this loop running forever.
        if (nRead <= 0)
            return fail(EngineTexts::Get(EngineTexts::CannotReadZipPart).arg(zipPart.errorString()));
        if ((nError = replacement.Write(buffer.constData(), nRead)) != 0)
            return fail(EngineTexts::Get(EngineTexts::CannotWriteProject).arg(ErrnoText(nError)));
        nCopied += nRead;
    }
    zipPart.close();
    strError = replacement.Place();
    if (!strError.isEmpty()) {
        // Copied before fail, so the caller can tell a file replaced by another program from an
        // ordinary write error and ask the user.
        result.bReplacedBehind = replacement.ReplacedBehind();
        result.strReplacedWhen = replacement.ReplacedWhen();
        return fail(strError);
    }
    result.bOk = true;
    result.strNote = replacement.Notes().join(QStringLiteral("\n\n"));
    result.strTargetPath = replacement.TargetPath();
    result.written = replacement.Written();
    // Head and zip bytes both went through replacement.Write, so this is the digest of the whole
    // project file.
    result.digest = replacement.Digest();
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
    // A file too short for the marker counts as having none, while one with the marker but without
    // both lengths is a project cut short. Read turns the first into NotContainer and the second
    // into Damaged.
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
    // The doubling is done in 64 bits: in 32 bits a stated length of 0x80000001 would wrap to 2
    // and pass.
    if (header.nHeaderLength < quint32(kCheckLength) || qint64(header.nHeaderLength) * 2 > nLeft) {
        strError = EngineTexts::Get(EngineTexts::HeaderDamaged);
        return false;
    }
    header.nZipOffset = kFixedSize + qint64(header.nHeaderLength) * 2;
    // Everything up to the end of the file, which may be more than the stated nZipLength; only
    // less is refused.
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
        // A file that could not be opened also ends here, as Damaged, because pbNoMarker is set
        // only once the start of the file has been read.
        if (!bNoMarker)
            return refuse(strError);
        result.status = CReadResult::NotContainer;
        result.strError = strError;
        return result;
    }
    result.strHint = header.strHint;

    QString strDigest;
    if (!CProjectPassword::IsNoPasswordCheck(header.strPasswordCheck)) {
        // Runs until the check matches or the prompt gives nothing back; a missing askDigest
        // counts as cancelled. The hint is held back on the first attempt and passed from the
        // second on.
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
    // Further items are tolerated and ignored; only the first two are read.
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
        // The name comes from the file being opened and becomes a file name in the work folder, so
        // the cleaned form is used from here on.
        names[i] = CZipArchive::SafeItemName(entry.name);
        if (names[i].isEmpty())
            return refuse(EngineTexts::Get(EngineTexts::RefusedItemName).arg(entry.name));
    }
    // With equal names the second rename would replace the first file, and both result paths would
    // lead to the rate store.
    if (names[0] == names[1])
        return refuse(EngineTexts::Get(EngineTexts::BothItemsNamed).arg(names[0]));
    const QString strRoom = ItemSizeDamage(sizes, strWorkFolder);
    if (!strRoom.isEmpty())
        return refuse(strRoom);

    // Unpacked under temporary names first, so a damaged item leaves any file
    // of the final names as it was.
    const QDir work(strWorkFolder);
    // Empty entries are those not yet unpacked or already renamed, so a file in its final place is
    // not removed.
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
        // std::rename replaces a file already there in one step, where QFile::rename would refuse.
        if (std::rename(QFile::encodeName(temps[i]).constData(),
                        QFile::encodeName(work.filePath(names[i])).constData()) != 0) {
            strError = EngineTexts::Get(EngineTexts::CannotPlaceItem).arg(names[i], ErrnoText(errno));
            dropTemps();
            return refuse(strError);
        }
        // Marks the file as placed, so that dropTemps passes over it if the next rename fails.
        temps[i].clear();
    }
    result.status = CReadResult::Ok;
    result.strPasswordDigest = strDigest;
    result.strDatabasePath = work.filePath(names[0]);
    result.strRateStorePath = work.filePath(names[1]);
    return result;
}
