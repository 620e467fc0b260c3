#pragma once

#include <cstddef>

// Base64 (RFC 4648 alphabet, "=" padding, one line) over buffers of its own.
// A buffer grows to the next multiple of 4096 strictly above the request, and
// every request clears the whole buffer, so the text buffer stays
// zero-terminated.
class CBase64Tool
{
public:
    CBase64Tool() = default;
    virtual ~CBase64Tool();
    CBase64Tool(const CBase64Tool&) = delete;
    CBase64Tool& operator=(const CBase64Tool&) = delete;

    virtual void EncodeString(const char* text);
    virtual void Encode(const unsigned char* bytes, int count);
    virtual void DecodeString(const char* text);
    virtual void Decode(const char* chars, int count);
    virtual const unsigned char* GetDecoded() const { return m_pDecoded; }
    virtual const char* GetEncoded() const { return m_pEncoded; }
    virtual int GetDecodedLength() const { return m_nDecodedCount; }
    virtual int GetEncodedLength() const { return m_nEncodedLength; }
    virtual void AllocEncoded(int size);
    virtual void AllocDecoded(int size);
    virtual void SetEncoded(const char* chars, int count);
    virtual void SetDecoded(const unsigned char* bytes, int count);

    struct Group
    {
        unsigned char data[4] = {0, 0, 0, 0};
        int count = 0;
    };
    virtual void EncodeGroup(const Group& group, char* destination);
    virtual void DecodeGroup(const Group& group, unsigned char* destination);
    virtual void SplitGroup(Group& destination, const unsigned char* three);
    virtual void JoinGroup(unsigned char* destination, const Group& values);
    virtual bool IsSkippedChar(char c) const;

    int GetEncodedCapacity() const { return m_nEncodedCapacity; }
    int GetDecodedCapacity() const { return m_nDecodedCapacity; }

private:
    static void Grow(unsigned char*& buffer, int& capacity, int request);

    unsigned char* m_pDecoded = nullptr;
    char* m_pEncoded = nullptr;
    int m_nDecodedCapacity = 0;
    int m_nEncodedCapacity = 0;
    int m_nDecodedCount = 0;
    int m_nEncodedLength = 0;
};
