#pragma once

#include <QByteArray>
#include <QString>

#include <list>

struct zip;
struct zip_source;

// One entry of an archive: its position, its stored name and the size its
// archive states for it unpacked (-1 when it states none).
struct CZipEntry
{
    qint64 index = -1;
    QString name;
    qint64 size = -1;
};

// A thin layer over libzip with the operations the program needs: write an
// archive whose items are deflated and, when a password is given, protected
// with traditional PKWARE encryption (readable by any common unzip tool); read
// an archive, list its items and unpack them to a folder or to memory.
//
// Item names never carry a folder: a name is cut to the text after its last
// "/" or "\" both when adding and when unpacking, and "", "." and ".." are
// refused, so no item of an outside archive can land outside the target
// folder. Nothing here changes the process's current folder; every target is
// an explicit folder.
//
// Every operation returns false (or an empty/negative result) on failure and
// leaves the reason in GetLastError(). An object is used by one thread at a
// time; different objects may be used on different threads at once.
class CZipArchive
{
public:
    CZipArchive() = default;
    ~CZipArchive();
    CZipArchive(const CZipArchive&) = delete;
    CZipArchive& operator=(const CZipArchive&) = delete;

    // Starts a new archive that replaces the file at strPath on CloseZipZ.
    // An empty password means no encryption.
    bool CreateZip(const QString& strPath, const QByteArray& password);
    // Appends the file's contents as the next item. The file is read when the
    // archive is closed, so it must stay in place until then.
    bool ZipAdd(const QString& strItemName, const QString& strSourcePath);
    bool ZipAddBuffer(const QString& strItemName, const QByteArray& data);
    // Deflate level of the items added from now on: 1 (fastest) to 9
    // (smallest); 0 is the library's default.
    void SetCompressionLevel(int nLevel) { m_nLevel = nLevel; }

    // Opens an archive to change it: on CloseZipZ the file is replaced by
    // the archive with its changes, and every item that was not changed is
    // copied as it is stored, neither unpacked nor packed again. The password
    // protects the items that are replaced.
    bool OpenZipForUpdate(const QString& strPath, const QByteArray& password);
    // Replaces the contents of the item at nIndex by the file's (read when
    // the archive is closed); the item keeps its name.
    bool ZipReplace(qint64 nIndex, const QString& strSourcePath);

    // Opens an archive for reading. With nLength >= 0 the archive is the
    // byte range [nOffset, nOffset + nLength) of the file, so an archive
    // embedded in a larger file is read in place.
    bool OpenZip(const QString& strPath, const QByteArray& password, qint64 nOffset = 0, qint64 nLength = -1);

    // Fills the entry of the item at nIndex; with nIndex -1 the entry's index
    // is the number of items and its name is empty.
    bool GetZipItem(qint64 nIndex, CZipEntry& entry);
    // Items of an archive opened for reading or for changing; -1 when none
    // is open.
    qint64 GetItemCount();

    // Unpacks the item into strFolder under strName (the item's stored name
    // when empty), cut to its last component. An older file of that name is
    // replaced; a half-written file is removed. An item that unpacks to more
    // than its stated size is refused as soon as it does (WentBeyondStated),
    // so a small archive never fills the disk. Returns the path written, or
    // an empty text on failure.
    QString UnzipItem(qint64 nIndex, const QString& strFolder, const QString& strName = QString());
    // True when the last unpacking failed because the item held more than
    // its archive states.
    bool WentBeyondStated() const { return m_bBeyondStated; }
    // Unpacks the item into memory, refusing items larger than nMaxSize.
    bool UnzipItemToBuffer(qint64 nIndex, QByteArray& data, qint64 nMaxSize);

    // True for an archive opened for reading.
    bool IsZipHandleU() const;
    bool IsOpen() const { return m_pZip != nullptr; }
    // Releases an archive opened for reading.
    bool CloseZipU();
    // Writes out an archive being created; on failure the target file is left
    // as it was and the archive is discarded.
    bool CloseZipZ();
    // CloseZipU or CloseZipZ, whichever fits the open archive.
    bool CloseZip();

    QString GetLastError() const { return m_strError; }

    // The last component of a stored name (after the last "/" or "\"), or an
    // empty text when that component is "", "." or "..".
    static QString SafeItemName(const QString& strName);

private:
    bool Fail(const QString& strWhat);
    bool FailZip(const QString& strWhat);
    bool NeedMode(bool bReading);
    bool AddSource(const QString& strName, zip_source* pSource);
    bool PackItem(qint64 nIndex, const QString& strName, bool bReplaced = false);
    zip_source* FileSource(const QString& strSourcePath);
    void Discard();

    zip* m_pZip = nullptr;
    bool m_bReading = false;
    int m_nLevel = 0;
    QByteArray m_password;
    // Buffers handed to libzip stay alive until the archive is written.
    std::list<QByteArray> m_buffers;
    QString m_strError;
    bool m_bBeyondStated = false;
};
