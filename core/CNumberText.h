#pragma once

#include <QByteArray>
#include <QString>

// Numbers in stored text (SQL, commands, settings, files) are always written
// and read in the C locale, whatever locale the user runs: a German "12,5"
// in an amount column would be read back as 12.
class CNumberText
{
public:
    // "%d"
    static QByteArray Int(qint64 value);
    // The same as text to put in a query or a message.
    static QString IntText(qint64 value) { return QString::fromLatin1(Int(value)); }
    // "%.6f"
    static QByteArray Amount(double value);
    // "%.Nf"
    static QByteArray Fixed(double value, int decimals);

    // Like the C library's atoi: optional blanks and sign, then leading
    // digits; 0 when there are none.
    static int ToInt(QStringView text);
    static int ToInt(const char* text);
    // Like atof in the C locale: a decimal number with "." as separator,
    // read as far as it goes; 0 when there is none.
    static double ToDouble(QStringView text);
    static double ToDouble(const char* text);
};
