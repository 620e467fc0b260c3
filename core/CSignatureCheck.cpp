/*
 * Three checks build on one another: the one that reads a signature file hands over to the one
 * that reads the content, and that ends in a single Ed25519 check over bytes in memory. Every
 * failure on the way gives plain false, so a caller cannot tell an unreadable file from a
 * mismatch.
 */
#include "core/CSignatureCheck.h"

#include "core/BuiltInKeys.h"

#include <QFile>

#include <openssl/evp.h>

#include <memory>

namespace {

struct CKeyFree
{
    void operator()(EVP_PKEY* pKey) const { EVP_PKEY_free(pKey); }
};
struct CContextFree
{
    void operator()(EVP_MD_CTX* pContext) const { EVP_MD_CTX_free(pContext); }
};

// A signed file is read whole; larger files are refused rather than mapped.
constexpr qint64 kMaxSignedFileSize = qint64(1) << 30;

} // namespace

bool CSignatureCheck::Verify(const QByteArray& content, const QByteArray& signature, const QByteArray& publicKey)
{
    // OpenSSL gets a bare pointer with the constant key length, so a shorter array has to be
    // turned away before it is read past its end.
    if (signature.size() != kSignatureSize || publicKey.size() != kPublicKeySize)
        return false;
    std::unique_ptr<EVP_PKEY, CKeyFree> pKey(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(publicKey.constData()), kPublicKeySize));
    if (!pKey)
        return false;
    std::unique_ptr<EVP_MD_CTX, CContextFree> pContext(EVP_MD_CTX_new());
    // The digest stays null because Ed25519 does its own hashing. It also works in one shot only,
    // which is why the whole content must be in memory.
    if (!pContext || EVP_DigestVerifyInit(pContext.get(), nullptr, nullptr, nullptr, pKey.get()) != 1)
        return false;
    // Errors can come back negative, which would convert to true; only 1 means a match.
    return EVP_DigestVerify(pContext.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                            size_t(signature.size()), reinterpret_cast<const unsigned char*>(content.constData()),
                            size_t(content.size()))
           == 1;
}

bool CSignatureCheck::VerifyFile(const QString& path, const QByteArray& signature, const QByteArray& publicKey)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxSignedFileSize)
        return false;
    const QByteArray content = file.readAll();
    // A read that fails midway returns just the bytes read so far.
    if (content.size() != file.size())
        return false;
    return Verify(content, signature, publicKey);
}

bool CSignatureCheck::VerifyFileWithSignatureFile(const QString& path, const QByteArray& publicKey)
{
    QFile signatureFile(path + QLatin1String(kSignatureSuffix));
    if (!signatureFile.open(QIODevice::ReadOnly))
        return false;
    // One byte more than a signature tells a longer file from a whole one.
    const QByteArray signature = signatureFile.read(kSignatureSize + 1);
    return VerifyFile(path, signature, publicKey);
}

QByteArray CSignatureCheck::BuiltInKey()
{
    return QByteArray(reinterpret_cast<const char*>(BuiltInKeys::kUpdatePublicKey), kPublicKeySize);
}
