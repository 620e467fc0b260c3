// What a new project starts with: the currencies, the two accounts, the
// category tree and the built-in reports, in the database and in the
// document's lists, and the fresh default project in new working files.

#include "DocumentTestTools.h"

#include "core/CLanguage.h"
#include "core/CUtilFuncs.h"
#include "model/CProject.h"
#include "platform/CRunFolder.h"

#include <QRegularExpression>

using namespace DocumentTest;

namespace {

// Every currency code in the order of its number (1 to 154).
const char s_codesByNumber[] =
    "ALL DZD XAL ARS AWG AUD BSD BHD BDT BBD BYR BZD BMD BTN BOB BWP BRL GBP BND BGN BIF KHR CAD CVE KYD XOF XAF CLP "
    "CNY COP KMF XCP CRC HRK CUP CYP CZK DKK DJF DOP XCD ECS EGP SVC ERN EEK ETB EUR MYR FJD GMD GHC GIP XAU GTQ GNF "
    "GYD HTG HNL HKD HUF ISK INR IDR IRR IQD ILS JMD JPY JOD KZT KES KRW KWD LAK LVL LBP LSL LRD LYD LTL MOP MKD MWK "
    "MYR MVR MTL MRO MUR MXN MDL MNT MAD MMK NAD NPR ANG TRY NZD ZWD NIO NGN RSD NOK OMR XPF PKR XPD PAB PGK PYG PEN "
    "PHP XPT PLN QAR RON RUB RWF WST STD SAR SCR SLL SGD SKK SIT SBD SOS ZAR LKR SHP SDD SZL SEK CHF SYP TWD TZS THB "
    "TOP TTD TND USD AED UGX UAH UYU VUV VEB VND YER ZMK MGA";

// The category tree of an English project: id, name, parent id (0 at the
// top level), type (0 income, 1 expense).
struct CCategoryRow
{
    int id;
    const char* name;
    int parent;
    int type;
};
// The ids run from 1 to 67 without a gap, and a parent comes before its children. Names repeat,
// such as Automobile at 3 and 32 or Rent at 15 and 52, so a row is told apart by its id. A child
// has its parent's type.
const CCategoryRow s_englishCategories[] = {
    {1, "Startup (Income)", 0, 0},
    {2, "Startup (Expenses)", 0, 1},
    {3, "Automobile", 0, 1},
    {4, "Car Payment", 3, 1},
    {5, "Gasoline", 3, 1},
    {6, "Maintenance", 3, 1},
    {7, "Bad Debt", 0, 1},
    {8, "Bills", 0, 1},
    {9, "Cable/Satellite Television", 8, 1},
    {10, "Garbage & Recycle", 8, 1},
    {11, "Internet", 8, 1},
    {12, "Gas and Electricity", 8, 1},
    {13, "Newspaper", 8, 1},
    {14, "Online/Internet Service", 8, 1},
    {15, "Rent", 8, 1},
    {16, "Telephone", 8, 1},
    {17, "Water", 8, 1},
    {18, "Cash Withdrawal", 0, 1},
    {19, "Clothing", 0, 1},
    {20, "Computer", 0, 1},
    {21, "Education", 0, 1},
    {22, "Books", 21, 1},
    {23, "Fees", 21, 1},
    {24, "Tuition", 21, 1},
    {25, "Gifts", 0, 1},
    {26, "Groceries", 0, 1},
    {27, "Healthcare", 0, 1},
    {28, "Household", 0, 1},
    {29, "Furnishings", 28, 1},
    {30, "House Cleaning", 28, 1},
    {31, "Insurance", 0, 1},
    {32, "Automobile", 31, 1},
    {33, "Home Insurance", 31, 1},
    {34, "Life Insurance", 31, 1},
    {35, "Internet Service", 0, 1},
    {36, "Leisure", 0, 1},
    {37, "Books & Magazines", 36, 1},
    {38, "Cultural Events", 36, 1},
    {39, "Entertainment", 36, 1},
    {40, "Movies & Video Rentals", 36, 1},
    {41, "Sporting Events", 36, 1},
    {42, "Sporting Goods", 36, 1},
    {43, "Tapes & CDs", 36, 1},
    {44, "Toys & Games", 36, 1},
    {45, "Miscellaneous", 0, 1},
    {46, "Pet Care", 0, 1},
    {47, "Food", 46, 1},
    {48, "Supplies", 46, 1},
    {49, "Veterinarian", 46, 1},
    {50, "Office", 0, 1},
    {51, "Telephone", 50, 1},
    {52, "Rent", 50, 1},
    {53, "Office", 50, 1},
    {54, "Utilities", 50, 1},
    {55, "Taxes", 0, 1},
    {56, "Vacation", 0, 1},
    {57, "Lodging", 56, 1},
    {58, "Travel", 56, 1},
    {59, "Salary", 0, 0},
    {60, "Bonus", 59, 0},
    {61, "Commission", 59, 0},
    {62, "Overtime", 59, 0},
    {63, "Services", 0, 0},
    {64, "Sales", 0, 0},
    {65, "Other Income", 0, 0},
    {66, "Gifts Received", 65, 0},
    {67, "State & Local Tax Refund", 65, 0},
};

// Counts each top-level category and its direct children. That covers the whole tree, as the seed
// has two levels: Automobile with its three subcategories adds 4.
int CategoryCount(const CCategoryList& categories)
{
    int count = 0;
    for (const CCategory& category : categories)
        count += 1 + int(category.m_subcategories.size());
    return count;
}

// Lists the names in the order of their insertion, which rowid keeps; the order test relies on
// this.
QStringList StoredCurrencyNames(CTovrinDoc& doc)
{
    QStringList names;
    // Text is stored in an escaped form, so it has to be unescaped before it can be compared with
    // a plain name.
    for (const QString& stored : Column(doc, "select name from currency order by rowid"))
        names << doc.m_manager.UnescapeSqlText(stored);
    return names;
}

// Gives the currencies' numbers rather than their letters, since two rows share the letters MYR
// and differ only by number.
QList<int> ProjectCurrencyCodes(const CProject& project)
{
    QList<int> codes;
    for (const CCurrencyItem& item : project.m_currencies)
        codes << item.code;
    return codes;
}

// A new project made with the settings' default currency and the current
// text table.
std::unique_ptr<CTestDoc> NewProject(CEnvironment& env, const QString& defaultCurrency)
{
    // Has to be set before the working database is made, which is when the default currency is
    // looked up.
    env.settings.defaultCurrency = defaultCurrency;
    auto pDoc = std::make_unique<CTestDoc>(env.settings);
    pDoc->CreateWorkingDatabase();
    return pDoc;
}

// Lists the names of the working files in the run's own folder, sorted, so that two lists taken at
// different times can be compared directly.
QStringList WorkFiles()
{
    const QString folder =
        QDir(CRunFolder::PathIn(g_utilFuncs.GetSpecialFolder(3))).filePath(QStringLiteral("Corvane"));
    // The database's write-ahead log comes and goes with the background
    // saves; it is not a working file of its own.
    QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    // Without this filter the lists would differ from one moment to the next, depending on whether
    // a log happened to exist.
    files.removeIf([](const QString& name) { return name.endsWith(QLatin1String("-wal")) || name.endsWith(QLatin1String("-shm")); });
    return files;
}

} // namespace

// Cases that only read share one English project in Euro. Those that need another currency,
// language, folder or failure build an environment of their own, so the shared project stays as it
// was made.
class tst_Seed : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase once before the cases, cleanupTestCase once after them, and
    // cleanup after each case and each data row. A slot ending in _data supplies the rows for the
    // slot of the same name without it and is not run as a case.
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void aNewProjectHasTheSeedCounts();
    void everyCategoryHasItsIdNameParentAndType_data();
    void everyCategoryHasItsIdNameParentAndType();
    void everyCurrencyHasTheNumberOfItsRow();
    void theTellingCurrencyRowsAreAsListed_data();
    void theTellingCurrencyRowsAreAsListed();
    void currenciesAreInsertedInPlainNameOrder();
    void theDefaultCurrencyIsTheProjectsOnlyCurrencyAndBase();
    void bothRinggitRowsJoinTheProjectButOneIsStored();
    void anUnknownDefaultCurrencyFallsBackToTheDollar_data();
    void anUnknownDefaultCurrencyFallsBackToTheDollar();
    void theAccountsAreCashThenBank();
    void theBuiltInReportsAreMadeInOrder();
    void aRussianProjectKeepsItsRussianNames();
    void theNewProjectHasTheDefaultPeriodAndToday();
    void theNewProjectIsNeverSavedOverThePreviousOne();
    void withoutAProjectsFolderNoPathIsMadeUp();
    void theWorkingFilesOfThePreviousProjectGo();
    void aMissingShippedStoreIsReportedOnce();
    void anUnusableWorkFolderIsReportedAndNothingIsMade();

private:
    // Declared before the document that uses its settings, so it is also destroyed after it.
    std::unique_ptr<CEnvironment> m_pEnv;
    std::unique_ptr<CTestDoc> m_pDoc;
};

// The English project with the Euro that most cases read.
void tst_Seed::initTestCase()
{
    m_pEnv = std::make_unique<CEnvironment>();
    m_pDoc = NewProject(*m_pEnv, QStringLiteral("EUR"));
}

void tst_Seed::cleanupTestCase()
{
    // The document goes first, because it was built on the environment's settings.
    m_pDoc.reset();
    m_pEnv.reset();
}

void tst_Seed::cleanup()
{
    // Brings English back even when the Russian case stopped at a failed check, as Qt Test calls
    // this either way. The texts are reloaded after the switch so that they follow the language.
    g_language.SetEnglish();
    g_utilFuncs.ReloadTexts();
    // Cases that expect no messages count on starting with an empty list.
    m_pEnv->messages.shown.clear();
}

void tst_Seed::aNewProjectHasTheSeedCounts()
{
    CTovrinDoc& doc = *m_pDoc;
    // The numbers run to 154, but 16 and 85 have no stored row, which leaves 152.
    QCOMPARE(CountRows(doc, "select count(*) from currency"), 152);
    QCOMPARE(CountRows(doc, "select count(*) from accounts"), 2);
    QCOMPARE(CountRows(doc, "select count(*) from categories"), 67);
    QCOMPARE(CountRows(doc, "select count(*) from reports"), 6);
    // The list in the settings must agree with the table, so it too lacks those two numbers.
    QCOMPARE(int(m_pEnv->settings.currencyItems.size()), 152);
    QCOMPARE(AccountCount(doc), 2);
    // Counted in memory as well as in the table, so that a category stored but not linked into the
    // tree would be noticed.
    QCOMPARE(CategoryCount(doc.m_categories), 67);
    QCOMPARE(int(doc.m_reports.size()), 6);
    QCOMPARE(CountRows(doc, "select count(*) from transactions"), 0);
    // Seeding must not be something the user can undo.
    QVERIFY(doc.m_undoList.empty());
    QVERIFY(m_pEnv->messages.shown.isEmpty());
}

void tst_Seed::everyCategoryHasItsIdNameParentAndType_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("parent");
    QTest::addColumn<int>("type");
    // The row's tag starts with the id, because names alone would give several rows the same tag.
    for (const CCategoryRow& row : s_englishCategories)
        QTest::addRow("%d %s", row.id, row.name) << row.id << QString::fromUtf8(row.name) << row.parent << row.type;
}

void tst_Seed::everyCategoryHasItsIdNameParentAndType()
{
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(int, parent);
    QFETCH(int, type);
    CTovrinDoc& doc = *m_pDoc;

    // The search has to reach subcategories too: id 4, Car Payment, is found below id 3.
    CCategory* pCategory = g_utilFuncs.FindCategoryById(id, doc.m_categories);
    QVERIFY(pCategory);
    QCOMPARE(pCategory->m_strName, name);
    // A top-level category has no parent object, which the table above writes as 0.
    QCOMPARE(pCategory->m_pParent ? pCategory->m_pParent->m_nId : 0, parent);
    QCOMPARE(pCategory->GetType(), type);
    // Either state means that a new category carries no budget.
    QVERIFY(pCategory->m_budgets.empty() || pCategory->m_nBudgetMode == CCategory::NoBudget);

    const QString sql = QStringLiteral("select name, parentCategoryId, type from categories where id=%1").arg(id);
    SQLite3Table row = doc.m_manager.GetDatabase().QueryTable(sql.toUtf8().constData());
    QCOMPARE(row.RowCount(), 1);
    row.SelectRow(0);
    QCOMPARE(doc.m_manager.UnescapeSqlText(QString::fromUtf8(row.FieldText(0))), name);
    // The database marks the top level with -1 and not with 0. Automobile is stored with -1, and
    // Car Payment with 3.
    QCOMPARE(QByteArray(row.FieldText(1)).toInt(), parent == 0 ? -1 : parent);
    QCOMPARE(QByteArray(row.FieldText(2)).toInt(), type);
}

void tst_Seed::everyCurrencyHasTheNumberOfItsRow()
{
    // The position in this list gives the number: ALL is at index 0 and has number 1.
    const QStringList codes = QString::fromLatin1(s_codesByNumber).split(QLatin1Char(' '));
    QCOMPARE(codes.size(), 154);
    QMap<int, QString> byNumber;
    for (const CCurrencyItem& item : m_pEnv->settings.currencyItems) {
        // QMap::insert would silently replace an earlier entry, so a number used twice is caught
        // before it is inserted.
        QVERIFY2(!byNumber.contains(item.code), qPrintable(item.codeStr));
        byNumber.insert(item.code, item.codeStr);
    }
    QCOMPARE(byNumber.size(), 152);
    // Goes through the numbers rather than the items, so a missing currency fails as clearly as a
    // misnumbered one.
    for (int number = 1; number <= 154; ++number) {
        // Botswana Pula is left out; the second Malaysian Ringgit row is not
        // stored.
        if (number == 16 || number == 85) {
            // The two gaps stay open: later currencies keep their numbers and do not move up.
            QVERIFY(!byNumber.contains(number));
            continue;
        }
        QCOMPARE(byNumber.value(number), codes.at(number - 1));
    }
    // Makes sure that the stored numbers are distinct too, not just those in the settings' list.
    QCOMPARE(CountRows(*m_pDoc, "select count(distinct code) from currency"), 152);
}

// A sample of rows that would tell of a slip: the first and last, the metals, whose symbol is
// their own code, and currencies with a symbol of their own.
void tst_Seed::theTellingCurrencyRowsAreAsListed_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("symbol");
    QTest::newRow("the first row") << "ALL" << 1 << "Albanian Lek"
                                   << "Lek";
    QTest::newRow("aluminium") << "XAL" << 3 << "Aluminium Ounces"
                               << "XAL";
    QTest::newRow("copper") << "XCP" << 32 << "Copper Ounces"
                            << "XCP";
    QTest::newRow("gold") << "XAU" << 54 << "Gold Ounces"
                          << "XAU";
    QTest::newRow("palladium") << "XPD" << 108 << "Palladium Ounces"
                               << "XPD";
    QTest::newRow("platinum") << "XPT" << 114 << "Platinum Ounces"
                              << "XPT";
    // This symbol and the Euro's lie outside ASCII, so they also show that text survives being
    // stored and read back as UTF-8.
    QTest::newRow("pound") << "GBP" << 18 << "British Pound"
                           << "£";
    QTest::newRow("euro") << "EUR" << 48 << "Euro"
                          << "€";
    // Of the two Ringgit rows this is the one that is kept, with number 49 and its code as the
    // symbol; the other has number 85 and the symbol RM.
    QTest::newRow("ringgit") << "MYR" << 49 << "Malaysian Ringgit"
                             << "MYR";
    QTest::newRow("rouble") << "RUB" << 118 << "Russian Rouble"
                            << "р";
    QTest::newRow("dollar") << "USD" << 144 << "U.S. Dollar"
                            << "$";
    QTest::newRow("the last row") << "MGA" << 154 << "Malagasy Ariary"
                                  << "MGA";
}

void tst_Seed::theTellingCurrencyRowsAreAsListed()
{
    QFETCH(QString, code);
    QFETCH(int, number);
    QFETCH(QString, name);
    QFETCH(QString, symbol);
    // The row is checked first in the settings' list and then in the database, as both are filled
    // from the seed and must agree.
    CCurrencyItem* pItem = m_pEnv->settings.FindCurrencyItem(code);
    QVERIFY(pItem);
    QCOMPARE(pItem->code, number);
    QCOMPARE(pItem->name, name);
    QCOMPARE(pItem->symbol, symbol);

    CTovrinDoc& doc = *m_pDoc;
    const QString sql = QStringLiteral("select code, name, symbol from currency where codeStr='%1'").arg(code);
    SQLite3Table row = doc.m_manager.GetDatabase().QueryTable(sql.toUtf8().constData());
    QCOMPARE(row.RowCount(), 1);
    row.SelectRow(0);
    QCOMPARE(QByteArray(row.FieldText(0)).toInt(), number);
    QCOMPARE(doc.m_manager.UnescapeSqlText(QString::fromUtf8(row.FieldText(1))), name);
    QCOMPARE(doc.m_manager.UnescapeSqlText(QString::fromUtf8(row.FieldText(2))), symbol);
}

void tst_Seed::currenciesAreInsertedInPlainNameOrder()
{
    const QStringList names = StoredCurrencyNames(*m_pDoc);
    QCOMPARE(names.size(), 152);
    QCOMPARE(names.front(), QStringLiteral("Albanian Lek"));
    QStringList sorted = names;
    // QString's own comparison goes by character code and knows nothing of language rules, so the
    // expected order is the same on every machine.
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(names, sorted);

    const auto at = [&names](const char* name) { return names.indexOf(QString::fromUtf8(name)); };
    // indexOf gives -1 for a name that is not there, and -1 would pass the comparison below as an
    // earlier position. The name's presence is therefore checked first.
    QVERIFY(at("CFA Franc ( BCEAO )") >= 0);
    // Capitals come before small letters in plain order: the F in CFA sorts before the first a in
    // Cambodia. An order that ignores case would put Cambodia first.
    QVERIFY(at("CFA Franc ( BCEAO )") < at("Cambodia Riel"));
    QVERIFY(at("CFA Franc ( BEAC )") < at("Cambodia Riel"));
    // The full stop has a lower character code than the letter A, so U.S. comes before UAE.
    QVERIFY(at("U.S. Dollar") < at("UAE Dirham"));
    // These three must be direct neighbours, which fixes the place of Malagasy Ariary although it
    // has the highest number, 154.
    QCOMPARE(at("Malagasy Ariary"), at("Macedonian Denar") + 1);
    QCOMPARE(at("Malawi Kwacha"), at("Malagasy Ariary") + 1);
    QCOMPARE(names.count(QStringLiteral("Malaysian Ringgit")), 1);
    QVERIFY(!names.contains(QStringLiteral("Botswana Pula")));
    // The left-out row must not slip in under a marked name either.
    QVERIFY(!names.contains(QStringLiteral("#Botswana Pula")));
}

void tst_Seed::theDefaultCurrencyIsTheProjectsOnlyCurrencyAndBase()
{
    CTovrinDoc& doc = *m_pDoc;
    // The project begins with its default currency alone; the other 151 stay available in the
    // settings but are not part of it.
    QCOMPARE(ProjectCurrencyCodes(*doc.m_pProject), QList<int>{48});
    QVERIFY(doc.m_pProject->m_pBase);
    QCOMPARE(doc.m_pProject->m_pBase->codeStr, QStringLiteral("EUR"));
    QVERIFY(doc.m_pProject->m_pBase->isBase && doc.m_pProject->m_pBase->inProject);
    // Both accounts must hold the currency's code and also be linked to its item, as the code
    // alone would not show a missing link.
    for (const CAccount& account : doc.m_accounts) {
        QCOMPARE(account.m_strCurrencyCode, QStringLiteral("EUR"));
        QVERIFY(account.m_pCurrency);
        QCOMPARE(account.m_pCurrency->code, 48);
    }
    QCOMPARE(Column(doc, "select currencyCode from accounts"), (QStringList{"EUR", "EUR"}));
    // The marks are set on the settings' item as well as on the project's, so both are checked.
    const CCurrencyItem* pEuro = m_pEnv->settings.FindCurrencyItem(QStringLiteral("EUR"));
    QVERIFY(pEuro->isBase && pEuro->inProject);
    QVERIFY(!m_pEnv->settings.FindCurrencyItem(QStringLiteral("USD"))->inProject);
}

void tst_Seed::bothRinggitRowsJoinTheProjectButOneIsStored()
{
    CEnvironment env;
    std::unique_ptr<CTestDoc> pDoc = NewProject(env, QStringLiteral("MYR"));
    CTovrinDoc& doc = *pDoc;
    // The default currency is matched by its letters, and both rows carry MYR, so both numbers
    // join.
    QCOMPARE(ProjectCurrencyCodes(*doc.m_pProject), (QList<int>{49, 85}));
    // The later of the two rows becomes the base, and its symbol RM comes with it.
    QCOMPARE(doc.m_pProject->GetBaseCurrencyCode(), 85);
    QCOMPARE(doc.m_pProject->GetBaseCurrencySymbol(), QStringLiteral("RM"));
    // The table keeps one row per code, and for MYR that is the first, number 49, although the
    // base in memory is number 85.
    QCOMPARE(Column(doc, "select code from currency where codeStr='MYR'"), QStringList{"49"});
    QCOMPARE(CountRows(doc, "select count(*) from currency"), 152);
    for (const CAccount& account : doc.m_accounts) {
        QCOMPARE(account.m_strCurrencyCode, QStringLiteral("MYR"));
        QVERIFY(account.m_pCurrency);
    }
}

void tst_Seed::anUnknownDefaultCurrencyFallsBackToTheDollar_data()
{
    QTest::addColumn<QString>("defaultCurrency");
    // A default can fail to match in different ways: letters that no row has, or BWP, a real code
    // whose row is not among those in use.
    QTest::newRow("a code of no row") << "XYZ";
    QTest::newRow("the left-out row") << "BWP";
    QTest::newRow("empty") << "";
}

void tst_Seed::anUnknownDefaultCurrencyFallsBackToTheDollar()
{
    QFETCH(QString, defaultCurrency);
    CEnvironment env;
    std::unique_ptr<CTestDoc> pDoc = NewProject(env, defaultCurrency);
    CTovrinDoc& doc = *pDoc;
    // 144 is the number of the U.S. Dollar. It is the only currency in the project, so the unknown
    // code leaves no trace there.
    QCOMPARE(ProjectCurrencyCodes(*doc.m_pProject), QList<int>{144});
    QCOMPARE(doc.m_pProject->m_pBase->codeStr, QStringLiteral("USD"));
    for (const CAccount& account : doc.m_accounts) {
        QCOMPARE(account.m_strCurrencyCode, QStringLiteral("USD"));
        QVERIFY(account.m_pCurrency);
        QCOMPARE(account.m_pCurrency->code, 144);
    }
    QVERIFY(env.settings.FindCurrencyItem(QStringLiteral("USD"))->isBase);
    // The fallback is stored too, so the project opens with the dollar later on.
    QCOMPARE(Column(doc, "select baseCurrency from projectSettings"), QStringList{"USD"});
    // The user's own setting is left as it is.
    QCOMPARE(env.settings.defaultCurrency, defaultCurrency);
}

void tst_Seed::theAccountsAreCashThenBank()
{
    CTovrinDoc& doc = *m_pDoc;
    QCOMPARE(doc.m_accounts.size(), size_t(2));
    // The order in the list is the order of creation, and the ids follow it: Cash is 1 and Bank is
    // 2.
    const CAccount& cash = doc.m_accounts.front();
    const CAccount& bank = doc.m_accounts.back();
    QCOMPARE(cash.m_strName, QStringLiteral("Cash"));
    // The type does not follow the id: Cash has id 1 and type 2, Bank the reverse.
    QCOMPARE(cash.m_nType, 2);
    QCOMPARE(cash.m_nId, 1);
    QCOMPARE(bank.m_strName, QStringLiteral("Bank"));
    QCOMPARE(bank.m_nType, 1);
    QCOMPARE(bank.m_nId, 2);
    for (const CAccount* pAccount : {&cash, &bank}) {
        QCOMPARE(pAccount->m_dOpeningBalance, 0.0);
        QVERIFY(pAccount->m_strDescription.isEmpty());
        // The day balances must exist from the start, even though there are no transactions yet.
        QVERIFY(pAccount->GetDayBalances());
    }
    // Joins id and type into one text for each account, so "1:2" is Cash and "2:1" is Bank.
    QCOMPARE(Column(doc, "select id || ':' || type from accounts order by id"), (QStringList{"1:2", "2:1"}));
}

void tst_Seed::theBuiltInReportsAreMadeInOrder()
{
    CTovrinDoc& doc = *m_pDoc;
    const QStringList names = {"Summary Report",       "Accounts",    "Budget Report", "Income/Expense",
                               "Spending by Category", "Transactions"};
    // The type is expected to equal the report's place in the list, so it counts up along with the
    // names: Summary Report is 0 and Transactions is 5.
    int type = 0;
    auto name = names.begin();
    const CTime now(kTestNow());
    for (const CReportInfo& report : doc.m_reports) {
        QCOMPARE(report.m_nReportType, type++);
        QCOMPARE(report.m_strName, *name++);
        QCOMPARE(report.m_nRangeType, 0);
        QCOMPARE(report.m_nReportOwner, 0);
        // A built-in report covers everything through these flags, so its lists of chosen accounts
        // and categories stay empty.
        QVERIFY(report.m_bAllAccounts && report.m_bAllCategories && report.m_bTransactions);
        QVERIFY(report.m_accountIds.empty() && report.m_categoryIds.empty());
        QCOMPARE(report.m_start.GetYear(), 2024);
        // Start and finish are the same moment until a range is chosen.
        QCOMPARE(report.m_start, report.m_finish);
    }
    // The loop would pass on a list that is too short; this makes sure that six reports went
    // through it.
    QCOMPARE(type, 6);
    QCOMPARE(Column(doc, "select reportType || ':' || reportOwner || ':' || rangeType from reports order by rowid"),
             (QStringList{"0:0:0", "1:0:0", "2:0:0", "3:0:0", "4:0:0", "5:0:0"}));
}

void tst_Seed::aRussianProjectKeepsItsRussianNames()
{
    CEnvironment env;
    // The names are taken from the text table when the project is made, so the language is set and
    // the texts reloaded before that.
    g_language.SetRussian();
    g_utilFuncs.ReloadTexts();
    std::unique_ptr<CTestDoc> pDoc = NewProject(env, QStringLiteral("RUB"));
    CTovrinDoc& doc = *pDoc;
    // Run three times: on the new project, after the switch back to English, and after loading
    // from the database again.
    const auto check = [&doc] {
        QCOMPARE(doc.m_accounts.front().m_strName, QStringLiteral("Наличные"));
        QCOMPARE(doc.m_accounts.back().m_strName, QStringLiteral("Банк"));
        QCOMPARE(g_utilFuncs.FindCategoryById(3, doc.m_categories)->m_strName, QStringLiteral("Автомобиль"));
        // Looked up by owner 0 and type 0, the Summary Report, so the search does not depend on
        // the translated name.
        const CReportInfo* pSummary = doc.m_manager.FindReportByOwnerAndType(doc.m_reports, 0, 0);
        QVERIFY(pSummary);
        QCOMPARE(pSummary->m_strName, QStringLiteral("Сводный отчёт"));
        // Currency names are English in every language.
        QVERIFY(doc.m_pProject->m_pBase);
        QCOMPARE(doc.m_pProject->m_pBase->name, QStringLiteral("Russian Rouble"));
    };
    check();
    QCOMPARE(CategoryCount(doc.m_categories), 67);

    // Switching the language later renames nothing, in memory or stored.
    g_language.SetEnglish();
    g_utilFuncs.ReloadTexts();
    check();
    // Replaces what is in memory with what is stored. The check after it therefore speaks of the
    // database, while the one before speaks of the lists.
    doc.ReloadProjectData();
    check();
}

void tst_Seed::theNewProjectHasTheDefaultPeriodAndToday()
{
    CTovrinDoc& doc = *m_pDoc;
    // The period runs from the first of the current month, November 2024, to the last second of
    // the following year.
    QCOMPARE(doc.m_pProject->m_start, CTime(2024, 11, 1, 0, 0, 0));
    QCOMPARE(doc.m_pProject->m_finish, CTime(2025, 12, 31, 23, 59, 59));
    // November and December 2024 and the twelve months of 2025 make 14.
    QCOMPARE(doc.m_pMonths->size(), size_t(14));
    // The day shown and today's date are kept in separate fields, and both must begin at the
    // test's fixed date, 15 November 2024.
    for (int* pField : {&doc.m_nYear, &doc.m_nTodayYear})
        QCOMPARE(*pField, 2024);
    for (int* pField : {&doc.m_nMonth, &doc.m_nTodayMonth})
        QCOMPARE(*pField, 11);
    for (int* pField : {&doc.m_nDay, &doc.m_nTodayDay})
        QCOMPARE(*pField, 15);
    QVERIFY(doc.m_reminders.empty());
    // The period and the currencies are stored, so the saved project opens
    // with them.
    QCOMPARE(Column(doc, "select startDate || ':' || finishDate || ':' || baseCurrency || ':' || currencies from "
                         "projectSettings"),
             QStringList{"20241101:20251231:EUR:EUR;"});
}

void tst_Seed::theNewProjectIsNeverSavedOverThePreviousOne()
{
    CEnvironment env;
    CTestDoc doc(env.settings);
    const QString home = QDir(env.projects).filePath(QStringLiteral("Home.tovrin"));
    QVERIFY(WriteText(home));
    // The digest stands for the old project's content, so that any write to the file shows up at
    // the end.
    const QByteArray before = FileDigest(home);
    // The document still points at the old project, so a save that kept this path would overwrite
    // it.
    doc.SetProjectPath(home);
    // An empty file is enough to take the first name, so the new project has to move on to
    // Untitled 2.
    QFile untitled(QDir(env.projects).filePath(QStringLiteral("Untitled.tovrin")));
    QVERIFY(untitled.open(QIODevice::WriteOnly));
    untitled.close();

    doc.CreateWorkingDatabase();
    // Exactly one save was made, and it carried an empty path rather than that of Home.tovrin.
    QCOMPARE(doc.savedPaths, QStringList{QString()});
    QCOMPARE(doc.m_pProject->m_strName, QStringLiteral("Untitled 2"));
    // The path is set to the new name in the projects folder, next to the old project and not in
    // its place.
    QCOMPARE(doc.GetProjectPath(), QDir(env.projects).filePath(QStringLiteral("Untitled 2.tovrin")));
    QCOMPARE(doc.GetTitle(), QStringLiteral("Untitled 2"));
    QCOMPARE(FileDigest(home), before);
    QVERIFY(doc.m_bBackupDue);
}

void tst_Seed::withoutAProjectsFolderNoPathIsMadeUp()
{
    CEnvironment env;
    // Emptied after the environment has been set up and before the document is made, so the new
    // project finds no folder to build a path from.
    CRegistryStore::Global().Write(CRegistryStore::ProductKey(), QStringLiteral("1009"), QString());
    CTestDoc doc(env.settings);
    doc.SetProjectPath(QDir(env.projects).filePath(QStringLiteral("Home.tovrin")));
    doc.CreateWorkingDatabase();
    QCOMPARE(doc.savedPaths, QStringList{QString()});
    // The old project's path must be gone as well; if it stayed, the next save would go to
    // Home.tovrin.
    QVERIFY(doc.GetProjectPath().isEmpty());
    QCOMPARE(doc.m_pProject->m_strName, QStringLiteral("Untitled"));
}

void tst_Seed::theWorkingFilesOfThePreviousProjectGo()
{
    CEnvironment env;
    // Other projects may have working files in this folder already, such as the shared one, so the
    // list at the end is compared with this one and not with an empty list.
    const QStringList before = WorkFiles();
    QStringList first;
    {
        CTestDoc doc(env.settings);
        doc.CreateWorkingDatabase();
        const QString database = QFileInfo(doc.m_manager.GetDatabasePath()).fileName();
        const QString rates = QFileInfo(doc.m_rateManager.GetPath()).fileName();
        // A working file is named by 32 hexadecimal digits; the ending .rts marks the rates and
        // .rtsd the database.
        const QRegularExpression workName(QStringLiteral("^[0-9a-f]{32}\\.rts$"));
        QVERIFY2(workName.match(rates).hasMatch(), qPrintable(rates));
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{32}\\.rtsd$")).match(database).hasMatch(),
                 qPrintable(database));
        // Dropping the last letter turns .rtsd into .rts, so this compares the digits: the two
        // files must not share one name.
        QVERIFY(database.chopped(1) != rates);
        // The rates begin as an exact copy of the shipped store.
        QCOMPARE(FileDigest(doc.m_rateManager.GetPath()), env.shippedDigest);
        first = WorkFiles();
        QVERIFY(first.contains(database) && first.contains(rates));

        // A second new project replaces both working files.
        doc.CreateWorkingDatabase();
        const QStringList second = WorkFiles();
        QVERIFY(!second.contains(database));
        QVERIFY(!second.contains(rates));
        // The same number of files under new names means that the old pair was removed rather than
        // kept beside the new one.
        QCOMPARE(second.size(), first.size());
        QVERIFY(env.messages.shown.isEmpty());
    }
    QCOMPARE(WorkFiles(), before);
    // Work went on in the copy, so the shipped store is unchanged after two projects.
    QCOMPARE(FileDigest(env.shippedStore), env.shippedDigest);
}

void tst_Seed::aMissingShippedStoreIsReportedOnce()
{
    CEnvironment env;
    // Removed before the document is made, so there is nothing to copy when the working files are
    // set up.
    QVERIFY(QFile::remove(env.shippedStore));
    CTestDoc doc(env.settings);
    doc.CreateWorkingDatabase();
    // One message for the whole creation, even though the rates are needed in more than one step.
    QCOMPARE(env.messages.shown.size(), 1);
    QCOMPARE(env.messages.shown.front().caption, QStringLiteral("Corvane Tovrin"));
    // Creation carries on without the shipped store: the rates are still open, the dollar, number
    // 144, has a rate of 1, and the accounts are made.
    QVERIFY(doc.m_rateManager.IsOpen());
    QCOMPARE(doc.m_rateManager.GetRate(2024, 11, 15, 144), 1.0f);
    QCOMPARE(CountRows(doc, "select count(*) from accounts"), 2);
    // The lost file must not be put back in its old place by the work on the rates.
    QVERIFY(!QFile::exists(env.shippedStore));
}

void tst_Seed::anUnusableWorkFolderIsReportedAndNothingIsMade()
{
    CEnvironment env;
    // Made while the temporary folder is still usable, so that only the creation of the working
    // files meets the failure.
    CTestDoc doc(env.settings);
    const QByteArray tmp = qgetenv("TMPDIR");
    // A private temporary folder below a regular file cannot exist.
    const QString file = QDir(env.dir.path()).filePath(QStringLiteral("plain-file"));
    QVERIFY(WriteText(file));
    // Qt takes the temporary folder from this variable on Unix, so the change reaches the code
    // under test without any other setup.
    qputenv("TMPDIR", QFile::encodeName(file));
    doc.CreateWorkingDatabase();
    // Put back before the checks, because a failed check leaves the function at once and later
    // cases would inherit the unusable folder.
    qputenv("TMPDIR", tmp);
    QCOMPARE(env.messages.shown.size(), 1);
    // Creation stops before anything is saved, and the document is left with no database path and
    // no accounts rather than half filled.
    QVERIFY(doc.savedPaths.isEmpty());
    QVERIFY(doc.m_manager.GetDatabasePath().isEmpty());
    QVERIFY(doc.m_accounts.empty());
}

// Runs without a graphical application, so no display is needed. The moc file is included below
// because the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(tst_Seed)
#include "tst_Seed.moc"
