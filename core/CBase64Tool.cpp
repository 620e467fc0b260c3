/*
 * Turns bytes into Base64 text and back, keeping both forms in two buffers the object owns.
 * Encoding copies the input into the decoded buffer, then fills the encoded one group by group;
 * decoding goes the other way after dropping blanks. Both directions clear both buffers first, so
 * an earlier result must be used before the next run.
 */
#include "core/CBase64Tool.h"

#include <array>
#include <cstring>

namespace {

const char s_alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// 0xFE: not in the alphabet; 0xFF: the padding "=". The high-bit twin of every
// character maps like the character itself.
const std::array<unsigned char, 256>& DecodeTable()
{
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t;
        t.fill(0xFE);
        for (int i = 0; i < 64; ++i) {
            const unsigned char c = static_cast<unsigned char>(s_alphabet[i]);
            t[c] = static_cast<unsigned char>(i);
            t[c | 0x80] = static_cast<unsigned char>(i);
        }
        t['='] = 0xFF;
        t['=' | 0x80] = 0xFF;
        return t;
    }();
    return table;
}

} // namespace

CBase64Tool::~CBase64Tool()
{
    delete[] m_pDecoded;
    delete[] m_pEncoded;
}

// Leaves the buffer zeroed with room for the request; its old contents are lost either way. A new
// size is the next multiple of 4096 above the request, so 4096 gives 8192.
void CBase64Tool::Grow(unsigned char*& buffer, int& capacity, int request)
{
    if (request > capacity) {
        delete[] buffer;
        capacity = ((request >> 12) + 1) * 4096;
        buffer = new unsigned char[capacity];
    }
    if (buffer)
        std::memset(buffer, 0, capacity);
}

void CBase64Tool::AllocEncoded(int size)
{
    unsigned char* p = reinterpret_cast<unsigned char*>(m_pEncoded);
    Grow(p, m_nEncodedCapacity, size);
    // Grow may have freed the old block, so the pointer must be stored back.
    m_pEncoded = reinterpret_cast<char*>(p);
    m_nEncodedLength = 0;
}

void CBase64Tool::AllocDecoded(int size)
{
    Grow(m_pDecoded, m_nDecodedCapacity, size);
    m_nDecodedCount = 0;
}

void CBase64Tool::SetEncoded(const char* chars, int count)
{
    AllocEncoded(count);
    for (int i = 0; i < count; ++i)
        if (!IsSkippedChar(chars[i]))
            m_pEncoded[m_nEncodedLength++] = chars[i];
}

void CBase64Tool::SetDecoded(const unsigned char* bytes, int count)
{
    AllocDecoded(count);
    if (count > 0)
        std::memcpy(m_pDecoded, bytes, count);
    m_nDecodedCount = count;
}

bool CBase64Tool::IsSkippedChar(char c) const
{
    return (c >= 7 && c <= 13) || c == ' ';
}

// Cuts 24 bits into four values of six: 77, 97, 110 become 19, 22, 5, 46, which the alphabet
// writes as TWFu.
void CBase64Tool::SplitGroup(Group& destination, const unsigned char* b)
{
    destination.data[0] = b[0] >> 2;
    destination.data[1] = ((b[0] & 3) << 4) | (b[1] >> 4);
    destination.data[2] = ((b[1] & 15) << 2) | (b[2] >> 6);
    destination.data[3] = b[2] & 63;
}

// The casts drop bits pushed above the byte: for 19, 22, 5, 46 the second sum is 352 + 1 = 353,
// kept as 97.
void CBase64Tool::JoinGroup(unsigned char* destination, const Group& s)
{
    destination[0] = static_cast<unsigned char>((s.data[0] << 2) | ((s.data[1] >> 4) & 3));
    destination[1] = static_cast<unsigned char>((s.data[1] << 4) | ((s.data[2] >> 2) & 15));
    destination[2] = static_cast<unsigned char>((s.data[2] << 6) | (s.data[3] & 63));
}

void CBase64Tool::EncodeGroup(const Group& group, char* destination)
{
    Group values;
    SplitGroup(values, group.data);
    for (int i = 0; i < 4; ++i)
        destination[i] = s_alphabet[values.data[i]];
    if (group.count == 1)
        destination[2] = destination[3] = '=';
    else if (group.count == 2)
        destination[3] = '=';
}

void CBase64Tool::DecodeGroup(const Group& group, unsigned char* destination)
{
    const auto& table = DecodeTable();
    Group values;
    for (int i = 0; i < 4; ++i) {
        unsigned char v = table[group.data[i]];
        // Padding in the last places stands for zero bits; characters outside
        // the alphabet are taken as zero too.
        if (v >= 0xFE)
            v = 0;
        values.data[i] = v;
    }
    JoinGroup(destination, values);
}

void CBase64Tool::EncodeString(const char* text)
{
    // A null text leaves the results of the previous run in place.
    if (!text)
        return;
    Encode(reinterpret_cast<const unsigned char*>(text), static_cast<int>(std::strlen(text)));
}

void CBase64Tool::Encode(const unsigned char* bytes, int count)
{
    SetDecoded(bytes, count);
    // Three bytes need four characters, so twice the count is enough from two bytes up; a single
    // byte needs four, which Grow's rounding to 4096 covers.
    AllocEncoded(2 * count);
    int i = 0;
    for (; i + 3 <= count; i += 3) {
        Group group;
        std::memcpy(group.data, m_pDecoded + i, 3);
        group.count = 3;
        EncodeGroup(group, m_pEncoded + m_nEncodedLength);
        m_nEncodedLength += 4;
    }
    if (i < count) {
        Group group;
        group.count = count - i;
        std::memcpy(group.data, m_pDecoded + i, group.count);
        EncodeGroup(group, m_pEncoded + m_nEncodedLength);
        m_nEncodedLength += 4;
    }
}

void CBase64Tool::DecodeString(const char* text)
{
    if (!text)
        return;
    Decode(text, static_cast<int>(std::strlen(text)));
}

void CBase64Tool::Decode(const char* chars, int count)
{
    // Blanks go first, so groups of four are counted over the characters left and a text broken
    // into lines still decodes.
    SetEncoded(chars, count);
    AllocDecoded(count);
    int i = 0;
    // A whole group gives three bytes less one per padding "="; a short last
    // group gives one byte less than it has characters.
    const auto& table = DecodeTable();
    for (; i + 4 <= m_nEncodedLength; i += 4) {
        Group group;
        std::memcpy(group.data, m_pEncoded + i, 4);
        group.count = 4;
        DecodeGroup(group, m_pDecoded + m_nDecodedCount);
        // Only the last two places count as padding: TQ== gives one byte, 77. Padding does not end
        // the loop, and groups after it are decoded too.
        int padding = 0;
        for (int k = 2; k < 4; ++k)
            if (table[group.data[k]] == 0xFF)
                ++padding;
        m_nDecodedCount += 3 - padding;
    }
    if (i < m_nEncodedLength) {
        Group group;
        group.count = m_nEncodedLength - i;
        std::memcpy(group.data, m_pEncoded + i, group.count);
        // DecodeGroup writes three bytes whatever the count, so they land here and only the meant
        // ones are copied: two characters give one byte, a single one gives none.
        unsigned char three[3];
        DecodeGroup(group, three);
        const int bytes = group.count - 1;
        std::memcpy(m_pDecoded + m_nDecodedCount, three, bytes);
        m_nDecodedCount += bytes;
    }
}
