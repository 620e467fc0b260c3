/*
 * Builds the texts that account and category lists show, finds the account behind a chosen text,
 * and turns typed amounts into numbers or normalized text. AccountTexts and FindAccount are two
 * halves of one round trip, so both need the same bMultiCurrency value. Both amount readers accept
 * or refuse input through ReadAmount. No state is kept between calls.
 */
#include "document/CDialogChoices.h"

#include "core/Bounds.h"
#include "core/CAmountText.h"
#include "core/CSettings.h"
#include "core/CUtilFuncs.h"
#include "core/EngineTexts.h"

namespace {
constexpr int kMaxAmountLength = 30;
const QString kSubcategoryIndent = QStringLiteral("   ");
} // namespace

namespace DialogChoices {

QStringList AccountTexts(const CAccountList& accounts, bool bMultiCurrency)
{
    QStringList texts;
    for (const CAccount& account : accounts) {
        if (!account.m_bShown)
            continue;
        // The two-argument arg fills both places in one pass, so a name that itself contains "%2"
        // stays as it is.
        texts << (bMultiCurrency ? QStringLiteral("%1 (%2)").arg(account.m_strName, account.m_strCurrencyCode)
                                 : account.m_strName);
    }
    return texts;
}

QString AccountName(const QString& text, bool bMultiCurrency)
{
    if (!bMultiCurrency)
        return text;
    // The last " (" is taken because a name may hold brackets too: "Cash (old) (EUR)" gives "Cash
    // (old)".
    const int open = text.lastIndexOf(QStringLiteral(" ("));
    if (open < 0 || !text.endsWith(u')'))
        return text;
    return text.left(open);
}

// The pointer leads into the caller's list; with equal names the first shown account wins.
CAccount* FindAccount(CAccountList& accounts, const QString& text, bool bMultiCurrency)
{
    const QString name = AccountName(text, bMultiCurrency);
    for (CAccount& account : accounts) {
        if (account.m_bShown && account.m_strName == name)
            return &account;
    }
    return nullptr;
}

QString CategoryChoiceText(const CCategory& category)
{
    if (!category.m_pParent)
        return category.m_strName;
    return kSubcategoryIndent + g_utilFuncs.GetCategoryDisplayName(&category);
}

std::vector<CCategoryChoice> CategoryChoices(const CCategoryList& categories, int nType)
{
    std::vector<CCategoryChoice> choices;
    const bool bAll = nType == 2;
    if (bAll)
        choices.push_back({QStringLiteral("-"), -1});
    for (const CCategory& category : categories) {
        // Subcategories are skipped here because the inner loop adds them below their parent,
        // without testing their own type.
        if (category.m_pParent || (!bAll && category.GetType() != nType))
            continue;
        choices.push_back({CategoryChoiceText(category), category.m_nId});
        for (const CCategory& sub : category.m_subcategories)
            choices.push_back({CategoryChoiceText(sub), sub.m_nId});
    }
    return choices;
}

std::optional<double> ReadAmount(const QString& typed, const CSettings& settings)
{
    return CAmountText::Read(typed, settings);
}

QString AmountRefusalText(const QString& typed)
{
    return EngineTexts::Get(EngineTexts::NotAnAmount)
        .arg(typed.left(kMaxAmountLength), QString::number(Bounds::kMaxAmount, 'f', 0));
}

std::optional<QString> ReadAmountText(const QString& typed, const CSettings& settings)
{
    if (!ReadAmount(typed, settings))
        return std::nullopt;
    QString text = typed;
    // Grouping goes before normalization: with "," as separator, "1,234.50" becomes "1234.50".
    const QString separator = QString::fromUtf16(settings.thousandSeparator);
    if (!separator.isEmpty())
        text.remove(separator);
    text = g_utilFuncs.NormalizeNumberText(text);
    if (text.isEmpty() || text.size() > kMaxAmountLength)
        return std::nullopt;
    return text;
}

} // namespace DialogChoices
