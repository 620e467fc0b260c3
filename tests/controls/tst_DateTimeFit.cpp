// A date or time box's widest text: what measuring every text of its
// range's years gives, in the box's font, language, format and range as
// they are now, also after each of them changed and the box was measured
// before.

#include "controls/CDateTimeFit.h"

#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QTest>

#include <algorithm>

namespace {

// Every text of the first and the last year of the range, and every hour.
int WidestByMeasuringAll(const QDateTimeEdit& edit)
{
    const QFontMetrics metrics(edit.font());
    int widest = 0;
    const auto measure = [&](const QDateTime& value) {
        widest = std::max(widest, metrics.horizontalAdvance(edit.locale().toString(value, edit.displayFormat())));
    };
    for (const int year : {edit.minimumDate().year(), edit.maximumDate().year()})
        for (QDate day(year, 1, 1); day.year() == year; day = day.addDays(1))
            measure(QDateTime(day, QTime(0, 58, 58)));
    if (edit.displayedSections() & QDateTimeEdit::TimeSections_Mask)
        for (int hour = 0; hour < 24; ++hour)
            measure(QDateTime(edit.minimumDate(), QTime(hour, 58, 58)));
    return widest;
}

} // namespace

class tst_DateTimeFit : public QObject
{
    Q_OBJECT

private slots:
    void theWidestTextFollowsTheBox_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("language");
        QTest::newRow("long date, English") << "dddd, d MMMM yyyy" << "en_US";
        QTest::newRow("long date, German") << "dddd, d. MMMM yyyy" << "de_DE";
        QTest::newRow("time of day") << "HH:mm" << "en_US";
        QTest::newRow("time with seconds, twelve hours") << "h:mm:ss AP" << "en_US";
    }
    void theWidestTextFollowsTheBox()
    {
        QFETCH(QString, format);
        QFETCH(QString, language);
        QDateTimeEdit edit;
        edit.setLocale(QLocale(language));
        edit.setDisplayFormat(format);
        edit.setDateRange(QDate(2024, 11, 1), QDate(2026, 12, 31));
        QCOMPARE(LongestTextWidth(&edit), WidestByMeasuringAll(edit));
        // Measured again after each change, never as it was before.
        QFont larger = edit.font();
        larger.setPointSizeF(larger.pointSizeF() * 2);
        edit.setFont(larger);
        QCOMPARE(LongestTextWidth(&edit), WidestByMeasuringAll(edit));
        edit.setLocale(QLocale(QStringLiteral("ru_RU")));
        QCOMPARE(LongestTextWidth(&edit), WidestByMeasuringAll(edit));
        edit.setDateRange(QDate(1999, 3, 1), QDate(2000, 2, 29));
        QCOMPARE(LongestTextWidth(&edit), WidestByMeasuringAll(edit));
        edit.setDisplayFormat(QStringLiteral("MMMM yyyy HH:mm"));
        QCOMPARE(LongestTextWidth(&edit), WidestByMeasuringAll(edit));
        // The box as wide as its widest text, with its frame and buttons.
        FitToLongestText(&edit);
        QVERIFY(edit.minimumWidth() > WidestByMeasuringAll(edit));
    }
};

QTEST_MAIN(tst_DateTimeFit)
#include "tst_DateTimeFit.moc"
