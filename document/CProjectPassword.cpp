/*
 * Wraps text in the built-in prefix and suffix before hashing it, and turns a finished digest into
 * the bytes the zip part takes.
 */
#include "document/CProjectPassword.h"

#include "core/BuiltInKeys.h"
#include "core/CCvMd5.h"
#include "core/CUtilFuncs.h"

QString CProjectPassword::SaltedDigest(const QString& strText)
{
    CCvMd5 md5;
    return md5.GetHash(QLatin1String(BuiltInKeys::kPasswordSaltPrefix) + strText +
                       QLatin1String(BuiltInKeys::kPasswordSaltSuffix));
}

QByteArray CProjectPassword::ZipPassword(const QString& strDigest)
{
    CUtilFuncs util;
    return util.WideToAnsi(strDigest);
}
