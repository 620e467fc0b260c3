#pragma once

#include <QString>

// Reads and writes the program's remembered values. The root flag chooses
// the current user's values (true) or the machine's (false). Every value is a
// text. A read that fails for any reason gives an empty text, and a failed
// number read 0xFFFFFFFF; a write into a key that does not exist is lost
// without a report.
//
// The current user's values live in the per-user store (CRegistryStore). The
// few keys of the system that the program reads are answered from this
// machine: the user's folders, the proxy, the processor and the program's
// install folder. Nothing writes to those. Safe on any thread.
class CRegEdit
{
public:
    CRegEdit();
    virtual ~CRegEdit();

    virtual QString ReadString(bool currentUser, const QString& keyPath, const QString& valueName) const;
    virtual void WriteString(bool currentUser, const QString& keyPath, const QString& valueName,
                             const QString& text) const;
    virtual quint32 ReadDword(bool currentUser, const QString& keyPath, const QString& valueName) const;

    // A value longer than this reads as an empty text.
    static constexpr qsizetype kMaxValueLength = 1023;
    static constexpr quint32 kNoNumber = 0xFFFFFFFFu;

    // The system keys the program reads.
    static QString UserShellFoldersKey();
    static QString InternetSettingsKey();
    static QString ProcessorKey();
};
