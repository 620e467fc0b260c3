/*
 * Checks the balance engine against hand-worked figures and its shortcuts against the full pass.
 * Tests put lines into a fixture's days, calculate the whole period, a month, a range or just the
 * changed months, and compare month entries, day totals, account balances, category totals and day
 * stores. A second group edits rows through the manager or its SQLite connection while a
 * CChangedDays watch lives, then asks the watch for the first and last changed day. Each test
 * builds its own fixture, so the only thing carried over is the process-wide counters, which are
 * read as differences.
 */
#include "EngineFixture.h"
#include "model/CChangedDays.h"

#include <QFile>
#include <QTest>

#include <cmath>
#include <optional>
#include <random>
#include <utility>

namespace {

// The tolerance grows with the expected value: about 0.001 at 1000 and a millionth near 0. That is
// much looser than QCOMPARE on doubles and serves sums that include converted amounts or were
// added up in another order.
bool Near(double a, double b)
{
    return std::abs(a - b) < 1e-6 * (1.0 + std::abs(b));
}

// The lines the watch tests change: "rent" and "moved" on 4 September 2010,
// and a third on 7 May 2011; the ids of the last two.
std::pair<int, int> AddWatchedLines(CEngineFixture& f, const char* third)
{
    // The rent line goes in first because tests later reach it as the front of that day's list.
    // Type 1 is an expense and 0 an income.
    f.Add(f.Day(2010, 9, 4), "rent", 1, f.m_pEur, 12.5, f.m_pFood);
    const int movedId = f.Add(f.Day(2010, 9, 4), "moved", 1, f.m_pEur, 7.0, f.m_pFood);
    return {movedId, f.Add(f.Day(2011, 5, 7), third, 0, f.m_pEur, 3.0, f.m_pSalary)};
}

// A date as a watch's result gives it.
int Packed(const QDate& date)
{
    // For 4 September 2010 this is 20100000 + 900 + 4 = 20100904.
    return date.year() * 10000 + date.month() * 100 + date.day();
}

// A transaction put straight into a day: the engine reads the days, not the
// database.
CTransaction& Put(CEngineFixture& f, int year, int month, int day, int id, int type, CAccount* account, double amount,
                  CCategory* category = nullptr, CAccount* target = nullptr)
{
    CTransaction t(id, QString("t%1").arg(id));
    t.m_nType = type;
    t.SetAccount(account);
    t.SetTargetAccount(target);
    t.m_pCategory = category;
    t.SetAmount(amount);
    // The date must lie in the fixture's period, since the day is used without a check. The
    // reference returned is to the copy in the day, so a caller can still change the line.
    CDay* d = f.Day(year, month, day);
    d->m_transactions.push_back(t);
    return d->m_transactions.back();
}

CMonth& Month(CEngineFixture& f, int year, int month)
{
    for (CMonth& m : f.m_months)
        if (m.m_nYear == year && m.m_nMonth == month)
            return m;
    // qFatal ends the program, so no value has to be returned for a month the fixture lacks.
    qFatal("no such month");
}

double Saldo(CEngineFixture& f, int year, int month, bool kind, const CAccount* account)
{
    // The flag picks one of the two entries an account has in a month: true is the balance at its
    // start, false the one at its end.
    return f.m_calc.FindOrAddSaldo(Month(f, year, month), kind, account->m_nId)->m_dAmount;
}

// USD converted into the base (EUR) on a day.
double UsdInEur(CEngineFixture& f, double amount, int year, int month, int day)
{
    // Rates belong to days, so an expected value must be converted on the day whose figure it is
    // compared with.
    return f.m_pProject->Convert(amount, CEngineFixture::UsdCode, CEngineFixture::EurCode, year, month, day);
}

// A mark that the calculations here do not arrive at: a day that still holds it was not written,
// one that lost it was.
const double Untouched = -7777.0;

// Marks only the opening and closing totals; the day's other sums stay as they were.
void MarkDays(CEngineFixture& f, int year, int month)
{
    for (CDay& d : Month(f, year, month).m_days)
        d.m_dOpeningBalance = d.m_dClosingBalance = Untouched;
}

// Every figure the engine leaves, as a reader sees it (the pending months'
// day totals brought up first), each amount written exactly: the days'
// totals and sums, the months' start and end entries, the accounts'
// balances and counts, the categories' totals and the day stores.
QStringList Figures(CEngineFixture& f)
{
    // Brings pending months up to date first, so calling this changes the state: a check that
    // months are still pending has to come before it.
    f.m_calc.CompleteDayTotals();
    // Seventeen significant digits are enough to tell two different doubles apart. QCOMPARE on
    // doubles allows a small difference, whereas equal texts here mean equality to the last bit.
    const auto exact = [](double value) { return QString::number(value, 'g', 17); };
    QStringList lines;
    for (const CMonth& m : f.m_months) {
        QString saldos = QString("month %1-%2:").arg(m.m_nYear).arg(m.m_nMonth);
        for (const CSaldo& saldo : m.m_balances)
            saldos += QString(" %1/%2=%3")
                          .arg(saldo.m_bKind ? "start" : "end")
                          .arg(saldo.m_nAccountId)
                          .arg(exact(saldo.m_dAmount));
        lines << saldos;
        for (const CDay& d : m.m_days)
            lines << QString("day %1: %2 %3 %4 %5 %6 %7 %8 %9 count %10")
                         .arg(d.GetDate().GetPacked())
                         .arg(exact(d.m_dOpeningBalance), exact(d.m_dClosingBalance), exact(d.m_dChange),
                              exact(d.m_dExpense), exact(d.m_dIncome), exact(d.m_dCategoryNet),
                              exact(d.m_dCategoryIncome), exact(d.m_dCategoryExpense))
                         .arg(d.m_nTransactionCount);
    }
    for (const CAccount& a : f.m_accounts) {
        lines << QString("account %1: %2 count %3")
                     .arg(a.m_nId)
                     .arg(exact(a.m_dCurrentBalance), exact(a.m_dTransactionCount));
        // The stores are read on each day of the period, so an amount booked from a wrong day on
        // shows up even if the final balance agrees.
        for (const CMonth& m : f.m_months)
            for (const CDay& d : m.m_days)
                lines << QString("store %1 %2: %3")
                             .arg(a.m_nId)
                             .arg(d.GetDate().GetPacked())
                             .arg(exact(a.GetDayBalances()->GetValue(d.GetDate())));
    }
    for (const CCategory& c : f.m_categories) {
        lines << QString("category %1: %2 %3 %4")
                     .arg(c.m_nId)
                     .arg(exact(c.m_dIncomeAmount), exact(c.m_dExpenseAmount), exact(c.m_dTransactionCount));
        for (const CCategory& sub : c.m_subcategories)
            lines << QString("category %1: %2 %3 %4")
                         .arg(sub.m_nId)
                         .arg(exact(sub.m_dIncomeAmount), exact(sub.m_dExpenseAmount), exact(sub.m_dTransactionCount));
    }
    return lines;
}

// The stores and every figure from the period's start.
void CalculateWhole(CEngineFixture& f)
{
    // New stores come first because FillDayBalances adds to what a store holds; a second fill
    // without them would double the balances.
    f.m_calc.CreateAccountDayBalances(*f.m_pProject, f.m_accounts);
    f.m_calc.FillDayBalances();
    // The flag true keeps hidden accounts out of the day totals.
    f.m_calc.Recalculate(true);
}

// Lines on many days of every month, amounts whose sums round differently
// in another order, transfers with and without a category.
void FillEveryMonth(CEngineFixture& f)
{
    CAccount* accounts[] = {f.m_pEur, f.m_pUsd, f.m_pHidden};
    CCategory* categories[] = {f.m_pFood, f.m_pBread, f.m_pSalary, f.m_pTravel, nullptr};
    // Ids run from 100, ten a month for 24 months, so up to 339. Lines that tests add on top use
    // ids from 9001.
    int id = 100;
    for (CMonth& m : f.m_months)
        for (int day = 1; day <= 28; day += 3) {
            // The id decides the whole line. Id 100 leaves 1 when divided by 3, an expense on the
            // USD account, of 0.9 + 0.02 + 0.3 = 1.22 in the first category. Remainder 2 gives a
            // transfer from the hidden account to the EUR one, so sender and target differ.
            const int type = id % 3;
            Put(f, m.m_nYear, m.m_nMonth, day, id, type, accounts[id % 3], (id % 13) * 0.1 + (id % 7) * 0.01 + 0.3,
                categories[id % 5], type == 2 ? accounts[(id + 1) % 3] : nullptr);
            ++id;
        }
}

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name with _data has filled in.
// Tests that edit through the manager or its connection use the default fixture; the others pass
// false.
class tst_BalanceEngine : public QObject
{
    Q_OBJECT

    // An income of 100 on 10 January 2010 (EUR), an expense of 20 on
    // 5 February 2010 (USD), an expense of 30 on 1 March 2011 on the hidden
    // account and a transfer of 10 EUR -> USD on 20 March 2011.
    static void Fill(CEngineFixture& f)
    {
        // Followed through by hand: EUR goes from 1000 to 1100 and then 1090, USD from 500 to 480
        // and then, with 10 EUR worth 13 USD, to 493, and the hidden account from 200 to 170.
        Put(f, 2010, 1, 10, 1, 0, f.m_pEur, 100.0, f.m_pSalary);
        Put(f, 2010, 2, 5, 2, 1, f.m_pUsd, 20.0, f.m_pFood);
        Put(f, 2011, 3, 1, 3, 1, f.m_pHidden, 30.0, f.m_pBread);
        Put(f, 2011, 3, 20, 4, 2, f.m_pEur, 10.0, f.m_pTravel, f.m_pUsd);
    }

private slots:
    void theFirstMonthStartsFromTheOpeningBalances()
    {
        CEngineFixture f(false);
        Fill(f);
        // A stale start entry of a later month is replaced by the month before.
        f.m_calc.FindOrAddSaldo(Month(f, 2010, 2), true, 1)->m_dAmount = 9999.0;
        // With false the hidden account counts in the totals too. A month starts from the end of
        // the month before, so the 1100 at the end of January replaces the 9999 set above.
        f.m_calc.Recalculate(false);

        QCOMPARE(Saldo(f, 2010, 1, true, f.m_pEur), 1000.0);
        QCOMPARE(Saldo(f, 2010, 1, true, f.m_pUsd), 500.0);
        QCOMPARE(Saldo(f, 2010, 1, true, f.m_pHidden), 200.0);
        QCOMPARE(Saldo(f, 2010, 1, false, f.m_pEur), 1100.0);
        QCOMPARE(Saldo(f, 2010, 2, true, f.m_pEur), 1100.0);
        QCOMPARE(Saldo(f, 2010, 2, false, f.m_pUsd), 480.0);
        QCOMPARE(Saldo(f, 2011, 3, true, f.m_pHidden), 200.0);
        QCOMPARE(Saldo(f, 2011, 3, false, f.m_pHidden), 170.0);
        QCOMPARE(Saldo(f, 2011, 12, false, f.m_pEur), 1090.0);
        QVERIFY(Near(Saldo(f, 2011, 12, false, f.m_pUsd), 480.0 + 13.0));
        // Two entries per account and month, no more.
        QCOMPARE(Month(f, 2010, 2).m_balances.size(), size_t(6));

        // Every account counts in the opening totals.
        const CDay* day = f.Day(2010, 1, 10);
        // The opening total is taken before the day's own lines: the income of 100 shows only in
        // the closing total. The USD balance is converted at the rate of this day.
        QVERIFY(Near(day->m_dOpeningBalance, 1000.0 + UsdInEur(f, 500.0, 2010, 1, 10) + 200.0));
        QVERIFY(Near(day->m_dClosingBalance, 1100.0 + UsdInEur(f, 500.0, 2010, 1, 10) + 200.0));
        // The 30 booked on Bread count here as well, because a subcategory's amounts also go into
        // its parent.
        QCOMPARE(f.m_pFood->m_dExpenseAmount, UsdInEur(f, 20.0, 2010, 2, 5) + 30.0);
        QCOMPARE(f.m_pSalary->m_dIncomeAmount, 100.0);
    }

    void onlyShownLeavesHiddenAccountsOut()
    {
        CEngineFixture f(false);
        Fill(f);
        f.m_calc.Recalculate(true);
        // Day 1 creates the hidden account's first start entry with 0.0.
        QCOMPARE(Saldo(f, 2010, 1, true, f.m_pHidden), 0.0);
        QCOMPARE(Saldo(f, 2010, 1, true, f.m_pEur), 1000.0);
        // The hidden account is still carried from month to month with its real balance of 200;
        // the filter takes it out of the totals only.
        QCOMPARE(Saldo(f, 2010, 1, false, f.m_pHidden), 200.0);
        const CDay* day = f.Day(2010, 1, 10);
        QVERIFY(Near(day->m_dOpeningBalance, 1000.0 + UsdInEur(f, 500.0, 2010, 1, 10)));
        // One day after the hidden account's expense of 30: neither its balance nor that expense
        // shows in this total.
        QVERIFY(Near(f.Day(2011, 3, 2)->m_dOpeningBalance, 1100.0 + UsdInEur(f, 480.0, 2011, 3, 2)));
    }

    void aMonthOutsideTheProjectOnlyZeroes()
    {
        CEngineFixture f(false);
        Fill(f);
        f.m_calc.Recalculate(true);
        const double opening = f.Day(2011, 3, 2)->m_dOpeningBalance;
        // May 2012 lies after the period. Balances and category totals are reset although there is
        // no such month, so a caller finds zeroes and not old figures, while the days keep their
        // totals.
        f.m_calc.RecalculateMonthToDay(2012, 5, 1);
        for (const CAccount& a : f.m_accounts)
            QCOMPARE(a.m_dCurrentBalance, 0.0);
        QCOMPARE(f.m_pFood->m_dExpenseAmount, 0.0);
        QCOMPARE(f.m_pBread->m_dExpenseAmount, 0.0);
        QCOMPARE(f.Day(2011, 3, 2)->m_dOpeningBalance, opening);

        f.m_calc.RecalculateMonth(2012, 5);
        QCOMPARE(f.Day(2011, 3, 2)->m_dOpeningBalance, opening);
    }

    void monthToDayStopsAfterTheDay()
    {
        CEngineFixture f(false);
        Fill(f);
        f.m_calc.Recalculate(true);
        // Kept only to show at the end that the full pass had left a real balance here and not the
        // mark.
        const double endEntry = Saldo(f, 2011, 3, false, f.m_pEur);
        MarkDays(f, 2011, 3);
        f.m_calc.FindOrAddSaldo(Month(f, 2011, 3), false, 1)->m_dAmount = Untouched;
        f.m_calc.RecalculateMonthToDay(2011, 3, 15);
        for (const CDay& d : Month(f, 2011, 3).m_days) {
            const bool touched = d.GetDate().GetDay() <= 15;
            QCOMPARE(d.m_dOpeningBalance != Untouched, touched);
            QCOMPARE(d.m_dClosingBalance != Untouched, touched);
        }
        // The end entry belongs to a finished month, so stopping on the 15th must not write it.
        // The transfer on the 20th is not reached either, which leaves EUR at 1100 and not 1090.
        QCOMPARE(Saldo(f, 2011, 3, false, f.m_pEur), Untouched);
        QCOMPARE(f.m_pEur->m_dCurrentBalance, 1100.0);
        QVERIFY(endEntry != Untouched);
    }

    // One month from its start entries gives what the full pass gave.
    void oneMonthMatchesTheFullPass()
    {
        CEngineFixture f(false);
        Fill(f);
        f.m_calc.Recalculate(true);
        QList<double> totals;
        for (const CDay& d : Month(f, 2011, 3).m_days)
            totals << d.m_dOpeningBalance << d.m_dClosingBalance;
        const double end = Saldo(f, 2011, 3, false, f.m_pUsd);
        MarkDays(f, 2011, 3);
        // A start entry that differs from the month before's end is replaced.
        f.m_calc.FindOrAddSaldo(Month(f, 2011, 3), true, 2)->m_dAmount = 1.0;
        f.m_calc.FindOrAddSaldo(Month(f, 2011, 3), false, 2)->m_dAmount = Untouched;
        // The month has to start from February's end entries, 480 for USD, and not from the 1.0
        // just planted.
        f.m_calc.RecalculateMonth(2011, 3);
        QList<double> again;
        for (const CDay& d : Month(f, 2011, 3).m_days)
            again << d.m_dOpeningBalance << d.m_dClosingBalance;
        QCOMPARE(again, totals);
        QCOMPARE(Saldo(f, 2011, 3, true, f.m_pUsd), 480.0);
        QCOMPARE(Saldo(f, 2011, 3, false, f.m_pUsd), end);
    }

    // A change of lines on days of some months: those months calculated
    // again, and the later ones until one starts where it started, leave
    // every figure and store of a calculation from the period's start,
    // whichever month the change lies in.
    void theChangedMonthsGiveWhatTheWholePeriodGives_data()
    {
        QTest::addColumn<QDate>("changed");
        // True moves a line within its month, so the month ends where it ended before. False adds
        // a transfer, so the accounts enter the later months with other balances.
        QTest::addColumn<bool>("balanceKept");
        QTest::newRow("a new line in the first month") << QDate(2010, 1, 4) << false;
        QTest::newRow("a line moved within the first month") << QDate(2010, 1, 4) << true;
        QTest::newRow("a new line in a middle month") << QDate(2010, 9, 30) << false;
        QTest::newRow("a line moved within a middle month") << QDate(2010, 9, 30) << true;
        QTest::newRow("a new line in the last month") << QDate(2011, 12, 31) << false;
    }
    void theChangedMonthsGiveWhatTheWholePeriodGives()
    {
        QFETCH(QDate, changed);
        QFETCH(bool, balanceKept);
        CEngineFixture f(false);
        FillEveryMonth(f);
        CalculateWhole(f);
        if (balanceKept) {
            // FillEveryMonth puts a line on day 1 of each month, so there is a front to take; it
            // is copied before the original leaves the list.
            CDay* pDay = f.Day(changed.year(), changed.month(), 1);
            CTransaction moved = pDay->m_transactions.front();
            pDay->m_transactions.pop_front();
            f.Day(changed.year(), changed.month(), changed.day())->m_transactions.push_back(moved);
        } else {
            Put(f, changed.year(), changed.month(), changed.day(), 9001, 2, f.m_pEur, 12.34, f.m_pSalary, f.m_pUsd);
        }
        // Both calls get the first and last changed month, here the same one. They answer true
        // when the shortcut could be used, so a false must not be passed over.
        QVERIFY(f.m_calc.RefillDayBalances(changed.year(), changed.month(), changed.year(), changed.month()));
        QVERIFY(f.m_calc.RecalculateMonthsFrom(changed.year(), changed.month(), changed.year(), changed.month()));
        // Taken before CalculateWhole, which overwrites the figures of this same fixture.
        const QStringList shortcut = Figures(f);
        CalculateWhole(f);
        const QStringList whole = Figures(f);
        // The sizes come first, so that the index below is valid in both lists. Comparing line by
        // line makes a failure name the first figure that differs.
        QCOMPARE(shortcut.size(), whole.size());
        for (qsizetype i = 0; i < whole.size(); ++i)
            QCOMPARE(shortcut.at(i), whole.at(i));
    }

    void aChangeInTheFirstMonthRewritesNoLaterDayUntilItIsRead_data()
    {
        QTest::addColumn<QString>("change");
        // A transfer from the shown EUR account to the hidden one: both
        // accounts move, one of them booked as the filter hides it.
        QTest::newRow("transfer to a hidden account") << "transfer";
        // What a group edit of the whole month does: every account moves.
        QTest::newRow("every account") << "every account";
    }

    // A change in the period's first month moves the balances of every
    // later month: those are carried in the months' start and end balances
    // at once, without a walk of any later month's lines, while no later
    // day's totals are written until the day is read. Reading one month
    // brings that month alone up to its balances, and what a reader then
    // sees is the full pass's, to the last bit.
    void aChangeInTheFirstMonthRewritesNoLaterDayUntilItIsRead()
    {
        QFETCH(QString, change);
        CEngineFixture f(false);
        FillEveryMonth(f);
        CalculateWhole(f);
        CAccount* accounts[] = {f.m_pEur, f.m_pUsd, f.m_pHidden};
        std::vector<double> ends;
        for (const CAccount* account : accounts)
            ends.push_back(Saldo(f, 2011, 12, false, account));
        // The later months are marked, so that a write to their opening or closing totals during
        // the shortcut becomes visible.
        for (const CMonth& m : f.m_months)
            if (m.m_nYear != 2010 || m.m_nMonth != 1)
                MarkDays(f, m.m_nYear, m.m_nMonth);
        std::vector<double> moves(3, 0.0);
        if (change == QLatin1String("transfer")) {
            Put(f, 2010, 1, 4, 9001, 2, f.m_pEur, 12.34, f.m_pSalary, f.m_pHidden);
            // Nothing is converted between these two accounts, so the same 12.34 leaves one and
            // reaches the other.
            moves = {-12.34, 0.0, 12.34};
        } else {
            // A new amount on every line of the month.
            for (CDay& d : Month(f, 2010, 1).m_days)
                for (CTransaction& t : d.m_transactions)
                    t.SetAmount(t.GetAmount() + 0.07);
            Put(f, 2010, 1, 30, 9002, 0, f.m_pUsd, 3.21, f.m_pSalary);
            // NaN says here that the balance moves by an amount that is not worked out. It
            // compares equal to nothing, so the loop below asks isnan and then checks only that
            // the balance differs.
            for (int i = 0; i < 3; ++i)
                moves[size_t(i)] = std::nan("");
        }
        // Counted after the change, so the new line is included: ten from FillEveryMonth and one
        // more make 11.
        size_t firstMonthLines = 0;
        for (const CDay& d : Month(f, 2010, 1).m_days)
            firstMonthLines += d.m_transactions.size();
        // Both counters are static and run on through the whole process, so only their growth from
        // here on means something.
        const quint64 summed = CProjectCalculator::DaysSummed();
        const quint64 booked = CDay::LinesBooked();
        QVERIFY(f.m_calc.RefillDayBalances(2010, 1, 2010, 1));
        QVERIFY(f.m_calc.RecalculateMonthsFrom(2010, 1, 2010, 1));
        // January's 31 days are summed once and its 11 lines booked once, for refilling and
        // recalculating together. A walk over a later month would raise these numbers.
        QCOMPARE(CProjectCalculator::DaysSummed() - summed, quint64(31));
        QCOMPARE(CDay::LinesBooked() - booked, quint64(firstMonthLines));
        for (const CMonth& m : f.m_months) {
            if (m.m_nYear == 2010 && m.m_nMonth == 1)
                continue;
            // The flag says that the month's day totals lag behind its start and end entries. The
            // days still hold the mark because nothing has read them yet.
            QVERIFY(m.m_bDayTotalsPending);
            for (const CDay& d : m.m_days) {
                QCOMPARE(d.m_dOpeningBalance, Untouched);
                QCOMPARE(d.m_dClosingBalance, Untouched);
            }
        }
        // The period's end moved by the change already, and an account it
        // does not touch kept its balances.
        for (size_t i = 0; i < 3; ++i) {
            // December 2011 is 23 months after the change, so its end entry shows that the move
            // was carried through the months in between.
            const double end = Saldo(f, 2011, 12, false, accounts[i]);
            if (moves[i] == 0.0)
                QCOMPARE(end, ends[i]);
            else if (!std::isnan(moves[i]))
                QVERIFY(Near(end, ends[i] + moves[i]));
            else
                QVERIFY(end != ends[i]);
        }

        const CTime june(2011, 6, 1, 0, 0, 0);
        // Asking for June's closing totals brings June up to date. May stays pending and marked,
        // which shows that only the month asked for is completed.
        f.m_calc.FillDayClosingBalances(june, CTime(2011, 6, 30, 0, 0, 0), f.m_months, f.m_filter);
        QVERIFY(!Month(f, 2011, 6).m_bDayTotalsPending);
        QVERIFY(f.Day(2011, 6, 1)->m_dOpeningBalance != Untouched);
        QVERIFY(Month(f, 2011, 5).m_bDayTotalsPending);
        QCOMPARE(f.Day(2011, 5, 31)->m_dOpeningBalance, Untouched);

        const QStringList shortcut = Figures(f);
        CalculateWhole(f);
        // The June fill is repeated because it takes the closing totals from the stores, and these
        // may differ from the full pass in the last digits. Without it the texts could differ for
        // a reason that has nothing to do with the shortcut.
        f.m_calc.FillDayClosingBalances(june, CTime(2011, 6, 30, 0, 0, 0), f.m_months, f.m_filter);
        const QStringList whole = Figures(f);
        QCOMPARE(shortcut.size(), whole.size());
        for (qsizetype i = 0; i < whole.size(); ++i)
            QCOMPARE(shortcut.at(i), whole.at(i));
    }

    // The full pass over all accounts counts a transfer with an income
    // category as lower income, the pass over the shown ones does not: the
    // months' shares of the one are no shares of the other, even with every
    // account shown.
    void theSharesOfTheOtherPassAreNotTaken()
    {
        CEngineFixture f(false);
        // Showing every account leaves the kind of pass as the only difference between
        // Recalculate(false) and Recalculate(true).
        for (CAccountFilterEntry& entry : f.m_filter)
            entry.m_bShown = true;
        FillEveryMonth(f);
        Put(f, 2011, 6, 10, 9002, 2, f.m_pEur, 100.0, f.m_pSalary, f.m_pUsd);
        f.m_calc.CreateAccountDayBalances(*f.m_pProject, f.m_accounts);
        f.m_calc.FillDayBalances();
        f.m_calc.Recalculate(false);
        // The transfer of 100 with an income category lowers the income in this pass. After
        // CalculateWhole, further down, the same day reads 0.
        QCOMPARE(f.Day(2011, 6, 10)->m_dIncome, -100.0);
        Put(f, 2010, 3, 2, 9003, 1, f.m_pEur, 5.0, f.m_pFood);
        // The stores can be refilled after either pass. The months' shares, however, come from the
        // pass over all accounts, so the second call refuses and a full calculation is needed.
        QVERIFY(f.m_calc.RefillDayBalances(2010, 3, 2010, 3));
        QVERIFY(!f.m_calc.RecalculateMonthsFrom(2010, 3, 2010, 3));

        // Nor when a category changed its kind since.
        CalculateWhole(f);
        QCOMPARE(f.Day(2011, 6, 10)->m_dIncome, 0.0);
        // The kept shares were formed with the category's old kind, so they no longer fit once it
        // counts as income.
        f.m_pTravel->SetType(CCategory::Income);
        QVERIFY(!f.m_calc.RecalculateMonthsFrom(2010, 3, 2010, 3));
    }

    // After a change of no day's lines, the totals and balances some
    // months' or days' calculation left (an import's month up to the shown
    // day) are given back as the full pass leaves them; not when the
    // shares are those of the pass over all accounts.
    void theTotalsOfTheMonthsAreThoseOfTheFullPass()
    {
        CEngineFixture f(false);
        FillEveryMonth(f);
        CalculateWhole(f);
        const QStringList whole = Figures(f);
        // Leaves account balances and category totals as of 14 March 2011. The next check makes
        // sure that they do differ, since otherwise restoring them would prove nothing.
        f.m_calc.RecalculateMonthToDay(2011, 3, 14);
        QVERIFY(Figures(f) != whole);
        const quint64 summed = CProjectCalculator::DaysSummed();
        // The totals are put together from what the months keep; the unchanged counter shows that
        // no day was summed for it.
        QVERIFY(f.m_calc.TakeTotalsFromMonths());
        QCOMPARE(CProjectCalculator::DaysSummed(), summed);
        QCOMPARE(Figures(f), whole);

        f.m_calc.Recalculate(false);
        QVERIFY(!f.m_calc.TakeTotalsFromMonths());
    }

    void theWatchNamesTheDaysItsEditsChanged_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("comparable");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::newRow("an amount") << "amount" << true << QDate(2010, 9, 4) << QDate(2010, 9, 4);
        QTest::newRow("the same amount set again") << "same amount" << true << QDate() << QDate();
        // A moved line touches two days, the one it left and the one it reached, and the result
        // spans from the earlier to the later.
        QTest::newRow("a line moved to another month") << "move" << true << QDate(2010, 9, 4) << QDate(2011, 7, 10);
        QTest::newRow("a line moved to an earlier month") << "move back" << true << QDate(2010, 3, 2)
                                                          << QDate(2011, 5, 7);
        QTest::newRow("a new line and a deleted one") << "add and delete" << true << QDate(2010, 2, 1)
                                                      << QDate(2011, 5, 7);
        QTest::newRow("a time") << "time" << true << QDate(2011, 5, 7) << QDate(2011, 5, 7);
        QTest::newRow("a category") << "category" << true << QDate(2010, 9, 4) << QDate(2010, 9, 4);
        // Name, approval and description enter no figure, so no day is named although the line was
        // edited.
        QTest::newRow("a name and an approval") << "name" << true << QDate() << QDate();
        // Not comparable means that single days cannot describe the change. The test returns
        // before it looks at the dates, so they stay empty.
        QTest::newRow("an account's opening balance") << "opening" << false << QDate() << QDate();
        QTest::newRow("a month more") << "period" << false << QDate() << QDate();
    }

    // What a dialog changed, told by the rows its edits wrote; a watch
    // inside another says nothing of single days and leaves the outer one
    // watching.
    void theWatchNamesTheDaysItsEditsChanged()
    {
        QFETCH(QString, change);
        QFETCH(bool, comparable);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        CEngineFixture f;
        // These lines are written before the watch starts and so do not count as changes.
        const auto [movedId, deletedId] = AddWatchedLines(f, "deleted");
        CDay* pDay = f.Day(2010, 9, 4);
        CTransaction& line = pDay->m_transactions.front();
        QString undo;
        QString redo;
        const CChangedDays watch(f.m_manager, f.m_months, f.m_accounts);
        {
            const CChangedDays inner(f.m_manager, f.m_months, f.m_accounts);
            // The inner watch ends with this block and must leave the outer one recording, since
            // the edits below are checked on the outer one.
            QVERIFY(!inner.Result(f.m_months, f.m_accounts).bComparable);
        }
        if (change == QLatin1String("amount")) {
            f.m_manager.SetAmount(13.75, &line, pDay, f.m_pProject.get(), undo, redo);
        } else if (change == QLatin1String("same amount")) {
            f.m_manager.SetAmount(12.5, &line, pDay, f.m_pProject.get(), undo, redo);
        } else if (change == QLatin1String("move")) {
            f.m_manager.MoveTransaction(pDay->FindTransaction(movedId), f.m_months, pDay, f.Day(2011, 7, 10),
                                        f.m_calc.m_newOverruns, f.m_calc.m_acknowledgedOverruns, undo, redo);
        } else if (change == QLatin1String("move back")) {
            f.m_manager.MoveTransaction(f.Day(2011, 5, 7)->FindTransaction(deletedId), f.m_months, f.Day(2011, 5, 7),
                                        f.Day(2010, 3, 2), f.m_calc.m_newOverruns, f.m_calc.m_acknowledgedOverruns,
                                        undo, redo);
        } else if (change == QLatin1String("add and delete")) {
            f.Add(f.Day(2010, 2, 1), "new", 1, f.m_pUsd, 2.0, f.m_pTravel);
            f.m_manager.DeleteTransaction(f.Day(2011, 5, 7), deletedId, undo, redo);
        } else if (change == QLatin1String("time")) {
            f.m_manager.SetTime(f.Day(2011, 5, 7)->FindTransaction(deletedId), CSimpleTime(18, 30, 0), undo, redo);
        } else if (change == QLatin1String("category")) {
            f.m_manager.SetCategory(f.m_pTravel, &line, undo, redo);
        } else if (change == QLatin1String("name")) {
            f.m_manager.SetName(&line, QStringLiteral("renamed"), undo, redo);
            f.m_manager.SetChecked(&line, true, undo, redo);
            f.m_manager.SetDescription(&line, QStringLiteral("a note"), undo, redo);
        } else if (change == QLatin1String("opening")) {
            // This changes memory only, as does the added month below. Result can notice both
            // because it is given the months and accounts as they are now.
            f.m_pUsd->m_dOpeningBalance += 1.0;
        } else {
            f.m_months.emplace_back();
            f.m_months.back().Set(QString(), 0, 1, 2012, 0);
            f.m_months.back().BuildDays();
        }
        const CChangedDays::CChange found = watch.Result(f.m_months, f.m_accounts);
        QCOMPARE(found.bComparable, comparable);
        if (!comparable)
            return;
        QCOMPARE(found.AnyDay(), first.isValid());
        if (first.isValid()) {
            QCOMPARE(found.nFirstDate, Packed(first));
            QCOMPARE(found.nLastDate, Packed(last));
        }
    }

    void aRangeIncludesBothEnds()
    {
        CEngineFixture f(false);
        // The amounts are 1, 2, 4, 8 and 16, so a sum tells which days were counted: 2 + 4 + 8 =
        // 14. Including the 9th would give 15, including the 13th 30.
        for (int day = 9; day <= 13; ++day)
            Put(f, 2011, 3, day, day, 1, f.m_pEur, double(1 << (day - 9)), f.m_pBread);
        MarkDays(f, 2011, 3);
        f.m_calc.RecalculateRange(2011, 3, 10, 2011, 3, 12);
        QCOMPARE(f.m_pBread->m_dExpenseAmount, 14.0);
        QCOMPARE(f.m_pFood->m_dExpenseAmount, 14.0);
        // A range starts from zero and not from the opening balance: the account reads -14 and not
        // 986.
        QCOMPARE(f.m_pEur->m_dCurrentBalance, -14.0);
        int touched = 0;
        for (const CDay& d : Month(f, 2011, 3).m_days)
            if (d.m_dOpeningBalance != Untouched)
                ++touched;
        QCOMPARE(touched, 3);
        QCOMPARE(f.Day(2011, 3, 10)->m_dOpeningBalance, 0.0);
        QCOMPARE(Saldo(f, 2011, 3, false, f.m_pEur), -14.0);
    }

    // The watch belongs to its project: lines taken back, and a watch alive,
    // in another project (another document's data manager) say nothing of
    // this one's days; taken back in its own, they make single days unsure.
    void aWatchAfterAnotherNamesOnlyItsOwnDays_data()
    {
        QTest::addColumn<bool>("rolledBack");
        QTest::newRow("one watch after another") << false;
        QTest::newRow("a watch whose start is rolled back") << true;
    }
    // Edits between two watches count for neither; a watch begun in a
    // transaction that is rolled back can no longer name its days.
    void aWatchAfterAnotherNamesOnlyItsOwnDays()
    {
        QFETCH(bool, rolledBack);
        CEngineFixture f;
        {
            const CChangedDays first(f.m_manager, f.m_months, f.m_accounts);
        }
        // Written while no watch lives, so the second watch must not name 1 February.
        f.Add(f.Day(2010, 2, 1), "between", 1, f.m_pEur, 2.0, f.m_pFood);
        // The transaction is opened before the watch and rolled back after it has begun, so the
        // state the watch started from is no longer there to compare with.
        if (rolledBack)
            f.m_manager.GetDatabase().Execute("begin");
        const CChangedDays watch(f.m_manager, f.m_months, f.m_accounts);
        if (rolledBack)
            f.m_manager.GetDatabase().Execute("rollback");
        f.Add(f.Day(2010, 9, 4), "rent", 1, f.m_pEur, 12.5, f.m_pFood);
        const CChangedDays::CChange found = watch.Result(f.m_months, f.m_accounts);
        QCOMPARE(found.bComparable, !rolledBack);
        if (!rolledBack) {
            QCOMPARE(found.nFirstDate, 20100904);
            QCOMPARE(found.nLastDate, 20100904);
        }
    }

    void theWatchReadsOnlyItsOwnProject_data()
    {
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<bool>("comparable");
        QTest::newRow("lines taken back in this project") << "taken back here" << false;
        QTest::newRow("lines taken back in another project") << "taken back there" << true;
        QTest::newRow("a watch of another project alive") << "watch there" << true;
    }
    void theWatchReadsOnlyItsOwnProject()
    {
        QFETCH(QString, elsewhere);
        QFETCH(bool, comparable);
        CEngineFixture other;
        // An optional, so that the other project's watch exists only in its own row of the table
        // and yet lives until the end of the test.
        std::optional<CChangedDays> otherWatch;
        if (elsewhere == QLatin1String("watch there"))
            otherWatch.emplace(other.m_manager, other.m_months, other.m_accounts);
        CEngineFixture f;
        const CChangedDays watch(f.m_manager, f.m_months, f.m_accounts);
        f.Add(f.Day(2010, 9, 4), "rent", 1, f.m_pEur, 12.5, f.m_pFood);
        // The call is told whose lines were taken back; only a watch on that same manager loses
        // its answer.
        if (elsewhere == QLatin1String("taken back here"))
            CChangedDays::NoteLinesTakenBack(f.m_manager);
        else if (elsewhere == QLatin1String("taken back there"))
            CChangedDays::NoteLinesTakenBack(other.m_manager);
        const CChangedDays::CChange found = watch.Result(f.m_months, f.m_accounts);
        QCOMPARE(found.bComparable, comparable);
        if (comparable) {
            QCOMPARE(found.nFirstDate, 20100904);
            QCOMPARE(found.nLastDate, 20100904);
        }
    }

    // Rows written around the manager (a dialog's undo through the
    // connection), watches inside watches and rollbacks: the days named
    // are at least those whose rows changed while the watch lived, and a
    // watch that may have missed some says nothing of single days.
    void theWatchSeesEveryRowItsConnectionWrites_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("comparable");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::newRow("a row moved through the connection")
            << "moved directly" << true << QDate(2010, 9, 4) << QDate(2011, 7, 10);
        QTest::newRow("a row deleted through the connection")
            << "deleted directly" << true << QDate(2011, 5, 7) << QDate(2011, 5, 7);
        QTest::newRow("an edit while an inner watch lives")
            << "inner watch" << true << QDate(2010, 9, 4) << QDate(2010, 9, 4);
        QTest::newRow("a row written and rolled back in the watch")
            << "rolled back inside" << true << QDate(2011, 5, 7) << QDate(2011, 5, 7);
        QTest::newRow("a savepoint rolled back in a watch begun in a transaction")
            << "savepoint inside" << true << QDate(2011, 11, 20) << QDate(2011, 11, 20);
        QTest::newRow("a transaction begun before the watch rolled back")
            << "rolled back past" << false << QDate() << QDate();
        QTest::newRow("a savepoint taken before the watch rolled back")
            << "savepoint past" << false << QDate() << QDate();
        QTest::newRow("the triggers let go of before the watch")
            << "let go" << true << QDate(2011, 5, 7) << QDate(2011, 5, 7);
        QTest::newRow("the connection opened again before the watch")
            << "opened again" << true << QDate(2011, 5, 7) << QDate(2011, 5, 7);
        QTest::newRow("the connection opened again during the watch") << "opened during" << false << QDate() << QDate();
    }
    void theWatchSeesEveryRowItsConnectionWrites()
    {
        QFETCH(QString, how);
        QFETCH(bool, comparable);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        CEngineFixture f;
        const auto [movedId, laterId] = AddWatchedLines(f, "later");
        SQLite3DB& db = f.m_manager.GetDatabase();
        const SQLite3Params moved{QByteArray::number(movedId)};
        const SQLite3Params later{QByteArray::number(laterId)};
        // Closing the connection also drops its temporary triggers, which SQLite keeps for the
        // connection and not in the file. The same file is then opened again.
        const auto reopen = [&] {
            db.Close();
            db.Open(QFile::encodeName(f.m_folder.filePath("project.db")).constData());
        };
        // A watch before the one asked about: the record of the connection
        // and its triggers are made by the first.
        {
            const CChangedDays earlier(f.m_manager, f.m_months, f.m_accounts);
        }
        if (how == QLatin1String("opened again"))
            reopen();
        if (how == QLatin1String("let go")) {
            CChangedDays::LetGoOfTriggers(f.m_manager);
            // Temporary triggers are listed in sqlite_temp_master, not in sqlite_master. The count
            // of 0 shows that the next watch really has to make them again.
            SQLite3Table triggers = db.QueryTable("select count(*) from sqlite_temp_master where type = 'trigger'");
            triggers.SelectRow(0);
            QCOMPARE(QByteArray(triggers.FieldText(0)), QByteArray("0"));
        }
        // In these two cases the later line already stands at 20 November 2011 in the table when
        // the watch begins, within a transaction that is still open.
        if (how == QLatin1String("rolled back past") || how == QLatin1String("savepoint inside")) {
            db.Execute("begin");
            db.Execute("update transactions set startDate = 20111120 where id = ?", later);
        } else if (how == QLatin1String("savepoint past")) {
            // A savepoint taken outside a transaction opens one, so releasing it further down also
            // commits.
            db.Execute("savepoint before");
            db.Execute("update transactions set startDate = 20111120 where id = ?", later);
        }
        // Kept outside the block, so that the result is checked after the watch has ended.
        std::optional<CChangedDays::CChange> found;
        {
            const CChangedDays watch(f.m_manager, f.m_months, f.m_accounts);
            if (how == QLatin1String("moved directly")) {
                db.Execute("update transactions set startDate = 20110710 where id = ?", moved);
            } else if (how == QLatin1String("deleted directly")) {
                db.Execute("delete from transactions where id = ?", later);
            } else if (how == QLatin1String("inner watch")) {
                const CChangedDays inner(f.m_manager, f.m_months, f.m_accounts);
                CDay* pDay = f.Day(2010, 9, 4);
                QString undo;
                QString redo;
                f.m_manager.SetAmount(13.75, &pDay->m_transactions.front(), pDay, f.m_pProject.get(), undo, redo);
                QVERIFY(!inner.Result(f.m_months, f.m_accounts).bComparable);
            } else if (how == QLatin1String("rolled back inside")) {
                // After the rollback the amount is as before, yet 7 May is expected: the watch may
                // name a day too many but not one too few.
                db.Execute("begin");
                db.Execute("update transactions set amount = '4' where id = ?", later);
                db.Execute("rollback");
            } else if (how == QLatin1String("savepoint inside")) {
                db.Execute("savepoint inside");
                db.Execute("update transactions set amount = '4' where id = ?", later);
                // Rolling back to a savepoint leaves it in place, hence the release. This does not
                // reach behind the start of the watch, so the answer stands, with the line's date
                // of 20 November.
                db.Execute("rollback to savepoint inside");
                db.Execute("release savepoint inside");
            } else if (how == QLatin1String("rolled back past")) {
                db.Execute("update transactions set amount = '4' where id = ?", moved);
                // This rollback also takes back the date set before the watch began. The row
                // returns from 20 November to 7 May without an update the watch could record, so
                // it must not name single days.
                db.Execute("rollback");
            } else if (how == QLatin1String("savepoint past")) {
                // No row is updated while the watch lives; the rollback alone moves the line back
                // to 7 May.
                db.Execute("rollback to savepoint before");
                db.Execute("release savepoint before");
            } else if (how == QLatin1String("opened again") || how == QLatin1String("let go")) {
                db.Execute("update transactions set amount = '4' where id = ?", later);
            } else if (how == QLatin1String("opened during")) {
                // The new connection lacks the triggers of the old one, so the update that follows
                // is not recorded and no single days can be given.
                reopen();
                db.Execute("update transactions set amount = '4' where id = ?", later);
            }
            found = watch.Result(f.m_months, f.m_accounts);
        }
        // Only the case with the savepoint inside still has its outer transaction open here.
        if (f.m_manager.IsTransactionOpen())
            db.Execute("rollback");
        QCOMPARE(found->bComparable, comparable);
        if (!comparable)
            return;
        QCOMPARE(found->nFirstDate, Packed(first));
        QCOMPARE(found->nLastDate, Packed(last));
    }

    // The watch's triggers and what they call live in the connection alone:
    // the file (and so every copy the save makes of it) holds none, and
    // another connection writes the rows without them.
    void theWatchLeavesTheFileAsItWas()
    {
        CEngineFixture f;
        const int id = f.Add(f.Day(2010, 9, 4), "rent", 1, f.m_pEur, 12.5, f.m_pFood);
        {
            const CChangedDays watch(f.m_manager, f.m_months, f.m_accounts);
            f.Add(f.Day(2011, 5, 7), "later", 0, f.m_pEur, 3.0, f.m_pSalary);
            QVERIFY(watch.Result(f.m_months, f.m_accounts).bComparable);
        }
        SQLite3DB other;
        other.Open(QFile::encodeName(f.m_folder.filePath("project.db")).constData());
        SQLite3Table schema = other.QueryTable("select count(*) from sqlite_master where type = 'trigger'");
        // A count query returns one row even when nothing matches, so it is the number in that row
        // that tells whether the file holds triggers.
        QCOMPARE(schema.RowCount(), 1);
        schema.SelectRow(0);
        QCOMPARE(QByteArray(schema.FieldText(0)), QByteArray("0"));
        // Execute returns the number of rows changed. A trigger stored in the file would call
        // something this connection does not have, and the statement would fail.
        QCOMPARE(other.Execute("update transactions set startDate = 20110101 where id = ?",
                               SQLite3Params{QByteArray::number(id)}),
                 1);
        QCOMPARE(other.Execute("delete from transactions where id = ?", SQLite3Params{QByteArray::number(id)}), 1);
        // The manager's connection still writes with its triggers.
        const CChangedDays watch(f.m_manager, f.m_months, f.m_accounts);
        f.Add(f.Day(2010, 2, 1), "new", 1, f.m_pUsd, 2.0, f.m_pTravel);
        const CChangedDays::CChange found = watch.Result(f.m_months, f.m_accounts);
        QVERIFY(found.bComparable);
        QCOMPARE(found.nFirstDate, 20100201);
        QCOMPARE(found.nLastDate, 20100201);
    }

    void shownBalanceRoundsNearZero_data()
    {
        QTest::addColumn<double>("opening");
        QTest::addColumn<double>("expected");
        // The limit is 0.001: smaller amounts of either sign are shown as 0, while 0.001 and
        // -0.001 themselves are kept.
        QTest::newRow("0.0004") << 0.0004 << 0.0;
        QTest::newRow("-0.0009") << -0.0009 << 0.0;
        QTest::newRow("0.001") << 0.001 << 0.001;
        QTest::newRow("-0.001") << -0.001 << -0.001;
        QTest::newRow("12.5") << 12.5 << 12.5;
    }
    void shownBalanceRoundsNearZero()
    {
        QFETCH(double, opening);
        QFETCH(double, expected);
        CEngineFixture f(false);
        // No line is booked in this test, so the shown balance is the opening balance alone.
        f.m_pEur->m_dOpeningBalance = opening;
        // USD is switched off and the hidden account has no entry at all, so neither adds its
        // opening balance to the sum.
        CAccountFilter onlyEur{CAccountFilterEntry(f.m_pEur, true), CAccountFilterEntry(f.m_pUsd, false)};
        QCOMPARE(f.m_calc.GetShownBalance(CTime(2011, 3, 10, 0, 0, 0), onlyEur), expected);
    }

    void shownBalanceAndOpeningTotal()
    {
        CEngineFixture f(false);
        Fill(f);
        // GetShownBalance reads the changes from the stores, so they have to be filled first. The
        // opening total needs only the opening balances, converted on the period's first day.
        f.m_calc.FillDayBalances();
        const CTime t(2011, 3, 20, 0, 0, 0);
        QVERIFY(Near(f.m_calc.GetShownBalance(t, f.m_filter), 1090.0 + UsdInEur(f, 480.0 + 13.0, 2011, 3, 20)));
        QVERIFY(Near(f.m_calc.GetShownOpeningTotal(f.m_filter), 1000.0 + UsdInEur(f, 500.0, 2010, 1, 1)));
    }

    void fillingTheStoresTwiceDoubles()
    {
        CEngineFixture f(false);
        Fill(f);
        f.m_calc.FillDayBalances();
        // The store holds the change without the opening balance: 100 - 10 = 90, not 1090.
        QCOMPARE(f.Store(f.m_pEur, 2011, 3, 20), 90.0);
        QCOMPARE(f.Store(f.m_pHidden, 2011, 3, 1), -30.0);
        f.m_calc.FillDayBalances();
        QCOMPARE(f.Store(f.m_pEur, 2011, 3, 20), 180.0);
        QCOMPARE(f.Store(f.m_pHidden, 2011, 3, 1), -60.0);
        // New stores start at zero, so the next fill gives 90 again.
        f.m_calc.CreateAccountDayBalances(*f.m_pProject, f.m_accounts);
        f.m_calc.FillDayBalances();
        QCOMPARE(f.Store(f.m_pEur, 2011, 3, 20), 90.0);
    }

    // The stores hold, day by day, the same values as booking each account's
    // own change of every day, odd transactions included.
    void theStoresMatchEveryAccountsDayChange()
    {
        CEngineFixture f(false);
        CAccount* bare = f.AddAccount(4, "No currency", QString(), 0.0, true);
        CAccount outside;
        // This account is not in the fixture's list, so lines that name it as target have a side
        // with no store to book into.
        outside.m_nId = 77;
        // The fixed seed gives the same lines on every run, so a failure can be repeated.
        std::mt19937 random(7);
        CAccount* accounts[] = {f.m_pEur, f.m_pUsd, f.m_pHidden, bare};
        CCategory* categories[] = {f.m_pFood, f.m_pBread, f.m_pSalary, nullptr};
        for (int id = 1; id <= 3000; ++id) {
            // Stops at 28, so that the day exists in each month.
            const int day = 1 + int(random() % 28);
            const int month = 1 + int(random() % 12);
            const int year = 2010 + int(random() % 2);
            CAccount* account = accounts[random() % 4];
            const int type = int(random() % 3);
            CAccount* target = type == 2 ? accounts[random() % 4] : nullptr;
            // Of the 3000 lines, 30 get the outside account as target, whatever their type, and 29
            // lose their own account below.
            if (id % 97 == 0)
                target = &outside;
            CTransaction& t = Put(f, year, month, day, id, type, account, double(random() % 10000) / 100.0,
                                  categories[random() % 4], target);
            if (id % 101 == 0)
                t.SetAccount(nullptr);
        }
        // Runs after the account without a currency was added, so that it gets a store as well.
        f.m_calc.CreateAccountDayBalances(*f.m_pProject, f.m_accounts);
        f.m_calc.FillDayBalances();

        for (const CAccount& a : f.m_accounts) {
            // The slow way, for comparison: each day's change of this one account is asked for and
            // added from that day on.
            CDayBalances expected;
            expected.Init(CTime(2010, 1, 1, 0, 0, 0), f.m_pProject->m_finish);
            for (const CMonth& m : f.m_months)
                for (const CDay& d : m.m_days)
                    expected.AddFrom(d.GetDateTime(), d.GetAccountChange(a.m_nId, f.m_pProject.get()));
            for (const CMonth& m : f.m_months)
                for (const CDay& d : m.m_days)
                    QCOMPARE(a.GetDayBalances()->GetValue(d.GetDate()), expected.GetValue(d.GetDate()));
        }
    }

    void closingTotalsComeFromTheStores()
    {
        CEngineFixture f(false);
        Fill(f);
        f.m_calc.FillDayBalances();
        f.m_calc.Recalculate(true);
        QList<double> fromFullPass;
        for (const CDay& d : Month(f, 2011, 3).m_days)
            fromFullPass << d.m_dClosingBalance;
        // The neighbouring months are marked too, to show that the fill keeps to its range on both
        // sides.
        MarkDays(f, 2011, 2);
        MarkDays(f, 2011, 3);
        MarkDays(f, 2011, 4);
        f.m_calc.FillDayClosingBalances(CTime(2011, 3, 1, 0, 0, 0), CTime(2011, 3, 31, 23, 59, 59), f.m_months,
                                        f.m_filter);
        int i = 0;
        for (const CDay& d : Month(f, 2011, 3).m_days) {
            // A closing total has to be what GetShownBalance gives for the same day. Against the
            // full pass a small difference is allowed, since that one reaches its sums by another
            // way.
            QCOMPARE(d.m_dClosingBalance, f.m_calc.GetShownBalance(d.GetDateTime(), f.m_filter));
            QVERIFY(Near(d.m_dClosingBalance, fromFullPass[i++]));
        }
        QCOMPARE(f.Day(2011, 2, 28)->m_dClosingBalance, Untouched);
        QCOMPARE(f.Day(2011, 4, 1)->m_dClosingBalance, Untouched);

        // A range that starts after midnight leaves that day out.
        f.m_calc.FillDayClosingBalances(CTime(2011, 2, 27, 0, 0, 1), CTime(2011, 2, 28, 0, 0, 0), f.m_months,
                                        f.m_filter);
        // A day counts by its midnight: that of 27 February lies one second before the start and
        // is left out, while that of 28 February equals the end and is included.
        QCOMPARE(f.Day(2011, 2, 27)->m_dClosingBalance, Untouched);
        QVERIFY(f.Day(2011, 2, 28)->m_dClosingBalance != Untouched);
    }

    void startTellsTheNoticeOnceTheCheckHasEnded_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("mode 0") << 0;
        QTest::newRow("mode 1") << 1;
    }
    void startTellsTheNoticeOnceTheCheckHasEnded()
    {
        QFETCH(int, mode);
        CEngineFixture f(false);
        int told = 0;
        // A start value other than 0, so that a notice that was not called cannot pass for one
        // that found the check ended.
        int busyWhenTold = -1;
        // The notice reads m_busy at the moment it is called: 0 means that the check had ended
        // before anyone was told.
        QCOMPARE(f.m_calc.Start(
                     [&] {
                         ++told;
                         busyWhenTold = f.m_calc.m_busy;
                     },
                     &f.m_months, mode),
                 0);
        QCOMPARE(told, 1);
        QCOMPARE(busyWhenTold, 0);
        // A window that is gone: nothing is told.
        QCOMPARE(f.m_calc.Start({}, &f.m_months, mode), 0);
        QCOMPARE(told, 1);
        QCOMPARE(f.m_calc.m_busy, 0);
        // Must return at once, since m_busy is already back at 0; a wait that missed this would
        // hang the test here.
        f.m_calc.WaitWhileBusy();
    }

    void attachAndSetAccounts()
    {
        CEngineFixture f(false);
        CAccountList other;
        // SetAccounts returns the list used before, which lets a caller put it back; the second
        // call does just that.
        QCOMPARE(f.m_calc.SetAccounts(&other), &f.m_accounts);
        QCOMPARE(f.m_calc.SetAccounts(&f.m_accounts), &other);
        QVERIFY(f.m_calc.IsAccountShown(1));
        QVERIFY(!f.m_calc.IsAccountShown(3));
        // An id without an entry in the filter counts as shown.
        QVERIFY(f.m_calc.IsAccountShown(42));

        // With no project attached, the calls below have to return without touching anything.
        CProjectCalculator empty;
        empty.Recalculate(true);
        empty.RecalculateMonth(2011, 3);
        empty.RecalculateMonthToDay(2011, 3, 1);
        empty.RecalculateRange(2011, 3, 1, 2011, 3, 2);
        empty.FillDayBalances();
        QCOMPARE(CProjectCalculator::CheckBudgets(&empty), 0);
        QCOMPARE(CProjectCalculator::CheckBudgets(nullptr), 0);
    }

    void anAccountWithoutCurrencyCountsUnconverted()
    {
        CEngineFixture f(false);
        CAccount* bare = f.AddAccount(4, "No currency", QString(), 50.0, true);
        // The account joined after the fixture was built, so its store is created here, before
        // FillDayBalances books into it.
        bare->CreateDayBalances(f.m_pProject->m_start, f.m_pProject->m_finish);
        Put(f, 2011, 3, 10, 1, 1, bare, 20.0, f.m_pFood);
        Put(f, 2011, 3, 10, 2, 2, f.m_pUsd, 13.0, nullptr, bare);
        f.m_calc.Recalculate(true);
        f.m_calc.FillDayBalances();
        // 50 - 20 + 13 = 43: without a currency the 13 USD are added as a bare number. The store
        // leaves the opening balance out and gives -20 + 13 = -7.
        QCOMPARE(bare->m_dCurrentBalance, 43.0);
        QCOMPARE(f.Store(bare, 2011, 3, 10), -7.0);
        QCOMPARE(f.m_pFood->m_dExpenseAmount, 20.0);
        QVERIFY(Near(f.Day(2011, 3, 11)->m_dOpeningBalance, 1000.0 + UsdInEur(f, 487.0, 2011, 3, 11) + 43.0));
    }

    void convertingAnAccountsTransactions()
    {
        CEngineFixture f(false);
        Put(f, 2011, 3, 10, 1, 1, f.m_pEur, 100.0, f.m_pFood);
        Put(f, 2011, 3, 10, 2, 1, f.m_pUsd, 100.0, f.m_pFood);
        // The 1 is the account's id, not the transaction's: lines of the EUR account are converted
        // at the rate of their own day, while the line on the USD account keeps its 100.
        f.m_calc.ConvertAccountTransactions(1, CEngineFixture::EurCode, CEngineFixture::UsdCode);
        QCOMPARE(f.Day(2011, 3, 10)->FindTransaction(1)->GetAmount(),
                 std::abs(f.m_pProject->ConvertToPivot(2011, 3, 10, 100.0, CEngineFixture::UsdCode)));
        QCOMPARE(f.Day(2011, 3, 10)->FindTransaction(2)->GetAmount(), 100.0);
    }
};

QTEST_GUILESS_MAIN(tst_BalanceEngine)
#include "tst_BalanceEngine.moc"
