#include "controls/CDateTimeFit.h"

#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QLineEdit>

#include <algorithm>

namespace {

QString Text(const QDateTimeEdit* pEdit, const QDateTime& value)
{
    return pEdit->locale().toString(value, pEdit->displayFormat());
}

} // namespace

int LongestTextWidth(const QDateTimeEdit* pEdit)
{
    const QFontMetrics metrics(pEdit->font());
    int widest = 0;
    const auto measure = [&](const QDateTime& value) {
        widest = std::max(widest, metrics.horizontalAdvance(Text(pEdit, value)));
    };
    const QDate first = pEdit->minimumDate();
    const QDate last = pEdit->maximumDate();
    // Every day of a year gives every month with every weekday and every
    // day number; the first and last year of the range may have their own
    // widths (a leading digit), and a range of one or two years is taken
    // whole. Times: every hour with a wide minute.
    const QTime time(0, 58, 58);
    for (const int year : {first.year(), last.year()}) {
        for (QDate day(year, 1, 1); day.isValid() && day.year() == year; day = day.addDays(1))
            measure(QDateTime(day, time));
    }
    if (pEdit->displayedSections() & QDateTimeEdit::TimeSections_Mask) {
        for (int hour = 0; hour < 24; ++hour)
            measure(QDateTime(first, QTime(hour, 58, 58)));
    }
    return widest;
}

void FitToLongestText(QDateTimeEdit* pEdit)
{
    if (!pEdit)
        return;
    // The box's own hint holds its frame, buttons and cursor besides the
    // texts of the range's ends; the widest text takes their place.
    pEdit->setMinimumWidth(0);
    const QFontMetrics metrics(pEdit->font());
    const int measured = std::max(metrics.horizontalAdvance(Text(pEdit, pEdit->minimumDateTime())),
                                  metrics.horizontalAdvance(Text(pEdit, pEdit->maximumDateTime())));
    const int chrome = std::max(0, pEdit->sizeHint().width() - measured);
    pEdit->setMinimumWidth(std::max(pEdit->sizeHint().width(), chrome + LongestTextWidth(pEdit)));
}
