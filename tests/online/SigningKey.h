/*
 * Makes a fresh Ed25519 key pair in memory and signs byte strings with its private half, so a test
 * can hand out content and a public key that match.
 */
#pragma once

// An Ed25519 key pair made for one test run, to sign what a fake service
// hands out.

#include <QByteArray>

#include <openssl/evp.h>

class CSigningKey
{
public:
    CSigningKey()
    {
        EVP_PKEY_CTX* pContext = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(pContext);
        EVP_PKEY_keygen(pContext, &m_pKey);
        EVP_PKEY_CTX_free(pContext);
    }
    ~CSigningKey() { EVP_PKEY_free(m_pKey); }
    // The destructor frees the key, so a copy would free it twice.
    CSigningKey(const CSigningKey&) = delete;
    CSigningKey& operator=(const CSigningKey&) = delete;

    QByteArray PublicKey() const
    {
        QByteArray key(32, '\0');
        size_t size = 32;
        EVP_PKEY_get_raw_public_key(m_pKey, reinterpret_cast<unsigned char*>(key.data()), &size);
        return key;
    }
    QByteArray Sign(const QByteArray& content) const
    {
        QByteArray signature(64, '\0');
        size_t size = 64;
        EVP_MD_CTX* pContext = EVP_MD_CTX_new();
        // Ed25519 does its own hashing: the digest argument has to be null, and the content is
        // signed in one call, not in pieces.
        EVP_DigestSignInit(pContext, nullptr, nullptr, nullptr, m_pKey);
        EVP_DigestSign(pContext, reinterpret_cast<unsigned char*>(signature.data()), &size,
                       reinterpret_cast<const unsigned char*>(content.constData()), size_t(content.size()));
        EVP_MD_CTX_free(pContext);
        return signature;
    }

private:
    EVP_PKEY* m_pKey = nullptr;
};
