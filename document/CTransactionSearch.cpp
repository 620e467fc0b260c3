/*
 * Finds the transactions that meet the search dialog's criteria by walking months, days and
 * transactions in their stored order. Find tests the period once per day and leaves the rest to
 * Matches, which rejects at the first criterion that fails. The search text is put into capitals
 * once, before the walk, while names are compared in place. The results point into the month list
 * passed in, so they are usable only while its transactions stay where they are.
 */
#include "document/CTransactionSearch.h"

#include "model/CCategory.h"
#include "model/CDay.h"
#include "model/CTransaction.h"

#include <algorithm>
#include <cmath>

namespace TransactionSearch {

namespace {

bool Contains(const std::vector<int>& ids, int id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool TypeMatches(int nType, const CSearchCriteria& criteria)
{
    switch (nType) {
    case CTransaction::Income:
        return criteria.bIncome;
    case CTransaction::Expense:
        return criteria.bExpense;
    case CTransaction::Transfer:
        return criteria.bTransfer;
    default:
        // With the type criterion on, a transaction of an unknown type is never found.
        return false;
    }
}

bool AmountMatches(double dAmount, const CSearchCriteria& criteria)
{
    if (criteria.strComparison == QLatin1String(">"))
        return dAmount > criteria.dAmount;
    if (criteria.strComparison == QLatin1String("<"))
        return dAmount < criteria.dAmount;
    // Any text other than the two signs above means equality, with no tolerance: 10 does not match
    // 10.004.
    return dAmount == criteria.dAmount;
}

QChar Capital(QChar c)
{
    return c >= u'a' && c <= u'z' ? QChar(c.unicode() - u'a' + u'A') : c;
}

// Whether the name, in capitals, holds the capital text; no copy of the
// name is made, as the search reads every name of the project. A start is
// tried only where the name holds the text's first letter in either case.
bool ContainsCapitals(const QString& name, const QString& capitals)
{
    const qsizetype length = capitals.size();
    if (length == 0)
        return true;
    const char16_t* pName = reinterpret_cast<const char16_t*>(name.constData());
    const QChar* pText = capitals.constData();
    const char16_t first = pText[0].unicode();
    const char16_t firstSmall = first >= u'A' && first <= u'Z' ? char16_t(first - u'A' + u'a') : first;
    // The last start that leaves room for the whole text. It is negative when the name is shorter,
    // and the loop then never runs.
    const qsizetype last = name.size() - length;
    for (qsizetype start = 0; start <= last; ++start) {
        const char16_t c = pName[start];
        if (c != first && c != firstSmall)
            continue;
        // The first letter has matched already. For "EN" in "Rent", start 0 is skipped, start 1
        // matches "e", then "n" as a capital completes the text.
        qsizetype i = 1;
        while (i < length && Capital(QChar(pName[start + i])) == pText[i])
            ++i;
        if (i == length)
            return true;
    }
    return false;
}

} // namespace

QString CapitalLetters(QString text)
{
    for (QChar& c : text)
        c = Capital(c);
    return text;
}

bool Matches(const CTransaction& t, const CSearchCriteria& criteria, const QString& strCapitalName)
{
    if (criteria.bType && !TypeMatches(t.m_nType, criteria))
        return false;
    if (criteria.bName && !strCapitalName.isEmpty() && !ContainsCapitals(t.m_strName, strCapitalName))
        return false;
    // The amount is compared as it stands in the transaction, without conversion between
    // currencies.
    if (criteria.bAmount && !AmountMatches(t.GetAmount(), criteria))
        return false;
    // The target id is looked at for transfers only, so a value left in it by another type cannot
    // cause a match.
    const bool accountChosen =
        Contains(criteria.accountIds, t.m_nAccountId) ||
        (t.m_nType == CTransaction::Transfer && Contains(criteria.accountIds, t.m_nTargetAccountId));
    if (!accountChosen)
        return false;
    return Contains(criteria.categoryIds, t.m_pCategory ? t.m_pCategory->m_nId : -1);
}

CFoundItems Find(CMonthList& months, const CSearchCriteria& criteria)
{
    CFoundItems found;
    // Without a chosen account nothing can be found; the walk is spared.
    if (criteria.accountIds.empty() || criteria.categoryIds.empty())
        return found;
    const QString name = criteria.bName ? CapitalLetters(criteria.strName) : QString();
    for (CMonth& month : months) {
        for (CDay& day : month.m_days) {
            if (criteria.bPeriod) {
                const CSimpleDate& date = day.GetDate();
                const CTime midnight(date.GetYear(), date.GetMonth(), date.GetDay(), 0, 0, 0);
                // Both ends count, but from must itself be a midnight for its day to be included,
                // while to may carry any time of its day.
                if (midnight < criteria.from || midnight > criteria.to)
                    continue;
            }
            for (CTransaction& t : day.m_transactions) {
                if (!Matches(t, criteria, name))
                    continue;
                const CSimpleDate& date = day.GetDate();
                // The address is that of the transaction inside the list, which is why the loops
                // go by reference; a copy would leave a dangling pointer.
                found.push_back({&t, t.m_nId, date.GetYear(), date.GetMonth(), date.GetDay()});
            }
        }
    }
    return found;
}

double ReadAmount(const QString& normalised)
{
    bool ok = false;
    const double value = normalised.toDouble(&ok);
    return ok && std::isfinite(value) ? std::fabs(value) : 0.0;
}

} // namespace TransactionSearch
