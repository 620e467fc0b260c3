#pragma once

#include <QString>

// The MD5 digest of a text's UTF-8 form, as 32 lower-case hexadecimal digits.
class CCvMd5
{
public:
    CCvMd5();

    // Digests the first 1020 characters of the text. The result is the
    // object's own buffer, overwritten by the next call.
    const QString& GetHash(const QString& text);

private:
    QString m_strHash;
};
