#include "document/COlderProjectReader.h"

#include "core/BuiltInKeys.h"
#include "core/CCvMd5.h"
#include "core/CUtilFuncs.h"
#include "core/EngineTexts.h"
#include "document/COlderProject.h"
#include "document/CProjectPassword.h"
#include "model/CArchiveException.h"
#include "model/CProject.h"

#include <QFile>

namespace {

constexpr int Major = 3;

// The smallest number of bytes each record takes (a text takes at least its
// one length byte), so a count can be checked against the bytes left before
// anything is allocated for it.
constexpr qint64 MinCategoryBytes = 4 + 1 + 1 + 4 + 2 + 4 + 4;
constexpr qint64 MinAccountBytes = 4 + 1 + 1 + 8 + 8 + 1 + 1 + 1 + 4 + 1;
// A month record with the day count after it.
constexpr qint64 MinMonthBytes = 4 * 4 + 1 + 4;
// A day record with the transaction count after it.
constexpr qint64 MinDayBytes = 4 + 4 + 1 + 4;
constexpr qint64 MinTransactionBytesA = 7 * 4 + 1 + 8 + 4 + 4 + 1 + 1 + 8 + 4 + 1;
constexpr qint64 MinTransactionBytesB = MinTransactionBytesA + 4;
constexpr qint64 MinOverrunBytes = 1 + 4 + 3 * 4 + 3 * 4 + 8 + 4 + 4 + 1 + 4 + 8 + 8;
constexpr qint64 MinReportBytes = 4 + 1 + 3 * 4 + 1 + 1 + 3 * 4 + 3 * 4 + 4 + 4;

const QString kMarkers[] = {
    QStringLiteral("[ZQF-3.0]"),
    QStringLiteral("[ZQF-3.1]"),
    QStringLiteral("[ZQF-3.2]"),
    QStringLiteral("[ZQF-3.3]"),
};

// Years the calendar code is asked about (as for the project header).
bool IsCalendarMonth(int year, int month)
{
    return year >= 1900 && year <= 9999 && month >= 1 && month <= 12;
}

bool IsCalendarDate(const CUtilFuncs& util, int year, int month, int day)
{
    return IsCalendarMonth(year, month) && day >= 1 && day <= util.GetDaysInMonth(year, month);
}

bool IsTimeOfDay(int hour, int minute, int second)
{
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

// Dates and times that cannot be one end the reading before they reach the
// calendar code, which cannot work with them (and would overflow on some).
void RequireValue(bool ok, qint64 position)
{
    if (!ok)
        throw CArchiveException(CArchiveException::BadValue, position);
}

CSimpleDate ReadYmd(CArchiveReader& ar, const CUtilFuncs& util)
{
    const qint64 start = ar.GetPosition();
    const int year = ar.ReadInt32();
    const int month = ar.ReadInt32();
    const int day = ar.ReadInt32();
    RequireValue(IsCalendarDate(util, year, month, day), start);
    return CSimpleDate(year, month, day);
}

} // namespace

COlderProjectReader::COlderProjectReader(QByteArray legacyCodePage) : m_legacyCodePage(std::move(legacyCodePage))
{
    if (m_legacyCodePage.isEmpty())
        m_legacyCodePage = CArchiveReader::DefaultLegacyCodePage;
}

int COlderProjectReader::MinorOfMarker(const QString& marker)
{
    for (int minor = 0; minor < 4; ++minor) {
        if (marker == kMarkers[minor])
            return minor;
    }
    return -1;
}

int COlderProjectReader::ReadMarker(const QByteArray& data) const
{
    CArchiveReader ar(data, m_legacyCodePage.constData());
    try {
        return MinorOfMarker(ar.ReadString());
    } catch (const CArchiveException&) {
        return -1;
    }
}

bool COlderProjectReader::Fail(Status status, const QString& message)
{
    m_status = status;
    m_strError = message;
    return false;
}

bool COlderProjectReader::ReadFile(const QString& path, COlderProject& result)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(Unreadable, EngineTexts::Get(EngineTexts::OlderCannotOpen).arg(path, file.errorString()));
    if (file.size() > MaxFileSize)
        return Fail(Unreadable,
                    EngineTexts::Get(EngineTexts::OlderTooLarge).arg(path));
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Fail(Unreadable, EngineTexts::Get(EngineTexts::OlderCannotRead).arg(path, file.errorString()));
    return Read(data, result);
}

bool COlderProjectReader::Read(const QByteArray& data, COlderProject& result)
{
    m_status = Success;
    m_strError.clear();

    CArchiveReader ar(data, m_legacyCodePage.constData());
    int minor = -1;
    try {
        minor = MinorOfMarker(ar.ReadString());
    } catch (const CArchiveException&) {
        minor = -1;
    }
    if (minor < 0)
        return Fail(UnknownMarker, EngineTexts::Get(EngineTexts::OlderUnknownMarker));

    // Everything is read into a scratch result, so a file that ends early or
    // holds a count it cannot hold leaves the caller's result as it was.
    COlderProject loaded;
    try {
        ReadStream(ar, minor, loaded);
    } catch (const CArchiveException& e) {
        return Fail(Damaged, EngineTexts::Get(EngineTexts::OlderDamaged)
                                 .arg(minor)
                                 .arg(e.GetMessage()));
    }
    // The converted project gets a balance store per account over the whole
    // period, so the period is held to what a current project may have.
    const QString damage = CProject::PeriodDamage(loaded.m_pProject->m_start, loaded.m_pProject->m_finish);
    if (!damage.isEmpty())
        return Fail(Damaged, EngineTexts::Get(EngineTexts::OlderPeriodDamaged).arg(minor).arg(damage));
    const QString size = CProject::SizeDamage(qint64(loaded.m_accounts.size()), loaded.m_pProject->m_start,
                                              loaded.m_pProject->m_finish);
    if (!size.isEmpty())
        return Fail(Damaged, EngineTexts::Get(EngineTexts::OlderPeriodDamaged).arg(minor).arg(size));
    result = std::move(loaded);
    return true;
}

void COlderProjectReader::ReadStream(CArchiveReader& ar, int minor, COlderProject& loaded) const
{
    loaded.m_nMinor = minor;
    loaded.m_nPasswordFlag = ar.ReadInt32();
    loaded.m_pProject = std::make_unique<CProject>(nullptr);
    loaded.m_pProject->Load(ar, Major, minor);
    // The header's password text as read is the key of every scrambled text.
    const QString key = loaded.m_pProject->m_strPassword;

    const qint32 categoryCount = ar.ReadCount(MinCategoryBytes);
    for (qint32 i = 0; i < categoryCount; ++i)
        loaded.m_categories.emplace_back().Load(ar, Major, minor, key);

    const qint32 accountCount = ar.ReadCount(MinAccountBytes);
    for (qint32 i = 0; i < accountCount; ++i)
        loaded.m_accounts.emplace_back().Load(ar, Major, minor, key);

    ReadMonths(ar, minor, key, loaded);
    if (COlderProject::HasOverruns(minor))
        ReadOverruns(ar, loaded);
    ReadReports(ar, minor, key, loaded);
    ReadRateStore(ar, loaded);
}

void COlderProjectReader::ReadMonths(CArchiveReader& ar, int minor, const QString& key, COlderProject& loaded) const
{
    const CUtilFuncs util;
    const qint64 minTransactionBytes = minor >= 1 ? MinTransactionBytesB : MinTransactionBytesA;
    const qint32 monthCount = ar.ReadCount(MinMonthBytes);
    for (qint32 m = 0; m < monthCount; ++m) {
        CMonth& month = loaded.m_months.emplace_back();
        const qint64 monthStart = ar.GetPosition();
        month.Load(ar, Major, minor, key);
        RequireValue(IsCalendarMonth(month.m_nYear, month.m_nMonth), monthStart);
        const int daysInMonth = util.GetDaysInMonth(month.m_nYear, month.m_nMonth);

        const qint32 dayCount = ar.ReadCount(MinDayBytes);
        for (qint32 d = 0; d < dayCount; ++d) {
            CDay& day = month.m_days.emplace_back();
            const qint64 dayStart = ar.GetPosition();
            day.Load(ar, Major, minor, key);
            day.m_date.SetYear(month.m_nYear);
            day.m_date.SetMonth(month.m_nMonth);
            RequireValue(day.m_date.GetDay() >= 1 && day.m_date.GetDay() <= daysInMonth, dayStart);

            const qint32 transactionCount = ar.ReadCount(minTransactionBytes);
            for (qint32 t = 0; t < transactionCount; ++t) {
                CTransaction& transaction = day.m_transactions.emplace_back();
                const qint64 transactionStart = ar.GetPosition();
                transaction.Load(ar, Major, minor, key);
                const CSimpleTime& time = transaction.GetTime();
                RequireValue(IsTimeOfDay(time.m_nHour, time.m_nMinute, time.m_nSecond), transactionStart);
            }
        }
    }
}

void COlderProjectReader::ReadOverruns(CArchiveReader& ar, COlderProject& loaded) const
{
    const CUtilFuncs util;
    const qint32 count = ar.ReadCount(MinOverrunBytes);
    loaded.m_overruns.reserve(size_t(count));
    for (qint32 i = 0; i < count; ++i) {
        COlderProject::COverrun overrun;
        overrun.m_strName = ar.ReadString();
        overrun.m_nType = ar.ReadInt32();
        overrun.m_date = ReadYmd(ar, util);
        const qint64 timeStart = ar.GetPosition();
        const int hour = ar.ReadInt32();
        const int minute = ar.ReadInt32();
        const int second = ar.ReadInt32();
        RequireValue(IsTimeOfDay(hour, minute, second), timeStart);
        overrun.m_time = CSimpleTime(hour, minute, second);
        overrun.m_dAmount = ar.ReadDouble();
        overrun.m_nAccountId = ar.ReadInt32();
        overrun.m_nCategoryId = ar.ReadInt32();
        ar.ReadString(); // reserved
        ar.ReadInt32();  // reserved
        overrun.m_dLimit = ar.ReadDouble();
        overrun.m_dSpent = ar.ReadDouble();
        loaded.m_overruns.push_back(std::move(overrun));
    }
}

void COlderProjectReader::ReadReports(CArchiveReader& ar, int minor, const QString& key, COlderProject& loaded) const
{
    if (!COlderProject::HasReportRecords(minor)) {
        // Earlier versions wrote the number of their reports and no record
        // for any of them, so the count says nothing about what follows.
        loaded.m_nReportCount = ar.ReadInt32();
        return;
    }
    loaded.m_nReportCount = ar.ReadCount(MinReportBytes);
    for (qint32 i = 0; i < loaded.m_nReportCount; ++i)
        loaded.m_reports.emplace_back().Load(ar, Major, minor, key);
}

void COlderProjectReader::ReadRateStore(CArchiveReader& ar, COlderProject& loaded) const
{
    const qint64 start = ar.GetPosition();
    loaded.m_nRateStoreLength = ar.ReadUInt64();
    if (!loaded.HasRateStore())
        return; // nothing after the length belongs to the project
    // The rest of the stream is the zip archive; one shorter than its stated
    // length was cut off.
    if (loaded.m_nRateStoreLength > quint64(ar.GetRemaining()))
        throw CArchiveException(CArchiveException::BadLength, start);
    loaded.m_rateStore = ar.ReadRest();
}

QString COlderProjectReader::OuterDigest(const QString& text)
{
    CCvMd5 md5;
    return md5.GetHash(QLatin1String(BuiltInKeys::kOlderPasswordSaltPrefix) + text +
                       QLatin1String(BuiltInKeys::kOlderPasswordSaltSuffix));
}

bool COlderProjectReader::IsPasswordAccepted(const QString& passwordText, const QString& typed)
{
    return passwordText == OuterDigest(CProjectPassword::PasswordDigest(typed)) || passwordText == OuterDigest(typed);
}
