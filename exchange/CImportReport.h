#pragma once

#include <QString>
#include <QStringList>

#include <array>

// What one import brought in and what it left out, with the reason, so the
// person who ran it is told whatever thread the reading ran on.
struct CImportReport
{
    enum Reason
    {
        UnreadableDate,
        OutsidePeriod,
        OutsideRange,
        NoAmount,
        AmountOutOfBounds,
        CategoryTooDeep,
        UnknownAccount,
        LineTooLong,
        UnknownSection,
        UnknownWord,
        // A line of the transactions that is no record: a note, a subtotal.
        NotARecord,
        ReasonCount
    };
    // How many skipped records are quoted in the message.
    static constexpr int kQuotedLines = 5;
    // A quoted record is cut to this many characters.
    static constexpr qsizetype kQuoteLength = 80;

    int nTransactions = 0;
    int nAccounts = 0;
    int nCategories = 0;
    // Categories that were there before and whose budgets the file changed.
    int nBudgets = 0;
    // Records whose split lines did not add up to their total: the rest
    // came in as one more line.
    int nSplitRemainders = 0;
    // Records whose sign disagrees with their category's kind (refunds,
    // corrections): they came in as the kind their sign gives, without
    // that category.
    int nAgainstKind = 0;
    // Incoming transfers that were already in the project as the other
    // account's outgoing ones (a peer writes a file per account).
    int nKnownTransfers = 0;
    // Transfers between currencies converted on a day without a rate for
    // one of them.
    int nUnratedConversions = 0;
    // Transfers between currencies whose two records' amounts the project's
    // rate does not join: the difference came in as one more record.
    int nRateDifferences = 0;
    // Of those, the ones whose amount came from the receiving account's
    // records: only an import made once the rate is there mends them.
    int nUnratedFromTarget = 0;
    // Transfers between two of the file's accounts whose other leg was in
    // the file more than the window's days away: they came in twice.
    int nFarLegs = 0;
    // Transfers between two of the file's accounts whose other leg the file
    // lacks: they came in from one side only; the first few quoted.
    int nUnpairedLegs = 0;
    QStringList unpairedQuoted;
    // Records the project held before (the same account, day, amount and
    // title, or the same side of a transfer): left out, or brought in once
    // more as the person chose.
    int nAlreadyThere = 0;
    int nBroughtAgain = 0;
    // Accounts made in the base currency of a project of several
    // currencies, the file naming none.
    int nAccountsWithoutCurrency = 0;
    // The file's dates read day first and month first: how many records of
    // each order, and the order they were all read in.
    bool bDatesDisagree = false;
    int nDayFirstVotes = 0;
    int nMonthFirstVotes = 0;
    bool bDatesReadDayFirst = false;
    // No date of the file showed the order of day and month while some fit
    // both: +1 they were read day first, -1 month first; 0 otherwise.
    int nDateOrderTaken = 0;
    std::array<int, ReasonCount> skipped{};
    // The first few skipped records, a line each.
    QStringList quoted;
    // The person cancelled a question of the reader: nothing was read.
    bool bCancelled = false;
    // The currency of the accounts the import made, when the file names none.
    QString strNewAccountCurrency;

    void Skip(Reason reason, const QString& record);
    // A record as a line of the message.
    static QString QuoteLine(const QString& record);
    int SkippedCount() const;
    // Nothing came in or changed: no transaction, account, category or
    // budget.
    bool IsEmpty() const;
    // The closing message in the interface language.
    QString Message() const;
    // The text number of a reason's line.
    static int ReasonText(Reason reason);
};
