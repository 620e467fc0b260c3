/*
 * Runs table-driven checks on CWebService's static functions, which turn an answer's text into a
 * rate, an update offer or a yes or no, and a user's text into a request value. The answers are
 * literals handed straight to the parsers. Qt Test calls a slot's _data partner first and then the
 * slot once per row; QFETCH and QTEST find columns by name, so a name must match in both. Update
 * answers take two steps: ParseUpdateCheck cuts the text apart, and OffersUpdate judges the
 * result.
 */
#include "OnlineTestTools.h"

#include "online/CWebService.h"

#include <QTest>

#include <cmath>

// Reading the service's answers and building the values of its requests.
class tst_WebService : public QObject
{
    Q_OBJECT

private slots:
    // Only a finite rate above 0 before "|" is a rate.
    void rateAnswers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<float>("rate");
        QTest::newRow("number and bar") << "0.9123|x" << true << 0.9123f;
        QTest::newRow("number, bar, nothing") << "74.5|" << true << 74.5f;
        // The number ends where it stops making sense and the rest up to the bar is ignored, so
        // "1.5abc|" gives 1.5.
        QTest::newRow("number stops at a letter") << "1.5abc|" << true << 1.5f;
        QTest::newRow("exponent") << "1e2|" << true << 100.0f;
        QTest::newRow("no bar") << "0.9123" << false << 0.0f;
        QTest::newRow("empty") << "" << false << 0.0f;
        QTest::newRow("404") << "Error: 404" << false << 0.0f;
        QTest::newRow("text") << "abc|" << false << 0.0f;
        QTest::newRow("zero") << "0|" << false << 0.0f;
        QTest::newRow("not a number") << "nan|" << false << 0.0f;
        QTest::newRow("infinite") << "inf|" << false << 0.0f;
        // 1e300 would fit a double, but a float ends near 3.4e38, so this must not come back as
        // infinity.
        QTest::newRow("beyond a float") << "1e300|" << false << 0.0f;
        QTest::newRow("negative") << "-1|" << false << 0.0f;
        QTest::newRow("empty number") << "|1.5" << false << 0.0f;
    }
    void rateAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(bool, stored);
        const std::optional<float> rate = CWebService::ParseRate(answer);
        QCOMPARE(rate.has_value(), stored);
        // Rows without a rate hold 0.0f merely to fill the column; dereferencing an empty optional
        // would be undefined.
        if (stored)
            QTEST(*rate, "rate");
    }

    void versionTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("version");
        QTest::newRow("four numbers") << "4.0.0.2" << true;
        QTest::newRow("long build") << "4.5.1.6378" << true;
        QTest::newRow("three numbers") << "4.0.0" << false;
        QTest::newRow("path") << "../x" << false;
        QTest::newRow("path with numbers") << "4.0.0.2/../../x" << false;
        QTest::newRow("404") << "Error: 404" << false;
        QTest::newRow("blank after") << "4.0.0.2 " << false;
        // A pattern ending in "$" would let this through, because "$" also matches before a final
        // line break.
        QTest::newRow("line break") << "4.0.0.2\n" << false;
        QTest::newRow("empty") << "" << false;
    }
    void versionTexts()
    {
        QFETCH(QString, text);
        QTEST(CWebService::IsVersionText(text), "version");
    }

    void updateCheckAnswers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("offered");
        QTest::newRow("with separators") << "vers:4.5.1.6400;size:20;link:https://h.example/f.exe" << "4.5.1.6400"
                                         << "20" << "https://h.example/f.exe" << true;
        // With nothing between the fields, the next label itself has to end the value before it.
        QTest::newRow("without separators") << "vers:4.5.1.6400size:20link:https://h.example/f.exe" << "4.5.1.6400"
                                            << "20" << "https://h.example/f.exe" << true;
        QTest::newRow("line breaks") << "vers:4.5.1.6400\r\nsize:20\r\nlink:https://h.example/f.exe"
                                     << "4.5.1.6400" << "20" << "https://h.example/f.exe" << true;
        QTest::newRow("own version") << "vers:4.0.0.1size:20link:x" << "4.0.0.1" << "20" << "x" << false;
        QTest::newRow("five characters") << "vers:4.0.1size:1link:x" << "4.0.1" << "1" << "x" << false;
        // Parsing passes the odd text on unchanged; the refusal comes from OffersUpdate.
        QTest::newRow("no version text") << "vers:../../evilsize:1link:x" << "../../evil" << "1" << "x" << false;
        // Without "vers:" the size and link stay empty too, although their labels are there.
        QTest::newRow("no vers") << "size:20link:x" << "" << "" << "" << false;
    }
    void updateCheckAnswers()
    {
        QFETCH(QString, answer);
        const CWebService::CUpdateOffer offer = CWebService::ParseUpdateCheck(answer);
        QTEST(offer.version, "version");
        QTEST(offer.size, "size");
        QTEST(offer.link, "link");
        QTEST(CWebService::OffersUpdate(offer, QStringLiteral("4.0.0.1")), "offered");
    }

    void connectionAnswers()
    {
        QVERIFY(CWebService::IsConnected(QStringLiteral("Ok")));
        QVERIFY(!CWebService::IsConnected(QStringLiteral("ok")));
        QVERIFY(!CWebService::IsConnected(QStringLiteral("Ok ")));
        QVERIFY(!CWebService::IsConnected(QString()));
    }

    void supportValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("value");
        QTest::newRow("empty") << "" << "";
        // "=" becomes "=3D" both before and after Base64: "Hi=" turns into "Hi=3D", that into
        // "SGk9M0Q=", and its padding into "=3D".
        QTest::newRow("padding escaped") << "Hi=" << "SGk9M0Q=3D";
        QTest::newRow("two padding characters") << "Help" << "SGVscA=3D=3D";
        QTest::newRow("no padding") << "Ann" << "QW5u";
        // The UTF-8 bytes are escaped first, giving "Gr=C3=BC=C3=9Fe". Those 15 characters fill
        // whole Base64 groups, so no padding is left to escape.
        QTest::newRow("beyond ASCII") << "Grüße" << "R3I9QzM9QkM9QzM9OUZl";
    }
    void supportValues()
    {
        QFETCH(QString, text);
        CTestToolbox toolbox;
        QTEST(CWebService::SupportValue(toolbox, text), "value");
    }
};

QTEST_GUILESS_MAIN(tst_WebService)
#include "tst_WebService.moc"
