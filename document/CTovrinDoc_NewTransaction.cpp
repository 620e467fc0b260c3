// The New Transaction command and the operations that place a transaction,
// or a repeated series of it, on the days of the project. Nothing remembers
// the rule afterwards: the occurrences are ordinary transactions, tied
// together in memory only by their parent id.

#include "document/CTovrinDoc.h"

#include "core/CLanguage.h"
#include "core/CNumberText.h"
#include "core/CSettings.h"
#include "core/CUtilFuncs.h"
#include "core/EngineTexts.h"
#include "document/CDialogChoices.h"
#include "document/CDialogFactory.h"
#include "document/ShowExclamation.h"
#include "model/CChangedDays.h"
#include "model/CProject.h"
#include "platform/CMessageBox.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

namespace {

constexpr int kNewTransactionText = 97;
constexpr int kSundayText = 24;
constexpr int kLastOrdinal = 5;
// The name keeps this many characters, and the count and day number fields
// are read from their first characters only.
constexpr int kNameChars = 60;
constexpr int kNumberFieldChars = 4;

int AtLeastOne(int interval)
{
    // An interval below 1 would divide by zero; the pages offer 1 and up.
    return std::max(1, interval);
}

QString WithoutLeadingBlanks(const QString& text)
{
    int first = 0;
    while (first < text.size() && text.at(first).isSpace())
        ++first;
    return text.mid(first);
}

} // namespace

// A due rule keeps its own counters; the walk asks it day by day once the
// start day is reached, and at the end of every such month.
class CSeriesRule
{
public:
    virtual ~CSeriesRule() = default;
    virtual void BeginMonth(CMonth&) {}
    // Whether the day gets an occurrence; asked for every day from the start
    // day on, in order.
    virtual bool IsDue(const CDay& day) = 0;
    // At the end of a month in which the walk has started: a day that gets
    // an occurrence, or null.
    virtual CDay* EndMonth(CMonth&) { return nullptr; }
};

namespace {

// Every N-th allowed day, counted from the start day.
class CDailyRule : public CSeriesRule
{
public:
    CDailyRule(const std::array<bool, 7>& allowed, int interval) : m_allowed(allowed), m_nInterval(interval) {}
    bool IsDue(const CDay& day) override
    {
        if (day.m_nWeekday < 0 || day.m_nWeekday > 6 || !m_allowed[size_t(day.m_nWeekday)])
            return false;
        return m_nCounter++ % m_nInterval == 0;
    }

private:
    std::array<bool, 7> m_allowed;
    int m_nInterval;
    int m_nCounter = 0;
};

// The checked weekdays of every N-th week; weeks run Sunday to Saturday and
// the week of the start day is week 0.
class CWeeklyRule : public CSeriesRule
{
public:
    CWeeklyRule(const std::array<bool, 7>& weekdays, int interval) : m_weekdays(weekdays), m_nInterval(interval) {}
    bool IsDue(const CDay& day) override
    {
        if (!m_bFirstDay && day.m_nWeekday == 0)
            ++m_nWeek;
        m_bFirstDay = false;
        if (day.m_nWeekday < 0 || day.m_nWeekday > 6)
            return false;
        return m_weekdays[size_t(day.m_nWeekday)] && m_nWeek % m_nInterval == 0;
    }

private:
    std::array<bool, 7> m_weekdays;
    int m_nInterval;
    int m_nWeek = 0;
    bool m_bFirstDay = true;
};

// Day D of every N-th month, or the month's last day when it is shorter.
class CMonthlyByDayRule : public CSeriesRule
{
public:
    CMonthlyByDayRule(int dayNumber, int interval) : m_nDayNumber(std::max(1, dayNumber)), m_nInterval(interval) {}
    void BeginMonth(CMonth& month) override { m_nTarget = std::min(m_nDayNumber, int(month.m_days.size())); }
    bool IsDue(const CDay& day) override { return day.m_date.GetDay() == m_nTarget && m_nMonth % m_nInterval == 0; }
    CDay* EndMonth(CMonth&) override
    {
        ++m_nMonth;
        return nullptr;
    }

private:
    int m_nDayNumber;
    int m_nInterval;
    int m_nTarget = 1;
    int m_nMonth = 0;
};

// The K-th weekday W of every N-th month, counted in the start month from
// the start day; "Last" takes the fifth W, or else the month's last W at
// the end of the month.
class CMonthlyByWeekdayRule : public CSeriesRule
{
public:
    CMonthlyByWeekdayRule(int weekday, int ordinal, int interval, const CSimpleDate& start)
        : m_nWeekday(weekday), m_nOrdinal(ordinal), m_nInterval(interval), m_nStart(start.GetPacked())
    {
    }
    void BeginMonth(CMonth&) override
    {
        m_nCounted = 0;
        m_bPlaced = false;
    }
    bool IsDue(const CDay& day) override
    {
        if (day.m_nWeekday != m_nWeekday)
            return false;
        ++m_nCounted;
        if (m_nCounted != m_nOrdinal || m_nMonth % m_nInterval != 0 || m_bPlaced)
            return false;
        m_bPlaced = true;
        return true;
    }
    CDay* EndMonth(CMonth& month) override
    {
        CDay* pLast = nullptr;
        if (m_nOrdinal == kLastOrdinal && !m_bPlaced && m_nMonth % m_nInterval == 0) {
            for (CDay& day : month.m_days)
                if (day.m_nWeekday == m_nWeekday)
                    pLast = &day;
            if (pLast && pLast->m_date.GetPacked() < m_nStart)
                pLast = nullptr;
        }
        ++m_nMonth;
        return pLast;
    }

private:
    int m_nWeekday;
    int m_nOrdinal;
    int m_nInterval;
    qint32 m_nStart;
    int m_nCounted = 0;
    bool m_bPlaced = false;
    int m_nMonth = 0;
};

// Walks the days of the series from the start day and hands each day that
// gets an occurrence to place, which answers whether one was made. Every
// occurrence on or before the End By day is placed, the end-of-month one of
// its month included; an End By before the start places none.
void VisitSeries(CMonthList& months, const CSimpleDate& start, const CSimpleDate& end, int count, CSeriesRule& rule,
                 const std::function<bool(CDay&)>& place)
{
    const bool byCount = count > 0;
    if (!byCount && end.GetPacked() < start.GetPacked())
        return;
    bool started = false;
    int created = 0;
    const auto countReached = [&] { return byCount && created >= count; };
    for (CMonth& month : months) {
        rule.BeginMonth(month);
        bool endReached = false;
        for (CDay& day : month.m_days) {
            if (!started && day.GetDate() == start)
                started = true;
            if (!started)
                continue;
            if (rule.IsDue(day) && place(day))
                ++created;
            if (countReached())
                return;
            if (!byCount && day.GetDate() == end) {
                endReached = true;
                break;
            }
        }
        if (!started)
            continue;
        if (CDay* pDay = rule.EndMonth(month)) {
            if ((byCount || pDay->GetDate().GetPacked() <= end.GetPacked()) && place(*pDay))
                ++created;
        }
        if (endReached || countReached())
            return;
    }
}

std::unique_ptr<CSeriesRule> MakeRule(const CTovrinDoc::CSeriesRequest& series)
{
    switch (series.nKind) {
    case 1:
        return std::make_unique<CDailyRule>(series.weekdays, AtLeastOne(series.nInterval));
    case 2:
        return std::make_unique<CWeeklyRule>(series.weekdays, AtLeastOne(series.nInterval));
    case 3:
        return std::make_unique<CMonthlyByDayRule>(series.nDayNumber, AtLeastOne(series.nInterval));
    case 4:
        return std::make_unique<CMonthlyByWeekdayRule>(series.nWeekday, series.nOrdinal, AtLeastOne(series.nInterval),
                                                       CSimpleDate(series.start));
    default:
        return nullptr;
    }
}

} // namespace

// ------------------------------------------------------------- the command

void CTovrinDoc::OnNewTransaction()
{
    m_bModalOpen = 1;
    const bool multiCurrency = m_pProject->HasSeveralCurrencies();

    CNewTransactionRequest request;
    request.pAccounts = &m_accounts;
    request.pCategories = &m_categories;
    request.pMonths = m_pMonths.get();
    request.pSettings = m_pSettings;
    request.pManager = &m_manager;
    request.pShopingList = &m_shopingList;
    request.pProject = m_pProject.get();
    request.bMultiCurrency = multiCurrency;
    request.start = CTime(m_nYear, m_nMonth, m_nDay, 0, 0, 0);
    request.endBy = m_pProject->m_finish;

    int year = m_nYear, month = m_nMonth, day = m_nDay;
    if (CDay* pDay = GetCurrentDay()) {
        year = pDay->m_date.GetYear();
        month = pDay->m_date.GetMonth();
        day = pDay->m_date.GetDay();
    }
    request.strTitle = g_language.GetText(kNewTransactionText) + QStringLiteral(": ") +
                       m_pUtilFuncs->FormatLongDateNoWeekday(month, day, year);
    // A transaction is always booked on an account: the sheet does not close
    // with an account text that names none.
    // Nor with an amount text that is no amount: it is refused with a
    // message, never booked as 0.
    request.acceptValues = [this, multiCurrency](const CNewTransactionResult& values) {
        if (!DialogChoices::ReadAmount(values.strAmount, *m_pSettings)) {
            CMessageBox::Message(DialogChoices::AmountRefusalText(values.strAmount),
                                 g_language.GetText(CLanguage::kProductNameText), CMessageBox::IconExclamation);
            return false;
        }
        CAccount* pAccount = nullptr;
        CAccount* pTarget = nullptr;
        return FindSheetAccounts(values, multiCurrency, &pAccount, &pTarget) && SheetSeriesMakesOccurrences(values);
    };

    const CNewTransactionResult result = CDialogFactory::Current().RunNewTransaction(request);

    // An OK whose account text names no account is the sheet's refusal, as
    // if it had ended with Cancel.
    CAccount* pAccount = nullptr;
    CAccount* pTarget = nullptr;
    if (result.nModalResult == IDOK && FindSheetAccounts(result, multiCurrency, &pAccount, &pTarget) &&
        DialogChoices::ReadAmount(result.strAmount, *m_pSettings)) {
        TakeUndoRecords(result.undoRecords);
        // A series may place lines up to the period's end, on the days its
        // rule finds: the rows it writes tell the first and the last of
        // them, and the months after the last take the change over whole.
        // Categories the sheet added or changed make the engine calculate
        // the whole period.
        const bool series = result.nKind >= 1 && result.nKind <= 4;
        std::optional<CChangedDays> watch;
        if (series)
            watch.emplace(m_manager, *m_pMonths, m_accounts);
        CreateFromSheet(result, multiCurrency);
        SaveProject(QString());
        if (watch) {
            RecalculateChangedSince(*watch);
        } else {
            const CSimpleDate day(m_nYear, m_nMonth, m_nDay);
            RecalculateChangedDays(day, day);
        }
    } else if (result.bCategoriesChanged) {
        RecalculateAfterChange();
    }
    // The side panes redraw only what the flags name: a new transaction
    // changes the balances and the day's lines they show.
    m_updateViews.SetAll();
    UpdateAllViews(nullptr, 0);
    m_bModalOpen = 0;
}

bool CTovrinDoc::FindSheetAccounts(const CNewTransactionResult& values, bool multiCurrency, CAccount** ppAccount,
                                   CAccount** ppTarget)
{
    // With several currencies the page shows "name (CODE)".
    const auto accountName = [multiCurrency](QString text) {
        if (multiCurrency && text.contains(QLatin1String(" (")))
            text.chop(6);
        return text;
    };
    *ppAccount = m_manager.FindAccountByName(accountName(values.strAccount), m_accounts);
    *ppTarget = nullptr;
    const bool transfer = values.nType == CTransaction::Transfer;
    if (transfer)
        *ppTarget = m_manager.FindAccountByName(accountName(values.strTargetAccount), m_accounts);
    return *ppAccount && (!transfer || *ppTarget);
}

void CTovrinDoc::CreateFromSheet(const CNewTransactionResult& values, bool multiCurrency)
{
    CTransaction templ;
    templ.SetAmount(std::abs(DialogChoices::ReadAmount(values.strAmount, *m_pSettings).value_or(0.0)));
    templ.m_strName = WithoutLeadingBlanks(values.strName).left(kNameChars);
    templ.m_strDescription = values.strNotes;
    templ.m_nType = values.nType;

    CAccount* pAccount = nullptr;
    CAccount* pTarget = nullptr;
    FindSheetAccounts(values, multiCurrency, &pAccount, &pTarget);
    templ.SetAccount(pAccount);
    if (templ.IsTransfer())
        templ.SetTargetAccount(pTarget);

    templ.m_pCategory = m_pUtilFuncs->FindCategoryById(values.nCategoryId, m_categories);
    templ.m_nCategoryId = templ.m_pCategory ? templ.m_pCategory->m_nId : -1;
    templ.SetTime(values.nHour, values.nMinute, values.nSecond);
    templ.m_bChecked = values.bApproved;

    if (values.nKind == 0) {
        const CTime shown(m_nYear, m_nMonth, m_nDay, 0, 0, 0);
        CreateTransactionOnce(&templ, shown, shown, values.bRemind, 1);
        return;
    }

    const CSeriesRequest series = SeriesOfSheet(values);
    switch (series.nKind) {
    case 1:
        CreateTransactionDaily(&templ, series.start, series.end, series.weekdays, series.nInterval, values.bRemind,
                               series.nCount);
        break;
    case 2:
        CreateTransactionWeekly(&templ, series.start, series.end, series.weekdays, series.nInterval, values.bRemind,
                                series.nCount);
        break;
    case 3:
        CreateTransactionMonthlyByDay(&templ, series.start, series.end, series.nDayNumber, series.nInterval,
                                      values.bRemind, series.nCount);
        break;
    case 4:
        CreateTransactionMonthlyByWeekday(&templ, series.start, series.end, series.nWeekday, series.nOrdinal,
                                          series.nInterval, values.bRemind, series.nCount);
        break;
    default:
        break;
    }
}

CTovrinDoc::CSeriesRequest CTovrinDoc::SeriesOfSheet(const CNewTransactionResult& values) const
{
    CSeriesRequest series;
    series.nKind = values.nKind;
    series.start = values.start;
    series.end = values.endBy;
    if (values.nEndChoice == 1)
        series.nCount = CNumberText::ToInt(QStringView(values.strCount).left(kNumberFieldChars));
    switch (values.nKind) {
    case 1:
        series.nInterval = values.nDailyInterval;
        if (values.nDayOrWorkday == 1) {
            const CSettings& s = *m_pSettings;
            series.weekdays = {s.workDay1, s.workDay2, s.workDay3, s.workDay4, s.workDay5, s.workDay6, s.workDay7};
        }
        break;
    case 2:
        series.nInterval = values.nWeeklyInterval;
        series.weekdays = values.weekdays;
        break;
    case 3:
        series.nInterval = values.nMonthlyByDayInterval;
        series.nDayNumber = std::abs(CNumberText::ToInt(QStringView(values.strDayNumber).left(kNumberFieldChars)));
        break;
    case 4:
        series.nInterval = values.nMonthlyByWeekdayInterval;
        series.nOrdinal = values.nOrdinal;
        for (int i = 0; i < 7; ++i) {
            if (values.strWeekday == g_language.GetText(kSundayText + i)) {
                series.nWeekday = i;
                break;
            }
        }
        break;
    default:
        break;
    }
    return series;
}

// A series that would place nothing is refused while the sheet is open, so
// that the user sees why instead of a sheet that closes as if done.
bool CTovrinDoc::SheetSeriesMakesOccurrences(const CNewTransactionResult& values)
{
    if (values.nKind < 1 || values.nKind > 4)
        return true;
    const CSeriesRequest series = SeriesOfSheet(values);
    const std::unique_ptr<CSeriesRule> pRule = MakeRule(series);
    bool any = false;
    VisitSeries(*m_pMonths, CSimpleDate(series.start), CSimpleDate(series.end), series.nCount, *pRule,
                [&any](CDay&) { return any = true; });
    if (!any)
        ShowExclamation(EngineTexts::Get(EngineTexts::SeriesMakesNothing));
    return any;
}

// ------------------------------------------------------ create operations

void CTovrinDoc::CreateTransactionOnce(CTransaction* pTemplate, const CTime& start, const CTime&, bool remind, int)
{
    CDay* pDay = m_manager.FindDay(CSimpleDate(start), *m_pMonths);
    if (!pDay || !pTemplate)
        return;
    CUndoRecord record;
    const int id =
        m_manager.AddTransactionToDay(pDay, pTemplate, m_pMonths.get(), record.m_strUndo, record.m_strRedo, true);
    pDay->Recalculate(m_accounts, m_categories, m_accountFilter, m_pProject.get());
    AddUndoRecord(record);
    if (remind && id >= 0)
        m_manager.AddTransactionStamp(m_reminders, m_manager.FindTransactionById(*m_pMonths, id), pDay->GetDate());
}

void CTovrinDoc::CreateTransactionDaily(CTransaction* pTemplate, const CTime& start, const CTime& end,
                                        const std::array<bool, 7>& weekdays, int interval, bool remind, int count)
{
    if (!pTemplate)
        return;
    CDailyRule rule(weekdays, AtLeastOne(interval));
    WalkSeries(*pTemplate, start, end, remind, count, rule);
}

void CTovrinDoc::CreateTransactionWeekly(CTransaction* pTemplate, const CTime& start, const CTime& end,
                                         const std::array<bool, 7>& weekdays, int interval, bool remind, int count)
{
    if (!pTemplate)
        return;
    CWeeklyRule rule(weekdays, AtLeastOne(interval));
    WalkSeries(*pTemplate, start, end, remind, count, rule);
}

void CTovrinDoc::CreateTransactionMonthlyByDay(CTransaction* pTemplate, const CTime& start, const CTime& end,
                                               int dayNumber, int interval, bool remind, int count)
{
    if (!pTemplate)
        return;
    CMonthlyByDayRule rule(dayNumber, AtLeastOne(interval));
    WalkSeries(*pTemplate, start, end, remind, count, rule);
}

void CTovrinDoc::CreateTransactionMonthlyByWeekday(CTransaction* pTemplate, const CTime& start, const CTime& end,
                                                   int weekday, int ordinal, int interval, bool remind, int count)
{
    if (!pTemplate)
        return;
    CMonthlyByWeekdayRule rule(weekday, ordinal, AtLeastOne(interval), CSimpleDate(start));
    WalkSeries(*pTemplate, start, end, remind, count, rule);
}

// The whole series is one batch: a statement that fails rolls every row of
// it back (the command's guard then loads the lists again), so a series is
// never left half written. One undo record removes all of it.
void CTovrinDoc::WalkSeries(const CTransaction& templ, const CTime& start, const CTime& end, bool remind, int count,
                            CSeriesRule& rule)
{
    CUndoRecord record;
    int parentId = -1;
    m_manager.RunInTransaction([&] {
        VisitSeries(*m_pMonths, CSimpleDate(start), CSimpleDate(end), count, rule,
                    [&](CDay& day) { return CreateOccurrence(day, templ, record, remind, parentId); });
    });
    AddUndoRecord(record);
}

bool CTovrinDoc::CreateOccurrence(CDay& day, const CTransaction& templ, CUndoRecord& record, bool remind, int& parentId)
{
    const int id =
        m_manager.AddTransactionToDay(&day, &templ, m_pMonths.get(), record.m_strUndo, record.m_strRedo, true);
    day.Recalculate(m_accounts, m_categories, m_accountFilter, m_pProject.get());
    if (id < 0)
        return false;
    if (remind)
        m_manager.AddTransactionStamp(m_reminders, m_manager.FindTransactionById(*m_pMonths, id), day.GetDate());
    CTransaction* pCreated = day.FindTransaction(id);
    if (!pCreated)
        return false;
    // The first occurrence is the parent of the series, itself included.
    if (parentId < 0)
        parentId = id;
    pCreated->SetParentId(parentId);
    return true;
}
