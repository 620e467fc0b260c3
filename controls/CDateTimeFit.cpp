#include "controls/CDateTimeFit.h"

#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QHash>
#include <QLineEdit>
#include <QSet>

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
    const QDate first = pEdit->minimumDate();
    const QDate last = pEdit->maximumDate();
    const bool times = pEdit->displayedSections() & QDateTimeEdit::TimeSections_Mask;
    // A dialog opened again measures the same texts: the widths are kept
    // by what makes them (font, language, format and range), so that only
    // the first open shapes some seven hundred texts.
    static QHash<QString, int> s_widest;
    const QString key = pEdit->font().key() + QLatin1Char('|') + pEdit->locale().name() + QLatin1Char('|') +
                        pEdit->displayFormat() + QLatin1Char('|') + QString::number(first.toJulianDay()) +
                        QLatin1Char('|') + QString::number(last.year()) + QLatin1Char(times ? 't' : 'd');
    if (const auto kept = s_widest.constFind(key); kept != s_widest.constEnd())
        return *kept;

    int widest = 0;
    QSet<QString> measured;
    const auto measure = [&](const QDateTime& value) {
        // A format without the date's parts gives one text for many days.
        QString text = Text(pEdit, value);
        if (!measured.contains(text)) {
            widest = std::max(widest, metrics.horizontalAdvance(text));
            measured.insert(std::move(text));
        }
    };
    // Every day of a year gives every month with every weekday and every
    // day number; the first and last year of the range may have their own
    // widths (a leading digit), and a range of one or two years is taken
    // whole. Times: every hour with a wide minute.
    const QTime time(0, 58, 58);
    for (const int year : {first.year(), last.year()}) {
        for (QDate day(year, 1, 1); day.isValid() && day.year() == year; day = day.addDays(1))
            measure(QDateTime(day, time));
    }
    if (times) {
        for (int hour = 0; hour < 24; ++hour)
            measure(QDateTime(first, QTime(hour, 58, 58)));
    }
    // Few boxes, few languages: the kept widths stay few.
    if (s_widest.size() > 64)
        s_widest.clear();
    s_widest.insert(key, widest);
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
