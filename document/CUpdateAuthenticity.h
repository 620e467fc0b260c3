#pragma once

#include <QString>

// Decides whether a downloaded update installer really comes from the
// maker, before the program does anything with it: the file needs an Ed25519
// detached signature beside it (path + ".sig", 64 bytes) that the maker's
// built-in public key checks (CSignatureCheck). A file without one, or with
// any other, fails. Tests register a scripted test instead.
class CUpdateAuthenticity
{
public:
    CUpdateAuthenticity() = default;
    virtual ~CUpdateAuthenticity();
    CUpdateAuthenticity(const CUpdateAuthenticity&) = delete;
    CUpdateAuthenticity& operator=(const CUpdateAuthenticity&) = delete;

    // True only for a file that passed the test.
    virtual bool IsAuthentic(const QString& path);

    // Not owned; null goes back to the default, the signature check.
    // User-interface thread only.
    static void Register(CUpdateAuthenticity* pTest);
    static CUpdateAuthenticity& Current();
};
