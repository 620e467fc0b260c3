/*
 * Combines an account's fields with a store of per-day amounts: a balance is the opening balance
 * plus the day's entry. The same fields are written out as an undo record and read in from older
 * archives. The record takes its currency code from the currency object, not from the text Load
 * keeps, so the reference has to be set after loading; until then a new account read as EUR would
 * be recorded as USD.
 */
#include "model/CAccount.h"

#include "core/CCurrencyItem.h"
#include "core/CNumberText.h"
#include "model/CArchiveReader.h"
#include "model/CDayBalances.h"
#include "model/CUndoCommand.h"

double CAccount::GetBalanceOn(const CSimpleDate& day) const
{
    // Without a store the answer is the opening balance alone, for any day.
    return (m_pDayBalances ? m_pDayBalances->GetValue(day) : 0.0) + m_dOpeningBalance;
}

CAccount::CAccount() : m_pDayBalances(std::make_shared<CDayBalances>())
{
    const CTime now = CTime::GetCurrentTime();
    InitDayBalances(now, now);
}

CAccount::CAccount(const CAccount* pOther)
{
    // A null source leaves the member defaults, such as id 0 and type Other, and no store.
    if (!pOther)
        return;
    m_nId = pOther->m_nId;
    m_strName = pOther->m_strName;
    m_strDescription = pOther->m_strDescription;
    m_strNumber = pOther->m_strNumber;
    m_strBankName = pOther->m_strBankName;
    m_nType = pOther->m_nType;
    m_pCurrency = pOther->m_pCurrency;
    m_strCurrencyCode = pOther->m_strCurrencyCode;
    m_dOpeningBalance = pOther->m_dOpeningBalance;
    m_dCurrentBalance = pOther->m_dCurrentBalance;
    m_bShown = pOther->m_bShown;
    m_dTransactionCount = pOther->m_dTransactionCount;
}

void CAccount::InitDayBalances(const CTime& from, const CTime& to)
{
    // Changes the store in place, so copies of the account that share it see the new range too;
    // CreateDayBalances leaves theirs alone.
    if (m_pDayBalances)
        m_pDayBalances->Init(from, to);
}

void CAccount::CreateDayBalances(const CTime& start, const CTime& end)
{
    auto store = std::make_shared<CDayBalances>();
    // A start of 17 March gives a store from 1 March. It is set up completely before it replaces
    // the old one.
    store->Init(CTime(start.GetYear(), start.GetMonth(), 1, 0, 0, 0), end);
    m_pDayBalances = std::move(store);
}

void CAccount::FreeDayBalances()
{
    m_pDayBalances.reset();
}

int CAccount::GetCurrencyCode() const
{
    return m_pCurrency ? m_pCurrency->code : -1;
}

QString CAccount::GetCurrencyCodeText() const
{
    return m_pCurrency ? m_pCurrency->codeStr : QStringLiteral("USD");
}

QString CAccount::EscapeField(QString text)
{
    return CUndoCommand::EscapeField(std::move(text));
}

QString CAccount::GetCommandText() const
{
    // Texts are escaped one by one before the join, so the separators added afterwards stay
    // unescaped. The order of the fields is the record's format.
    const QStringList fields = {
        QString::fromLatin1(CNumberText::Int(m_nId)),
        EscapeField(m_strName),
        EscapeField(m_strDescription),
        EscapeField(m_strNumber),
        EscapeField(m_strBankName),
        QString::fromLatin1(CNumberText::Int(m_nType)),
        EscapeField(GetCurrencyCodeText()),
    };
    return CUndoCommand::MarkEmptyFields(fields.join(QLatin1String("::")) + QLatin1Char(';'));
}

void CAccount::Load(CArchiveReader& ar, int major, int minor, const QString& key)
{
    // For other versions nothing is read, and the reader stays where it was.
    if (!CArchiveReader::IsVersion22To33(major, minor))
        return;
    // Read everything first, so a stream that ends early changes nothing.
    const int id = ar.ReadInt32();
    // The reads follow the archive's layout, description before name and current balance before
    // opening balance; swapping two would shift or mix up the values.
    QString description = ar.ReadScrambledString(key);
    QString name = ar.ReadScrambledString(key);
    const double current = ar.ReadDouble();
    const double opening = ar.ReadDouble();
    const bool shown = ar.ReadBool();
    QString number = ar.ReadScrambledString(key);
    QString bankName = ar.ReadScrambledString(key);
    const int type = ar.ReadInt32();
    QString currencyCode = ar.ReadScrambledString(key);

    m_nId = id;
    m_strDescription = std::move(description);
    m_strName = std::move(name);
    m_dCurrentBalance = current;
    m_dOpeningBalance = opening;
    m_bShown = shown;
    m_strNumber = std::move(number);
    m_strBankName = std::move(bankName);
    m_nType = type;
    m_strCurrencyCode = std::move(currencyCode);
}
