/*
 * Builds streams of the older project format in memory with the fixture's writer, has
 * COlderProjectReader read them, and compares the resulting COlderProject with what went in. Most
 * tests start from one sample project and either change a field before it is written or overwrite
 * bytes afterwards, at an offset that the writer noted under a name. Where a read must fail, the
 * tests look at the status and the message, and several also check that the result object still
 * holds what it held before the call. Each test makes its own stream, reader and result, so their
 * order does not matter.
 */
#include "OlderArchiveWriter.h"

#include "document/COlderProject.h"
#include "document/COlderProjectReader.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <iterator>

using namespace OlderFixture;

// Lets these two types serve as columns of test data, for addColumn and QFETCH. Qt wants this
// macro at global scope, so it stands ahead of the unnamed namespace.
Q_DECLARE_METATYPE(OlderFixture::TextForm)
Q_DECLARE_METATYPE(COlderProjectReader::Status)

namespace {

// The password "secret" under the older files' salt, in its two stored
// forms: the check made from its password digest, and the one made from the
// typed text itself.
const QString kCheckOfDigest = "1c23fb9f5b0941357b1776b1e01eb097";
// OuterDigest applied to the typed text must give this value, while applying it to the password
// digest gives the one above. The tests need the two to differ, to tell which form was matched.
const QString kCheckOfTyped = "1f00a7b1e0359b69467a201b8f3ad017";

// Walks from begin(), so it also serves lists without an index operator, and returns a reference
// into the list itself rather than a copy. The index is not checked: the tests compare size()
// first, and a failed QCOMPARE leaves the test before a bad index is used.
template <typename List> auto& At(List& list, int index)
{
    return *std::next(list.begin(), index);
}

// A fake zip part: the reader hands the bytes on without looking into them.
QByteArray RateStoreBytes()
{
    QByteArray bytes("PK\x03\x04");
    // The values wrap at eight bits, for example 37 * 7 = 259 becomes 3, and the first one is
    // zero, so code that took the bytes for a terminated string would cut them short. With the
    // four bytes above, the part is 64 bytes long, well over the 22 up to which a length means no
    // rate store.
    for (int i = 0; i < 60; ++i)
        bytes.append(char(i * 7));
    return bytes;
}

// One project with something in every section, for the given version.
Project SampleProject(int minor, const QString& passwordText = QString())
{
    Project p;
    // Gives "[ZQF-3.0]" to "[ZQF-3.3]", nine characters each time. The tests that cut the marker
    // off a stream count on that length.
    p.marker = QString("[ZQF-3.%1]").arg(minor);
    // The flag follows from the text, so passing a check is enough to get a protected project. A
    // test that wants the two to disagree sets the flag afterwards.
    p.passwordFlag = passwordText.isEmpty() ? 0 : 1;
    p.passwordText = passwordText;
    p.hint = "the usual one";
    p.name = QString::fromUtf8("Häuser & Co");
    p.valueA = 1.5;
    p.valueB = -2.25;
    p.startDay = 1, p.startMonth = 1, p.startYear = 2009;
    p.finishDay = 31, p.finishMonth = 12, p.finishYear = 2009;
    p.baseCode = "EUR";
    p.reserved1 = "Euro";
    p.reserved2 = QString::fromUtf8("€");
    // Three entries are stored, but the third repeats code 48 under another name. The reader keeps
    // the first holder of a code, so two currencies are expected back.
    p.currencies = {
        {"EUR", "Euro", QString::fromUtf8("€"), 48}, {"USD", "U.S. Dollar", "$", 144}, {"EUX", "Second Euro", "E", 48}};

    Category salary;
    salary.id = 1, salary.name = "Salary", salary.type = 0;
    Category car;
    car.id = 2, car.name = "Car", car.type = 1, car.flag = false, car.budgetMode = 2;
    // Mode 2 comes with twelve budgets, one a month. The last is 120.5 and not 120, so that a lost
    // fraction shows.
    car.budgets = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120.5};
    Category fuel;
    // The stored type 0 differs from the type 1 of the category it goes into, which lets the test
    // tell an inherited type from a stored one. Mode 1 comes with a single budget.
    fuel.id = 3, fuel.name = "Fuel", fuel.type = 0, fuel.budgetMode = 1, fuel.budgets = {75.25};
    Category repairs;
    repairs.id = 4, repairs.name = "Repairs", repairs.type = 1;
    // The subcategories are copied in here, and car itself on the next line, so each must be
    // filled in before it is added; a later change to fuel would not reach the project.
    car.subcategories = {fuel, repairs};
    p.categories = {salary, car};

    Account cash;
    cash.id = 1, cash.description = "Wallet", cash.name = "Cash", cash.current = 100.0, cash.opening = -250.5;
    cash.type = 2, cash.currencyCode = "EUR";
    Account bank;
    bank.id = 2, bank.description = "Giro", bank.name = "Bank", bank.current = 900.0, bank.opening = 1000.0;
    // "XYZ" is none of the project's currency codes. The reader must hand it over as text all the
    // same and not refuse the account.
    bank.shown = false, bank.number = "DE12", bank.bankName = "Sparkasse", bank.type = 1, bank.currencyCode = "XYZ";
    p.accounts = {cash, bank};

    Transaction fuelStop;
    fuelStop.id = 7, fuelStop.categoryId = 3, fuelStop.type = 1;
    // Minute, hour and second all differ and are set in the order in which the stream stores them,
    // so that a swapped pair would show in the time read back.
    fuelStop.minute = 30, fuelStop.hour = 9, fuelStop.second = 15;
    fuelStop.parentId = 3, fuelStop.name = "Fuel stop", fuelStop.amount = 12.5, fuelStop.accountId = 1;
    fuelStop.checked = true, fuelStop.description = "Tank", fuelStop.reservedValue = 9.75, fuelStop.rate = 1.25f;
    fuelStop.reservedText = "ignored", fuelStop.extra = 42;
    Transaction move;
    // Id 0, a negative amount and a target account are together in this one transaction. All three
    // must come back as stored.
    move.id = 0, move.type = 2, move.minute = 35, move.hour = 14, move.second = 50;
    move.name = "To the bank", move.amount = -100.0, move.accountId = 1, move.targetAccountId = 2;
    Transaction pay;
    pay.id = 9, pay.categoryId = 1, pay.type = 0, pay.name = "Pay", pay.amount = 2000.0, pay.accountId = 2;

    Month january;
    january.month = 1, january.firstWeekday = 0, january.dayCount = 31, january.year = 2009;
    // The first weekday stored here, 0, is not the one expected back: the reader works it out from
    // month and year and gives 5 for January 2009.
    january.name = "January";
    // The second day has neither a note nor transactions, so the reading of an empty day is
    // covered, along with the step from it to the next month.
    january.days = {{1, 4, "New year", {fuelStop, move}}, {15, 4, QString(), {}}};
    Month february;
    february.month = 2, february.firstWeekday = 1, february.dayCount = 28, february.year = 2009;
    february.name = "February";
    february.days = {{28, 6, "Month end", {pay}}};
    p.months = {january, february};

    Overrun overrun;
    // Filled in for every version, although only a 3.3 stream is expected to give it back.
    overrun.name = "Fuel stop", overrun.type = 1, overrun.year = 2009, overrun.month = 1, overrun.day = 1;
    overrun.hour = 9, overrun.minute = 30, overrun.second = 15, overrun.amount = 12.5;
    overrun.accountId = 1, overrun.categoryId = 3, overrun.reservedText = "x", overrun.reservedValue = 5;
    overrun.limit = 10.0, overrun.spent = 12.5;
    p.overruns = {overrun};

    Report summary;
    summary.id = 1, summary.name = "Summary Report", summary.owner = 0;
    Report march;
    // The second report limits itself to certain accounts and categories and has a range of its
    // own, whereas the first leaves those fields at their defaults. Together they cover records
    // with and without id lists.
    march.id = 8, march.name = "March", march.reportType = 3, march.rangeType = 2, march.owner = 2;
    march.allAccounts = false, march.allCategories = false;
    march.startYear = 2009, march.startMonth = 3, march.startDay = 1;
    march.finishYear = 2009, march.finishMonth = 3, march.finishDay = 31;
    march.accountIds = {1, 2}, march.categoryIds = {3};
    p.reports = {summary, march};
    // Versions before 3.2 keep a number of reports and no records. Here 3.1 gets 2, so that the
    // test sees a count that is not zero, and the other versions get 0.
    p.earlierReportCount = minor == 1 ? 2 : 0;

    p.rateStore = RateStoreBytes();
    // The length is a field apart from the bytes, which lets other tests make the two disagree.
    p.rateStoreLength = quint64(p.rateStore.size());
    return p;
}

// Without a reader from the caller a local one does the work, and its status and message are gone
// on return. Tests that look at either of them therefore call Read on a reader of their own.
bool ReadInto(const QByteArray& data, COlderProject& result, COlderProjectReader* pReader = nullptr)
{
    COlderProjectReader reader;
    COlderProjectReader& r = pReader ? *pReader : reader;
    return r.Read(data, result);
}

// Takes the data by value, so the caller's stream stays as it was and can serve for many rows.
// Four bytes replace four bytes, which keeps the length and all noted offsets valid and lets calls
// be nested. The offset must come from the same stream.
QByteArray PatchInt32(QByteArray data, qint64 offset, qint32 value)
{
    char bytes[4];
    // Fixes the byte order of the stream whatever that of the machine running the test.
    qToLittleEndian<qint32>(value, bytes);
    data.replace(qsizetype(offset), 4, bytes, 4);
    return data;
}

// Reads the stored number first and writes it back changed, so a row can ask for one more than the
// sample holds without knowing how many that is: a count of 3 becomes 4.
QByteArray AddToInt32(const QByteArray& data, qint64 offset, qint32 delta)
{
    return PatchInt32(data, offset, qFromLittleEndian<qint32>(data.constData() + offset) + delta);
}

// The same for an eight-byte field, which the rate-store length is. Patching four bytes would
// change only half of it.
QByteArray PatchUInt64(QByteArray data, qint64 offset, quint64 value)
{
    char bytes[8];
    qToLittleEndian<quint64>(value, bytes);
    data.replace(qsizetype(offset), 8, bytes, 8);
    return data;
}

// Unlike the patches, this moves everything behind the offset, so offsets noted for the original
// stream are right only up to the place of insertion. The result should not be patched further on
// with them.
QByteArray InsertAt(QByteArray data, qint64 offset, const QByteArray& bytes)
{
    data.insert(qsizetype(offset), bytes);
    return data;
}

} // namespace

// QTest calls the slot ending in _data first and then runs the slot of the same name once for each
// row; QFETCH finds a column by its name, which must therefore match the one given to addColumn,
// as must the type. A failed check ends the current row only. Slots without such a partner run
// once.
class tst_OlderProjectReader : public QObject
{
    Q_OBJECT

private slots:
    // Makes eight rows, the minor versions 0 to 3 with the marker in each of its two forms.
    void markersAreRecognisedInEitherTextForm_data()
    {
        QTest::addColumn<QString>("marker");
        QTest::addColumn<bool>("narrow");
        QTest::addColumn<int>("minor");
        for (int minor = 0; minor < 4; ++minor) {
            const QString marker = QString("[ZQF-3.%1]").arg(minor);
            QTest::addRow("%s one-byte", qPrintable(marker)) << marker << true << minor;
            QTest::addRow("%s two-byte", qPrintable(marker)) << marker << false << minor;
        }
    }
    // The marker is read once alone, through ReadMarker, and once as the start of the whole
    // stream. The second read shows that the reader goes on at the right byte after a marker of
    // either form.
    void markersAreRecognisedInEitherTextForm()
    {
        QFETCH(QString, marker);
        QFETCH(bool, narrow);
        QFETCH(int, minor);
        Project p = SampleProject(minor);
        p.narrowMarker = narrow;
        const QByteArray data = Write(p);
        COlderProjectReader reader;
        // For a known marker the return value is the minor version itself, so 0 is a success here
        // and not a failure; an unknown marker gives -1.
        QCOMPARE(reader.ReadMarker(data), minor);
        COlderProject result;
        QVERIFY2(reader.Read(data, result), qPrintable(reader.GetErrorMessage()));
        QCOMPARE(result.GetMinor(), minor);
    }

    // A whole 3.1 stream written byte by byte: an unprotected project with
    // one currency, one month, one day and one transaction, a report count
    // of 0 followed directly by a rate-store length of 22.
    void knownStreamOfVersion31()
    {
        // clang-format off
        const QByteArray data = QByteArray::fromHex(
            "095b5a51462d332e315d"                         // "[ZQF-3.1]", one-byte form
            "00000000"                                     // password flag
            "00" "00" "0454657374"                         // password text, hint, name "Test"
            "000000000000f83f" "0000000000000000"          // 1.5, 0.0
            "0100000002000000da070000"                     // start 1.2.2010
            "1c00000002000000da070000"                     // finish 28.2.2010
            "03455552" "00" "00"                           // base "EUR", two reserved texts
            "01000000" "03455552" "044575726f" "0180" "30000000" // EUR, Euro, €, 48
            "00000000" "00000000"                          // no categories, no accounts
            "01000000"                                     // one month
            "02000000000000001c000000da070000" "00"        // February 2010, weekday 0, 28 days
            "01000000" "0e00000000000000" "00"             // one day: the 14th, value 0, no note
            "01000000"                                     // one transaction
            "05000000ffffffff01000000" "230000000e00000032000000" "ffffffff" // id 5, expense, 14:35:50
            "03546561" "0000000000000440" "01000000ffffffff" "01" "00"       // "Tea", 2.5, account 1, checked
            "0000000000000000" "0000803f" "00" "07000000"  // reserved, rate 1.0, reserved, extra 7
            "00000000"                                     // report count
            "1600000000000000");                           // rate-store length 22
        // clang-format on
        COlderProject result;
        // The bytes above do not come from the fixture's writer, so this test would notice if
        // writer and reader shared the same wrong idea of the format.
        COlderProjectReader reader;
        QVERIFY2(reader.Read(data, result), qPrintable(reader.GetErrorMessage()));
        QCOMPARE(result.GetMinor(), 1);
        QVERIFY(!result.IsPasswordProtected());
        const CProject& project = *result.m_pProject;
        QCOMPARE(project.m_strName, QString("Test"));
        QCOMPARE(project.m_dAmountA, 1.5);
        // The period covers whole days: the start is taken at 00:00:00 and the finish at 23:59:59,
        // so that a transaction late on the last day still falls within it.
        QCOMPARE(project.m_start, CTime(2010, 2, 1, 0, 0, 0));
        QCOMPARE(project.m_finish, CTime(2010, 2, 28, 23, 59, 59));
        QCOMPARE(project.m_strOlderBaseCode, QString("EUR"));
        QCOMPARE(project.m_currencies.size(), size_t(1));
        QCOMPARE(project.m_currencies.front().symbol, QString::fromUtf8("€"));
        QCOMPARE(project.m_currencies.front().code, 48);
        QCOMPARE(result.m_months.size(), size_t(1));
        const CMonth& month = result.m_months.front();
        QCOMPARE(month.m_nFirstWeekday, 2); // 1 February 2010 was a Monday
        const CDay& day = month.m_days.front();
        // The day record holds the number 14 alone; year and month have to come from the month
        // record around it.
        QCOMPARE(day.m_date, CSimpleDate(2010, 2, 14));
        const CTransaction& t = day.m_transactions.front();
        QCOMPARE(t.m_nId, 5);
        QCOMPARE(t.m_nType, 1);
        // The stream stores the minute ahead of the hour, 35 before 14. Taking them in the usual
        // order would give the hour 35, which does not exist.
        QCOMPARE(t.GetTime(), CSimpleTime(14, 35, 50));
        QCOMPARE(t.m_strName, QString("Tea"));
        QCOMPARE(t.m_dAmount, 2.5);
        QCOMPARE(t.m_nAccountId, 1);
        QCOMPARE(t.m_nTargetAccountId, -1);
        QVERIFY(t.m_bChecked);
        QCOMPARE(t.m_fRate, 1.0f);
        QCOMPARE(t.m_nExtraId, 7);
        QCOMPARE(result.m_nReportCount, 0);
        // The stream ends right behind the length 22. That must not count as a cut file, since a
        // length up to 22 announces no rate store.
        QVERIFY(!result.HasRateStore());
        QVERIFY(result.m_rateStore.isEmpty());
    }

    // Eight rows cross the versions with and without a password, in the wide text form. The four
    // after them cover the other forms and length widths, each with one version only, and one of
    // them uses the second password check.
    void everyVersionReadsBackWhatTheFixtureWrote_data()
    {
        QTest::addColumn<int>("minor");
        QTest::addColumn<QString>("passwordText");
        QTest::addColumn<TextForm>("form");
        for (int minor = 0; minor < 4; ++minor) {
            QTest::addRow("3.%d without password", minor) << minor << QString() << TextForm::Wide;
            QTest::addRow("3.%d with password", minor) << minor << kCheckOfDigest << TextForm::Wide;
        }
        QTest::newRow("3.3 one-byte texts") << 3 << QString() << TextForm::Narrow;
        QTest::newRow("3.2 one-byte texts, 32-bit lengths") << 2 << QString() << TextForm::Narrow32;
        QTest::newRow("3.0 two-byte texts, 16-bit lengths") << 0 << kCheckOfTyped << TextForm::Wide16;
        QTest::newRow("3.1 two-byte texts, 64-bit lengths") << 1 << kCheckOfDigest << TextForm::Wide64;
    }
    // Compares every section with the sample. Where the reader is meant to differ from what was
    // stored, the expected value is the reader's: the repeated currency is gone, subcategories
    // take their parent's type, first weekdays are worked out again and dates become the bounds of
    // whole days.
    void everyVersionReadsBackWhatTheFixtureWrote()
    {
        QFETCH(int, minor);
        QFETCH(QString, passwordText);
        QFETCH(TextForm, form);
        Project p = SampleProject(minor, passwordText);
        p.textForm = form;
        COlderProject result;
        COlderProjectReader reader;
        QVERIFY2(reader.Read(Write(p), result), qPrintable(reader.GetErrorMessage()));

        QCOMPARE(result.GetMinor(), minor);
        QCOMPARE(result.IsPasswordProtected(), !passwordText.isEmpty());
        QCOMPARE(result.GetPasswordText(), passwordText);

        // Header.
        const CProject& project = *result.m_pProject;
        QCOMPARE(project.m_strHint, QString("the usual one"));
        QCOMPARE(project.m_strName, QString::fromUtf8("Häuser & Co"));
        QCOMPARE(project.m_dAmountA, 1.5);
        QCOMPARE(project.m_dAmountB, -2.25);
        QCOMPARE(project.m_start, CTime(2009, 1, 1, 0, 0, 0));
        QCOMPARE(project.m_finish, CTime(2009, 12, 31, 23, 59, 59));
        QCOMPARE(project.m_strOlderBaseCode, QString("EUR"));
        // Reading keeps the base currency as a code only. The pointer stays null at this stage, so
        // code that runs right after a read must not follow it.
        QVERIFY(project.m_pBase == nullptr);
        QCOMPARE(project.m_currencies.size(), size_t(2)); // the second code 48 is dropped
        QCOMPARE(At(project.m_currencies, 0).codeStr, QString("EUR"));
        QCOMPARE(At(project.m_currencies, 0).name, QString("Euro"));
        QCOMPARE(At(project.m_currencies, 0).symbol, QString::fromUtf8("€"));
        QCOMPARE(At(project.m_currencies, 1).codeStr, QString("USD"));
        QCOMPARE(At(project.m_currencies, 1).code, 144);

        // Categories: a subcategory takes its category's type and parent.
        QCOMPARE(result.m_categories.size(), size_t(2));
        const CCategory& salary = At(result.m_categories, 0);
        QCOMPARE(salary.m_nId, 1);
        QCOMPARE(salary.m_strName, QString("Salary"));
        QCOMPARE(salary.m_nType, 0);
        QVERIFY(salary.m_subcategories.empty());
        // Has to be a reference to the element in the result, because its address is compared
        // below with the parent pointer of a subcategory; a copy would have another address.
        CCategory& car = At(result.m_categories, 1);
        QCOMPARE(car.m_strName, QString("Car"));
        QCOMPARE(car.m_nType, 1);
        QCOMPARE(car.m_bShown, false);
        QCOMPARE(car.m_nBudgetMode, qint16(2));
        QCOMPARE(car.m_budgets.size(), size_t(12));
        // Months count from 1, so 12 asks for the last of the twelve values.
        QCOMPARE(car.GetMonthBudget(12), 120.5);
        QCOMPARE(car.m_subcategories.size(), size_t(2));
        const CCategory& fuel = At(car.m_subcategories, 0);
        QCOMPARE(fuel.m_nId, 3);
        QCOMPARE(fuel.m_strName, QString("Fuel"));
        QCOMPARE(fuel.m_nType, 1);
        QCOMPARE(fuel.m_pParent, &car);
        QCOMPARE(fuel.m_nBudgetMode, qint16(1));
        // With a single budget the same value answers for any month; 5 is just an example.
        QCOMPARE(fuel.GetMonthBudget(5), 75.25);
        QCOMPARE(At(car.m_subcategories, 1).m_strName, QString("Repairs"));

        // Accounts, opening balances included in every version.
        QCOMPARE(result.m_accounts.size(), size_t(2));
        const CAccount& cash = At(result.m_accounts, 0);
        QCOMPARE(cash.m_nId, 1);
        QCOMPARE(cash.m_strName, QString("Cash"));
        QCOMPARE(cash.m_strDescription, QString("Wallet"));
        QCOMPARE(cash.m_dCurrentBalance, 100.0);
        QCOMPARE(cash.m_dOpeningBalance, -250.5);
        QCOMPARE(cash.m_nType, 2);
        QCOMPARE(cash.m_strCurrencyCode, QString("EUR"));
        const CAccount& bank = At(result.m_accounts, 1);
        QCOMPARE(bank.m_dOpeningBalance, 1000.0);
        QCOMPARE(bank.m_bShown, false);
        QCOMPARE(bank.m_strNumber, QString("DE12"));
        QCOMPARE(bank.m_strBankName, QString("Sparkasse"));
        QCOMPARE(bank.m_strCurrencyCode, QString("XYZ"));
        // Asked for each of the four versions in turn, as the minor comes from the row, and the
        // answer must be yes every time.
        QVERIFY(COlderProject::ConvertsOpeningBalances(minor));

        // Months and days: the stored first weekday is computed again.
        QCOMPARE(result.m_months.size(), size_t(2));
        const CMonth& january = At(result.m_months, 0);
        QCOMPARE(january.m_nMonth, 1);
        QCOMPARE(january.m_nYear, 2009);
        QCOMPARE(january.m_strName, QString("January"));
        // Weekdays count from Sunday as 1, which makes Thursday 5. The sample stored 0, so a
        // reader that passed the stored number through would fail here.
        QCOMPARE(january.m_nFirstWeekday, 5); // 1 January 2009 was a Thursday
        QCOMPARE(january.m_days.size(), size_t(2));
        const CDay& newYear = At(january.m_days, 0);
        QCOMPARE(newYear.m_date, CSimpleDate(2009, 1, 1));
        QCOMPARE(newYear.m_strNote, QString("New year"));
        QCOMPARE(At(january.m_days, 1).m_date, CSimpleDate(2009, 1, 15));
        // A day without transactions stays in the month and is not dropped.
        QVERIFY(At(january.m_days, 1).m_transactions.empty());
        const CMonth& february = At(result.m_months, 1);
        QCOMPARE(february.m_nFirstWeekday, 1); // a Sunday
        QCOMPARE(february.m_days.front().m_date, CSimpleDate(2009, 2, 28));
        QCOMPARE(february.m_days.front().m_strNote, QString("Month end"));

        // Transactions, in file order, references not yet resolved.
        QCOMPARE(newYear.m_transactions.size(), size_t(2));
        const CTransaction& fuelStop = At(newYear.m_transactions, 0);
        QCOMPARE(fuelStop.m_nId, 7);
        QCOMPARE(fuelStop.m_nCategoryId, 3);
        QCOMPARE(fuelStop.m_nType, 1);
        QCOMPARE(fuelStop.GetTime(), CSimpleTime(9, 30, 15));
        QCOMPARE(fuelStop.m_nParentId, 3);
        QCOMPARE(fuelStop.m_strName, QString("Fuel stop"));
        QCOMPARE(fuelStop.m_dAmount, 12.5);
        QCOMPARE(fuelStop.m_nAccountId, 1);
        // The sample sets no target account for this transaction, and -1 is how that reads back.
        // Zero would not do as the sign for it, since it could be taken for an id.
        QCOMPARE(fuelStop.m_nTargetAccountId, -1);
        QVERIFY(fuelStop.m_bChecked);
        QCOMPARE(fuelStop.m_strDescription, QString("Tank"));
        QCOMPARE(fuelStop.m_fRate, 1.25f);
        QCOMPARE(fuelStop.m_nExtraId, minor == 0 ? -1 : 42); // layout A has no such field
        QVERIFY(fuelStop.m_pAccount == nullptr);
        QVERIFY(fuelStop.m_pCategory == nullptr);
        const CTransaction& move = At(newYear.m_transactions, 1);
        QCOMPARE(move.m_nId, 0);
        QCOMPARE(move.m_nType, 2);
        QCOMPARE(move.GetTime(), CSimpleTime(14, 35, 50));
        QCOMPARE(move.m_dAmount, -100.0); // as stored: the conversion takes the absolute value
        QCOMPARE(move.m_nTargetAccountId, 2);
        const CTransaction& pay = february.m_days.front().m_transactions.front();
        QCOMPARE(pay.m_strName, QString("Pay"));
        QCOMPARE(pay.m_dAmount, 2000.0);

        // Overruns: 3.3 only.
        if (minor == 3) {
            QCOMPARE(result.m_overruns.size(), size_t(1));
            const COlderProject::COverrun& o = result.m_overruns.front();
            QCOMPARE(o.m_strName, QString("Fuel stop"));
            QCOMPARE(o.m_nType, 1);
            // The overrun carries its full date itself, unlike a day, which takes month and year
            // from its month.
            QCOMPARE(o.m_date, CSimpleDate(2009, 1, 1));
            QCOMPARE(o.m_time, CSimpleTime(9, 30, 15));
            QCOMPARE(o.m_dAmount, 12.5);
            QCOMPARE(o.m_nAccountId, 1);
            QCOMPARE(o.m_nCategoryId, 3);
            QCOMPARE(o.m_dLimit, 10.0);
            QCOMPARE(o.m_dSpent, 12.5);
        } else {
            QVERIFY(result.m_overruns.empty());
        }

        // Reports: records from 3.2 on, a bare count before.
        if (minor >= 2) {
            QCOMPARE(result.m_nReportCount, 2);
            // From 3.2 on the count must agree with the number of records read.
            QCOMPARE(result.m_reports.size(), size_t(2));
            const CReportInfo& summary = At(result.m_reports, 0);
            QCOMPARE(summary.m_strName, QString("Summary Report"));
            QCOMPARE(summary.m_nReportOwner, 0);
            const CReportInfo& march = At(result.m_reports, 1);
            QCOMPARE(march.m_nId, 8);
            QCOMPARE(march.m_strName, QString("March"));
            QCOMPARE(march.m_nReportType, 3);
            QCOMPARE(march.m_nRangeType, 2);
            QCOMPARE(march.m_nReportOwner, 2);
            QVERIFY(!march.m_bAllAccounts);
            QVERIFY(!march.m_bAllCategories);
            // A report's range gets the same whole-day bounds as the project's period.
            QCOMPARE(march.m_start, CTime(2009, 3, 1, 0, 0, 0));
            QCOMPARE(march.m_finish, CTime(2009, 3, 31, 23, 59, 59));
            QCOMPARE(march.m_accountIds, (std::vector<int>{1, 2}));
            QCOMPARE(march.m_categoryIds, (std::vector<int>{3}));
        } else {
            // Only the number survives from these versions: 2 for 3.1 and 0 for 3.0, as the sample
            // set them. The list stays empty even when the count does not, so the count must not
            // be used to index it.
            QCOMPARE(result.m_nReportCount, minor == 1 ? 2 : 0);
            QVERIFY(result.m_reports.empty());
        }

        // The embedded rate store.
        QVERIFY(result.HasRateStore());
        // The rate store comes last in the stream. Equal bytes here also show that every section
        // before it was read to its exact end, since one byte too many or too few would shift the
        // length and the content.
        QCOMPARE(result.m_rateStore, RateStoreBytes());
    }

    // Looks at the written bytes as well as at the value read back. A read alone would also
    // succeed if writer and reader both changed the text in ways that cancel out.
    void withoutPasswordTextsAreStoredAsTheyRead()
    {
        Project p = SampleProject(3);
        p.name = "Plain";
        const QByteArray data = Write(p);
        // The length 10 is needed: built from the literal alone, the byte array would end at the
        // first zero, after the P. The bytes are five characters of two bytes each, low byte
        // first.
        QVERIFY(data.contains(QByteArray("P\0l\0a\0i\0n\0", 10)));
        COlderProject result;
        QVERIFY(ReadInto(data, result));
        QCOMPARE(result.m_pProject->m_strName, QString("Plain"));
    }

    // The code page is named twice, once for the fixture that writes and once for the reader's
    // constructor. The stream does not carry it, so the two must agree for the name to come back.
    void oneByteTextsFollowTheLegacyCodePage()
    {
        Project p = SampleProject(2);
        p.codePage = "windows-1251";
        p.textForm = TextForm::Narrow;
        p.name = QString::fromUtf8("Дом");
        const QByteArray data = Write(p);
        // A length of 3 and then one byte for each letter. In UTF-8 the same name would take six
        // bytes, so this shows that the code page was used for writing.
        QVERIFY(data.contains(QByteArray::fromHex("03c4eeec")));
        COlderProject result;
        COlderProjectReader reader("windows-1251");
        QVERIFY(reader.Read(data, result));
        QCOMPARE(result.m_pProject->m_strName, QString::fromUtf8("Дом"));
    }

    // The rows lie on both sides of the limit: 22 is the greatest length that means no rate store,
    // 23 the smallest that makes the rest of the stream one.
    void rateStoreLengthDecidesWhetherOneFollows_data()
    {
        QTest::addColumn<quint64>("length");
        QTest::addColumn<QByteArray>("rest");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray zip23(23, 'z');
        QTest::newRow("0: none") << quint64(0) << QByteArray() << QByteArray();
        // Bytes behind such a length are left alone and do not make the file a damaged one.
        QTest::newRow("22: none, what follows is not read") << quint64(22) << QByteArray("left over") << QByteArray();
        QTest::newRow("23: the rest is the archive") << quint64(23) << zip23 << zip23;
        // The length is a lower bound and not the size of what is kept: 23 is announced, 27 bytes
        // follow, and all 27 are expected.
        QTest::newRow("the rest beyond the length belongs to it too")
            << quint64(23) << (zip23 + "tail") << (zip23 + "tail");
    }
    // Length and bytes are set independently of each other, in place of the sample's matching
    // pair. The stored length must be kept as it was read, even where it announces no rate store.
    void rateStoreLengthDecidesWhetherOneFollows()
    {
        QFETCH(quint64, length);
        QFETCH(QByteArray, rest);
        QFETCH(QByteArray, expected);
        Project p = SampleProject(3);
        p.rateStoreLength = length;
        p.rateStore = rest;
        COlderProject result;
        QVERIFY(ReadInto(Write(p), result));
        QCOMPARE(result.m_nRateStoreLength, length);
        QCOMPARE(result.HasRateStore(), length > 22);
        QCOMPARE(result.m_rateStore, expected);
    }

    // Pairs both stored forms with the right password and then with near misses, so that a
    // comparison which ignored case or trimmed blanks would be noticed.
    void passwordIsAcceptedInEitherDigestForm_data()
    {
        QTest::addColumn<QString>("passwordText");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("check of the password digest, right password") << kCheckOfDigest << "secret" << true;
        QTest::newRow("check of the typed text, right password") << kCheckOfTyped << "secret" << true;
        QTest::newRow("wrong case") << kCheckOfDigest << "Secret" << false;
        QTest::newRow("one character more") << kCheckOfTyped << "secret " << false;
        QTest::newRow("empty text") << kCheckOfDigest << "" << false;
        // The stored check is no password itself: what is typed is digested before it is compared,
        // and the digest of the check matches neither form.
        QTest::newRow("the stored check typed in") << kCheckOfDigest << kCheckOfDigest << false;
        QTest::newRow("the password digest typed in") << kCheckOfDigest << "739efd630e9dc77b6aa02ad9aa2979b2" << true;
    }
    // The decision needs only the stored text and the typed one, no reader and no project.
    void passwordIsAcceptedInEitherDigestForm()
    {
        QFETCH(QString, passwordText);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QCOMPARE(COlderProjectReader::IsPasswordAccepted(passwordText, typed), accepted);
    }

    // Ties the two constants to the function. The password tests rest on the same constants, so
    // when several of them fail together, this one tells whether the digest is the cause.
    void outerDigestIsTheSaltedMd5()
    {
        QCOMPARE(COlderProjectReader::OuterDigest("secret"), kCheckOfTyped);
        QCOMPARE(COlderProjectReader::OuterDigest("739efd630e9dc77b6aa02ad9aa2979b2"), kCheckOfDigest);
    }

    // Follows the check from the fixture through the stream into the result and on to the
    // comparison. Read takes no password and succeeds on a protected project; asking for one and
    // calling IsPasswordAccepted is up to the code that uses the result.
    void protectedFileCarriesItsCheckAndHint()
    {
        COlderProject result;
        QVERIFY(ReadInto(Write(SampleProject(3, kCheckOfTyped)), result));
        QVERIFY(result.IsPasswordProtected());
        QVERIFY(COlderProjectReader::IsPasswordAccepted(result.GetPasswordText(), "secret"));
        QVERIFY(!COlderProjectReader::IsPasswordAccepted(result.GetPasswordText(), "guess"));
        QCOMPARE(result.m_pProject->m_strHint, QString("the usual one"));
    }

    // Any flag other than 1 means no password.
    void passwordFlagOtherThanOneIsNoPassword()
    {
        Project p = SampleProject(3, kCheckOfDigest);
        // Overrides the 1 that the sample set because a check was passed. The check is still read
        // and kept, so whether a project is protected has to be asked of IsPasswordProtected and
        // cannot be told from a text that is not empty.
        p.passwordFlag = 2;
        COlderProject result;
        QVERIFY(ReadInto(Write(p), result));
        QVERIFY(!result.IsPasswordProtected());
        QCOMPARE(result.GetPasswordText(), kCheckOfDigest);
    }

    // Every cut of a stream fails with a message and leaves the caller's
    // result as it was.
    void truncatedStreamsFailCleanly_data()
    {
        QTest::addColumn<int>("minor");
        QTest::addColumn<QString>("passwordText");
        // Versions 3.1 and 3.3 get a password check and 3.0 and 3.2 none, so streams of both kinds
        // are cut.
        for (int minor = 0; minor < 4; ++minor)
            QTest::addRow("3.%d", minor) << minor << (minor % 2 ? kCheckOfDigest : QString());
    }
    void truncatedStreamsFailCleanly()
    {
        QFETCH(int, minor);
        QFETCH(QString, passwordText);
        // Puts a project of another version and name into the result first: 3.1 when 3.0 is
        // tested, otherwise 3.0. Any part of a failed read that leaked into the result would then
        // show.
        Project earlier = SampleProject(minor == 0 ? 1 : 0);
        earlier.name = "Earlier";
        COlderProject result;
        QVERIFY(ReadInto(Write(earlier), result));

        const QByteArray data = Write(SampleProject(minor, passwordText));
        // Four bytes stand ahead of the nine characters of two bytes each, 22 in all. A shorter
        // piece holds no whole marker and so gives UnknownMarker; from 22 bytes on the marker is
        // known and the status must be Damaged.
        const int markerBytes = 1 + 3 + 2 * 9;
        // Starts with an empty stream and stops one byte short of the whole, which would be valid.
        // The last cut takes only the final byte of the rate store, whose announced length then no
        // longer fits.
        for (qsizetype size = 0; size < data.size(); ++size) {
            COlderProjectReader reader;
            QVERIFY2(!reader.Read(data.left(size), result), qPrintable(QString("cut at %1").arg(size)));
            QCOMPARE(reader.GetStatus(),
                     size < markerBytes ? COlderProjectReader::UnknownMarker : COlderProjectReader::Damaged);
            QVERIFY(!reader.GetErrorMessage().isEmpty());
        }
        // Checked after all cuts, so a single one that changed the result is enough to fail.
        QCOMPARE(result.GetMinor(), minor == 0 ? 1 : 0);
        QCOMPARE(result.m_pProject->m_strName, QString("Earlier"));
        QCOMPARE(result.m_categories.size(), size_t(2));
    }

    void hostileStreamsFailCleanly_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<COlderProjectReader::Status>("status");

        // Write notes where the named fields begin. Each set of offsets is good only for the
        // stream it was filled with, since the layouts of 3.3 and 3.2 differ.
        Offsets o3, o2;
        const QByteArray v33 = Write(SampleProject(3), &o3);
        const QByteArray v32 = Write(SampleProject(2), &o2);
        const auto damaged = COlderProjectReader::Damaged;

        // These must be names under which the fixture notes its counts. Between them they reach
        // every nesting, from the currencies down to the transactions of a day and the ids of a
        // report.
        const char* counts[] = {"currencyCount",    "categoryCount",       "budgetCount",
                                "subcategoryCount", "accountCount",        "monthCount",
                                "dayCount",         "transactionCount",    "overrunCount",
                                "reportCount",      "reportAccountIdCount"};
        for (const char* name : counts) {
            QTest::addRow("%s huge", name) << PatchInt32(v33, o3.value(name), 0x7FFFFFFF) << damaged;
            QTest::addRow("%s negative", name) << PatchInt32(v33, o3.value(name), -1) << damaged;
            // The reader takes the bytes that follow for one more record. That misreading has to
            // end in a refusal and not in a project that is accepted with everything shifted.
            QTest::addRow("%s one too many", name) << AddToInt32(v33, o3.value(name), 1) << damaged;
        }

        // The bytes in the next rows are inserted and not patched, so the reader finds them where
        // the name's length belongs, with the real name still behind them.
        const qint64 name = o3.value("projectName");
        QTest::newRow("text with a 64-bit length above 0x7FFFFFFF")
            << InsertAt(v33, name, QByteArray::fromHex("ffffffffffffff0000008000000000")) << damaged;
        QTest::newRow("text with a 64-bit length past the end")
            << InsertAt(v33, name, QByteArray::fromHex("ffffffffffffffffffff7f00000000")) << damaged;
        QTest::newRow("text with a 32-bit length past the end")
            << InsertAt(v33, name, QByteArray::fromHex("fffffffeffffff")) << damaged;
        QTest::newRow("two-byte text twice as long as the rest")
            << InsertAt(v33, name, QByteArray::fromHex("fffeffffffffffffff00")) << damaged;
        QTest::newRow("wide marker twice") << InsertAt(v33, name, QByteArray::fromHex("fffefffffeff")) << damaged;

        // The sample's rate store has 64 bytes, so this announces 65: the smallest length that
        // must be refused.
        QTest::newRow("rate-store length past the end")
            << PatchUInt64(v33, o3.value("rateStoreLength"), quint64(RateStoreBytes().size()) + 1) << damaged;
        // As a signed number this would be -1 and would pass for less than what is left, so the
        // length has to be compared as unsigned.
        QTest::newRow("rate-store length 2^64-1")
            << PatchUInt64(v33, o3.value("rateStoreLength"), ~quint64(0)) << damaged;

        // A project date is stored as day, month and year of four bytes each, so the month lies at
        // + 4 and the year at + 8.
        const qint64 start = o3.value("startDate");
        QTest::newRow("project start month 13") << PatchInt32(v33, start + 4, 13) << damaged;
        QTest::newRow("project start year INT_MIN") << PatchInt32(v33, start + 8, INT_MIN) << damaged;
        // The month record begins with month, first weekday, day count and year, which puts the
        // year at + 12.
        const qint64 month = o3.value("month");
        QTest::newRow("month 13") << PatchInt32(v33, month, 13) << damaged;
        QTest::newRow("month 0") << PatchInt32(v33, month, 0) << damaged;
        QTest::newRow("month INT_MIN") << PatchInt32(v33, month, INT_MIN) << damaged;
        QTest::newRow("year INT_MIN") << PatchInt32(v33, month + 12, INT_MIN) << damaged;
        const qint64 day = o3.value("day");
        QTest::newRow("day 0") << PatchInt32(v33, day, 0) << damaged;
        QTest::newRow("day 32 of January") << PatchInt32(v33, day, 32) << damaged;
        QTest::newRow("day INT_MIN") << PatchInt32(v33, day, INT_MIN) << damaged;
        // Patches two fields: January becomes February and its day becomes 30. Both numbers are
        // possible by themselves, so the day must be checked against its own month and not only
        // against 31.
        QTest::newRow("30 February") << PatchInt32(PatchInt32(v33, month, 2), day, 30) << damaged;
        // Minute first, then hour at + 4 and second at + 8.
        const qint64 time = o3.value("transactionTime");
        QTest::newRow("minute 60") << PatchInt32(v33, time, 60) << damaged;
        QTest::newRow("hour 24") << PatchInt32(v33, time + 4, 24) << damaged;
        QTest::newRow("second -1") << PatchInt32(v33, time + 8, -1) << damaged;
        QTest::newRow("hour INT_MIN") << PatchInt32(v33, time + 4, INT_MIN) << damaged;
        // An overrun's date begins with the year, the other way round from a project date; month,
        // day and hour follow in that order, so the hour is at + 12.
        const qint64 overrun = o3.value("overrunDate");
        QTest::newRow("overrun year INT_MIN") << PatchInt32(v33, overrun, INT_MIN) << damaged;
        QTest::newRow("overrun month INT_MIN") << PatchInt32(v33, overrun + 4, INT_MIN) << damaged;
        QTest::newRow("overrun hour 25") << PatchInt32(v33, overrun + 12, 25) << damaged;
        // Repeated for 3.2, the first version with report records and one that gives back no
        // overruns.
        QTest::newRow("3.2 report count huge") << PatchInt32(v32, o2.value("reportCount"), 0x7FFFFFFF) << damaged;
        QTest::newRow("3.2 report count one too many") << AddToInt32(v32, o2.value("reportCount"), 1) << damaged;

        const auto unknown = COlderProjectReader::UnknownMarker;
        // The valid stream without its 22 marker bytes. With it behind a wrong marker, nothing but
        // the marker can be the reason for the refusal.
        const QByteArray body = v33.mid(1 + 3 + 2 * 9);
        // Writes a marker just as the archive stores a text, so that these rows differ from a
        // valid stream in the wording alone.
        const auto wide = [](const QString& text) { return ArchiveBytes().Text(text).Data(); };
        QTest::newRow("empty file") << QByteArray() << unknown;
        QTest::newRow("marker 3.4") << (wide("[ZQF-3.4]") + body) << unknown;
        QTest::newRow("marker 2.4") << (wide("[ZQF-2.4]") + body) << unknown;
        // Put in as bare bytes, without the length that an archive text has in front.
        QTest::newRow("current container marker") << (QByteArray("[ZQ04]") + body) << unknown;
        // The marker must match exactly; neither case nor a trailing blank is forgiven.
        QTest::newRow("marker in lower case") << (wide("[zqf-3.3]") + body) << unknown;
        QTest::newRow("marker with a space") << (wide("[ZQF-3.3] ") + body) << unknown;
        QTest::newRow("marker claims more than the file") << QByteArray::fromHex("ffffffffffff7f") << unknown;
        QTest::newRow("not an archive") << QByteArray("PK\x03\x04 some zip") << unknown;
    }
    // Starts from a fresh result, whose minor is -1 and which has no project. Both must still hold
    // afterwards, so that callers can tell that nothing was read.
    void hostileStreamsFailCleanly()
    {
        QFETCH(QByteArray, data);
        QFETCH(COlderProjectReader::Status, status);
        COlderProject result;
        COlderProjectReader reader;
        QVERIFY(!reader.Read(data, result));
        QCOMPARE(reader.GetStatus(), status);
        QVERIFY(!reader.GetErrorMessage().isEmpty());
        QCOMPARE(result.GetMinor(), -1);
        QVERIFY(!result.m_pProject);
        QVERIFY(result.m_months.empty());
    }

    // Every account gets a balance for every day of the period: a small
    // file of many accounts over a long period is refused before anything
    // is converted, a real plan is not.
    void manyAccountsOverALongPeriodAreRefused_data()
    {
        // The product of accounts and days decides. From 1990 on, 20 accounts over 3,652 days make
        // 73,040 account days, which must be read; 8,000 over the same days make 29,216,000 and
        // 2,000 over 36,525 days make 73,050,000, which must not. The limit itself is not pinned
        // down, only that it lies in between.
        QTest::addColumn<int>("accounts");
        QTest::addColumn<int>("years");
        QTest::addColumn<bool>("read");
        QTest::newRow("20 accounts over 10 years") << 20 << 10 << true;
        QTest::newRow("2,000 accounts over 100 years") << 2000 << 100 << false;
        QTest::newRow("8,000 accounts over 10 years") << 8000 << 10 << false;
    }
    void manyAccountsOverALongPeriodAreRefused()
    {
        QFETCH(int, accounts);
        QFETCH(int, years);
        QFETCH(bool, read);
        Project p = SampleProject(3);
        // Moves the period but not the months, which stay in 2009. For the ten-year row they lie
        // outside the period, and that alone must not refuse the file.
        p.startYear = 1990;
        // One less, because the period runs from 1 January to 31 December: ten years from 1990 end
        // in 1999.
        p.finishYear = 1990 + years - 1;
        // The sample already has accounts 1 and 2, so counting on from 3 gives exactly the wanted
        // number, each with an id of its own.
        for (int id = 3; id <= accounts; ++id) {
            // A copy and not a reference, since it gets a new id and name and the first account
            // must keep its own.
            Account extra = p.accounts.front();
            extra.id = id;
            extra.name = QStringLiteral("Account %1").arg(id);
            p.accounts.push_back(extra);
        }
        COlderProject result;
        COlderProjectReader reader;
        QCOMPARE(reader.Read(Write(p), result), read);
        if (read)
            return;
        QCOMPARE(reader.GetStatus(), COlderProjectReader::Damaged);
        // Damaged is the status of many other failures too, so the message has to show that this
        // refusal came from the size check. A new wording in the reader must keep "account days"
        // or change this line with it.
        QVERIFY2(reader.GetErrorMessage().contains(QStringLiteral("account days")),
                 qPrintable(reader.GetErrorMessage()));
        QVERIFY(result.m_accounts.empty());
    }

    // The conversion keeps no stored report date, so a date that cannot be
    // one does not refuse the file; it must not harm the calendar code.
    void impossibleReportDatesAreReadWithoutHarm_data()
    {
        // The field is an index in steps of four bytes from the report's start date: 0 to 2 are
        // year, month and day of the start, 3 to 5 those of the finish.
        QTest::addColumn<int>("field");
        QTest::addColumn<qint32>("value");
        QTest::newRow("start year INT_MIN") << 0 << qint32(INT_MIN);
        QTest::newRow("start month INT_MIN") << 1 << qint32(INT_MIN);
        QTest::newRow("finish year INT_MAX") << 3 << qint32(INT_MAX);
        QTest::newRow("finish day 0") << 5 << qint32(0);
    }
    void impossibleReportDatesAreReadWithoutHarm()
    {
        QFETCH(int, field);
        QFETCH(qint32, value);
        Offsets offsets;
        const QByteArray data = Write(SampleProject(2), &offsets);
        COlderProject result;
        // For the finish day, field 5, the patch goes to 20 bytes behind the start of the range.
        // The read must succeed, in contrast to the same values in a project, month or overrun
        // date.
        QVERIFY(ReadInto(PatchInt32(data, offsets.value("reportStart") + 4 * field, value), result));
        QCOMPARE(result.m_reports.size(), size_t(2));
        QCOMPARE(result.m_reports.back().m_strName, QString("March"));
        // The name and the rate store must be intact as well: a bad date may not throw the reader
        // off its place in the stream.
        QCOMPARE(result.m_rateStore, RateStoreBytes());
    }

    // Nothing after an unknown marker is looked at: a valid body behind it
    // gives the same refusal as garbage behind it.
    void unknownMarkerIsRefusedBeforeAnythingElse()
    {
        const QByteArray body = Write(SampleProject(3)).mid(1 + 3 + 2 * 9);
        COlderProjectReader reader;
        // -1 is the answer for an unknown marker, as no minor version is negative.
        QCOMPARE(reader.ReadMarker(ArchiveBytes().Text("[ZQF-3.9]").Data() + body), -1);
        COlderProject result;
        QVERIFY(!reader.Read(ArchiveBytes().Text("[ZQF-3.9]").Data() + body, result));
        const QString withBody = reader.GetErrorMessage();
        // The same reader is used again, now with three meaningless bytes in place of the body.
        // The same message both times shows that it does not depend on what follows the marker.
        QVERIFY(!reader.Read(ArchiveBytes().Text("[ZQF-3.9]").Data() + QByteArray(3, '\xff'), result));
        QCOMPARE(reader.GetErrorMessage(), withBody);
        QCOMPARE(reader.GetStatus(), COlderProjectReader::UnknownMarker);
    }

    void readFileReadsTheFileAndRefusesAMissingOne()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("Old.tovrin");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(Write(SampleProject(2)));
        // Closing writes out what is still buffered; the reader opens the file by its path and
        // could otherwise find only part of it.
        file.close();

        COlderProjectReader reader;
        COlderProject result;
        QVERIFY2(reader.ReadFile(path, result), qPrintable(reader.GetErrorMessage()));
        QCOMPARE(result.GetMinor(), 2);

        // The folder was made for this test, so the name is sure to be missing. The status differs
        // from that of a file which was opened but could not be understood, and the result keeps
        // the project read just before.
        QVERIFY(!reader.ReadFile(dir.filePath("missing.tovrin"), result));
        QCOMPARE(reader.GetStatus(), COlderProjectReader::Unreadable);
        QCOMPARE(result.GetMinor(), 2);
    }
};

// Supplies main() with a core application and no GUI. The include below brings in the meta-object
// code for a class defined in this source file and has to come after the class.
QTEST_GUILESS_MAIN(tst_OlderProjectReader)
#include "tst_OlderProjectReader.moc"
