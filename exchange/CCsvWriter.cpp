/*
 * Builds a CSV export as one UTF-8 text: the categories with their budgets, then the accounts,
 * then the transactions, each section only when the options ask for it. Write hands the writer
 * itself and the growing text to the selection for the transactions; block heads and the three
 * kinds of record are formatted here. Those three kinds go through Row, which keeps their twelve
 * columns in step with the header in BlockHead. Control characters in names are blanked first,
 * then fields are quoted. Row fills a cache of time texts as it goes, although it is const.
 */
#include "exchange/CCsvWriter.h"

#include "core/CLanguage.h"
#include "core/CSettings.h"
#include "core/CUtilFuncs.h"
#include "exchange/ExchangeIds.h"
#include "model/CDay.h"
#include "model/CTransaction.h"

#include <QStringList>

using namespace ExchangeId;

namespace {

// A name holds no control character, as in the QIF export; a line end inside
// a quoted field would be valid CSV, but no name has one.
QString Name(const QString& text)
{
    return CExportSelection::BlankControls(text);
}

} // namespace

// Write and its helpers read through the pointers in the options, so what they point to must still
// exist then. Write dereferences pMonths even when no transactions are wanted.
CCsvWriter::CCsvWriter(const CExportOptions& options) : m_options(options), m_selection(options) {}

QByteArray CCsvWriter::Write()
{
    QString text;
    // Room for a usual record per transaction, so the text grows seldom.
    text.reserve(qsizetype(CExportSelection::CountTransactions(*m_options.pMonths)) * 100);
    if (m_options.bCategories)
        text += Categories();
    if (m_options.bAccounts)
        text += Accounts();
    if (m_options.bTransactions) {
        // Unlike the titles of the other two sections, which are fixed English, this one is in the
        // export's language.
        text += Text(TransactionsText) + u'\n';
        m_selection.WriteTransactions(*this, text);
    }
    return text.toUtf8();
}

QString CCsvWriter::Quoted(const QString& field)
{
    QString inner = field;
    // Inner quotes are doubled before the outer pair is added; the other way round, the outer pair
    // would be doubled too. A 5" pipe becomes "5"" pipe".
    inner.replace(u'"', QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

QString CCsvWriter::Plain(const QString& field)
{
    // Only a comma, a quote or a line end forces quoting; other text, an empty field included,
    // goes out unchanged.
    for (const QChar c : field)
        if (c == u',' || c == u'"' || c == u'\n' || c == u'\r')
            return Quoted(field);
    return field;
}

QString CCsvWriter::Text(int number) const
{
    return m_options.pLanguage->GetText(number);
}

QString CCsvWriter::Categories() const
{
    CUtilFuncs& util = *m_options.pUtilFuncs;
    QString out = QStringLiteral("Categories\nName,Type,Jan,Feb,Mar,Apr,May,Jun,Jul,Aug,Sep,Oct,Nov,Dec\n");
    const auto line = [&](const CCategory& category) {
        // A type other than Expense is written with the income word.
        const QString type = Text(category.GetType() == CCategory::Expense ? ExpenseText : IncomeText);
        out += Plain(Name(util.GetCategoryDisplayName(&category))) + u',' + Plain(type) + u',' +
               BudgetColumns(category) + u'\n';
    };
    for (const CCategory& category : *m_options.pCategories) {
        line(category);
        for (const CCategory& sub : category.m_subcategories)
            line(sub);
    }
    return out + u'\n';
}

// Budgets keep the user's number of decimals, written with "." and no
// grouping like the amounts.
QString CCsvWriter::BudgetColumns(const CCategory& category) const
{
    const CSettings* pSettings = m_options.pUtilFuncs->m_pSettings;
    const int digits = pSettings ? int(pSettings->numberFormat.NumDigits) : 2;
    // January's budget stands for the whole year: a budget of 50 gives one quoted number and
    // eleven dashes, which fills the twelve month columns.
    if (category.m_nBudgetMode == CCategory::SameEveryMonth)
        return Quoted(CExportSelection::PlainNumber(category.GetMonthBudget(1), digits)) +
               QStringLiteral(",-").repeated(11);
    if (category.m_nBudgetMode == CCategory::PerMonth) {
        QString out;
        for (int month = 1; month <= 12; ++month)
            out += Quoted(CExportSelection::PlainNumber(category.GetMonthBudget(month), digits)) + u',';
        return out;
    }
    // In the remaining modes each month gets a dash, so no budget is not mistaken for a budget of
    // zero.
    return QStringLiteral("-,-,-,-,-,-,-,-,-,-,-,-");
}

QString CCsvWriter::Accounts() const
{
    QString out = QStringLiteral("Accounts\nName,Number,Type,Currency,Bank Name,Notes\n");
    for (const CAccount& account : *m_options.pAccounts) {
        // The account number always carries a leading #, so an empty number is written as "#".
        out += Quoted(Name(account.m_strName)) + u',' + Quoted(u'#' + Name(account.m_strNumber)) + u',' +
               Quoted(m_options.pUtilFuncs->GetAccountTypeName(account.m_nType)) + u',' +
               Quoted(account.GetCurrencyCodeText()) + u',' + Quoted(Name(account.m_strBankName)) + u',' +
               Quoted(CExportSelection::BlankControls(account.m_strDescription, true)) + u'\n';
    }
    return out + u'\n';
}

QString CCsvWriter::BlockHead(const CAccount& account)
{
    return Text(AccountText) + QStringLiteral(":,") + Quoted(Name(account.m_strName)) +
           QStringLiteral("\n#,Date,Time,Title,Type,Account,Target Account,Category,Amount,Currency,Approved,Notes\n");
}

QString CCsvWriter::NotesText(QString text)
{
    text.replace(u'\t', u' ');
    // Quotes become two backticks here, so Quoted later finds none in the notes to double.
    text.replace(u'"', QStringLiteral("``"));
    return Name(CExportSelection::CleanDescription(text));
}

QString CCsvWriter::Row(const CTransaction& transaction, const CDay& day, const QString& typeWord,
                        const QString& accountName, const QString& targetField, const QString& amountText,
                        const QString& currency) const
{
    CUtilFuncs& util = *m_options.pUtilFuncs;
    const CSimpleTime& time = transaction.GetTime();
    // Times are cached by minute of the day, so 14:05 has the key 845 and is formatted once;
    // seconds are always written as 0.
    const int minuteOfDay = time.GetHour() * 60 + time.GetMinute();
    auto timeText = m_timeTexts.constFind(minuteOfDay);
    if (timeText == m_timeTexts.cend())
        timeText = m_timeTexts.insert(minuteOfDay, Quoted(util.FormatTime(time.GetHour(), time.GetMinute(), 0)));
    QString row;
    row.reserve(160);
    row += Plain(util.FormatNumber(transaction.m_nId, 0));
    row += u',';
    row += Quoted(m_selection.DateText(day));
    row += u',';
    row += timeText.value();
    row += u',';
    row += Plain(Name(transaction.m_strName));
    row += u',';
    row += Plain(typeWord);
    row += u',';
    row += Quoted(Name(accountName));
    row += u',';
    // The target goes in as given, so callers must pass it already quoted or as a bare dash, while
    // accountName is cleaned and quoted here.
    row += targetField;
    row += u',';
    row += Quoted(Name(m_selection.CategoryText(transaction)));
    row += u',';
    row += Quoted(amountText);
    row += u',';
    row += Plain(Name(currency));
    // Both literals bring the commas on either side of the mark, so none is added before or after.
    row += transaction.m_bChecked ? QLatin1String(",+,") : QLatin1String(",-,");
    row += Quoted(NotesText(transaction.m_strDescription));
    row += u'\n';
    return row;
}

QString CCsvWriter::OwnRecord(const CAccount&, const CTransaction& transaction, const CDay& day)
{
    const bool expense = transaction.IsExpense();
    const CAccount* pAccount = transaction.GetAccount();
    // The account comes from the transaction, not from the unnamed parameter; without one the
    // field is an empty pair of quotes. An expense gets its minus as text, so 12.50 becomes
    // -12.50, and the dash as target marks a record that is no transfer.
    return Row(transaction, day, Text(expense ? ExpenseText : IncomeText), pAccount ? pAccount->m_strName : QString(),
               QStringLiteral("-"),
               (expense ? QStringLiteral("-") : QString()) + m_selection.AmountText(transaction.GetAmount()),
               transaction.GetCurrencySymbol());
}

QString CCsvWriter::OutgoingTransfer(const CAccount& account, const CTransaction& transaction, const CDay& day)
{
    const CAccount* pTarget = transaction.GetTargetAccount();
    // The sending side always has a minus and the transaction's own currency.
    return Row(transaction, day, Text(TransferText), account.m_strName,
               Quoted(pTarget ? Name(pTarget->m_strName) : QString()),
               u'-' + m_selection.AmountText(transaction.GetAmount()), transaction.GetCurrencySymbol());
}

QString CCsvWriter::IncomingTransfer(const CAccount& account, const CTransaction& transaction, const CDay& day,
                                     const QString& amountText)
{
    const CAccount* pSource = transaction.GetAccount();
    // The source stays in the Account column and the receiving account in the target column, the
    // same order as in the outgoing row. The amount is the caller's text, written without an added
    // sign and with the receiving account's currency.
    return Row(transaction, day, Text(TransferText), pSource ? pSource->m_strName : QString(),
               Quoted(Name(account.m_strName)), amountText, account.GetCurrencyCodeText());
}
