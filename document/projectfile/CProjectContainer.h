#pragma once

#include "document/projectfile/CFileIdentity.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class CDatabaseSnapshot;
class CSaveFileOps;
struct CLockHandle;

// What one save writes. Everything is held by value, so a save can run on a
// worker thread while the user goes on changing the project.
struct CSaveRequest
{
    // The project file to replace (or create).
    QString strProjectPath;
    // The work folder, where the zip part is built before it is copied into
    // the project file.
    QString strWorkFolder;
    // A consistent copy of the working database, taken for this save; when
    // pDatabase is set, the worker writes it there first from that read.
    QString strDatabaseSnapshot;
    std::shared_ptr<CDatabaseSnapshot> pDatabase;
    // The rate store's bytes, taken for this save.
    QByteArray rateStore;
    // The item names inside the zip part (DatabaseItemName, RateStoreItemName).
    QString strDatabaseItem;
    QString strRateStoreItem;
    // The project's password digest D (empty: no password) and hint.
    QString strPasswordDigest;
    QString strHint;
    // The lock the new file takes over once it is in place (none: the file
    // is not held).
    std::shared_ptr<CLockHandle> pLockHandle;
    // Whether the file now at the path is another than the one this program
    // last read or wrote there (pstrWhen: when it was changed), asked just
    // before the new file takes its place, after every byte is written: a
    // file another program put there stops the save and is left as it is.
    // Empty: the file there is written over (the user said so).
    std::function<bool(const QString& strTarget, QString* pstrWhen)> replacedBehind;
    // The user chose to write over the file whatever is there now.
    bool bWriteOver = false;
};

// The zip part of the last save, kept by the save worker: when the next save
// has the same rate store, password and item names, only the database item
// is packed again and the rate store item is copied as it is stored.
struct CZipPartCache
{
    // Where the zip part is kept; empty: nothing kept.
    QString strPath;
    QByteArray rateStore;
    QString strPasswordDigest;
    QString strDatabaseItem;
    QString strRateStoreItem;
};

struct CSaveResult
{
    bool bOk = false;
    // Which save this was (CSaveWorker's ticket; 0 for a direct call).
    quint64 nTicket = 0;
    QString strProjectPath;
    // What failed, for the record; never holds a password or digest.
    QString strError;
    // What the user should know of a save that was made (empty: nothing).
    QString strNote;
    // The file written (the one the project path reaches), its stamp as
    // written and the digest of its bytes, for the project's file identity.
    QString strTargetPath;
    CFileStamp written;
    QByteArray digest;
    // The save stopped before its file took the place of one another
    // program put there since this program last read or wrote it; the
    // time that file was changed. Nothing was written over.
    bool bReplacedBehind = false;
    QString strReplacedWhen;
};

// The header of a project file, as read and checked against the file's size.
struct CContainerHeader
{
    quint32 nZipLength = 0;
    quint32 nHeaderLength = 0;
    QString strPasswordCheck;
    QString strHint;
    // Where the zip part lies in the file: from the end of the header text
    // to the end of the file.
    qint64 nZipOffset = 0;
    qint64 nZipSize = 0;
};

// Asks the user for a protected project's password. askDigest gets the
// file's path and, from the second prompt on, the hint (empty on the first
// prompt or when the file has none); it returns the password digest D of what
// the user typed, or nothing when the user cancelled. wrongPassword is called
// after a digest that does not match, before the next prompt.
struct CPasswordPrompt
{
    std::function<std::optional<QString>(const QString& strPath, const QString& strHint)> askDigest;
    std::function<void()> wrongPassword;
};

struct CReadResult
{
    enum EStatus
    {
        Ok,           // both working files unpacked
        NotContainer, // no "[ZQ04]" marker: the file was left alone
        Cancelled,    // the password prompt was cancelled
        Damaged       // refused; nothing in the work folder was replaced
    };
    EStatus status = Damaged;
    QString strError;
    // D that opened the file (empty without a password), and the hint.
    QString strPasswordDigest;
    QString strHint;
    // The unpacked working files in the work folder, named after the items.
    QString strDatabasePath;
    QString strRateStorePath;
};

// The project file ".tovrin" (integers little-endian):
//   "[ZQ04]"                 6 ASCII bytes, no terminator
//   zip length               unsigned 32-bit, bytes of the zip part
//   header length            unsigned 32-bit, UTF-16 code units of the header text
//   header text              UTF-16LE: the 32-character password check, then the hint
//   zip part                 to the end of the file: item 0 the database, item 1
//                            the rate store, taken by position, never by name
class CProjectContainer
{
public:
    static constexpr char kMarker[] = "[ZQ04]";
    static constexpr int kMarkerSize = 6;
    static constexpr int kFixedSize = 14;
    static constexpr int kCheckLength = 32;
    // Copies into and out of the container go through one buffer of this size.
    static constexpr qint64 kChunk = 0x80000;
    // The items are deflated at the fastest level: it gives up about a tenth
    // of the size for most of the time a save takes.
    static constexpr int kCompressionLevel = 1;

    // Item names: 32 hexadecimal digits (MD5 of the work folder, "/" and the
    // working file's name; for the rate store an "r" is appended before the
    // digest) followed by "d" for the database and "z" for the rate store.
    static QString DatabaseItemName(const QString& strWorkFolder, const QString& strDatabaseFileName);
    static QString RateStoreItemName(const QString& strWorkFolder, const QString& strRateStoreFileName);

    // Writes the project file of the request. The container is built in a
    // temporary file in the project's own folder, flushed to the disk and
    // renamed over the project file in one step, so the project file is the
    // old one or the new one, whole, whatever happens. On any failure the
    // old file is untouched, no temporary file is left and the result says
    // what failed. The snapshot file is read, not removed. With a cache, the
    // zip part is built at its path, from the one kept there when it fits,
    // and kept for the next save.
    static CSaveResult Write(const CSaveRequest& request, CSaveFileOps& ops, CZipPartCache* pCache = nullptr);

    // Reads and checks the header of a project file. Returns false with a
    // reason when the file has no marker (bNoMarker set) or is damaged.
    static bool ReadHeader(const QString& strPath, CContainerHeader& header, QString& strError,
                           bool* pbNoMarker = nullptr);

    // Reads a project file: checks the header, asks for the password as long
    // as the prompt gives wrong ones, and unpacks item 0 and item 1 into the
    // work folder under their stored names (last component only). Working
    // files are replaced only once both items are unpacked whole.
    static CReadResult Read(const QString& strPath, const QString& strWorkFolder, const CPasswordPrompt& prompt);
};
