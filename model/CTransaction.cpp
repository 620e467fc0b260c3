/*
 * Holds the data of a single transaction, answers questions about its direction, currency and
 * category, and converts it to and from stored text. Load brings in plain ids from an archive; the
 * account and category pointers are set separately, and the queries and record texts work from
 * those pointers. GetCommandText and AppendCommandText produce the same record in two ways, so a
 * change to the fields or their order has to be made in both.
 */
#include "model/CTransaction.h"

#include "core/CCurrencyItem.h"
#include "core/CNumberText.h"
#include "model/CAccount.h"
#include "model/CArchiveReader.h"
#include "model/CCategory.h"
#include "model/CUndoCommand.h"

#include <charconv>
#include <cmath>
#include <utility>

CTransaction::CTransaction() = default;

CTransaction::CTransaction(int id, const QString& name) : m_nId(id), m_strName(name) {}

// A null source leaves a transaction with default values.
CTransaction::CTransaction(const CTransaction* pOther)
{
    if (!pOther)
        return;
    // The assignment below copies every field, so the defaults of these two are saved first and
    // put back afterwards.
    const float rate = m_fRate;
    const int extraId = m_nExtraId;
    *this = *pOther;
    m_fRate = rate;
    m_nExtraId = extraId;
    // Inside a constructor this virtual call reaches CTransaction's own SetTime, even when a
    // derived object is being built.
    SetTime(pOther->m_time.GetHour(), pOther->m_time.GetMinute(), pOther->m_time.GetSecond());
}

void CTransaction::SetTime(int hour, int minute, int second)
{
    m_time.Set(hour, minute, second);
}

void CTransaction::SetParentId(int parentId)
{
    m_nParentId = parentId;
}

// The fields are listed by hand, so a new one stays behind unless it is added here. Ids, row hint
// and pointers move together, which keeps each id beside the pointer it belongs to.
void CTransaction::Swap(CTransaction& other)
{
    using std::swap;
    swap(m_nOverBudget, other.m_nOverBudget);
    swap(m_dAmount, other.m_dAmount);
    swap(m_time, other.m_time);
    swap(m_nId, other.m_nId);
    swap(m_nType, other.m_nType);
    swap(m_nAccountId, other.m_nAccountId);
    swap(m_nTargetAccountId, other.m_nTargetAccountId);
    swap(m_nRow, other.m_nRow);
    swap(m_strDescription, other.m_strDescription);
    swap(m_strName, other.m_strName);
    swap(m_bChecked, other.m_bChecked);
    swap(m_nParentId, other.m_nParentId);
    swap(m_nCategoryId, other.m_nCategoryId);
    swap(m_pCategory, other.m_pCategory);
    swap(m_pAccount, other.m_pAccount);
    swap(m_pTargetAccount, other.m_pTargetAccount);
}

// Both -12.5 and 12.5 are kept as 12.5.
void CTransaction::SetAmount(double amount)
{
    m_dAmount = std::fabs(amount);
}

double CTransaction::GetAmount() const
{
    return m_dAmount;
}
bool CTransaction::IsTransfer() const
{
    return m_nType == Transfer;
}

// A transaction stored as Expense but filed under an income category counts as income. The stored
// type decides only when there is no category; for a transfer the final comparison is false.
bool CTransaction::IsIncome() const
{
    if (!IsTransfer() && m_pCategory)
        return m_pCategory->IsIncome();
    return m_nType == Income;
}

bool CTransaction::IsExpense() const
{
    if (!IsTransfer() && m_pCategory)
        return m_pCategory->IsExpense();
    return m_nType == Expense;
}

int CTransaction::GetCurrencyCode() const
{
    return m_pAccount ? m_pAccount->GetCurrencyCode() : -1;
}

QString CTransaction::GetCurrencySymbol() const
{
    // The account may be missing, or may have no currency, so both pointers are tested before the
    // symbol is read.
    if (!m_pAccount || !m_pAccount->m_pCurrency)
        return QString();
    return m_pAccount->m_pCurrency->symbol;
}

QString CTransaction::GetCategoryName() const
{
    return m_pCategory ? m_pCategory->GetDisplayName() : QStringLiteral("-");
}

// m_nCategoryId is not consulted: after Load the answer is still -1 for as long as m_pCategory is
// null.
int CTransaction::GetCategoryId() const
{
    return m_pCategory ? m_pCategory->m_nId : -1;
}

// Sets the pointer and the id together so that they cannot disagree; null resets the id to -1.
void CTransaction::SetAccount(CAccount* pAccount)
{
    m_pAccount = pAccount;
    m_nAccountId = pAccount ? pAccount->m_nId : -1;
}

void CTransaction::SetTargetAccount(CAccount* pAccount)
{
    m_pTargetAccount = pAccount;
    m_nTargetAccountId = pAccount ? pAccount->m_nId : -1;
}

QString CTransaction::BoolText(bool flag)
{
    return flag ? QStringLiteral("y") : QStringLiteral("n");
}

QString CTransaction::EscapeField(QString text)
{
    return CUndoCommand::EscapeField(std::move(text));
}

// Account and category ids are taken from the pointers, not from the stored id fields, so a
// reference that is not set is written as -1.
QString CTransaction::GetCommandText(int packedDate) const
{
    auto num = [](qint64 v) { return QString::fromLatin1(CNumberText::Int(v)); };
    const QStringList fields = {
        num(m_nId),
        EscapeField(m_strName),
        num(m_nType),
        QString::fromLatin1(CNumberText::Amount(m_dAmount)),
        num(m_pAccount ? m_pAccount->m_nId : -1),
        num(m_pTargetAccount ? m_pTargetAccount->m_nId : -1),
        EscapeField(m_strDescription),
        BoolText(m_bChecked),
        num(m_nParentId),
        num(m_nExtraId),
        num(GetCategoryId()),
        num(m_time.GetPacked()),
        num(packedDate),
    };
    return CUndoCommand::MarkEmptyFields(fields.join(QLatin1String("::")) + QLatin1Char(';'));
}

namespace {

void AppendNumber(QString& text, qint64 value)
{
    // The longest 64-bit value, with its sign, takes 20 characters, so the buffer always suffices
    // and the result needs no error check. to_chars writes no terminator; result.ptr marks the
    // end.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof(digits), value);
    text += QLatin1String(digits, result.ptr);
}

// A text field of a record: escaped, and "__empty__" for an empty one, as
// marking the empty fields of the joined record gives.
void AppendTextField(QString& text, const QString& field)
{
    if (field.isEmpty())
        text += QLatin1String("__empty__");
    else
        CUndoCommand::AppendEscapedField(text, field);
}

} // namespace

// Writes straight into the caller's text, without building a field list, joining it or passing
// over it again to mark empty fields. Every field must therefore come out exactly as
// GetCommandText gives it.
void CTransaction::AppendCommandText(QString& text, int packedDate) const
{
    const QLatin1String separator("::");
    AppendNumber(text, m_nId);
    text += separator;
    AppendTextField(text, m_strName);
    text += separator;
    AppendNumber(text, m_nType);
    text += separator;
    // The largest finite double needs 317 characters in this form: a sign, 309 digits, the point
    // and six decimals. An amount of 12.5 is written as "12.500000".
    char amount[400];
    const auto written = std::to_chars(amount, amount + sizeof(amount), m_dAmount, std::chars_format::fixed, 6);
    if (written.ec == std::errc())
        text += QLatin1String(amount, written.ptr);
    else
        text += QString::fromLatin1(CNumberText::Amount(m_dAmount));
    text += separator;
    AppendNumber(text, m_pAccount ? m_pAccount->m_nId : -1);
    text += separator;
    AppendNumber(text, m_pTargetAccount ? m_pTargetAccount->m_nId : -1);
    text += separator;
    AppendTextField(text, m_strDescription);
    text += separator;
    // The same letters as BoolText returns.
    text += QLatin1Char(m_bChecked ? 'y' : 'n');
    text += separator;
    AppendNumber(text, m_nParentId);
    text += separator;
    AppendNumber(text, m_nExtraId);
    text += separator;
    AppendNumber(text, GetCategoryId());
    text += separator;
    AppendNumber(text, m_time.GetPacked());
    text += separator;
    AppendNumber(text, packedDate);
    text += QLatin1Char(';');
}

void CTransaction::Load(CArchiveReader& ar, int major, int minor, const QString& key)
{
    bool layoutB = false;
    switch (CArchiveReader::Version(major, minor)) {
    case 202:
    case 203:
    case 204:
    case 300:
        break;
    case 301:
    case 302:
    case 303:
        layoutB = true;
        break;
    default:
        // Other versions return before anything is read, leaving the archive's position where it
        // was.
        return;
    }
    // Read everything first, so a stream that ends early changes nothing.
    const int id = ar.ReadInt32();
    const int categoryId = ar.ReadInt32();
    const int type = ar.ReadInt32();
    // The minute is stored ahead of the hour, so these reads must keep this order.
    const int minute = ar.ReadInt32();
    const int hour = ar.ReadInt32();
    const int second = ar.ReadInt32();
    const int parentId = ar.ReadInt32();
    QString name = ar.ReadScrambledString(key);
    const double amount = ar.ReadDouble();
    const int accountId = ar.ReadInt32();
    const int targetAccountId = ar.ReadInt32();
    const bool checked = ar.ReadBool();
    QString description = ar.ReadScrambledString(key);
    // The value is not kept, but it has to be read to reach the rate behind it; the string after
    // the rate is passed over in the same way.
    ar.ReadDouble();
    const float rate = ar.ReadFloat();
    ar.ReadString();
    // Only layout B ends with this number. With layout A nothing more is read and the current
    // value stays.
    const int extraId = layoutB ? ar.ReadInt32() : m_nExtraId;

    // All reads are done, so no read failure can interrupt the assignments below.
    m_nId = id;
    m_nCategoryId = categoryId;
    m_nType = type;
    m_nParentId = parentId;
    m_strName = std::move(name);
    m_dAmount = amount;
    m_nAccountId = accountId;
    m_nTargetAccountId = targetAccountId;
    m_bChecked = checked;
    m_strDescription = std::move(description);
    m_fRate = rate;
    m_nExtraId = extraId;
    // Puts the parts back in the setter's order: a stored 30, 14, 5 becomes 14:30:05.
    SetTime(hour, minute, second);
}
