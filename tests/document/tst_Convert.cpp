// Converting project files of earlier versions into current projects: what
// each version's file becomes in the database and the document's lists, the
// password prompt, and what a refused, cancelled or failed conversion leaves
// behind.

#include "DocumentTestTools.h"
#include "OlderArchiveWriter.h"

#include "core/CLanguage.h"
#include "core/CUtilFuncs.h"
#include "document/CProjectPassword.h"
#include "model/CProject.h"
#include "platform/CZipArchive.h"

#include <QDeadlineTimer>

using namespace DocumentTest;
using namespace OlderFixture;

namespace {

// The password "secret" under the older files' salt, in its two stored
// forms: the check made from its password digest, and the one made from the
// typed text itself.
const QString kCheckOfDigest = "1c23fb9f5b0941357b1776b1e01eb097";
const QString kCheckOfTyped = "1f00a7b1e0359b69467a201b8f3ad017";

// Compared in full with the text shown after each refused answer, so a change of that wording in
// the program has to be made here as well.
const QString kWrongPassword = "The password you entered was incorrect. Please try again.";

// Answers the password prompt with the scripted texts in turn; an empty
// script, or the text "<cancel>", cancels.
class CPasswordFactory : public CDialogFactory
{
public:
    // Records the request before deciding on an answer, so that a cancelled prompt is counted too.
    // The tests read requests both for the number of prompts and for the hint and file path each
    // prompt carried.
    CGetPasswordResult RunGetPassword(const CGetPasswordRequest& request) override
    {
        requests << request;
        CGetPasswordResult result;
        result.nModalResult = IDCANCEL;
        // takeFirst needs a non-empty list. The early return also means that a prompt the test did
        // not script ends as a cancel.
        if (answers.isEmpty())
            return result;
        const QString typed = answers.takeFirst();
        if (typed == "<cancel>")
            return result;
        result.nModalResult = IDOK;
        result.strTyped = typed;
        // The result carries the password in both forms, as typed and as digest, because the check
        // stored in an older file may have been made from either of them.
        result.strDigest = CProjectPassword::PasswordDigest(typed);
        return result;
    }
    // Requests in the order they were made; index 0 is the first prompt.
    QList<CGetPasswordRequest> requests;
    // Consumed from the front, one entry for each prompt. A test sets it before it calls
    // LoadProject.
    QStringList answers;
};

// The value is derived from the day number, for example 50 for day 5, so days differ from one
// another even without transactions.
Day MakeDay(int day, std::vector<Transaction> transactions = {}, const QString& note = QString())
{
    Day d;
    d.day = day;
    d.value = day * 10;
    d.note = note;
    d.transactions = std::move(transactions);
    return d;
}

// The description is derived from the name ("Pay" gives "Pay note"), which lets a test recognise
// it again in the database. The target account is not set here; a transfer has to fill it in
// afterwards.
Transaction MakeTransaction(int id, const QString& name, int type, double amount, int account, int category, int hour,
                            int minute, int second)
{
    Transaction t;
    t.id = id, t.name = name, t.type = type, t.amount = amount, t.accountId = account, t.categoryId = category;
    t.hour = hour, t.minute = minute, t.second = second;
    t.description = name + " note";
    t.checked = true;
    return t;
}

// The project every conversion test starts from: January and February 2009,
// two accounts (one with an unknown currency), a category tree and
// transactions that exercise ids, times, amounts and unknown references.
Project SampleProject(int minor, const QString& passwordText = QString())
{
    Project p;
    // The marker carries the version: minor 3 gives "[ZQF-3.3]". The refusal tests overwrite it
    // after this function has returned.
    p.marker = QString("[ZQF-3.%1]").arg(minor);
    // passwordText is the stored check, not the password a user types. An empty one makes a
    // project without a password, for which no prompt may appear.
    p.passwordFlag = passwordText.isEmpty() ? 0 : 1;
    p.passwordText = passwordText;
    p.hint = "the usual one";
    p.name = "Name inside the file";
    p.startDay = 1, p.startMonth = 1, p.startYear = 2009;
    p.finishDay = 28, p.finishMonth = 2, p.finishYear = 2009;
    p.baseCode = "EUR";
    // 48 is also the number under which the rate store test sets and reads the rate of EUR.
    p.currencies = {{"EUR", "Euro", "E", 48}, {"USD", "U.S. Dollar", "$", 144}};

    Category salary;
    salary.id = 1, salary.name = "Salary", salary.type = 0;
    Category car;
    car.id = 2, car.name = "Car", car.type = 1, car.budgetMode = 1, car.budgets = {150.0};
    Category fuel;
    fuel.id = 3, fuel.name = "Fuel", fuel.type = 0; // takes its category's type
    // This budget of 40 is the limit named by the overruns below, which the 45.5 of "Fuel stop"
    // exceeds.
    fuel.budgetMode = 1, fuel.budgets = {40.0};
    Category repairs;
    repairs.id = 4, repairs.name = "Repairs", repairs.type = 1;
    // The lists take copies, so fuel and repairs must be complete before they go into car, and car
    // before it goes into the project.
    car.subcategories = {fuel, repairs};
    p.categories = {salary, car};

    Account cash;
    // The negative opening balance is on purpose: it has to become an expense of 250.5, while the
    // positive one of the bank account becomes an income of 1000.
    cash.id = 1, cash.name = "Cash", cash.description = "Wallet", cash.opening = -250.5, cash.type = 2;
    cash.currencyCode = "USD";
    Account bank;
    bank.id = 2, bank.name = "Bank", bank.opening = 1000.0, bank.shown = false, bank.type = 1;
    // "XYZ" is not among the project's currencies, so this account has to end up with the base
    // currency, EUR.
    bank.number = "DE12", bank.bankName = "Sparkasse", bank.currencyCode = "XYZ";
    p.accounts = {cash, bank};

    Month january;
    january.month = 1, january.year = 2009, january.dayCount = 31, january.name = "January";
    // One entry for each day in order, so the index is the day number minus one. The assignments
    // below and in the tests rely on that.
    for (int day = 1; day <= 31; ++day)
        january.days.push_back(MakeDay(day));
    // Index 4 is 5 January. "Fuel stop" has a negative amount and 50 seconds, "Pay" has no usable
    // id (0), and "Lost account" names account 99, which the project does not have.
    january.days[4] = MakeDay(5,
                              {MakeTransaction(7, "Fuel stop", 1, -45.5, 1, 3, 14, 35, 50),
                               MakeTransaction(0, "Pay", 0, 2000.0, 2, 1, 9, 0, 0),
                               MakeTransaction(11, "Lost account", 1, 5.0, 99, 4, 10, 0, 0)},
                              "Service");
    Month february;
    february.month = 2, february.year = 2009, february.dayCount = 28, february.name = "February";
    for (int day = 1; day <= 28; ++day)
        february.days.push_back(MakeDay(day));
    // A transfer has no category, hence -1. It leads from the bank (2) to the cash account (1),
    // whose id is set on the next line.
    Transaction transfer = MakeTransaction(9, "To wallet", 2, 100.0, 2, -1, 8, 15, 0);
    transfer.targetAccountId = 1;
    // Id 7 is already taken by "Fuel stop" in January, so this transaction needs a new one.
    // Category 55 does not exist; unlike an unknown account, that costs the transaction its
    // category but not its place in the project.
    february.days[1] = MakeDay(2, {transfer, MakeTransaction(7, "Second seven", 1, 12.0, 1, 4, 12, 0, 0),
                                   MakeTransaction(12, "Unknown category", 1, 3.0, 1, 55, 13, 0, 0)});
    p.months = {january, february};

    // Describes "Fuel stop" as it looks after the conversion, not as the file stores it: the
    // second is 0 instead of 50 and the amount 45.5 instead of -45.5.
    Overrun matching;
    matching.name = "Fuel stop", matching.type = 1, matching.year = 2009, matching.month = 1, matching.day = 5;
    matching.hour = 14, matching.minute = 35, matching.second = 0;
    matching.amount = 45.5, matching.accountId = 1, matching.categoryId = 3;
    matching.limit = 40.0, matching.spent = 45.5;
    // Differs from the matching overrun in the amount alone, 46.0 against 45.5. That is enough for
    // it to name no transaction, so it has to be dropped.
    Overrun unmatched = matching;
    unmatched.amount = 46.0;
    p.overruns = {matching, unmatched};

    Report builtIn;
    builtIn.id = 1, builtIn.name = "Their own", builtIn.owner = 0;
    // Type, range, owner and account choice are set to values other than those expected after the
    // conversion, so a test can tell that the fixed settings replaced them.
    Report march;
    march.id = 2, march.name = "March", march.owner = 2, march.reportType = 3, march.rangeType = 2;
    march.allAccounts = false, march.accountIds = {1};
    p.reports = {builtIn, march};
    return p;
}

// Hands the path back for direct use in an expression; an empty path means that writing failed.
QString WriteOlderFile(const QString& path, const QByteArray& data)
{
    return WriteText(path, data) ? path : QString();
}

// Reads the working database itself, so a test can compare it with the document's lists. The
// fields of a row are joined with "|", and an empty field leaves nothing between the bars: an
// account without number and bank gives "1|Cash|USD||".
QStringList Rows(CTovrinDoc& doc, const char* sql)
{
    QStringList rows;
    SQLite3Table table = doc.m_manager.GetDatabase().QueryTable(sql);
    for (int row = 0; row < table.RowCount(); ++row) {
        // FieldText reads from the selected row, so the row has to be chosen before its columns
        // are read.
        table.SelectRow(row);
        QStringList fields;
        for (int column = 0; column < table.ColumnCount(); ++column)
            fields << QString::fromUtf8(table.FieldText(column));
        rows << fields.join('|');
    }
    return rows;
}

// Every transaction of the month list: date, time, id, name, type, amount,
// account, target account and category ids.
QStringList TransactionsInMemory(CMonthList& months)
{
    // A missing account or target account is written as -1. Amounts use Qt's short number form, so
    // 2000.0 appears as "2000" here, whereas the database query returns "2000.0".
    QStringList rows;
    for (CMonth& month : months)
        for (CDay& day : month.m_days)
            for (CTransaction& t : day.m_transactions)
                rows << QString("%1-%2-%3 %4:%5:%6 #%7 %8 %9 %10 %11>%12 c%13")
                            .arg(day.GetDate().GetYear())
                            .arg(day.GetDate().GetMonth())
                            .arg(day.GetDate().GetDay())
                            .arg(t.GetTime().m_nHour)
                            .arg(t.GetTime().m_nMinute)
                            .arg(t.GetTime().m_nSecond)
                            .arg(t.m_nId)
                            .arg(t.m_strName)
                            .arg(t.m_nType)
                            .arg(t.GetAmount())
                            .arg(t.GetAccount() ? t.GetAccount()->m_nId : -1)
                            .arg(t.GetTargetAccount() ? t.GetTargetAccount()->m_nId : -1)
                            .arg(t.GetCategoryId());
    // The order is that of the text, not of time: "14:35:0" comes before "9:0:0" on the same day.
    // Expected lists must be written in this order.
    rows.sort();
    return rows;
}

// Reads the entry that names the project to open at the next start. Conversions are expected to
// set it, to leave it alone or to empty it, depending on how they end.
QString LastProject()
{
    return g_utilFuncs.RegReadString(true, CRegistryStore::ProductKey(), "1002");
}

// Writes the same key and value name that LastProject reads; the two must be changed together.
void SetLastProject(const QString& path)
{
    g_utilFuncs.RegWriteString(true, CRegistryStore::ProductKey(), "1002", path);
}

// Folders are left out, so a test that also cares about subfolders has to list them itself.
// Sorting makes two listings of the same folder comparable.
QStringList FilesIn(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files);
    names.sort();
    return names;
}

// Waits until the background saves the conversion started have ended.
bool WaitForSaves(CTovrinDoc& doc)
{
    // The limit of 20 seconds turns a save that hangs into a failed check instead of a test run
    // that does not end.
    QDeadlineTimer deadline(20000);
    while (doc.GetRunningSaves() > 0 && !deadline.hasExpired())
        QTest::qWait(5);
    // Lets events that were posted at the very end of a save be handled before the test looks at
    // the document or its files.
    QCoreApplication::processEvents();
    return doc.GetRunningSaves() == 0;
}

// Returns fewer bytes when the file is shorter than size, and none when it cannot be opened, so a
// comparison with an expected start fails in that case.
QByteArray FileStart(const QString& path, int size)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(size) : QByteArray();
}

} // namespace

// Qt Test calls init and cleanup around every test function and every data row, so no conversion
// sees the folders, answers or messages of another.
class tst_Convert : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void controlCharactersOfAnOlderFileBecomeBlanks();
    void eachVersionConvertsIntoACurrentProject_data();
    void eachVersionConvertsIntoACurrentProject();
    void wrongPasswordIsRefusedUntilTheRightOne();
    void cancelAtThePromptConvertsNothing();
    void refusedFileLeavesTheOpenProjectAsItWas_data();
    void refusedFileLeavesTheOpenProjectAsItWas();
    void projectOfTheSameNameIsNeverReplaced();
    void olderFileIsCopiedBeforeItsPlaceIsTaken();
    void failureMidwayLeavesNoProjectAndNoPath();
    void embeddedRateStoreBecomesTheProjectsStore();
    void transfersKeepTheirTargetAndLoseUnknownOnes();
    void startingWithAnOlderFileRemembersTheConvertedProject();

private:
    std::unique_ptr<CEnvironment> m_pEnv;
    // Registered with CDialogFactory by its plain address, so it has to live until cleanup has
    // taken the registration back.
    std::unique_ptr<CPasswordFactory> m_pFactory;
    // Lies beside the projects folder, so converting a file from here normally leads to a
    // different path. The test with a file in the projects folder itself covers the other case.
    QString m_strOlderFolder;
};

// The environment comes first because the folder for older files lies inside its directory. The
// last project is emptied so that a path found there later was put there by the test or by the
// conversion.
void tst_Convert::init()
{
    m_pEnv = std::make_unique<CEnvironment>();
    m_pFactory = std::make_unique<CPasswordFactory>();
    CDialogFactory::Register(m_pFactory.get());
    m_strOlderFolder = QDir(m_pEnv->dir.path()).filePath("older");
    QDir().mkpath(m_strOlderFolder);
    SetLastProject(QString());
}

// The registration is withdrawn before the factory is destroyed; otherwise CDialogFactory would be
// left with the address of a deleted object.
void tst_Convert::cleanup()
{
    CDialogFactory::Register(nullptr);
    m_pEnv.reset();
    m_pFactory.reset();
}

// Texts of an older file with control characters other than tab and line
// end (as its own imports stored them) come in as the program writes
// texts: each becomes a blank, in memory and in the database, and the
// converted project opens again. (The day notes of an older file live on
// its in-memory days only.)
void tst_Convert::controlCharactersOfAnOlderFileBecomeBlanks()
{
    Project older = SampleProject(3, QString());
    // Five control characters in a row, followed later by a tab. Each is replaced singly, so "Bus"
    // and "fare" end up five blanks apart, while the tab in a transaction's text or a note stays.
    const QString controls = QStringLiteral("Bus") + QChar(1) + QChar(11) + QChar(12) + QChar(27) + QChar(127) +
                             QStringLiteral("fare\tpaid");
    older.months[0].days[4].transactions[0].name = controls;
    older.months[0].days[4].transactions[0].description = controls;
    older.months[0].days[4].note = controls;
    older.accounts[0].name = controls;
    const QString olderPath = WriteOlderFile(QDir(m_strOlderFolder).filePath("Controls"), Write(older));
    QVERIFY(!olderPath.isEmpty());

    CTestDoc doc(m_pEnv->settings);
    QVERIFY(doc.LoadProject(olderPath));
    const QString blanked = QStringLiteral("Bus     fare\tpaid");
    const CDay* pDay = doc.GetDay(2009, 1, 5);
    QVERIFY(pDay);
    QCOMPARE(pDay->m_strNote, blanked);
    // Counts the transactions whose name and description were both blanked. The day also holds
    // "Pay", so the expected count of 1 shows that other texts were not affected.
    const auto named = [&blanked](const CDay& day) {
        return std::count_if(day.m_transactions.begin(), day.m_transactions.end(), [&](const CTransaction& t) {
            return t.m_strName == blanked && t.m_strDescription == blanked;
        });
    };
    QCOMPARE(named(*pDay), 1);
    // An account's name is one line: its tab is a blank too.
    QCOMPARE(doc.m_manager.FindAccountById(1, doc.m_accounts)->m_strName, QStringLiteral("Bus     fare paid"));
    QVERIFY(doc.SaveNow());

    // A second document reads the saved file, so these texts come from what was stored and not
    // from the lists the conversion filled. The day's note is not checked here because it is not
    // stored.
    CTestDoc reopened(m_pEnv->settings);
    QVERIFY2(reopened.OpenProjectFile(doc.GetProjectPath()), qPrintable(m_pEnv->messages.shown.value(0).text));
    QVERIFY(reopened.GetDay(2009, 1, 5));
    QCOMPARE(named(*reopened.GetDay(2009, 1, 5)), 1);
}

void tst_Convert::eachVersionConvertsIntoACurrentProject_data()
{
    QTest::addColumn<int>("minor");
    QTest::addColumn<QString>("check");
    // Four versions with three kinds of password check make twelve rows. An empty check stands for
    // a file without a password.
    for (int minor = 0; minor <= 3; ++minor) {
        QTest::addRow("3.%d without password", minor) << minor << QString();
        QTest::addRow("3.%d check of the digest", minor) << minor << kCheckOfDigest;
        QTest::addRow("3.%d check of the typed text", minor) << minor << kCheckOfTyped;
    }
}

void tst_Convert::eachVersionConvertsIntoACurrentProject()
{
    QFETCH(int, minor);
    QFETCH(QString, check);
    const QString olderPath =
        WriteOlderFile(QDir(m_strOlderFolder).filePath("Old Books"), Write(SampleProject(minor, check)));
    QVERIFY(!olderPath.isEmpty());
    // Taken before the conversion, to be compared at the end when the saves are over.
    const QByteArray olderDigest = FileDigest(olderPath);
    // Scripted for the rows without a password too; there the answer must remain unused, which the
    // number of requests below shows.
    m_pFactory->answers = {"secret"};

    CTestDoc doc(m_pEnv->settings);
    QVERIFY(doc.LoadProject(olderPath));
    QVERIFY(doc.m_bLoadNotCancelled);
    QCOMPARE(m_pFactory->requests.size(), check.isEmpty() ? 0 : 1);
    QVERIFY(m_pEnv->messages.shown.isEmpty());

    // Name and path come from the file, in the projects folder.
    const QString projectPath = QDir(m_pEnv->projects).filePath("Old Books.tovrin");
    QCOMPARE(doc.GetProjectPath(), projectPath);
    QCOMPARE(doc.m_pProject->m_strName, QString("Old Books"));
    QCOMPARE(doc.GetTitle(), QString("Old Books"));
    QCOMPARE(LastProject(), projectPath);
    // Whichever form of check the older file held, the converted project keeps the digest of the
    // password.
    QCOMPARE(doc.m_pProject->m_strPassword, check.isEmpty() ? QString() : CProjectPassword::PasswordDigest("secret"));
    QCOMPARE(doc.m_pProject->m_strHint, QString("the usual one"));
    QCOMPARE(doc.m_pProject->m_start, CTime(2009, 1, 1, 0, 0, 0));
    // The period includes its last day up to the last second.
    QCOMPARE(doc.m_pProject->m_finish, CTime(2009, 2, 28, 23, 59, 59));

    // Currencies: the file's two, EUR the base.
    QVERIFY(doc.m_pProject->m_pBase);
    QCOMPARE(doc.m_pProject->m_pBase->codeStr, QString("EUR"));
    QCOMPARE(int(doc.m_pProject->m_currencies.size()), 2);
    QCOMPARE(Column(doc, "select baseCurrency from projectSettings"), QStringList{"EUR"});

    // Categories: the file's tree (the subcategory takes its parent's type)
    // and the startup categories the opening balances needed, expense first.
    QCOMPARE(Rows(doc, "select id, name, type, parentCategoryId from categories order by id"),
             (QStringList{"1|Salary|0|-1", "2|Car|1|-1", "3|Fuel|1|2", "4|Repairs|1|2", "5|Startup (Expenses)|1|-1",
                          "6|Startup (Income)|0|-1"}));
    // Four at the top level: Salary, Car and the two startup categories. The query above returns
    // six because it also lists the two subcategories of Car.
    QCOMPARE(int(doc.m_categories.size()), 4);
    QCOMPARE(int(doc.m_categories.front().m_subcategories.size()), 0);
    const CCategory* pCar = doc.m_manager.FindCategoryById(2, doc.m_categories);
    QVERIFY(pCar);
    QCOMPARE(int(pCar->m_subcategories.size()), 2);
    // The file gives Car a single budget amount. It applies to month 5 as well, although the
    // project's period ends in February.
    QCOMPARE(pCar->GetMonthBudget(5), 150.0);

    // Accounts: the unknown currency falls back to the base.
    QCOMPARE(Rows(doc, "select id, name, currencyCode, number, bankName from accounts order by id"),
             (QStringList{"1|Cash|USD||", "2|Bank|EUR|DE12|Sparkasse"}));
    QCOMPARE(AccountCount(doc), 2);
    QCOMPARE(doc.m_accounts.back().m_strCurrencyCode, QString("EUR"));
    // Compares addresses: the account must refer to the project's own base currency object, not to
    // another one with the same code.
    QVERIFY(doc.m_accounts.back().m_pCurrency == doc.m_pProject->m_pBase);
    QVERIFY(!doc.m_accounts.back().m_bShown);
    // The opening balances now exist as transactions. Leaving them on the accounts as well would
    // count the money twice.
    for (const CAccount& account : doc.m_accounts)
        QCOMPARE(account.m_dOpeningBalance, 0.0);

    // Transactions: ids kept when above 0 and free, seconds cut, amounts
    // absolute; the unknown account's transaction is left out; the opening
    // balances are transactions on the first day at 09:00.
    const QStringList expected = {
        "2009-1-1 9:0:0 #13 Opening Balance 1 250.5 1>-1 c5", "2009-1-1 9:0:0 #14 Opening Balance 0 1000 2>-1 c6",
        "2009-1-5 14:35:0 #7 Fuel stop 1 45.5 1>-1 c3",       "2009-1-5 9:0:0 #8 Pay 0 2000 2>-1 c1",
        "2009-2-2 12:0:0 #10 Second seven 1 12 1>-1 c4",      "2009-2-2 13:0:0 #12 Unknown category 1 3 1>-1 c-1",
        "2009-2-2 8:15:0 #9 To wallet 2 100 2>1 c-1",
    };
    // The ids follow the order of the file. "Pay" comes after 7 and gets 8, the transfer keeps 9,
    // "Second seven" finds 7 taken and gets 10. The 11 of the dropped transaction is not used, 12
    // is kept, and the two opening balances continue with 13 and 14.
    QCOMPARE(TransactionsInMemory(*doc.m_pMonths), expected);
    QCOMPARE(Rows(doc, "select id, name, amount, description, type, accountId, targetAccountId, categoryId, "
                       "startDate, isChecked from transactions order by id"),
             (QStringList{
                 "7|Fuel stop|45.5|Fuel stop note|1|1|-1|3|20090105|1", "8|Pay|2000.0|Pay note|0|2|-1|1|20090105|1",
                 "9|To wallet|100.0|To wallet note|2|2|1|-1|20090202|1",
                 "10|Second seven|12.0|Second seven note|1|1|-1|4|20090202|1",
                 "12|Unknown category|3.0|Unknown category note|1|1|-1|-1|20090202|1",
                 "13|Opening Balance|250.5||1|1|-1|5|20090101|1", "14|Opening Balance|1000.0||0|2|-1|6|20090101|1"}));
    // The day notes and day values stay on the days in memory.
    CDay* pDay = doc.GetDay(2009, 1, 5);
    QVERIFY(pDay);
    QCOMPARE(pDay->m_strNote, QString("Service"));

    // Reports: the six built-in ones and, from 3.2 on, the user's report
    // with fixed settings.
    const int builtInCount = int(doc.m_reports.size()) - (minor >= 2 ? 1 : 0);
    QCOMPARE(builtInCount, 6);
    if (minor >= 2) {
        CReportInfo* pMarch = doc.m_manager.FindReportByName(doc.m_reports, "March");
        QVERIFY(pMarch);
        // The file says type 3, range 2 and owner 2 for this report, with one chosen account. None
        // of that is carried over; its name is what remains.
        QCOMPARE(pMarch->m_nReportType, 0);
        QCOMPARE(pMarch->m_nRangeType, 0);
        QCOMPARE(pMarch->m_nReportOwner, 1);
        QVERIFY(pMarch->m_bAllAccounts);
        QVERIFY(pMarch->m_bAllCategories);
        // The start date is not taken from the file either, whose period lies in 2009. It falls in
        // 2024, the year the document also holds as today's.
        QCOMPARE(pMarch->m_start.GetYear(), 2024);
        QCOMPARE(pMarch->m_start.GetMonth(), 11);
        QCOMPARE(pMarch->m_start.GetDay(), 15);
    }
    // A report with owner 0 in the file is not taken over, as the current project brings its own
    // built-in reports.
    QVERIFY(!doc.m_manager.FindReportByName(doc.m_reports, "Their own"));
    QCOMPARE(Column(doc, "select count(*) from reports"), QStringList{QString::number(doc.m_reports.size())});

    // Overruns: only 3.3 carries them; the one naming no transaction is
    // dropped.
    QCOMPARE(int(doc.m_calculator.m_acknowledgedOverruns.size()), minor == 3 ? 1 : 0);
    if (minor == 3) {
        const CBudgetError& overrun = doc.m_calculator.m_acknowledgedOverruns.front();
        // The overrun in the file holds no transaction id, just name, time, amount, account and
        // category. The conversion has to find the transaction from these and record its id, 7.
        QCOMPARE(overrun.m_nTransactionId, 7);
        QCOMPARE(overrun.m_dCategoryLimit, 40.0);
        QCOMPARE(overrun.m_dCategoryAmount, 45.5);
        QCOMPARE(overrun.m_nAcknowledged, 1);
    }
    // Holds for 3.3 too: after the conversion the acknowledged overrun is in the calculator's
    // list, while the table has no row for it yet.
    QCOMPARE(CountRows(doc, "select count(*) from errors"), 0);

    // The period ended before today: the last month of the file, day 1.
    QCOMPARE(doc.m_nYear, 2009);
    QCOMPARE(doc.m_nMonth, 2);
    QCOMPARE(doc.m_nDay, 1);
    QCOMPARE(doc.m_nTodayYear, 2024);

    // A fresh copy of the shipped rate store in the work folder.
    QVERIFY(doc.m_rateManager.IsOpen());
    QVERIFY(doc.GetWorkFolder() == QFileInfo(doc.m_rateManager.GetPath()).absolutePath());

    // What the database holds loads back into the same transactions.
    doc.ReloadProjectData();
    QCOMPARE(TransactionsInMemory(*doc.m_pMonths), expected);

    // The project is saved as a current project; the older file is
    // untouched.
    QVERIFY(WaitForSaves(doc));
    QCOMPARE(FileStart(projectPath, 6), QByteArray("[ZQ04]"));
    QCOMPARE(FileDigest(olderPath), olderDigest);
}

// The older file already ends in ".tovrin" here; the ending must not become part of the project's
// name, which is "Locked".
void tst_Convert::wrongPasswordIsRefusedUntilTheRightOne()
{
    const QString olderPath =
        WriteOlderFile(QDir(m_strOlderFolder).filePath("Locked.tovrin"), Write(SampleProject(3, kCheckOfDigest)));
    m_pFactory->answers = {"wrong", "also wrong", "secret"};

    CTestDoc doc(m_pEnv->settings);
    QVERIFY(doc.LoadProject(olderPath));
    QCOMPARE(m_pFactory->requests.size(), 3);
    QCOMPARE(m_pFactory->requests[0].strFilePath, olderPath);
    // The first prompt offers no hint. It appears from the second prompt on, after an answer has
    // been refused.
    QVERIFY(m_pFactory->requests[0].strHint.isEmpty());
    QCOMPARE(m_pFactory->requests[1].strHint, QString("the usual one"));
    QCOMPARE(m_pFactory->requests[2].strHint, QString("the usual one"));
    // Three prompts but two messages, because the third answer is right.
    QCOMPARE(m_pEnv->messages.shown.size(), 2);
    for (const CShownMessage& shown : m_pEnv->messages.shown) {
        QCOMPARE(shown.text, kWrongPassword);
        QCOMPARE(shown.caption, QString("Corvane Tovrin"));
        QCOMPARE(shown.icon, int(CMessageBox::IconExclamation));
    }
    QCOMPARE(doc.m_pProject->m_strName, QString("Locked"));
    QCOMPARE(doc.m_pProject->m_strPassword, CProjectPassword::PasswordDigest("secret"));
    // The save started by the conversion has to end before the document and the environment's
    // folders go away.
    QVERIFY(WaitForSaves(doc));
}

// Puts the older file where the program looks for the project to open at start, then starts
// through OnNewDocument instead of calling LoadProject.
void tst_Convert::startingWithAnOlderFileRemembersTheConvertedProject()
{
    const QString olderPath =
        WriteOlderFile(QDir(m_strOlderFolder).filePath("Start"), Write(SampleProject(2, QString())));
    SetLastProject(olderPath);
    {
        // The inner block closes the document before the projects folder is listed, so whatever
        // closing it leaves behind is included in the check.
        CTestDoc doc(m_pEnv->settings);
        QVERIFY(doc.OnNewDocument());
        QVERIFY(WaitForSaves(doc));
        const QString converted = QDir(m_pEnv->projects).filePath("Start.tovrin");
        QCOMPARE(doc.GetProjectPath(), converted);
        // The next start opens the converted project, not the older file again.
        QCOMPARE(LastProject(), converted);
    }
    QStringList projects = FilesIn(m_pEnv->projects);
    // With the converted project taken out, no further ".tovrin" file may remain: the start must
    // not have created a default project besides.
    projects.removeAll("Start.tovrin");
    QVERIFY2(projects.filter(".tovrin").isEmpty(), qPrintable(projects.join(", ")));
}

void tst_Convert::cancelAtThePromptConvertsNothing()
{
    const QString olderPath =
        WriteOlderFile(QDir(m_strOlderFolder).filePath("Locked"), Write(SampleProject(2, kCheckOfTyped)));
    CTestDoc doc(m_pEnv->settings);
    // Gives the document an open project that the cancelled conversion could damage. Waiting for
    // its saves keeps the digest and the folder listing taken below from changing on their own.
    doc.CreateWorkingDatabase();
    QVERIFY(WaitForSaves(doc));
    const QString previousPath = doc.GetProjectPath();
    const QString previousDatabase = doc.m_manager.GetDatabasePath();
    const QByteArray previousDigest = FileDigest(previousPath);
    const QStringList projectsBefore = FilesIn(m_pEnv->projects);
    SetLastProject(previousPath);

    // The wrong answer first makes sure that cancelling works after a refusal too, not just at the
    // first prompt.
    m_pFactory->answers = {"wrong", "<cancel>"};
    QVERIFY(!doc.LoadProject(olderPath));
    QCOMPARE(int(doc.m_bLoadNotCancelled), 0);
    QCOMPARE(m_pFactory->requests.size(), 2);
    // The open project is as it was, and stays the last project.
    QCOMPARE(doc.GetProjectPath(), previousPath);
    QCOMPARE(doc.m_manager.GetDatabasePath(), previousDatabase);
    QCOMPARE(AccountCount(doc), 2);
    // The sample project also has two accounts, so the account count alone would not tell the
    // projects apart. The 67 categories do: the converted sample would have six.
    QCOMPARE(CountRows(doc, "select count(*) from categories"), 67);
    QCOMPARE(LastProject(), previousPath);
    QVERIFY(WaitForSaves(doc));
    QCOMPARE(FilesIn(m_pEnv->projects), projectsBefore);
    QCOMPARE(FileDigest(previousPath), previousDigest);
}

void tst_Convert::refusedFileLeavesTheOpenProjectAsItWas_data()
{
    QTest::addColumn<QByteArray>("data");
    // Carries a password check on purpose. If the prompt came before the marker is examined, the
    // test would find a request.
    Project unknown = SampleProject(3, kCheckOfDigest);
    unknown.marker = "[ZQF-3.4]";
    QTest::newRow("unknown marker") << Write(unknown);
    // The marker is that of a current project, but what follows is laid out like an older file.
    Project current = SampleProject(3);
    current.marker = "[ZQ04]";
    QTest::newRow("marker of another format") << Write(current);
    const QByteArray whole = Write(SampleProject(3, kCheckOfDigest));
    // Half of a password-protected file. It has to be refused without a prompt, so the damage must
    // be noticed before the password is asked for.
    QTest::newRow("cut inside the transactions") << whole.left(whole.size() / 2);
    Offsets offsets;
    const QByteArray v32 = Write(SampleProject(2), &offsets);
    QByteArray oversized = v32;
    // Close to the largest signed 32-bit value but still positive, so a check for negative counts
    // alone would not stop it.
    const qint32 huge = 0x7FFFFFF0;
    // Overwrites the four bytes of the count in place. The file keeps its length and everything
    // else in it stays valid, so the count is the one thing wrong.
    oversized.replace(offsets.value("accountCount"), 4, QByteArray(reinterpret_cast<const char*>(&huge), 4));
    QTest::newRow("account count beyond the file") << oversized;
    // A single byte, too short to hold a marker.
    QTest::newRow("empty text") << QByteArray("x");
}

void tst_Convert::refusedFileLeavesTheOpenProjectAsItWas()
{
    QFETCH(QByteArray, data);
    const QString olderPath = WriteOlderFile(QDir(m_strOlderFolder).filePath("Broken"), data);
    CTestDoc doc(m_pEnv->settings);
    doc.CreateWorkingDatabase();
    QVERIFY(WaitForSaves(doc));
    const QString previousPath = doc.GetProjectPath();
    const QString previousDatabase = doc.m_manager.GetDatabasePath();
    const QStringList projectsBefore = FilesIn(m_pEnv->projects);
    SetLastProject(previousPath);

    QVERIFY(!doc.LoadProject(olderPath));
    QCOMPARE(int(doc.m_bLoadNotCancelled), 0);
    // Refused before any step: no prompt, nothing of the project let go.
    QVERIFY(m_pFactory->requests.isEmpty());
    // One message, in contrast to the cancelled prompt, where the user already knows why nothing
    // was opened.
    QCOMPARE(m_pEnv->messages.shown.size(), 1);
    QCOMPARE(doc.GetProjectPath(), previousPath);
    QCOMPARE(doc.m_manager.GetDatabasePath(), previousDatabase);
    QCOMPARE(AccountCount(doc), 2);
    QCOMPARE(int(doc.m_reports.size()), 6);
    QCOMPARE(LastProject(), previousPath);
    QCOMPARE(FilesIn(m_pEnv->projects), projectsBefore);
}

void tst_Convert::projectOfTheSameNameIsNeverReplaced()
{
    const QString existing = QDir(m_pEnv->projects).filePath("Old Books.tovrin");
    // The content does not matter beyond being recognisable; the test compares its digest and does
    // not open it as a project.
    QVERIFY(WriteText(existing, "[ZQ04] a project of the same name"));
    const QByteArray existingDigest = FileDigest(existing);
    const QString olderPath =
        WriteOlderFile(QDir(m_strOlderFolder).filePath("Old Books.tovrin"), Write(SampleProject(3)));

    CTestDoc doc(m_pEnv->settings);
    QVERIFY(doc.LoadProject(olderPath));
    // The older file lies in another folder, so the name taken in the projects folder belongs to a
    // different file. The converted project moves on to the next free name, "Old Books 2", in its
    // path and its title.
    const QString converted = QDir(m_pEnv->projects).filePath("Old Books 2.tovrin");
    QCOMPARE(doc.GetProjectPath(), converted);
    QCOMPARE(doc.m_pProject->m_strName, QString("Old Books 2"));
    QVERIFY(WaitForSaves(doc));
    // A further save after the conversion must also go to the new path and not to the file whose
    // name was asked for first.
    doc.SaveProject(QString());
    QVERIFY(WaitForSaves(doc));
    QCOMPARE(FileDigest(existing), existingDigest);
    QCOMPARE(FileStart(converted, 6), QByteArray("[ZQ04]"));
}

void tst_Convert::olderFileIsCopiedBeforeItsPlaceIsTaken()
{
    const QByteArray older = Write(SampleProject(1));
    // The older file already lies where the converted project belongs, so here the path is kept
    // and the older content has to be set aside first.
    const QString olderPath = WriteOlderFile(QDir(m_pEnv->projects).filePath("Old Books.tovrin"), older);
    // A copy left by an earlier conversion is kept too.
    QVERIFY(WriteText(olderPath + ".old", "an earlier copy"));

    CTestDoc doc(m_pEnv->settings);
    QVERIFY(doc.LoadProject(olderPath));
    QCOMPARE(doc.GetProjectPath(), olderPath);
    QVERIFY(WaitForSaves(doc));
    QCOMPARE(FileStart(olderPath, 6), QByteArray("[ZQ04]"));
    // ".old" is taken by the earlier copy, so the next name is ".old2". Both must exist afterwards
    // with their own content.
    QFile copy(olderPath + ".old2");
    QVERIFY(copy.open(QIODevice::ReadOnly));
    // Compared as a whole, not just by its start, since this copy is what remains of the older
    // project once its place is taken.
    QCOMPARE(copy.readAll(), older);
    QCOMPARE(FileStart(olderPath + ".old", 100), QByteArray("an earlier copy"));
}

void tst_Convert::failureMidwayLeavesNoProjectAndNoPath()
{
    // An embedded rate store that is no zip archive fails after the records
    // are in the new database.
    Project p = SampleProject(3);
    // The bytes are not a zip archive, yet their length is stated correctly on the next line. The
    // file can therefore be read to its end, and the failure comes when the store is unpacked.
    p.rateStore = QByteArray(64, 'x');
    p.rateStoreLength = quint64(p.rateStore.size());
    const QString olderPath = WriteOlderFile(QDir(m_strOlderFolder).filePath("Old Books"), Write(p));

    CTestDoc doc(m_pEnv->settings);
    doc.CreateWorkingDatabase();
    QVERIFY(WaitForSaves(doc));
    const QString previousPath = doc.GetProjectPath();
    const QByteArray previousDigest = FileDigest(previousPath);
    SetLastProject(previousPath);
    // Asked for while the previous project is still open; the failed conversion leaves the
    // document without one.
    const QString workFolder = doc.GetWorkFolder();

    QVERIFY(!doc.LoadProject(olderPath));
    QCOMPARE(int(doc.m_bLoadNotCancelled), 0);
    // Unlike a refused file, this one fails after the previous project was let go. The document
    // must then have no path at all, or a later save would write the emptied lists over that
    // project.
    QVERIFY(doc.GetProjectPath().isEmpty());
    QVERIFY(doc.GetPathName().isEmpty());
    QVERIFY(!doc.m_manager.GetDatabase().IsOpen());
    QVERIFY(doc.m_accounts.empty());
    QVERIFY(doc.m_pMonths->empty());
    // The entry set above is emptied, so it names neither the previous project nor one that was
    // not completed.
    QVERIFY(LastProject().isEmpty());
    QVERIFY(!m_pEnv->messages.shown.isEmpty());
    QVERIFY(m_pEnv->messages.shown.last().text.startsWith("The project \"Old Books\" could not be converted."));
    // Nothing of the conversion stays in the work folder.
    QCOMPARE(FilesIn(workFolder), QStringList());
    // A save now has no project to write over the previous one.
    doc.SaveProject(QString());
    QVERIFY(WaitForSaves(doc));
    QCOMPARE(FileDigest(previousPath), previousDigest);
    // The name stays free: no half-converted project may appear in the projects folder.
    QVERIFY(!QFileInfo::exists(QDir(m_pEnv->projects).filePath("Old Books.tovrin")));
}

void tst_Convert::embeddedRateStoreBecomesTheProjectsStore()
{
    // A rate store whose EUR rate on 1 January 2009 is 1.25, zipped under a
    // name with folder parts.
    const QString storeCopy = QDir(m_pEnv->dir.path()).filePath("rates.dat");
    QVERIFY(QFile::copy(m_pEnv->shippedStore, storeCopy));
    // A copied file takes over the permissions of its source. If the shipped store is read-only,
    // the rate could not be written without this.
    QFile::setPermissions(storeCopy, QFile::permissions(storeCopy) | QFileDevice::WriteOwner);
    {
        CRateManager rates;
        rates.Open(storeCopy);
        QVERIFY(rates.IsOpen());
        // 1.25 has an exact value as a float, so it can be compared for equality after the round
        // trip.
        rates.SetRate(1.25f, 1, 1, 2009, 48);
        rates.Close();
    }
    QFile storeFile(storeCopy);
    QVERIFY(storeFile.open(QIODevice::ReadOnly));
    const QByteArray storeBytes = storeFile.readAll();
    const QString zipPath = QDir(m_pEnv->dir.path()).filePath("rates.zip");
    {
        // The archive is closed within the block, before its bytes are read, because a zip archive
        // gets its directory at the end when it is finished.
        CZipArchive zip;
        QVERIFY(zip.CreateZip(zipPath, QByteArray()));
        QVERIFY(zip.ZipAddBuffer("rates.dat", storeBytes));
        QVERIFY(zip.CloseZipZ());
    }
    QFile zipFile(zipPath);
    QVERIFY(zipFile.open(QIODevice::ReadOnly));
    // The stored name carries folder parts; the zip layer refuses such a
    // name when adding, so it is patched into the archive's two headers.
    QByteArray zipBytes = zipFile.readAll();
    // Both names are nine characters long, so the lengths and offsets recorded in the archive stay
    // right. The zip checksum covers the content and not the name. Both kinds of separator are
    // used, as a stored name may contain either.
    zipBytes.replace("rates.dat", "x\\y/a.dat");

    Project p = SampleProject(3);
    p.rateStore = zipBytes;
    p.rateStoreLength = quint64(zipBytes.size());
    const QString olderPath = WriteOlderFile(QDir(m_strOlderFolder).filePath("Old Books"), Write(p));

    CTestDoc doc(m_pEnv->settings);
    QVERIFY(doc.LoadProject(olderPath));
    QVERIFY(doc.m_rateManager.IsOpen());
    const QString workFolder = doc.GetWorkFolder();
    QCOMPARE(QFileInfo(doc.m_rateManager.GetPath()).absolutePath(), workFolder);
    // Reading the rate back proves that the store in use is the embedded one and not a fresh copy
    // of the shipped one.
    QCOMPARE(doc.m_rateManager.GetRate(2009, 1, 1, 48), 1.25f);
    // The working database and the store; no archive left, nothing under
    // the stored name.
    const QStringList files = FilesIn(workFolder);
    QVERIFY(files.contains(QFileInfo(doc.m_rateManager.GetPath()).fileName()));
    QVERIFY(files.contains(QFileInfo(doc.m_manager.GetDatabasePath()).fileName()));
    QVERIFY(!files.contains("a.dat"));
    for (const QString& name : files)
        QVERIFY(!name.endsWith(".tmp"));
    // The folder parts of the stored name must not have created folders either.
    QVERIFY(QDir(workFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    QVERIFY(WaitForSaves(doc));
}

void tst_Convert::transfersKeepTheirTargetAndLoseUnknownOnes()
{
    Project p = SampleProject(0);
    // The id 20 and the account 1 are valid, so the unknown target 77 is the one thing wrong with
    // this transfer.
    Transaction lost = MakeTransaction(20, "Nowhere", 2, 50.0, 1, -1, 10, 0, 0);
    lost.targetAccountId = 77;
    // Index 9 is 10 January, a day without transactions in the sample, so nothing else is
    // replaced.
    p.months[0].days[9].transactions = {lost};
    const QString olderPath = WriteOlderFile(QDir(m_strOlderFolder).filePath("Transfers"), Write(p));

    CTestDoc doc(m_pEnv->settings);
    QVERIFY(doc.LoadProject(olderPath));
    CTransaction* pKept = doc.m_manager.FindTransactionById(*doc.m_pMonths, 9);
    QVERIFY(pKept && pKept->GetTargetAccount());
    QCOMPARE(pKept->GetTargetAccount()->m_nId, 1);
    // The transfer itself is kept and loses its target. That differs from a transaction whose own
    // account is unknown, which is left out entirely.
    CTransaction* pLost = doc.m_manager.FindTransactionById(*doc.m_pMonths, 20);
    QVERIFY(pLost);
    QVERIFY(!pLost->GetTargetAccount());
    // In the database a missing target is stored as -1, not as the unknown 77.
    QCOMPARE(Column(doc, "select targetAccountId from transactions where id = 20"), QStringList{"-1"});
    QVERIFY(WaitForSaves(doc));
}

QTEST_GUILESS_MAIN(tst_Convert)
#include "tst_Convert.moc"
