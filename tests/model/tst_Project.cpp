/*
 * Checks CProject: its currency list, conversions, default periods, unique names and the loading
 * of its archive header. The tests share one rate store, filled once in initTestCase, while
 * NewProject() gives each test its own project that merely points to that store. Expected rates
 * come from the few values stored for 15 March 2012, with code 144 as the pivot that other rates
 * are expressed against. Load tests build their bytes with ArchiveBytes and read them through
 * CArchiveReader. Tests that depend on today's date fix CClock around the one call that reads it.
 */
#include "ArchiveBytes.h"
#include "core/CLanguage.h"
#include "model/CArchiveException.h"
#include "model/CArchiveReader.h"
#include "model/CProject.h"
#include "model/CRateManager.h"
#include "platform/CClock.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(CTime)

namespace {

CCurrencyItem Currency(const QString& codeStr, int code, const QString& name = QString(),
                       const QString& symbol = QString())
{
    CCurrencyItem item;
    item.codeStr = codeStr;
    item.code = code;
    item.name = name;
    item.symbol = symbol;
    return item;
}

void Touch(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
}

// Serves as the first text of the header and as the argument for its scrambled texts, so a loaded
// name is readable only if Load uses the password it has just read.
const QString Password = QStringLiteral("0c9669ec677a29edba9daea8a68227df");

// The project header of an older archive with the given currencies.
// clang-format off
ArchiveBytes HeaderRecord(const QList<CCurrencyItem>& currencies)
{
    ArchiveBytes bytes;
    // The order of these calls is the layout Load expects: a call moved or left out would shift
    // the fields after it.
    bytes.Text(Password).Text("my hint").Scrambled("Household 2009", Password).Double(1.5).Double(2.5)
        .Int32(1).Int32(3).Int32(2009)    // start: day, month, year
        .Int32(28).Int32(2).Int32(2010)   // finish
        .Scrambled("EUR", Password).Scrambled("Euro", Password).Scrambled("E", Password)
        .Int32(int(currencies.size()));
    // The number of currencies comes before them, and the code closes each one. Cutting two bytes
    // off the end therefore hits the last code.
    for (const CCurrencyItem& c : currencies)
        bytes.Text(c.codeStr).Text(c.name).Text(c.symbol).Int32(c.code);
    return bytes;
}
// clang-format on

} // namespace

class tst_Project : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    CLanguage m_language;
    // Opened in initTestCase, which Qt Test runs before the other slots. Projects get the raw
    // pointer and do not own the store.
    std::unique_ptr<CRateManager> m_pRates;

    // r(47) = 4, r(20) = 2, r(120) = 8 and r(30) = 0 on 15 March 2012.
    std::unique_ptr<CProject> NewProject(const QString& base = "EUR")
    {
        // The currencies must be in place before SetBaseCurrency, which looks the code up among
        // them and changes no base if it is unknown. Code 30 has a stored rate but is left out of
        // this list.
        auto project = std::make_unique<CProject>(&m_language);
        project->SetRateManager(m_pRates.get());
        project->m_currencies = {Currency("EUR", 47), Currency("USD", 144), Currency("CHF", 20), Currency("RUB", 120)};
        project->SetBaseCurrency(base);
        return project;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_pRates = std::make_unique<CRateManager>();
        m_pRates->Open(m_dir.filePath("default.dat"));
        QVERIFY(m_pRates->IsOpen());
        // SetRate takes day, month, year and then the code, while GetRate takes the codes first
        // and then year, month, day. Nothing is stored for 16 March, where rates count as 1.
        m_pRates->SetRate(4.0f, 15, 3, 2012, 47);
        m_pRates->SetRate(2.0f, 15, 3, 2012, 20);
        m_pRates->SetRate(8.0f, 15, 3, 2012, 120);
        m_pRates->SetRate(0.0f, 15, 3, 2012, 30);
    }

    // With r(144) taken as 1, the rate from X to Y is r(Y) / r(X). From 20 to 120 that is 8 / 2 =
    // 4, and from 47 to 144 it is 1 / 4 = 0.25.
    void ratesGoThroughThePivot_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<double>("rate");

        QTest::newRow("pivot to pivot") << 144 << 144 << 1.0;
        QTest::newRow("same currency") << 47 << 47 << 1.0;
        QTest::newRow("X to pivot") << 47 << 144 << 0.25;
        QTest::newRow("pivot to X") << 144 << 47 << 4.0;
        QTest::newRow("X to Y") << 20 << 120 << 4.0;
        QTest::newRow("Y to X") << 120 << 20 << 0.25;
        QTest::newRow("a rate of 0 counts as 1") << 30 << 144 << 1.0;
        // The zero is replaced by 1 on this side too: 1 / 4 = 0.25, not 0.
        QTest::newRow("to a currency with rate 0") << 47 << 30 << 0.25;
        // A code of -1, which GetBaseCurrencyCode also returns when there is no base, switches
        // conversion off altogether. Otherwise this row would give 4.
        QTest::newRow("no currency to X") << -1 << 47 << 1.0;
        QTest::newRow("X to no currency") << 47 << -1 << 1.0;
        QTest::newRow("a code beyond the store") << 171 << 144 << 1.0;
    }
    void ratesGoThroughThePivot()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(double, rate);
        const auto project = NewProject();
        QCOMPARE(project->GetRate(from, to, 2012, 3, 15), rate);
        QCOMPARE(project->Convert(10.0, from, to, 2012, 3, 15), 10.0 * rate);
    }

    void conversionsBuiltOnTheRate()
    {
        const auto project = NewProject();
        QCOMPARE(project->GetPivotRate(47, 2012, 3, 15), 0.25);
        // The base is EUR, so the rate of 120 to it is r(47) / r(120) = 4 / 8 = 0.5.
        QCOMPARE(project->GetBaseRate(120, 2012, 3, 15), 0.5);
        QCOMPARE(project->ConvertToPivot(2012, 3, 15, 100.0, 20), 50.0);
        QCOMPARE(project->Convert(100.0, 120, 47, 2012, 3, 16), 100.0); // rates of 1.0 that day
        // The period starts on the day with stored rates and ends on one without, so the same 100
        // gives 50 at the start and 100 at the finish.
        project->m_start = CTime(2012, 3, 15, 0, 0, 0);
        project->m_finish = CTime(2012, 3, 16, 23, 59, 59);
        QCOMPARE(project->ConvertAtStart(100.0, 120), 50.0);
        QCOMPARE(project->ConvertAtFinish(100.0, 120), 100.0);
    }

    // Without an open store every rate reads 0.0: amounts stay unconverted
    // instead of becoming infinite.
    void aClosedStoreLeavesAmountsUnconverted()
    {
        // Declared before the project, so it outlives the project that points to it.
        CRateManager closed;
        auto project = NewProject();
        project->SetRateManager(&closed);
        QCOMPARE(project->Convert(10.0, 47, 144, 2012, 3, 15), 10.0);
        QCOMPARE(project->Convert(10.0, 20, 120, 2012, 3, 15), 10.0);
        // No store at all behaves like a closed one. The typed rate 3 is divided by a base rate
        // that counts as 1 and stays 3.
        project->SetRateManager(nullptr);
        QCOMPARE(project->Convert(10.0, 144, 120, 2012, 3, 15), 10.0);
        QCOMPARE(project->PivotRateToBaseRate(20, 2012, 3, 15, 3.0f), 3.0);
    }

    // For another currency the typed rate is divided by the base's stored rate to get toBase and
    // multiplied by it to get toPivot: with r(47) = 4, a rate of 3 gives 0.75 and 12. For the base
    // itself both directions give the inverse, so 2 becomes 0.5, and a typed 0 counts as 1.
    void ratesBetweenPivotAndBase_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<int>("code");
        QTest::addColumn<float>("rate");
        QTest::addColumn<double>("toBase");
        QTest::addColumn<double>("toPivot");

        QTest::newRow("the base itself") << "EUR" << 47 << 2.0f << 0.5 << 0.5;
        QTest::newRow("the base itself, pivot base") << "USD" << 144 << 4.0f << 0.25 << 0.25;
        QTest::newRow("pivot is the base") << "USD" << 20 << 3.0f << 3.0 << 3.0;
        QTest::newRow("another currency") << "EUR" << 20 << 3.0f << 0.75 << 12.0;
        QTest::newRow("a typed rate of 0 for the base") << "EUR" << 47 << 0.0f << 1.0 << 1.0;
    }
    void ratesBetweenPivotAndBase()
    {
        QFETCH(QString, base);
        QFETCH(int, code);
        QFETCH(float, rate);
        QFETCH(double, toBase);
        QFETCH(double, toPivot);
        const auto project = NewProject(base);
        QCOMPARE(project->PivotRateToBaseRate(code, 2012, 3, 15, rate), toBase);
        QCOMPARE(project->BaseRateToPivotRate(code, 2012, 3, 15, rate), toPivot);
    }

    void aNewRecordCoversTheCurrentYear()
    {
        CClock::SetFixed(CTime(2012, 6, 15, 10, 0, 0).GetTime());
        const CProject project(&m_language);
        // Back to the system clock before the first check: a failing QCOMPARE returns from the
        // slot at once and would leave the fixed time to later tests.
        CClock::UseSystemClock();
        QCOMPARE(project.m_strName, QString("Untitled"));
        QCOMPARE(project.m_start, CTime(2012, 1, 1, 0, 0, 0));
        QCOMPARE(project.m_finish, CTime(2012, 12, 31, 0, 0, 0));
        QVERIFY(!project.m_pBase && project.m_currencies.empty() && !project.m_pRates);
        QCOMPARE(project.GetBaseCurrencyCode(), -1);
        QCOMPARE(project.GetBaseCurrencySymbol(), QString());
    }

    // The period begins on the first of the current month and runs to the end of the year. In
    // November and December it runs on to the end of the next year: 15 October ends in 2012, 15
    // November in 2013.
    void resettingStartsANewPeriod_data()
    {
        QTest::addColumn<CTime>("today");
        QTest::addColumn<CTime>("start");
        QTest::addColumn<CTime>("finish");

        QTest::newRow("15 November") << CTime(2012, 11, 15, 12, 0, 0) << CTime(2012, 11, 1, 0, 0, 0)
                                     << CTime(2013, 12, 31, 23, 59, 59);
        QTest::newRow("1 December") << CTime(2012, 12, 1, 0, 30, 0) << CTime(2012, 12, 1, 0, 0, 0)
                                    << CTime(2013, 12, 31, 23, 59, 59);
        QTest::newRow("15 October") << CTime(2012, 10, 15, 12, 0, 0) << CTime(2012, 10, 1, 0, 0, 0)
                                    << CTime(2012, 12, 31, 23, 59, 59);
        QTest::newRow("31 January") << CTime(2013, 1, 31, 23, 0, 0) << CTime(2013, 1, 1, 0, 0, 0)
                                    << CTime(2013, 12, 31, 23, 59, 59);
    }
    void resettingStartsANewPeriod()
    {
        QFETCH(CTime, today);
        QFETCH(CTime, start);
        QFETCH(CTime, finish);
        auto project = NewProject();
        // Set to other values first, so that the checks below show Reset clearing them.
        project->m_strPassword = "digest";
        project->m_strHint = "hint";
        project->m_dAmountA = 3;
        CClock::SetFixed(today.GetTime());
        project->Reset(m_dir.filePath("empty"), &m_language);
        CClock::UseSystemClock();
        QCOMPARE(project->m_start, start);
        QCOMPARE(project->m_finish, finish);
        QVERIFY(project->m_currencies.empty() && !project->m_pBase);
        QVERIFY(project->m_strPassword.isEmpty() && project->m_strHint.isEmpty());
        QCOMPARE(project->m_dAmountA, 0.0);
        QCOMPARE(project->m_strName, QString("Untitled"));
    }

    void uniqueNamesSkipExistingProjects()
    {
        QTemporaryDir folder;
        const CProject project(&m_language);
        QCOMPARE(project.MakeUniqueName(folder.path(), &m_language), QString("Untitled"));
        Touch(folder.filePath("Untitled.tovrin"));
        // Numbering starts at 2 and takes the first gap: 2 and 4 exist, so 3 is the answer.
        Touch(folder.filePath("Untitled 2.tovrin"));
        Touch(folder.filePath("Untitled 4.tovrin"));
        QCOMPARE(project.MakeUniqueName(folder.path(), &m_language), QString("Untitled 3"));
        m_language.SetGerman();
        QCOMPARE(project.MakeUniqueName(folder.path(), &m_language), QString("Ohne Namen"));
        // The language object is shared by the tests, which expect the English name.
        m_language.SetEnglish();
        QCOMPARE(project.MakeUniqueName(QString(), &m_language), QString("Untitled"));
    }

    void currencyLookups()
    {
        auto project = NewProject();
        project->m_currencies.front().name = "Euro";
        QCOMPARE(project->FindCurrencyByName("Euro")->code, 47);
        QVERIFY(!project->FindCurrencyByName("euro"));
        QCOMPARE(project->FindCurrencyByCode("CHF")->code, 20);
        QVERIFY(!project->FindCurrencyByCode("chf"));
        QVERIFY(project->HasCurrency(120));
        QVERIFY(!project->HasCurrency(121));
        QVERIFY(project->HasSeveralCurrencies());
        QCOMPARE(project->GetBaseCurrencyCode(), 47);
    }

    void settingAnUnknownBaseKeepsTheOldOne()
    {
        auto project = NewProject();
        // Flags the currencies up front to show that an unknown code still clears the isBase
        // marks, although m_pBase stays on EUR.
        for (CCurrencyItem& c : project->m_currencies)
            c.isBase = true;
        project->SetBaseCurrency("JPY");
        QCOMPARE(project->GetBaseCurrencyCode(), 47);
        for (const CCurrencyItem& c : project->m_currencies)
            QVERIFY(!c.isBase);
    }

    void removingTheBaseLeavesNoDanglingBase()
    {
        auto project = NewProject();
        project->RemoveCurrency("CHF");
        QVERIFY(!project->HasCurrency(20));
        QCOMPARE(project->GetBaseCurrencyCode(), 47);
        // m_pBase refers to the entry being removed, so it has to become null along with it.
        // Removing CHF above left it alone.
        project->RemoveCurrency("EUR");
        QVERIFY(!project->m_pBase);
        project->RemoveCurrency("XXX");
        QCOMPARE(int(project->m_currencies.size()), 2);
        // Two entries with the same code count as one currency.
        project->m_currencies = {Currency("USD", 144), Currency("USD", 144)};
        QVERIFY(!project->HasSeveralCurrencies());
    }

    void loadingReadsTheProjectHeader()
    {
        // The third entry repeats code 47. Loading keeps the first with a code and drops the later
        // one, hence two currencies below.
        const QList<CCurrencyItem> currencies = {Currency("EUR", 47, "Euro", "E"), Currency("USD", 144, "Dollar", "$"),
                                                 Currency("EU2", 47, "Second euro", "e")};
        // The extra number behind the header is read back after Load, which shows that Load
        // consumed exactly its own bytes, the dropped currency included.
        CArchiveReader ar(ArchiveBytes(HeaderRecord(currencies)).Int32(0x5A5A5A5A));
        auto project = NewProject();
        project->Load(ar, 3, 1);
        QCOMPARE(ar.ReadInt32(), 0x5A5A5A5A);
        QCOMPARE(project->m_strPassword, Password);
        QCOMPARE(project->m_strHint, QString("my hint"));
        QCOMPARE(project->m_strName, QString("Household 2009"));
        QCOMPARE(project->m_dAmountA, 1.5);
        QCOMPARE(project->m_dAmountB, 2.5);
        QCOMPARE(project->m_start, CTime(2009, 3, 1, 0, 0, 0));
        // The archive holds dates without times. The finish is set to the last second of its day,
        // so that the day belongs to the period.
        QCOMPARE(project->m_finish, CTime(2010, 2, 28, 23, 59, 59));
        QCOMPARE(project->m_strOlderBaseCode, QString("EUR"));
        // Loading keeps the base as text in m_strOlderBaseCode and leaves m_pBase null.
        QVERIFY(!project->m_pBase);
        QCOMPARE(int(project->m_currencies.size()), 2);
        QCOMPARE(project->m_currencies.front().name, QString("Euro"));
        QCOMPARE(project->m_currencies.front().symbol, QString("E"));
        QCOMPARE(project->m_currencies.back().code, 144);
        QVERIFY(!project->m_currencies.back().isBase && !project->m_currencies.back().inProject);
    }

    void loadingAnotherVersionOnlyEmptiesTheCurrencies()
    {
        CArchiveReader ar(HeaderRecord({}));
        auto project = NewProject();
        project->Load(ar, 2, 1);
        // Nothing was read, so what follows in the archive is still ahead of the reader. The old
        // currencies are gone even so, and the base pointer with them.
        QCOMPARE(ar.GetPosition(), 0);
        QVERIFY(project->m_currencies.empty() && !project->m_pBase);
        QCOMPARE(project->m_strName, QString("Untitled"));
    }

    void badHeadersFailCleanly_data()
    {
        QTest::addColumn<QByteArray>("bytes");

        const QByteArray whole = HeaderRecord({Currency("EUR", 47, "Euro", "E")});
        QTest::newRow("cut in the dates") << whole.left(140);
        QTest::newRow("cut in a currency") << whole.left(whole.size() - 2);
        // Announces 50 million currencies with 70 bytes left. The count has to lead to an
        // exception, not to a list of that size.
        ArchiveBytes hugeCount;
        hugeCount.Text("")
            .Text("")
            .Text("n")
            .Double(0)
            .Double(0)
            .Int32(1)
            .Int32(1)
            .Int32(2009)
            .Int32(31)
            .Int32(12)
            .Int32(2009)
            .Text("EUR")
            .Text("")
            .Text("")
            .Int32(50000000)
            .Bytes(QByteArray(70, '\0'));
        QTest::newRow("currency count beyond the stream") << QByteArray(hugeCount);
        // The year is the lowest int. It is written as a subtraction because 2147483648 does not
        // fit an int before the minus applies.
        ArchiveBytes badDate;
        badDate.Text("")
            .Text("")
            .Text("n")
            .Double(0)
            .Double(0)
            .Int32(1)
            .Int32(1)
            .Int32(-2147483647 - 1)
            .Int32(31)
            .Int32(12)
            .Int32(2009)
            .Text("EUR")
            .Text("")
            .Text("")
            .Int32(0);
        QTest::newRow("a year that cannot be") << QByteArray(badDate);
        ArchiveBytes badMonth;
        badMonth.Text("")
            .Text("")
            .Text("n")
            .Double(0)
            .Double(0)
            .Int32(1)
            .Int32(1)
            .Int32(2009)
            .Int32(31)
            .Int32(13)
            .Int32(2009)
            .Text("EUR")
            .Text("")
            .Text("")
            .Int32(0);
        QTest::newRow("month 13") << QByteArray(badMonth);
    }
    void badHeadersFailCleanly()
    {
        QFETCH(QByteArray, bytes);
        CArchiveReader ar(bytes);
        auto project = NewProject();
        // The project starts with four currencies and a base, and the cut headers fail after their
        // password was readable. After the exception the project holds neither the old currencies
        // nor values from the partial header.
        QVERIFY_THROWS_EXCEPTION(CArchiveException, project->Load(ar, 3, 3));
        QCOMPARE(project->m_strName, QString("Untitled"));
        QVERIFY(project->m_strPassword.isEmpty());
        QVERIFY(project->m_currencies.empty() && !project->m_pBase);
    }
};

QTEST_APPLESS_MAIN(tst_Project)
#include "tst_Project.moc"
