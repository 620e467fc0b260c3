#pragma once

#include <QByteArray>
#include <QString>

// The salted digests that protect a project. D, the password digest, is the
// salted digest of what the user typed and is what the project keeps (empty
// when it has no password); the project file's header carries the salted
// digest of D as its password check, and the zip part is encrypted with D.
// Neither D nor the typed text is ever logged or shown.
class CProjectPassword
{
public:
    // MD5 (32 lower-case hexadecimal digits) of the built-in prefix, the
    // text and the built-in suffix.
    static QString SaltedDigest(const QString& strText);
    // D for what the user typed.
    static QString PasswordDigest(const QString& strTyped) { return SaltedDigest(strTyped); }
    // The header's password check for D; for a project without a password
    // (D empty) this is the salted digest of the empty text.
    static QString PasswordCheck(const QString& strDigest) { return SaltedDigest(strDigest); }
    // True when the check stands for a project without a password.
    static bool IsNoPasswordCheck(const QString& strCheck) { return strCheck == PasswordCheck(QString()); }
    // The zip part's password: D in the 8-bit code page, empty for none.
    static QByteArray ZipPassword(const QString& strDigest);
};
