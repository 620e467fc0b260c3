#include "model/CChangedDays.h"

#include "model/CManager.h"
#include "model/SQLite3Exception.h"

#include <cstdlib>
#include <cstring>

namespace {

// The temporary table and its triggers live in the connection's temp
// schema: a copy of the project database (the save) never holds them. A
// trigger's statements name the table unqualified; the temp schema is
// searched first.
const char* const s_watchStatements[] = {
    "create temp table if not exists changedDays (day int)",
    "delete from temp.changedDays",
    "create temp trigger if not exists changedDaysInsert after insert on main.transactions begin "
    "insert into changedDays values (new.startDate); end",
    "create temp trigger if not exists changedDaysDelete after delete on main.transactions begin "
    "insert into changedDays values (old.startDate); end",
    // Any statement that sets one of these columns counts, whether or not
    // the stored value differs: a row's text may round away a change that
    // the line in memory holds.
    // A row that keeps its day records it once: most updates (an amount, an
    // approval) leave the day, and each insert costs a good part of the row's own update.
    "create temp trigger if not exists changedDaysUpdate after update of amount, type, accountId, targetAccountId, "
    "categoryId, startDate, startTime, id on main.transactions when old.startDate is new.startDate begin "
    "insert into changedDays values (new.startDate); end",
    "create temp trigger if not exists changedDaysMove after update of amount, type, accountId, targetAccountId, "
    "categoryId, startDate, startTime, id on main.transactions when old.startDate is not new.startDate begin "
    "insert into changedDays values (old.startDate); insert into changedDays values (new.startDate); end",
};
const char* const s_endStatements[] = {
    "drop trigger if exists temp.changedDaysInsert",
    "drop trigger if exists temp.changedDaysDelete",
    "drop trigger if exists temp.changedDaysUpdate",
    "drop trigger if exists temp.changedDaysMove",
    "delete from temp.changedDays",
};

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
    // An inner watch would end the outer one's triggers, so only the
    // outermost of this database watches (an inner one says nothing of
    // single days).
    if (!m_manager.BeginDayWatch() || !m_manager.GetDatabase().IsOpen())
        return;
    try {
        for (const char* sql : s_watchStatements)
            m_manager.GetDatabase().Execute(sql);
        m_bWatching = true;
    } catch (const SQLite3Exception&) {
        // Without the watch every day counts as changed.
        EndWatch();
    }
}

CChangedDays::~CChangedDays()
{
    m_manager.EndDayWatch();
    if (m_bWatching)
        EndWatch();
}

void CChangedDays::EndWatch()
{
    try {
        for (const char* sql : s_endStatements)
            m_manager.GetDatabase().Execute(sql);
    } catch (const SQLite3Exception&) {
        // The connection is closing or broken; its temp schema goes with it.
    }
}

CChangedDays::CChange CChangedDays::Result(const CMonthList& months, const CAccountList& accounts) const
{
    CChange change;
    if (!m_bWatching ||
        m_manager.Changes().ChangedSince(
            m_mark, {CModelChanges::LinesTakenBack, CModelChanges::Months, CModelChanges::Accounts}) ||
        OfAccounts(accounts) != m_nAccounts || OfMonths(months) != m_nMonths)
        return change;
    try {
        // A rollback may have taken back the triggers the watch made, and
        // with them the record of every edit since.
        SQLite3Table days = m_manager.GetDatabase().QueryTable(
            "select count(*), min(day), max(day), (select count(*) from sqlite_temp_master where type = 'trigger' "
            "and name in ('changedDaysInsert', 'changedDaysDelete', 'changedDaysUpdate', 'changedDaysMove')) "
            "from temp.changedDays");
        if (days.RowCount() != 1)
            return change;
        days.SelectRow(0);
        if (IntField(days, 3) != 4)
            return change;
        if (IntField(days, 0) > 0) {
            change.nFirstDate = IntField(days, 1);
            change.nLastDate = IntField(days, 2);
        }
    } catch (const SQLite3Exception&) {
        return CChange();
    }
    change.bComparable = true;
    return change;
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
