#include "model/CChangedDays.h"

#include "model/CManager.h"
#include "model/SQLite3Exception.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

// The days the triggers of one connection saw while a watch lived. The
// connection's function owns one reference and the manager another, so
// neither outlives what it reads; pConnection goes back to null when the
// connection ends, and a manager whose connection is another one (opened
// again, handed over) makes the function and the triggers afresh.
struct CDayWatchRecord
{
    sqlite3* pConnection = nullptr;
    // The triggers were made (a rollback of the transaction they were made
    // in takes them back; the watch's result finds that and clears it).
    bool bTriggersMade = false;
    bool bWatching = false;
    // A day that is no whole number was written: no range holds it.
    bool bUnsure = false;
    qint64 nFirst = std::numeric_limits<qint64>::max();
    qint64 nLast = std::numeric_limits<qint64>::min();
    qint64 nMarks = 0;

    void Start()
    {
        bWatching = true;
        bUnsure = false;
        nFirst = std::numeric_limits<qint64>::max();
        nLast = std::numeric_limits<qint64>::min();
    }
    void Note(sqlite3_value* pDay)
    {
        const int type = sqlite3_value_numeric_type(pDay);
        if (type == SQLITE_NULL)
            return;
        if (type != SQLITE_INTEGER) {
            bUnsure = true;
            return;
        }
        const qint64 day = sqlite3_value_int64(pDay);
        nFirst = std::min(nFirst, day);
        nLast = std::max(nLast, day);
    }
};

namespace {

const char s_noteFunction[] = "ct_changed_day";

// The triggers call it with the days of each row they see: one for an
// insert or a delete, the old and the new day for an update.
void NoteDays(sqlite3_context* pContext, int count, sqlite3_value** pValues)
{
    CDayWatchRecord& record = **static_cast<std::shared_ptr<CDayWatchRecord>*>(sqlite3_user_data(pContext));
    if (!record.bWatching)
        return;
    for (int i = 0; i < count; ++i)
        record.Note(pValues[i]);
}

void ForgetRecord(void* pRecord)
{
    auto* pHeld = static_cast<std::shared_ptr<CDayWatchRecord>*>(pRecord);
    (*pHeld)->pConnection = nullptr;
    (*pHeld)->bTriggersMade = false;
    delete pHeld;
}

// In the connection's temp schema: a copy of the project database (the
// save) never holds them, and no other connection needs the function. The
// triggers name the table qualified; their bodies only call the function.
const char* const s_triggerStatements[] = {
    "create temp table if not exists ctDayWatchMarks (n integer)",
    "create temp trigger if not exists ctChangedDaysInsert after insert on main.transactions begin "
    "select ct_changed_day(new.startDate); end",
    "create temp trigger if not exists ctChangedDaysDelete after delete on main.transactions begin "
    "select ct_changed_day(old.startDate); end",
    // Any statement that sets one of these columns counts, whether or not
    // the stored value differs: a row's text may round away a change that
    // the line in memory holds.
    "create temp trigger if not exists ctChangedDaysUpdate after update of amount, type, accountId, "
    "targetAccountId, categoryId, startDate, startTime, id on main.transactions begin "
    "select ct_changed_day(old.startDate, new.startDate); end",
};

const char* const s_dropStatements[] = {
    "drop trigger if exists temp.ctChangedDaysInsert",
    "drop trigger if exists temp.ctChangedDaysDelete",
    "drop trigger if exists temp.ctChangedDaysUpdate",
};

// The function on this connection and the triggers that call it, made
// when missing; the record they write to, or null when they could not be
// made (then no watch can vouch for its days).
std::shared_ptr<CDayWatchRecord> RecordOf(CManager& manager)
{
    SQLite3DB& db = manager.GetDatabase();
    std::shared_ptr<CDayWatchRecord>& record = manager.DayWatchRecord();
    if (!record || record->pConnection != db.Handle()) {
        record.reset();
        auto made = std::make_shared<CDayWatchRecord>();
        // Not deterministic: it is called for what it notes. Triggers call
        // it, so it is not marked for top-level statements only; a file's
        // own trigger that called it would only add days to calculate.
        const int rc = sqlite3_create_function_v2(db.Handle(), s_noteFunction, -1, SQLITE_UTF8,
                                                  new std::shared_ptr<CDayWatchRecord>(made), NoteDays, nullptr,
                                                  nullptr, ForgetRecord);
        // A failed registration has let go of its reference already.
        if (rc != SQLITE_OK)
            return nullptr;
        made->pConnection = db.Handle();
        record = made;
    }
    if (!record->bTriggersMade) {
        try {
            for (const char* sql : s_triggerStatements)
                db.Execute(sql);
        } catch (const SQLite3Exception&) {
            return nullptr;
        }
        record->bTriggersMade = true;
    }
    return record;
}

// A 64-bit mix of the values in order (the finaliser of SplitMix64 over a
// running sum).
class CMixer
{
public:
    void Add(quint64 value) { m_nState = Mix(m_nState ^ value) + 0x9e3779b97f4a7c15ULL; }
    void Add(double value)
    {
        quint64 bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        Add(bits);
    }
    void Add(const void* pointer) { Add(quint64(reinterpret_cast<quintptr>(pointer))); }
    quint64 Result() const { return Mix(m_nState); }

private:
    static quint64 Mix(quint64 z)
    {
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    quint64 m_nState = 0;
};

int IntField(const SQLite3Table& table, int column)
{
    const char* text = table.FieldText(column);
    return text ? std::atoi(text) : 0;
}

} // namespace

CChangedDays::CChangedDays(CManager& manager, const CMonthList& months, const CAccountList& accounts)
    : m_manager(manager), m_nAccounts(OfAccounts(accounts)), m_nMonths(OfMonths(months)),
      m_mark(manager.Changes().Mark())
{
    // Only the outermost watch of this database records (an inner one says
    // nothing of single days): the record is the connection's.
    if (!m_manager.BeginDayWatch() || !m_manager.GetDatabase().IsOpen())
        return;
    std::shared_ptr<CDayWatchRecord> record = RecordOf(m_manager);
    if (!record)
        return;
    if (m_manager.IsTransactionOpen()) {
        try {
            const qint64 mark = ++record->nMarks;
            m_manager.GetDatabase().Execute("insert into temp.ctDayWatchMarks values (?)", {QByteArray::number(mark)});
            m_nMark = mark;
        } catch (const SQLite3Exception&) {
            // Without the mark every day counts as changed; the mark's table
            // may have gone with a rollback of the transaction that made it.
            record->bTriggersMade = false;
            return;
        }
    }
    record->Start();
    m_pRecord = std::move(record);
}

CChangedDays::~CChangedDays()
{
    m_manager.EndDayWatch();
    if (m_pRecord)
        EndWatch();
}

void CChangedDays::EndWatch()
{
    m_pRecord->bWatching = false;
    if (m_nMark == 0 || m_pRecord->pConnection != m_manager.GetDatabase().Handle())
        return;
    try {
        m_manager.GetDatabase().Execute("delete from temp.ctDayWatchMarks where n = ?", {QByteArray::number(m_nMark)});
    } catch (const SQLite3Exception&) {
        // The connection is closing or broken; its temp schema goes with it.
    }
}

CChangedDays::CChange CChangedDays::Result(const CMonthList& months, const CAccountList& accounts) const
{
    CChange change;
    if (!m_pRecord || m_pRecord->pConnection != m_manager.GetDatabase().Handle() || m_pRecord->bUnsure ||
        m_manager.Changes().ChangedSince(
            m_mark, {CModelChanges::LinesTakenBack, CModelChanges::Months, CModelChanges::Accounts}) ||
        OfAccounts(accounts) != m_nAccounts || OfMonths(months) != m_nMonths)
        return change;
    try {
        // A rollback may have taken back the triggers (made in a transaction
        // it ended) and with them the record of every edit since, or the
        // mark of the transaction the watch began in, with rows the watch
        // never saw written.
        SQLite3Table state = m_manager.GetDatabase().QueryTable(
            "select (select count(*) from sqlite_temp_master where type = 'trigger' and name in "
            "('ctChangedDaysInsert', 'ctChangedDaysDelete', 'ctChangedDaysUpdate')), "
            "(select count(*) from temp.ctDayWatchMarks where n = ?)",
            {QByteArray::number(m_nMark)});
        if (state.RowCount() != 1)
            return change;
        state.SelectRow(0);
        if (IntField(state, 0) != 3) {
            m_pRecord->bTriggersMade = false;
            return change;
        }
        if (m_nMark != 0 && IntField(state, 1) != 1)
            return change;
    } catch (const SQLite3Exception&) {
        m_pRecord->bTriggersMade = false;
        return change;
    }
    if (m_pRecord->nFirst <= m_pRecord->nLast) {
        if (m_pRecord->nFirst < std::numeric_limits<qint32>::min() ||
            m_pRecord->nLast > std::numeric_limits<qint32>::max())
            return change;
        change.nFirstDate = qint32(m_pRecord->nFirst);
        change.nLastDate = qint32(m_pRecord->nLast);
    }
    change.bComparable = true;
    return change;
}

void CChangedDays::LetGoOfTriggers(CManager& manager)
{
    SQLite3DB& db = manager.GetDatabase();
    const std::shared_ptr<CDayWatchRecord>& record = manager.DayWatchRecord();
    if (!record || record->pConnection != db.Handle() || record->bWatching || !record->bTriggersMade ||
        manager.IsTransactionOpen())
        return;
    // Made again by the next watch whatever of them is left.
    record->bTriggersMade = false;
    try {
        for (const char* sql : s_dropStatements)
            db.Execute(sql);
    } catch (const SQLite3Exception&) {
        // A trigger left in place costs only its calls.
    }
}

void CChangedDays::NoteLinesTakenBack(CManager& manager)
{
    manager.NoteChange(CModelChanges::LinesTakenBack);
}

quint64 CChangedDays::OfAccounts(const CAccountList& accounts)
{
    CMixer mixer;
    for (const CAccount& account : accounts) {
        mixer.Add(&account);
        mixer.Add(quint64(quint32(account.m_nId)));
        mixer.Add(account.m_dOpeningBalance);
        mixer.Add(quint64(quint32(account.GetCurrencyCode())));
    }
    return mixer.Result();
}

quint64 CChangedDays::OfMonths(const CMonthList& months)
{
    CMixer mixer;
    for (const CMonth& month : months) {
        mixer.Add(&month);
        mixer.Add(quint64(quint32(month.m_nYear * 12 + month.m_nMonth)));
        mixer.Add(quint64(month.m_days.size()));
    }
    return mixer.Result();
}
