#pragma once

#include "platform/CTime.h"

#include <QByteArray>
#include <QString>

class CLanguage;

// The toolbox shared by the document, the data manager, the views and the
// dialogs. The text conversions and encodings touch no member, so worker
// threads may call them on the global instance.
class CUtilFuncs
{
public:
    explicit CUtilFuncs(CLanguage* pLanguage = nullptr);
    ~CUtilFuncs();
    CUtilFuncs(const CUtilFuncs&) = delete;
    CUtilFuncs& operator=(const CUtilFuncs&) = delete;

    // Base64 of the text's bytes in the 8-bit code page (UTF-8 here).
    virtual QString EncodeBase64(const QString& text);
    // The "ANSI code page" of the database, paths and network texts is UTF-8.
    virtual QString AnsiToWide(QByteArray text);
    virtual QByteArray WideToAnsi(QString text);

    // The 7-bit escaped form: "=" and every UTF-8 byte from 0x80 on become
    // "=XX". Each 16-bit unit is encoded by itself, surrogate halves included.
    static QString EncodeEscapedUtf8(const QString& text);
    static QString DecodeEscapedUtf8(const QString& text);

    // Packed year * 10000 + month * 100 + day of a moment's local date, and back.
    qint32 DateToYmd(const CTime& time) const;
    CTime YmdToDate(qint32 packed) const;

    CLanguage* m_pLanguage = nullptr;
};
