#pragma once

#include "core/GdiTypes.h"

#include <QDate>
#include <QString>
#include <QStringView>
#include <QTime>

#include <optional>

class CLocaleInfo;

// Turns numbers, amounts, dates and times into the text the user reads, and
// typed or imported dates and times back, the way the desktop's national
// conventions define them:
//
// - Numbers and amounts come as C-locale text ("-1234.500000") and are laid
//   out by a format record: digits after the separator (rounded half away
//   from zero on the decimal text, not on the binary double), leading zero,
//   grouping, separators, and the order of sign, number and symbol.
// - Date patterns know d, dd, ddd, dddd, M, MM, MMM, MMMM, y, yy, yyyy;
//   time patterns h, hh (12-hour), H, HH, m, mm, s, ss, t, tt (the day
//   half). Text in single quotes is copied ('' is one quote); every other
//   character is copied as it is.
//
// Names and day-half designators come from the locale given; nothing here
// reads the process's C locale, so setlocale() changes no result.
class CLocaleFormat
{
public:
    // The number laid out by the record; an empty text when the value is
    // not a plain decimal number or an order is outside its range.
    static QString FormatNumber(QStringView value, const NUMBERFMTW& format);
    static QString FormatCurrency(QStringView value, const CURRENCYFMTW& format);

    // The largest count of decimals shown; a record asking for more shows
    // this many.
    static constexpr quint32 kMaxDigits = 9;

    // dayOfWeek: 1 Sunday ... 7 Saturday.
    static QString FormatDate(const QString& pattern, int year, int month, int day, int dayOfWeek,
                              const CLocaleInfo& locale);
    static QString FormatTime(const QString& pattern, int hour, int minute, int second, const CLocaleInfo& locale);

    // A date typed in the locale's order of day, month and year ("3/5/2010"
    // in America, "05.03.2010" in Germany), an ISO date ("2010-03-05"), or
    // one with a month name ("March 5, 2010", "5. März 2010"). A time of day
    // after the date is allowed and ignored. A year of two digits is
    // 1930-2029; a missing year is the current one. Years 1900 to 9999.
    // Nothing when the text is no such date: a day or month out of range is
    // never swapped or rolled over.
    static std::optional<QDate> ParseDate(const QString& text, const CLocaleInfo& locale, int currentYear);
    // "14:30", "14:30:15", "2:30 PM", "2 PM" (also "14.30" when the whole
    // text is the time); a date before the time is allowed and ignored.
    // Nothing when the text holds no valid time.
    static std::optional<QTime> ParseTime(const QString& text, const CLocaleInfo& locale, int currentYear);
};
