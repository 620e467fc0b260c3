// Files as other finance programs write them, read into a project: account
// and category totals equal the file's; dates, amounts, splits, classes,
// transfers and opening balances; the parts the import takes; what is
// skipped and why, told in the closing message; files that bring nothing.
#include "../model/ProjectDump.h"
#include "ExchangeTestTools.h"
#include "ImportDialogTestTools.h"
#include "tests/TestDataDir.h"

#include "core/CLanguageResources.h"
#include "core/StoredText.h"
#include "exchange/CCsvReader.h"
#include "exchange/CCsvWriter.h"
#include "exchange/CDlgImport.h"
#include "exchange/CImportReport.h"
#include "exchange/CQifReader.h"
#include "exchange/CQifWriter.h"

#include <QLineEdit>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>

using namespace ExchangeTest;

namespace {

// Returns a sample file from the test data directory as raw bytes, so that Import below still has
// to find out its encoding.
QByteArray Peer(const char* name)
{
    return ReadBytes(TestDataDir() + QStringLiteral("/exchange/peer/") + QLatin1String(name));
}

// Rounds to whole cents before printing, so a sum of doubles that misses by a hair gives the same
// text as the exact one: 286.8999999 becomes 286.90. The totals can then be compared as strings.
QString Cents(double value)
{
    return QString::number(std::round(value * 100) / 100, 'f', 2);
}

// A one-account bank file around the given record lines.
QByteArray BankFile(const QByteArray& records)
{
    // The account record names Checking, so a project of one currency has nothing to ask about the
    // records. Each record passed in must bring its own closing "^" line; without the last one the
    // record would stay open at the end of the file.
    return "!Account\nNChecking\nTBank\n^\n!Type:Bank\n" + records;
}

} // namespace

// Builds a fresh project for a test, sends QIF or CSV bytes through Import and compares two things
// with what the file holds: the project's content as lines of text, and the counts and closing
// message of the CImportReport. A transaction line reads day and time, title, type (0 income, 1
// expense, 2 transfer), account, target account, category, amount, approved mark and notes,
// divided by "|". NewProject has to come before Import and before the total helpers, which all
// work on m_pProject. init and cleanup run around each data row, so rows share no project,
// language or scripted answer.
class tst_ImportFiles : public QObject
{
    Q_OBJECT

    std::unique_ptr<CEnvironment> m_pEnv;
    // Made with the settings inside m_pEnv and declared after it, so it is destroyed first when
    // the test object goes. cleanup keeps the same order by hand.
    std::unique_ptr<CProjectDoc> m_pProject;
    // Stands in for the person when an import asks which account a file belongs to. strAnswer is
    // the general answer, answersFor gives one for a certain account of the file, and nAsked tells
    // how often the question came. An empty answer counts as Cancel.
    CScriptedChoice m_choice;
    // One directory for the whole run, not one per row: a file written under a name already used
    // replaces the earlier one.
    QTemporaryDir m_files;

    // Puts an empty project in place of the current one. A reference taken from an earlier call
    // dangles from then on, so a test that writes a file from one project and reads it into
    // another has to keep the bytes and not the first project's objects.
    CProjectDoc& NewProject(int firstYear = 2024)
    {
        // The old project goes before the new one is built. The assignment below would otherwise
        // construct the second while the first still exists, and two would share the settings for
        // a moment.
        m_pProject.reset();
        m_pProject = std::make_unique<CProjectDoc>(m_pEnv->settings);
        // Records dated outside this period are skipped as OutsidePeriod. The default begins in
        // 2024, so the 2019 dates of the skip tests fall before it, while dates.qif, whose first
        // record is of August 1997, needs an earlier first year.
        m_pProject->WidenPeriod(CTime(firstYear, 1, 1, 0, 0, 0), CTime(2025, 12, 31, 23, 59, 59));
        return *m_pProject;
    }

    // Decodes the bytes and runs the reader for the format inside the target's batch, then hands
    // back the reader's report. Without pTarget the project's own target is used as it comes; a
    // test passes its own when it wants to switch parts of the import off.
    CImportReport Import(const QByteArray& bytes, bool qif = true, CImportTarget* pTarget = nullptr)
    {
        CImportTarget own;
        if (!pTarget)
            own = m_pProject->ImportTarget();
        // A reference and not a copy: the reader works on the caller's own target when there is
        // one, with the flags the test has set on it.
        CImportTarget& target = pTarget ? *pTarget : own;
        const QString text = CImportTarget::DecodeText(bytes);
        CImportReport report;
        try {
            // The reader runs as one unit of work. accountQuestionComesOncePerFile relies on that:
            // its file gives a category before the question comes, and after Cancel neither the
            // project nor its database may hold it.
            target.RunBatch([&] {
            if (qif) {
                CQifReader reader(target);
                reader.Read(text);
                // Taken while the reader still exists, since it goes out of scope at the end of
                // this block. If Read throws because the person cancelled, the line is not reached
                // and the report keeps its initial counts.
                report = reader.Report();
            } else {
                CCsvReader reader(target);
                reader.Read(text);
                report = reader.Report();
            }
            });
        } catch (const CImportCancelled&) {
            // Cancel arrives as an exception out of RunBatch and ends here, so the tests see it as
            // a flag. Any other exception passes through and fails the test.
            report.bCancelled = true;
        }
        return report;
    }

    // "name=balance" of every account: its own incomes less its expenses
    // and the transfers out of it, plus the transfers into it. A transaction
    // counts as income or expense as the balances count it: by its
    // category's kind when it has a category.
    QStringList AccountTotals()
    {
        // A std::map sorts by name, so the expected lists are alphabetical and do not depend on
        // the order in which the import made the accounts.
        std::map<QString, double> totals;
        // Entering each account with 0.0 first makes those without a transaction show up too, such
        // as "Broker=0.00" for classes.qif.
        for (const CAccount& account : m_pProject->Doc().m_accounts)
            totals[account.m_strName] = 0.0;
        for (CMonth& month : *m_pProject->Doc().m_pMonths)
            for (CDay& day : month.m_days)
                for (CTransaction& t : day.m_transactions) {
                    // A transfer does not count as income, so it takes the minus sign and leaves
                    // its own account here. The lines below add the same amount to the target:
                    // 250.00 from Brokerage to Checking is -250.00 for the one and +250.00 for the
                    // other.
                    const double sign = t.IsIncome() ? 1.0 : -1.0;
                    totals[t.m_pAccount->m_strName] += sign * t.GetAmount();
                    // The amount is added as it stands, with no conversion. This is right only
                    // while both accounts share a currency; the tests with a dollar account use
                    // ConvertedTotals instead.
                    if (t.m_nType == CTransaction::Transfer && t.m_pTargetAccount)
                        totals[t.m_pTargetAccount->m_strName] += t.GetAmount();
                }
        QStringList lines;
        for (const auto& [name, total] : totals)
            lines << name + u'=' + Cents(total);
        return lines;
    }

    // The same in each account's own currency: a transfer reaches its
    // target converted at the project's rate of its day.
    QStringList ConvertedTotals() { return m_pProject->ConvertedBalances(); }

    // "category=sum" of the transactions in each category, incomes counted
    // up and expenses down.
    QStringList CategoryTotals()
    {
        // Transactions without a category are left out, and a category without transactions gives
        // no line. The sums can therefore differ from the account totals by just those
        // transactions that have no category, once transfers have cancelled out.
        std::map<QString, double> totals;
        for (CMonth& month : *m_pProject->Doc().m_pMonths)
            for (CDay& day : month.m_days)
                for (CTransaction& t : day.m_transactions)
                    if (t.m_pCategory)
                        totals[g_utilFuncs.GetCategoryDisplayName(t.m_pCategory)] +=
                            (t.IsIncome() ? 1.0 : -1.0) * t.GetAmount();
        QStringList lines;
        for (const auto& [name, total] : totals)
            lines << name + u'=' + Cents(total);
        return lines;
    }

private slots:
    // Runs before each data row, not once per test function. The environment comes first because
    // UseLanguage needs its settings; language 0 is English, in which most of the messages below
    // are compared.
    void init()
    {
        m_pEnv = std::make_unique<CEnvironment>();
        UseLanguage(0, m_pEnv->settings);
        m_choice.strAnswer.clear();
        // The answers are cleared along with the counter, since m_choice is a member that outlives
        // the row. An answer left from an earlier row could let an import go on that should have
        // been cancelled.
        m_choice.answersFor.clear();
        m_choice.nAsked = 0;
        // From here on the account question is answered by m_choice, so no import waits for a
        // window that nobody closes.
        CDialogFactory::Register(&m_choice);
    }
    // Runs after each row, also after a failed one. The project goes first, then the language
    // returns to English while the settings it needs still exist, and only then the environment
    // goes. Some tests switch to German or load another language file, which would otherwise reach
    // the next row.
    void cleanup()
    {
        m_pProject.reset();
        UseLanguage(0, m_pEnv->settings);
        m_pEnv.reset();
        CLocaleInfo::ResetUserDefault();
    }

    // Each file's own sums: the bank file's deposits from the brokerage
    // ("NTXFR" with a positive amount) come in, its opening balance is the
    // account's starting money; three-digit years, apostrophes and text
    // after a date; split lines; classes beside categories, and sections
    // of investments, securities, prices, classes and memorised records
    // passed over.
    void peerFilesKeepTheirTotals_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("firstYear");
        QTest::addColumn<QStringList>("accounts");
        QTest::addColumn<QStringList>("categories");
        QTest::addColumn<int>("transactions");
        // The figures check one another. Transfers cancel out between the two accounts, so their
        // sum, 286.90 - 562.00 = -275.10, must be the opening balance of 1000.00 less the 75.10
        // and 1200.00 of the categories.
        QTest::newRow("bank, transfers and opening balance")
            << "bank.qif" << 2024 << QStringList({"Brokerage=-562.00", "Checking=286.90"})
            << QStringList({"Food=-75.10", "Housing : Rent=-1200.00"}) << 7;
        // Books holds more refunded money than spent: an income category.
        QTest::newRow("dates of other programs") << "dates.qif" << 1997 << QStringList({"Wallet=-77.74"})
                                                 << QStringList({"Books=40.00", "Gifts=-99.99", "Travel=-7.75"}) << 5;
        // The three categories add up to -168.05; with the 100.00 moved to Savings, Checking ends
        // at -268.05. A split line that names an account is thus a transfer, not spending.
        QTest::newRow("splits") << "split.qif" << 2024 << QStringList({"Checking=-268.05", "Savings=100.00"})
                                << QStringList({"Food=-50.00", "Food : Groceries=-53.30", "Household=-64.75"}) << 5;
        // Broker is expected as an account without any money: its name is taken over while the
        // records of its section are not. The other two add up to 2400.10, the salary of 2500.00
        // less the 99.90 for food.
        QTest::newRow("classes and other sections")
            << "classes.qif" << 2024 << QStringList({"Broker=0.00", "Checking=2420.00", "Visa=-19.90"})
            << QStringList({"Food=-99.90", "Salary=2500.00"}) << 3;
    }
    // Reads one sample file into an empty project and compares its sums in two ways, by account
    // and by category. An error in the sign of a transfer shows only in the first, a record filed
    // under the wrong category only in the second.
    void peerFilesKeepTheirTotals()
    {
        QFETCH(QString, file);
        QFETCH(int, firstYear);
        QFETCH(QStringList, accounts);
        QFETCH(QStringList, categories);
        QFETCH(int, transactions);
        NewProject(firstYear);
        const CImportReport report = Import(Peer(qPrintable(file)));
        // The files name their accounts and the project has one currency, so the import has to
        // manage without asking. A question here would be answered with the empty text, which is
        // Cancel.
        QCOMPARE(m_choice.nAsked, 0);
        QCOMPARE(AccountTotals(), accounts);
        QCOMPARE(CategoryTotals(), categories);
        QCOMPARE(report.nTransactions, transactions);
        QCOMPARE(report.SkippedCount(), 0);
        // The report's count and the number of transactions in the project are compared with the
        // same figure, so a record counted but not stored, or stored twice, is noticed.
        QCOMPARE(m_pProject->Transactions().size(), transactions);
    }

    // What the peer files hold besides their sums.
    void peerFilesKeepTheirRecords()
    {
        // Compares whole transactions, where the test above compares sums. The figures of that
        // test come back here: Bus with 2.50 and 5.25 is Travel's 7.75, and the Newsstand's 10.00
        // without a category is what separates Wallet's -77.74 from the -67.74 of the categories.
        NewProject(1997);
        Import(Peer("dates.qif"));
        QCOMPARE(m_pProject->Transactions(),
                 QStringList(
                     {"19970801 1200|Bus|1|Wallet|-|Travel|2.50|-|",
                      "19990325 1200|Newsstand|1|Wallet|-|-|10.00|-|", "20000229 1200|Refund|0|Wallet|-|Books|40.00|-|",
                      "20041231 1200|Party|1|Wallet|-|Gifts|99.99|-|", "20240115 1200|Bus|1|Wallet|-|Travel|5.25|-|"}));

        NewProject();
        Import(Peer("bank.qif"));
        const QStringList bank = m_pProject->Transactions();
        // The list runs by day, so the opening balance of the first of January leads. It is an
        // ordinary income without a category, and approved.
        QCOMPARE(bank.front(), QStringLiteral("20240101 1200|Opening Balance|0|Checking|-|-|1000.00|+|"));
        // The amount is positive in Checking's records, so the money came in: Brokerage becomes
        // the account and Checking the target, although the record stands in Checking's block.
        QVERIFY(bank.contains(QStringLiteral("20240115 1200|From brokerage|2|Brokerage|Checking|-|250.00|-|Dividends")));
        // Accounts are listed in the order they were made, not by name. The field after the name
        // is the account's type, and an account made by the import is in euros here.
        QCOMPARE(m_pProject->Accounts(), QStringList({"Checking|1||||EUR", "Brokerage|0||||EUR"}));

        NewProject();
        Import(Peer("split.qif"));
        // Two split records become four transactions. Each line of a split keeps the payee and the
        // day of its record but has its own category and memo: 53.30 and 44.75 for the
        // supermarket, then 50.00 spent and 100.00 moved to Savings.
        QCOMPARE(m_pProject->Transactions().mid(0, 4),
                 QStringList({"20241103 1200|Supermarket|1|Checking|-|Food : Groceries|53.30|-|Milk and bread",
                              "20241103 1200|Supermarket|1|Checking|-|Household|44.75|-|Weekly shop",
                              "20241104 1200|Payday moves|1|Checking|-|Food|50.00|-|Lunch",
                              "20241104 1200|Payday moves|2|Checking|Savings|-|100.00|-|To savings"}));

        NewProject();
        Import(Peer("classes.qif"));
        // The number after a category's name is its kind, 1 for expense and 0 for income. The
        // classes that stand beside the categories in the file must not appear as categories of
        // their own.
        QCOMPARE(m_pProject->Categories(), QStringList({"Food|1|0|", "Salary|0|0|"}));
        QCOMPARE(m_pProject->Accounts(), QStringList({"Checking|1||||EUR", "Visa|4||||EUR", "Broker|0||||EUR"}));
    }

    // A refund or a correction: a record whose sign disagrees with its
    // category's kind. The balances count a transaction by its category's
    // kind, so the record comes in as the kind its sign gives, outside that
    // category or in the project's category of that name and kind, and
    // every balance equals the file's.
    void signAgainstTheCategorysKind_data()
    {
        // Two formats, each with and without an income category named Food in the project. That
        // category decides where the refund ends: in it if it exists, outside any category if not.
        QTest::addColumn<bool>("qif");
        QTest::addColumn<bool>("incomeFood");
        QTest::addColumn<QString>("refundCategory");
        QTest::newRow("QIF") << true << false << "-";
        QTest::newRow("QIF, an income category of the name") << true << true << "Food";
        QTest::newRow("CSV") << false << false << "-";
        QTest::newRow("CSV, an income category of the name") << false << true << "Food";
    }
    // Five purchases and corrections in either format, with the same money: -10.00 + 3.00 + 100.00
    // - 1.00 - 5.00 is 87.00. The balance must come out the same whatever categories the project
    // offers, because a refund filed under an expense category would be subtracted instead of
    // added.
    void signAgainstTheCategorysKind()
    {
        QFETCH(bool, qif);
        QFETCH(bool, incomeFood);
        QFETCH(QString, refundCategory);
        CProjectDoc& project = NewProject();
        if (incomeFood) {
            // The project now has two categories of one name, one of each kind. Purchases have to
            // find the expense one and refunds the income one, so a search by name alone would not
            // do.
            project.AddCategory(QStringLiteral("Food"), CCategory::Expense);
            CCategory income;
            // The id has to lie past all those in use, since the category is put in through the
            // manager and not through the helper that made the first one.
            income.m_nId = project.Manager().GetMaxCategoryId() + 1;
            income.m_strName = QStringLiteral("Food");
            income.m_nType = CCategory::Income;
            QString undo;
            QString redo;
            project.Manager().InsertCategory(income, project.Doc().m_categories, undo, redo, true);
        }
        QByteArray file;
        if (qif) {
            // The list at the top fixes the kinds: Food is an expense (E), Salary an income (I).
            // Without it the import would work them out from the amounts. The last record is a
            // split of -7.00 and 2.00, which add up to its total of -5.00, so no remainder comes
            // in.
            file = "!Type:Cat\nNFood\nE\n^\nNSalary\nI\n^\n" +
                   BankFile("D1/5/24\nT-10.00\nPShop\nLFood\n^\nD1/6/24\nT3.00\nPRefund\nLFood\n^\n"
                            "D1/7/24\nT100.00\nPPay\nLSalary\n^\nD1/8/24\nT-1.00\nPCorrection\nLSalary\n^\n"
                            "D1/9/24\nT-5.00\nPSplit\nSFood\n$-7.00\nSFood\n$2.00\n^\n");
        } else {
            // Opens the quotation mark of the date, and the text passed in closes it: a row
            // argument therefore begins with the bare date followed by a quote. Currency, the mark
            // for not approved and empty notes are the same in all rows. CSV has no split records,
            // so the split of the QIF file is two rows here.
            const auto row = [](const char* rest) { return QByteArray("1,\"") + rest + ",EUR,-,\"\"\n"; };
            file = "Categories\nName,Type\nFood,Expense\nSalary,Income\n\nAccounts\n"
                   "Name,Number,Type,Currency,Bank Name,Notes\n\"Checking\",\"\",\"Bank\",\"EUR\",\"\",\"\"\n\n"
                   "Transactions\nAccount:,\"Checking\"\n"
                   "#,Date,Time,Title,Type,Account,Target Account,Category,Amount,Currency,Approved,Notes\n" +
                   row("01/05/2024\",\"12:00\",Shop,Expense,\"Checking\",-,\"Food\",\"-10.00\"") +
                   row("01/06/2024\",\"12:00\",Refund,Income,\"Checking\",-,\"Food\",\"3.00\"") +
                   row("01/07/2024\",\"12:00\",Pay,Income,\"Checking\",-,\"Salary\",\"100.00\"") +
                   row("01/08/2024\",\"12:00\",Correction,Expense,\"Checking\",-,\"Salary\",\"-1.00\"") +
                   row("01/09/2024\",\"12:00\",Split,Expense,\"Checking\",-,\"Food\",\"-7.00\"") +
                   row("01/09/2024\",\"12:00\",Split,Income,\"Checking\",-,\"Food\",\"2.00\"");
        }
        const CImportReport report = Import(file, qif);
        QCOMPARE(AccountTotals(), QStringList({"Checking=87.00"}));
        // The refund, the correction and the 2.00 line of the split go against their category's
        // kind. They are counted even where an income Food takes two of them, since the message
        // speaks of the file's records, not of where they ended.
        QCOMPARE(report.nAgainstKind, 3);
        const QStringList lines = project.Transactions();
        QCOMPARE(
            lines.filter(QStringLiteral("|Refund|0|Checking|-|") + refundCategory + QStringLiteral("|3.00|")).size(),
            1);
        // Salary has no expense category of the same name in any row, so the correction ends
        // outside the categories whether or not there is an income Food.
        QCOMPARE(lines.filter(QStringLiteral("|Correction|1|Checking|-|-|1.00|")).size(), 1);
        const QString message = report.Message();
        QVERIFY2(message.contains(QStringLiteral("3 records whose sign does not match their category's kind")),
                 qPrintable(message));
    }

    // A peer that writes a file per account gives each transfer twice, a
    // leg in each file. Read into one project, the second file's legs are
    // the transfers the first brought, each taken once (two equal
    // transfers of a day are two), and every balance is the peer's.
    void filesPerAccountGiveEachTransferOnce_data()
    {
        // Both orders are tried because the first file makes the transfers from one side and the
        // second has to recognise them from the other.
        QTest::addColumn<bool>("giroFirst");
        QTest::newRow("Giro's file first") << true;
        QTest::newRow("Savings' file first") << false;
    }
    // Giro comes to -100.00 + 40.00 + 500.00 - 25.00 - 25.00 = 390.00 and Savings to 100.00 -
    // 40.00 - 10.00 + 25.00 + 25.00 = 100.00. If the second file's legs came in as new transfers,
    // both accounts would count them twice.
    void filesPerAccountGiveEachTransferOnce()
    {
        QFETCH(bool, giroFirst);
        const QByteArray giro = "!Account\nNGiro\nTBank\n^\n!Type:Bank\n"
                                "D1/5/24\nT-100.00\nPTo savings\nL[Savings]\n^\n"
                                "D1/6/24\nT40.00\nPFrom savings\nL[Savings]\n^\n"
                                "D1/7/24\nT500.00\nPPay\nLSalary\n^\n"
                                "D1/9/24\nT-25.00\nPTwice\nL[Savings]\n^\nD1/9/24\nT-25.00\nPTwice\nL[Savings]\n^\n";
        const QByteArray savings = "!Account\nNSavings\nTBank\n^\n!Type:Bank\n"
                                   "D1/5/24\nT100.00\nPTo savings\nL[Giro]\n^\n"
                                   "D1/6/24\nT-40.00\nPFrom savings\nL[Giro]\n^\n"
                                   "D1/8/24\nT-10.00\nPFee\nLFees\n^\n"
                                   "D1/9/24\nT25.00\nPTwice\nL[Giro]\n^\nD1/9/24\nT25.00\nPTwice\nL[Giro]\n^\n";
        NewProject();
        const CImportReport first = Import(giroFirst ? giro : savings);
        // The first file meets an empty project, so none of its transfers can be known, not even
        // the second of the two equal ones.
        QCOMPARE(first.nKnownTransfers, 0);
        const CImportReport second = Import(giroFirst ? savings : giro);
        QCOMPARE(AccountTotals(), QStringList({"Giro=390.00", "Savings=100.00"}));
        // Four of the second file's five records are legs: one each way and the equal pair of the
        // ninth, where each leg has to use up a transfer of its own. What remains is the fee or
        // the pay, whichever file came second.
        QCOMPARE(second.nKnownTransfers, 4);
        QCOMPARE(second.nTransactions, 1);
        // Four transfers, the pay and the fee. Ten records in two files thus leave six
        // transactions.
        QCOMPARE(m_pProject->Transactions().size(), 6);
        const QString message = second.Message();
        QVERIFY2(message.contains(QStringLiteral("4 transfers were already in the project")), qPrintable(message));
    }

    // One file with both legs of a card payment, each worded as the bank
    // and the card issuer word it: the legs pair by their two accounts,
    // their amount and their day (the card's a few days later at most),
    // whatever payee and memo say, in either block order, and each account
    // ends with the file's balance.
    void legsOfOneFilePairWhateverTheirWords_data()
    {
        // The leg in Checking stays the same throughout; only the card's leg varies, in its words,
        // in its day from the tenth to the fourteenth, and in whether its block is read first.
        QTest::addColumn<QByteArray>("cardLeg");
        QTest::addColumn<bool>("cardFirst");
        const QByteArray same = "D3/10/24\nT500.00\nPCard payment\nL[Checking]\n^\n";
        const QByteArray payee = "D3/10/24\nT500.00\nPPayment\nL[Checking]\n^\n";
        const QByteArray memo = "D3/10/24\nT500.00\nPCard payment\nMThank you\nL[Checking]\n^\n";
        const QByteArray later = "D3/11/24\nT500.00\nPPayment - thank you\nL[Checking]\n^\n";
        const QByteArray weekend = "D3/14/24\nT500.00\nPPAYMENT RECEIVED\nL[Checking]\n^\n";
        QTest::newRow("the same words") << same << false;
        QTest::newRow("another payee") << payee << false;
        QTest::newRow("a memo on one leg") << memo << false;
        QTest::newRow("a day later") << later << false;
        QTest::newRow("four days later") << weekend << false;
        QTest::newRow("another payee, card's block first") << payee << true;
        QTest::newRow("a day later, card's block first") << later << true;
    }
    // Checking ends at 4000.00 - 159.50 - 500.00 = 3340.50 and Visa at -155.01 + 500.00 = 344.99.
    // Legs that did not pair would move the 500.00 twice, and Visa would stand at 844.99.
    void legsOfOneFilePairWhateverTheirWords()
    {
        QFETCH(QByteArray, cardLeg);
        QFETCH(bool, cardFirst);
        const QByteArray checking = "!Account\nNChecking\nTBank\n^\n!Type:Bank\n"
                                    "D3/1/24\nT4000.00\nPSalary\nLSalary\n^\n"
                                    "D3/4/24\nT-159.50\nPRent\nLHousing\n^\n"
                                    "D3/10/24\nT-500.00\nPCard payment\nL[Visa]\n^\n";
        const QByteArray visa = "!Account\nNVisa\nTCCard\n^\n!Type:CCard\n"
                                "D3/6/24\nT-155.01\nPBistro\nLDining\n^\n" + cardLeg;
        NewProject();
        // The two blocks are joined into one file, so the legs pair within a single import. With
        // the card's block first, the receiving leg is read before the sending one, yet the
        // transfer must still run from Checking to Visa.
        const CImportReport report = Import(cardFirst ? visa + checking : checking + visa);
        QCOMPARE(AccountTotals(), QStringList({"Checking=3340.50", "Visa=344.99"}));
        QCOMPARE(report.nTransactions, 4);
        // The pattern leaves the title out on purpose: the two legs may name different payees, and
        // the test does not care which of them the transfer keeps.
        QCOMPARE(m_pProject->Transactions().filter(QStringLiteral("|2|Checking|Visa|-|500.00|")).size(), 1);
    }

    // Another program's per-account files of a euro and a dollar account:
    // the bank booked the transfer at its own rate, a day later, which is
    // never the project's. The other leg is found by the two accounts, the
    // direction and the day, not by a converted amount, in either order;
    // the transfer keeps the amounts both files give (the difference from
    // the project's rate is one more record, counted) and every balance is
    // the file's.
    void perAccountFilesOfTwoCurrencies_data()
    {
        QTest::addColumn<bool>("giroFirst");
        QTest::newRow("Giro's file first") << true;
        QTest::newRow("US Checking's file first") << false;
    }
    void perAccountFilesOfTwoCurrencies()
    {
        // Giro is expected at 1950.00 - 1000.00 = 950.00 euros and the dollar account at 1080.00 -
        // 30.00 = 1050.00, the sums of the two files. At the project's rate 1000.00 euros would
        // arrive as 1081.08 dollars, 1.08 more than the bank booked, and the difference record
        // makes up for it.
        QFETCH(bool, giroFirst);
        CProjectDoc& project = NewProject();
        CProject& p = *project.Doc().m_pProject;
        // Both accounts are made beforehand, since the files name them but state no currency. Only
        // then can the import know that the transfer runs between euros and dollars.
        project.AddAccount(QStringLiteral("Giro"), CAccount::Bank);
        project.AddAccountIn(QStringLiteral("US Checking"), CAccount::Checking, QStringLiteral("USD"));
        // 0.925 euros to the dollar: 1,000.00 EUR are 1,081.08 USD.
        p.GetRateManager()->SetRateFillForward(0.925f, 1, 1, 2024, p.FindCurrencyByCode(QStringLiteral("EUR"))->code);
        const QByteArray giro = "!Account\nNGiro\nTBank\n^\n!Type:Bank\n"
                                "D3/1/24\nT1950.00\nPSalary\nLSalary\n^\n"
                                "D3/12/24\nT-1000.00\nPTo US account\nL[US Checking]\n^\n";
        const QByteArray dollars = "!Account\nNUS Checking\nTBank\n^\n!Type:Bank\n"
                                   "D3/13/24\nT1080.00\nPIncoming wire GIRO\nL[Giro]\n^\n"
                                   "D3/14/24\nT-30.00\nPDiner\nLDining\n^\n";
        const CImportReport first = Import(giroFirst ? giro : dollars);
        const CImportReport second = Import(giroFirst ? dollars : giro);
        // The accounts are found by the names in the files, so nothing is asked although the
        // project has two currencies.
        QCOMPARE(m_choice.nAsked, 0);
        QCOMPARE(first.nKnownTransfers, 0);
        QCOMPARE(second.nKnownTransfers, 1);
        // One record makes up for the gap between the two amounts. It is counted apart from the
        // known transfer, because the message has to explain a transaction that stands in neither
        // file.
        QCOMPARE(second.nRateDifferences, 1);
        // These totals are converted: each account is summed in its own currency. AccountTotals
        // would add the euros of the transfer to the dollars of the target.
        QCOMPARE(ConvertedTotals(), QStringList({"Giro=950.00", "US Checking=1050.00"}));
        QCOMPARE(m_pProject->Transactions().filter(QStringLiteral("|2|Giro|US Checking|")).size(), 1);
        const QString message = second.Message();
        QVERIFY2(message.contains(QStringLiteral("1 transfer between currencies keeps the amounts")),
                 qPrintable(message));
    }

    // The same per-account file imported a second time, after the other
    // account's file or alone: every record of it, transfers too (the same
    // side of them), is already in the project. The person is asked, with
    // the count; No (the default) leaves them out, so no balance moves, and
    // Yes brings them in once more, as on purpose.
    void fileImportedTwiceIsAskedAbout_data()
    {
        // With Giro's file alone, Savings gets 100.00 - 40.00 + 25.00 + 25.00 = 110.00 from the
        // transfers, and its own file takes off a fee of 10.00. Brought in again, the transfers
        // double to 220.00, but the fee, whose file is read once, leaves 210.00.
        QTest::addColumn<bool>("withSavings");
        QTest::addColumn<bool>("again");
        QTest::addColumn<QStringList>("totals");
        QTest::newRow("alone, left out") << false << false << QStringList({"Giro=390.00", "Savings=110.00"});
        QTest::newRow("after the other account's file, left out")
            << true << false << QStringList({"Giro=390.00", "Savings=100.00"});
        QTest::newRow("alone, brought in again") << false << true << QStringList({"Giro=780.00", "Savings=220.00"});
        QTest::newRow("after the other account's file, brought in again")
            << true << true << QStringList({"Giro=780.00", "Savings=210.00"});
    }
    // Imports Giro's file, in some rows the other account's too, and then Giro's file again with
    // the answer set beforehand. What the question says, the balances, the counts and the closing
    // message must all agree on whether the five records came in.
    void fileImportedTwiceIsAskedAbout()
    {
        QFETCH(bool, withSavings);
        QFETCH(bool, again);
        QFETCH(QStringList, totals);
        const QByteArray giro = "!Account\nNGiro\nTBank\n^\n!Type:Bank\n"
                                "D1/5/24\nT-100.00\nPTo savings\nL[Savings]\n^\n"
                                "D1/6/24\nT40.00\nPFrom savings\nL[Savings]\n^\n"
                                "D1/7/24\nT500.00\nPPay\nLSalary\n^\n"
                                "D1/9/24\nT-25.00\nPTwice\nL[Savings]\n^\nD1/9/24\nT-25.00\nPTwice\nL[Savings]\n^\n";
        const QByteArray savings = "!Account\nNSavings\nTBank\n^\n!Type:Bank\n"
                                   "D1/5/24\nT100.00\nPTo savings\nL[Giro]\n^\n"
                                   "D1/6/24\nT-40.00\nPFrom savings\nL[Giro]\n^\n"
                                   "D1/8/24\nT-10.00\nPFee\nLFees\n^\n";
        NewProject();
        const CImportReport first = Import(giro);
        // The two equal records of the ninth stand in one file, so they are two transfers; a
        // record is compared with what the project held before the import, not with its
        // neighbours.
        QCOMPARE(first.nAlreadyThere, 0);
        if (withSavings)
            Import(savings);
        // The other account's file has brought no question: legs seen from the other side are
        // paired silently. Only records from the same side of the same account are asked about.
        QVERIFY(m_pEnv->messages.shown.isEmpty());
        m_pEnv->messages.answer = again ? IDYES : IDNO;
        const CImportReport repeated = Import(giro);
        QCOMPARE(m_pEnv->messages.shown.size(), 1);
        const CShownMessage& question = m_pEnv->messages.shown.front();
        // No is the default button, so pressing Enter without reading doubles nothing.
        QCOMPARE(question.buttons, int(CMessageBox::ButtonsYesNoDefaultNo));
        QVERIFY2(question.text.startsWith(QStringLiteral("5 of the file's records are already in the project")),
                 qPrintable(question.text));
        QCOMPARE(AccountTotals(), totals);
        QCOMPARE(repeated.nTransactions, again ? 5 : 0);
        // A record is counted on one side only: either as left out or as brought in again,
        // depending on the answer. All five are treated alike; the question is not put for each.
        QCOMPARE(repeated.nAlreadyThere, again ? 0 : 5);
        QCOMPARE(repeated.nBroughtAgain, again ? 5 : 0);
        const QString message = repeated.Message();
        QVERIFY2(message.contains(again ? QStringLiteral("came in once more, as chosen") : QStringLiteral("were left out")),
                 qPrintable(message));
        // Transfers left out here came from Giro's own file before. The wording for legs from the
        // other account's file would tell the person something untrue.
        QVERIFY2(!message.contains(QStringLiteral("from the other account's file")), qPrintable(message));
    }

    // Thousands of equal transfers of one day in both accounts' blocks, more
    // than the pairing weighs one against another: they pair in their
    // order, each once.
    void manyEqualTransfersOfOneDayPairInOrder()
    {
        // Each of the 2100 legs of one block could pair with each of the other, about 4.4 million
        // combinations. They are all alike, so taking them in order is as good as weighing them,
        // and none may be left over.
        NewProject();
        constexpr int kCount = 2100;
        QByteArray file = "!Account\nNChecking\nTBank\n^\n!Type:Bank\n";
        for (int i = 0; i < kCount; ++i)
            file += "D1/5/24\nT-1.00\nPTo savings\nL[Savings]\n^\n";
        file += "!Account\nNSavings\nTBank\n^\n!Type:Bank\n";
        for (int i = 0; i < kCount; ++i)
            file += "D1/6/24\nT1.00\nPFrom checking\nL[Checking]\n^\n";
        const CImportReport report = Import(file);
        // A transfer of 1.00 for each pair of legs gives 2100.00. If none paired, there would be
        // 4200 transfers and the totals would be twice as high.
        QCOMPARE(AccountTotals(), QStringList({"Checking=-2100.00", "Savings=2100.00"}));
        QCOMPARE(m_pProject->Transactions().filter(QStringLiteral("|2|Checking|Savings|")).size(), kCount);
        QCOMPARE(report.nUnpairedLegs, 0);
    }

    // A file whose transfers are all in the project from the other
    // account's file brings nothing new, and says so without saying it
    // holds nothing.
    void fileOfKnownTransfersBringsNothingNew()
    {
        // Two files of one record each, which are the two sides of one transfer. The second brings
        // no transaction, no account and no category, yet it was understood in full.
        NewProject();
        Import("!Account\nNGiro\nTBank\n^\n!Type:Bank\nD1/5/24\nT-100.00\nPTo savings\nL[Savings]\n^\n");
        const CImportReport report =
            Import("!Account\nNSavings\nTBank\n^\n!Type:Bank\nD1/5/24\nT100.00\nPFrom giro\nL[Giro]\n^\n");
        QCOMPARE(report.nKnownTransfers, 1);
        // IsEmpty asks whether anything came in, and known transfers do not count as that. The
        // message therefore has to look at the known transfers as well before it says that a file
        // holds nothing.
        QVERIFY(report.IsEmpty());
        const QString message = report.Message();
        QVERIFY2(message.startsWith(QStringLiteral("Everything the file holds is already in the project.")),
                 qPrintable(message));
        QVERIFY2(!message.contains(QStringLiteral("nothing that could be imported")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("1 transfer was already in the project")), qPrintable(message));
    }

    // A checking account's statements, one a month, as a person imports
    // them to keep the book up to date: each holds the account's own ATM
    // withdrawals to Cash. A withdrawal near the start of a month is never
    // the other leg of one near the end of the month before: both came
    // from the checking account's side. Only the cash account's own file
    // (in between, or in one file with the statement) pairs.
    void consecutiveStatementsOfOneAccount_data()
    {
        // The two withdrawals are of 29 January and 2 February, four days apart and of equal
        // amount, so day and amount alone would let them pass as legs of one transfer. What keeps
        // them apart is that both were written from Checking's side.
        QTest::addColumn<QByteArrayList>("files");
        QTest::addColumn<QStringList>("totals");
        QTest::addColumn<int>("known");
        const QByteArray january = "!Account\nNChecking\nTBank\n^\n!Type:Bank\n"
                                   "D01/02/2024\nT2000.00\nPPAYROLL\nLSalary\n^\n"
                                   "D01/29/2024\nT-100.00\nPATM WITHDRAWAL\nL[Cash]\n^\n";
        const QByteArray february = "!Account\nNChecking\nTBank\n^\n!Type:Bank\n"
                                    "D02/01/2024\nT2000.00\nPPAYROLL\nLSalary\n^\n"
                                    "D02/02/2024\nT-100.00\nPATM WITHDRAWAL\nL[Cash]\n^\n";
        const QByteArray cash = "!Account\nNCash\nTCash\n^\n!Type:Cash\n"
                                "D01/29/2024\nT100.00\nPFrom checking\nL[Checking]\n^\n"
                                "D01/31/2024\nT-12.50\nPLunch\nLFood\n^\n";
        // Two statements give Checking 2000.00 - 100.00 twice, 3800.00, and Cash 200.00. If the
        // second withdrawal were swallowed as a leg of the first, Checking would show 3900.00 and
        // Cash 100.00.
        QTest::newRow("January, then February")
            << QByteArrayList({january, february}) << QStringList({"Cash=200.00", "Checking=3800.00"}) << 0;
        QTest::newRow("February, then January")
            << QByteArrayList({february, january}) << QStringList({"Cash=200.00", "Checking=3800.00"}) << 0;
        // The cash file finds January's transfer, but the last count looked at is February's, and
        // that is 0. Cash loses 12.50 for lunch and ends at 187.50.
        QTest::newRow("the cash file between")
            << QByteArrayList({january, cash, february}) << QStringList({"Cash=187.50", "Checking=3800.00"}) << 0;
        // Here the cash file is the last one, so its leg of 29 January is the one known transfer.
        // February's withdrawal has no counterpart in it and stays as it is.
        QTest::newRow("the cash file last")
            << QByteArrayList({january, february, cash}) << QStringList({"Cash=187.50", "Checking=3800.00"}) << 1;
        // January and the cash file form one file. Their legs pair within it, and a pair made
        // within a file is not counted as a transfer that was already in the project.
        QTest::newRow("February, then both in one file")
            << QByteArrayList({february, january + cash}) << QStringList({"Cash=187.50", "Checking=3800.00"}) << 0;
    }
    void consecutiveStatementsOfOneAccount()
    {
        QFETCH(QByteArrayList, files);
        QFETCH(QStringList, totals);
        QFETCH(int, known);
        NewProject();
        // Only the last file's report is kept, since the expected count of known transfers is that
        // of the last import.
        CImportReport last;
        for (const QByteArray& file : files) {
            last = Import(file);
            const QString message = last.Message();
            // None of these files repeats another, so the wording for records imported a second
            // time must not turn up after any of them.
            QVERIFY2(!message.contains(QStringLiteral("came in once more")), qPrintable(message));
        }
        QCOMPARE(AccountTotals(), totals);
        QCOMPARE(last.nKnownTransfers, known);
        QCOMPARE(m_pProject->Transactions().filter(QStringLiteral("|2|Checking|Cash|")).size(), 2);
        // Which side brought each transfer is in the project's database, in
        // a table of its own that the checks at opening let pass.
        CTovrinDoc& doc = m_pProject->Doc();
        // One row for each of the two transfers. The side has to be stored with the project:
        // without it a later import could not tell a statement's own withdrawal from the
        // counterpart in the other account's file.
        QCOMPARE(CountRows(doc, "select count(*) from importedTransferSides"), 2);
        QCOMPARE(CTovrinDoc::DatabaseDamageOf(m_pProject->Manager().GetDatabasePath()), QString());
    }

    // Twelve monthly statements of a checking account with a withdrawal
    // to Cash every Monday and Thursday of the year, imported one after
    // another: all 105 withdrawals come in, once.
    void twelveMonthlyStatements()
    {
        // Mondays and Thursdays lie three or four days apart, also across the end of a month, so
        // each statement begins within reach of the last withdrawal of the one before. A pairing
        // that ignored the sides would lose some of them.
        CProjectDoc& project = NewProject();
        project.AddAccount(QStringLiteral("Checking"), CAccount::Checking);
        project.AddAccount(QStringLiteral("Cash"), CAccount::Cash);
        // The files name no account, so each import asks where its records go; the answer is the
        // same twelve times.
        m_choice.strAnswer = QStringLiteral("Checking");
        int withdrawals = 0;
        for (int month = 1; month <= 12; ++month) {
            // As a bank writes it: no account record, four-digit years.
            QByteArray file = "!Type:Bank\nD" + QDate(2024, month, 1).toString(QStringLiteral("MM/dd/yyyy")).toLatin1() +
                              "\nT2000.00\nPPAYROLL ACME\nLSalary\n^\n";
            // Runs until the day leaves the month, which spares the test a table of month lengths
            // and takes in the leap day of 2024.
            for (QDate day(2024, month, 1); day.month() == month; day = day.addDays(1))
                if (day.dayOfWeek() == Qt::Monday || day.dayOfWeek() == Qt::Thursday) {
                    file += "D" + day.toString(QStringLiteral("MM/dd/yyyy")).toLatin1() +
                            "\nT-100.00\nPATM WITHDRAWAL\nL[Cash]\n^\n";
                    ++withdrawals;
                }
            const CImportReport report = Import(file);
            QCOMPARE(report.nKnownTransfers, 0);
            QVERIFY2(!report.Message().contains(QStringLiteral("other account's file")), qPrintable(report.Message()));
        }
        // Checks the loop above, not the import: 2024 begins on a Monday and has 52 weeks and two
        // days, which makes 53 Mondays and 52 Thursdays.
        QCOMPARE(withdrawals, 105);
        // Twelve payments of 2000.00 less 105 withdrawals of 100.00 leave 13500.00 in Checking.
        QCOMPARE(AccountTotals(), QStringList({"Cash=10500.00", "Checking=13500.00"}));
        QCOMPARE(m_pProject->Transactions().filter(QStringLiteral("|2|Checking|Cash|")).size(), 105);
    }

    // A statement that overlaps the one before, and the same file twice
    // with its account placed in one of another name: the records of the
    // overlap, transfers as all others, are left out (the question's
    // default), and the message says how many.
    void overlappingStatementsFollowOneRule_data()
    {
        // Each file is put together from three stretches of March, so the overlap is exactly the
        // stretch that both share.
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<QString>("placedIn");
        QTest::addColumn<QStringList>("totals");
        QTest::addColumn<int>("again");
        const QByteArray head = "!Account\nNChecking\nTBank\n^\n!Type:Bank\n";
        const QByteArray early = "D03/01/2024\nT3000.00\nPSALARY\nLSalary\n^\n"
                                 "D03/04/2024\nT-200.00\nPATM\nL[Cash]\n^\n";
        const QByteArray middle = "D03/11/2024\nT-54.55\nPGROCER\nLFood\n^\n"
                                  "D03/14/2024\nT-200.00\nPATM\nL[Cash]\n^\n";
        const QByteArray late = "D03/21/2024\nT-100.00\nPGAS\nLCar\n^\n"
                                "D03/25/2024\nT-200.00\nPATM\nL[Cash]\n^\n";
        // The second file repeats the grocer and the withdrawal of the fourteenth, two records.
        // The rest adds up once: 3000.00 - 200.00 - 54.55 - 200.00 - 100.00 - 200.00 is 2245.45,
        // and Cash gets three times 200.00.
        QTest::newRow("overlapping by half")
            << head + early + middle << head + middle + late << QString()
            << QStringList({"Cash=600.00", "Checking=2245.45"}) << 2;
        QTest::newRow("the same file, placed in Giro")
            << head + early + middle << head + early + middle << QStringLiteral("Giro")
            << QStringList({"Cash=400.00", "Giro=2545.45", "Pounds=0.00"}) << 4;
    }
    // The answer to the question about repeated records is not set here, so the test runs with
    // what the scripted message box gives by itself, and the records must stay out.
    void overlappingStatementsFollowOneRule()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(QString, placedIn);
        QFETCH(QStringList, totals);
        QFETCH(int, again);
        CProjectDoc& project = NewProject();
        if (!placedIn.isEmpty()) {
            // A project of two currencies asks where the file's account
            // goes.
            project.AddAccount(placedIn, CAccount::Bank);
            project.AddAccountIn(QStringLiteral("Pounds"), CAccount::Bank, QStringLiteral("GBP"));
            project.AddAccount(QStringLiteral("Cash"), CAccount::Cash);
            // The file says Checking, and the person places it in Giro. The second import has to
            // look for its records in Giro as well; searching under the file's own name would find
            // nothing and bring all four in again.
            m_choice.answersFor = {{"Checking", placedIn}};
        }
        Import(first);
        const CImportReport report = Import(second);
        // Once for each import: the choice made for the first file is not carried over to the
        // second.
        if (!placedIn.isEmpty())
            QCOMPARE(m_choice.nAsked, 2);
        QCOMPARE(AccountTotals(), totals);
        // The repeated withdrawals are transfers too, but seen from the same side as before. They
        // belong to the records already there and not to the transfers known from the other
        // account.
        QCOMPARE(report.nKnownTransfers, 0);
        QCOMPARE(report.nAlreadyThere, again);
        const QString message = report.Message();
        QVERIFY2(message.contains(QStringLiteral("%1 of the file's records were already in the project (the same "
                                                 "account, day, amount and title, or the same side of a transfer) and "
                                                 "were left out.")
                                      .arg(again)),
                 qPrintable(message));
        QVERIFY2(!message.contains(QStringLiteral("from the other account's file")), qPrintable(message));
    }

    // Two transfers from the euro account to the dollar one a day apart,
    // booked by the US bank a day later each at its own rate: each leg
    // pairs with the one its amount at the project's rate is nearest, in
    // one file or in two, either first. At the bank's rate no difference
    // record comes in; at another, one per transfer for what the rates
    // leave, each small.
    void transfersBetweenCurrenciesPairByAmount_data()
    {
        // The rate of the project is given per row, and the bank's own is 1.08 throughout: 1000.00
        // becomes 1080.00 and 500.00 becomes 540.00. differences tells how many extra records that
        // gap should cause.
        QTest::addColumn<double>("dollarsPerEuro");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QByteArray>("received");
        QTest::addColumn<int>("order");
        QTest::addColumn<int>("differences");
        const QByteArray sent = "D3/10/24\nT-1000.00\nPWIRE US\nL[US Checking]\n^\n"
                                "D3/11/24\nT-500.00\nPWIRE US\nL[US Checking]\n^\n";
        const QByteArray received = "D3/11/24\nT1080.00\nPINCOMING WIRE\nL[Giro]\n^\n"
                                    "D3/12/24\nT540.00\nPINCOMING WIRE\nL[Giro]\n^\n";
        // The uneven amounts would trap a pairing by day. The 108.00 and the 5000.00 are both of
        // 11 March, yet the 108.00 belongs to the 100.00 of the day before.
        const QByteArray sentUneven = "D3/10/24\nT-100.00\nPWIRE US\nL[US Checking]\n^\n"
                                      "D3/11/24\nT-5000.00\nPWIRE US\nL[US Checking]\n^\n";
        const QByteArray receivedUneven = "D3/11/24\nT108.00\nPINCOMING WIRE\nL[Giro]\n^\n"
                                          "D3/12/24\nT5400.00\nPINCOMING WIRE\nL[Giro]\n^\n";
        // 0: Giro's file, then the US one; 1: the other way; 2: one file.
        for (int order = 0; order < 3; ++order) {
            const char* how[] = {"Giro first", "US first", "one file"};
            QTest::addRow("bank's rate, %s", how[order]) << 1.08 << sent << received << order << 0;
            // At 1.10 the project expects 1100.00 and 550.00 dollars where the bank booked 1080.00
            // and 540.00. That leaves 20.00 and 10.00, one record for each transfer.
            QTest::addRow("other rate, %s", how[order]) << 1.10 << sent << received << order << 2;
            QTest::addRow("uneven amounts, %s", how[order]) << 1.08 << sentUneven << receivedUneven << order << 0;
        }
    }
    // Sets the rate, imports the two sides in the order of the row and checks in three steps: how
    // many difference records came in, that each is small, and that both accounts end with the
    // sums of the files.
    void transfersBetweenCurrenciesPairByAmount()
    {
        QFETCH(double, dollarsPerEuro);
        QFETCH(QByteArray, sent);
        QFETCH(QByteArray, received);
        QFETCH(int, order);
        QFETCH(int, differences);
        CProjectDoc& project = NewProject();
        CProject& p = *project.Doc().m_pProject;
        project.AddAccount(QStringLiteral("Giro"), CAccount::Bank);
        project.AddAccountIn(QStringLiteral("US Checking"), CAccount::Checking, QStringLiteral("USD"));
        // The rate is kept as euros to the dollar while the row gives dollars to the euro, hence
        // the reciprocal: 1.08 is stored as about 0.9259.
        p.GetRateManager()->SetRateFillForward(float(1.0 / dollarsPerEuro), 1, 1, 2024,
                                               p.FindCurrencyByCode(QStringLiteral("EUR"))->code);
        const QByteArray giro = "!Account\nNGiro\nTBank\n^\n!Type:Bank\nD3/1/24\nT2000.00\nPSalary\nLSalary\n^\n" + sent;
        const QByteArray dollars = "!Account\nNUS Checking\nTBank\n^\n!Type:Bank\n" + received;
        CImportReport report;
        // In one file the pairing happens during a single import; with two, the second import
        // finds the transfers of the first. report is that of the last import in either case, the
        // one where the differences arise.
        if (order == 2) {
            report = Import(giro + dollars);
        } else {
            Import(order == 0 ? giro : dollars);
            report = Import(order == 0 ? dollars : giro);
        }
        QCOMPARE(report.nRateDifferences, differences);
        QCOMPARE(m_pProject->Transactions().filter(QStringLiteral("|2|Giro|US Checking|")).size(), 2);
        // Every difference is what the rates leave of one transfer, not the
        // gap between two transfers.
        for (const QString& line : m_pProject->Transactions())
            if (!line.contains(QStringLiteral("|2|")) && !line.contains(QStringLiteral("Salary")))
                QVERIFY2(line.section(u'|', 6, 6).toDouble() < 60.0, qPrintable(line));
        // The expected balances are added up from the "T" lines of the very text that was
        // imported, so a row with other amounts needs no totals of its own. "T-1000.00" without
        // its first letter is the number with its sign.
        double sentSum = 0.0;
        double receivedSum = 0.0;
        for (const QByteArray& line : sent.split('\n'))
            if (line.startsWith('T'))
                sentSum += line.mid(1).toDouble();
        for (const QByteArray& line : received.split('\n'))
            if (line.startsWith('T'))
                receivedSum += line.mid(1).toDouble();
        QCOMPARE(ConvertedTotals(),
                 QStringList({"Giro=" + Cents(2000.0 + sentSum), "US Checking=" + Cents(receivedSum)}));
    }

    // A project of two currencies without a rate for the days: whichever
    // file comes first, each keeps the amounts its file gives (the
    // transfer the sending account's, the difference one more record of
    // the account read second). What the messages ask of the person
    // would keep the balances right: never to enter the rate afterwards
    // for a transfer whose amount came from the receiving side.
    void transfersBetweenCurrenciesWithoutARate_data()
    {
        QTest::addColumn<bool>("giroFirst");
        QTest::newRow("Giro's file first") << true;
        QTest::newRow("US Checking's file first") << false;
    }
    // Giro ends at 1950.00 - 1000.00 - 500.00 = 450.00 and the dollar account at 1080.00 - 30.00 +
    // 540.00 = 1590.00, in either order. The balances must not depend on a rate that the project
    // does not have.
    void transfersBetweenCurrenciesWithoutARate()
    {
        QFETCH(bool, giroFirst);
        CProjectDoc& project = NewProject();
        project.AddAccount(QStringLiteral("Giro"), CAccount::Bank);
        project.AddAccountIn(QStringLiteral("US Checking"), CAccount::Checking, QStringLiteral("USD"));
        const QByteArray giro = "!Account\nNGiro\nTBank\n^\n!Type:Bank\n"
                                "D3/1/24\nT1950.00\nPSalary\nLSalary\n^\n"
                                "D3/12/24\nT-1000.00\nPTo US account\nL[US Checking]\n^\n"
                                "D3/20/24\nT-500.00\nPTo US account\nL[US Checking]\n^\n";
        const QByteArray dollars = "!Account\nNUS Checking\nTBank\n^\n!Type:Bank\n"
                                   "D3/13/24\nT1080.00\nPIncoming wire GIRO\nL[Giro]\n^\n"
                                   "D3/14/24\nT-30.00\nPDiner\nLDining\n^\n"
                                   "D3/21/24\nT540.00\nPIncoming wire GIRO\nL[Giro]\n^\n";
        const CImportReport first = Import(giroFirst ? giro : dollars);
        const CImportReport second = Import(giroFirst ? dollars : giro);
        QCOMPARE(ConvertedTotals(), QStringList({"Giro=450.00", "US Checking=1590.00"}));
        QCOMPARE(m_pProject->Transactions().filter(QStringLiteral("|2|Giro|US Checking|")).size(), 2);
        QCOMPARE(second.nKnownTransfers, 2);
        // Each transfer needs its own correction: one to one, 1000.00 and 500.00 miss the 1080.00
        // and 540.00 of the dollar account by 80.00 and 40.00.
        QCOMPARE(second.nRateDifferences, 2);
        // The sending side's amounts are the transfers'.
        if (giroFirst) {
            // With Giro first the transfer carries the euros that really left, and only the
            // arriving dollars are open. Entering the rate later can then put them right, so the
            // message may ask for it.
            QCOMPARE(m_pProject->Transactions().filter(QStringLiteral("|2|Giro|US Checking|-|1000.00|")).size(), 1);
            QVERIFY2(first.Message().contains(QStringLiteral("enter the rates of those days")),
                     qPrintable(first.Message()));
        } else {
            // Taken one to one from the dollars: only an import made with
            // the rates there mends them, and the message says so.
            QCOMPARE(first.nUnratedFromTarget, 2);
            // The two counts exclude each other. nUnratedConversions leads to the advice to enter
            // the rates, which here would change a transfer whose euro amount was itself only
            // taken over from the dollars.
            QCOMPARE(first.nUnratedConversions, 0);
            const QString message = first.Message();
            QVERIFY2(message.contains(QStringLiteral("undo this import, enter the rates of those days and import the "
                                                     "file again")),
                     qPrintable(message));
            QVERIFY2(!message.contains(QStringLiteral("for the balances to match")), qPrintable(message));
        }
        // After the second file the amounts of both sides are known and the balances agree. Advice
        // to enter a rate now would upset them.
        QVERIFY2(!second.Message().contains(QStringLiteral("enter the rates")), qPrintable(second.Message()));
    }

    // Both legs of a transfer in one file, five or more days apart, come
    // in as two transfers, and the message counts them; a leg whose twin
    // the file lacks, though it holds both accounts' records, is counted
    // and quoted.
    void legsTheFileCannotPairAreCounted_data()
    {
        // Two ways in which legs of one file stay apart: the other leg exists but lies too far
        // off, or there is none. Each has its own count and its own sentence.
        QTest::addColumn<QByteArray>("cardLegs");
        QTest::addColumn<int>("far");
        QTest::addColumn<int>("unpaired");
        QTest::addColumn<QString>("said");
        // From 10 to 15 March are five days, one more than the pairing allows, so the 500.00 moves
        // twice and the message has to tell.
        QTest::newRow("five days apart") << QByteArray("D3/15/24\nT500.00\nPPAYMENT RECEIVED\nL[Checking]\n^\n") << 1
                                         << 0
                                         << QStringLiteral("1 transfer had its other leg more than 4 days away "
                                                           "and came in as two.");
        // The 500.00 pairs, two days apart. The refund of 75.00 has no record of that amount in
        // Checking's block, although the file holds that block, and this is what makes it worth a
        // warning.
        QTest::newRow("no other leg") << QByteArray("D3/11/24\nT75.00\nPREFUND\nL[Checking]\n^\n"
                                                    "D3/12/24\nT500.00\nPPAYMENT RECEIVED\nL[Checking]\n^\n")
                                      << 0 << 1
                                      << QStringLiteral("1 transfer between two of the file's accounts has its "
                                                        "other leg in neither account's records");
    }
    void legsTheFileCannotPairAreCounted()
    {
        QFETCH(QByteArray, cardLegs);
        QFETCH(int, far);
        QFETCH(int, unpaired);
        QFETCH(QString, said);
        NewProject();
        // As another finance program writes the two accounts, each in a block of its own.
        const QByteArray file = "!Account\nNChecking\nTBank\n^\n!Type:Bank\n"
                                "D03/01/2024\nT4000.00\nPSalary\nLSalary\n^\n"
                                "D03/10/2024\nT-500.00\nPCard payment\nL[Visa]\n^\n"
                                "!Account\nNVisa\nTCCard\n^\n!Type:CCard\n"
                                "D03/06/2024\nT-155.01\nPBistro\nLDining\n^\n" +
                                cardLegs;
        const CImportReport report = Import(file);
        QCOMPARE(report.nFarLegs, far);
        QCOMPARE(report.nUnpairedLegs, unpaired);
        const QString message = report.Message();
        QVERIFY2(message.contains(said), qPrintable(message));
        // The quotation is the record as it stands in the file, its lines joined by blanks and
        // without the closing "^", so that the person can search for it.
        if (unpaired > 0)
            QVERIFY2(message.contains(QStringLiteral("\u201CD3/11/24 T75.00 PREFUND L[Checking]\u201D")),
                     qPrintable(message));
    }

    // A file without a category list makes its categories of the kind
    // most of their money gives, whichever record comes first: a refund
    // first does not make a spending category an income one. The refund
    // then comes in as the income it is, outside the category, and the
    // account's balance is the file's.
    void categoryTheFileMakesTakesTheKindOfItsMoney_data()
    {
        // The kind can be settled only when all records of a category have been seen, so none of
        // these files may be judged by its first record. The columns give the categories with
        // their kind, their sums, the balance and the number of records that go against the kind.
        QTest::addColumn<QByteArray>("records");
        QTest::addColumn<QStringList>("categories");
        QTest::addColumn<QStringList>("categoryTotals");
        QTest::addColumn<QString>("balance");
        QTest::addColumn<int>("againstKind");
        // Dining has 25.00 coming in against 80.00 going out, so it is an expense category. The
        // refund stays outside it: the category shows -80.00, the account -55.00.
        QTest::newRow("a refund first")
            << QByteArray("D1/3/24\nT25.00\nPRefund\nLDining\n^\nD1/5/24\nT-40.00\nPBistro\nLDining\n^\n"
                          "D1/9/24\nT-40.00\nPBistro\nLDining\n^\n")
            << QStringList({"Dining|1|0|"}) << QStringList({"Dining=-80.00"}) << "Checking=-55.00" << 1;
        // 300.00 against 10.00 makes Bonus an income category, and Salary above it, which has no
        // record of its own, is made with the same kind. The correction lowers the account to
        // 290.00 but not the category.
        QTest::newRow("a correction of pay first")
            << QByteArray("D1/3/24\nT-10.00\nPCorrection\nLSalary:Bonus\n^\nD1/5/24\nT300.00\nPBonus\nLSalary:Bonus\n^\n")
            << QStringList({"Salary|0|0|", "Salary : Bonus|0|0|"}) << QStringList({"Salary : Bonus=300.00"})
            << "Checking=290.00" << 1;
        // The category stands in the split lines alone and not in an "L" line, so their amounts
        // have to be weighed as well.
        QTest::newRow("a split's line")
            << QByteArray("D1/3/24\nT5.00\nPReturn\nSGarden\n$5.00\n^\nD1/4/24\nT-60.00\nPShop\nSGarden\n$-60.00\n^\n")
            << QStringList({"Garden|1|0|"}) << QStringList({"Garden=-60.00"}) << "Checking=-55.00" << 1;
    }
    void categoryTheFileMakesTakesTheKindOfItsMoney()
    {
        QFETCH(QByteArray, records);
        QFETCH(QStringList, categories);
        QFETCH(QStringList, categoryTotals);
        QFETCH(QString, balance);
        QFETCH(int, againstKind);
        CProjectDoc& project = NewProject();
        const CImportReport report = Import(BankFile(records));
        QCOMPARE(project.Categories(), categories);
        QCOMPARE(CategoryTotals(), categoryTotals);
        QCOMPARE(AccountTotals(), QStringList({balance}));
        QCOMPARE(report.nAgainstKind, againstKind);
    }

    // A transfer's direction is its amount's sign, whatever its "N" line.
    void transferDirectionIsTheSign_data()
    {
        // The four rows set both signs against an "N" line with a word, with a number and without
        // one. A positive amount makes Brokerage the account and Checking the target; a negative
        // one turns them round.
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("transaction");
        QTest::newRow("deposit marked TXFR")
            << QByteArray("D1/5/24\nT12.00\nNTXFR\nPIn\nL[Brokerage]\n^\n")
            << "20240105 1200|In|2|Brokerage|Checking|-|12.00|-|";
        QTest::newRow("withdrawal marked TXFR")
            << QByteArray("D1/5/24\nT-12.00\nNTXFR\nPOut\nL[Brokerage]\n^\n")
            << "20240105 1200|Out|2|Checking|Brokerage|-|12.00|-|";
        QTest::newRow("withdrawal with a check number")
            << QByteArray("D1/5/24\nT-7.00\nN311\nPOut\nL[Brokerage]\n^\n")
            << "20240105 1200|Out|2|Checking|Brokerage|-|7.00|-|";
        QTest::newRow("deposit without N") << QByteArray("D1/5/24\nT7.00\nPIn\nL[Brokerage]\n^\n")
                                           << "20240105 1200|In|2|Brokerage|Checking|-|7.00|-|";
    }
    void transferDirectionIsTheSign()
    {
        QFETCH(QByteArray, record);
        QFETCH(QString, transaction);
        NewProject();
        Import(BankFile(record));
        // The whole list is compared, so the test also fails if a second transaction is made for
        // the other side of the transfer.
        QCOMPARE(m_pProject->Transactions(), QStringList({transaction}));
    }

    // The order of day and month comes from the file's dates that only one
    // order reads, whatever the interface language and locale.
    void dateOrderIsTheFiles_data()
    {
        // The dates of a row are divided by "|" and each becomes a record. Language 0 is English
        // and 1 German, chosen against the order of the file where there is one to find.
        QTest::addColumn<int>("language");
        QTest::addColumn<QByteArray>("dates");
        QTest::addColumn<QStringList>("days");
        // 03/04 can be read either way, 25/12 only with the day first. The one clear date decides
        // for the whole file, so the first becomes 3 April even under an English locale.
        QTest::newRow("day first, English locale")
            << 0 << QByteArray("03/04/2024|25/12/2024") << QStringList({"20240403", "20241225"});
        QTest::newRow("month first, German locale")
            << 1 << QByteArray("03/04/2024|12/25/2024") << QStringList({"20240304", "20241225"});
        QTest::newRow("year first") << 1 << QByteArray("2024-03-04|2024-12-25") << QStringList({"20240304", "20241225"});
        // The year may follow an apostrophe, also with a blank after it: 12/25' 25 is Christmas
        // 2025. As 25 can only be the day, 3/4 is 4 March.
        QTest::newRow("apostrophe years") << 0 << QByteArray("3/4'24|12/25' 25")
                                          << QStringList({"20240304", "20251225"});
        // Neither date settles the order, and with language 0 both are expected month first. The
        // time and the word behind the year are ignored, because a blank separates them from it.
        QTest::newRow("text after the date") << 0 << QByteArray("3/4/2024 10:15 AM|3/5/24 cleared")
                                             << QStringList({"20240304", "20240305"});
        // A fourth number joined to the year by a date mark: no date.
        QTest::newRow("a number after the year")
            << 0 << QByteArray("11/20/2024'99999|11/21/2024|11/22/24-7") << QStringList({"20241121"});
    }
    void dateOrderIsTheFiles()
    {
        QFETCH(int, language);
        QFETCH(QByteArray, dates);
        QFETCH(QStringList, days);
        // The language is set before the project is made and the file is read, so the whole import
        // runs under the locale that the file must prevail over.
        UseLanguage(language, m_pEnv->settings);
        NewProject();
        QByteArray records;
        for (const QByteArray& date : dates.split('|'))
            records += "D" + date + "\nT-1.00\nPX\nLFood\n^\n";
        Import(BankFile(records));
        QStringList read;
        // The first eight characters are the day as year, month and day. The list runs by day, so
        // the expected dates have to be in rising order.
        for (const QString& line : m_pProject->Transactions())
            read << line.left(8);
        QCOMPARE(read, days);
    }

    // Days crowded with records, at times that tie with each other and
    // with the transactions the days already hold, end as placing each
    // imported transaction on its own in the order the import made them
    // leaves them; list positions keep their rates and extra ids. The QIF
    // file's transfers into an account come in after its other records.
    void crowdedDaysEndAsPlacedOneByOne_data()
    {
        // CSV rows carry times of their own, while QIF records have none and all fall on noon. The
        // two formats thus crowd the days in different ways.
        QTest::addColumn<bool>("qif");
        QTest::newRow("QIF") << true;
        QTest::newRow("CSV") << false;
    }
    // Copies three days before the import, lets the import add its records in bulk, and then
    // inserts the same records into the copies one at a time with InsertInOrder. Both ways must
    // leave the same days, in order, rates and extra ids.
    void crowdedDaysEndAsPlacedOneByOne()
    {
        QFETCH(bool, qif);
        CProjectDoc& project = NewProject();
        project.AddAccount(QStringLiteral("Giro"), CAccount::Bank);
        project.AddAccount(QStringLiteral("Cash"), CAccount::Cash);
        const QList<int> days = {4, 5, 6};
        // Counts down while transactions are added, so the twelve old ones get the ids 60 to 49.
        // Every id above 60 after the import is therefore one the import gave, and the old order
        // does not follow the ids.
        int id = 60;
        for (const int day : days)
            for (const int hour : {15, 12, 9, 12})
                project.AddTransaction(id--, CTime(2024, 11, day, hour, 0, 0), QStringLiteral("Old"),
                                       CTransaction::Expense, QStringLiteral("Giro"), QString(), QString(), 1.0, false,
                                       QString());
        CMonthList& months = *project.Doc().m_pMonths;
        std::map<int, CDay> expected;
        float rate = 0.0f;
        for (const int day : days) {
            // The pointer is used only within this pass. After the import the days are looked up
            // again, since the import may have rearranged what the lists hold.
            CDay* pDay = project.Manager().FindDay(CSimpleDate(2024, 11, day), months);
            for (CTransaction& t : pDay->m_transactions) {
                // Each old transaction gets a rate and an extra id that no other has, 1 and 1001
                // up to 12 and 1012. One that ends up in the wrong place is then visible in the
                // listing.
                t.m_fRate = ++rate;
                t.m_nExtraId = int(rate) + 1000;
            }
            // A copy of the day, made before the import touches it; the later insertions go into
            // this copy and not into the project.
            expected[pDay->GetDate().GetPacked()] = *pDay;
        }

        QByteArray file;
        const QByteArray header =
            "#,Date,Time,Title,Type,Account,Target Account,Category,Amount,Currency,Approved,Notes\n";
        if (qif)
            file = "!Account\nNGiro\nTBank\n^\n!Type:Bank\n";
        else
            file = "Transactions\nAccount:,\"Giro\"\n" + header;
        // With i % 3 choosing the day and i % 6 the time, each day gets two times: 12:00 and 18:30
        // on the fourth, 09:00 and 12:00 on the fifth, 12:00 and 06:15 on the sixth. Noon meets
        // two old transactions on each day.
        const QList<QByteArray> times = {"12:00", "09:00", "12:00", "18:30", "12:00", "06:15"};
        // Thirty records for each day, their days taken in turn, so the import cannot rely on a
        // day being finished when the next begins. The title holds the running number, which tells
        // otherwise equal entries apart.
        for (int i = 0; i < 90; ++i) {
            const QByteArray date = "11/" + QByteArray::number(days[i % 3]) + "/2024";
            const QByteArray title = "New " + QByteArray::number(i);
            if (qif)
                file += "D" + date + "\nT-" + QByteArray::number(i + 1) + "\nP" + title + "\nLFood\n^\n";
            else
                file += QByteArray::number(i) + ",\"" + date + "\",\"" + times[i % times.size()] + "\"," + title +
                        ",Expense,\"Giro\",-,\"Food\",\"-" + QByteArray::number(i + 1) + "\",EUR,+,\"\"\n";
        }
        // Twelve deposits in Cash that name Giro. Giro's block has no legs for them, so each
        // becomes a transfer of its own, and QIF arrives at 90 + 12 = 102 new transactions.
        if (qif) {
            file += "!Account\nNCash\nTCash\n^\n!Type:Cash\n";
            for (int i = 0; i < 12; ++i)
                file += "D11/" + QByteArray::number(days[i % 3]) + "/2024\nT" + QByteArray::number(i + 1) +
                        "\nPInto cash " + QByteArray::number(i) + "\nL[Giro]\n^\n";
        }
        Import(file, qif);

        // The imported ones in the order the import made them, each placed
        // on its own as the import built it.
        std::map<int, std::pair<int, CTransaction>> made;
        // Collects the new transactions by id. The map sorts them, and as ids are given in rising
        // order, walking through it repeats the order in which the import made them.
        for (const int day : days) {
            CDay* pDay = project.Manager().FindDay(CSimpleDate(2024, 11, day), months);
            for (const CTransaction& t : pDay->m_transactions)
                if (t.m_nId > 60)
                    made.emplace(t.m_nId, std::make_pair(pDay->GetDate().GetPacked(), t));
        }
        QCOMPARE(int(made.size()), qif ? 102 : 90);
        for (auto& [madeId, placed] : made) {
            CTransaction built = placed.second;
            // The copy was taken from its final place and carries the rate and extra id found
            // there. Both are put back to the values of a transaction not yet placed, or they
            // would go into the comparison through the back door.
            built.m_fRate = 0.0f;
            built.m_nExtraId = -1;
            CDay& day = expected[placed.first];
            day.InsertInOrder(built);
            // The count of the day is raised by hand for each insertion, so that it can be
            // compared below with the one the import left.
            day.m_nTransactionCount += 1;
        }
        for (const int day : days) {
            CDay* pDay = project.Manager().FindDay(CSimpleDate(2024, 11, day), months);
            // The listings are compared as text, so a failure shows which entries differ and not
            // merely that two days do.
            QCOMPARE(ProjectDump::DayListing(*pDay), ProjectDump::DayListing(expected[pDay->GetDate().GetPacked()]));
            QCOMPARE(pDay->m_nTransactionCount, expected[pDay->GetDate().GetPacked()].m_nTransactionCount);
        }
    }

    // The cleared marks of QIF: "*" and "c" cleared, "X" and "R"
    // reconciled; a "C" with nothing after it, as some programs write for
    // no status, and no "C" line are not approved.
    void clearedMarksOfQif_data()
    {
        // Each row is the complete "C" line with its line end, or nothing at all, since it is put
        // between two other lines of a record as it stands.
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("approved");
        QTest::newRow("no C line") << QByteArray() << "-";
        QTest::newRow("bare C") << QByteArray("C\n") << "-";
        QTest::newRow("bare C and blanks") << QByteArray("C  \n") << "-";
        QTest::newRow("cleared *") << QByteArray("C*\n") << "+";
        QTest::newRow("cleared c") << QByteArray("Cc\n") << "+";
        QTest::newRow("reconciled X") << QByteArray("CX\n") << "+";
        QTest::newRow("reconciled R") << QByteArray("CR\n") << "+";
        QTest::newRow("something else") << QByteArray("C?\n") << "-";
    }
    void clearedMarksOfQif()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, approved);
        NewProject();
        Import(BankFile("D1/5/24\nT-3.00\n" + line + "PX\nLFood\n^\n"));
        const QStringList transactions = m_pProject->Transactions();
        QCOMPARE(transactions.size(), 1);
        // Field 7 is the approved mark, "+" or "-". That there is exactly one transaction has been
        // checked before, so front() has something to return.
        QCOMPARE(transactions.front().split(u'|').at(7), approved);
    }

    // The account gets a split record's total: what the split lines leave
    // of it comes in as one more line in the record's own category (none
    // without an "L" line), and the closing message counts such records.
    void splitLinesThatDoNotAddUp_data()
    {
        // Each record gives the total in "T" and then pairs of a category ("S") and an amount
        // ("$"). The expected lines show category and amount without a sign, in the order the
        // transactions were made.
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QStringList>("transactions");
        QTest::addColumn<QString>("balance");
        QTest::addColumn<int>("remainders");
        QTest::newRow("lines that add up") << QByteArray("T-9.00\nLFood\nSFood\n$-4.00\nSHousehold\n$-5.00\n")
                                           << QStringList({"Food|4.00", "Household|5.00"}) << "-9.00" << 0;
        // Two lines of -1.00 explain 2.00 of the 9.00. The other 7.00 go to Food, the category in
        // the record's own "L" line, as a third transaction.
        QTest::newRow("lines short of the total")
            << QByteArray("T-9.00\nLFood\nSFood\n$-1.00\nSHousehold\n$-1.00\n")
            << QStringList({"Food|1.00", "Household|1.00", "Food|7.00"}) << "-9.00" << 1;
        // Household has no "$" line and so makes no transaction. Its share is not guessed: the
        // 5.00 that remain go to the record's category, and the balance is still -9.00.
        QTest::newRow("a line without an amount") << QByteArray("T-9.00\nLFood\nSFood\n$-4.00\nSHousehold\n")
                                                  << QStringList({"Food|4.00", "Food|5.00"}) << "-9.00" << 1;
        // The lines come to -3.00 for a total of -2.00, so the remainder is +1.00, an income. With
        // no "L" line it stays without a category.
        QTest::newRow("lines past the total, no category of its own")
            << QByteArray("T-2.00\nSFood\n$-1.50\nSHousehold\n$-1.50\n")
            << QStringList({"Food|1.50", "Household|1.50", "-|1.00"}) << "-2.00" << 1;
        // Without a "T" line there is nothing to measure the lines against; their sum of -3.00
        // counts, and no remainder arises.
        QTest::newRow("no total") << QByteArray("SFood\n$-1.50\nSHousehold\n$-1.50\n")
                                  << QStringList({"Food|1.50", "Household|1.50"}) << "-3.00" << 0;
    }
    void splitLinesThatDoNotAddUp()
    {
        QFETCH(QByteArray, record);
        QFETCH(QStringList, transactions);
        QFETCH(QString, balance);
        QFETCH(int, remainders);
        NewProject();
        const CImportReport report = Import(BankFile("D1/5/24\nPShop\n" + record + "^\n"));
        QStringList read;
        // Keeps category and amount only. All lines of a split share the day, the time and the
        // title, so the rest of each line would say nothing more.
        for (const QString& line : m_pProject->Transactions()) {
            const QStringList fields = line.split(u'|');
            read << fields.at(5) + u'|' + fields.at(6);
        }
        QCOMPARE(read, transactions);
        QCOMPARE(AccountTotals(), QStringList({"Checking=" + balance}));
        QCOMPARE(report.nSplitRemainders, remainders);
        // The sentence appears exactly when a remainder was made, so a file whose splits add up is
        // not talked about.
        QCOMPARE(report.Message().contains(QStringLiteral("did not add up")), remainders > 0);
    }

    // An opening balance of nothing makes no transaction; one of some money
    // does.
    void openingBalanceOfNothingMakesNoTransaction_data()
    {
        // The zero is written in three ways, one of them with a minus sign, while a single cent
        // already counts as money.
        QTest::addColumn<QByteArray>("amount");
        QTest::addColumn<QStringList>("transactions");
        QTest::newRow("0.00") << QByteArray("0.00") << QStringList();
        QTest::newRow("0") << QByteArray("0") << QStringList();
        QTest::newRow("-0.00") << QByteArray("-0.00") << QStringList();
        QTest::newRow("0.01") << QByteArray("0.01")
                              << QStringList({"20240101 1200|Opening Balance|0|Checking|-|-|0.01|+|"});
    }
    void openingBalanceOfNothingMakesNoTransaction()
    {
        QFETCH(QByteArray, amount);
        QFETCH(QStringList, transactions);
        NewProject();
        // An opening balance is a record whose transfer names its own account. It has no other
        // side, so it comes in as an income without a category and not as a transfer.
        const CImportReport report =
            Import(BankFile("D1/1/24\nT" + amount + "\nCX\nPOpening Balance\nL[Checking]\n^\n"));
        QCOMPARE(m_pProject->Transactions(), transactions);
        // A zero balance is no loss: it must not be reported among the skipped records either.
        QCOMPARE(report.SkippedCount(), 0);
    }

    // Amounts in the forms other programs write, and those that make no
    // amount or one beyond any real money: skipped and counted.
    void amountsOfOtherPrograms_data()
    {
        // read holds the type and the amount, so "1|12.00" is an expense of 12.00. A reason of -1
        // stands for an amount that is taken; the other rows name the count that has to go up.
        QTest::addColumn<QByteArray>("amount");
        QTest::addColumn<QString>("read");
        QTest::addColumn<int>("reason");
        QTest::newRow("parentheses") << QByteArray("(12.00)") << "1|12.00" << -1;
        QTest::newRow("trailing minus") << QByteArray("12.00-") << "1|12.00" << -1;
        QTest::newRow("currency before") << QByteArray("$1,234.50") << "0|1234.50" << -1;
        QTest::newRow("currency after") << QByteArray("-8.40 EUR") << "1|8.40" << -1;
        QTest::newRow("decimal comma") << QByteArray("-1.234,56") << "1|1234.56" << -1;
        // The largest amount that fits, one cent below ten million millions. In cents that is just
        // under 10^15, which a double still holds exactly, being exact up to 2^53, about 9 *
        // 10^15.
        QTest::newRow("just below the bound") << QByteArray("9999999999999.99") << "0|9999999999999.99" << -1;
        QTest::newRow("dash") << QByteArray("-") << "" << int(CImportReport::NoAmount);
        QTest::newRow("empty") << QByteArray("") << "" << int(CImportReport::NoAmount);
        QTest::newRow("not a number") << QByteArray("NaN") << "" << int(CImportReport::NoAmount);
        QTest::newRow("infinity") << QByteArray("inf") << "" << int(CImportReport::NoAmount);
        // Neither a 1 with something after it nor a huge number: an amount with an exponent is no
        // amount at all. ParseFileNumber on its own stops at a letter, so the reader has to look
        // more closely here.
        QTest::newRow("exponent") << QByteArray("1e308") << "" << int(CImportReport::NoAmount);
        QTest::newRow("the bound") << QByteArray("10000000000000") << "" << int(CImportReport::AmountOutOfBounds);
        // 400 digits exceed what a double can hold, about 1.8 * 10^308. The amount must still be
        // counted as out of bounds and not as missing.
        QTest::newRow("400 digits") << QByteArray(400, '9') << "" << int(CImportReport::AmountOutOfBounds);
        QTest::newRow("20+380 digits") << QByteArray(20, '9') + "." + QByteArray(380, '9') << ""
                                       << int(CImportReport::AmountOutOfBounds);
    }
    void amountsOfOtherPrograms()
    {
        QFETCH(QByteArray, amount);
        QFETCH(QString, read);
        QFETCH(int, reason);
        NewProject();
        const CImportReport report = Import(BankFile("D1/5/24\nT" + amount + "\nPX\nL-\n^\n"));
        const QStringList transactions = m_pProject->Transactions();
        if (reason < 0) {
            QCOMPARE(transactions.size(), 1);
            // Type and amount are joined in the form of the table. The amount is printed anew with
            // two decimals, so the test does not depend on how the listing writes large numbers.
            QCOMPARE(transactions.front().split(u'|').at(2) + u'|' +
                         QString::number(t_amount(transactions.front()), 'f', 2),
                     read);
            QCOMPARE(report.SkippedCount(), 0);
        } else {
            QVERIFY(transactions.isEmpty());
            QCOMPARE(report.skipped[size_t(reason)], 1);
            // Together with the line above, this shows that the record was counted once, for the
            // expected reason and for no other.
            QCOMPARE(report.SkippedCount(), 1);
        }
    }

    // Our own exports write "." and no grouping; a file whose numbers never
    // show their decimal mark reads "." as one ("850.000" is 850, "0.125"
    // is kept to the currency's cents), while a file of another locale
    // shows its comma and is read by it.
    void decimalMarkIsDecidedPerFile_data()
    {
        // The same text can mean different amounts: "12.500" is 12500 in the last row because
        // "-7,5" shows a decimal comma, whereas "1200.500" in the first is 1200.50, as no amount
        // of that file shows another mark.
        QTest::addColumn<QByteArray>("amounts");
        QTest::addColumn<QStringList>("read");
        QTest::newRow("our three decimals") << QByteArray("850.000|-0.125|1200.500")
                                            << QStringList({"850.000", "0.130", "1200.500"});
        // "12.50" can only hold a decimal point, so the commas of the other two amounts are
        // grouping: 1000 and 3250.
        QTest::newRow("grouping shown by the file") << QByteArray("1,000|12.50|-3,250")
                                                    << QStringList({"1000.000", "12.500", "3250.000"});
        QTest::newRow("decimal comma shown by the file") << QByteArray("12.500|-7,5|1.000")
                                                         << QStringList({"12500.000", "7.500", "1000.000"});
    }
    void decimalMarkIsDecidedPerFile()
    {
        QFETCH(QByteArray, amounts);
        QFETCH(QStringList, read);
        NewProject();
        QByteArray records;
        int day = 1;
        // Each amount gets a day of its own, starting with the first of January, so the listing
        // returns them in the order of the file.
        for (const QByteArray& amount : amounts.split('|'))
            records += "D1/" + QByteArray::number(day++) + "/24\nT" + amount + "\nPX\nL-\n^\n";
        Import(BankFile(records));
        QStringList amountsRead;
        // Three decimals are printed to make the rounding visible: 0.125 is stored as 0.13 and
        // shows as "0.130".
        for (const QString& line : m_pProject->Transactions())
            amountsRead << QString::number(t_amount(line), 'f', 3);
        QCOMPARE(amountsRead, read);
    }

    // CR, LF and CR LF end lines alike.
    void lineEndsOfEveryKind_data()
    {
        QTest::addColumn<QByteArray>("end");
        QTest::newRow("LF") << QByteArray("\n");
        QTest::newRow("CR LF") << QByteArray("\r\n");
        QTest::newRow("CR") << QByteArray("\r");
    }
    void lineEndsOfEveryKind()
    {
        QFETCH(QByteArray, end);
        NewProject();
        QByteArray file = BankFile("D1/5/24\nT-3.00\nPBakery\nMRolls\nLFood\n^\nD1/6/24\nT5\nPFound\nLGifts\n^\n");
        // The file is written with LF and changed afterwards, so the three rows hold the same
        // records and differ in nothing but their line ends.
        file.replace("\n", end);
        const CImportReport report = Import(file);
        // The last character of a value is what a wrongly read line end would spoil: a carriage
        // return left behind would show up in the payee or the memo.
        QCOMPARE(m_pProject->Transactions(), QStringList({"20240105 1200|Bakery|1|Checking|-|Food|3.00|-|Rolls",
                                                          "20240106 1200|Found|0|Checking|-|Gifts|5.00|-|"}));
        QCOMPARE(report.nAccounts, 1);
        QCOMPARE(report.nCategories, 2);
    }

    // A category path deeper than a category and its subcategory is refused
    // per record and counted; the records beside it come in.
    void deepCategoryPathsAreRefused()
    {
        // Three paths are too deep: Home:Garden:Tools in the category list, Car:Fuel:Diesel, and
        // one of 20001 parts. The record is refused as a whole, so neither a shortened category
        // nor a transaction without one is made, and the length of the path must make no
        // difference.
        NewProject();
        QByteArray deep = "A";
        for (int i = 0; i < 20000; ++i)
            deep += ":B";
        const CImportReport report =
            Import("!Type:Cat\nNHome:Garden:Tools\nE\n^\nNHome:Garden\nE\n^\n" +
                   BankFile("D1/5/24\nT-3.00\nPX\nLCar:Fuel:Diesel\n^\nD1/6/24\nT-4\nPY\nL" + deep +
                            "\n^\nD1/7/24\nT-5\nPZ\nLHome:Garden\n^\n"));
        QCOMPARE(report.skipped[CImportReport::CategoryTooDeep], 3);
        // Home is there because Home:Garden needs a parent. Nothing of Car or A may remain, not
        // even the upper levels that would have been allowed.
        QCOMPARE(m_pProject->Categories(), QStringList({"Home|1|0|", "Home : Garden|1|0|"}));
        QCOMPARE(m_pProject->Transactions(), QStringList({"20240107 1200|Z|1|Checking|-|Home : Garden|5.00|-|"}));
    }

    // Titles are trimmed and cut like typed ones; long descriptions are
    // kept.
    void namesAreTrimmedAndCut()
    {
        // The payee has three blanks in front and two behind. Trimming has to come before the cut:
        // the other way round, the 60 characters would hold only 57 letters.
        NewProject();
        const QByteArray longName(100, 'n');
        const QByteArray longMemo(60000, 'm');
        Import(BankFile("D1/5/24\nT-3.00\nP   " + longName + "  \nM" + longMemo + "\nL-\n^\n"));
        const QStringList fields = m_pProject->Transactions().front().split(u'|');
        QCOMPARE(fields.at(1), QString(60, u'n'));
        // The memo has its full length of 60000: the bound of 60 holds for titles and names, not
        // for descriptions.
        QCOMPARE(fields.at(8).size(), 60000);
    }

    // The Transactions, Accounts and Categories checks: a part not taken
    // is not made, and a record that needs what was not made is counted.
    void importTakesOnlyTheCheckedParts_data()
    {
        // The project already has Checking and Food before the import, so each row shows what is
        // added to them: Savings, Shopping, and three records that need one, both or none of
        // these.
        QTest::addColumn<bool>("accounts");
        QTest::addColumn<bool>("categories");
        QTest::addColumn<bool>("transactions");
        QTest::addColumn<QStringList>("accountsAfter");
        QTest::addColumn<QStringList>("categoriesAfter");
        QTest::addColumn<QStringList>("transactionsAfter");
        QTest::addColumn<int>("unknownAccount");
        const QString food = "20240105 1200|Food|1|Checking|-|Food|3.00|-|";
        const QString shopping = "20240106 1200|Shopping|1|Checking|-|Shopping|4.00|-|";
        const QString move = "20240107 1200|Move|2|Checking|Savings|-|5.00|-|";
        QTest::newRow("everything") << true << true << true
                                    << QStringList({"Checking|1||||EUR", "Savings|0||||EUR"})
                                    << QStringList({"Food|1|0|", "Shopping|1|0|"})
                                    << QStringList({food, shopping, move}) << 0;
        // Savings may not be made, so the transfer has no target and is counted as having an
        // unknown account. The other two records find Checking, which was there before.
        QTest::newRow("no accounts") << false << true << true << QStringList({"Checking|1||||EUR"})
                                     << QStringList({"Food|1|0|", "Shopping|1|0|"})
                                     << QStringList({food, shopping}) << 1;
        // A missing category does not stop a record: Shopping comes in without one. Food is used
        // as before, since the project had it already.
        QTest::newRow("no categories")
            << true << false << true << QStringList({"Checking|1||||EUR", "Savings|0||||EUR"})
            << QStringList({"Food|1|0|"})
            << QStringList({food, "20240106 1200|Shopping|1|Checking|-|-|4.00|-|", move}) << 0;
        // Savings appears in the file only as the other side of a transfer. With the transactions
        // left out nothing needs it, so it is not made, and the records not wanted do not count as
        // skipped.
        QTest::newRow("no transactions") << true << true << false << QStringList({"Checking|1||||EUR"})
                                         << QStringList({"Food|1|0|", "Shopping|1|0|"}) << QStringList() << 0;
    }
    void importTakesOnlyTheCheckedParts()
    {
        QFETCH(bool, accounts);
        QFETCH(bool, categories);
        QFETCH(bool, transactions);
        QFETCH(QStringList, accountsAfter);
        QFETCH(QStringList, categoriesAfter);
        QFETCH(QStringList, transactionsAfter);
        QFETCH(int, unknownAccount);
        CProjectDoc& project = NewProject();
        project.AddAccount(QStringLiteral("Checking"), CAccount::Bank);
        project.AddCategory(QStringLiteral("Food"), CCategory::Expense);
        // The three switches are set on the test's own target, which Import then takes by pointer.
        // The target that Import would fetch by itself would have them in their initial state.
        CImportTarget target = project.ImportTarget();
        target.bAccounts = accounts;
        target.bCategories = categories;
        target.bTransactions = transactions;
        const CImportReport report =
            Import("!Type:Cat\nNShopping\nE\n^\n" +
                       BankFile("D1/5/24\nT-3\nPFood\nLFood\n^\nD1/6/24\nT-4\nPShopping\nLShopping\n^\n"
                                "D1/7/24\nT-5\nPMove\nL[Savings]\n^\n"),
                   true, &target);
        QCOMPARE(project.Accounts(), accountsAfter);
        QCOMPARE(project.Categories(), categoriesAfter);
        QCOMPARE(project.Transactions(), transactionsAfter);
        // Only the transfer can fail for want of an account, and only in the row where accounts
        // are not taken.
        QCOMPARE(report.skipped[CImportReport::UnknownAccount], unknownAccount);
    }

    // A file without an account record asks once; Cancel stops everything.
    void accountQuestionComesOncePerFile_data()
    {
        // The file has two sections, of the types Cash and Bank, and neither names an account. One
        // answer holds for both, hence three transactions in Wallet.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("transactions");
        QTest::newRow("an account chosen") << "Wallet" << 3;
        QTest::newRow("cancelled") << "" << 0;
    }
    void accountQuestionComesOncePerFile()
    {
        QFETCH(QString, answer);
        QFETCH(int, transactions);
        CProjectDoc& project = NewProject();
        project.AddAccount(QStringLiteral("Wallet"), CAccount::Cash);
        m_choice.strAnswer = answer;
        // The category Books comes before the first record and so before the question. On Cancel
        // the import has already begun, and the category has to be taken back with all the rest.
        const CImportReport report = Import("!Type:Cat\nNBooks\nE\n^\n!Type:Cash\nD1/2/24\nT-1\nLFood\n^\n"
                                            "D1/3/24\nT-2\nLFood\n^\n!Type:Bank\nD1/4/24\nT-3\nL[Savings]\n^\n");
        QCOMPARE(m_choice.nAsked, 1);
        QCOMPARE(project.Transactions().size(), transactions);
        QCOMPARE(report.bCancelled, answer.isEmpty());
        if (answer.isEmpty()) {
            QCOMPARE(project.Accounts(), QStringList({"Wallet|2||||EUR"}));
            QVERIFY(project.Categories().isEmpty());
            // The database is asked as well as the project in memory. A category that is gone from
            // the lists but still stored would come back when the project is opened again.
            QCOMPARE(CountRows(project.Doc(), "select count(*) from transactions"), 0);
            QCOMPARE(CountRows(project.Doc(), "select count(*) from categories"), 0);
        }
    }

    // The closing message: what came in, in which currency new accounts
    // were made, how many records were skipped and why, and the first of
    // them quoted; in the interface language.
    void closingMessageTellsWhatCameInAndWhatNot()
    {
        // Four records, of which one is good. Month 13 and day 45 make no date in either order,
        // 2019 lies before the project's period, and the last one has an empty "T" line.
        NewProject();
        const CImportReport report =
            Import(BankFile("D1/5/24\nT-3.00\nPFine\nLFood\n^\nD13/45/24\nT1\nPBad date\n^\nD3/3/2019\nT1\nPOld\n^\n"
                            "D1/6/24\nT\nPNo amount\n^\n"));
        QCOMPARE(report.nTransactions, 1);
        QCOMPARE(report.nAccounts, 1);
        QCOMPARE(report.nCategories, 1);
        QCOMPARE(report.skipped[CImportReport::UnreadableDate], 1);
        QCOMPARE(report.skipped[CImportReport::OutsidePeriod], 1);
        QCOMPARE(report.skipped[CImportReport::NoAmount], 1);
        const QString message = report.Message();
        QVERIFY2(message.contains(QStringLiteral("Imported 1 transaction, 1 account and 1 category.")),
                 qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("EUR")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("3 records were skipped")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("1 with a date that cannot be read")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("1 dated outside the project's period")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("1 without an amount")), qPrintable(message));
        // The reasons are followed by the records themselves, each on one line. The empty amount
        // is quoted as a bare "T", just as it stands in the file.
        QVERIFY2(message.contains(QStringLiteral("D13/45/24 T1 PBad date")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("D1/6/24 T PNo amount")), qPrintable(message));

        // The report holds counts and quotations, not finished sentences. Message puts the words
        // together when it is called, so the same report speaks German after the change of
        // language.
        UseLanguage(1, m_pEnv->settings);
        const QString german = report.Message();
        QVERIFY2(german.contains(QStringLiteral("Importiert: 1 Buchung, 1 Konto und 1 Kategorie.")),
                 qPrintable(german));
        QVERIFY2(german.contains(QStringLiteral("3 Einträge wurden übersprungen")), qPrintable(german));
    }

    // Every language file has every text of the message, and each count in
    // it takes the plural form of the language: the counts cover each form
    // of each language (Russian: 1, 21 and 101 one; 2 and 22 few; 0, 5, 11
    // and 25 many; Portuguese: 0 and 1 one). The three counts of the first
    // line are taken from the counts in turn, so each goes through every
    // form apart from the others.
    void closingMessageTextsInEveryLanguage_data()
    {
        // n is the number of transactions, of far legs and of records skipped. The accounts and
        // categories of the first line take the next two values of the row 0, 1, 2, 5, 11, 21, 22,
        // 25, 101, so 1 goes with 2 and 5.
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("n");
        QTest::addColumn<QStringList>("expected");
        // With n at 0 only the first line is expected: no far leg and no skipped record means no
        // sentence about them.
        QTest::newRow("en 0") << 0 << 0 << QStringList{"Imported 0 transactions, 1 account and 2 categories."};
        QTest::newRow("en 1") << 0 << 1
                              << QStringList{"Imported 1 transaction, 2 accounts and 5 categories.",
                                             "1 transfer had its other leg more than 4 days away and came in as two.",
                                             "1 record was skipped:", "  1 with a line too long to be read"};
        QTest::newRow("en 2") << 0 << 2
                              << QStringList{
                                     "Imported 2 transactions, 5 accounts and 11 categories.",
                                     "2 transfers had their other leg more than 4 days away and came in as two.",
                                     "2 records were skipped:", "  2 with a line too long to be read"};
        QTest::newRow("en 5") << 0 << 5
                              << QStringList{
                                     "Imported 5 transactions, 11 accounts and 21 categories.",
                                     "5 transfers had their other leg more than 4 days away and came in as two.",
                                     "5 records were skipped:", "  5 with a line too long to be read"};
        QTest::newRow("en 11") << 0 << 11
                               << QStringList{
                                      "Imported 11 transactions, 21 accounts and 22 categories.",
                                      "11 transfers had their other leg more than 4 days away and came in as two.",
                                      "11 records were skipped:", "  11 with a line too long to be read"};
        QTest::newRow("en 21") << 0 << 21
                               << QStringList{
                                      "Imported 21 transactions, 22 accounts and 25 categories.",
                                      "21 transfers had their other leg more than 4 days away and came in as two.",
                                      "21 records were skipped:", "  21 with a line too long to be read"};
        QTest::newRow("en 22") << 0 << 22
                               << QStringList{
                                      "Imported 22 transactions, 25 accounts and 101 categories.",
                                      "22 transfers had their other leg more than 4 days away and came in as two.",
                                      "22 records were skipped:", "  22 with a line too long to be read"};
        // The row of counts starts over at its end: after 25 comes 101 and then 0 again, so the
        // categories stand at 0 here.
        QTest::newRow("en 25") << 0 << 25
                               << QStringList{
                                      "Imported 25 transactions, 101 accounts and 0 categories.",
                                      "25 transfers had their other leg more than 4 days away and came in as two.",
                                      "25 records were skipped:", "  25 with a line too long to be read"};
        QTest::newRow("en 101") << 0 << 101
                                << QStringList{
                                       "Imported 101 transactions, 0 accounts and 1 category.",
                                       "101 transfers had their other leg more than 4 days away and came in as two.",
                                       "101 records were skipped:", "  101 with a line too long to be read"};
        QTest::newRow("de 0") << 1 << 0 << QStringList{"Importiert: 0 Buchungen, 1 Konto und 2 Kategorien."};
        QTest::newRow("de 1")
            << 1 << 1
            << QStringList{"Importiert: 1 Buchung, 2 Konten und 5 Kategorien.",
                           "1 Umbuchung hatte ihre Gegenbuchung mehr als 4 Tage entfernt und kam zweimal hinzu.",
                           "1 Eintrag wurde übersprungen:", "  1 mit einer zu langen Zeile"};
        QTest::newRow("de 2")
            << 1 << 2
            << QStringList{"Importiert: 2 Buchungen, 5 Konten und 11 Kategorien.",
                           "2 Umbuchungen hatten ihre Gegenbuchung mehr als 4 Tage entfernt und kamen zweimal hinzu.",
                           "2 Einträge wurden übersprungen:", "  2 mit einer zu langen Zeile"};
        QTest::newRow("de 5")
            << 1 << 5
            << QStringList{"Importiert: 5 Buchungen, 11 Konten und 21 Kategorien.",
                           "5 Umbuchungen hatten ihre Gegenbuchung mehr als 4 Tage entfernt und kamen zweimal hinzu.",
                           "5 Einträge wurden übersprungen:", "  5 mit einer zu langen Zeile"};
        QTest::newRow("de 11")
            << 1 << 11
            << QStringList{"Importiert: 11 Buchungen, 21 Konten und 22 Kategorien.",
                           "11 Umbuchungen hatten ihre Gegenbuchung mehr als 4 Tage entfernt und kamen zweimal hinzu.",
                           "11 Einträge wurden übersprungen:", "  11 mit einer zu langen Zeile"};
        QTest::newRow("de 21")
            << 1 << 21
            << QStringList{"Importiert: 21 Buchungen, 22 Konten und 25 Kategorien.",
                           "21 Umbuchungen hatten ihre Gegenbuchung mehr als 4 Tage entfernt und kamen zweimal hinzu.",
                           "21 Einträge wurden übersprungen:", "  21 mit einer zu langen Zeile"};
        QTest::newRow("de 22")
            << 1 << 22
            << QStringList{"Importiert: 22 Buchungen, 25 Konten und 101 Kategorien.",
                           "22 Umbuchungen hatten ihre Gegenbuchung mehr als 4 Tage entfernt und kamen zweimal hinzu.",
                           "22 Einträge wurden übersprungen:", "  22 mit einer zu langen Zeile"};
        QTest::newRow("de 25")
            << 1 << 25
            << QStringList{"Importiert: 25 Buchungen, 101 Konten und 0 Kategorien.",
                           "25 Umbuchungen hatten ihre Gegenbuchung mehr als 4 Tage entfernt und kamen zweimal hinzu.",
                           "25 Einträge wurden übersprungen:", "  25 mit einer zu langen Zeile"};
        QTest::newRow("de 101")
            << 1 << 101
            << QStringList{"Importiert: 101 Buchungen, 0 Konten und 1 Kategorie.",
                           "101 Umbuchungen hatten ihre Gegenbuchung mehr als 4 Tage entfernt und kamen zweimal hinzu.",
                           "101 Einträge wurden übersprungen:", "  101 mit einer zu langen Zeile"};
        // Portuguese puts 0 in the singular, "0 transação", where the other languages here use a
        // plural form. The rows for 25 and 101 show the same for categories and accounts.
        QTest::newRow("pt-br 0") << 2 << 0 << QStringList{"Foram importadas 0 transação, 1 conta e 2 categorias."};
        QTest::newRow("pt-br 1") << 2 << 1
                                 << QStringList{
                                        "Foram importadas 1 transação, 2 contas e 5 categorias.",
                                        "1 transferência tinha a outra parte a mais de 4 dias e entrou duas vezes.",
                                        "1 registro foi ignorado:", "  1 com uma linha longa demais"};
        QTest::newRow("pt-br 2") << 2 << 2
                                 << QStringList{
                                        "Foram importadas 2 transações, 5 contas e 11 categorias.",
                                        "2 transferências tinham a outra parte a mais de 4 dias e entraram duas vezes.",
                                        "2 registros foram ignorados:", "  2 com uma linha longa demais"};
        QTest::newRow("pt-br 5") << 2 << 5
                                 << QStringList{
                                        "Foram importadas 5 transações, 11 contas e 21 categorias.",
                                        "5 transferências tinham a outra parte a mais de 4 dias e entraram duas vezes.",
                                        "5 registros foram ignorados:", "  5 com uma linha longa demais"};
        QTest::newRow("pt-br 11")
            << 2 << 11
            << QStringList{"Foram importadas 11 transações, 21 contas e 22 categorias.",
                           "11 transferências tinham a outra parte a mais de 4 dias e entraram duas vezes.",
                           "11 registros foram ignorados:", "  11 com uma linha longa demais"};
        QTest::newRow("pt-br 21")
            << 2 << 21
            << QStringList{"Foram importadas 21 transações, 22 contas e 25 categorias.",
                           "21 transferências tinham a outra parte a mais de 4 dias e entraram duas vezes.",
                           "21 registros foram ignorados:", "  21 com uma linha longa demais"};
        QTest::newRow("pt-br 22")
            << 2 << 22
            << QStringList{"Foram importadas 22 transações, 25 contas e 101 categorias.",
                           "22 transferências tinham a outra parte a mais de 4 dias e entraram duas vezes.",
                           "22 registros foram ignorados:", "  22 com uma linha longa demais"};
        QTest::newRow("pt-br 25")
            << 2 << 25
            << QStringList{"Foram importadas 25 transações, 101 contas e 0 categoria.",
                           "25 transferências tinham a outra parte a mais de 4 dias e entraram duas vezes.",
                           "25 registros foram ignorados:", "  25 com uma linha longa demais"};
        QTest::newRow("pt-br 101")
            << 2 << 101
            << QStringList{"Foram importadas 101 transações, 0 conta e 1 categoria.",
                           "101 transferências tinham a outra parte a mais de 4 dias e entraram duas vezes.",
                           "101 registros foram ignorados:", "  101 com uma linha longa demais"};
        QTest::newRow("es 0") << 3 << 0 << QStringList{"Se importaron 0 transacciones, 1 cuenta y 2 categorías."};
        QTest::newRow("es 1") << 3 << 1
                              << QStringList{"Se importaron 1 transacción, 2 cuentas y 5 categorías.",
                                             "1 transferencia tenía su otra parte a más de 4 días y entró dos veces.",
                                             "Se omitió 1 registro:", "  1 con una línea demasiado larga"};
        QTest::newRow("es 2") << 3 << 2
                              << QStringList{
                                     "Se importaron 2 transacciones, 5 cuentas y 11 categorías.",
                                     "2 transferencias tenían su otra parte a más de 4 días y entraron dos veces.",
                                     "Se omitieron 2 registros:", "  2 con una línea demasiado larga"};
        QTest::newRow("es 5") << 3 << 5
                              << QStringList{
                                     "Se importaron 5 transacciones, 11 cuentas y 21 categorías.",
                                     "5 transferencias tenían su otra parte a más de 4 días y entraron dos veces.",
                                     "Se omitieron 5 registros:", "  5 con una línea demasiado larga"};
        QTest::newRow("es 11") << 3 << 11
                               << QStringList{
                                      "Se importaron 11 transacciones, 21 cuentas y 22 categorías.",
                                      "11 transferencias tenían su otra parte a más de 4 días y entraron dos veces.",
                                      "Se omitieron 11 registros:", "  11 con una línea demasiado larga"};
        QTest::newRow("es 21") << 3 << 21
                               << QStringList{
                                      "Se importaron 21 transacciones, 22 cuentas y 25 categorías.",
                                      "21 transferencias tenían su otra parte a más de 4 días y entraron dos veces.",
                                      "Se omitieron 21 registros:", "  21 con una línea demasiado larga"};
        QTest::newRow("es 22") << 3 << 22
                               << QStringList{
                                      "Se importaron 22 transacciones, 25 cuentas y 101 categorías.",
                                      "22 transferencias tenían su otra parte a más de 4 días y entraron dos veces.",
                                      "Se omitieron 22 registros:", "  22 con una línea demasiado larga"};
        QTest::newRow("es 25") << 3 << 25
                               << QStringList{
                                      "Se importaron 25 transacciones, 101 cuentas y 0 categorías.",
                                      "25 transferencias tenían su otra parte a más de 4 días y entraron dos veces.",
                                      "Se omitieron 25 registros:", "  25 con una línea demasiado larga"};
        QTest::newRow("es 101") << 3 << 101
                                << QStringList{
                                       "Se importaron 101 transacciones, 0 cuentas y 1 categoría.",
                                       "101 transferencias tenían su otra parte a más de 4 días y entraron dos veces.",
                                       "Se omitieron 101 registros:", "  101 con una línea demasiado larga"};
        // Russian has three forms, and zero takes the same one as 5. Verb and participle follow
        // the number too, so a whole sentence is chosen by the count and not just a noun.
        QTest::newRow("ru 0") << 4 << 0 << QStringList{"Импортировано: 0 операций, 1 счёт и 2 категории."};
        QTest::newRow("ru 1") << 4 << 1
                              << QStringList{
                                     "Импортировано: 1 операция, 2 счёта и 5 категорий.",
                                     "1 перевод, вторая часть которого отстоит более чем на 4 дня, добавлен дважды.",
                                     "Пропущена 1 запись:", "  со слишком длинной строкой: 1"};
        QTest::newRow("ru 2") << 4 << 2
                              << QStringList{
                                     "Импортировано: 2 операции, 5 счетов и 11 категорий.",
                                     "2 перевода, вторая часть которых отстоит более чем на 4 дня, добавлены дважды.",
                                     "Пропущены 2 записи:", "  со слишком длинной строкой: 2"};
        QTest::newRow("ru 5") << 4 << 5
                              << QStringList{
                                     "Импортировано: 5 операций, 11 счетов и 21 категория.",
                                     "5 переводов, вторая часть которых отстоит более чем на 4 дня, добавлены дважды.",
                                     "Пропущено 5 записей:", "  со слишком длинной строкой: 5"};
        // 11 takes the form of 5 although it ends in 1. A rule that looked at the last digit alone
        // would fail here, while 21 and 101 do follow it.
        QTest::newRow("ru 11")
            << 4 << 11
            << QStringList{"Импортировано: 11 операций, 21 счёт и 22 категории.",
                           "11 переводов, вторая часть которых отстоит более чем на 4 дня, добавлены дважды.",
                           "Пропущено 11 записей:", "  со слишком длинной строкой: 11"};
        QTest::newRow("ru 21") << 4 << 21
                               << QStringList{
                                      "Импортировано: 21 операция, 22 счёта и 25 категорий.",
                                      "21 перевод, вторая часть которого отстоит более чем на 4 дня, добавлен дважды.",
                                      "Пропущена 21 запись:", "  со слишком длинной строкой: 21"};
        QTest::newRow("ru 22") << 4 << 22
                               << QStringList{
                                      "Импортировано: 22 операции, 25 счетов и 101 категория.",
                                      "22 перевода, вторая часть которых отстоит более чем на 4 дня, добавлены дважды.",
                                      "Пропущены 22 записи:", "  со слишком длинной строкой: 22"};
        QTest::newRow("ru 25")
            << 4 << 25
            << QStringList{"Импортировано: 25 операций, 101 счёт и 0 категорий.",
                           "25 переводов, вторая часть которых отстоит более чем на 4 дня, добавлены дважды.",
                           "Пропущено 25 записей:", "  со слишком длинной строкой: 25"};
        QTest::newRow("ru 101")
            << 4 << 101
            << QStringList{"Импортировано: 101 операция, 0 счетов и 1 категория.",
                           "101 перевод, вторая часть которого отстоит более чем на 4 дня, добавлен дважды.",
                           "Пропущена 101 запись:", "  со слишком длинной строкой: 101"};
    }
    // Works in two parts. A small report with varying counts is compared word for word with the
    // table; a second one with every field set only has to yield the right number of lines, each
    // complete, so that the table need not spell out all texts in five languages.
    void closingMessageTextsInEveryLanguage()
    {
        QFETCH(int, language);
        QFETCH(int, n);
        QFETCH(QStringList, expected);
        // The language files are expected in the folder Lang beside the test program. Loading one
        // directly changes the texts for the whole program until cleanup sets English again.
        QVERIFY(g_resources.Load(QCoreApplication::applicationDirPath() + QStringLiteral("/Lang/") +
                                 CLanguageResources::FileName(language)));
        const int counts[] = {0, 1, 2, 5, 11, 21, 22, 25, 101};
        // Finds the place of n in the row of counts. Each n in the table above has to occur in
        // this array, because a value not found would quietly borrow the counts of another place.
        const auto at = std::find(std::begin(counts), std::end(counts), n) - std::begin(counts);
        CImportReport counted;
        counted.nTransactions = n;
        // Wraps round at the end by the remainder: for 101, at place 8, the accounts are 0 and the
        // categories 1.
        counted.nAccounts = counts[(at + 1) % std::size(counts)];
        counted.nCategories = counts[(at + 2) % std::size(counts)];
        counted.nFarLegs = n;
        counted.skipped[CImportReport::LineTooLong] = n;
        // The message is compared as a complete list of lines, so a line too many fails the test
        // as well as a wrong word.
        QCOMPARE(counted.Message().split(u'\n'), expected);

        // Every line the message can have, each count n.
        if (n == 0)
            return;
        // Sets the fields so that each optional line of the message appears at once. A new kind of
        // line has to be set here and added to the sum below, or its text goes untested.
        CImportReport report;
        report.nTransactions = n;
        report.nAccounts = n;
        report.strNewAccountCurrency = QStringLiteral("EUR");
        report.nAccountsWithoutCurrency = n;
        report.nBudgets = n;
        report.nSplitRemainders = n;
        report.nAgainstKind = n;
        report.nKnownTransfers = n;
        report.nUnratedConversions = n;
        report.nAlreadyThere = n;
        report.nBroughtAgain = n;
        report.nRateDifferences = n;
        report.nUnratedFromTarget = n;
        report.nFarLegs = n;
        report.nUnpairedLegs = n;
        report.unpairedQuoted << QStringLiteral("leg");
        // The dates contribute two lines: that they contradict each other, with the votes for both
        // orders, and which order was taken.
        report.bDatesDisagree = true;
        report.bDatesReadDayFirst = true;
        report.nDayFirstVotes = n;
        report.nMonthFirstVotes = n;
        report.nDateOrderTaken = 1;
        // Skips n records for every reason, so each reason gets its line. There are more records
        // than the message quotes, and the number of quoted ones stays at kQuotedLines.
        for (int reason = 0; reason < CImportReport::ReasonCount; ++reason)
            for (int i = 0; i < n; ++i)
                report.Skip(CImportReport::Reason(reason), QStringLiteral("line"));
        const QStringList lines = report.Message().split(u'\n');
        // The counts, budgets and currency, ten counts and the quoted leg,
        // the dates' two lines, the skipped records' count, a line per
        // reason, and the quoted records under their heading.
        QCOMPARE(lines.size(), 3 + 11 + 2 + 1 + CImportReport::ReasonCount + 1 + CImportReport::kQuotedLines);
        // A "%" left in a line is a placeholder that nothing was put into, and an empty line is a
        // text missing from the language file.
        for (const QString& line : lines)
            QVERIFY2(!line.trimmed().isEmpty() && !line.contains(u'%') && !line.contains(u'|'), qPrintable(line));
        // This text depends on a count too, but belongs to a question and not to the message, so
        // it is fetched by its numbers and tested for the same faults.
        const QString question = g_resources.GetDialogCount(277, 2166, n);
        QVERIFY2(question.contains(QString::number(n)) && !question.contains(u'%') && !question.contains(u'|'),
                 qPrintable(question));
        // The texts the message above does not show.
        for (const int id : {2136, 2137})
            QVERIFY2(!g_resources.GetDialogText(277, id).isEmpty(), qPrintable(QString::number(id)));
        // These texts are fetched unfilled, so here the placeholder has to be present: a
        // translation without it would swallow the value meant for it.
        QVERIFY(g_resources.GetDialogText(277, 2164).contains(QStringLiteral("%2")));
        QVERIFY(g_resources.GetDialogText(312, 2009).contains(QStringLiteral("%1")));
        QVERIFY(!g_resources.GetDialogText(312, 2010).isEmpty());
    }

    // The CSV reader counts what it leaves out in the same way, and holds
    // names and amounts to the same bounds.
    void csvSkipsAreCounted()
    {
        // One file with a category too deep and nine rows, of which only the first is good. The
        // counts at the end add up to nine, the bad category and the eight other rows, so each is
        // counted once.
        NewProject();
        const QByteArray header = "#,Date,Time,Title,Type,Account,Target Account,Category,Amount,Currency,Approved,Notes\n";
        const QByteArray file =
            "Categories\nName,Type\nA:B:C,Expense\nFood,Expense\n\nAccounts\nName,Number,Type,Currency,Bank Name,Notes\n"
            "\"  Giro  \",\"#\",\"Bank\",\"EUR\",\"\",\"\"\n\nTransactions\nAccount:,\"Giro\"\n" + header +
            "1,\"11/05/2024\",\"09:00\"," + QByteArray(80, 't') + ",Expense,\"Giro\",-,\"Food\",\"-3.00\",EUR,+,\"\"\n"
            "2,\"someday\",\"09:00\",X,Expense,\"Giro\",-,\"Food\",\"-3.00\",EUR,+,\"\"\n"
            "3,\"11/06/2024\",\"09:00\",X,Expense,\"Giro\",-,\"Food\",\"abc\",EUR,+,\"\"\n"
            "4,\"11/07/2024\",\"09:00\",X,Expense,\"Giro\",-,\"Food\",\"1e308\",EUR,+,\"\"\n"
            "5,\"11/08/2024\",\"09:00\",X,Expense,\"Giro\",-,\"Food\",\"" + QByteArray(400, '9') + "\",EUR,+,\"\"\n"
            "6,\"11/09/2024\",\"09:00\",X,Expense,\"Giro\",-,\"X:Y:Z\",\"-1.00\",EUR,+,\"\"\n"
            "7,\"11/10/2024\",\"09:00\",X,Transfer,\"Giro\",\"Nowhere\",\"-\",\"-1.00\",EUR,+,\"\"\n"
            "8,\"03/01/2019\",\"09:00\",X,Expense,\"Giro\",-,\"Food\",\"-1.00\",EUR,+,\"\"\n"
            "Account:,\"Missing\"\n" + header +
            "9,\"11/05/2024\",\"09:00\",X,Expense,\"Missing\",-,\"Food\",\"-3.00\",EUR,+,\"\"\n";
        const CImportReport report = Import(file, false);
        // The account was written with blanks around its name and is found as Giro, and the title
        // of 80 letters is cut to 60. The time is shown as a number, so 09:00 becomes 900.
        QCOMPARE(m_pProject->Transactions(),
                 QStringList({"20241105 900|" + QString(60, u't') + "|1|Giro|-|Food|3.00|+|"}));
        QCOMPARE(report.nTransactions, 1);
        QCOMPARE(report.nAccounts, 1);
        QCOMPARE(report.nCategories, 1);
        // The category list gives one of the two, the row with X:Y:Z the other. That row is left
        // out altogether, not brought in without a category.
        QCOMPARE(report.skipped[CImportReport::CategoryTooDeep], 2);
        QCOMPARE(report.skipped[CImportReport::UnreadableDate], 1);
        // The word "abc" and the amount with an exponent. As in QIF, 1e308 is no amount, while the
        // 400 digits of the next row are one beyond the bound.
        QCOMPARE(report.skipped[CImportReport::NoAmount], 2);
        QCOMPARE(report.skipped[CImportReport::AmountOutOfBounds], 1);
        // A transfer to Nowhere, and the row in the block of Missing. The accounts of a CSV file
        // come from its Accounts section, so a name that is absent there is not made into one.
        QCOMPARE(report.skipped[CImportReport::UnknownAccount], 2);
        QCOMPARE(report.skipped[CImportReport::OutsidePeriod], 1);
    }

    // A date with a run of more digits than any number holds, in each of
    // its three places: the row is skipped as a date the reader cannot
    // read, and the file's other dates still decide their order.
    void csvDatesOfEndlessDigitsAreSkipped_data()
    {
        // Eleven digits go beyond a 32-bit number, forty beyond a 64-bit one. Each part of the
        // date is tried, because a part that overflowed might otherwise turn into a small and
        // believable number.
        QTest::addColumn<QByteArray>("date");
        QTest::newRow("the year") << QByteArray("01/20/12345678901");
        QTest::newRow("the month") << QByteArray("12345678901/20/2024");
        QTest::newRow("the day") << QByteArray("01/12345678901/2024");
        QTest::newRow("forty digits") << QByteArray("01/20/" + QByteArray(40, '9'));
    }
    void csvDatesOfEndlessDigitsAreSkipped()
    {
        // Two rows, the bad date first. The second, 11/25/2024, can only be read with the month
        // first, so it has to settle the order although the row before it was of no use.
        QFETCH(QByteArray, date);
        NewProject();
        const QByteArray file =
            "Accounts\nName,Number,Type,Currency,Bank Name,Notes\n"
            "\"Cash\",\"#\",\"Cash\",\"EUR\",\"\",\"\"\n\nTransactions\nAccount:,\"Cash\"\n"
            "#,Date,Time,Title,Type,Account,Target Account,Category,Amount,Currency,Approved,Notes\n"
            "1,\"" +
            date +
            "\",\"09:00\",X,Expense,\"Cash\",-,\"-\",\"-3.00\",EUR,+,\"\"\n"
            "2,\"11/25/2024\",\"09:00\",Y,Expense,\"Cash\",-,\"-\",\"-4.00\",EUR,+,\"\"\n";
        const CImportReport report = Import(file, false);
        QCOMPARE(report.skipped[CImportReport::UnreadableDate], 1);
        QCOMPARE(report.nTransactions, 1);
        // value(0) gives an empty string for an empty list where at(0) would stop the program, so
        // a missing transaction is reported as a difference.
        QCOMPARE(m_pProject->Transactions().value(0).left(8), QStringLiteral("20241125"));
    }

    // A section under a title in no language the reader knows, and a type
    // word it does not know: their records are skipped and counted, and the
    // closing message says so. A category line of a name alone is no
    // title: it reads as an income category with its months missing (0).
    void csvUnknownSectionsAndWordsAreCounted()
    {
        // Two rows stand under the title "Transakcje" and two records use the type word "Wydatek".
        // That makes four skipped, while rows under a known title with known words come in beside
        // them.
        NewProject();
        const QByteArray header =
            "#,Date,Time,Title,Type,Account,Target Account,Category,Amount,Currency,Approved,Notes\n";
        const QByteArray file =
            "Categories\nName,Type,Jan,Feb,Mar,Apr,May,Jun,Jul,Aug,Sep,Oct,Nov,Dec\n"
            "Food,Expense,-,-,-,-,-,-,-,-,-,-,-,-\nSnacks\nDrinks,Wydatek,-,-,-,-,-,-,-,-,-,-,-,-\n\n"
            "Accounts\nName,Number,Type,Currency,Bank Name,Notes\n\"Giro\",\"#\",\"Bank\",\"EUR\",\"\",\"\"\n\n"
            "Transakcje\nKonto:,\"Giro\"\n" +
            header +
            "1,\"11/05/2024\",\"09:00\",A,Expense,\"Giro\",-,\"Food\",\"-3.00\",EUR,+,\"\"\n"
            "2,\"11/06/2024\",\"09:00\",B,Expense,\"Giro\",-,\"Food\",\"-4.00\",EUR,+,\"\"\n"
            "Transactions\nAccount:,\"Giro\"\n" +
            header +
            "3,\"11/07/2024\",\"09:00\",C,Expense,\"Giro\",-,\"Food\",\"-5.00\",EUR,+,\"\"\n"
            "4,\"11/08/2024\",\"09:00\",D,Wydatek,\"Giro\",-,\"Food\",\"-6.00\",EUR,+,\"\"\n";
        const CImportReport report = Import(file, false);
        // Snacks has neither a type nor months and is still taken, as an income category with
        // twelve zeros. Drinks has a type word nobody can interpret and is left out: a guess could
        // give it the wrong kind.
        QCOMPARE(m_pProject->Categories(),
                 QStringList({"Food|1|0|", "Snacks|0|2|" + QStringList(12, QStringLiteral("0.00")).join(u' ')}));
        QCOMPARE(m_pProject->Transactions(), QStringList({"20241107 900|C|1|Giro|-|Food|5.00|+|"}));
        // The two rows with data count. The line "Konto:" and the column header under the unknown
        // title are no records and are not counted.
        QCOMPARE(report.skipped[CImportReport::UnknownSection], 2);
        QCOMPARE(report.skipped[CImportReport::UnknownWord], 2);
        QCOMPARE(report.SkippedCount(), 4);
        const QString message = report.Message();
        QVERIFY2(message.contains(QStringLiteral("2 in a section that is not recognised")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("2 with a type word that is not recognised")), qPrintable(message));
        // The fields are quoted after the split, joined by commas and without their quotation
        // marks.
        QVERIFY2(message.contains(QStringLiteral("1,11/05/2024,09:00,A,Expense")), qPrintable(message));
    }

    // An account name past the bound is cut when the account is made, and
    // the rows of its block and the transfers that name it find it by the
    // same cut name: in a file written by hand and in our own export.
    void csvAccountNamesPastTheBound_data()
    {
        // The shorter name is one past the bound of 60, the closest case. The longer one goes
        // through our own writer, which puts it in the file at full length.
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("ownExport");
        QTest::newRow("61 characters, by hand") << 61 << false;
        QTest::newRow("70 characters, our export") << 70 << true;
    }
    void csvAccountNamesPastTheBound()
    {
        QFETCH(int, length);
        QFETCH(bool, ownExport);
        // The name ends in other letters than it begins with, so the cut is visible: of 61
        // characters, 59 "L" and "ng", the cut name keeps 59 "L" and "n".
        const QString name = QString(length - 2, u'L') + QStringLiteral("ng");
        QByteArray file;
        if (ownExport) {
            CProjectDoc& source = NewProject();
            source.AddAccount(name, CAccount::Bank);
            source.AddAccount(QStringLiteral("Cash"), CAccount::Cash);
            source.AddCategory(QStringLiteral("Food"), CCategory::Expense);
            for (int day = 1; day <= 3; ++day)
                source.AddTransaction(day, CTime(2024, 11, day, 9, 0, 0), QStringLiteral("Row %1").arg(day),
                                      CTransaction::Expense, name, QStringLiteral("Food"), QString(), day, true,
                                      QString());
            source.AddTransaction(4, CTime(2024, 11, 4, 9, 0, 0), QStringLiteral("Move"), CTransaction::Transfer,
                                  QStringLiteral("Cash"), QString(), name, 4, true, QString());
            // Makes sure that the project to be exported really holds the long name. If it were
            // cut on the way in, the export would contain nothing to test.
            QCOMPARE(source.Doc().m_accounts.front().m_strName.size(), length);
            file = CCsvWriter(source.ExportOptions()).Write();
        } else {
            const QByteArray quoted = "\"" + name.toUtf8() + "\"";
            const QByteArray header =
                "#,Date,Time,Title,Type,Account,Target Account,Category,Amount,Currency,Approved,Notes\n";
            file = "Categories\nName,Type\nFood,Expense\n\nAccounts\nName,Number,Type,Currency,Bank Name,Notes\n" +
                   quoted +
                   ",\"#\",\"Bank\",\"EUR\",\"\",\"\"\n\"Cash\",\"#\",\"Cash\",\"EUR\",\"\",\"\"\n\n"
                   "Transactions\nAccount:," +
                   quoted + "\n" + header;
            for (int day = 1; day <= 3; ++day)
                file += QByteArray::number(day) + ",\"11/0" + QByteArray::number(day) + "/2024\",\"09:00\",Row " +
                        QByteArray::number(day) + ",Expense," + quoted + ",-,\"Food\",\"-" + QByteArray::number(day) +
                        ".00\",EUR,+,\"\"\n";
            file += "Account:,\"Cash\"\n" + header + "4,\"11/04/2024\",\"09:00\",Move,Transfer,\"Cash\"," + quoted +
                    ",\"-\",\"-4.00\",EUR,+,\"\"\n";
        }
        // The import goes into a new project. This ends the one that was exported, so from here on
        // only the bytes in file are used.
        NewProject();
        const CImportReport report = Import(file, false);
        const QString cut = name.left(60);
        QCOMPARE(m_pProject->Accounts().front().section(u'|', 0, 0), cut);
        // The rows of the block name the long account as their own, and the transfer from Cash
        // names it as its target. Both have to be cut in the same way, or they would look for an
        // account that does not exist.
        QCOMPARE(m_pProject->Transactions(), QStringList({"20241101 900|Row 1|1|" + cut + "|-|Food|1.00|+|",
                                                          "20241102 900|Row 2|1|" + cut + "|-|Food|2.00|+|",
                                                          "20241103 900|Row 3|1|" + cut + "|-|Food|3.00|+|",
                                                          "20241104 900|Move|2|Cash|" + cut + "|-|4.00|+|"}));
        QCOMPARE(report.SkippedCount(), 0);
    }

    // A file's account and category names with a tab in them: the project
    // keeps them on one line, and the file's rows and a second import of
    // the same file find them by the names the file gives, as they find
    // the names written with a blank.
    void namesWithTabsFindWhatWasMadeOfThem()
    {
        // Added up over all four imports. Rows left out because they are already in the project
        // are no skipped rows, so this has to stay at 0.
        int skipped = 0;
        // Writes a file whose account and category have the given gap in their names, imports it
        // twice into one project and returns all that the project then holds. The two results can
        // be compared whole, the one with blanks serving as the model.
        const auto importTwice = [&](const QByteArray& gap) -> QStringList {
            const QByteArray header =
                "#,Date,Time,Title,Type,Account,Target Account,Category,Amount,Currency,Approved,Notes\n";
            const QByteArray account = "\"Cash" + gap + "box\"";
            const QByteArray category = "\"Food" + gap + "stuff\"";
            QByteArray file = "Categories\nName,Type\n" + category + ",Expense\n\nAccounts\n"
                              "Name,Number,Type,Currency,Bank Name,Notes\n" + account +
                              ",\"#\",\"Cash\",\"EUR\",\"\",\"\"\n\nTransactions\nAccount:," + account + "\n" + header;
            for (int day = 1; day <= 2; ++day)
                file += QByteArray::number(day) + ",\"11/0" + QByteArray::number(day) + "/2024\",\"09:00\",Row " +
                        QByteArray::number(day) + ",Expense," + account + ",-," + category + ",\"-" +
                        QByteArray::number(day) + ".00\",EUR,+,\"\"\n";
            NewProject();
            for (int round = 1; round <= 2; ++round)
                skipped += Import(file, false).SkippedCount();
            return m_pProject->Accounts() + m_pProject->Categories() + m_pProject->Transactions();
        };
        // The second import's rows are the first's again: left out.
        const QStringList blank = importTwice(" ");
        // Two transactions and not four: the second import found the account and the rows of the
        // first.
        QCOMPARE(blank.filter(QStringLiteral("|Cash box|-|Food stuff|")).size(), 2);
        // If the tab stayed in the stored name, or if the second search used the name with the
        // tab, there would be a second account or repeated rows, and the lists would differ.
        QCOMPARE(importTwice("\t"), blank);
        QCOMPARE(skipped, 0);
    }

    // Control characters in names are blanked by both writers, so no name
    // can end a field, a line or a record early: the file is the one the
    // same names with blanks make. (Descriptions have cleaning of their
    // own.)
    void controlCharactersInNamesAreBlanked_data()
    {
        // Nine characters in two formats, 18 rows. Beside tab and line ends there are the
        // next-line character and the Unicode line and paragraph separators, which many programs
        // also take for the end of a line.
        QTest::addColumn<bool>("qif");
        QTest::addColumn<QString>("control");
        const std::pair<const char*, QChar> controls[] = {
            {"SOH", QChar(0x01)}, {"TAB", QChar(0x09)},  {"LF", QChar(0x0a)},
            {"CR", QChar(0x0d)},  {"ESC", QChar(0x1b)},  {"DEL", QChar(0x7f)},
            {"NEL", QChar(0x85)}, {"LS", QChar(0x2028)}, {"PS", QChar(0x2029)}};
        for (const auto& [label, c] : controls) {
            QTest::addRow("csv, %s", label) << false << QString(c);
            QTest::addRow("qif, %s", label) << true << QString(c);
        }
    }
    void controlCharactersInNamesAreBlanked()
    {
        QFETCH(bool, qif);
        QFETCH(QString, control);
        // Builds the same project with the given character in account, number, bank, category and
        // title and returns the written file. Each call replaces the project before, which does no
        // harm, as only the bytes are kept.
        const auto write = [&](const QString& gap) {
            // The project keeps its names as they are stored (one line
            // each), so the transactions find the account and category by
            // those.
            const auto stored = [&](const char* first, const char* second) {
                return StoredText::OneLine(QLatin1String(first) + gap + QLatin1String(second));
            };
            CProjectDoc& source = NewProject();
            source.AddAccount(QStringLiteral("Cash") + gap + QStringLiteral("box"), CAccount::Cash, u'1' + gap + u'2',
                              QStringLiteral("First") + gap + QStringLiteral("Bank"));
            source.AddAccount(QStringLiteral("Other") + gap + QStringLiteral("one"), CAccount::Bank);
            source.AddCategory(QStringLiteral("Food") + gap + QStringLiteral("stuff"), CCategory::Expense);
            source.AddTransaction(1, CTime(2024, 11, 20, 12, 0, 0), QStringLiteral("Pay") + gap + QStringLiteral("day"),
                                  CTransaction::Expense, stored("Cash", "box"), stored("Food", "stuff"), QString(),
                                  12.34, false, QStringLiteral("a b"));
            source.AddTransaction(2, CTime(2024, 11, 21, 12, 0, 0), QStringLiteral("Move"), CTransaction::Transfer,
                                  stored("Cash", "box"), QString(), stored("Other", "one"), 5, true, QString());
            const CExportOptions options = source.ExportOptions();
            return qif ? CQifWriter(options).Write() : CCsvWriter(options).Write();
        };
        const QByteArray blanked = write(QStringLiteral(" "));
        // The file with the control character has to equal the file with blanks byte for byte.
        // This catches a character that was dropped as well as one that was let through.
        QCOMPARE(write(control), blanked);
        // A line feed ends the lines of the file itself, so it cannot be looked for. The file is
        // decoded before the search because the characters from 0x80 on take more than one byte in
        // UTF-8.
        if (control != QLatin1String("\n"))
            QVERIFY(!QString::fromUtf8(blanked).contains(control));
    }

    // A file that brings nothing says so, changes nothing, and the document
    // neither recomputes nor saves.
    void fileThatBringsNothingChangesNothing_data()
    {
        // Files of quite different kinds, among them a text with a line "^", the sign that closes
        // a QIF record. All of them must lead to the same message.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QByteArray noise;
        // A sequence that is the same in each run. The factor is odd, so any 256 bytes in a row
        // hold each value once, line ends and control characters included.
        for (int i = 0; i < 4096; ++i)
            noise += char((i * 7919 + 13) % 256);
        QTest::newRow("random bytes") << noise << "noise.qif";
        QTest::newRow("a picture") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 20) << "picture.qif";
        QTest::newRow("empty") << QByteArray() << "empty.qif";
        QTest::newRow("text") << QByteArray("Dear reader,\nthis is a letter.\n^\n") << "letter.csv";
        // The account record is taken out, since the account it names would otherwise be made and
        // the file would have brought something. The remaining record has no account, so the
        // import asks, and the test answers below.
        QTest::newRow("only skipped records") << BankFile("D99/99/99\nT1\n^\n").replace("!Account\nNChecking\nTBank\n^\n", "")
                                               << "skipped.qif";
    }
    // Goes through the dialog and not through Import, since here the path from the file to the
    // message box matters. The project is filled first, so that a change to what was there would
    // be seen.
    void fileThatBringsNothingChangesNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        CProjectDoc& project = NewProject();
        project.BuildFixture();
        m_choice.strAnswer = QStringLiteral("Cash");
        const QStringList before = project.Transactions() + project.Accounts() + project.Categories();
        const QString path = QDir(m_files.path()).filePath(name);
        QVERIFY(WriteText(path, bytes));
        CTovrinDoc& doc = project.Doc();
        CDlgImport dialog(&g_language, &g_utilFuncs);
        TieImportDialog(dialog, doc);
        // The dialog sets up its fields here, so the path goes in afterwards; otherwise the setup
        // could overwrite it.
        dialog.OnInitDialog();
        dialog.PathEdit()->setText(path);
        dialog.OnImportOk();
        QVERIFY(!dialog.m_bImported);
        QCOMPARE(project.Transactions() + project.Accounts() + project.Categories(), before);
        // One message and no more: the closing one. An error and then a summary would already be
        // two.
        QCOMPARE(m_pEnv->messages.shown.size(), 1);
        QVERIFY2(m_pEnv->messages.shown.front().text.startsWith(
                     QStringLiteral("The file holds nothing that could be imported.")),
                 qPrintable(m_pEnv->messages.shown.front().text));
    }

    // A file that brings something shows what it brought, and the
    // document recomputes and saves.
    void importShowsWhatItBrought()
    {
        // The counterpart to the test above, with the same steps in the dialog and a file that
        // does bring records. The flag m_bImported tells the two cases apart.
        CProjectDoc& project = NewProject();
        const QString path = QDir(m_files.path()).filePath(QStringLiteral("bank.qif"));
        QVERIFY(WriteText(path, Peer("bank.qif")));
        CTovrinDoc& doc = project.Doc();
        CDlgImport dialog(&g_language, &g_utilFuncs);
        TieImportDialog(dialog, doc);
        dialog.OnInitDialog();
        dialog.PathEdit()->setText(path);
        dialog.OnImportOk();
        QVERIFY(dialog.m_bImported);
        QCOMPARE(m_pEnv->messages.shown.size(), 1);
        // Three categories, although only two have transactions: Food, Housing and Housing : Rent.
        // The parent made for a subcategory counts as one of its own.
        QVERIFY2(m_pEnv->messages.shown.front().text.startsWith(
                     QStringLiteral("Imported 7 transactions, 2 accounts and 3 categories.")),
                 qPrintable(m_pEnv->messages.shown.front().text));
    }

    // A name holding line breaks and "^" cannot break the QIF record.
    void controlCharactersNeverReachAQifLine()
    {
        // Declared outside the block below, since the bytes are all that may survive it: the
        // reference to the source project is invalid as soon as NewProject is called again.
        QByteArray bytes;
        {
            // The title is built to look like the end of a record followed by a new one, with a
            // date and an amount. Written as it is, it would come back as a second transaction of
            // -999.
            CProjectDoc& source = NewProject();
            source.AddAccount(QStringLiteral("Cash\n^"), CAccount::Cash);
            source.AddCategory(QStringLiteral("Food\n^"), CCategory::Expense);
            // The account and the category keep their names on one line.
            source.AddTransaction(1, CTime(2024, 11, 20, 12, 0, 0), QStringLiteral("\n^\nD11/21/2024\nT-999"),
                                  CTransaction::Expense, QStringLiteral("Cash ^"), QStringLiteral("Food ^"),
                                  QString(), 12.34, false, QStringLiteral("a\tb\x01" "c"));
            bytes = CQifWriter(source.ExportOptions()).Write();
        }
        // In QIF a line that begins with "^" closes the record. Such a line may consist of that
        // sign alone; anything after it would mean that part of a name has slipped to the start of
        // a line.
        for (const QByteArray& line : bytes.split('\n'))
            QVERIFY2(line == "^" || !line.startsWith('^'), line.constData());
        NewProject();
        Import(bytes);
        const QStringList transactions = m_pProject->Transactions();
        QCOMPARE(transactions.size(), 1);
        // The whole title has come back on one line. Its line breaks are blanks now, the first of
        // them trimmed away, and tab and control character in the notes have become blanks too.
        QCOMPARE(transactions.front(), QStringLiteral("20241120 1200|^ D11/21/2024 T-999|1|Cash ^|-|Food ^|12.34|-|a b c"));
    }

private:
    // Takes the amount out of a line of the listing, field 6 when counted from 0. The listing
    // writes amounts without a sign; whether money came or went is told by the type in field 2.
    static double t_amount(const QString& line) { return line.split(u'|').at(6).toDouble(); }
};

// Makes an application object before the tests run, which the import dialog and applicationDirPath
// need. The class is defined in this source file, so the code that moc generates for it is
// included at the end.
QTEST_MAIN(tst_ImportFiles)
#include "tst_ImportFiles.moc"
