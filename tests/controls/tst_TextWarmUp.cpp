// The start opens and draws the first paint's fonts only while it would
// otherwise wait: it asks before each font and stops at the first no, and
// asks once for a font named twice.
#include "controls/CTextWarmUp.h"

#include <QApplication>
#include <QTest>

class tst_TextWarmUp : public QObject
{
    Q_OBJECT

private slots:
    void warmingAsksBeforeEachFontAndStopsAtTheFirstNo_data()
    {
        QTest::addColumn<int>("answersYes");
        QTest::addColumn<int>("asked");
        QTest::newRow("no at once") << 0 << 1;
        QTest::newRow("no after the first font") << 1 << 2;
        QTest::newRow("yes to every font") << 99 << 3;
    }
    void warmingAsksBeforeEachFontAndStopsAtTheFirstNo()
    {
        QFETCH(int, answersYes);
        QFETCH(int, asked);
        QFont small(QStringLiteral("Liberation Sans"));
        small.setPixelSize(11);
        QFont bold = small;
        bold.setBold(true);
        QFont large = small;
        large.setPixelSize(15);
        int questions = 0;
        CTextWarmUp::Warm({small, bold, small, large, bold}, [&] { return questions++ < answersYes; });
        QCOMPARE(questions, asked);
    }
};

QTEST_MAIN(tst_TextWarmUp)
#include "tst_TextWarmUp.moc"
