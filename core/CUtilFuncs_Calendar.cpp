#include "core/CUtilFuncs.h"

#include <QRect>
#include <QRectF>

#include <array>

namespace {

// Builds the time of day of `time` on another calendar date; the C library
// picks the daylight-saving offset of that date.
CTime OnDate(const CTime& time, int year, int month, int day)
{
    return CTime(year, month, day, time.GetHour(), time.GetMinute(), time.GetSecond());
}

} // namespace

// The first day from the 27th on that the platform rolls over into the next
// month ends the month.
int CUtilFuncs::GetDaysInMonth(int year, int month) const
{
    for (int d = 27; d <= 31; ++d) {
        if (CTime(year, month, d, 0, 1, 0).GetMonth() != month)
            return d - 1;
    }
    return 31;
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
    int year = time.GetYear();
    int month = time.GetMonth();
    int day = time.GetDay() - 1;
    if (day < 1) {
        GetPreviousMonth(year, month, year, month);
        day = GetDaysInMonth(year, month);
    }
    return OnDate(time, year, month, day);
}

CTime CUtilFuncs::GetDayBefore(const CTime& time) const
{
    return GetPreviousDay(time);
}

CTime CUtilFuncs::GetNextDay(const CTime& time) const
{
    int year = time.GetYear();
    int month = time.GetMonth();
    int day = time.GetDay() + 1;
    if (day > GetDaysInMonth(year, month)) {
        day = 1;
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    return OnDate(time, year, month, day);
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
