// The texts of imported files: numbers written in any locale, the file's
// encoding, and CSV rows split field by field.
#include "core/CUtilFuncs.h"
#include "exchange/CCsvReader.h"
#include "exchange/CImportTarget.h"

#include <QTest>

// Runs the import's text functions over tables of samples, with no project behind them. Qt Test
// calls a _data slot to fill a table and then the slot of the same name once per row, so a new
// case is one more row whose values match the columns in type and order. Each sample passes
// through one function, called without an object, and no row leaves anything behind for the next.
class tst_ExchangeTexts : public QObject
{
    Q_OBJECT

private slots:
    void numbersReadInEveryLocale_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("read");
        QTest::addColumn<double>("value");
        QTest::newRow("English grouping") << "1,234.56" << true << 1234.56;
        QTest::newRow("German grouping") << "1.234,56" << true << 1234.56;
        QTest::newRow("decimal point") << "12.50" << true << 12.5;
        QTest::newRow("decimal comma") << "12,5" << true << 12.5;
        // A single mark with exactly three digits after it counts as grouping: "12.500" is 12500,
        // while "12.50" and "12,5" above, with two digits and one, are decimals.
        QTest::newRow("thousands only, point") << "12.500" << true << 12500.0;
        QTest::newRow("thousands only, comma") << "1,000" << true << 1000.0;
        QTest::newRow("millions") << "1,234,567.8" << true << 1234567.8;
        QTest::newRow("blank grouping") << "1 234,56" << true << 1234.56;
        QTest::newRow("no-break space grouping") << QStringLiteral("1\u00A0234,56") << true << 1234.56;
        QTest::newRow("apostrophe grouping") << "1'234.56" << true << 1234.56;
        QTest::newRow("negative") << "-1,000.00" << true << -1000.0;
        QTest::newRow("plus sign and blanks") << "  +7" << true << 7.0;
        QTest::newRow("stops at a letter") << "12.34 EUR" << true << 12.34;
        QTest::newRow("whole number") << "42" << true << 42.0;
        QTest::newRow("leading mark") << ".5" << true << 0.5;
        QTest::newRow("no digit") << "abc" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("sign alone") << "-" << false << 0.0;
    }
    void numbersReadInEveryLocale()
    {
        QFETCH(QString, text);
        QFETCH(bool, read);
        QFETCH(double, value);
        const std::optional<double> number = CUtilFuncs::ParseFileNumber(text);
        QCOMPARE(number.has_value(), read);
        // Dereferencing an empty optional is undefined, so the value is compared only where a
        // number is expected; the 0.0 of the other rows is a filler.
        if (read)
            QCOMPARE(*number, value);
    }

    void filesDecodeAsUtf8OrTheLegacyCodePage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("UTF-8") << QByteArray("Caf\xC3\xA9 \xE2\x82\xAC") << QStringLiteral("Café €");
        QTest::newRow("byte-order mark skipped once") << QByteArray("\xEF\xBB\xBFN\xC3\xA9") << QStringLiteral("Né");
        // E9 before a blank and a lone 80 are not valid UTF-8, so the bytes are read in the
        // single-byte code page, where 80 is the euro sign.
        QTest::newRow("legacy bytes") << QByteArray("Caf\xE9 \x80") << QStringLiteral("Café €");
        QTest::newRow("empty") << QByteArray() << QString();
        // The length is given because the bytes hold zeros, at which a plain C string would end.
        // Two bytes of mark and five units of two bytes make 12.
        QTest::newRow("UTF-16, little end first")
            << QByteArray("\xFF\xFE!\0T\0\xE9\0\n\0\xAC\x20", 12) << QStringLiteral("!T\u00E9\n\u20AC");
        QTest::newRow("UTF-16, big end first")
            << QByteArray("\xFE\xFF\0!\0T\0\xE9\0\n\x20\xAC", 12) << QStringLiteral("!T\u00E9\n\u20AC");
    }
    void filesDecodeAsUtf8OrTheLegacyCodePage()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(CImportTarget::DecodeText(bytes), text);
    }

    void csvRowsKeepEveryField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QStringList>>("rows");
        using Rows = QList<QStringList>;
        QTest::newRow("empty fields kept") << "a,,c,\n" << Rows{{"a", "", "c", ""}};
        QTest::newRow("comma inside quotes") << "\"1,234.56\",x\n" << Rows{{"1,234.56", "x"}};
        QTest::newRow("doubled quote") << "\"say \"\"hi\"\"\",z" << Rows{{"say \"hi\"", "z"}};
        QTest::newRow("carriage returns dropped") << "a,\"b\"\r\nc\r\n" << Rows{{"a", "b"}, {"c"}};
        // A carriage return ends the line here, yet in the row above, followed by a line feed, it
        // must not add an empty line.
        QTest::newRow("carriage returns alone end lines") << "a,\"b\"\rc\r" << Rows{{"a", "b"}, {"c"}};
        QTest::newRow("empty lines skipped") << "a\n\n\nb\n" << Rows{{"a"}, {"b"}};
        QTest::newRow("line break inside quotes") << "\"x\ny\",z\n" << Rows{{"x\ny", "z"}};
        QTest::newRow("last line without end") << "a,b" << Rows{{"a", "b"}};
    }
    void csvRowsKeepEveryField()
    {
        QFETCH(QString, text);
        QFETCH(QList<QStringList>, rows);
        const std::vector<QStringList> split = CCsvReader::SplitRows(text);
        // SplitRows gives a std::vector, so the rows are copied into the list type of the column
        // before the two are compared.
        QCOMPARE(QList<QStringList>(split.begin(), split.end()), rows);
    }

    void categoryPathsTrimTheirParts()
    {
        QCOMPARE(CImportTarget::CategoryPath(QStringLiteral(" Food : Fruit ")), QStringLiteral("Food:Fruit"));
        QCOMPARE(CImportTarget::CategoryPath(QStringLiteral("  Salary ")), QStringLiteral("Salary"));
    }
};

QTEST_APPLESS_MAIN(tst_ExchangeTexts)
#include "tst_ExchangeTexts.moc"
