/*
 * Picks the transactions an export covers, groups them by account and has a format's
 * CExportRecordWriter turn each into text. WriteTransactions gathers in one pass over the months,
 * then walks the accounts and appends what the writer returns. The writer decides the layout; the
 * order, the choice of record kind and the currency conversion are decided here. The text helpers
 * give the formats common rules for amounts, dates and names.
 */
#include "exchange/CExportSelection.h"

#include "core/CLanguage.h"
#include "core/CUtilFuncs.h"
#include "exchange/ExchangeIds.h"
#include "model/CDay.h"
#include "model/CProject.h"
#include "model/CTransaction.h"

#include <algorithm>
#include <cmath>
#include <vector>

// The result is compared with strAccountChoice as text, so the account box has to be filled from
// this same function and in the same language.
QString CExportOptions::AllAccountsChoice(const CLanguage& language)
{
    return u'<' + language.GetText(ExchangeId::AllAccountsText) + u'>';
}

// Only a reference is kept: the options have to outlive this object, and later changes to them
// take effect.
CExportSelection::CExportSelection(const CExportOptions& options) : m_options(options) {}

void CExportSelection::WriteTransactions(CExportRecordWriter& writer, QString& out) const
{
    CUtilFuncs& util = *m_options.pUtilFuncs;
    CAccountList& accounts = *m_options.pAccounts;
    const bool all = m_options.strAccountChoice == CExportOptions::AllAccountsChoice(*m_options.pLanguage);
    const CAccount* pChosen = all ? nullptr : util.FindAccountByName(m_options.strAccountChoice, accounts);
    // A chosen name that matches no account leaves the output untouched, without even a block
    // head.
    if (!all && !pChosen)
        return;

    // Each account's transactions, its own and the transfers into it, in
    // the order of the months, days and day lists, gathered in one pass.
    struct CVisit
    {
        const CTransaction* pTransaction;
        const CDay* pDay;
    };
    // Keyed by account id. A transfer from account 1 to account 2 is entered under both, one from
    // an account to itself once. The entries point into the month lists, which must not change
    // until the blocks are written.
    QHash<int, std::vector<CVisit>> visits;
    for (const CMonth& month : *m_options.pMonths) {
        for (const CDay& day : month.m_days) {
            if (day.m_transactions.empty() || !InRange(day))
                continue;
            for (const CTransaction& t : day.m_transactions) {
                if (!all && t.m_nAccountId != pChosen->m_nId && t.m_nTargetAccountId != pChosen->m_nId)
                    continue;
                visits[t.m_nAccountId].push_back({&t, &day});
                if (t.IsTransfer() && t.m_nTargetAccountId != t.m_nAccountId)
                    visits[t.m_nTargetAccountId].push_back({&t, &day});
            }
        }
    }

    // With one account chosen, its incoming transfers come after all its
    // other records.
    QString incomingLater;
    // Walking the account list and not the hash gives the blocks a fixed order, since a QHash has
    // none.
    for (const CAccount& account : accounts) {
        // Only a chosen account's block holds records.
        if (!all && account.m_strName != m_options.strAccountChoice)
            continue;
        // The head comes before the lookup, so an account without transactions in the range still
        // gets its block head.
        out += writer.BlockHead(account);
        const auto found = visits.constFind(account.m_nId);
        if (found == visits.cend())
            continue;
        for (const CVisit& visit : found.value()) {
            const CTransaction& t = *visit.pTransaction;
            const CDay& day = *visit.pDay;
            if (t.m_nAccountId == account.m_nId) {
                // An outgoing transfer is left out when its target account is no longer in the
                // list. One from an account to itself is written here and has no incoming side.
                if (!t.IsTransfer())
                    out += writer.OwnRecord(account, t, day);
                else if (util.FindAccountById(t.m_nTargetAccountId, accounts) && (all || &account == pChosen))
                    out += writer.OutgoingTransfer(account, t, day);
                continue;
            }
            // Straight from the transaction's currency into the block
            // account's, on the transaction's day.
            const CSimpleDate& date = day.GetDate();
            const double converted =
                m_options.pProject->Convert(t.GetAmount(), t.GetCurrencyCode(), account.GetCurrencyCode(),
                                            date.GetYear(), date.GetMonth(), date.GetDay());
            if (all)
                out += writer.IncomingTransfer(account, t, day, AmountText(converted));
            else if (&account == pChosen)
                incomingLater += writer.IncomingTransfer(account, t, day, AmountText(converted));
        }
    }
    // Empty when all accounts are exported, as incoming transfers then stand inside their own
    // blocks.
    out += incomingLater;
}

bool CExportSelection::InRange(const CDay& day) const
{
    if (m_options.bAllDates)
        return true;
    const CSimpleDate& date = day.GetDate();
    // Noon stands for the whole day, so both ends of the range are included: a range starting on 3
    // May at 00:00:00 takes 3 May and leaves out 2 May.
    const CTime noon(date.GetYear(), date.GetMonth(), date.GetDay(), 12, 0, 0);
    return m_options.rangeStart <= noon && noon <= m_options.rangeEnd;
}

// "." and no grouping whatever the user's number format, so that any
// program, and this one in any locale, reads the number back as written.
QString CExportSelection::AmountText(double amount) const
{
    // The sign is dropped: -12.346 becomes "12.35". A format that needs a direction has to add it
    // itself.
    return PlainNumber(std::fabs(amount), 2);
}

QString CExportSelection::PlainNumber(double value, int digits)
{
    // With two digits, -0.004 is first written "-0.00"; that reads back as zero, so zero is
    // formatted afresh without the sign.
    const QString text = QString::number(value, 'f', digits);
    // No "-0.00".
    return text.toDouble() == 0.0 ? QString::number(0.0, 'f', digits) : text;
}

// The cache is mutable so that this const method can fill it. A date's text stays as first
// formatted for the life of the selection.
QString CExportSelection::DateText(const CDay& day) const
{
    const CSimpleDate& date = day.GetDate();
    auto it = m_dateTexts.constFind(date.GetPacked());
    if (it == m_dateTexts.cend())
        it = m_dateTexts.insert(date.GetPacked(),
                                m_options.pUtilFuncs->FormatShortDate(date.GetMonth(), date.GetDay(), date.GetYear()));
    return it.value();
}

QString CExportSelection::CleanDescription(QString text)
{
    // Carriage returns are removed and not blanked, so a CR LF pair leaves one blank. Each of the
    // two later passes about halves a run of blanks: four become two, then one, while five become
    // three, then two. The cut to 64 comes last and so counts cleaned characters.
    text.remove(u'\r');
    text.replace(u'\n', u' ');
    text.replace(u':', u' ');
    for (int pass = 0; pass < 2; ++pass)
        text.replace(QStringLiteral("  "), QStringLiteral(" "));
    return text.left(64);
}

QString CExportSelection::BlankControls(QString text, bool bKeepLineEnds)
{
    const auto blanked = [bKeepLineEnds](QChar c) {
        if (bKeepLineEnds && (c == u'\n' || c == u'\r'))
            return false;
        return c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
    };
    // Most names hold none: those are not copied.
    const qsizetype first = std::find_if(text.cbegin(), text.cend(), blanked) - text.cbegin();
    // Reading through at() avoids a detach; the string is copied only once a character is really
    // replaced. Each replacement is one for one, so the length stays the same.
    for (qsizetype i = first; i < text.size(); ++i)
        if (blanked(text.at(i)))
            text[i] = u' ';
    return text;
}

QString CExportSelection::CategoryText(const CTransaction& transaction) const
{
    return m_options.pUtilFuncs->GetCategoryDisplayName(transaction.m_pCategory);
}

// Ignores the options and counts a transfer once, though an export may write both of its sides.
size_t CExportSelection::CountTransactions(const CMonthList& months)
{
    size_t count = 0;
    for (const CMonth& month : months)
        for (const CDay& day : month.m_days)
            count += day.m_transactions.size();
    return count;
}
