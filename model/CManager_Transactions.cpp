/*
 * Carries out the edits to transactions in a calendar of months and days: finding, booking on
 * accounts, inserting, moving, deleting, and marking overruns as acknowledged. An edit has a
 * database half, which writes or removes the row, and a memory half, which changes the day's list
 * and count, the account stores and the undo and redo texts. Undo commands go in front and redo
 * commands at the end, so undoing runs backwards through the steps. Memory changes are also
 * reported to the first-name tracker, the kept index and the change record. Answers prepared in
 * the background must be taken over before such a change is counted, or they would be thrown away
 * as outdated.
 */
#include "core/BackgroundWork.h"
#include "core/Bounds.h"
#include "core/CNumberText.h"
#include "core/CSettings.h"
#include "core/CUtilFuncs.h"
#include "core/StoredText.h"
#include "model/CDayBalances.h"
#include "model/CDayPlacement.h"
#include "model/CManager.h"
#include "model/CProjectCalculator.h"
#include "model/CTransactionDayIndex.h"
#include "model/CTransactionRowWriter.h"
#include "model/TransactionBooking.h"

#include <QDate>

#include <algorithm>

namespace {

// What the kept index and the first name are prepared from, taken in one
// walk over the lines on the window's thread, which a large project's
// window waits for after an open: the lines of a day are a linked list, so
// each step to the next is a fetch from memory, and vectors sized first are
// filled without being copied as they grow.
std::pair<CTransactionDayIndex::CSnapshot, CFirstTransactionName::CSnapshot> TakeSnapshots(CMonthList& months)
{
    std::pair<CTransactionDayIndex::CSnapshot, CFirstTransactionName::CSnapshot> taken;
    // These are references into the pair, so filling them fills what is returned.
    auto& [lines, names] = taken;
    // Calling front or back on an empty list is undefined, so an empty calendar is described by
    // two null pointers and a count of 0.
    names.pFirstMonth = months.empty() ? nullptr : &months.front();
    names.pLastMonth = months.empty() ? nullptr : &months.back();
    names.nMonths = months.size();
    size_t dayCount = 0;
    size_t lineCount = 0;
    // The first pass only counts; the second, below, fills in the same order.
    for (const CMonth& month : months) {
        dayCount += month.m_days.size();
        for (const CDay& day : month.m_days)
            lineCount += day.m_transactions.size();
    }
    lines.days.reserve(dayCount);
    lines.lines.reserve(lineCount);
    names.names.reserve(lineCount);
    for (CMonth& month : months)
        for (CDay& day : month.m_days) {
            // Days without transactions go in too. The snapshot holds the day's address, not a
            // copy, while ids are copied out line by line.
            lines.days.push_back(&day);
            for (const CTransaction& t : day.m_transactions) {
                lines.lines.emplace_back(t.m_nId, &day);
                // Pushed in step with the ids, so entry n of both vectors describes the same
                // transaction.
                names.names.push_back(t.m_strName);
            }
        }
    names.days = lines.days;
    return taken;
}

using TransactionBooking::AddToStore;
using TransactionBooking::ConvertOn;

// The first overrun record of the transaction in a list.
CBudgetError* FindOverrun(CBudgetErrorList& list, int transactionId)
{
    // The result points at the list's own record, so a caller can correct it in place, as
    // MoveTransaction does with the day and transaction.
    for (CBudgetError& error : list)
        if (error.m_nTransactionId == transactionId)
            return &error;
    return nullptr;
}

// 1 Sunday ... 7 Saturday, as the settings number weekdays.
int Weekday(const QDate& date)
{
    // Qt counts Monday as 1 and Sunday as 7: Sunday gives 7 % 7 + 1 = 1, Monday 1 + 1 = 2 and
    // Saturday 6 + 1 = 7.
    return date.dayOfWeek() % 7 + 1;
}

// QDate does the calendar arithmetic for the moves, carrying day steps over month ends and leap
// years.
QDate ToQDate(const CSimpleDate& date)
{
    return QDate(date.GetYear(), date.GetMonth(), date.GetDay());
}

CSimpleDate FromQDate(const QDate& date)
{
    return CSimpleDate(date.year(), date.month(), date.day());
}

// Days off repeat every week; a year of steps covers any calendar rule.
constexpr int MaxWorkdaySteps = 366;

} // namespace

// Null without a calculator. BookTransaction passes the result straight to the currency
// conversion.
const CProject* CManager::GetCalculatorProject() const
{
    return m_pCalculator ? m_pCalculator->m_pProject : nullptr;
}

// ---------------------------------------------------------------- finding

CTransaction* CManager::FindTransactionById(CMonthList& months, int id)
{
    // A plain walk in list order, without any index; if two transactions shared an id, the earlier
    // one would be returned.
    for (CMonth& month : months)
        for (CDay& day : month.m_days)
            if (CTransaction* t = day.FindTransaction(id))
                return t;
    return nullptr;
}

// Searches the days of the matching month alone. Once that month is found the answer is final, so
// a calendar is expected to hold a month at most once; a date outside the calendar gives null.
CDay* CManager::FindDay(const CSimpleDate& date, CMonthList& months)
{
    for (CMonth& month : months)
        if (month.m_nYear == date.GetYear() && month.m_nMonth == date.GetMonth()) {
            for (CDay& day : month.m_days)
                if (day.GetDate().GetDay() == date.GetDay())
                    return &day;
            return nullptr;
        }
    return nullptr;
}

// The time of day plays no part: the moment is reduced to its calendar date first.
CDay* CManager::FindDay(const CTime& date, CMonthList& months)
{
    return FindDay(CSimpleDate(date), months);
}

// While a CKnownDay guard for this id is alive, its day is returned at once and the months are not
// looked at. The guard must therefore name a day that belongs to the same calendar the caller
// passes in.
CDay* CManager::FindDayOfTransaction(CMonthList& months, int id)
{
    if (m_pKnownDay && id == m_nKnownId)
        return m_pKnownDay;
    return CTransactionDayIndex::FindByWalking(months, id);
}

// Asks the database rather than the calendar, so it also sees a row whose transaction is not
// loaded in any day.
bool CManager::HasTransactionRow(int id)
{
    return m_db.QueryTable("select 1 from transactions where id=?", {CNumberText::Int(id)}).RowCount() > 0;
}

// Makes one day the known answer for one id while the guard lives. The previous answer is
// remembered, so guards can be nested.
CManager::CKnownDay::CKnownDay(CManager& manager, CDay& day, int id)
    : m_manager(manager), m_pOuterDay(manager.m_pKnownDay), m_nOuterId(manager.m_nKnownId)
{
    manager.m_pKnownDay = &day;
    manager.m_nKnownId = id;
}

// Restores the outer guard's answer instead of clearing it. Guards have to end in the reverse
// order of their creation, or a stale day would be put back.
CManager::CKnownDay::~CKnownDay()
{
    m_manager.m_pKnownDay = m_pOuterDay;
    m_manager.m_nKnownId = m_nOuterId;
}

// January wraps to December of the year before: 2024 and 1 look for 2023 and 12. The match is by
// number, not by position, so a gap in the calendar gives null rather than a more distant month.
CMonth* CManager::FindPreviousMonth(CMonthList& months, int year, int month)
{
    const int wantedYear = month == 1 ? year - 1 : year;
    const int wantedMonth = month == 1 ? 12 : month - 1;
    for (CMonth& m : months)
        if (m.m_nYear == wantedYear && m.m_nMonth == wantedMonth)
            return &m;
    return nullptr;
}

// The mirror of FindPreviousMonth: December 2023 looks for January 2024, and null means the
// calendar does not hold that month.
CMonth* CManager::FindNextMonth(CMonthList& months, int year, int month)
{
    const int wantedYear = month == 12 ? year + 1 : year;
    const int wantedMonth = month == 12 ? 1 : month + 1;
    for (CMonth& m : months)
        if (m.m_nYear == wantedYear && m.m_nMonth == wantedMonth)
            return &m;
    return nullptr;
}

// Returns the first transaction that meets all given criteria, in calendar order. An empty name,
// AnyValue, AnyAmount and AnyTime each switch their criterion off, so an empty name cannot be used
// to search for unnamed transactions.
CTransaction* CManager::FindMatchingTransaction(CMonthList& months, const QString& name, int type, double amount,
                                                const CTime& date, const CTime& time, int accountId,
                                                int targetAccountId, int categoryId)
{
    // Hour and minute are worked out once for the whole search. Seconds are not compared, so
    // 10:15:00 matches a transaction at 10:15:40.
    const bool anyTime = time == AnyTime();
    const int hour = anyTime ? 0 : time.GetHour();
    const int minute = anyTime ? 0 : time.GetMinute();
    auto matches = [&](const CTransaction& t) {
        // Amounts are compared as exact doubles, so a value that was rounded or recalculated on
        // the way may miss its transaction.
        return (name.isEmpty() || t.m_strName == name) && (type == AnyValue || t.m_nType == type) &&
               (amount == AnyAmount || t.GetAmount() == amount) &&
               (accountId == AnyValue || t.m_nAccountId == accountId) &&
               (anyTime || (t.GetTime().GetHour() == hour && t.GetTime().GetMinute() == minute)) &&
               (targetAccountId == AnyValue || t.m_nTargetAccountId == targetAccountId) &&
               (categoryId == AnyValue || t.GetCategoryId() == categoryId);
    };
    // With a date the search stays on that one day; a day that is missing from the calendar gives
    // null and does not widen the search.
    if (date != AnyTime()) {
        CDay* day = FindDay(date, months);
        if (!day)
            return nullptr;
        for (CTransaction& t : day->m_transactions)
            if (matches(t))
                return &t;
        return nullptr;
    }
    for (CMonth& month : months)
        for (CDay& day : month.m_days)
            for (CTransaction& t : day.m_transactions)
                if (matches(t))
                    return &t;
    return nullptr;
}

// ---------------------------------------------------------------- booking

// Adding a transaction books it with sign +1 from its day on, taking it away
// with -1: an income raises its account, an expense lowers it, a transfer
// lowers its account and raises its target by the converted amount.
void CManager::BookTransaction(const CTransaction& t, const CDay& day, double sign) const
{
    // The conversion below depends on the date, so a booking is cancelled only by one with the
    // same day and unchanged fields. That is why the callers book with -1 before they erase or
    // alter a transaction.
    const CSimpleDate& date = day.GetDate();
    const double amount = t.GetAmount();
    if (t.IsIncome())
        AddToStore(t.m_pAccount, date, sign * amount);
    if (t.IsExpense())
        AddToStore(t.m_pAccount, date, -sign * amount);
    if (t.IsTransfer()) {
        // For a transfer of 100 with sign +1 the source store changes by -100 and the target by
        // +100 converted to its currency. Without a target only the source changes.
        AddToStore(t.m_pAccount, date, -sign * amount);
        if (CAccount* target = t.m_pTargetAccount)
            AddToStore(
                target, date,
                sign * ConvertOn(GetCalculatorProject(), amount, t.GetCurrencyCode(), target->GetCurrencyCode(), date));
    }
}

// ---------------------------------------------------------------- rows

SQLite3Params CManager::TransactionRowValues(const CTransaction& t, int packedDate) const
{
    // The order must match the column list in WriteNewTransactionRow. Account ids come from the
    // pointers, with -1 for none, and the two -1 values fill vendorId and repeatRuleId. Name and
    // description are stored escaped twice.
    return {
        CNumberText::Int(t.m_nId),
        EscapeSqlText(EscapeSqlText(t.m_strName)).toUtf8(),
        CNumberText::Amount(t.GetAmount()),
        EscapeSqlText(EscapeSqlText(t.m_strDescription)).toUtf8(),
        CNumberText::Int(t.m_nType),
        CNumberText::Int(t.m_nParentId),
        CNumberText::Int(t.m_pAccount ? t.m_pAccount->m_nId : -1),
        CNumberText::Int(t.m_pTargetAccount ? t.m_pTargetAccount->m_nId : -1),
        CNumberText::Int(t.GetCategoryId()),
        CNumberText::Int(-1),
        CNumberText::Int(-1),
        CNumberText::Int(packedDate),
        CNumberText::Int(t.GetTime().GetPacked()),
        t.m_bChecked ? QByteArray("1") : QByteArray("0"),
    };
}

// Writes the database half alone; the day, the accounts and the undo texts are left to
// PlaceTransaction. The values are bound by position, so a new column needs its place in the list,
// in the placeholders and in TransactionRowValues.
void CManager::WriteNewTransactionRow(const CTransaction& t, int packedDate)
{
    Execute(QStringLiteral("insert into transactions (id, name, amount, description, type, parentId, accountId, "
                           "targetAccountId, categoryId, vendorId, repeatRuleId, startDate, startTime, isChecked) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            TransactionRowValues(t, packedDate));
    NoteIdInUse(IdKind::Transaction, t.m_nId);
}

// ---------------------------------------------------------------- memory halves

void CManager::PlaceTransaction(CDay& day, const CTransaction& t, CUndoTextBuilder& undo, QString& redo)
{
    // The memory half of an insert. No row is written here, so the caller must have written one
    // already or know that it exists.
    day.InsertInOrder(t);
    // The count is kept beside the list, so code that changes the list directly has to change the
    // count as well.
    day.m_nTransactionCount += 1;
    NoteTransactionPlaced(day, t.m_nId, t.m_strName);
    RecordPlaced(day, t, undo, redo);
}

// Written straight into both texts: an import records a million of these.
void CManager::RecordPlaced(const CDay& day, const CTransaction& t, CUndoTextBuilder& undo, QString& redo) const
{
    // The undo of a placement is a "dt" command and its redo a "ct" command, both with the full
    // text of the transaction. The accounts are booked here as well, so a batch insert that
    // reaches its day later is already in the balances.
    const int date = day.GetDate().GetPacked();
    QString& command = undo.StartCommand();
    command += QLatin1String("dt ");
    t.AppendCommandText(command, date);
    redo += QLatin1String("ct ");
    t.AppendCommandText(redo, date);
    BookTransaction(t, day, +1.0);
}

// For callers with a plain undo text: the commands are collected first and then put before what
// the text already holds.
void CManager::PlaceTransaction(CDay& day, const CTransaction& t, QString& undo, QString& redo)
{
    CUndoTextBuilder front;
    PlaceTransaction(day, t, front, redo);
    front.PrependTo(undo);
}

// The memory half of a deletion. Whatever needs the transaction is done before the erase, because
// the iterator and the fields behind it are gone afterwards.
void CManager::TakeTransaction(CDay& day, CTransactionList::iterator it, CUndoTextBuilder& undo, QString& redo)
{
    BookTransaction(*it, day, -1.0);
    // One text serves both directions: "ct" in the undo brings the transaction back, "dt" in the
    // redo removes it again.
    const QString text = it->GetCommandText(day.GetDate().GetPacked());
    undo.Prepend(QLatin1String("ct "), text);
    redo += QLatin1String("dt ");
    redo += text;
    // Id and name are copied because the index and the first name are told after the erase, when
    // the day no longer holds the line.
    const int id = it->m_nId;
    const QString name = it->m_strName;
    day.m_transactions.erase(it);
    day.m_nTransactionCount -= 1;
    NoteTransactionTaken(day, id, name);
}

// As with placing, the builder's text goes in front of the existing undo, so the newest change is
// undone first.
void CManager::TakeTransaction(CDay& day, CTransactionList::iterator it, QString& undo, QString& redo)
{
    CUndoTextBuilder front;
    TakeTransaction(day, it, front, redo);
    front.PrependTo(undo);
}

// ---------------------------------------------------------------- inserting

CTransaction CManager::MakeDayTransaction(const CSimpleTime& time, const QString& name, int type, CAccount* pAccount,
                                          CCategory* pCategory, CAccount* pTargetAccount, double amount, bool checked,
                                          const QString& description, int id)
{
    // Builds the transaction in memory only, with neither row nor booking. It starts from a fresh
    // object, so a parent or extra id of an earlier transaction is not carried over.
    CTransaction t;
    t.m_bChecked = checked;
    t.SetTime(time.GetHour(), time.GetMinute(), time.GetSecond());
    t.m_nId = id;
    t.m_nParentId = -1;
    t.m_nExtraId = -1;
    t.m_nType = type;
    // A target passed along with an income or expense is dropped; only a transfer keeps one.
    t.SetTargetAccount(type == CTransaction::Transfer ? pTargetAccount : nullptr);
    t.SetAccount(pAccount);
    t.m_pCategory = pCategory;
    // The category id follows the pointer, so the two cannot disagree: no category means -1.
    t.m_nCategoryId = pCategory ? pCategory->m_nId : -1;
    t.m_strDescription = description;
    t.m_strName = name;
    t.SetAmount(amount);
    return t;
}

// The copy keeps id, accounts, amount and texts but loses its seconds and its parent: 08:30:45
// becomes 08:30:00.
CTransaction CManager::DayCopyOf(const CTransaction& t)
{
    return MakeDayTransaction(CSimpleTime(t.GetTime().GetHour(), t.GetTime().GetMinute(), 0), t.m_strName, t.m_nType,
                              t.m_pAccount, t.m_pCategory, t.m_pTargetAccount, t.GetAmount(), t.m_bChecked,
                              t.m_strDescription, t.m_nId);
}

// Returns the id used, or -1 when the insert is refused. An id of 0 or less asks for a new one: if
// GetMaxTransactionId returns 41, the transaction becomes 42.
int CManager::InsertTransactionAt(CDay* pDay, const CSimpleTime& time, const QString& name, int type,
                                  CAccount* pAccount, CCategory* pCategory, CAccount* pTargetAccount, double amount,
                                  bool checked, const QString& description, CMonthList* pMonths, int id,
                                  CUndoTextBuilder& undo, QString& redo, bool write)
{
    // A transaction is always booked on an account; one that names none
    // (a row or command whose account no longer exists) is refused.
    if (!pDay || !pMonths || !pAccount)
        return -1;
    // A transaction written now is kept as it is stored; one loaded keeps
    // what its row holds.
    const CTransaction t = MakeDayTransaction(
        time, write ? StoredText::Cleaned(name) : name, type, pAccount, pCategory, pTargetAccount, amount, checked,
        write ? StoredText::Cleaned(description) : description, id > 0 ? id : GetMaxTransactionId() + 1);
    // Without write the row is taken to exist already, as when loading. The day, the accounts and
    // the undo and redo texts change in both cases.
    if (write)
        WriteNewTransactionRow(t, pDay->GetDate().GetPacked());
    PlaceTransaction(*pDay, t, undo, redo);
    return t.m_nId;
}

// The unnamed text parameter has no effect. The rest goes to InsertTransactionAt, with the time
// taken over as plain fields.
int CManager::InsertTransaction(CDay* pDay, const CTime& time, const QString& name, int type, CAccount* pAccount,
                                CCategory* pCategory, CAccount* pTargetAccount, double amount, const QString&,
                                bool checked, const QString& description, CMonthList* pMonths, int id, QString& undo,
                                QString& redo, bool write)
{
    CUndoTextBuilder front;
    const int placed = InsertTransactionAt(pDay, CSimpleTime(time), name, type, pAccount, pCategory, pTargetAccount,
                                           amount, checked, description, pMonths, id, front, redo, write);
    front.PrependTo(undo);
    return placed;
}

// The batch form of the insert. The row goes to the row writer and the line to the placement,
// while the undo and redo texts and the accounts are done at once. Until the placement has run,
// the day's list and count do not show the transaction.
int CManager::InsertTransaction(CTransactionRowWriter& rows, CDayPlacement& placement, CDay* pDay,
                                const CSimpleTime& time, const QString& name, int type, CAccount* pAccount,
                                CCategory* pCategory, CAccount* pTargetAccount, double amount, bool checked,
                                const QString& description, CMonthList* pMonths, int id, CUndoTextBuilder& undo,
                                QString& redo)
{
    // Unlike the single insert this one never picks an id: 0 or less is refused, so the caller has
    // to number the batch itself.
    if (!pDay || !pMonths || !pAccount || id <= 0)
        return -1;
    CTransaction t = MakeDayTransaction(time, StoredText::Cleaned(name), type, pAccount, pCategory, pTargetAccount,
                                        amount, checked, StoredText::Cleaned(description), id);
    rows.Insert(t, pDay->GetDate().GetPacked());
    NoteIdInUse(IdKind::Transaction, id);
    RecordPlaced(*pDay, t, undo, redo);
    // The prepared answers are taken over before this change is noted further down, for the same
    // reason as in NoteTransactionPlaced.
    TakePrepared();
    m_firstName.Placed(*pDay, t.m_strName);
    // The line reaches its day only when the batch places it: until then
    // no index could answer for it, so each is built again when needed.
    m_keptIndex.Invalidate();
    if (m_pReplayIndex)
        m_pReplayIndex->Invalidate();
    m_changes.Note(CModelChanges::Lines);
    // Comes last because it moves the transaction away; the row, the texts and the name above
    // still needed it.
    placement.Add(*pDay, std::move(t));
    return id;
}

// The time goes over as plain fields, not as a moment of the day's date, so
// a time that the daylight-saving change skips on that date stays as it is.
int CManager::AddTransactionToDay(CDay* pDay, const CTransaction* pTransaction, CMonthList* pMonths, QString& undo,
                                  QString& redo, bool write)
{
    // A missing day, transaction or calendar gives -1 before anything is written. A transaction
    // without an account gets the same answer from InsertTransactionAt.
    if (!pDay || !pTransaction || !pMonths)
        return -1;
    const CTransaction& t = *pTransaction;
    const CSimpleTime time(t.GetTime().GetHour(), t.GetTime().GetMinute(), 0);
    CUndoTextBuilder front;
    // The description is cut to Bounds::kMaxTextLength here, while the name is handed on at full
    // length. A positive id is kept, so the copy takes the place of the transaction it came from.
    const int placed =
        InsertTransactionAt(pDay, time, t.m_strName, t.m_nType, t.m_pAccount, t.m_pCategory, t.m_pTargetAccount,
                            t.GetAmount(), t.m_bChecked, t.m_strDescription.left(Bounds::kMaxTextLength), pMonths,
                            t.m_nId, front, redo, write);
    front.PrependTo(undo);
    return placed;
}

// Moves one transaction from a day of the old calendar to a day of the new one. An id the day does
// not hold counts as success, since there is nothing to move. False means the copy had no account
// and was refused; the old row and line are gone by then.
bool CManager::MoveIntoNewMonths(CDay& day, int id, CDay& target, CMonthList& newMonths, CUndoTextBuilder& undo,
                                 QString& redo)
{
    auto it = std::find_if(day.m_transactions.begin(), day.m_transactions.end(),
                           [id](const CTransaction& t) { return t.m_nId == id; });
    if (it == day.m_transactions.end())
        return true;
    // All fields but the rate and extraId, as the copy the move inserts.
    const CTransaction copy(&*it);
    // The old row has to go first, as the copy is inserted under the same id when that is
    // positive.
    Execute(QStringLiteral("delete from transactions where id=?"), {CNumberText::Int(id)});
    TakeTransaction(day, it, undo, redo);
    const CSimpleTime time(copy.GetTime().GetHour(), copy.GetTime().GetMinute(), 0);
    return InsertTransactionAt(&target, time, copy.m_strName, copy.m_nType, copy.m_pAccount, copy.m_pCategory,
                               copy.m_pTargetAccount, copy.GetAmount(), copy.m_bChecked, copy.m_strDescription,
                               &newMonths, copy.m_nId, undo, redo, true) != -1;
}

// Does the work of a take and a place in one go, so that the row can be replaced by a single
// statement. Undo and redo are recorded only if both texts are passed. The result is false when
// the transaction has no account: it then leaves the source day and reaches no other.
bool CManager::MovePeriodTransaction(CDay& day, int id, CDay& target, CTransactionRowWriter& rows,
                                     CUndoTextBuilder* pUndo, QString* pRedo)
{
    auto it = std::find_if(day.m_transactions.begin(), day.m_transactions.end(),
                           [id](const CTransaction& t) { return t.m_nId == id; });
    if (it == day.m_transactions.end())
        return true;
    // All fields but the rate and extraId, as the copy the move inserts.
    const CTransaction copy(&*it);
    // The copy keeps the id when it has one: its row then replaces the old
    // one in a single statement, as deleting and inserting would leave it.
    const bool keepsId = copy.m_nId > 0 && copy.m_pAccount;
    // Here the row cannot be replaced in place, because the transaction will get a new id or will
    // not be inserted at all.
    if (!keepsId)
        rows.Delete(id);
    // What TakeTransaction does.
    BookTransaction(*it, day, -1.0);
    const int sourceDate = day.GetDate().GetPacked();
    if (pUndo && pRedo) {
        // Two undo commands are recorded for one move: this one recreates the transaction on the
        // source day, the later one deletes it from the target day.
        QString& undo = pUndo->StartCommand();
        undo += QLatin1String("ct ");
        it->AppendCommandText(undo, sourceDate);
        *pRedo += QLatin1String("dt ");
        it->AppendCommandText(*pRedo, sourceDate);
    }
    // The iterator ends here; all that follows reads from the copy.
    day.m_transactions.erase(it);
    day.m_nTransactionCount -= 1;
    NoteTransactionTaken(day, id, copy.m_strName);

    // What InsertTransactionAt does with the copy.
    if (!copy.m_pAccount)
        return false;
    // The seconds are dropped, as in the other moves.
    const CSimpleTime time(copy.GetTime().GetHour(), copy.GetTime().GetMinute(), 0);
    const CTransaction t = MakeDayTransaction(
        time, copy.m_strName, copy.m_nType, copy.m_pAccount, copy.m_pCategory, copy.m_pTargetAccount, copy.GetAmount(),
        copy.m_bChecked, copy.m_strDescription, copy.m_nId > 0 ? copy.m_nId : GetMaxTransactionId() + 1);
    const int targetDate = target.GetDate().GetPacked();
    if (keepsId)
        rows.Replace(t, targetDate);
    else
        rows.Insert(t, targetDate);
    // What PlaceTransaction does.
    target.InsertInOrder(t);
    target.m_nTransactionCount += 1;
    NoteTransactionPlaced(target, t.m_nId, t.m_strName);
    if (pUndo && pRedo) {
        QString& undo = pUndo->StartCommand();
        undo += QLatin1String("dt ");
        t.AppendCommandText(undo, targetDate);
        *pRedo += QLatin1String("ct ");
        t.AppendCommandText(*pRedo, targetDate);
    }
    // Together with the -1 above this shifts the effect in time: moving an expense of 50 from the
    // 3rd to the 10th adds 50 back on the 3rd and takes 50 off on the 10th.
    BookTransaction(t, target, +1.0);
    return true;
}

// Moves a whole day without undo or redo texts. Rows and accounts are handled in a first pass over
// the old day, and the target day is filled in a second pass from the copies.
void CManager::MovePeriodDay(const CDay& day, CDay& target, CTransactionRowWriter& rows)
{
    // Each transaction as MovePeriodTransaction moves it, in the day's
    // order; the old day keeps its list, which goes with the old months.
    const int targetDate = target.GetDate().GetPacked();
    // The copies are gathered before any is placed, because the choice between appending and
    // sorting in depends on the order of all of them.
    std::vector<CTransaction> copies;
    copies.reserve(day.m_transactions.size());
    for (const CTransaction& t : day.m_transactions) {
        // A transaction without an account stays behind: its booking, its row and the target day
        // are not touched.
        if (!t.GetAccount())
            continue;
        BookTransaction(t, day, -1.0);
        copies.push_back(DayCopyOf(t));
        // The writer also gets the old transaction and its old date, so it knows both sides of the
        // replacement.
        rows.Replace(copies.back(), targetDate, t, day.GetDate().GetPacked());
        BookTransaction(copies.back(), target, +1.0);
    }
    // The new day starts empty: copies in strict order go in as they come,
    // as placing them one by one would leave them; any other day is placed
    // one by one.
    const bool inOrder =
        target.m_transactions.empty() &&
        std::adjacent_find(copies.begin(), copies.end(), [](const CTransaction& a, const CTransaction& b) {
            // Equal neighbours count as out of order too. For three copies where the second and
            // third compare as equal, the search stops at that pair, inOrder becomes false, and
            // InsertInOrder decides where they go.
            return CDay::CompareInDay(a, b) >= 0;
        }) == copies.end();
    for (CTransaction& copy : copies) {
        // Id and name are copied first, as the move below may leave the source without its text.
        const int id = copy.m_nId;
        const QString name = copy.m_strName;
        if (inOrder)
            target.m_transactions.push_back(std::move(copy));
        else
            target.InsertInOrder(copy);
        target.m_nTransactionCount += 1;
        NoteTransactionPlaced(target, id, name);
    }
}

// Places a transaction while a record is being replayed. Row, list, count, index and accounts
// change as in a normal insert, but no undo or redo text is written.
void CManager::ReplayPlaceTransaction(CDay& day, const CTransaction& t, CTransactionRowWriter& rows)
{
    rows.Insert(t, day.GetDate().GetPacked());
    // A day comes out of InsertInOrder sorted, as sorting it again leaves it.
    day.InsertInOrder(t);
    day.m_nTransactionCount += 1;
    NoteTransactionPlaced(day, t.m_nId, t.m_strName);
    BookTransaction(t, day, +1.0);
    NoteReplayedDay(day);
}

// The counterpart of ReplayPlaceTransaction. An id that the day does not hold is passed over
// without touching row or accounts.
void CManager::ReplayTakeTransaction(CDay& day, int id, CTransactionRowWriter& rows)
{
    auto it = std::find_if(day.m_transactions.begin(), day.m_transactions.end(),
                           [id](const CTransaction& t) { return t.m_nId == id; });
    if (it == day.m_transactions.end())
        return;
    BookTransaction(*it, day, -1.0);
    // An undo record deletes a transaction and creates it again right after:
    // the two rows go as one statement.
    const QString name = it->m_strName;
    // The transaction is moved into the writer, so the booking and the copy of the name have to
    // come before this line. The erase then removes the emptied line.
    rows.DeleteBeforeNext(std::move(*it), day.GetDate().GetPacked());
    day.m_transactions.erase(it);
    day.m_nTransactionCount -= 1;
    NoteTransactionTaken(day, id, name);
    NoteReplayedDay(day);
}

// Starts the background work that builds the day index and finds the first name. Its result stays
// in m_prepared until TakePrepared fetches it; without a kept calendar nothing is started.
void CManager::PrepareKeptDayIndex()
{
    if (!m_pKeptMonths)
        return;
    // The snapshots are taken here, where the months live; the thread reads
    // only the snapshots, and hands what it built over through the future.
    m_preparedMark = m_changes.Mark();
    // The mark above is set before the snapshot, so a change made after this point counts as newer
    // than the snapshot.
    m_prepared = BackgroundWork::Start([snapshots = TakeSnapshots(*m_pKeptMonths)] {
        const auto& [lines, names] = snapshots;
        CPrepared prepared;
        prepared.index.BuildFrom(lines);
        prepared.firstName = CFirstTransactionName::FindIn(names);
        return prepared;
    });
}

// Takes over what the background work built. It does nothing once the result has been fetched,
// since get leaves the future invalid; if the work is still running, get waits for it.
void CManager::TakePrepared()
{
    if (!m_prepared.valid())
        return;
    CPrepared prepared = m_prepared.get();
    // A change the record counts since the snapshot (a line placed, taken,
    // renamed or renumbered, the months replaced) may be one the prepared
    // answers do not hold.
    using Kind = CModelChanges::EKind;
    // An index that was built by other means in the meantime is kept, as it already follows the
    // changes.
    if (!m_keptIndex.IsBuilt() && !m_changes.ChangedSince(m_preparedMark, {Kind::Lines, Kind::Months}))
        m_keptIndex.Adopt(std::move(prepared.index));
    // The first name depends on one kind of change more than the index: renaming a line leaves the
    // index right but may make the prepared name wrong.
    if (!m_changes.ChangedSince(m_preparedMark, {Kind::Lines, Kind::Months, Kind::LineNames}))
        m_firstName.Adopt(std::move(prepared.firstName));
}

// Tells the first name, the change record and the indexes that a line has arrived. The callers
// insert the line first, so the day already holds it.
void CManager::NoteTransactionPlaced(CDay& day, int id, const QString& name)
{
    // Has to come before Note. Counted first, this very change would make the prepared answers
    // look outdated; taken over first, they are brought up to date by the calls below.
    TakePrepared();
    m_firstName.Placed(day, name);
    m_changes.Note(CModelChanges::Lines);
    m_keptIndex.Added(id, &day);
    // The replay index may be the kept index itself; without the comparison the line would then be
    // added to it twice.
    if (m_pReplayIndex && m_pReplayIndex != &m_keptIndex)
        m_pReplayIndex->Added(id, &day);
}

// The mirror of NoteTransactionPlaced, called after the line has been erased. That is why id and
// name come in as values rather than through a transaction.
void CManager::NoteTransactionTaken(CDay& day, int id, const QString& name)
{
    TakePrepared();
    m_firstName.Taken(day, name);
    m_changes.Note(CModelChanges::Lines);
    m_keptIndex.Removed(id, &day);
    if (m_pReplayIndex && m_pReplayIndex != &m_keptIndex)
        m_pReplayIndex->Removed(id, &day);
}

// Records a changed id, not a changed name, so the first name is left alone and only the indexes
// have to follow.
void CManager::NoteTransactionRenamed(CDay& day, int from, int to)
{
    TakePrepared();
    m_changes.Note(CModelChanges::Lines);
    m_keptIndex.Renamed(from, to, &day);
    if (m_pReplayIndex && m_pReplayIndex != &m_keptIndex)
        m_pReplayIndex->Renamed(from, to, &day);
}

// Widens the range of dates that the replay has touched; it never narrows it. Replaying on the
// 5th, the 20th and the 12th leaves the 5th and the 20th as its ends. This relies on packed dates
// growing with the calendar.
void CManager::NoteReplayedDay(const CDay& day)
{
    const qint32 date = day.GetDate().GetPacked();
    m_replayReach.nFirstDate = std::min(m_replayReach.nFirstDate, date);
    m_replayReach.nLastDate = std::max(m_replayReach.nLastDate, date);
}

// Notes where a transaction stands, with its time cut to the minute. The stamp keeps a pointer to
// the transaction, so that pointer is usable only as long as the line stays in its list.
void CManager::AddTransactionStamp(CTransactionStampList& stamps, CTransaction* pTransaction, const CSimpleDate& date)
{
    if (!pTransaction)
        return;
    CTransactionStamp stamp;
    stamp.m_nTransactionId = pTransaction->m_nId;
    stamp.m_pTransaction = pTransaction;
    stamp.m_date = date;
    stamp.m_time = CSimpleTime(pTransaction->GetTime().GetHour(), pTransaction->GetTime().GetMinute(), 0);
    stamps.push_back(stamp);
}

// ---------------------------------------------------------------- deleting

void CManager::DeleteTransaction(CDay* pDay, int id, QString& undo, QString& redo)
{
    // The row is deleted only if the day really holds the id. A wrong day therefore changes
    // neither the database nor the memory.
    if (!pDay)
        return;
    auto it = std::find_if(pDay->m_transactions.begin(), pDay->m_transactions.end(),
                           [id](const CTransaction& t) { return t.m_nId == id; });
    if (it == pDay->m_transactions.end())
        return;
    Execute(QStringLiteral("delete from transactions where id=?"), {CNumberText::Int(id)});
    TakeTransaction(*pDay, it, undo, redo);
}

// All rows go in one batch first; the days change only once it has
// succeeded, front first, as deleting one transaction after the other would.
void CManager::DeleteDaysTransactions(const std::vector<CDay*>& days, QString& undo, QString& redo)
{
    CUndoTextBuilder front;
    DeleteDaysTransactions(days, front, redo);
    front.PrependTo(undo);
}

void CManager::DeleteDaysTransactions(const std::vector<CDay*>& days, CUndoTextBuilder& undo, QString& redo)
{
    // Only reads the lists, as they still supply the ids for the statements.
    RunInTransaction([&] {
        for (const CDay* day : days)
            for (const CTransaction& t : day->m_transactions)
                Execute(QStringLiteral("delete from transactions where id=?"), {CNumberText::Int(t.m_nId)});
    });
    // Starts again from begin each time, because the erase ends the iterator. For a day with A and
    // B the redo deletes A and then B, while the undo creates B and then A.
    for (CDay* day : days)
        while (!day->m_transactions.empty())
            TakeTransaction(*day, day->m_transactions.begin(), undo, redo);
}

// A missing or empty day returns early, so no batch is run for it.
void CManager::DeleteDayTransactions(CDay* pDay, QString& undo, QString& redo)
{
    if (!pDay || pDay->m_transactions.empty())
        return;
    DeleteDaysTransactions({pDay}, undo, redo);
}

// An id that is in no day changes nothing.
void CManager::DeleteTransactionById(CMonthList& months, int id, QString& undo, QString& redo)
{
    if (CDay* day = FindDayOfTransaction(months, id))
        DeleteTransaction(day, id, undo, redo);
}

// A month is outside the period when its year and month lie before the
// start's or after the finish's. Comparing the month's first midnight with
// the start instead would drop the whole first month of a period that
// begins after the 1st, although that month stays in the period.
void CManager::DeleteTransactionsOutsidePeriod(CMonthList& months, const CProject& project, QString& undo,
                                               QString& redo)
{
    CUndoTextBuilder front;
    DeleteTransactionsOutsidePeriod(months, project, front, redo);
    front.PrependTo(undo);
}

void CManager::DeleteTransactionsOutsidePeriod(CMonthList& months, const CProject& project, CUndoTextBuilder& undo,
                                               QString& redo)
{
    // Numbers the months in one unbroken row across the years: December 2023 is 2023 * 12 + 12 =
    // 24288 and January 2024 is 2024 * 12 + 1 = 24289. Plain comparisons are then enough.
    const int start = project.m_start.GetYear() * 12 + project.m_start.GetMonth();
    const int finish = project.m_finish.GetYear() * 12 + project.m_finish.GetMonth();
    std::vector<CDay*> days;
    for (CMonth& month : months) {
        const int index = month.m_nYear * 12 + month.m_nMonth;
        // Both end months stay whole: with a start on 15 March, transactions from 1 to 14 March
        // are kept as well.
        if (index >= start && index <= finish)
            continue;
        for (CDay& day : month.m_days)
            if (!day.m_transactions.empty())
                days.push_back(&day);
    }
    // The batch runs even when nothing is deleted, so a caller's batch sees
    // the same statements either way.
    DeleteDaysTransactions(days, undo, redo);
}

// ---------------------------------------------------------------- moving

void CManager::MoveTransaction(CTransaction* pTransaction, CMonthList&, CDay* pSource, CDay* pTarget,
                               CBudgetErrorList& found, CBudgetErrorList& acknowledged, QString& undo, QString& redo)
{
    // Moving to the same day is a no-op, so it leaves no undo command behind.
    if (!pTransaction || !pSource || !pTarget || pSource == pTarget)
        return;
    const int keptId = pTransaction->m_nId;
    auto it = std::find_if(pSource->m_transactions.begin(), pSource->m_transactions.end(),
                           [keptId](const CTransaction& t) { return t.m_nId == keptId; });
    // Without an account the copy could not be inserted again: such a
    // transaction is left where it is rather than lost.
    if (it == pSource->m_transactions.end() || !it->m_pAccount)
        return;
    // A full copy, since the original is erased from the source day before the new line is placed.
    const CTransaction copy = *it;
    // The overrun records are looked up by id now and corrected at the end, once the new line has
    // an address.
    CBudgetError* foundError = FindOverrun(found, keptId);
    CBudgetError* acknowledgedError = FindOverrun(acknowledged, keptId);

    // The new record as AddTransactionToDay builds it.
    CTransaction moved;
    moved.m_bChecked = copy.m_bChecked;
    moved.SetTime(copy.GetTime().GetHour(), copy.GetTime().GetMinute(), 0);
    moved.m_nParentId = -1;
    moved.m_nExtraId = -1;
    moved.m_nType = copy.m_nType;
    moved.SetTargetAccount(copy.m_nType == CTransaction::Transfer ? copy.m_pTargetAccount : nullptr);
    moved.SetAccount(copy.m_pAccount);
    moved.m_pCategory = copy.m_pCategory;
    // The id is read from the original, so a transaction that has a category id but no category
    // pointer keeps its id.
    moved.m_nCategoryId = copy.GetCategoryId();
    moved.m_strDescription = copy.m_strDescription;
    moved.m_strName = copy.m_strName;
    moved.SetAmount(copy.GetAmount());

    // Both rows change in one batch, so the move is all or nothing.
    RunInTransaction([&] {
        Execute(QStringLiteral("delete from transactions where id=?"), {CNumberText::Int(keptId)});
        // A transaction whose id is 0 or less is first inserted under a free id and its row is
        // then changed back. With id -5 and a highest id of 41 the row is written as 42 and
        // updated to -5.
        moved.m_nId = keptId > 0 ? keptId : GetMaxTransactionId() + 1;
        WriteNewTransactionRow(moved, pTarget->GetDate().GetPacked());
        if (moved.m_nId != keptId)
            Execute(QStringLiteral("update transactions set id=? where id=?"),
                    {CNumberText::Int(keptId), CNumberText::Int(moved.m_nId)});
    });

    // The memory follows only after the batch, so the day lists are not altered while the rows are
    // being written.
    TakeTransaction(*pSource, it, undo, redo);
    PlaceTransaction(*pTarget, moved, undo, redo);
    // The day holds its own copy of the transaction, so its address has to be looked up there.
    CTransaction* placed = pTarget->FindTransaction(moved.m_nId);
    if (placed) {
        // Gives the line the same id that the batch left on the row. For a positive id the value
        // does not change.
        placed->m_nId = keptId;
        NoteTransactionRenamed(*pTarget, moved.m_nId, keptId);
    }
    // Both records still point at the erased line and the old day. Without this step they would
    // keep a dangling pointer to the transaction.
    for (CBudgetError* error : {foundError, acknowledgedError}) {
        if (!error)
            continue;
        error->m_pTransaction = placed;
        error->m_pDay = pTarget;
    }
}

// The common end of the dated moves: a date the calendar does not hold leaves the transaction
// where it is.
void CManager::MoveToFoundDay(CTransaction* pTransaction, CMonthList& months, CDay* pSource, const CSimpleDate& target,
                              CBudgetErrorList& found, CBudgetErrorList& acknowledged, QString& undo, QString& redo)
{
    if (CDay* day = FindDay(target, months))
        MoveTransaction(pTransaction, months, pSource, day, found, acknowledged, undo, redo);
}

// Finds the source day by the transaction's id, for callers that do not know which day holds it.
void CManager::MoveTransactionToDate(CTransaction* pTransaction, CMonthList& months, const CTime& date,
                                     CBudgetErrorList& found, CBudgetErrorList& acknowledged, QString& undo,
                                     QString& redo)
{
    if (!pTransaction)
        return;
    if (CDay* source = FindDayOfTransaction(months, pTransaction->m_nId))
        MoveToFoundDay(pTransaction, months, source, CSimpleDate(date), found, acknowledged, undo, redo);
}

// Saves the search for the source day when the caller already knows it, but checks that claim
// before using it.
void CManager::MoveTransactionFromDay(CTransaction* pTransaction, CDay* pSource, CMonthList& months, const CTime& date,
                                      CBudgetErrorList& found, CBudgetErrorList& acknowledged, QString& undo,
                                      QString& redo)
{
    if (!pTransaction)
        return;
    // Compares addresses, not ids: the day must hold this very object. A missing or wrong day
    // falls back to the search by id.
    const bool holds = pSource && std::any_of(pSource->m_transactions.begin(), pSource->m_transactions.end(),
                                              [pTransaction](const CTransaction& t) { return &t == pTransaction; });
    if (!holds)
        return MoveTransactionToDate(pTransaction, months, date, found, acknowledged, undo, redo);
    MoveToFoundDay(pTransaction, months, pSource, CSimpleDate(date), found, acknowledged, undo, redo);
}

// Counted in calendar days: the same result as stepping one day at a time,
// without a loop as long as the number of days.
void CManager::MoveTransactionByPeriod(CTransaction* pTransaction, CMonthList& months, int days, bool forward,
                                       CBudgetErrorList& found, CBudgetErrorList& acknowledged, QString& undo,
                                       QString& redo)
{
    if (!pTransaction)
        return;
    CDay* source = FindDayOfTransaction(months, pTransaction->m_nId);
    // Zero or negative counts do nothing; the direction comes from forward alone.
    if (!source || days <= 0)
        return;
    // Three days forward from 30 January gives 2 February, and two days back from 1 March 2024
    // gives 28 February.
    const QDate date = ToQDate(source->GetDate()).addDays(forward ? qint64(days) : -qint64(days));
    if (!date.isValid())
        return;
    MoveToFoundDay(pTransaction, months, source, FromQDate(date), found, acknowledged, undo, redo);
}

// Moves to the next such weekday after the current day, with weekdays numbered from Sunday as 1 to
// Saturday as 7. A number outside that range finds no day and moves nothing.
void CManager::MoveTransactionToWeekday(CTransaction* pTransaction, CMonthList& months, int weekday,
                                        CBudgetErrorList& found, CBudgetErrorList& acknowledged, QString& undo,
                                        QString& redo)
{
    if (!pTransaction)
        return;
    CDay* source = FindDayOfTransaction(months, pTransaction->m_nId);
    if (!source)
        return;
    QDate date = ToQDate(source->GetDate());
    // The first day tried is tomorrow, so a transaction on a Monday that is sent to Monday moves a
    // full week. Seven steps meet each weekday once.
    for (int step = 1; step <= 7 && date.isValid(); ++step) {
        date = date.addDays(1);
        if (Weekday(date) == weekday) {
            MoveToFoundDay(pTransaction, months, source, FromQDate(date), found, acknowledged, undo, redo);
            return;
        }
    }
}

// Without settings no day can be told to be a day off, so nothing moves.
// The search ends after a year, so settings that make every day a day off
// (or none) cannot keep it running.
void CManager::MoveTransactionToWorkday(CTransaction* pTransaction, CMonthList& months, bool dayOff,
                                        CBudgetErrorList& found, CBudgetErrorList& acknowledged, QString& undo,
                                        QString& redo)
{
    if (!pTransaction || !m_pUtilFuncs || !m_pUtilFuncs->m_pSettings)
        return;
    CDay* source = FindDayOfTransaction(months, pTransaction->m_nId);
    if (!source)
        return;
    // The flag dayOff chooses what is looked for: false finds the next workday, true the next day
    // off.
    const CSettings& settings = *m_pUtilFuncs->m_pSettings;
    const CSimpleDate& from = source->GetDate();
    // Noon leaves room on both sides, so a clock change of an hour cannot carry the moment onto a
    // neighbouring date.
    CTime date(from.GetYear(), from.GetMonth(), from.GetDay(), 12, 0, 0);
    for (int step = 1; step <= MaxWorkdaySteps; ++step) {
        date = m_pUtilFuncs->GetNextDay(date);
        if (settings.IsDayOff(date) == dayOff) {
            // The first fitting day ends the search even if the calendar does not hold it; the
            // transaction then stays where it is.
            MoveToFoundDay(pTransaction, months, source, CSimpleDate(date), found, acknowledged, undo, redo);
            return;
        }
    }
}

// ---------------------------------------------------------------- overruns

void CManager::SetBudgetError(int transactionId, bool acknowledge, CBudgetErrorList& found,
                              CBudgetErrorList& acknowledged, QString& undo, QString& redo)
{
    // Acknowledging moves the record from the found list to the acknowledged one, and withdrawing
    // moves it back. If the source list lacks the id, nothing happens, so asking twice writes
    // neither a second row nor a second command.
    CBudgetErrorList& from = acknowledge ? found : acknowledged;
    CBudgetErrorList& to = acknowledge ? acknowledged : found;
    auto it = std::find_if(from.begin(), from.end(),
                           [transactionId](const CBudgetError& e) { return e.m_nTransactionId == transactionId; });
    if (it == from.end())
        return;
    // The id of the live transaction goes before the one noted in the record, which serves when
    // there is no transaction to ask.
    const int id = it->m_pTransaction ? it->m_pTransaction->m_nId : it->m_nTransactionId;
    // The errors table gains a row on acknowledging and loses it on withdrawal, so the limit and
    // amount are stored only in the first case.
    if (acknowledge)
        Execute(QStringLiteral("insert into errors (id, categoryLimit, categoryAmount) values (?, ?, ?)"),
                {CNumberText::Int(id), CNumberText::Amount(it->m_dCategoryLimit),
                 CNumberText::Amount(it->m_dCategoryAmount)});
    else
        Execute(QStringLiteral("delete from errors where id = ?"), {CNumberText::Int(id)});

    if (it->m_pDay)
        it->m_pDay->m_nHasOverrun = acknowledge ? 1 : 0;
    it->m_nAcknowledged = acknowledge ? 1 : 0;
    // The flag is set before the copy so that the record arrives with its new state, and the erase
    // waits until the copy is made.
    to.push_back(*it);
    from.erase(it);
    m_changes.Note(CModelChanges::Overruns);

    const QString idText = QString::fromLatin1(CNumberText::Int(transactionId));
    // Acknowledging transaction 17 puts "sg 17::N;" in front of the undo and "sg 17::Y;" at the
    // end of the redo; withdrawing swaps the two letters.
    undo.prepend(QStringLiteral("sg ") + idText + (acknowledge ? QStringLiteral("::N;") : QStringLiteral("::Y;")));
    redo.append(QStringLiteral("sg ") + idText + (acknowledge ? QStringLiteral("::Y;") : QStringLiteral("::N;")));
}

// Looks among the new overruns first and then among the acknowledged ones. The result points into
// the calculator's own list; null means there is no calculator or neither list has the id.
CBudgetError* CManager::FindBudgetErrorInCalculator(CProjectCalculator* pCalculator, int transactionId)
{
    if (!pCalculator)
        return nullptr;
    if (CBudgetError* error = FindOverrun(pCalculator->m_newOverruns, transactionId))
        return error;
    return FindOverrun(pCalculator->m_acknowledgedOverruns, transactionId);
}
