/*
 * Works out what the new-transaction page offers and accepts, from texts and lists that it leaves
 * unchanged. The name functions take the months' lines before the shopping items, and that order
 * decides which spelling comes first among names that differ only in case. RequiredMarks judges
 * the page's input as a whole, while the lookups turn account and category texts into ids, the
 * first match winning.
 */
#include "document/CNewTransactionRules.h"

#include "core/CUtilFuncs.h"
#include "document/CDialogChoices.h"
#include "model/CFirstTransactionName.h"

#include <QSet>

#include <algorithm>
#include <utility>
#include <vector>

namespace NewTransactionRules {

QStringList TransactionNames(const CMonthList& months, const CShopingList& shopping)
{
    // Each name with its case-folded form, in the order first met: the
    // folded forms are made once, so sorting compares plain texts.
    std::vector<std::pair<QString, QString>> names;
    QSet<QString> seen;
    const auto add = [&](const QString& name) {
        // Exact spelling is tested: Rent and rent both enter the list.
        if (!seen.contains(name)) {
            seen.insert(name);
            names.emplace_back(name.toCaseFolded(), name);
        }
    };
    for (const CMonth& month : months)
        for (const CDay& day : month.m_days)
            for (const CTransaction& transaction : day.m_transactions)
                add(transaction.m_strName);
    for (const CShopingItem& item : shopping)
        add(item.m_strName);
    // Must be stable: if Rent was met before rent, both fold to the same text and Rent stays
    // first.
    std::stable_sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList sorted;
    sorted.reserve(qsizetype(names.size()));
    for (auto& [folded, name] : names)
        sorted << std::move(name);
    return sorted;
}

QString FirstTransactionName(const CMonthList& months, const CShopingList& shopping)
{
    CFirstTransactionName::CFinder finder;
    for (const CMonth& month : months)
        for (const CDay& day : month.m_days)
            for (const CTransaction& transaction : day.m_transactions)
                finder.Take(transaction.m_strName);
    for (const CShopingItem& item : shopping)
        finder.Take(item.m_strName);
    return finder.First() ? *finder.First() : QString();
}

QString FirstTransactionName(const QString* pFirstOfLines, const CShopingList& shopping)
{
    // The lines come before the shopping items: the first met of equal
    // names is the line's.
    CFirstTransactionName::CFinder finder;
    if (pFirstOfLines)
        finder.Take(*pFirstOfLines);
    for (const CShopingItem& item : shopping)
        finder.Take(item.m_strName);
    return finder.First() ? *finder.First() : QString();
}

CRequiredMarks RequiredMarks(const CPageInput& input, const CSettings& settings)
{
    const bool transfer = input.nTypeIndex == 2;
    CRequiredMarks marks;
    // Two empty accounts are equal as well, so a transfer with neither filled shows the target
    // mark along with the origin mark.
    marks.bTarget = transfer && input.strOrigin == input.strTarget;
    marks.bAmount = !DialogChoices::ReadAmountText(input.strAmount, settings).has_value();
    marks.bName = g_utilFuncs.RemoveBlanks(input.strName).isEmpty();
    marks.bOrigin = input.strOrigin.isEmpty();
    marks.bCategory = input.strCategory.isEmpty() && !transfer;
    return marks;
}

namespace {

bool StartsWithTransferText(const QString& name, const QString& transferText)
{
    // left(0) equals an empty transfer text, so without the first test every name would match.
    return !transferText.isEmpty() && name.left(transferText.size()) == transferText;
}

} // namespace

bool TakesTransferName(const QString& name, const QString& transferText, const QString& initialName)
{
    // An empty name passes only when the offered name is empty too.
    return name == QStringLiteral(" ") || StartsWithTransferText(name, transferText) || name == initialName;
}

bool TakesTransferNameOnAccountChange(const QString& name, const QString& transferText)
{
    return name.isEmpty() || StartsWithTransferText(name, transferText);
}

int FindAccountId(const QString& text, const CAccountList& accounts)
{
    for (const CAccount& account : accounts) {
        // The two-argument arg() fills both places in one pass, so a %2 within an account name
        // stays as it is.
        if (account.m_strName == text ||
            QStringLiteral("%1 (%2)").arg(account.m_strName, account.m_strCurrencyCode) == text)
            return account.m_nId;
    }
    return -1;
}

int CategoryIdFromText(const QString& text, const CCategoryList& categories)
{
    const int colon = text.indexOf(u':');
    if (colon < 0) {
        for (const CCategory& category : categories)
            if (category.m_strName == text)
                return category.m_nId;
        return -1;
    }
    // Only the first colon splits: A : B : C gives parent A and child B : C.
    const QString parent = text.left(colon).trimmed();
    const QString child = text.mid(colon + 1).trimmed();
    for (const CCategory& category : categories) {
        if (category.m_strName != parent)
            continue;
        // A miss goes on with the outer loop, so a later category of the same name is searched
        // too.
        for (const CCategory& sub : category.m_subcategories)
            if (sub.m_strName == child)
                return sub.m_nId;
    }
    return -1;
}

} // namespace NewTransactionRules
