#include "core/CNumberText.h"

#include <QTest>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

class tst_NumberText : public QObject
{
    Q_OBJECT

private slots:
    void writesAndReadsCLocaleNumbersUnderAGermanLocale()
    {
        const char* set = std::setlocale(LC_ALL, "de_DE.UTF-8");
        QVERIFY2(set != nullptr, "the de_DE.UTF-8 locale is missing (scripts/install-deps.sh generates it)");
        char buf[32];
        std::snprintf(buf, sizeof(buf), "%.1f", 1.5);
        QCOMPARE(QByteArray(buf), QByteArray("1,5"));

        QCOMPARE(CNumberText::Amount(12.5), QByteArray("12.500000"));
        QCOMPARE(CNumberText::Amount(-0.125), QByteArray("-0.125000"));
        QCOMPARE(CNumberText::Int(-42), QByteArray("-42"));
        QCOMPARE(CNumberText::ToDouble("12.500000"), 12.5);
        std::setlocale(LC_ALL, "C");
    }

    // The fixed forms are worked out apart from the library for the values
    // amounts take; every one must be the library's "%.Nf" to the byte: the
    // texts are stored, compared and read back.
    void writesFixedFormsAsTheLibraryDoes()
    {
        std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 0.5, 12.5, -0.125, 0.1, 0.7, 2.675, 1e-7, -1e-10,
                                      5e-324, 2.2250738585072014e-308, 123456789.1234565, 999999.9999995,
                                      9007199254740991.0, -9007199254740991.0, 4503599627370495.5,
                                      // past the range worked out apart: the library's own
                                      9007199254740992.0, 1e22, -1.7976931348623157e308,
                                      std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
        // Exact halves of every decimal place: to the even digit.
        for (int n = 1; n <= 40; ++n)
            for (int k = 1; k < 64; k += 2) {
                values.push_back(std::ldexp(double(k), -n));
                values.push_back(-std::ldexp(double(k), -n) * 1000.0);
            }
        // Cents, tenths of cents and their neighbours a unit in the last place away.
        for (int k = -200000; k <= 200000; k += 29) {
            for (const double v : {k / 100.0, k / 1000.0, k * 10.01}) {
                values.push_back(v);
                values.push_back(std::nextafter(v, 1e300));
                values.push_back(std::nextafter(v, -1e300));
            }
        }
        std::mt19937_64 random(20261218);
        std::uniform_real_distribution<double> exponent(-60.0, 60.0);
        for (int i = 0; i < 50000; ++i) {
            const double v = std::exp2(exponent(random)) * ((random() & 1) ? 1.0 : -1.0);
            values.push_back(v);
        }
        for (const double v : values) {
            for (int decimals = 0; decimals <= 10; ++decimals) {
                char buf[400];
                const auto result = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
                const QByteArray expected(buf, int(result.ptr - buf));
                const QByteArray written = CNumberText::Fixed(v, decimals);
                if (written != expected)
                    QFAIL(qPrintable(QStringLiteral("%1 with %2 decimals: %3, the library %4")
                                         .arg(v, 0, 'g', 17)
                                         .arg(decimals)
                                         .arg(QString::fromLatin1(written), QString::fromLatin1(expected))));
            }
        }
    }

    void readsLikeTheCLibrary_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("integer");
        QTest::addColumn<double>("real");
        QTest::newRow("empty") << "" << 0 << 0.0;
        QTest::newRow("plain") << "20090307" << 20090307 << 20090307.0;
        QTest::newRow("sign and blanks") << "  -12.75xyz" << -12 << -12.75;
        QTest::newRow("plus") << "+7" << 7 << 7.0;
        QTest::newRow("no digits") << "abc" << 0 << 0.0;
        QTest::newRow("comma stops") << "1,5" << 1 << 1.0;
    }
    void readsLikeTheCLibrary()
    {
        QFETCH(QString, text);
        QFETCH(int, integer);
        QFETCH(double, real);
        QCOMPARE(CNumberText::ToInt(text), integer);
        QCOMPARE(CNumberText::ToDouble(text), real);
    }
};

QTEST_APPLESS_MAIN(tst_NumberText)
#include "tst_NumberText.moc"
