#include "core/CUtilFuncs.h"

#include <QRect>
#include <QRectF>

#include <array>

namespace {

// Builds the time of day of `fields` on another calendar date; the local
// zone gives the daylight-saving offset of that date.
CTime OnDate(const CTime::Fields& fields, int year, int month, int day)
{
    return CTime(year, month, day, fields.hour, fields.minute, fields.second);
}

} // namespace

// The length of the month in the Gregorian calendar, which the platform's
// roll-over of a day beyond the month's end follows. A month outside 1..12
// rolls every probe from the 27th on into another month, so the first one,
// the 27th, ends it.
int CUtilFuncs::GetDaysInMonth(int year, int month) const
{
    if (month < 1 || month > 12)
        return 26;
    if (month == 2)
        return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 29 : 28;
    return month == 4 || month == 6 || month == 9 || month == 11 ? 30 : 31;
}

void CUtilFuncs::GetPreviousMonth(int year, int month, int& previousYear, int& previousMonth) const
{
    previousYear = year;
    previousMonth = month - 1;
    if (previousMonth <= 0) {
        previousMonth = 12;
        previousYear = year - 1;
    }
}

// Stepping works on the calendar fields, not by 24 hours, so a change of
// daylight-saving time never skips or repeats a day.
CTime CUtilFuncs::GetPreviousDay(const CTime& time) const
{
    const CTime::Fields fields = time.GetLocalFields();
    int year = fields.year;
    int month = fields.month;
    int day = fields.day - 1;
    if (day < 1) {
        GetPreviousMonth(year, month, year, month);
        day = GetDaysInMonth(year, month);
    }
    return OnDate(fields, year, month, day);
}

CTime CUtilFuncs::GetDayBefore(const CTime& time) const
{
    return GetPreviousDay(time);
}

CTime CUtilFuncs::GetNextDay(const CTime& time) const
{
    const CTime::Fields fields = time.GetLocalFields();
    int year = fields.year;
    int month = fields.month;
    int day = fields.day + 1;
    if (day > GetDaysInMonth(year, month)) {
        day = 1;
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    return OnDate(fields, year, month, day);
}

QString CUtilFuncs::GetAccountTypeName(int type) const
{
    static const std::array<const char*, 6> names = {"Other", "Bank", "Cash", "Checking", "CCard", "Saving"};
    if (type < 0 || type >= int(names.size()))
        return QString();
    return QString::fromLatin1(names[size_t(type)]);
}

QString CUtilFuncs::StripQuotes(const QString& text) const
{
    const QChar quote(u'"');
    if (!text.contains(quote))
        return text;
    QString result = text;
    if (result.startsWith(quote))
        result.remove(0, 1);
    if (result.endsWith(quote))
        result.chop(1);
    return result;
}

QRectF CUtilFuncs::RectToRectF(const QRect& rect) const
{
    return QRectF(rect.x(), rect.y(), rect.width(), rect.height());
}

// Each edge truncated toward zero, as an integer cast does.
QRect CUtilFuncs::RectFToRect(const QRectF& rect) const
{
    const int left = int(rect.x());
    const int top = int(rect.y());
    const int right = int(rect.x() + rect.width());
    const int bottom = int(rect.y() + rect.height());
    return QRect(left, top, right - left, bottom - top);
}
