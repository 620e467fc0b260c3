#pragma once

#include <QString>

// The user's private temporary folder, ${TMPDIR:-/tmp}/corvane-<uid>. The
// decrypted working copies of projects live below it, so it is used only when
// it is a real folder (not a symbolic link) owned by this user with mode 0700;
// it is created so when missing. Anything else is refused with an empty path,
// never repaired: another user may have planted it.
class CPrivateTempFolder
{
public:
    static QString Path();
};
