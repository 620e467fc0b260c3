// The transactions report: one row per transaction of the period, day by
// day, in the base currency, a check mark for the checked ones, and the
// income, expense and difference totals.
#include "reports/CReportGenerator.h"

#include "core/CLanguage.h"
#include "core/CUtilFuncs.h"
#include "model/CProject.h"
#include "model/CTransaction.h"
#include "reports/CReportColumns.h"

#include <algorithm>
#include <vector>

namespace {

const QString kStateOk = QStringLiteral("<StateOk>");
// The texts of the three types: income, expense and transfer.
constexpr int kTypeTexts[] = {57, 59, 61};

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
const std::vector<QString> kFieldTags = {
    QStringLiteral("<TrsState>"),
    QStringLiteral("<TrsShortDate>"),
    QStringLiteral("<TrsName>"),
    QStringLiteral("<TrsType>"),
    QStringLiteral("<TrsAccount>"),
    QStringLiteral("<TrsCategory>"),
    QStringLiteral("<TrsAmountBaseCurrency>"),
};

// A listed transaction: its day, the account its row names and the amount
// its row shows, in the base currency.
struct CListedTransaction
{
    const CTransaction* pTransaction;
    const CDay* pDay;
    const CAccount* pAccount;
    double amount;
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
    return text;
}

void CReportGenerator::BuildTransactions(QString& out)
{
    QString text = ReadReportTemplate(QStringLiteral("trs-default.rtf"));
    RecalculatePeriod();
    double totalIncome = 0.0;
    double totalExpense = 0.0;
    text = ReplaceCommonTags(text);
    CReportColumns columns(ReportFace());
    columns.ReadTables(text);
    CSectionCut cut = CutSection(text, QStringLiteral("<StartTransactions>"), QStringLiteral("<EndTransactions>"));
    text.clear();

    const QString symbol = BaseSymbol();
    const int baseCode = m_pProject ? m_pProject->GetBaseCurrencyCode() : -1;
    const auto money = [&](double amount) {
        return m_pUtilFuncs ? m_pUtilFuncs->FormatCurrency(amount, symbol, -1) : QString::number(amount, 'f', 2);
    };

    // First the transactions to list and the totals, so that the totals are
    // in place before the rows are written one after the other into the
    // finished text.
    std::vector<CListedTransaction> listed;
    ForEachDayInPeriod(m_pMonths, m_start, m_finish, [&](const CDay& day, const CSimpleDate& date) {
        for (const CTransaction& t : day.m_transactions) {
            if (!IsCategorySelected(t.GetCategoryId()))
                continue;
            const double amount = m_pProject ? m_pProject->Convert(t.GetAmount(), t.GetCurrencyCode(), baseCode,
                                                                   date.GetYear(), date.GetMonth(), date.GetDay())
                                             : t.GetAmount();
            const int accountId = AccountId(t.GetAccount(), t.m_nAccountId);
            if (t.m_nType == CTransaction::Transfer) {
                const int targetId = AccountId(t.GetTargetAccount(), t.m_nTargetAccountId);
                if (!IsAccountSelected(accountId) && !IsAccountSelected(targetId))
                    continue;
                // A target that the account list does not hold has
                // no name to show.
                const CAccount* pTarget =
                    m_pAccounts && m_pUtilFuncs ? m_pUtilFuncs->FindAccountById(targetId, *m_pAccounts) : nullptr;
                listed.push_back({&t, &day, pTarget, amount});
                continue;
            }
            if (!IsAccountSelected(accountId))
                continue;
            if (t.m_nType == CTransaction::Income) {
                totalIncome += amount;
                listed.push_back({&t, &day, t.GetAccount(), amount});
            } else {
                totalExpense += amount;
                listed.push_back({&t, &day, t.GetAccount(), -amount});
            }
        }
    });
    StopIfCancelled();
    m_nWholeRows = listed.size();
    // The columns take the width of their widest figure, measured once: the
    // amounts' two ends, the longest type word, a date of two-digit day and
    // month in every month, and the totals.
    CValueRange amounts;
    for (const CListedTransaction& l : listed)
        amounts.Add(l.amount);
    NeedMoney(columns, kFieldTags[Amount], amounts, symbol);
    if (m_pLanguage)
        for (int id : kTypeTexts)
            columns.Need(kFieldTags[Type], m_pLanguage->GetText(id));
    if (m_pUtilFuncs)
        for (int year : {m_start.GetYear(), m_finish.GetYear()})
            for (int month = 1; month <= 12; ++month)
                columns.Need(kFieldTags[ShortDate], m_pUtilFuncs->FormatShortDate(month, 28, year));
    columns.Need(QStringLiteral("<TotalIncome>"), money(totalIncome));
    columns.Need(QStringLiteral("<TotalExpense>"), money(totalExpense));
    columns.Need(QStringLiteral("<GrandTotal>"), money(totalIncome - totalExpense));
    for (QString* piece : {&cut.before, &cut.block, &cut.after})
        *piece = columns.Apply(*piece);
    // The totals' tags stand after the rows in the template; wherever they
    // stand, they get their values as the whole text would.
    const auto replaceTotals = [&](QString& piece) {
        ReplaceTagByValue(piece, QStringLiteral("<TotalIncome>"), money(totalIncome));
        ReplaceTagByValue(piece, QStringLiteral("<TotalExpense>"), money(totalExpense));
        ReplaceTagByValue(piece, QStringLiteral("<GrandTotal>"), money(totalIncome - totalExpense));
    };
    replaceTotals(cut.before);
    replaceTotals(cut.block);
    replaceTotals(cut.after);

    CReportText report = StartReportText();
    const CRowPieces row(cut.block, kFieldTags, report);
    const QString stateOk = report.Finish(kStateOk);
    report.Append(cut.before);
    m_headPlacings = {{PictureMarker(kStateOk), MakeStateMark(), true}};
    for (size_t i = FirstWrittenRow(listed.size()); i < listed.size(); ++i) {
        if (i % kRowsBetweenCancelChecks == 0)
            StopIfCancelled();
        const CListedTransaction& l = listed[i];
        const CTransaction& t = *l.pTransaction;
        row.Append(report, [&](int field) {
            switch (field) {
            case State:
                if (t.m_bChecked)
                    report.AppendFinished(stateOk);
                break;
            case ShortDate:
                report.Append(EscapeValue(ShortDateText(*l.pDay)));
                break;
            case Name:
                report.Append(EscapeValue(t.m_strName));
                break;
            case Type:
                report.Append(EscapeValue(TransactionTypeText(t)));
                break;
            case Account:
                report.Append(EscapeValue(l.pAccount ? l.pAccount->m_strName : QStringLiteral("-")));
                break;
            case Category:
                report.Append(EscapeValue(CategoryText(t)));
                break;
            case Amount:
                report.Append(EscapeValue(money(l.amount)));
                break;
            default:
                break;
            }
        });
        HandOnRow(report);
    }
    listed = std::vector<CListedTransaction>();
    report.Append(cut.after);

    StopIfCancelled();
    if (ShowInViewer(report, out))
        InsertBitmapAtEveryTag(MakeStateMark(), kStateOk);
}
