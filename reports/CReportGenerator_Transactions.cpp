// The transactions report: one row per transaction of the period, day by
// day, in the base currency, a check mark for the checked ones, and the
// income, expense and difference totals.
#include "reports/CReportGenerator.h"

#include "core/CLanguage.h"
#include "core/CUtilFuncs.h"
#include "model/CProject.h"
#include "model/CTransaction.h"

#include <algorithm>
#include <vector>

namespace {

const QString kStateOk = QStringLiteral("<StateOk>");
// The type column is narrow: longer words are cut to this many characters
// and an ellipsis.
constexpr int kTypeTextLength = 7;

QString CutTypeText(const QString& text)
{
    if (text.size() <= kTypeTextLength)
        return text;
    return text.left(kTypeTextLength) + QChar(0x2026);
}

QString CategoryText(const CTransaction& t)
{
    const CCategory* pCategory = t.m_pCategory;
    if (!pCategory)
        return QStringLiteral("-");
    if (pCategory->m_pParent)
        return pCategory->m_pParent->m_strName + QStringLiteral("::") + pCategory->m_strName;
    return pCategory->m_strName;
}

int AccountId(const CAccount* pAccount, int storedId)
{
    return pAccount ? pAccount->m_nId : storedId;
}

// The fields of a row, in the order the row's tags are replaced.
enum Field
{
    State,
    ShortDate,
    Name,
    Type,
    Account,
    Category,
    Amount,
    FieldCount
};
const QString kFieldTags[FieldCount] = {
    QStringLiteral("<TrsState>"),
    QStringLiteral("<TrsShortDate>"),
    QStringLiteral("<TrsName>"),
    QStringLiteral("<TrsType>"),
    QStringLiteral("<TrsAccount>"),
    QStringLiteral("<TrsCategory>"),
    QStringLiteral("<TrsAmountBaseCurrency>"),
};

// The row block cut at its tags once, so that a report of many rows puts
// each row together from the pieces instead of searching the block seven
// times per row. The values never hold a tag (they are escaped, and the
// state mark's tag is none of the row's), so this gives what replacing the
// tags one after the other gives.
class CRowTemplate
{
public:
    explicit CRowTemplate(const QString& block)
    {
        std::vector<std::pair<qsizetype, int>> found;
        for (int field = 0; field < FieldCount; ++field)
            for (qsizetype at = block.indexOf(kFieldTags[field]); at >= 0;
                 at = block.indexOf(kFieldTags[field], at + kFieldTags[field].size()))
                found.push_back({at, field});
        std::sort(found.begin(), found.end());
        qsizetype from = 0;
        for (const auto& [at, field] : found) {
            if (at < from)
                continue; // inside a tag already taken
            m_pieces.push_back(block.mid(from, at - from));
            m_fields.push_back(field);
            from = at + kFieldTags[field].size();
        }
        m_pieces.push_back(block.mid(from));
    }

    void Append(QString& rows, const QString (&values)[FieldCount]) const
    {
        for (size_t i = 0; i < m_fields.size(); ++i) {
            rows += m_pieces[i];
            rows += values[m_fields[i]];
        }
        rows += m_pieces.back();
    }

private:
    std::vector<QString> m_pieces;
    std::vector<int> m_fields;
};

} // namespace

QString CReportGenerator::TransactionTypeText(const CTransaction& transaction) const
{
    if (!m_pLanguage)
        return QString();
    QString text;
    if (transaction.IsExpense())
        text = m_pLanguage->GetText(59);
    else if (transaction.IsIncome())
        text = m_pLanguage->GetText(57);
    else if (transaction.IsTransfer())
        text = m_pLanguage->GetText(61);
    return CutTypeText(text);
}

void CReportGenerator::BuildTransactions(QString& out)
{
    QString text = ReadReportTemplate(QStringLiteral("trs-default.rtf"));
    RecalculatePeriod();
    double totalIncome = 0.0;
    double totalExpense = 0.0;
    text = ReplaceCommonTags(text);
    const CSectionCut cut =
        CutSection(text, QStringLiteral("<StartTransactions>"), QStringLiteral("<EndTransactions>"));

    const QString symbol = BaseSymbol();
    const int baseCode = m_pProject ? m_pProject->GetBaseCurrencyCode() : -1;
    const auto money = [&](double amount) {
        return m_pUtilFuncs ? m_pUtilFuncs->FormatCurrency(amount, symbol, -1) : QString::number(amount, 'f', 2);
    };
    const CRowTemplate row(cut.block);
    QString values[FieldCount];
    // The fields every row fills the same way; the account and the amount
    // follow.
    const auto startRow = [&](const CTransaction& t, const QString& shortDate) {
        values[State] = t.m_bChecked ? kStateOk : QString();
        values[ShortDate] = shortDate;
        values[Name] = EscapeValue(t.m_strName);
        values[Type] = EscapeValue(TransactionTypeText(t));
        values[Category] = EscapeValue(CategoryText(t));
    };

    QString rows;
    if (m_pMonths) {
        for (CMonth& month : *m_pMonths) {
            StopIfCancelled();
            for (CDay& day : month.m_days) {
                if (day.m_transactions.empty())
                    continue;
                const CSimpleDate& date = day.GetDate();
                const CTime noon(date.GetYear(), date.GetMonth(), date.GetDay(), 12, 0, 0);
                if (noon < m_start || m_finish < noon)
                    continue;
                const QString shortDate = EscapeValue(
                    m_pUtilFuncs ? m_pUtilFuncs->FormatShortDate(date.GetMonth(), date.GetDay(), date.GetYear())
                                 : QString());
                for (const CTransaction& t : day.m_transactions) {
                    if (!IsCategorySelected(t.GetCategoryId()))
                        continue;
                    const double amount = m_pProject
                                              ? m_pProject->Convert(t.GetAmount(), t.GetCurrencyCode(), baseCode,
                                                                    date.GetYear(), date.GetMonth(), date.GetDay())
                                              : t.GetAmount();
                    const int accountId = AccountId(t.GetAccount(), t.m_nAccountId);
                    if (t.m_nType == CTransaction::Transfer) {
                        const int targetId = AccountId(t.GetTargetAccount(), t.m_nTargetAccountId);
                        if (!IsAccountSelected(accountId) && !IsAccountSelected(targetId))
                            continue;
                        // A target that the account list does not hold has
                        // no name to show.
                        const CAccount* pTarget = m_pAccounts && m_pUtilFuncs
                                                      ? m_pUtilFuncs->FindAccountById(targetId, *m_pAccounts)
                                                      : nullptr;
                        startRow(t, shortDate);
                        values[Account] = EscapeValue(pTarget ? pTarget->m_strName : QStringLiteral("-"));
                        values[Amount] = EscapeValue(money(amount));
                        row.Append(rows, values);
                        continue;
                    }
                    if (!IsAccountSelected(accountId))
                        continue;
                    QString amountText;
                    if (t.m_nType == CTransaction::Income) {
                        amountText = money(amount);
                        totalIncome += amount;
                    } else {
                        amountText = money(-amount);
                        totalExpense += amount;
                    }
                    startRow(t, shortDate);
                    values[Account] = EscapeValue(t.GetAccount() ? t.GetAccount()->m_strName : QStringLiteral("-"));
                    values[Amount] = EscapeValue(amountText);
                    row.Append(rows, values);
                }
            }
        }
    }
    StopIfCancelled();
    text = cut.before + rows + cut.after;
    rows.clear();
    ReplaceTagByValue(text, QStringLiteral("<TotalIncome>"), money(totalIncome));
    ReplaceTagByValue(text, QStringLiteral("<TotalExpense>"), money(totalExpense));
    ReplaceTagByValue(text, QStringLiteral("<GrandTotal>"), money(totalIncome - totalExpense));

    StopIfCancelled();
    text = ApplyLanguageHeader(text);
    if (ShowInViewer(text))
        InsertBitmapAtEveryTag(MakeStateMark(), kStateOk);
    out = text;
}
