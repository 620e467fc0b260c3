// The QIF and CSV files: the export of a small project byte for byte as
// the formats lay it out, the program reading back what it wrote (in
// English and with a German interface and decimal comma), files of other
// programs and by hand, and the export's choice of accounts and dates.
#include "ExchangeTestTools.h"
#include "tests/TestDataDir.h"

#include "exchange/CCsvReader.h"
#include "exchange/CCsvWriter.h"
#include "exchange/CQifReader.h"
#include "exchange/CQifWriter.h"
#include "model/CCategory.h"
#include "model/CRateManager.h"

#include <cmath>
#include <algorithm>
#include <map>

using namespace ExchangeTest;

namespace {

QStringList Lines(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes).split(u'\n');
}

// The date and time, and the title, of each transaction.
QStringList Days(const QStringList& transactions)
{
    QStringList days;
    for (const QString& line : transactions)
        days << line.section(u'|', 0, 1);
    return days;
}

QByteArray Golden(const char* name)
{
    const QString path = TestDataDir() + QStringLiteral("/exchange/golden/") + QLatin1String(name);
    return ReadBytes(path);
}

} // namespace

class tst_ExchangeFiles : public QObject
{
    Q_OBJECT

    std::unique_ptr<CEnvironment> m_pEnv;
    std::unique_ptr<CProjectDoc> m_pProject;
    CScriptedChoice m_choice;

    CProjectDoc& NewProject()
    {
        m_pProject.reset();
        m_pProject = std::make_unique<CProjectDoc>(m_pEnv->settings);
        return *m_pProject;
    }

    CImportReport Import(const QByteArray& bytes, bool qif)
    {
        CImportTarget target = m_pProject->ImportTarget();
        const QString text = CImportTarget::DecodeText(bytes);
        target.RunBatch([&] {
            if (qif)
                CQifReader(target).Read(text);
            else
                CCsvReader(target).Read(text);
        });
        return target.report;
    }

    // The interface language with the locale of its country: short dates,
    // times and numbers as a person there writes them.
    void UseLanguageAndLocale(int language)
    {
        static const QLocale locales[] = {
            QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany),
            QLocale(QLocale::Portuguese, QLocale::Brazil), QLocale(QLocale::Spanish, QLocale::Spain),
            QLocale(QLocale::Russian, QLocale::Russia)};
        const QLocale& locale = locales[language];
        CLocaleInfo::SetUserDefault(CLocaleInfo(locale));
        CSettings& settings = m_pEnv->settings;
        settings.SetThousandSeparator(locale.groupSeparator());
        settings.SetDecimalSeparator(locale.decimalPoint());
        settings.useThousand = true;
        settings.decimals = 2;
        settings.ApplyNumberFormats();
        QVERIFY(SwitchLanguage(language));
    }

    // A project of two currencies with rates: 100 EUR sent to the pound
    // account are 62.50 GBP there.
    void BuildTwoCurrencies(CProjectDoc& project)
    {
        CTovrinDoc& doc = project.Doc();
        CProject& p = *doc.m_pProject;
        QString undo;
        QString redo;
        project.Manager().AddProjectCurrency(QStringLiteral("GBP"), doc.m_pSettings->currencyItems, p, undo, redo);
        project.AddAccount(QStringLiteral("Euros"), CAccount::Bank);
        project.Manager().AddAccount(QStringLiteral("Pounds"), QString(), CAccount::Bank, QStringLiteral("GBP"),
                                     QString(), QString(), doc.m_accounts, p.m_currencies, p, undo, redo, true);
        CRateManager* pRates = p.GetRateManager();
        pRates->SetRateFillForward(0.8f, 1, 11, 2024, p.FindCurrencyByCode(QStringLiteral("EUR"))->code);
        pRates->SetRateFillForward(0.5f, 1, 11, 2024, p.FindCurrencyByCode(QStringLiteral("GBP"))->code);
        project.AddCategory(QStringLiteral("Food"), CCategory::Expense);
        project.AddTransaction(30, CTime(2024, 11, 12, 10, 0, 0), QStringLiteral("To London"), CTransaction::Transfer,
                               QStringLiteral("Euros"), QString(), QStringLiteral("Pounds"), 100, true, QString());
        project.AddTransaction(31, CTime(2024, 11, 13, 10, 0, 0), QStringLiteral("Tea"), CTransaction::Expense,
                               QStringLiteral("Pounds"), QStringLiteral("Food"), QString(), 10, true, QString());
    }

    static QStringList Balances(CProjectDoc& project) { return project.ConvertedBalances(); }

    // The export of that project, made in a project of its own.
    QByteArray TwoCurrencyExport(bool qif)
    {
        CProjectDoc& source = NewProject();
        BuildTwoCurrencies(source);
        return qif ? CQifWriter(source.ExportOptions()).Write() : CCsvWriter(source.ExportOptions()).Write();
    }

private slots:
    void init()
    {
        m_pEnv = std::make_unique<CEnvironment>();
        UseLanguage(0, m_pEnv->settings);
        m_choice.strAnswer.clear();
        m_choice.answersFor.clear();
        m_choice.requests.clear();
        m_choice.nAsked = 0;
        CDialogFactory::Register(&m_choice);
    }
    void cleanup()
    {
        m_pProject.reset();
        UseLanguage(0, m_pEnv->settings);
        m_pEnv.reset();
        CLocaleInfo::ResetUserDefault();
    }

    void qifOfTheFixtureIsTheGoldenFile()
    {
        CProjectDoc& project = NewProject();
        project.BuildFixture();
        const CExportOptions options = project.ExportOptions();
        QCOMPARE(Lines(CQifWriter(options).Write()), Lines(Golden("fixture.qif")));
        QCOMPARE(CQifWriter(options).Write(), Golden("fixture.qif"));
    }

    void csvOfTheFixtureIsTheGoldenFile()
    {
        CProjectDoc& project = NewProject();
        project.BuildFixture();
        const CExportOptions options = project.ExportOptions();
        QCOMPARE(Lines(CCsvWriter(options).Write()), Lines(Golden("fixture.csv")));
        QCOMPARE(CCsvWriter(options).Write(), Golden("fixture.csv"));
    }

    // Export, then import into an empty project. The CSV file keeps every
    // field; the QIF file keeps what QIF has room for: no budgets, numbers
    // or times, and an account kind QIF knows; the title travels as the
    // payee and the description as the memo. A CSV file written with one
    // interface language reads whole with another: its titles, block heads
    // and type words are read in all five.
    void readsBackWhatItWrote_data()
    {
        QTest::addColumn<bool>("qif");
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("readLanguage");
        QTest::newRow("QIF, English") << true << 0 << 0;
        QTest::newRow("QIF, German") << true << 1 << 1;
        QTest::newRow("CSV, English") << false << 0 << 0;
        QTest::newRow("CSV, German") << false << 1 << 1;
        QTest::newRow("CSV, German read in English") << false << 1 << 0;
        QTest::newRow("CSV, English read in Russian") << false << 0 << 4;
        QTest::newRow("CSV, Russian read in Spanish") << false << 4 << 3;
        QTest::newRow("CSV, Portuguese read in German") << false << 2 << 1;
    }
    void readsBackWhatItWrote()
    {
        QFETCH(bool, qif);
        QFETCH(int, language);
        QFETCH(int, readLanguage);
        UseLanguage(language, m_pEnv->settings);
        SwitchLanguage(language);
        QByteArray bytes;
        {
            CProjectDoc& source = NewProject();
            source.BuildFixture();
            const CExportOptions options = source.ExportOptions();
            bytes = qif ? CQifWriter(options).Write() : CCsvWriter(options).Write();
        }
        if (!qif && language == 1) {
            // The transactions' title, block heads and type words are German,
            // the other titles English, and the amounts are written with "."
            // and no grouping whatever the locale.
            QVERIFY(bytes.contains("\nBuchungen\nKonto:,\"Cash\"\n"));
            QVERIFY(bytes.contains("\nAccounts\n"));
            QVERIFY(bytes.contains(",Einnahmen,\"Checking\",-,\"Salary\",\"2345.67\","));
        }
        SwitchLanguage(readLanguage);
        CProjectDoc& target = NewProject();
        Import(bytes, qif);
        QCOMPARE(m_choice.nAsked, 0);

        if (qif) {
            QCOMPARE(target.Categories(),
                     QStringList({"Salary|0|0|", "Food|1|0|", "Food : Fruit|1|0|", "Gifts, cards|1|0|"}));
            QCOMPARE(target.Accounts(), QStringList({"Cash|2||||EUR", "Checking|1||||EUR", "Visa|4||||EUR",
                                                     "Reserve|0||||EUR", "Savings|1||||EUR"}));
            const QString counted = g_language.GetText(90) + QStringLiteral(" 1");
            QCOMPARE(target.Transactions(),
                     QStringList({"20241105 1200|Pay, November|0|Checking|-|Salary|2345.67|+|Monthly \"pay\"",
                                  "20241106 1200|" + counted + "|1|Cash|-|Food : Fruit|12.50|-|",
                                  "20241107 1200|Cash, withdrawal|2|Checking|Cash|-|200.00|+|ATM",
                                  "20241201 1200|Dinner|1|Visa|-|Food|1000.00|-|Line1 Line2 x",
                                  "20241202 1200|Found coin|0|Reserve|-|-|5.00|+|"}));
        } else {
            QCOMPARE(target.Categories(),
                     QStringList({"Salary|0|1|1500.00",
                                  "Food|1|2|100.00 110.00 120.00 130.00 140.00 150.00 160.00 170.00 180.00 190.00 "
                                  "200.00 210.00",
                                  "Food : Fruit|1|0|", "Gifts, cards|1|0|"}));
            QCOMPARE(target.Accounts(),
                     QStringList({"Cash|2||||EUR", "Checking|3|12-34|First Bank|Salary, rent|EUR",
                                  "Visa|4|4000|Card Co||EUR", "Reserve|0|||Kept \"aside\"|EUR", "Savings|5||||EUR"}));
            QCOMPARE(target.Transactions(),
                     QStringList({"20241105 900|Pay, November|0|Checking|-|Salary|2345.67|+|Monthly ``pay``",
                                  "20241106 1430||1|Cash|-|Food : Fruit|12.50|-|",
                                  "20241107 1000|Cash, withdrawal|2|Checking|Cash|-|200.00|+|ATM",
                                  "20241201 1915|Dinner|1|Visa|-|Food|1000.00|-|Line1 Line2 x",
                                  "20241202 1200|Found coin|0|Reserve|-|-|5.00|+|"}));
        }
    }

    // Day and month in the order the CSV's writer wrote them: one date that
    // only one order reads (the 20th) decides for the whole file, whatever
    // the reader's locale. Our own file written under each of the five
    // languages with its locale, read under each.
    void csvDatesReadInTheWritersOrder_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("readLanguage");
        for (int written = 0; written < 5; ++written)
            for (int read = 0; read < 5; ++read)
                QTest::addRow("written in %d, read in %d", written, read) << written << read;
    }
    void csvDatesReadInTheWritersOrder()
    {
        QFETCH(int, language);
        QFETCH(int, readLanguage);
        UseLanguageAndLocale(language);
        QStringList written;
        QByteArray bytes;
        {
            CProjectDoc& source = NewProject();
            source.BuildFixture();
            source.AddTransaction(9, CTime(2024, 11, 20, 18, 45, 0), QStringLiteral("Late"), CTransaction::Expense,
                                  QStringLiteral("Cash"), QStringLiteral("Food"), QString(), 7.25, false, QString());
            written = Days(source.Transactions());
            bytes = CCsvWriter(source.ExportOptions()).Write();
        }
        UseLanguageAndLocale(readLanguage);
        CProjectDoc& target = NewProject();
        const CImportReport report = Import(bytes, false);
        QCOMPARE(Days(target.Transactions()), written);
        QCOMPARE(report.SkippedCount(), 0);
        QVERIFY(!report.bDatesDisagree);
    }

    // Dates that only one order reads, some each way: read in the order
    // most show, the others skipped, and the message says why. Without a
    // date that decides, the locale's order holds.
    void csvDatesThatDisagreeAreReported()
    {
        const QByteArray head =
            "Accounts\nName,Number,Type,Currency,Bank Name,Notes\n"
            "\"Cash\",\"\",\"Cash\",\"EUR\",\"\",\"\"\nTransactions\nAccount:,\"Cash\"\n"
            "#,Date,Time,Title,Type,Account,Target Account,Category,Amount,Currency,Approved,Notes\n";
        const auto row = [](const char* date) {
            return "1,\"" + QByteArray(date) + "\",\"10:00\",X,Expense,\"Cash\",-,\"-\",\"-1.00\",EUR,-,\"\"\n";
        };
        CProjectDoc& project = NewProject();
        CImportReport report =
            Import(head + row("20.11.2024") + row("21.11.2024") + row("11/22/2024") + row("01.11.2024"), false);
        QCOMPARE(Days(project.Transactions()), QStringList({"20241101 1000|X", "20241120 1000|X", "20241121 1000|X"}));
        QVERIFY(report.bDatesDisagree);
        QCOMPARE(report.skipped[CImportReport::UnreadableDate], 1);
        QVERIFY2(report.Message().contains(QStringLiteral("do not agree on the order of day and month")),
                 qPrintable(report.Message()));

        // The message names the order the dates were read in, and how many
        // show each: two against two is decided by the user's order.
        QVERIFY2(report.Message().contains(QStringLiteral("2 show the day first and 1 the month first. They were all "
                                                          "read with the day first.")),
                 qPrintable(report.Message()));
        NewProject();
        report = Import(head + row("20.11.2024") + row("21.11.2024") + row("11/22/2024") + row("11/23/2024"), false);
        QCOMPARE(Days(m_pProject->Transactions()), QStringList({"20241122 1000|X", "20241123 1000|X"}));
        QVERIFY2(report.Message().contains(QStringLiteral("2 show the day first and 2 the month first. They were all "
                                                          "read with the month first.")),
                 qPrintable(report.Message()));

        // A dotted date is day first, whatever the locale.
        NewProject();
        report = Import(head + row("12.11.2024"), false);
        QCOMPARE(Days(m_pProject->Transactions()), QStringList({"20241112 1000|X"}));
        QVERIFY(!report.bDatesDisagree);
    }

    // Dates that all fit both orders of day and month: dotted ones are day
    // first, others are read as the locale writes them, and the message
    // says which order was taken, in both readers. A date that decides,
    // or one whose day is its month, needs no word.
    void datesThatFitBothOrders_data()
    {
        QTest::addColumn<bool>("qif");
        QTest::addColumn<int>("language");
        QTest::addColumn<QByteArray>("dates");
        QTest::addColumn<QStringList>("days");
        QTest::addColumn<int>("taken");
        const QByteArray dotted = "01.11.2024|02.11.2024|03.11.2024|04.11.2024|05.11.2024";
        const QStringList november = {"20241101", "20241102", "20241103", "20241104", "20241105"};
        QTest::newRow("CSV, dotted, English locale") << false << 0 << dotted << november << 1;
        QTest::newRow("QIF, dotted, English locale") << true << 0 << dotted << november << 1;
        QTest::newRow("CSV, slashes, English locale")
            << false << 0 << QByteArray("11/01/2024|11/02/2024") << november.mid(0, 2) << -1;
        QTest::newRow("QIF, slashes, English locale")
            << true << 0 << QByteArray("11/01/2024|11/02/2024") << november.mid(0, 2) << -1;
        QTest::newRow("CSV, slashes, German locale")
            << false << 1 << QByteArray("01/11/2024|02/11/2024") << november.mid(0, 2) << 1;
        QTest::newRow("QIF, slashes, German locale")
            << true << 1 << QByteArray("01/11/2024|02/11/2024") << november.mid(0, 2) << 1;
        QTest::newRow("CSV, a date decides")
            << false << 1 << QByteArray("11/01/2024|11/20/2024") << QStringList({"20241101", "20241120"}) << 0;
        QTest::newRow("QIF, day and month alike") << true << 0 << QByteArray("11/11/2024") << QStringList({"20241111"})
                                                  << 0;
    }
    void datesThatFitBothOrders()
    {
        QFETCH(bool, qif);
        QFETCH(int, language);
        QFETCH(QByteArray, dates);
        QFETCH(QStringList, days);
        QFETCH(int, taken);
        UseLanguage(language, m_pEnv->settings);
        QByteArray file = qif ? QByteArray("!Account\nNCash\nTCash\n^\n!Type:Cash\n")
                              : QByteArray("Accounts\nName,Number,Type,Currency,Bank Name,Notes\n"
                                           "\"Cash\",\"\",\"Cash\",\"EUR\",\"\",\"\"\nTransactions\nAccount:,\"Cash\"\n"
                                           "#,Date,Time,Title,Type,Account,Target Account,Category,Amount,Currency,"
                                           "Approved,Notes\n");
        for (const QByteArray& date : dates.split('|'))
            file += qif ? "D" + date + "\nT-1.00\nPX\n^\n"
                        : "1,\"" + date + "\",\"10:00\",X,Expense,\"Cash\",-,\"-\",\"-1.00\",EUR,-,\"\"\n";
        CProjectDoc& project = NewProject();
        const CImportReport report = Import(file, qif);
        QStringList read;
        for (const QString& line : project.Transactions())
            read << line.left(8);
        QCOMPARE(read, days);
        QCOMPARE(report.nDateOrderTaken, taken);
        UseLanguage(0, m_pEnv->settings);
        const QString message = report.Message();
        QCOMPARE(message.contains(QStringLiteral("they were read with the day first")), taken > 0);
        QCOMPARE(message.contains(QStringLiteral("they were read with the month first")), taken < 0);
    }

    // Every row's date is a vote, not every run of one date: thirty rows of
    // a day-first date outweigh five of month-first ones, which are the
    // rows skipped. A date field of many digits is looked at without
    // overflow and read as no date.
    void csvDateVotesCountRows()
    {
        QByteArray file = "Accounts\nName,Number,Type,Currency,Bank Name,Notes\n"
                          "\"Cash\",\"\",\"Cash\",\"EUR\",\"\",\"\"\nTransactions\nAccount:,\"Cash\"\n"
                          "#,Date,Time,Title,Type,Account,Target Account,Category,Amount,Currency,Approved,Notes\n";
        const auto row = [](const QByteArray& date) {
            return "1,\"" + date + "\",\"10:00\",X,Expense,\"Cash\",-,\"-\",\"-1.00\",EUR,-,\"\"\n";
        };
        for (int i = 0; i < 30; ++i)
            file += row("25/11/2024");
        for (int day = 13; day < 18; ++day)
            file += row("11/" + QByteArray::number(day) + "/2024");
        file += row("11/12/99999999999999999999") + row("99999999999999999999/11/2024");
        CProjectDoc& project = NewProject();
        const CImportReport report = Import(file, false);
        QCOMPARE(project.Transactions().size(), 30);
        QCOMPARE(project.Transactions().filter(QStringLiteral("20241125 1000|X")).size(), 30);
        QVERIFY(report.bDatesDisagree);
        QCOMPARE(report.skipped[CImportReport::UnreadableDate], 7);
    }

    // A line of one field between blocks (a subtotal, a note) leaves the
    // next block whole: a block head starts its block wherever it stands.
    void csvBlockAfterAStrayLine()
    {
        CProjectDoc& project = NewProject();
        project.AddAccount(QStringLiteral("One"), CAccount::Cash);
        project.AddAccount(QStringLiteral("Two"), CAccount::Cash);
        const QByteArray header =
            "#,Date,Time,Title,Type,Account,Target Account,Category,Amount,Currency,Approved,Notes\n";
        const QByteArray file = "Transactions\nAccount:,\"One\"\n" + header +
                                "1,\"11/05/2024\",\"10:00\",A,Expense,\"One\",-,\"-\",\"-1.00\",EUR,-,\"\"\n"
                                "Subtotal\nAccount:,\"Two\"\n" +
                                header + "2,\"11/06/2024\",\"10:00\",B,Expense,\"Two\",-,\"-\",\"-2.00\",EUR,-,\"\"\n";
        const CImportReport report = Import(file, false);
        QCOMPARE(Days(project.Transactions()), QStringList({"20241105 1000|A", "20241106 1000|B"}));
        QCOMPARE(report.skipped[CImportReport::UnknownSection], 0);
        QCOMPARE(report.skipped[CImportReport::UnreadableDate], 0);
    }

    // A line of one field inside a block is no record and is counted as
    // such; a block head whose column line another writer left out keeps
    // its first row.
    void csvLinesThatAreNoRecords()
    {
        CProjectDoc& project = NewProject();
        project.AddAccount(QStringLiteral("One"), CAccount::Cash);
        project.AddAccount(QStringLiteral("Two"), CAccount::Cash);
        const QByteArray file = "Transactions\nAccount:,\"One\"\n"
                                "#,Date,Time,Title,Type,Account,Target Account,Category,Amount,Currency,Approved,Notes\n"
                                "1,\"11/05/2024\",\"10:00\",A,Expense,\"One\",-,\"-\",\"-1.00\",EUR,-,\"\"\n"
                                "Subtotal,,,,,,,,\n"
                                "Subtotal,-1.00\n"
                                ",,,,,,,,,,,\n"
                                "#,Date,Time,Title,Type,Account,Target Account,Category,Amount,Currency,Approved,Notes\n"
                                "2,\"11/07/2024\",\"10:00\",C,Expense,\"One\",-,\"-\",\"-3.00\",EUR,-,\"\"\n"
                                "Account:,\"Two\"\n"
                                "3,\"11/06/2024\",\"10:00\",B,Expense,\"Two\",-,\"-\",\"-2.00\",EUR,-,\"\"\n"
                                "Total,,-6.00\n";
        const CImportReport report = Import(file, false);
        QCOMPARE(Days(project.Transactions()), QStringList({"20241105 1000|A", "20241106 1000|B", "20241107 1000|C"}));
        QCOMPARE(report.skipped[CImportReport::UnreadableDate], 0);
        QCOMPARE(report.skipped[CImportReport::NotARecord], 5);
        QCOMPARE(report.SkippedCount(), 5);
        QVERIFY2(report.Message().contains(QStringLiteral("5 lines that are no record")), qPrintable(report.Message()));
    }

    // Our own CSV of a project of two currencies, with two accounts of
    // each, read into a new project: the import asks about none of the
    // accounts it makes itself.
    void ownCsvIntoANewProjectAsksNothing()
    {
        QByteArray bytes;
        {
            CProjectDoc& source = NewProject();
            BuildTwoCurrencies(source);
            source.AddAccount(QStringLiteral("Euros 2"), CAccount::Bank);
            source.AddAccountIn(QStringLiteral("Pounds 2"), CAccount::Bank, QStringLiteral("GBP"));
            bytes = CCsvWriter(source.ExportOptions()).Write();
        }
        CProjectDoc& target = NewProject();
        const CImportReport report = Import(bytes, false);
        QCOMPARE(m_choice.nAsked, 0);
        QVERIFY(!report.bCancelled);
        QCOMPARE(target.Accounts(),
                 QStringList({"Euros|1||||EUR", "Pounds|1||||GBP", "Euros 2|1||||EUR", "Pounds 2|1||||GBP"}));
        // The transfer, and the difference its pounds leave at the new
        // project's rate (one to one).
        QCOMPARE(report.nTransactions, 3);
    }

    // A currency held at exactly 1.0 on a day the project has rates for
    // (pegged one to one) has a rate: a transfer into it is not told as
    // converted without one. A day without any rate still is.
    void peggedCurrencyHasARate_data()
    {
        QTest::addColumn<bool>("rates");
        QTest::addColumn<int>("unrated");
        QTest::newRow("a day with rates") << true << 0;
        QTest::newRow("a day without rates") << false << 1;
    }
    void peggedCurrencyHasARate()
    {
        QFETCH(bool, rates);
        QFETCH(int, unrated);
        CProjectDoc& target = NewProject();
        CProject& p = *target.Doc().m_pProject;
        if (rates)
            p.GetRateManager()->SetRateFillForward(0.8f, 1, 11, 2024, p.FindCurrencyByCode(QStringLiteral("EUR"))->code);
        const QByteArray file =
            "Accounts\nName,Number,Type,Currency,Bank Name,Notes\n\"Euros\",\"\",\"Bank\",\"EUR\",\"\",\"\"\n"
            "\"Island\",\"\",\"Bank\",\"BSD\",\"\",\"\"\n\nTransactions\nAccount:,\"Euros\"\n"
            "#,Date,Time,Title,Type,Account,Target Account,Category,Amount,Currency,Approved,Notes\n"
            "1,\"11/12/2024\",\"10:00\",Wire,Transfer,\"Euros\",\"Island\",\"-\",\"-100.00\",EUR,-,\"\"\n";
        const CImportReport report = Import(file, false);
        QCOMPARE(report.nTransactions, 1);
        QVERIFY(p.FindCurrencyByCode(QStringLiteral("BSD")));
        QVERIFY(p.FindCurrencyByCode(QStringLiteral("BSD"))->code != CProject::PivotCode);
        QCOMPARE(report.nUnratedConversions, unrated);
    }

    // A project of two currencies exported and read into a new one, which
    // has no rate for the transfer's day: the transfer comes in once, in the
    // euros it left with, and the pounds its other record gives keep the
    // pound account's balance the file's, from CSV and QIF alike. The CSV
    // keeps each account's currency; QIF says none, and in a project of
    // several currencies the message says in which one the accounts were
    // made.
    void twoCurrencyProjectReadIntoANewOne_data()
    {
        QTest::addColumn<bool>("qif");
        QTest::newRow("CSV") << false;
        QTest::newRow("QIF") << true;
    }
    void twoCurrencyProjectReadIntoANewOne()
    {
        QFETCH(bool, qif);
        const QByteArray bytes = TwoCurrencyExport(qif);
        CProjectDoc& target = NewProject();
        CProject& project = *target.Doc().m_pProject;
        if (qif) {
            QString undo;
            QString redo;
            target.Manager().AddProjectCurrency(QStringLiteral("GBP"), target.Doc().m_pSettings->currencyItems, project,
                                                undo, redo);
        }
        const CImportReport report = Import(bytes, qif);
        // The project had no account before the import: nobody is asked
        // where the file's accounts go, whether the file says their
        // currency (CSV) or not (QIF).
        QCOMPARE(m_choice.requests.size(), 0);
        for (const CSelectAccountRequest& request : std::as_const(m_choice.requests))
            QVERIFY(request.strCurrency.isEmpty());
        // The new project's rates are the new store's: none for the day.
        const CCurrencyItem* pPound = project.FindCurrencyByCode(QStringLiteral("GBP"));
        QVERIFY(pPound);
        QCOMPARE(project.GetRateManager()->GetRate(2024, 11, 12, pPound->code), 1.0f);
        const QString message = report.Message();
        QCOMPARE(report.nTransactions, 3);
        QCOMPARE(report.nRateDifferences, 1);
        QCOMPARE(report.nUnratedConversions, 0);
        QCOMPARE(Balances(target), QStringList({"Euros=-100.00", "Pounds=52.50"}));
        if (qif) {
            QCOMPARE(report.nAccountsWithoutCurrency, 2);
            QVERIFY2(message.contains(QStringLiteral("2 new accounts were made in EUR, the project's base currency, as "
                                                     "the file does not say their currency")),
                     qPrintable(message));
        } else {
            QCOMPARE(target.Accounts(), QStringList({"Euros|1||||EUR", "Pounds|1||||GBP"}));
        }
    }

    // The same export read into a project of two currencies that has an
    // account of each: the person places each of the file's accounts in
    // the project's account of its currency, told which the file names and
    // its currency (when the file says it). Nothing is made in the base
    // currency; both records of the transfer keep their amounts.
    void twoCurrencyExportPlacedInAccountsOfItsCurrency_data() { twoCurrencyProjectReadIntoANewOne_data(); }
    void twoCurrencyExportPlacedInAccountsOfItsCurrency()
    {
        QFETCH(bool, qif);
        const QByteArray bytes = TwoCurrencyExport(qif);
        CProjectDoc& target = NewProject();
        CTovrinDoc& doc = target.Doc();
        CProject& project = *doc.m_pProject;
        target.AddAccount(QStringLiteral("Giro"), CAccount::Bank);
        target.AddAccountIn(QStringLiteral("Sterling"), CAccount::Bank, QStringLiteral("GBP"));
        m_choice.answersFor = {{"Euros", "Giro"}, {"Pounds", "Sterling"}};
        const CImportReport report = Import(bytes, qif);

        QStringList asked;
        for (const CSelectAccountRequest& request : std::as_const(m_choice.requests)) {
            asked << request.strFileAccount + u'|' + request.strCurrency;
            QCOMPARE(request.pProject, &project);
            QCOMPARE(request.pAccounts, &doc.m_accounts);
        }
        asked.sort();
        QCOMPARE(asked, qif ? QStringList({"Euros|", "Pounds|"}) : QStringList({"Euros|EUR", "Pounds|GBP"}));
        QCOMPARE(target.Accounts(), QStringList({"Giro|1||||EUR", "Sterling|1||||GBP"}));
        QCOMPARE(report.nAccounts, 0);
        QCOMPARE(report.nAccountsWithoutCurrency, 0);
        QStringList placed;
        for (const QString& line : target.Transactions())
            placed << line.section(u'|', 1, 5);
        // Without a rate both records' amounts are kept: the transfer's in
        // euros, the rest of the pounds as one more record in a category of
        // its own, and no word asks for a rate that would then undo it.
        QCOMPARE(placed, QStringList({"To London|2|Giro|Sterling|-", "To London|1|Sterling|-|Exchange rate losses",
                                      "Tea|1|Sterling|-|Food"}));
        QCOMPARE(Balances(target), QStringList({"Giro=-100.00", "Sterling=52.50"}));
        QCOMPARE(report.nRateDifferences, 1);
        QCOMPARE(report.nUnratedConversions, 0);
    }

    // Our own QIF of a project of euro, dollar and rouble accounts with
    // rates, read into a new project of one currency: every transfer comes
    // in once (two a day apart of the same accounts each with its own leg),
    // and every account's balance is the exported project's own, in its
    // currency; nothing is left unpaired.
    void ownQifOfSeveralCurrenciesReadsBackWhole()
    {
        CProjectDoc& source = NewProject();
        CTovrinDoc& doc = source.Doc();
        CProject& p = *doc.m_pProject;
        source.AddAccount(QStringLiteral("Euros"), CAccount::Bank);
        source.AddAccountIn(QStringLiteral("Dollars"), CAccount::Checking, QStringLiteral("USD"));
        source.AddAccountIn(QStringLiteral("Roubles"), CAccount::Cash, QStringLiteral("RUB"));
        CRateManager* pRates = p.GetRateManager();
        pRates->SetRateFillForward(0.92f, 1, 11, 2024, p.FindCurrencyByCode(QStringLiteral("EUR"))->code);
        pRates->SetRateFillForward(91.5f, 1, 11, 2024, p.FindCurrencyByCode(QStringLiteral("RUB"))->code);
        source.AddCategory(QStringLiteral("Salary"), CCategory::Income);
        source.AddCategory(QStringLiteral("Food"), CCategory::Expense);
        const struct
        {
            int id, day;
            const char *name, *account, *target;
            int type;
            double amount;
        } rows[] = {
            {40, 4, "Pay", "Euros", "", CTransaction::Income, 3000},
            {41, 12, "To the US", "Euros", "Dollars", CTransaction::Transfer, 1000},
            {42, 13, "To the US", "Euros", "Dollars", CTransaction::Transfer, 500},
            {43, 14, "Roubles", "Dollars", "Roubles", CTransaction::Transfer, 200},
            {44, 15, "Back home", "Roubles", "Euros", CTransaction::Transfer, 9000},
            {45, 16, "Market", "Roubles", "", CTransaction::Expense, 1234.5},
            {46, 16, "Diner", "Dollars", "", CTransaction::Expense, 42.1},
        };
        for (const auto& row : rows)
            source.AddTransaction(row.id, CTime(2024, 11, row.day, 10, 0, 0), QLatin1String(row.name), row.type,
                                  QLatin1String(row.account),
                                  row.type == CTransaction::Income    ? QStringLiteral("Salary")
                                  : row.type == CTransaction::Expense ? QStringLiteral("Food")
                                                                      : QString(),
                                  QLatin1String(row.target), row.amount, false, QString());
        const QStringList exported = Balances(source);
        const QByteArray bytes = CQifWriter(source.ExportOptions()).Write();

        CProjectDoc& target = NewProject();
        const CImportReport report = Import(bytes, true);
        QCOMPARE(Balances(target), exported);
        QCOMPARE(target.Transactions().filter(QStringLiteral("|2|")).size(), 4);
        QCOMPARE(report.nUnpairedLegs, 0);
        QCOMPARE(report.nFarLegs, 0);
        QCOMPARE(m_choice.nAsked, 0);
        // What the rates leave of each transfer (its two records' amounts)
        // is no income or spending of the person's: every such record is in
        // the category of its own that the message names, and the project's
        // income and spending are the exported project's.
        QVERIFY(report.nRateDifferences > 0);
        QVERIFY2(report.Message().contains(QStringLiteral("\"Exchange rate gains\" or \"Exchange rate losses\"")),
                 qPrintable(report.Message()));
        QStringList unplaced;
        std::map<QString, double> spent;
        for (const QString& line : target.Transactions()) {
            const QString category = line.section(u'|', 5, 5);
            const int type = line.section(u'|', 2, 2).toInt();
            if (type != CTransaction::Transfer && category == QLatin1String("-"))
                unplaced << line;
            if (category == QLatin1String("Salary") || category == QLatin1String("Food"))
                spent[category] += line.section(u'|', 6, 6).toDouble();
        }
        QVERIFY2(unplaced.isEmpty(), qPrintable(unplaced.join(u'\n')));
        QCOMPARE(QString::number(spent[QStringLiteral("Salary")], 'f', 2), QStringLiteral("3000.00"));
        QCOMPARE(QString::number(spent[QStringLiteral("Food")], 'f', 2), QStringLiteral("1276.60"));
    }

    // The program's own exports of one account each (the Export dialog's
    // account box), six accounts with 45 transfers among them, read one
    // after another into a new project, first account first or last first:
    // each transfer comes in once, every balance is the exported project's,
    // and nothing is said to be in the project already. CSV as QIF.
    void ownPerAccountExportsReadBackWhole_data()
    {
        QTest::addColumn<bool>("qif");
        QTest::addColumn<bool>("reversed");
        QTest::newRow("CSV") << false << false;
        QTest::newRow("CSV, last account first") << false << true;
        QTest::newRow("QIF") << true << false;
        QTest::newRow("QIF, last account first") << true << true;
    }
    void ownPerAccountExportsReadBackWhole()
    {
        QFETCH(bool, qif);
        QFETCH(bool, reversed);
        CProjectDoc& source = NewProject();
        const QStringList names = {"Girokonto", "Sparkonto", "Bargeld", "Karte", "Reserve", "Depot"};
        for (const QString& name : names)
            source.AddAccount(name, CAccount::Bank);
        source.AddCategory(QStringLiteral("Salary"), CCategory::Income);
        int id = 100;
        for (int k = 0; k < 6; ++k)
            source.AddTransaction(id++, CTime(2024, 11, 1, 9, 0, 0), QStringLiteral("Pay"), CTransaction::Income,
                                  names[k], QStringLiteral("Salary"), QString(), 1000.0 + k, false, QString());
        for (int k = 0; k < 45; ++k) {
            const int from = k % 6;
            const int to = (from + 1 + k / 6 % 5) % 6;
            source.AddTransaction(id++, CTime(2024, 11, 2 + k % 27, 10, 0, 0), QStringLiteral("Transfer %1").arg(k),
                                  CTransaction::Transfer, names[from], QString(), names[to], 10.0 + k * 1.5, false,
                                  QString());
        }
        const QStringList exported = Balances(source);
        QList<QByteArray> files;
        for (const QString& name : names) {
            CExportOptions options = source.ExportOptions();
            options.strAccountChoice = name;
            files << (qif ? CQifWriter(options).Write() : CCsvWriter(options).Write());
        }
        if (reversed)
            std::reverse(files.begin(), files.end());

        CProjectDoc& target = NewProject();
        for (const QByteArray& file : std::as_const(files)) {
            const CImportReport report = Import(file, qif);
            QCOMPARE(report.nAlreadyThere, 0);
            QVERIFY2(!report.Message().contains(QStringLiteral("already in the project (the same")),
                     qPrintable(report.Message()));
        }
        QCOMPARE(target.Transactions().filter(QStringLiteral("|2|")).size(), 45);
        // Each CSV file lists every account: the ones read before come in
        // once more beside them, marked, and hold nothing.
        QStringList balances = Balances(target);
        for (const QString& marked : balances.filter(QStringLiteral(" ( i )=")))
            QVERIFY2(marked.endsWith(QLatin1String("=0.00")), qPrintable(marked));
        balances.removeIf([](const QString& line) { return line.contains(QLatin1String(" ( i )=")); });
        QCOMPARE(balances, exported);
    }

    // Hand-written QIF: a file without an account record asks for the
    // account once, years written with an apostrophe, the title counter,
    // investment records ignored, the approval marks, records without a
    // category, a new category by the amount's sign, an unreadable date, and
    // a transfer given from both sides.
    void readsHandWrittenQif()
    {
        CProjectDoc& project = NewProject();
        project.WidenPeriod(CTime(2018, 1, 1, 0, 0, 0), CTime(2025, 12, 31, 23, 59, 59));
        project.AddAccount(QStringLiteral("Wallet"), CAccount::Cash);
        project.AddAccount(QStringLiteral("Bank"), CAccount::Bank);
        m_choice.strAnswer = QStringLiteral("Wallet");
        const QByteArray file = "\xEF\xBB\xBF!Type:Bank\r\n"
                                "D1/2'24\r\nT-4.50\r\nCX\r\nLCoffee\r\n^\r\n"
                                "D6/ 4'18\r\nT10\r\nCR\r\n^\r\n"
                                "D3/1'24\r\nT1,250.00\r\nC*\r\nL-\r\n^\r\n"
                                "D3/2'24\r\nT-3\r\nPBakery\r\nMBread rolls\r\nLCoffee\r\n^\r\n"
                                "D13/45'24\r\nT1\r\nPNever\r\n^\r\n"
                                "!Type:Invst\r\nD3/3'24\r\nT99\r\nPShares\r\n^\r\n"
                                "!Type:Cash\r\nD3/4'24\r\nT-20\r\nNTXFR\r\nPTo bank\r\nL[Bank]\r\n^\r\n"
                                "!Account\r\nNBank\r\nTBank\r\n^\r\n!Type:Bank\r\n"
                                "D3/4'24\r\nT20\r\nPTo bank\r\nL[Wallet]\r\n^\r\n"
                                "D3/5'24\r\nT15\r\nPFrom the wallet\r\nL[Wallet]\r\n^\r\n";
        Import(file, true);
        QCOMPARE(m_choice.nAsked, 1);
        const QString first = g_language.GetText(90) + QStringLiteral(" 1");
        const QString second = g_language.GetText(90) + QStringLiteral(" 2");
        QCOMPARE(project.Transactions(),
                 QStringList({"20180604 1200|" + second + "|0|Wallet|-|-|10.00|+|",
                              "20240102 1200|" + first + "|1|Wallet|-|Coffee|4.50|+|",
                              "20240301 1200|" + g_language.GetText(90) + " 3|0|Wallet|-|-|1250.00|+|",
                              "20240302 1200|Bakery|1|Wallet|-|Coffee|3.00|-|Bread rolls",
                              "20240304 1200|To bank|2|Wallet|Bank|-|20.00|-|",
                              "20240305 1200|From the wallet|2|Wallet|Bank|-|15.00|-|"}));
        QCOMPARE(project.Categories(), QStringList({"Coffee|1|0|"}));
    }

    void readsHandWrittenCsv()
    {
        UseLanguage(1, m_pEnv->settings);
        CProjectDoc& project = NewProject();
        // English titles, words and numbers, with carriage returns, read under
        // a German interface.
        const QByteArray file =
            "Categories\r\nName,Type,Jan,Feb,Mar,Apr,May,Jun,Jul,Aug,Sep,Oct,Nov,Dec\r\n"
            "Rent,Expense,\"1,000.00\",\"1,000.00\",-,\"900.00\",,,,,,,,\r\n"
            "Bonus,Income\r\n\r\n"
            "Accounts\r\nName,Number,Type,Currency,Bank Name,Notes\r\n"
            "\"Giro\",\"#77\",\"Credit Card\",\"EUR\",\"Bank\",\"\"\r\n"
            "\"Box\",\"#\",\"Savings\",\"EUR\",\"\",\"\"\r\n"
            "\"Gone\",\"#\",\"Bank\",\"XXX\",\"\",\"\"\r\n\r\n"
            "Transactions\r\n"
            "Account:,\"Giro\"\r\n#,Date,Time,Title,Type,Account,Target "
            "Account,Category,Amount,Currency,Approved,Notes\r\n"
            "5,\"01.12.2024\",\"08:00\",Move,Transfer,\"Giro\",\"Box\",\"-\",\"-50.00\",EUR,+,\"\"\r\n"
            "6,\"02.12.2024\",\"09:30\",Rent,Expense,\"Giro\",-,\"Rent\",\"-1,000.00\",EUR,-,\"Dec\"\r\n"
            "7,\"yesterday\",\"09:30\",Lost,Expense,\"Giro\",-,\"Rent\",\"-1.00\",EUR,-,\"\"\r\n"
            "Account:,\"Box\"\r\n#,Date,Time,Title,Type,Account,Target "
            "Account,Category,Amount,Currency,Approved,Notes\r\n"
            "5,\"01.12.2024\",\"08:00\",Move,Transfer,\"Giro\",\"Box\",\"-\",\"50.00\",EUR,+,\"\"\r\n";
        Import(file, false);
        QCOMPARE(project.Categories(),
                 QStringList({"Rent|1|2|1000.00 1000.00 0.00 900.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00",
                              "Bonus|0|2|0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00"}));
        QCOMPARE(project.Accounts(), QStringList({"Giro|4|77|Bank||EUR", "Box|5||||EUR"}));
        QCOMPARE(project.Transactions(), QStringList({"20241201 800|Move|2|Giro|Box|-|50.00|+|",
                                                      "20241202 930|Rent|1|Giro|-|Rent|1000.00|-|Dec"}));
    }

    // An existing category's budget is replaced, not added to; an account
    // already there comes in once more, marked.
    void readsIntoAProjectThatHasTheRecords()
    {
        CProjectDoc& project = NewProject();
        project.AddCategory(QStringLiteral("Rent"), CCategory::Expense, CCategory::PerMonth,
                            {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
        project.AddAccount(QStringLiteral("Giro"), CAccount::Bank);
        const QByteArray file = "Categories\nName,Type\nRent,Expense,\"700.00\",-,-,-,-,-,-,-,-,-,-,-\n"
                                "Accounts\nName,Number,Type,Currency,Bank Name,Notes\n"
                                "\"Giro\",\"#1\",\"Bank\",\"EUR\",\"\",\"\"\n";
        Import(file, false);
        Import(file, false);
        QCOMPARE(project.Categories(), QStringList({"Rent|1|1|700.00"}));
        QCOMPARE(project.Accounts(), QStringList({"Giro|1||||EUR", "Giro ( i )|1|1|||EUR"}));
        // Budgets and accounts are in the database, not only in memory.
        QCOMPARE(Column(project.Doc(), "select budget1 || ',' || budget2 from categories"),
                 QStringList({"700.0,-1.0"}));
        QCOMPARE(CountRows(project.Doc(), "select count(*) from accounts"), 2);
    }

    // One account chosen: its own records, then the transfers into it;
    // transfers between other accounts stay out, while the categories and
    // accounts sections are whole.
    void exportOfOneAccount()
    {
        CProjectDoc& project = NewProject();
        project.BuildFixture();
        project.AddTransaction(20, CTime(2024, 11, 20, 9, 0, 0), QStringLiteral("Card payment"), CTransaction::Transfer,
                               QStringLiteral("Checking"), QString(), QStringLiteral("Visa"), 300, false, QString());
        CExportOptions options = project.ExportOptions();
        options.strAccountChoice = QStringLiteral("Cash");
        const QStringList lines = Lines(CQifWriter(options).Write());
        const qsizetype block = lines.indexOf(QStringLiteral("!Type:Cash"));
        QCOMPARE(lines.count(QStringLiteral("!Account")), 2);
        QCOMPARE(lines.mid(block + 1),
                 QStringList({"D11/06/2024", "T-12.50", "P", "LFood:Fruit", "^", "D11/07/2024", "CX", "T200.00",
                              "PCash, withdrawal", "MATM", "L[Checking]", "^", ""}));
        QVERIFY(lines.contains(QStringLiteral("NSavings")));
        QVERIFY(lines.contains(QStringLiteral("NGifts, cards")));
        QVERIFY(!lines.contains(QStringLiteral("PCard payment")));
    }

    // A transfer into an account of another currency shows, in that
    // account's block, the amount converted from the source's currency
    // straight into the block's, with that day's rates: 100 EUR at 0.8 EUR
    // and 0.5 GBP to the dollar are 62.50 GBP.
    void exportConvertsIncomingTransfersIntoTheBlocksCurrency()
    {
        CProjectDoc& project = NewProject();
        CTovrinDoc& doc = project.Doc();
        QString undo;
        QString redo;
        project.Manager().AddProjectCurrency(QStringLiteral("GBP"), doc.m_pSettings->currencyItems, *doc.m_pProject,
                                             undo, redo);
        project.AddAccount(QStringLiteral("Euros"), CAccount::Bank);
        QString undo2;
        QString redo2;
        CProject& p = *doc.m_pProject;
        project.Manager().AddAccount(QStringLiteral("Pounds"), QString(), CAccount::Bank, QStringLiteral("GBP"),
                                     QString(), QString(), doc.m_accounts, p.m_currencies, p, undo2, redo2, true);
        QVERIFY(p.FindCurrencyByCode(QStringLiteral("GBP")));
        CRateManager* pRates = p.GetRateManager();
        QVERIFY(pRates);
        pRates->SetRateFillForward(0.8f, 1, 11, 2024, p.FindCurrencyByCode(QStringLiteral("EUR"))->code);
        pRates->SetRateFillForward(0.5f, 1, 11, 2024, p.FindCurrencyByCode(QStringLiteral("GBP"))->code);
        project.AddTransaction(30, CTime(2024, 11, 12, 10, 0, 0), QStringLiteral("To London"), CTransaction::Transfer,
                               QStringLiteral("Euros"), QString(), QStringLiteral("Pounds"), 100, true, QString());
        CExportOptions options = project.ExportOptions();
        options.bCategories = options.bAccounts = false;
        const QStringList lines = Lines(CQifWriter(options).Write());
        const qsizetype pounds = lines.indexOf(QStringLiteral("NPounds"));
        QVERIFY(pounds > 0);
        QCOMPARE(lines.mid(pounds + 4, 4), QStringList({"D11/12/2024", "CX", "T62.50", "PTo London"}));
        QVERIFY(lines.contains(QStringLiteral("T-100.00")));
    }

    // The QIF export as other programs read it: "Parent:Child", no "L"
    // line without a category, "CX" for approved and no "C" line for the
    // rest, and each category's kind. Our reader reads it and the older
    // form ("Parent : Child", "L-") alike; the older form's "C*" is QIF's
    // cleared mark and reads as approved.
    void qifFollowsItsConventions()
    {
        CProjectDoc& source = NewProject();
        source.AddCategory(QStringLiteral("Salary"), CCategory::Income);
        source.AddCategory(QStringLiteral("Food"), CCategory::Expense);
        source.AddCategory(QStringLiteral("Food:Fruit"), CCategory::Expense);
        source.AddAccount(QStringLiteral("Cash"), CAccount::Cash);
        source.AddTransaction(1, CTime(2024, 11, 5, 12, 0, 0), QStringLiteral("Pay"), CTransaction::Income,
                              QStringLiteral("Cash"), QStringLiteral("Salary"), QString(), 100, true, QString());
        source.AddTransaction(2, CTime(2024, 11, 6, 12, 0, 0), QStringLiteral("Apples"), CTransaction::Expense,
                              QStringLiteral("Cash"), QStringLiteral("Food:Fruit"), QString(), 3, false, QString());
        source.AddTransaction(3, CTime(2024, 11, 7, 12, 0, 0), QStringLiteral("Found"), CTransaction::Income,
                              QStringLiteral("Cash"), QString(), QString(), 1, false, QString());
        const QByteArray written = CQifWriter(source.ExportOptions()).Write();
        const QStringList lines = Lines(written);
        QCOMPARE(lines.mid(0, 10), QStringList({"!Type:Cat", "NSalary", "I", "^", "NFood", "E", "^", "NFood:Fruit",
                                                "E", "^"}));
        const qsizetype block = lines.indexOf(QStringLiteral("!Type:Cash"));
        QCOMPARE(lines.mid(block + 1),
                 QStringList({"D11/05/2024", "CX", "T100.00", "PPay", "LSalary", "^", "D11/06/2024", "T-3.00",
                              "PApples", "LFood:Fruit", "^", "D11/07/2024", "T1.00", "PFound", "^", ""}));

        const QByteArray older = "!Type:Cat\nNSalary\nI\n^\nNFood\nE\n^\nNFood : Fruit\nE\n^\n"
                                 "!Account\nNCash\nTCash\n^\n!Type:Cash\n"
                                 "D11/05/2024\nCX\nT100.00\nPPay\nLSalary\n^\n"
                                 "D11/06/2024\nC*\nT-3.00\nPApples\nLFood : Fruit\n^\n"
                                 "D11/07/2024\nC*\nT1.00\nPFound\nL-\n^\n";
        for (const auto& [bytes, cleared] :
             {std::pair(written, QStringLiteral("-")), std::pair(older, QStringLiteral("+"))}) {
            CProjectDoc& target = NewProject();
            Import(bytes, true);
            QCOMPARE(target.Categories(), QStringList({"Salary|0|0|", "Food|1|0|", "Food : Fruit|1|0|"}));
            QCOMPARE(target.Transactions(),
                     QStringList({"20241105 1200|Pay|0|Cash|-|Salary|100.00|+|",
                                  "20241106 1200|Apples|1|Cash|-|Food : Fruit|3.00|" + cleared + "|",
                                  "20241107 1200|Found|0|Cash|-|-|1.00|" + cleared + "|"}));
        }
    }

    // Our CSV writes amounts and budgets with "." and no grouping, in the
    // user's number of decimals, and reads them back exactly in any locale.
    void csvNumbersReadBackWhateverTheDecimals_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("decimals");
        QTest::newRow("English, 3 decimals") << 0 << 3;
        QTest::newRow("German, 3 decimals") << 1 << 3;
        QTest::newRow("German, no decimals") << 1 << 0;
    }
    void csvNumbersReadBackWhateverTheDecimals()
    {
        QFETCH(int, language);
        QFETCH(int, decimals);
        UseLanguage(language, m_pEnv->settings);
        m_pEnv->settings.decimals = decimals;
        m_pEnv->settings.ApplyNumberFormats();
        QByteArray bytes;
        {
            CProjectDoc& source = NewProject();
            source.AddCategory(QStringLiteral("Rent"), CCategory::Expense, CCategory::PerMonth,
                               {850, 0.125, 1234.4, 0, 0, 0, 0, 0, 0, 0, 0, 1000000});
            source.AddAccount(QStringLiteral("Cash"), CAccount::Cash);
            source.AddTransaction(1, CTime(2024, 11, 5, 12, 0, 0), QStringLiteral("Rent"), CTransaction::Expense,
                                  QStringLiteral("Cash"), QStringLiteral("Rent"), QString(), 1234.5, true, QString());
            bytes = CCsvWriter(source.ExportOptions()).Write();
        }
        const QByteArray budgets = decimals == 0 ? QByteArray("\"850\",\"0\",\"1234\",")
                                                 : QByteArray("\"850.000\",\"0.125\",\"1234.400\",");
        QVERIFY2(bytes.contains(budgets), bytes.constData());
        QVERIFY2(bytes.contains(",\"-1234.50\","), bytes.constData());
        CProjectDoc& target = NewProject();
        Import(bytes, false);
        const CCategory* pRent = target.Manager().FindCategoryByPath(QStringLiteral("Rent"), target.Doc().m_categories);
        QVERIFY(pRent);
        QCOMPARE(int(pRent->m_nBudgetMode), int(CCategory::PerMonth));
        QCOMPARE(pRent->m_budgets.at(0), 850.0);
        QCOMPARE(pRent->m_budgets.at(1), decimals == 0 ? 0.0 : 0.125);
        QCOMPARE(pRent->m_budgets.at(2), decimals == 0 ? 1234.0 : 1234.4);
        QCOMPARE(pRent->m_budgets.at(11), 1000000.0);
        QCOMPARE(target.Transactions().front().section(u'|', 6, 6), QStringLiteral("1234.50"));
    }

    void exportOfOneDay()
    {
        CProjectDoc& project = NewProject();
        project.BuildFixture();
        CExportOptions options = project.ExportOptions();
        options.bCategories = options.bAccounts = false;
        options.bAllDates = false;
        options.rangeStart = CTime(2024, 11, 6, 0, 0, 0);
        options.rangeEnd = CTime(2024, 11, 6, 23, 59, 59);
        const QStringList lines = Lines(CCsvWriter(options).Write());
        QCOMPARE(lines.filter(QStringLiteral("/2024\"")).size(), 1);
        QVERIFY(lines.filter(QStringLiteral("/2024\"")).front().startsWith(QStringLiteral("\"1,001\"")));
    }
};

QTEST_GUILESS_MAIN(tst_ExchangeFiles)
#include "tst_ExchangeFiles.moc"
