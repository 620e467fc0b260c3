/*
 * Holds the project's header values and does the currency arithmetic on them. Amounts are
 * converted through GetRate, which crosses two currencies by way of the pivot, using rates that
 * StoreRate has made fit to divide by. The period and size checks are static and answer with a
 * text that is empty when nothing is wrong, so a period can be tested before a project takes it.
 * m_pBase points into m_currencies, so code that empties the list or erases from it has to deal
 * with that pointer too. Load reads the whole header into locals before it assigns the first of
 * them.
 */
#include "model/CProject.h"

#include "core/CLanguage.h"
#include "core/EngineTexts.h"
#include "model/CArchiveException.h"
#include "model/CArchiveReader.h"
#include "model/CRateManager.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

constexpr int DefaultNameText = 99;
constexpr int FirstCurrencyCode = 1;
constexpr int LastCurrencyCode = 170;

// Both ends count, so 1 and 170 are codes, while 0 and the -1 that GetBaseCurrencyCode gives
// without a base are not.
bool IsCurrencyCode(int code)
{
    return code >= FirstCurrencyCode && code <= LastCurrencyCode;
}

// A rate that may be divided by and multiplied with: finite and not 0.
double UsableRate(double rate)
{
    return std::isfinite(rate) && rate != 0.0 ? rate : 1.0;
}

QString DefaultName(const CLanguage* pLanguage)
{
    return pLanguage ? pLanguage->GetText(DefaultNameText) : QString();
}

// A date of the project header; the file is outside input, so fields that
// cannot be a date end the reading instead of reaching the calendar code.
CTime ReadHeaderDate(CArchiveReader& ar, int hour, int minute, int second)
{
    // Taken before the three reads, so the exception names the place where the date starts and not
    // the place behind it.
    const qint64 start = ar.GetPosition();
    const int day = ar.ReadInt32();
    const int month = ar.ReadInt32();
    const int year = ar.ReadInt32();
    if (year < 1900 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31)
        throw CArchiveException(CArchiveException::BadValue, start);
    return CTime(year, month, day, hour, minute, second);
}

} // namespace

// The checks run in the order years, direction, length, and the first that fails gives the text;
// the later ones can rely on what the earlier ones have settled.
QString CProject::PeriodDamage(const CTime& start, const CTime& finish)
{
    const CTime::Fields from = start.GetLocalFields();
    const CTime::Fields to = finish.GetLocalFields();
    auto inRange = [](int year) { return year >= FirstPeriodYear && year <= LastPeriodYear; };
    if (!inRange(from.year) || !inRange(to.year))
        return EngineTexts::Get(EngineTexts::PeriodOutsideYears)
            .arg(from.year)
            .arg(to.year)
            .arg(FirstPeriodYear)
            .arg(LastPeriodYear);
    // This comparison includes the time of day, so a period from 00:00:00 to 23:59:59 of one date
    // passes.
    if (finish < start)
        return EngineTexts::Get(EngineTexts::PeriodEndsBeforeStart)
            .arg(to.year)
            .arg(to.month, 2, 10, QLatin1Char('0'))
            .arg(to.day, 2, 10, QLatin1Char('0'))
            .arg(from.year)
            .arg(from.month, 2, 10, QLatin1Char('0'))
            .arg(from.day, 2, 10, QLatin1Char('0'));
    // Packs a date as the decimal number yyyymmdd, which makes adding years a single addition: 15
    // March 2000 gives 20000315, and with the 100 years allowed the last finish accepted is
    // 21000315. The time of day plays no part.
    const auto packed = [](const CTime::Fields& f) { return qint64(f.year) * 10000 + f.month * 100 + f.day; };
    if (packed(to) > packed(from) + qint64(MaxPeriodYears) * 10000)
        return EngineTexts::Get(EngineTexts::PeriodTooLong).arg(from.year).arg(to.year).arg(MaxPeriodYears);
    return QString();
}

QString CProject::SizeDamage(qint64 accountCount, const CTime& start, const CTime& finish)
{
    // The last day counts as a whole day: 1 January 00:00:00 to 31 January 23:59:59 is 2,678,399
    // seconds, which gives 30 full days, plus 1 makes 31. The lower bound of 1 keeps the division
    // below valid when finish lies before start.
    const qint64 days = std::max<qint64>(1, (finish - start).GetTotalSeconds() / 86400 + 1);
    // Dividing the bound instead of multiplying the counts cannot overflow and gives the same
    // answer: over 3,650 days the quotient is 2,739, so 2,739 accounts (9,997,350 account days)
    // pass and 2,740 (10,001,000) do not.
    if (accountCount <= 0 || accountCount <= MaxAccountDays / days)
        return QString();
    return EngineTexts::Get(EngineTexts::TooManyAccountDays).arg(accountCount).arg(days).arg(MaxAccountDays);
}

QString CProject::GrowthRefusal(qint64 accountCount, const CTime& start, const CTime& finish)
{
    const QString damage = SizeDamage(accountCount, start, finish);
    return damage.isEmpty() ? QString() : EngineTexts::Get(EngineTexts::ProjectWouldBeTooLarge).arg(damage);
}

QString CProject::AddAccountsRefusal(qint64 presentAccounts, qint64 addedAccounts) const
{
    // Adding nothing passes even when the present accounts are already over the bound.
    if (addedAccounts <= 0)
        return QString();
    return GrowthRefusal(presentAccounts + addedAccounts, m_start, m_finish);
}

CProject::CProject(CLanguage* pLanguage) : m_pLanguage(pLanguage), m_strName(DefaultName(pLanguage))
{
    // Finish is the start of 31 December here, while Reset and Load set it to 23:59:59; SizeDamage
    // counts the same number of days for both.
    const int year = CTime::GetCurrentTime().GetYear();
    m_start = CTime(year, 1, 1, 0, 0, 0);
    m_finish = CTime(year, 12, 31, 0, 0, 0);
}

CProject::~CProject()
{
    ClearCurrencies();
}

void CProject::Reset(const QString& folder, CLanguage* pLanguage)
{
    ClearCurrencies();
    m_strName = MakeUniqueName(folder, pLanguage);
    // One reading of the clock serves both year and month, so they cannot disagree when the month
    // changes in between.
    const CTime now = CTime::GetCurrentTime();
    const int year = now.GetYear();
    const int month = now.GetMonth();
    m_start = CTime(year, month, 1, 0, 0, 0);
    // From November the period runs fourteen months instead of two; a project made in October gets
    // three.
    m_finish = CTime(month >= 11 ? year + 1 : year, 12, 31, 23, 59, 59);
    m_dAmountA = 0.0;
    m_dAmountB = 0.0;
    m_strPassword.clear();
    m_strHint.clear();
}

QString CProject::MakeUniqueName(const QString& folder, CLanguage* pLanguage) const
{
    const QString base = DefaultName(pLanguage);
    // Without a folder there is nothing to compare with; the name is never
    // looked up relative to the working directory.
    if (folder.isEmpty())
        return base;
    const QDir dir(folder);
    QString candidate = base;
    // The candidate is tested before n is used: when the plain name is taken the body makes "name
    // 2", when that is taken too "name 3", and the loop ends at the first name without a file.
    for (int n = 2; QFileInfo::exists(dir.filePath(candidate + QStringLiteral(".tovrin"))); ++n)
        candidate = base + QLatin1Char(' ') + QString::number(n);
    return candidate;
}

void CProject::ClearCurrencies()
{
    m_pBase = nullptr;
    m_currencies.clear();
}

// The match is exact, case included, and the first one wins. The pointer leads into the list and
// holds until that currency is removed or the list is emptied.
CCurrencyItem* CProject::FindCurrencyByName(const QString& name)
{
    for (CCurrencyItem& item : m_currencies) {
        if (item.name == name)
            return &item;
    }
    return nullptr;
}

CCurrencyItem* CProject::FindCurrencyByCode(const QString& codeStr)
{
    for (CCurrencyItem& item : m_currencies) {
        if (item.codeStr == codeStr)
            return &item;
    }
    return nullptr;
}

bool CProject::HasCurrency(int code) const
{
    return std::any_of(m_currencies.begin(), m_currencies.end(),
                       [code](const CCurrencyItem& item) { return item.code == code; });
}

void CProject::RemoveCurrency(const QString& codeStr)
{
    const auto it = std::find_if(m_currencies.begin(), m_currencies.end(),
                                 [&](const CCurrencyItem& item) { return item.codeStr == codeStr; });
    if (it == m_currencies.end())
        return;
    // The base must never point at an erased element.
    if (m_pBase == &*it)
        m_pBase = nullptr;
    m_currencies.erase(it);
}

void CProject::SetBaseCurrency(const QString& codeStr)
{
    for (CCurrencyItem& item : m_currencies) {
        if (item.codeStr == codeStr)
            m_pBase = &item;
        else
            item.isBase = false;
    }
}

int CProject::GetBaseCurrencyCode() const
{
    // The -1 fails IsCurrencyCode, so without a base GetRate answers 1.0 for a conversion to it.
    return m_pBase ? m_pBase->code : -1;
}

QString CProject::GetBaseCurrencySymbol() const
{
    return m_pBase ? m_pBase->symbol : QString();
}

bool CProject::HasSeveralCurrencies() const
{
    if (m_currencies.empty())
        return false;
    // Comparing with the first is enough: if no code differs from it, no two codes differ from
    // each other.
    const int first = m_currencies.front().code;
    return std::any_of(m_currencies.begin(), m_currencies.end(),
                       [first](const CCurrencyItem& item) { return item.code != first; });
}

double CProject::StoreRate(int code, int year, int month, int day) const
{
    // Without a rate manager the 0.0 goes through the same rule as an unusable rate and comes out
    // as 1.0.
    const double rate = m_pRates ? double(m_pRates->GetRate(year, month, day, code)) : 0.0;
    return UsableRate(rate);
}

// Gives the units of toCode that one unit of fromCode is worth. With r(from) = 2 and r(to) = 6 the
// last line gives 1/2 * 6 = 3, so 10 units become 30. The two pivot cases come first because they
// need one stored rate and not two.
double CProject::GetRate(int fromCode, int toCode, int year, int month, int day) const
{
    if (fromCode == toCode)
        return 1.0;
    if (!IsCurrencyCode(fromCode) || !IsCurrencyCode(toCode))
        return 1.0;
    if (toCode == PivotCode)
        return 1.0 / StoreRate(fromCode, year, month, day);
    if (fromCode == PivotCode)
        return StoreRate(toCode, year, month, day);
    return (1.0 / StoreRate(fromCode, year, month, day)) * StoreRate(toCode, year, month, day);
}

double CProject::Convert(double amount, int fromCode, int toCode, int year, int month, int day) const
{
    return GetRate(fromCode, toCode, year, month, day) * amount;
}

double CProject::ConvertAtStart(double amount, int fromCode) const
{
    return Convert(amount, fromCode, GetBaseCurrencyCode(), m_start.GetYear(), m_start.GetMonth(), m_start.GetDay());
}

double CProject::ConvertAtFinish(double amount, int fromCode) const
{
    return Convert(amount, fromCode, GetBaseCurrencyCode(), m_finish.GetYear(), m_finish.GetMonth(), m_finish.GetDay());
}

double CProject::GetPivotRate(int code, int year, int month, int day) const
{
    return GetRate(code, PivotCode, year, month, day);
}

double CProject::GetBaseRate(int code, int year, int month, int day) const
{
    return GetRate(code, GetBaseCurrencyCode(), year, month, day);
}

double CProject::ConvertToPivot(int year, int month, int day, double amount, int code) const
{
    return amount * GetPivotRate(code, year, month, day);
}

// Turns units of a currency per pivot unit into units per base unit: with the base at 4 per pivot
// unit and the currency at 2, the result is 2 / 4 = 0.5.
double CProject::PivotRateToBaseRate(int code, int year, int month, int day, float rate) const
{
    const int base = GetBaseCurrencyCode();
    // The base measured in itself would be 1 on any date, so its place is taken by the pivot: a
    // base at 4 per pivot unit gives 0.25 pivot units for one base unit.
    if (code == base)
        return 1.0 / UsableRate(rate);
    if (base == PivotCode)
        return rate;
    return (1.0 / StoreRate(base, year, month, day)) * rate;
}

// The inverse of PivotRateToBaseRate for the same date: 0.5 times the base's 4 gives 2 again, and
// for the base itself 0.25 gives back 4.
double CProject::BaseRateToPivotRate(int code, int year, int month, int day, float rate) const
{
    const int base = GetBaseCurrencyCode();
    if (code == base)
        return 1.0 / UsableRate(rate);
    if (base == PivotCode)
        return rate;
    return rate * StoreRate(base, year, month, day);
}

void CProject::Load(CArchiveReader& ar, int major, int minor)
{
    ClearCurrencies();
    if (!CArchiveReader::IsVersion22To33(major, minor))
        return;
    // Read everything first, so a stream that ends early changes nothing
    // but the emptied currencies.
    QString password = ar.ReadString();
    QString hint = ar.ReadString();
    QString name = ar.ReadScrambledString(password);
    const double amountA = ar.ReadDouble();
    const double amountB = ar.ReadDouble();
    const CTime start = ReadHeaderDate(ar, 0, 0, 0);
    // The last second of the day, so that the whole finish day belongs to the period.
    const CTime finish = ReadHeaderDate(ar, 23, 59, 59);
    QString baseCode = ar.ReadScrambledString(password);
    // They have to be read all the same, because the fields follow one another and the currency
    // count comes next.
    ar.ReadString(); // the base currency's name and symbol are not kept
    ar.ReadString();
    // A currency is three texts and a code: at least 7 bytes.
    const qint32 count = ar.ReadCount(7);
    CCurrencyList currencies;
    QSet<int> codes;
    for (qint32 i = 0; i < count; ++i) {
        CCurrencyItem item;
        item.codeStr = ar.ReadString();
        item.name = ar.ReadString();
        item.symbol = ar.ReadString();
        item.code = ar.ReadInt32();
        // Only the first currency of each numeric code is kept.
        if (!codes.contains(item.code)) {
            codes.insert(item.code);
            currencies.push_back(std::move(item));
        }
    }

    // No read follows from here on, so a stream that fails cannot leave some fields new and others
    // old.
    m_strPassword = std::move(password);
    m_strHint = std::move(hint);
    m_strName = std::move(name);
    m_dAmountA = amountA;
    m_dAmountB = amountB;
    m_start = start;
    m_finish = finish;
    m_strOlderBaseCode = std::move(baseCode);
    // m_pBase has been null since ClearCurrencies, so replacing the list leaves no pointer into
    // the old one.
    m_currencies = std::move(currencies);
}
