#pragma once

#include <QString>
#include <QtGlobal>

// Plain records of the drawing and number-format values the settings keep.
// They carry the same fields the settings file stores; the widgets map them
// onto QFont and QColor.

// 0x00BBGGRR: red in the lowest byte.
using COLORREF = quint32;
// A 32-bit flag that the settings file stores as 0 or 1.
using BOOL = qint32;

constexpr COLORREF RGB(quint8 red, quint8 green, quint8 blue)
{
    return COLORREF(red) | (COLORREF(green) << 8) | (COLORREF(blue) << 16);
}
constexpr quint8 GetRValue(COLORREF c)
{
    return quint8(c & 0xFF);
}
constexpr quint8 GetGValue(COLORREF c)
{
    return quint8((c >> 8) & 0xFF);
}
constexpr quint8 GetBValue(COLORREF c)
{
    return quint8((c >> 16) & 0xFF);
}

// 0xAARRGGBB, opaque.
constexpr quint32 OpaqueArgb(quint8 red, quint8 green, quint8 blue)
{
    return 0xFF000000u | (quint32(red) << 16) | (quint32(green) << 8) | quint32(blue);
}

constexpr int kFaceNameSize = 32;

struct LOGFONTW
{
    qint32 lfHeight;
    qint32 lfWidth;
    qint32 lfEscapement;
    qint32 lfOrientation;
    qint32 lfWeight;
    quint8 lfItalic;
    quint8 lfUnderline;
    quint8 lfStrikeOut;
    quint8 lfCharSet;
    quint8 lfOutPrecision;
    quint8 lfClipPrecision;
    quint8 lfQuality;
    quint8 lfPitchAndFamily;
    // Zero-terminated: at most 31 characters.
    char16_t lfFaceName[kFaceNameSize];
};

// Copies at most 31 characters and clears the rest of the field.
inline void SetFaceName(LOGFONTW& font, const QString& name)
{
    const qsizetype n = qMin<qsizetype>(name.size(), kFaceNameSize - 1);
    for (qsizetype i = 0; i < kFaceNameSize; ++i)
        font.lfFaceName[i] = i < n ? name.at(i).unicode() : u'\0';
}

inline QString FaceName(const LOGFONTW& font)
{
    qsizetype n = 0;
    while (n < kFaceNameSize && font.lfFaceName[n] != u'\0')
        ++n;
    return QString(reinterpret_cast<const QChar*>(font.lfFaceName), n);
}

// How numbers are drawn: digits after the separator, leading zero, grouping
// (3 = groups of three, 32 = three then twos, 0 = none), the separators and
// the order of sign and number (0 "(1.1)", 1 "-1.1", 2 "- 1.1", 3 "1.1-",
// 4 "1.1 -"). The texts are borrowed from the settings that own the record.
struct NUMBERFMTW
{
    quint32 NumDigits;
    quint32 LeadingZero;
    quint32 Grouping;
    const char16_t* lpDecimalSep;
    const char16_t* lpThousandSep;
    quint32 NegativeOrder;
};

// The same for amounts with a currency symbol: NegativeOrder 0 to 15 and
// PositiveOrder 0 "$1.1", 1 "1.1$", 2 "$ 1.1", 3 "1.1 $".
struct CURRENCYFMTW
{
    quint32 NumDigits;
    quint32 LeadingZero;
    quint32 Grouping;
    const char16_t* lpDecimalSep;
    const char16_t* lpThousandSep;
    quint32 NegativeOrder;
    quint32 PositiveOrder;
    const char16_t* lpCurrencySymbol;
};
