/*
 * Writes, changes and reads zip archives through libzip, with one handle that is open either for
 * writing or for reading. CreateZip or OpenZipForUpdate begins a writing session, in which items
 * are only queued; CloseZipZ reads their sources and produces the file, so source files must stay
 * in place until then. OpenZip begins a reading session for listing and unpacking. Each opening
 * call first drops what was open, unsaved. A failing call leaves its text in m_strError.
 */
#include "platform/CZipArchive.h"

#include <QDir>
#include <QFile>

#include <zip.h>

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

namespace {
// Items are copied through one buffer of this size.
constexpr qint64 kChunk = 0x80000;

QString ZipErrorText(zip_error_t* pError)
{
    return QString::fromUtf8(zip_error_strerror(pError));
}

class CZipFileCloser
{
public:
    explicit CZipFileCloser(zip_file_t* pFile) : m_pFile(pFile) {}
    ~CZipFileCloser()
    {
        if (m_pFile)
            zip_fclose(m_pFile);
    }
    // Closes now and reports a failure that only shows at the end (a wrong
    // checksum, which is how a wrong password shows most of the time).
    int Close()
    {
        int nResult = m_pFile ? zip_fclose(m_pFile) : 0;
        // The destructor still runs after this; null keeps it from closing the handle a second
        // time.
        m_pFile = nullptr;
        return nResult;
    }
    zip_file_t* Get() const { return m_pFile; }

private:
    zip_file_t* m_pFile;
};
} // namespace

CZipArchive::~CZipArchive()
{
    // An archive still open for writing is dropped with its queued changes; only CloseZipZ saves
    // them.
    Discard();
}

QString CZipArchive::SafeItemName(const QString& strName)
{
    // Only the part after the last slash or backslash is kept: "a/../b.txt" and "c:\d\b.txt" both
    // give "b.txt". Without a separator both searches give -1, so the name is kept from position
    // 0. "docs/" leaves nothing and is refused below.
    const qsizetype nCut = std::max(strName.lastIndexOf(QLatin1Char('/')), strName.lastIndexOf(QLatin1Char('\\')));
    QString strLast = strName.mid(nCut + 1);
    // A zero character would cut the name short where it is passed on as a C string.
    if (strLast.isEmpty() || strLast == QLatin1String(".") || strLast == QLatin1String("..") ||
        strLast.contains(QChar(0)))
        return QString();
    return strLast;
}

bool CZipArchive::Fail(const QString& strWhat)
{
    // No success clears this text, so it has a meaning only right after a failed call.
    m_strError = strWhat;
    return false;
}

bool CZipArchive::FailZip(const QString& strWhat)
{
    // The reason is read from the archive handle, so this must run before the handle is discarded.
    m_strError = strWhat + QLatin1String(": ") + ZipErrorText(zip_get_error(m_pZip));
    return false;
}

bool CZipArchive::NeedMode(bool bReading)
{
    // The handle is tested first because m_bReading keeps its last value after an archive is
    // closed.
    if (!m_pZip)
        return Fail(QStringLiteral("no archive is open"));
    if (m_bReading != bReading)
        return Fail(bReading ? QStringLiteral("the archive is not open for reading")
                             : QStringLiteral("the archive is not open for writing"));
    return true;
}

void CZipArchive::Discard()
{
    if (m_pZip)
        zip_discard(m_pZip);
    m_pZip = nullptr;
    // The buffers go after the handle, since the queued sources point into them.
    m_buffers.clear();
    m_password.clear();
}

bool CZipArchive::CreateZip(const QString& strPath, const QByteArray& password)
{
    Discard();
    if (strPath.isEmpty())
        return Fail(QStringLiteral("no archive name"));
    int nError = 0;
    // ZIP_TRUNCATE makes an existing archive start empty instead of being added to.
    m_pZip = zip_open(QFile::encodeName(strPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &nError);
    if (!m_pZip) {
        // A failed open gives no handle to ask for the reason, so the text is built from the bare
        // error code.
        zip_error_t error;
        zip_error_init_with_code(&error, nError);
        m_strError = QStringLiteral("cannot create %1: %2").arg(strPath, ZipErrorText(&error));
        zip_error_fini(&error);
        return false;
    }
    m_bReading = false;
    m_password = password;
    return true;
}

bool CZipArchive::ZipAdd(const QString& strItemName, const QString& strSourcePath)
{
    if (!NeedMode(false))
        return false;
    const QString strName = SafeItemName(strItemName);
    if (strName.isEmpty())
        return Fail(QStringLiteral("refused item name \"%1\"").arg(strItemName));
    zip_source_t* pSource = FileSource(strSourcePath);
    // When the source is null, FileSource has already set the error text.
    return pSource && AddSource(strName, pSource);
}

// The source returned belongs to the caller until zip_file_add or zip_file_replace succeeds and
// the archive takes it over. When either fails, the caller has to free it.
zip_source* CZipArchive::FileSource(const QString& strSourcePath)
{
    // libzip reads the file only when the archive is written; a missing file
    // is caught here so that the failure names it.
    QFile source(strSourcePath);
    if (!source.open(QIODevice::ReadOnly)) {
        Fail(QStringLiteral("cannot read %1: %2").arg(strSourcePath, source.errorString()));
        return nullptr;
    }
    source.close();
    zip_source_t* pSource = zip_source_file(m_pZip, QFile::encodeName(strSourcePath).constData(), 0, -1);
    if (!pSource)
        FailZip(QStringLiteral("cannot add %1").arg(strSourcePath));
    return pSource;
}

bool CZipArchive::OpenZipForUpdate(const QString& strPath, const QByteArray& password)
{
    Discard();
    int nError = 0;
    // Without ZIP_CREATE a missing file is an error, and ZIP_CHECKCONS refuses an archive whose
    // headers contradict each other.
    m_pZip = zip_open(QFile::encodeName(strPath).constData(), ZIP_CHECKCONS, &nError);
    if (!m_pZip) {
        zip_error_t error;
        zip_error_init_with_code(&error, nError);
        m_strError = QStringLiteral("cannot open %1: %2").arg(strPath, ZipErrorText(&error));
        zip_error_fini(&error);
        return false;
    }
    m_bReading = false;
    // Used by PackItem for items added or replaced in this session; the items left alone stay
    // encrypted as they were.
    m_password = password;
    return true;
}

bool CZipArchive::ZipReplace(qint64 nIndex, const QString& strSourcePath)
{
    if (!NeedMode(false))
        return false;
    // The count includes items added since the archive was opened, so these can be replaced too.
    if (nIndex < 0 || nIndex >= qint64(zip_get_num_entries(m_pZip, 0)))
        return Fail(QStringLiteral("no item %1").arg(nIndex));
    zip_source_t* pSource = FileSource(strSourcePath);
    if (!pSource)
        return false;
    if (zip_file_replace(m_pZip, zip_uint64_t(nIndex), pSource, 0) != 0) {
        zip_source_free(pSource);
        return FailZip(QStringLiteral("cannot replace item %1").arg(nIndex));
    }
    // The item keeps its stored name; the number goes only into error texts.
    return PackItem(nIndex, QString::number(nIndex), true);
}

bool CZipArchive::ZipAddBuffer(const QString& strItemName, const QByteArray& data)
{
    if (!NeedMode(false))
        return false;
    const QString strName = SafeItemName(strItemName);
    if (strName.isEmpty())
        return Fail(QStringLiteral("refused item name \"%1\"").arg(strItemName));
    // libzip gets a pointer to the bytes and makes no copy, so they are held here until the
    // archive is closed. Qt's implicit sharing keeps them unchanged: a caller that edits its own
    // array afterwards gets a separate copy.
    m_buffers.push_back(data);
    const QByteArray& kept = m_buffers.back();
    zip_source_t* pSource = zip_source_buffer(m_pZip, kept.constData(), zip_uint64_t(kept.size()), 0);
    if (!pSource) {
        // No source points at these bytes yet, so they can go at once.
        m_buffers.pop_back();
        return FailZip(QStringLiteral("cannot add %1").arg(strName));
    }
    return AddSource(strName, pSource);
}

bool CZipArchive::AddSource(const QString& strName, zip_source* pSource)
{
    // With ZIP_FL_OVERWRITE a name that is already present is replaced and its index returned.
    // Adding "a/x.txt" and then "b/x.txt", both cut to "x.txt", leaves one item with the second
    // one's data.
    const zip_int64_t nIndex =
        zip_file_add(m_pZip, strName.toUtf8().constData(), pSource, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (nIndex < 0) {
        zip_source_free(pSource);
        return FailZip(QStringLiteral("cannot add %1").arg(strName));
    }
    return PackItem(nIndex, strName);
}

bool CZipArchive::PackItem(qint64 nIndex, const QString& strName, bool bReplaced)
{
    // For an item already in the archive, libzip treats "deflate" as no
    // change of method and drops the level with it, so the replaced data
    // would be packed at the default level; "default" is deflate as well and
    // keeps the level.
    const zip_int32_t nMethod = bReplaced ? ZIP_CM_DEFAULT : ZIP_CM_DEFLATE;
    if (zip_set_file_compression(m_pZip, zip_uint64_t(nIndex), nMethod, zip_uint32_t(m_nLevel)) != 0)
        return FailZip(QStringLiteral("cannot compress %1").arg(strName));
    // Encryption is set item by item, so an updated archive can hold items under different
    // passwords.
    if (!m_password.isEmpty() &&
        zip_file_set_encryption(m_pZip, zip_uint64_t(nIndex), ZIP_EM_TRAD_PKWARE, m_password.constData()) != 0)
        return FailZip(QStringLiteral("cannot encrypt %1").arg(strName));
    return true;
}

bool CZipArchive::OpenZip(const QString& strPath, const QByteArray& password, qint64 nOffset, qint64 nLength)
{
    Discard();
    if (nOffset < 0)
        return Fail(QStringLiteral("negative archive offset"));
    zip_error_t error;
    zip_error_init(&error);
    // The archive may lie inside a larger file: offset 1000 and length 500 make bytes 1000 to 1499
    // the whole archive. Any negative length becomes -1, which reaches to the file's end.
    zip_source_t* pSource = zip_source_file_create(QFile::encodeName(strPath).constData(), zip_uint64_t(nOffset),
                                                   nLength < 0 ? -1 : zip_int64_t(nLength), &error);
    if (pSource)
        m_pZip = zip_open_from_source(pSource, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!m_pZip) {
        // A successful open hands the source to the archive; after a failed one it is still ours
        // to free. It is null when the file source itself could not be made.
        if (pSource)
            zip_source_free(pSource);
        m_strError = QStringLiteral("cannot open %1: %2").arg(strPath, ZipErrorText(&error));
        zip_error_fini(&error);
        return false;
    }
    zip_error_fini(&error);
    m_bReading = true;
    // The password is only stored here, so a wrong one does not show until an item is opened or
    // read.
    if (!password.isEmpty() && zip_set_default_password(m_pZip, password.constData()) != 0) {
        // The text comes before Discard, which drops the handle it is read from.
        FailZip(QStringLiteral("cannot set the password"));
        Discard();
        return false;
    }
    return true;
}

qint64 CZipArchive::GetItemCount()
{
    // Also for an archive opened to be changed.
    if (!m_pZip) {
        Fail(QStringLiteral("no archive is open"));
        return -1;
    }
    return qint64(zip_get_num_entries(m_pZip, 0));
}

bool CZipArchive::GetZipItem(qint64 nIndex, CZipEntry& entry)
{
    if (!NeedMode(true))
        return false;
    const qint64 nCount = GetItemCount();
    if (nCount < 0)
        return false;
    // Index -1 asks for the number of items, which comes back in entry.index: 3 for an archive of
    // three. entry.size is left as it was.
    if (nIndex == -1) {
        entry.index = nCount;
        entry.name.clear();
        return true;
    }
    if (nIndex < 0 || nIndex >= nCount)
        return Fail(QStringLiteral("no item %1").arg(nIndex));
    // ZIP_FL_ENC_GUESS returns UTF-8 even for names stored in the old DOS code page, so one
    // conversion serves both.
    const char* pName = zip_get_name(m_pZip, zip_uint64_t(nIndex), ZIP_FL_ENC_GUESS);
    if (!pName)
        return FailZip(QStringLiteral("cannot read the name of item %1").arg(nIndex));
    entry.index = nIndex;
    // This is the stored name with its folders; UnzipItem cuts it to the last part.
    entry.name = QString::fromUtf8(pName);
    zip_stat_t st;
    zip_stat_init(&st);
    // A size that is not known, or is too large for qint64, becomes -1.
    entry.size = zip_stat_index(m_pZip, zip_uint64_t(nIndex), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
                         st.size <= zip_uint64_t(std::numeric_limits<qint64>::max())
                     ? qint64(st.size)
                     : -1;
    return true;
}

QString CZipArchive::UnzipItem(qint64 nIndex, const QString& strFolder, const QString& strName)
{
    CZipEntry entry;
    // Reset before the first check, so that the flag tells about this call and not an earlier one.
    m_bBeyondStated = false;
    // GetZipItem would take -1 as the question for the count and succeed, so negative numbers are
    // turned away before it.
    if (nIndex < 0) {
        Fail(QStringLiteral("no item %1").arg(nIndex));
        return QString();
    }
    if (!GetZipItem(nIndex, entry))
        return QString();
    // A name given by the caller goes through the same cut as a stored one.
    const QString strWanted = strName.isEmpty() ? entry.name : strName;
    const QString strSafe = SafeItemName(strWanted);
    if (strSafe.isEmpty()) {
        Fail(QStringLiteral("refused item name \"%1\"").arg(strWanted));
        return QString();
    }
    if (strFolder.isEmpty()) {
        Fail(QStringLiteral("no target folder"));
        return QString();
    }
    const QString strTarget = QDir(strFolder).filePath(strSafe);

    // The item is opened before the older file is removed, so one that cannot be opened leaves
    // that file in place.
    CZipFileCloser item(zip_fopen_index(m_pZip, zip_uint64_t(nIndex), 0));
    if (!item.Get()) {
        FailZip(QStringLiteral("cannot open item %1").arg(nIndex));
        return QString();
    }
    // The older file goes first and the new one is created exclusively, so a
    // link planted under that name is never followed. Written with the
    // system's calls, so a failure (a full disk) is told by its own reason.
    QFile::remove(strTarget);
    const QByteArray targetName = QFile::encodeName(strTarget);
    // If the older file could not be removed, O_EXCL makes this fail instead of writing into it.
    const int nFd = ::open(targetName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (nFd < 0) {
        Fail(QStringLiteral("cannot create %1: %2").arg(strTarget, qt_error_string(errno)));
        return QString();
    }
    // Returns 0 or an errno value. A write may take less than it was given: if 200000 of 524288
    // bytes go out, the next round offers the other 324288. An interrupted call is repeated, and
    // one that takes nothing counts as an input/output error, so the loop cannot spin.
    const auto writeAll = [nFd](const char* pData, qint64 nSize) {
        while (nSize > 0) {
            const ssize_t nDone = ::write(nFd, pData, size_t(nSize));
            if (nDone < 0 && errno == EINTR)
                continue;
            if (nDone <= 0)
                return nDone < 0 ? errno : EIO;
            pData += nDone;
            nSize -= nDone;
        }
        return 0;
    };
    QByteArray buffer(kChunk, Qt::Uninitialized);
    bool bOk = true;
    qint64 nWritten = 0;
    for (;;) {
        const zip_int64_t nRead = zip_fread(item.Get(), buffer.data(), zip_uint64_t(buffer.size()));
        if (nRead < 0) {
            bOk = Fail(QStringLiteral("cannot unpack item %1: %2")
                           .arg(nIndex)
                           .arg(ZipErrorText(zip_file_get_error(item.Get()))));
            break;
        }
        if (nRead == 0)
            break;
        // The stated size is what the caller checked the room for: the
        // bytes beyond it are never written.
        nWritten += nRead;
        // The sum is tested before the write, and a chunk that crosses the limit is dropped whole.
        // With 600000 bytes stated and reads of 524288 and 100000, the sum is 624288 and only the
        // first chunk reaches the file. An unknown size, -1, skips the test.
        if (entry.size >= 0 && nWritten > entry.size) {
            m_bBeyondStated = true;
            bOk = Fail(QStringLiteral("item %1 unpacks to more than the %2 bytes its archive states")
                           .arg(nIndex)
                           .arg(entry.size));
            break;
        }
        if (const int nError = writeAll(buffer.constData(), nRead)) {
            bOk = Fail(QStringLiteral("cannot write %1: %2").arg(strTarget, qt_error_string(nError)));
            break;
        }
    }
    // After an earlier failure this is skipped, which keeps that failure's text; the destructor
    // closes the item then.
    if (bOk && item.Close() != 0)
        bOk = Fail(QStringLiteral("cannot unpack item %1").arg(nIndex));
    // Closing can be the first call to report a failed write. It runs after a failure too, but
    // then leaves the error text alone.
    if (::close(nFd) != 0 && bOk && errno != EINTR)
        bOk = Fail(QStringLiteral("cannot write %1: %2").arg(strTarget, qt_error_string(errno)));
    // A failed item leaves no partial file behind; the older file of that name is gone by now as
    // well.
    if (!bOk) {
        ::unlink(targetName.constData());
        return QString();
    }
    return strTarget;
}

bool CZipArchive::UnzipItemToBuffer(qint64 nIndex, QByteArray& data, qint64 nMaxSize)
{
    // Cleared here and again on each later failure, so the caller gets the whole item or nothing.
    data.clear();
    if (!NeedMode(true))
        return false;
    const qint64 nCount = GetItemCount();
    if (nCount < 0)
        return false;
    if (nIndex < 0 || nIndex >= nCount)
        return Fail(QStringLiteral("no item %1").arg(nIndex));
    CZipFileCloser item(zip_fopen_index(m_pZip, zip_uint64_t(nIndex), 0));
    if (!item.Get())
        return FailZip(QStringLiteral("cannot open item %1").arg(nIndex));
    // The stored size is outside input: the bound is checked on what is
    // actually unpacked, not on what the archive claims.
    QByteArray buffer(kChunk, Qt::Uninitialized);
    for (;;) {
        const zip_int64_t nRead = zip_fread(item.Get(), buffer.data(), zip_uint64_t(buffer.size()));
        if (nRead < 0) {
            data.clear();
            return Fail(QStringLiteral("cannot unpack item %1: %2")
                            .arg(nIndex)
                            .arg(ZipErrorText(zip_file_get_error(item.Get()))));
        }
        if (nRead == 0)
            break;
        // A size equal to the limit passes: with a limit of 10, 10 bytes are accepted and 11
        // refused. Testing before the append keeps data within the limit at all times.
        if (data.size() + nRead > nMaxSize) {
            data.clear();
            return Fail(QStringLiteral("item %1 is larger than %2 bytes").arg(nIndex).arg(nMaxSize));
        }
        data.append(buffer.constData(), nRead);
    }
    if (item.Close() != 0) {
        data.clear();
        return Fail(QStringLiteral("cannot unpack item %1").arg(nIndex));
    }
    return true;
}

bool CZipArchive::IsZipHandleU() const
{
    return m_pZip && m_bReading;
}

bool CZipArchive::CloseZipU()
{
    if (!NeedMode(true))
        return false;
    // A reading session has nothing to save, so discarding is a complete close.
    Discard();
    return true;
}

bool CZipArchive::CloseZipZ()
{
    if (!NeedMode(false))
        return false;
    // The queued files are read and packed here, so one that vanished after ZipAdd makes this call
    // fail. Success also frees the handle, which is why only a failed close is followed by a
    // discard.
    const bool bOk = zip_close(m_pZip) == 0;
    if (!bOk) {
        FailZip(QStringLiteral("cannot write the archive"));
        // libzip keeps the archive open after a failed close; dropping it
        // removes its half-written temporary file and leaves the target alone.
        zip_discard(m_pZip);
    }
    // The handle is gone either way, so closing again reports that no archive is open. A failed
    // close cannot be retried: the items have to be added anew.
    m_pZip = nullptr;
    m_buffers.clear();
    m_password.clear();
    return bOk;
}

bool CZipArchive::CloseZip()
{
    // With nothing open this takes the writing branch, whose mode check then fails with "no
    // archive is open".
    return IsZipHandleU() ? CloseZipU() : CloseZipZ();
}
