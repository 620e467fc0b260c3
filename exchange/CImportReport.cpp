/*
 * Collects what an import did and turns it into the message shown afterwards. While records are
 * read, Skip counts each refused one by reason and keeps the first few as quotes. Message then
 * builds the lines in a fixed order, from what was imported, through notes on how the file was
 * read, to what was skipped and why. Its texts come from the import dialog's language resources.
 */
#include "exchange/CImportReport.h"

#include "core/CLanguageResources.h"
#include "exchange/ExchangeIds.h"

#include <utility>

using namespace ExchangeId;

namespace {

QString Text(int id)
{
    return g_resources.GetDialogText(ImportDialog, id);
}

// A text that names a count, in the form the count takes in the interface
// language, the count in place.
QString Count(int id, int n)
{
    return g_resources.GetDialogCount(ImportDialog, id, n);
}

} // namespace

void CImportReport::Skip(Reason reason, const QString& record)
{
    // Counted before the limit on quotes is tested, so the totals stay right once no more lines
    // are kept. The reason serves as an index and has to be below ReasonCount.
    ++skipped[size_t(reason)];
    if (quoted.size() >= kQuotedLines)
        return;
    quoted << QuoteLine(record);
}

QString CImportReport::QuoteLine(const QString& record)
{
    // simplified turns tabs and line breaks into single blanks and trims the ends, so a quote
    // takes one line. The loop then blanks what is left of control and format characters, such as
    // direction marks, which could change how the message displays.
    QString line = record.simplified();
    for (QChar& c : line)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            c = u' ';
    // The cut leaves room for the ellipsis, so a shortened quote is exactly kQuoteLength long; a
    // line of just that length stays whole.
    if (line.size() > kQuoteLength)
        line = line.left(kQuoteLength - 1) + QChar(0x2026);
    return line;
}

int CImportReport::SkippedCount() const
{
    int count = 0;
    for (int n : skipped)
        count += n;
    return count;
}

bool CImportReport::IsEmpty() const
{
    // Looks only at what was added. Skipped records and those the project already had are weighed
    // separately in Message.
    return nTransactions == 0 && nAccounts == 0 && nCategories == 0 && nBudgets == 0;
}

int CImportReport::ReasonText(Reason reason)
{
    // The message ids lie in two runs: reason 9 takes ImportReasonMessage + 9, reason 10 takes
    // ImportLaterReasonMessage itself. A new reason needs its text at the matching place in the
    // second run.
    constexpr int kFirstTexts = 10;
    return reason < kFirstTexts ? ImportReasonMessage + reason : ImportLaterReasonMessage + (reason - kFirstTexts);
}

QString CImportReport::Message() const
{
    // After a cancel none of the counts are shown, whatever was gathered before it.
    if (bCancelled)
        return Text(ImportCancelledMessage);
    QStringList lines;
    const bool heldBefore = nKnownTransfers > 0 || nAlreadyThere > 0;
    if (IsEmpty() && SkippedCount() == 0 && !heldBefore)
        return Text(ImportNothingMessage);
    // Only records the project had: nothing to import, but not for want of
    // anything in the file.
    if (IsEmpty())
        lines << Text(heldBefore && SkippedCount() == 0 ? ImportNothingNewMessage : ImportNothingMessage);
    else if (nTransactions > 0 || nAccounts > 0 || nCategories > 0)
        lines << Text(ImportCountsMessage)
                     .arg(Count(ImportTransactionsCount, nTransactions), Count(ImportAccountsCount, nAccounts),
                          Count(ImportCategoriesCount, nCategories));
    if (nBudgets > 0)
        lines << Count(ImportBudgetsMessage, nBudgets);
    // Accounts whose currency the file did not give take precedence, so at most one of these two
    // currency lines appears.
    if (nAccountsWithoutCurrency > 0)
        lines << Count(ImportNoCurrencyMessage, nAccountsWithoutCurrency).arg(strNewAccountCurrency);
    else if (nAccounts > 0 && !strNewAccountCurrency.isEmpty())
        lines << Text(ImportCurrencyMessage).arg(strNewAccountCurrency);
    // Counts that change no balance but tell how the file was read.
    const std::pair<int, int> counts[] = {{nAlreadyThere, ImportAlreadyThereMessage},
                                          {nBroughtAgain, ImportBroughtAgainMessage},
                                          {nSplitRemainders, ImportSplitRemainderMessage},
                                          {nAgainstKind, ImportAgainstKindMessage},
                                          {nKnownTransfers, ImportKnownTransfersMessage},
                                          {nUnratedConversions, ImportUnratedMessage},
                                          {nUnratedFromTarget, ImportUnratedFromTargetMessage},
                                          {nRateDifferences, ImportRateDifferenceMessage},
                                          {nFarLegs, ImportFarLegsMessage},
                                          {nUnpairedLegs, ImportUnpairedMessage}};
    // Lines follow the order of the table, and a zero count leaves none. The unpaired legs have to
    // stay its last entry, because their quotes are appended directly after this loop.
    for (const auto& [count, text] : counts)
        if (count > 0)
            lines << Count(text, count);
    for (const QString& line : unpairedQuoted)
        lines << QStringLiteral("  \u201C") + line + QStringLiteral("\u201D");
    // The order taken, not only that the dates disagree: a tie is decided
    // by the dots or the user's own order, which no count shows.
    if (bDatesDisagree)
        lines << Text(bDatesReadDayFirst ? ImportDatesDisagreeMessage : ImportDatesDisagreeMonthFirstMessage)
                     .arg(Count(ImportDayFirstCount, nDayFirstVotes), Count(ImportMonthFirstCount, nMonthFirstVotes));
    // The sign carries the order: above zero is day first, below zero month first, and zero adds
    // no line.
    if (nDateOrderTaken != 0)
        lines << Text(nDateOrderTaken > 0 ? ImportDayFirstTakenMessage : ImportMonthFirstTakenMessage);
    if (SkippedCount() > 0) {
        lines << Count(ImportSkippedMessage, SkippedCount());
        // Listed in the order of the enum; the counts add up to the total in the line above them.
        for (int reason = 0; reason < ReasonCount; ++reason)
            if (skipped[size_t(reason)] > 0)
                lines << QStringLiteral("  ") + Count(ReasonText(Reason(reason)), skipped[size_t(reason)]);
        // Records skipped for an over-long line are not quoted.
        if (!quoted.isEmpty())
            lines << Text(ImportQuotedMessage);
        for (const QString& line : quoted)
            lines << QStringLiteral("  \u201C") + line + QStringLiteral("\u201D");
    }
    return lines.join(u'\n');
}
