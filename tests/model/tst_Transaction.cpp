/*
 * Checks how CTransaction starts out, derives its kind, category name and currency from linked
 * objects, copies, swaps, and loads from the older binary archive. TransactionRecord builds one
 * record field by field, and Load reads it back through a CArchiveReader, picking the layout by
 * major and minor version. Load fills in ids only; the pointers to category and accounts are set
 * separately. The last test covers CTransactionStamp under a fixed clock.
 */
#include "ArchiveBytes.h"
#include "core/CCurrencyItem.h"
#include "model/CAccount.h"
#include "model/CArchiveException.h"
#include "model/CArchiveReader.h"
#include "model/CCategory.h"
#include "model/CTransaction.h"
#include "model/CTransactionStamp.h"
#include "platform/CClock.h"

#include <QTest>

namespace {

// The record writer and Load must use the same key, or the scrambled name and description do not
// read back.
const QString Key = QStringLiteral("5f4dcc3b5aa765d61d8327deb882cf99");

// One transaction record of the older archive; layout B adds the extra id.
ArchiveBytes TransactionRecord(bool layoutB)
{
    // The record carries no field names, so the order of these calls is the format. The time is
    // stored as minute, hour, second: 35, 14, 10 loads as 14:35:10.
    ArchiveBytes bytes;
    bytes
        .Int32(41)                     // id
        .Int32(7)                      // category id
        .Int32(1)                      // type
        .Int32(35)                     // minute
        .Int32(14)                     // hour
        .Int32(10)                     // second
        .Int32(3)                      // parent id
        .Scrambled("Groceries", Key)   // name
        .Double(-12.5)                 // amount, taken as stored
        .Int32(2)                      // account id
        .Int32(-1)                     // target account id
        .Bool(true)                    // checked
        .Scrambled("weekly shop", Key) // description
        .Double(99.0)                  // reserved
        .Float(1.25f)                  // rate
        .Text("reserved");             // reserved
    // The extra id comes last, so layout A is layout B without its final integer.
    if (layoutB)
        bytes.Int32(77);
    return bytes;
}

} // namespace

class tst_Transaction : public QObject
{
    Q_OBJECT

private slots:
    void aNewTransactionIsAnEmptyIncomeAtNine()
    {
        // -1 stands for no account, category or extra id, while the parent id starts at 0. Type 0
        // is income as long as no category is set.
        const CTransaction t;
        QCOMPARE(t.m_nType, 0);
        QCOMPARE(t.GetAmount(), 0.0);
        QCOMPARE(t.GetTime(), CSimpleTime(9, 0, 0));
        QCOMPARE(t.m_nAccountId, -1);
        QCOMPARE(t.m_nTargetAccountId, -1);
        QCOMPARE(t.m_nCategoryId, -1);
        QCOMPARE(t.GetCategoryId(), -1);
        QCOMPARE(t.m_nExtraId, -1);
        QCOMPARE(t.m_nParentId, 0);
        QCOMPARE(t.m_nOverBudget, 0);
        QCOMPARE(t.m_fRate, 0.0f);
        QVERIFY(!t.m_bChecked);
        QVERIFY(t.m_strName.isEmpty() && t.m_strDescription.isEmpty());
        QVERIFY(!t.GetAccount() && !t.GetTargetAccount() && !t.m_pCategory);
    }

    void amountsAreStoredWithoutSign()
    {
        CTransaction t;
        // SetAmount drops the sign, so whether money comes in or goes out has to be read from the
        // type or category, not from the amount.
        t.SetAmount(-12.5);
        QCOMPARE(t.GetAmount(), 12.5);
        t.SetAmount(3.0);
        QCOMPARE(t.GetAmount(), 3.0);
    }

    // The category's kind decides over the stored type; a transfer is
    // neither income nor expense.
    void kindFollowsTheCategory_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("categoryType"); // -1: no category
        QTest::addColumn<bool>("income");
        QTest::addColumn<bool>("expense");
        QTest::addColumn<bool>("transfer");

        // Types 0, 1 and 2 are income, expense and transfer; category types 0 and 1 are income and
        // expense. Type 0 with category 1 is thus an expense, but type 2 stays a transfer with
        // either category.
        QTest::newRow("income, no category") << 0 << -1 << true << false << false;
        QTest::newRow("expense, no category") << 1 << -1 << false << true << false;
        QTest::newRow("transfer, no category") << 2 << -1 << false << false << true;
        QTest::newRow("income type, expense category") << 0 << 1 << false << true << false;
        QTest::newRow("expense type, income category") << 1 << 0 << true << false << false;
        QTest::newRow("transfer, income category") << 2 << 0 << false << false << true;
        QTest::newRow("transfer, expense category") << 2 << 1 << false << false << true;
    }
    void kindFollowsTheCategory()
    {
        QFETCH(int, type);
        QFETCH(int, categoryType);
        QFETCH(bool, income);
        QFETCH(bool, expense);
        QFETCH(bool, transfer);
        CCategory category;
        category.SetType(categoryType);
        CTransaction t;
        t.m_nType = type;
        // For -1 the category object exists but is not attached, so the stored type alone decides.
        if (categoryType >= 0)
            t.m_pCategory = &category;
        QCOMPARE(t.IsIncome(), income);
        QCOMPARE(t.IsExpense(), expense);
        QCOMPARE(t.IsTransfer(), transfer);
    }

    void categoryNamesShowTheParentFirst()
    {
        CCategory car;
        car.m_strName = "Car";
        car.m_nId = 4;
        CCategory fuel;
        fuel.m_strName = "Fuel";
        fuel.m_nId = 9;
        // Attaching gives fuel its parent, from which the name Car : Fuel is built. The id stays
        // that of the category itself, 9 and not the parent's 4.
        car.AttachSubcategory(&fuel);
        CTransaction t;
        QCOMPARE(t.GetCategoryName(), QString("-"));
        t.m_pCategory = &fuel;
        QCOMPARE(t.GetCategoryName(), QString("Car : Fuel"));
        QCOMPARE(t.GetCategoryId(), 9);
        t.m_pCategory = &car;
        QCOMPARE(t.GetCategoryName(), QString("Car"));
    }

    void accountsKeepTheirIds()
    {
        CAccount cash;
        cash.m_nId = 5;
        CTransaction t;
        // The setters keep pointer and id in step: passing null clears the pointer and puts the id
        // back to -1.
        t.SetAccount(&cash);
        t.SetTargetAccount(&cash);
        QCOMPARE(t.m_nAccountId, 5);
        QCOMPARE(t.m_nTargetAccountId, 5);
        t.SetTargetAccount(nullptr);
        QCOMPARE(t.m_nTargetAccountId, -1);
        QVERIFY(!t.GetTargetAccount());
    }

    // Without an account, or with an account without a currency, there is
    // no currency to name.
    void theCurrencyComesFromTheAccount()
    {
        CTransaction t;
        QCOMPARE(t.GetCurrencyCode(), -1);
        QCOMPARE(t.GetCurrencySymbol(), QString());
        CAccount account;
        t.SetAccount(&account);
        QCOMPARE(t.GetCurrencyCode(), -1);
        QCOMPARE(t.GetCurrencySymbol(), QString());
        CCurrencyItem euro;
        euro.code = 47;
        euro.symbol = QString::fromUtf8("€");
        // Set after the account was handed over and still seen by t, so the currency is looked up
        // through the account pointer, not copied. The account must therefore live as long as t
        // uses it.
        account.m_pCurrency = &euro;
        QCOMPARE(t.GetCurrencyCode(), 47);
        QCOMPARE(t.GetCurrencySymbol(), QString::fromUtf8("€"));
    }

    void copiesThroughAPointerDropRateAndExtraId()
    {
        CTransaction source(12, "Rent");
        source.m_fRate = 2.5f;
        source.m_nExtraId = 8;
        source.SetTime(14, 30, 5);
        source.SetAmount(700);
        source.m_nOverBudget = 1;
        // Passing an address picks the constructor that takes a pointer, which leaves rate and
        // extra id at their defaults 0 and -1. The plain copy below keeps 2.5 and 8, so the two
        // forms are not interchangeable.
        const CTransaction pointerCopy(&source);
        QCOMPARE(pointerCopy.m_fRate, 0.0f);
        QCOMPARE(pointerCopy.m_nExtraId, -1);
        QCOMPARE(pointerCopy.m_nId, 12);
        QCOMPARE(pointerCopy.m_strName, QString("Rent"));
        QCOMPARE(pointerCopy.GetTime(), CSimpleTime(14, 30, 5));
        QCOMPARE(pointerCopy.GetAmount(), 700.0);
        QCOMPARE(pointerCopy.m_nOverBudget, 1);
        const CTransaction plainCopy(source);
        QCOMPARE(plainCopy.m_fRate, 2.5f);
        QCOMPARE(plainCopy.m_nExtraId, 8);
    }

    void swappingLeavesRateAndExtraIdInPlace()
    {
        CAccount a, b;
        CCategory food;
        CTransaction first(1, "first");
        first.m_fRate = 1.5f;
        first.m_nExtraId = 10;
        first.SetAmount(5);
        first.SetTime(8, 0, 0);
        first.SetAccount(&a);
        first.m_bChecked = true;
        first.SetParentId(4);
        CTransaction second(2, "second");
        second.m_fRate = 2.5f;
        second.m_nExtraId = 20;
        second.SetAmount(6);
        second.SetTime(9, 0, 0);
        second.SetAccount(&b);
        second.SetTargetAccount(&a);
        second.m_pCategory = &food;
        // Rate and extra id stay with their objects, while id, name, amount, time, accounts,
        // category, check mark and parent id change places. The two sides start with different
        // values in these fields, so one left behind can be noticed.
        first.Swap(second);
        QCOMPARE(first.m_fRate, 1.5f);
        QCOMPARE(first.m_nExtraId, 10);
        QCOMPARE(first.m_nId, 2);
        QCOMPARE(first.m_strName, QString("second"));
        QCOMPARE(first.GetAmount(), 6.0);
        QCOMPARE(first.GetTime(), CSimpleTime(9, 0, 0));
        QCOMPARE(first.GetAccount(), &b);
        QCOMPARE(first.GetTargetAccount(), &a);
        QCOMPARE(first.m_pCategory, &food);
        QVERIFY(!first.m_bChecked);
        QCOMPARE(second.m_fRate, 2.5f);
        QCOMPARE(second.m_nExtraId, 20);
        QCOMPARE(second.m_nId, 1);
        QCOMPARE(second.GetAccount(), &a);
        QVERIFY(!second.GetTargetAccount());
        QVERIFY(second.m_bChecked);
        QCOMPARE(second.m_nParentId, 4);
    }

    void theBoolTextIsYOrN()
    {
        QCOMPARE(CTransaction::BoolText(true), QString("y"));
        QCOMPARE(CTransaction::BoolText(false), QString("n"));
    }

    void loadingReadsTheLayoutOfTheVersion_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<bool>("layoutB");

        // The extra id appears from 3.1 on. 2.2 and 3.3 are the outermost versions loaded here;
        // 2.1 and 3.4 in the next test lie just beyond them.
        QTest::newRow("2.2 layout A") << 2 << 2 << false;
        QTest::newRow("3.0 layout A") << 3 << 0 << false;
        QTest::newRow("3.1 layout B") << 3 << 1 << true;
        QTest::newRow("3.2 layout B") << 3 << 2 << true;
        QTest::newRow("3.3 layout B") << 3 << 3 << true;
    }
    void loadingReadsTheLayoutOfTheVersion()
    {
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(bool, layoutB);
        // A sentinel follows the record. Reading layout A as B would swallow it as the extra id,
        // and reading B as A would return 77 in its place.
        CArchiveReader ar(ArchiveBytes(TransactionRecord(layoutB)).Int32(0x5A5A5A5A));
        CTransaction t;
        t.Load(ar, major, minor, Key);
        QCOMPARE(t.m_nId, 41);
        QCOMPARE(t.m_nCategoryId, 7);
        QCOMPARE(t.m_nType, 1);
        QCOMPARE(t.GetTime(), CSimpleTime(14, 35, 10));
        QCOMPARE(t.m_nParentId, 3);
        QCOMPARE(t.m_strName, QString("Groceries"));
        // Load keeps the stored sign, so a loaded amount can be negative, unlike one passed
        // through SetAmount.
        QCOMPARE(t.GetAmount(), -12.5);
        QCOMPARE(t.m_nAccountId, 2);
        QCOMPARE(t.m_nTargetAccountId, -1);
        QVERIFY(t.m_bChecked);
        QCOMPARE(t.m_strDescription, QString("weekly shop"));
        QCOMPARE(t.m_fRate, 1.25f);
        QCOMPARE(t.m_nExtraId, layoutB ? 77 : -1);
        // Only ids are loaded, so category 7 and account 2 have to be looked up and linked
        // afterwards.
        QVERIFY(!t.m_pCategory && !t.GetAccount());
        // Exactly the record was read: the next value is the sentinel.
        QCOMPARE(ar.ReadInt32(), 0x5A5A5A5A);
    }

    void otherVersionsReadNothing_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::newRow("1.6") << 1 << 6;
        QTest::newRow("2.1") << 2 << 1;
        QTest::newRow("3.4") << 3 << 4;
    }
    void otherVersionsReadNothing()
    {
        QFETCH(int, major);
        QFETCH(int, minor);
        // These bytes would load as version 3.1, so the version alone stops Load. It returns
        // without an exception, and the unmoved position tells a caller that no record was
        // consumed.
        CArchiveReader ar(TransactionRecord(true));
        CTransaction t(5, "kept");
        t.Load(ar, major, minor, Key);
        QCOMPARE(ar.GetPosition(), 0);
        QCOMPARE(t.m_nId, 5);
        QCOMPARE(t.m_strName, QString("kept"));
    }

    void aTruncatedRecordFailsAndChangesNothing()
    {
        const QByteArray whole = TransactionRecord(true);
        // The cuts fall before the first field, inside the id, inside the name (the seven integers
        // before it take 7 * 4 = 28 bytes) and one byte before the end.
        for (qsizetype cut : {qsizetype(0), qsizetype(3), qsizetype(30), whole.size() - 1}) {
            CArchiveReader ar(whole.left(cut));
            CTransaction t(5, "kept");
            // The last cut fails at the extra id, when the other fields could already be read, so
            // no value may stay in t until the whole record has been read.
            QVERIFY_THROWS_EXCEPTION(CArchiveException, t.Load(ar, 3, 2, Key));
            QCOMPARE(t.m_nId, 5);
            QCOMPARE(t.m_strName, QString("kept"));
            QCOMPARE(t.GetTime(), CSimpleTime(9, 0, 0));
        }
    }

    void aNameLongerThanTheStreamIsRefused()
    {
        // Seven integers lead up to the name: id 1, category 2, type 0, the time 9:00:00 and
        // parent 0. The length then promises far more text than the two bytes that follow, which
        // must end in an exception.
        const QByteArray bytes = ArchiveBytes()
                                     .Int32(1)
                                     .Int32(2)
                                     .Int32(0)
                                     .Int32(0)
                                     .Int32(9)
                                     .Int32(0)
                                     .Int32(0)
                                     .Bytes(QByteArray::fromHex("fffeffffffff00000010")) // 256 M characters
                                     .Bytes("ab");
        CArchiveReader ar(bytes);
        CTransaction t;
        QVERIFY_THROWS_EXCEPTION(CArchiveException, t.Load(ar, 3, 2, Key));
        // The id 1 could be read before the name failed, yet t keeps its default 0.
        QCOMPARE(t.m_nId, 0);
    }

    void aStampStartsAtTodayAndNow()
    {
        // The stamp reads the clock when it is constructed, so the time has to be fixed first.
        CClock::SetFixed(CTime(2010, 2, 14, 8, 15, 30).GetTime());
        const CTransactionStamp stamp;
        QCOMPARE(stamp.m_date, CSimpleDate(2010, 2, 14));
        QCOMPARE(stamp.m_time, CSimpleTime(8, 15, 30));
        QVERIFY(!stamp.m_pTransaction);
        // The fixed time is set on the class, not on an object, so it would otherwise stay in
        // force after this test.
        CClock::UseSystemClock();
    }
};

QTEST_APPLESS_MAIN(tst_Transaction)
#include "tst_Transaction.moc"
