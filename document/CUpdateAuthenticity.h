#pragma once

#include <QString>

// Decides whether a downloaded update installer really comes from the
// maker, before the program does anything with it. The update service's
// side registers the real test (a detached signature over the file checked
// against the maker's public key); until then every file fails, so nothing
// downloaded is ever trusted by default.
class CUpdateAuthenticity
{
public:
    CUpdateAuthenticity() = default;
    virtual ~CUpdateAuthenticity();
    CUpdateAuthenticity(const CUpdateAuthenticity&) = delete;
    CUpdateAuthenticity& operator=(const CUpdateAuthenticity&) = delete;

    // True only for a file that passed the test.
    virtual bool IsAuthentic(const QString& path);

    // Not owned; null goes back to the default, which trusts no file.
    // User-interface thread only.
    static void Register(CUpdateAuthenticity* pTest);
    static CUpdateAuthenticity& Current();
};
