/*
 * Checks the day balances of an account: how dates map to slots, how a booking changes the days
 * from its date on, and who holds a store when accounts are copied. Further tests cover the amount
 * comparison of CSaldo and the reading of an account from an archive stream. Each test builds its
 * own objects; those with a _data function run once for each row. The archive tests write their
 * input with ArchiveBytes and read it back with the same key.
 */
#include "ArchiveBytes.h"
#include "model/CAccount.h"
#include "model/CArchiveException.h"
#include "model/CArchiveReader.h"
#include "model/CDayBalances.h"
#include "model/CSaldo.h"
#include "platform/CClock.h"

#include <QTest>

// Lets QFETCH and addColumn carry a CTime; it has to stand at global scope, ahead of their first
// use with that type.
Q_DECLARE_METATYPE(CTime)

namespace {

CTime Day(int year, int month, int day)
{
    return CTime(year, month, day, 0, 0, 0);
}

const QString Key = QStringLiteral("k3y");

// An account as the archive holds it, with the description before the name and the current balance
// before the opening one. The two balances differ, so reading them in the wrong order would fail
// the test.
ArchiveBytes AccountRecord()
{
    // The chained calls return a reference to the temporary, so without the move its bytes would
    // be copied into the result.
    return std::move(ArchiveBytes()
                         .Int32(6)
                         .Scrambled("household money", Key)
                         .Scrambled("Wallet", Key)
                         .Double(120.5)
                         .Double(100.0)
                         .Bool(false)
                         .Scrambled("DE12 3456", Key)
                         .Scrambled("Bank of Somewhere", Key)
                         .Int32(2)
                         .Scrambled("EUR", Key));
}

} // namespace

class tst_AccountBalances : public QObject
{
    Q_OBJECT

private slots:
    void slotsFollowTheMonthGrid_data()
    {
        QTest::addColumn<CTime>("date");
        QTest::addColumn<qint64>("slot");

        QTest::newRow("1 January 2010") << Day(2010, 1, 1) << qint64(0);
        QTest::newRow("31 January 2010") << Day(2010, 1, 31) << qint64(30);
        QTest::newRow("1 February 2010") << Day(2010, 2, 1) << qint64(32);
        QTest::newRow("1 March 2010") << Day(2010, 3, 1) << qint64(64);
        QTest::newRow("1 January 2011") << Day(2011, 1, 1) << qint64(384);
        QTest::newRow("15 March 2011") << Day(2011, 3, 15) << qint64(462);
        QTest::newRow("31 December 2011") << Day(2011, 12, 31) << qint64(766);
        QTest::newRow("a time of day") << CTime(2011, 3, 15, 23, 59, 59) << qint64(462);
    }
    // A month takes 32 slots whatever its length, so a slot is months since the start times 32,
    // plus the day less one. 15 March 2011 is 14 months on: 14 * 32 + 14 = 462. The last day has
    // slot 23 * 32 + 30 = 766, which makes 767 slots.
    void slotsFollowTheMonthGrid()
    {
        QFETCH(CTime, date);
        QFETCH(qint64, slot);
        CDayBalances store;
        store.Init(Day(2010, 1, 1), Day(2011, 12, 31));
        QCOMPARE(store.GetSlotCount(), 767);
        QCOMPARE(store.GetSlot(date), slot);
    }

    void valuesRunFromTheDateOn_data()
    {
        QTest::addColumn<CTime>("date");
        QTest::addColumn<double>("value");

        // After AddFrom(15 March 2011, 100) and AddFrom(1 January 2011, -30).
        QTest::newRow("1 January 2010") << Day(2010, 1, 1) << 0.0;
        QTest::newRow("31 December 2010") << Day(2010, 12, 31) << 0.0;
        QTest::newRow("1 January 2011") << Day(2011, 1, 1) << -30.0;
        QTest::newRow("14 March 2011") << Day(2011, 3, 14) << -30.0;
        QTest::newRow("15 March 2011") << Day(2011, 3, 15) << 70.0;
        QTest::newRow("31 December 2011") << Day(2011, 12, 31) << 70.0;
        QTest::newRow("after the store") << Day(2012, 1, 1) << 0.0;
        QTest::newRow("before the store") << Day(2009, 12, 31) << 0.0;
    }
    void valuesRunFromTheDateOn()
    {
        QFETCH(CTime, date);
        QFETCH(double, value);
        CDayBalances store;
        store.Init(Day(2010, 1, 1), Day(2011, 12, 31));
        // The later date is booked first, so the sums must not depend on the order of booking:
        // from 15 March both count, 100 - 30 = 70.
        store.AddFrom(Day(2011, 3, 15), 100.0);
        store.AddFrom(Day(2011, 1, 1), -30.0);
        QCOMPARE(store.GetValue(date), value);
    }

    // A read between two bookings must not fix the values: the booking from 1 March, made after
    // the first read, still has to reach 31 December, giving 10 + 5 = 15. The last booking touches
    // the final day alone, so 30 December stays at 15.
    void readsAndBookingsInterleave()
    {
        CDayBalances store;
        store.Init(Day(2010, 1, 1), Day(2010, 12, 31));
        store.AddFrom(Day(2010, 6, 1), 10.0);
        QCOMPARE(store.GetValue(Day(2010, 12, 31)), 10.0);
        store.AddFrom(Day(2010, 3, 1), 5.0);
        QCOMPARE(store.GetValue(Day(2010, 2, 28)), 0.0);
        QCOMPARE(store.GetValue(Day(2010, 3, 1)), 5.0);
        QCOMPARE(store.GetValue(Day(2010, 12, 31)), 15.0);
        store.AddFrom(CSimpleDate(2010, 12, 31), 1.0);
        QCOMPARE(store.GetValue(Day(2010, 12, 31)), 16.0);
        QCOMPARE(store.GetValue(CSimpleDate(2010, 12, 31)), 16.0);
        QCOMPARE(store.GetValue(Day(2010, 12, 30)), 15.0);
        // The slots of 30 February and of the 32nd carry the day before.
        QCOMPARE(store.GetValueAtSlot(store.GetSlot(Day(2010, 2, 28)) + 2), 0.0);
        // 31 May has slot 4 * 32 + 30 = 158, so this reads slot 159, the last before 1 June at
        // 160. It has the 5 booked from March but not yet the 10 from June.
        QCOMPARE(store.GetValueAtSlot(store.GetSlot(Day(2010, 5, 31)) + 1), 5.0);
    }

    void bookingsOutsideTheStore()
    {
        CDayBalances store;
        store.Init(Day(2010, 1, 1), Day(2010, 1, 31));
        // A booking after the last day has no day to count for and must change nothing, not even
        // the last slot.
        store.AddFrom(Day(2010, 2, 1), 50.0);
        QCOMPARE(store.GetValue(Day(2010, 1, 31)), 0.0);
        store.AddFrom(Day(2010, 1, 5), 0.0);
        QCOMPARE(store.GetValue(Day(2010, 1, 5)), 0.0);
        // A change before the first day counts for every day of the store.
        store.AddFrom(Day(2009, 12, 31), 7.0);
        QCOMPARE(store.GetValue(Day(2010, 1, 1)), 7.0);
        QCOMPARE(store.GetValue(Day(2010, 1, 31)), 7.0);
    }

    void settingOneSlotLeavesTheOthers()
    {
        CDayBalances store;
        store.Init(Day(2010, 1, 1), Day(2010, 1, 31));
        store.AddFrom(Day(2010, 1, 10), 4.0);
        // Unlike AddFrom, SetValue replaces the value of one day: the 13th stays at 4 and does not
        // take over the 9.
        store.SetValue(Day(2010, 1, 12), 9.0);
        QCOMPARE(store.GetValue(Day(2010, 1, 11)), 4.0);
        QCOMPARE(store.GetValue(Day(2010, 1, 12)), 9.0);
        QCOMPARE(store.GetValue(Day(2010, 1, 13)), 4.0);
        // Dates on either side of the store are ignored, and the store does not grow to take them
        // in.
        store.SetValue(Day(2010, 2, 1), 1.0);
        store.SetValue(Day(2009, 12, 1), 1.0);
        QCOMPARE(store.GetSlotCount(), 31);
    }

    void aStoreEndingBeforeItStartsIsEmpty()
    {
        CDayBalances store;
        // By the month grid the end lies at slot -32 + 29 = -3, which would make a count of -2;
        // the store must give 0 instead, ignore bookings and read as 0.
        store.Init(Day(2010, 5, 1), Day(2010, 4, 30));
        QCOMPARE(store.GetSlotCount(), 0);
        store.AddFrom(Day(2010, 5, 1), 3.0);
        QCOMPARE(store.GetValue(Day(2010, 5, 1)), 0.0);
    }

    void aNewAccountHasADayStoreForToday()
    {
        // The clock is fixed only while the account is constructed. It is set back before the
        // first check, since a failing QVERIFY leaves the function at once and would keep the
        // fixed time for the tests that follow.
        CClock::SetFixed(CTime(2012, 6, 15, 10, 0, 0).GetTime());
        const CAccount account;
        CClock::UseSystemClock();
        QVERIFY(account.GetDayBalances());
        QCOMPARE(account.GetDayBalances()->GetSlotCount(), 1);
        // This store starts on the day itself, not on the first of the month as one made by
        // CreateDayBalances does.
        QCOMPARE(account.GetDayBalances()->GetBaseDay(), 15);
        QCOMPARE(account.m_nId, 0);
        QCOMPARE(account.m_nType, 0);
        QVERIFY(account.m_bShown);
        QVERIFY(!account.m_pCurrency);
        QCOMPARE(account.GetCurrencyCode(), -1);
    }

    void copiesShareOneStore()
    {
        CAccount account;
        account.CreateDayBalances(CTime(2010, 1, 20, 8, 0, 0), CTime(2010, 12, 31, 23, 59, 59));
        QCOMPARE(account.GetDayBalances()->GetBaseDay(), 1); // from the first of the start's month
        // From January to December is 11 whole months of 32 slots, plus the 31 days of December:
        // 383.
        QCOMPARE(account.GetDayBalances()->GetSlotCount(), 11 * 32 + 31);
        const CAccount copy = account;
        account.GetDayBalances()->AddFrom(Day(2010, 3, 1), 25.0);
        QCOMPARE(copy.GetDayBalances(), account.GetDayBalances());
        QCOMPARE(copy.GetDayBalances()->GetValue(Day(2010, 4, 1)), 25.0);

        // Freeing the list element's store leaves the copy with a store it
        // can still read.
        std::weak_ptr<CDayBalances> watch = account.GetDayBalancesRef();
        // Drops this account's hold only. The weak pointer does not keep the store alive, so its
        // not being expired below shows that the copy does.
        account.FreeDayBalances();
        QVERIFY(!account.GetDayBalances());
        QCOMPARE(copy.GetDayBalances()->GetValue(Day(2010, 4, 1)), 25.0);
        QVERIFY(!watch.expired());
    }

    void theLastHolderReleasesTheStore()
    {
        std::weak_ptr<CDayBalances> watch;
        {
            CAccountList accounts;
            accounts.emplace_back();
            accounts.push_back(accounts.front());
            watch = accounts.front().GetDayBalancesRef();
            // Gives the first element a new store in place of the shared one. The old store then
            // lives through the second element alone and must go with the list at the end of the
            // block.
            accounts.front().CreateDayBalances(Day(2010, 1, 1), Day(2010, 12, 31));
            QVERIFY(!watch.expired()); // the second element still holds it
        }
        QVERIFY(watch.expired());
    }

    void thePointerCopyHasNoStore()
    {
        CAccount source;
        source.m_nId = 3;
        source.m_strName = "Giro";
        source.m_strDescription = "d";
        source.m_strNumber = "n";
        source.m_strBankName = "b";
        source.m_nType = 1;
        source.m_strCurrencyCode = "EUR";
        source.m_dOpeningBalance = 10;
        source.m_dCurrentBalance = 11;
        source.m_bShown = false;
        source.m_dTransactionCount = 4;
        // Construction from a pointer takes over the fields but not the store, where the ordinary
        // copy shares it. The id, type and shown flag set above differ from a new account's 0, 0
        // and true, so a field left out would show.
        const CAccount copy(&source);
        QVERIFY(!copy.GetDayBalances());
        QCOMPARE(copy.m_nId, 3);
        QCOMPARE(copy.m_strName, QString("Giro"));
        QCOMPARE(copy.m_strDescription, QString("d"));
        QCOMPARE(copy.m_strNumber, QString("n"));
        QCOMPARE(copy.m_strBankName, QString("b"));
        QCOMPARE(copy.m_nType, 1);
        QCOMPARE(copy.m_strCurrencyCode, QString("EUR"));
        QCOMPARE(copy.m_dOpeningBalance, 10.0);
        QCOMPARE(copy.m_dCurrentBalance, 11.0);
        QVERIFY(!copy.m_bShown);
        QCOMPARE(copy.m_dTransactionCount, 4.0);
    }

    void saldoAmountsCompareExactly()
    {
        const CSaldo fresh;
        QVERIFY(fresh.GetKind());
        QCOMPARE(fresh.GetAccountId(), -1);
        QCOMPARE(fresh.GetAmount(), 0.0);
        QVERIFY(!fresh.IsKindZero());
        // In binary floating point 0.1 + 0.2 is slightly more than 0.3, so the amounts must count
        // as different. QCOMPARE would take such doubles as equal, which is why EqualsAmount is
        // checked with QVERIFY. The kinds differ too, and must not matter to the comparison.
        CSaldo a(false, 4, 0.1 + 0.2);
        const CSaldo b(true, 4, 0.3);
        QVERIFY(a.IsKindZero());
        QVERIFY(!a.EqualsAmount(b));
        a.SetAmount(0.3);
        QVERIFY(a.EqualsAmount(b));
    }

    void loadingReadsTheTenItemsInOrder_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::newRow("2.2") << 2 << 2;
        QTest::newRow("2.4") << 2 << 4;
        QTest::newRow("3.3") << 3 << 3;
    }
    void loadingReadsTheTenItemsInOrder()
    {
        QFETCH(int, major);
        QFETCH(int, minor);
        CArchiveReader ar(AccountRecord());
        CAccount account;
        account.Load(ar, major, minor, Key);
        // Being at the end shows that all ten items were read and nothing more, with the same
        // layout in each of the three versions.
        QVERIFY(ar.IsAtEnd());
        QCOMPARE(account.m_nId, 6);
        QCOMPARE(account.m_strDescription, QString("household money"));
        QCOMPARE(account.m_strName, QString("Wallet"));
        QCOMPARE(account.m_dCurrentBalance, 120.5);
        QCOMPARE(account.m_dOpeningBalance, 100.0);
        QVERIFY(!account.m_bShown);
        QCOMPARE(account.m_strNumber, QString("DE12 3456"));
        QCOMPARE(account.m_strBankName, QString("Bank of Somewhere"));
        QCOMPARE(account.m_nType, 2);
        QCOMPARE(account.m_strCurrencyCode, QString("EUR"));
        // Loading brings only the currency's code; the pointer to the currency stays null.
        QVERIFY(!account.m_pCurrency);
    }

    void loadingOtherVersionsOrCutStreams()
    {
        CAccount account;
        account.m_strName = "kept";
        CArchiveReader old(AccountRecord());
        // For version 2.1 Load takes nothing from the stream, so the position stays at 0 and the
        // account is unchanged.
        account.Load(old, 2, 1, Key);
        QCOMPARE(old.GetPosition(), 0);
        const QByteArray whole = AccountRecord();
        // The missing two bytes belong to the tenth item, so Load fails after nine good reads. The
        // name and id must still be the old ones, which means values may go into the account only
        // once the whole record has been read.
        CArchiveReader cut(whole.left(whole.size() - 2));
        QVERIFY_THROWS_EXCEPTION(CArchiveException, account.Load(cut, 3, 0, Key));
        QCOMPARE(account.m_strName, QString("kept"));
        QCOMPARE(account.m_nId, 0);
    }
};

QTEST_APPLESS_MAIN(tst_AccountBalances)
#include "tst_AccountBalances.moc"
