#include "core/CNumberText.h"

#include <QTest>

#include <clocale>
#include <cstdio>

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
