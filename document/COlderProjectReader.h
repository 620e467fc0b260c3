#pragma once

#include "model/CArchiveReader.h"

#include <QByteArray>
#include <QString>

class COlderProject;

// Reads a project file of an earlier version: the archive stream that
// begins with "[ZQF-3.0]", "[ZQF-3.1]", "[ZQF-3.2]" or "[ZQF-3.3]". The file
// is outside input: it is read whole into a COlderProject before anything is
// converted, every length and count is checked against the bytes left, and
// a file that cannot be read to its end changes nothing and says why. An
// unknown marker is refused before any further byte is read.
class COlderProjectReader
{
public:
    enum Status
    {
        Success = 0,
        // The stream does not begin with one of the four markers.
        UnknownMarker,
        // The stream ends early, or holds a length, count or value that
        // cannot be.
        Damaged,
        // The file cannot be opened or is too large to be such a file.
        Unreadable,
    };

    // Larger files are refused before they are read into memory.
    static constexpr qint64 MaxFileSize = qint64(1) << 30;

    // One-byte texts are decoded with the given Windows code page (the
    // legacy code page setting; Qt knows "windows-1252", "windows-1251", ...).
    explicit COlderProjectReader(QByteArray legacyCodePage = CArchiveReader::DefaultLegacyCodePage);

    // The minor version (0 to 3) a marker text stands for; -1 for any other.
    static int MinorOfMarker(const QString& marker);
    // The minor version of the marker at the start of the data, -1 when the
    // data does not begin with one of the four.
    int ReadMarker(const QByteArray& data) const;

    // Reads the whole stream. On success the result is replaced by what the
    // file holds; on failure it is left as it was, and GetStatus and
    // GetErrorMessage say why.
    bool Read(const QByteArray& data, COlderProject& result);
    bool ReadFile(const QString& path, COlderProject& result);

    Status GetStatus() const { return m_status; }
    // A text for the user; it never holds a password or digest.
    const QString& GetErrorMessage() const { return m_strError; }

    // The password check of older files: the salted digest of a text under
    // the older files' salt (core/BuiltInKeys).
    static QString OuterDigest(const QString& text);
    // Whether the header's password text accepts what the user typed: it
    // equals the outer digest of the typed text's password digest (the value
    // the password dialog returns) or of the typed text itself.
    static bool IsPasswordAccepted(const QString& passwordText, const QString& typed);

private:
    void ReadStream(CArchiveReader& ar, int minor, COlderProject& loaded) const;
    void ReadMonths(CArchiveReader& ar, int minor, const QString& key, COlderProject& loaded) const;
    void ReadOverruns(CArchiveReader& ar, COlderProject& loaded) const;
    void ReadReports(CArchiveReader& ar, int minor, const QString& key, COlderProject& loaded) const;
    void ReadRateStore(CArchiveReader& ar, COlderProject& loaded) const;
    bool Fail(Status status, const QString& message);

    QByteArray m_legacyCodePage;
    Status m_status = Success;
    QString m_strError;
};
