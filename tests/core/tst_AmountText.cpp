/*
 * Feeds texts with a decimal mark and a thousands separator to CAmountText::Read and checks
 * whether it gives a number or an empty optional. The first block of rows must be read and the
 * second refused. Together they fix the grammar: blanks and line ends around the amount are
 * dropped, a leading minus is allowed, separators may stand only before the decimal mark, and
 * anything else refuses the whole text instead of reading part of it.
 */
#include "core/CAmountText.h"

#include <QTest>

#include <optional>

class tst_AmountText : public QObject
{
    Q_OBJECT

private slots:
    void readsAnAmountOrRefusesIt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<QString>("thousands");
        QTest::addColumn<bool>("read");
        QTest::addColumn<double>("value");

        const QString dot = QStringLiteral(".");
        const QString comma = QStringLiteral(",");
        QTest::newRow("plain") << "12.50" << dot << comma << true << 12.5;
        QTest::newRow("grouped") << "1,234.50" << dot << comma << true << 1234.5;
        QTest::newRow("comma decimal mark") << "1.234,50" << comma << dot << true << 1234.5;
        // With no decimal mark given, a comma is still taken as one.
        QTest::newRow("comma without grouping") << "12,5" << "" << "" << true << 12.5;
        QTest::newRow("negative") << "-7.25" << dot << comma << true << -7.25;
        QTest::newRow("blanks around") << "  42 " << dot << comma << true << 42.0;
        QTest::newRow("mark first") << ".5" << dot << "" << true << 0.5;
        QTest::newRow("blank grouping") << QString::fromUtf8("1\u00a0234,5") << comma << QString::fromUtf8("\u00a0")
                                        << true << 1234.5;
        // The blank is both separator and padding here: the one inside groups digits, the one at
        // the end must simply be dropped.
        QTest::newRow("blank grouping and a blank after") << "1 234,50 " << comma << " " << true << 1234.5;
        QTest::newRow("line feed after") << "12,50\n" << comma << dot << true << 12.5;
        QTest::newRow("carriage return and line feed after") << "12,50\r\n" << comma << dot << true << 12.5;
        QTest::newRow("line ends around") << "\r\n\t-3.5\n" << dot << comma << true << -3.5;
        QTest::newRow("line end before a blank grouping")
            << QString::fromUtf8("1\u00a0234,5\n") << comma << QString::fromUtf8("\u00a0") << true << 1234.5;
        // The bound is ten million million and is itself refused: this value lies 0.01 below it,
        // and the row "at the bound" sits exactly on it.
        QTest::newRow("just below the bound") << "9999999999999.99" << dot << comma << true << 9999999999999.99;

        QTest::newRow("two marks") << "1.2.3" << dot << "" << false << 0.0;
        QTest::newRow("letters") << "abc" << dot << comma << false << 0.0;
        // A mark or a sign needs at least one digit with it, although ".5" is fine.
        QTest::newRow("mark alone") << "." << dot << comma << false << 0.0;
        QTest::newRow("empty") << "" << dot << comma << false << 0.0;
        QTest::newRow("sign alone") << "-" << dot << comma << false << 0.0;
        // Worth 100000 and well within the bound, yet refused, because exponents are not accepted
        // in any size.
        QTest::newRow("exponent") << "1e5" << dot << comma << false << 0.0;
        QTest::newRow("not a number") << "NaN" << dot << comma << false << 0.0;
        QTest::newRow("infinity") << "inf" << dot << comma << false << 0.0;
        QTest::newRow("huge exponent") << "1e308" << dot << comma << false << 0.0;
        QTest::newRow("at the bound") << "10000000000000" << dot << comma << false << 0.0;
        // Too large for a double, which ends near 1.8e308, so a plain conversion would overflow.
        QTest::newRow("400 digits") << QString(400, u'9') << dot << comma << false << 0.0;
        // Only the 20 digits before the mark give the size, about 1.1e19, which is over the bound;
        // the other 380 are decimals.
        QTest::newRow("20 and 380 digits") << QString(20, u'1') + "." + QString(380, u'1') << dot << comma << false
                                           << 0.0;
        QTest::newRow("trailing letters") << "12.50 USD" << dot << comma << false << 0.0;
        QTest::newRow("inner blank") << "1 2" << dot << comma << false << 0.0;
        QTest::newRow("inner line end") << "12\n50" << dot << comma << false << 0.0;
        // A line end is no thousands separator, even where a blank is one.
        QTest::newRow("inner line end with blank grouping") << "1\n234" << comma << " " << false << 0.0;
        QTest::newRow("two lines") << "12,50\n3" << comma << dot << false << 0.0;
        QTest::newRow("sign inside") << "1-2" << dot << comma << false << 0.0;
        // The dot is the decimal mark here, so the comma comes after it, where no separator may
        // stand. Skipping the comma would turn 1234.50 into 1.2345.
        QTest::newRow("comma decimal mark where the comma groups") << "1.234,50" << dot << comma << false << 0.0;
        QTest::newRow("dot decimal mark where the dot groups") << "1,234.50" << comma << dot << false << 0.0;
        QTest::newRow("blank grouping after the mark")
            << QString::fromUtf8("1\u00a0234,5\u00a06") << comma << QString::fromUtf8("\u00a0") << false << 0.0;
        QTest::newRow("blank after the mark and a digit") << "12,5 6" << comma << " " << false << 0.0;
    }
    void readsAnAmountOrRefusesIt()
    {
        QFETCH(QString, text);
        QFETCH(QString, decimal);
        QFETCH(QString, thousands);
        QFETCH(bool, read);
        QFETCH(double, value);
        const std::optional<double> amount = CAmountText::Read(text, decimal, thousands);
        QCOMPARE(amount.has_value(), read);
        // A refused text leaves the optional empty, and reading it then would be undefined, so the
        // 0.0 in those rows is not compared.
        if (read)
            QCOMPARE(*amount, value);
    }
};

// Reading text needs no event loop or window, so no application object is created.
QTEST_APPLESS_MAIN(tst_AmountText)
#include "tst_AmountText.moc"
