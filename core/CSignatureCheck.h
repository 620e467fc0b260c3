#pragma once

#include <QByteArray>
#include <QString>

// Checks that a file or a text comes from the holder of a private key: an
// Ed25519 detached signature (64 raw bytes) over the whole content, checked
// against the 32-byte public key given. The program's own key is
// BuiltInKeys::kUpdatePublicKey; tests make key pairs of their own. Any
// thread may call these.
class CSignatureCheck
{
public:
    static constexpr int kPublicKeySize = 32;
    static constexpr int kSignatureSize = 64;
    // The signature of a downloaded file lies beside it under this suffix,
    // at the file's address and, once fetched, at its path.
    static constexpr const char* kSignatureSuffix = ".sig";

    // False for a key or signature of the wrong size and for any mismatch.
    static bool Verify(const QByteArray& content, const QByteArray& signature, const QByteArray& publicKey);
    // The file's whole content against the signature; false when the file
    // cannot be read.
    static bool VerifyFile(const QString& path, const QByteArray& signature, const QByteArray& publicKey);
    // The file against the signature in path + kSignatureSuffix.
    static bool VerifyFileWithSignatureFile(const QString& path, const QByteArray& publicKey);
    // The program's built-in key as bytes.
    static QByteArray BuiltInKey();
};
