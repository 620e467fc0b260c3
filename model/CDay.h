#pragma once

#include "core/CSimpleDate.h"
#include "model/CAccount.h"
#include "model/CAccountFilterEntry.h"
#include "model/CCategory.h"
#include "model/CTransaction.h"

#include <QString>

#include <list>
#include <unordered_set>
#include <vector>

class CArchiveReader;
class CProject;

// One calendar day of the project period with its transactions (by value)
// and the totals of the last day sum. All totals are in the project's base
// currency, converted at the day's date.
class CDay
{
public:
    CDay() = default;
    CDay(const CDay&) = default;
    CDay& operator=(const CDay&) = default;
    ~CDay();

    // Zero the totals (not the opening balance) and sum the transactions of
    // the shown accounts / of all accounts.
    virtual void Recalculate(CAccountList& accounts, CCategoryList& categories, const CAccountFilter& filter,
                             const CProject* pProject);
    virtual void RecalculateBalance(CAccountList& accounts, CCategoryList& categories, const CAccountFilter& filter,
                                    const CProject* pProject);
    virtual void RecalculateAll(CAccountList& accounts, CCategoryList& categories, const CProject* pProject);
    virtual void SetValues(int weekday, int day, double opening, double closing, double change, double expense,
                           double income);
    virtual CAccount* FindAccount(int accountId, CAccountList& accounts) const;
    // Top-level categories only.
    virtual CCategory* FindCategory(int categoryId, CCategoryList& categories) const;
    // The day sums: the caller has zeroed the totals. Transactions add to the
    // day's totals, to their accounts' current balances and counts and to
    // their categories' totals. A transaction without an account is left
    // out; a transfer whose target is not in the list books only its source.
    virtual void SumTransactionsFiltered(CAccountList& accounts, CCategoryList& categories,
                                         const CAccountFilter& filter, const CProject* pProject);
    virtual void SumTransactions(CAccountList& accounts, CCategoryList& categories, const CProject* pProject);
    // The day's sums as Recalculate (with pShownIds: ShownAccountIds of its
    // filter) or RecalculateAll (without) leaves them, and the same
    // bookings on the accounts and categories, but no closing total: the
    // balance engine adds the accounts' start of the month to their
    // balances for the day's totals itself.
    void SumLines(CAccountList& accounts, const std::unordered_set<int>* pShownIds, const CProject* pProject);
    // The accounts' bookings of SumLines (shown) in the same steps, for a
    // day whose transactions are as they were when it was last summed: its
    // own sums, which no balance enters, are left as they are (the
    // categorised transfers still count on their categories).
    void BookAccounts(CAccountList& accounts, const std::unordered_set<int>& shownIds, const CProject* pProject);
    // The lines any day has summed or booked since the program started:
    // what a calculation after a change costs a long period, counted
    // rather than timed.
    static quint64 LinesBooked() { return s_nLinesBooked; }
    // The ids of the accounts the filter shows.
    static std::unordered_set<int> ShownAccountIds(const CAccountFilter& filter);
    // Reads one day of an older archive: day of month and weekday, and from
    // version 2.4 on the note. Year and month are the reader's. Throws
    // CArchiveException; the day then keeps its fields.
    virtual void Load(CArchiveReader& ar, int major, int minor, const QString& key);
    // Removes every transaction and empties the note.
    virtual void Clear();

    CSimpleDate& GetDate() { return m_date; }
    const CSimpleDate& GetDate() const { return m_date; }
    // The day's date at 00:00:00 local time.
    CTime GetDateTime() const;
    CTransaction* FindTransaction(int id);
    // Ascending by time of day, ties by ascending id. Rate and extraId stay
    // with their list positions.
    void SortTransactions();
    // -1, 0 or 1 as a orders before, equal to or after b in a day.
    static int CompareInDay(const CTransaction& a, const CTransaction& b);
    // Appends the transaction and orders the day, giving the list that
    // SortTransactions gives after appending.
    void InsertInOrder(const CTransaction& transaction);
    // Moves every transaction of the list into the day, in one pass over
    // the day, leaving it as inserting each of them in the list's order
    // leaves it. The list ends empty.
    void InsertInOrder(CTransactionList&& transactions);
    // The net change of one account on this day in the account's currency:
    // its income minus its expenses and outgoing transfers, plus incoming
    // transfers converted from the source account's currency.
    double GetAccountChange(int accountId, const CProject* pProject) const;

    CSimpleDate m_date{-1, -1, -1};
    int m_nWeekday = -1;
    int m_nTransactionCount = 0;
    QString m_strNote;
    double m_dOpeningBalance = 0.0;
    double m_dClosingBalance = 0.0;
    double m_dChange = 0.0;
    double m_dExpense = 0.0;
    double m_dIncome = 0.0;
    double m_dCategoryNet = 0.0;
    double m_dCategoryIncome = 0.0;
    double m_dCategoryExpense = 0.0;
    int m_nOverBudget = 0;
    int m_nHasOverrun = 0;
    CTransactionList m_transactions;

private:
    void ZeroSums();
    void SumAllLines(CAccountList& accounts, const CProject* pProject);
    void SumShownLines(CAccountList& accounts, const std::unordered_set<int>& shownIds, const CProject* pProject);
    double ToBase(const CProject* pProject, double amount, int currencyCode) const;
    double Convert(const CProject* pProject, double amount, int fromCode, int toCode) const;
    void BookTransfer(const CTransaction& t, CAccountList& accounts, const CProject* pProject) const;
    void BookCategorised(CTransaction& t, double s, bool lowerIncomeForTransfer, CAccountList& accounts,
                         const CProject* pProject);
    void SumCategorised(CTransaction& t, double s, bool lowerIncomeForTransfer);
    void BookCategorisedAccounts(const CTransaction& t, CAccountList& accounts, const CProject* pProject) const;
    void BookUntouched(const CTransaction& t, CAccountList& accounts, const CProject* pProject) const;
    void AddCategoryNet(const CTransaction& t, double s);
    double TotalOfAccounts(const CAccountList& accounts, const CAccountFilter* pFilter, const CProject* pProject) const;

    static inline quint64 s_nLinesBooked = 0;
};

using CDayList = std::list<CDay>;
