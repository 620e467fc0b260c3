#include "model/CTransactionDayIndex.h"

#include <algorithm>

CDay* CTransactionDayIndex::FindByWalking(CMonthList& months, int id)
{
    for (CMonth& month : months)
        for (CDay& day : month.m_days) {
            ++s_nDaysWalked;
            if (day.FindTransaction(id))
                return &day;
        }
    return nullptr;
}

void CTransactionDayIndex::Build(CMonthList& months)
{
    ++s_nBuilds;
    Clear();
    qsizetype count = 0;
    size_t days = 0;
    for (const CMonth& month : months) {
        days += month.m_days.size();
        for (const CDay& day : month.m_days)
            count += qsizetype(day.m_transactions.size());
    }
    m_knownDays.reserve(days);
    m_dayOrder.reserve(days);
    m_dense.reserve(size_t(count) + 1);
    m_nCount = count;
    for (CMonth& month : months)
        for (CDay& day : month.m_days) {
            ++s_nDaysWalked;
            m_knownDays.insert(&day);
            m_dayOrder.push_back(&day);
            for (const CTransaction& t : day.m_transactions)
                Place(t.m_nId, &day);
        }
    m_bBuilt = true;
}

void CTransactionDayIndex::Place(int id, CDay* pDay)
{
    CDay*& entry = Entry(id);
    if (entry)
        m_shared.insert(id);
    else
        entry = pDay;
}

void CTransactionDayIndex::BuildFrom(const CSnapshot& snapshot)
{
    Clear();
    m_knownDays.reserve(snapshot.days.size());
    m_knownDays.insert(snapshot.days.begin(), snapshot.days.end());
    m_dayOrder = snapshot.days;
    m_dense.reserve(snapshot.lines.size() + 1);
    m_nCount = qsizetype(snapshot.lines.size());
    for (const auto& [id, pDay] : snapshot.lines)
        Place(id, pDay);
    m_bBuilt = true;
}

void CTransactionDayIndex::Adopt(CTransactionDayIndex&& built)
{
    *this = std::move(built);
}

CDay*& CTransactionDayIndex::Entry(int id)
{
    // Room for ids up to a few times the count of transactions: deleted
    // lines leave gaps, and new ones take the next ids.
    // An id once put in the hash table stays there.
    const qint64 limit = 4 * qint64(m_nCount) + 4096;
    if (id < 0 || id >= limit)
        return m_days[id];
    if (!m_days.empty())
        if (const auto it = m_days.find(id); it != m_days.end())
            return it->second;
    if (size_t(id) >= m_dense.size())
        m_dense.resize(std::max(size_t(id) + 1, m_dense.size() + m_dense.size() / 2), nullptr);
    return m_dense[size_t(id)];
}

CDay* const* CTransactionDayIndex::FindEntry(int id) const
{
    if (id >= 0 && size_t(id) < m_dense.size() && m_dense[size_t(id)])
        return &m_dense[size_t(id)];
    if (m_days.empty())
        return nullptr;
    const auto it = m_days.find(id);
    return it != m_days.end() ? &it->second : nullptr;
}

void CTransactionDayIndex::EraseEntry(int id)
{
    if (id >= 0 && size_t(id) < m_dense.size())
        m_dense[size_t(id)] = nullptr;
    m_days.erase(id);
}

CDay* CTransactionDayIndex::Find(CMonthList& months, int id)
{
    // A record of a few commands (an edit of one line, a drag) looks up a
    // few ids: walking the days for each costs less than building the
    // index over every transaction of the project.
    if (!m_bBuilt && m_nWalks < kWalksBeforeBuild) {
        ++m_nWalks;
        return FindByWalking(months, id);
    }
    if (!m_bBuilt)
        Build(months);
    if (m_shared.count(id))
        return FindByWalking(months, id);
    CDay* const* entry = FindEntry(id);
    if (!entry)
        return nullptr;
    // A day that no longer holds the line means a change went unreported:
    // the index is built again rather than send an edit to the wrong line.
    if (!(*entry)->FindTransaction(id)) {
        Build(months);
        if (m_shared.count(id))
            return FindByWalking(months, id);
        entry = FindEntry(id);
        if (!entry)
            return nullptr;
    }
    return *entry;
}

void CTransactionDayIndex::StartCommands(QStringView commands)
{
    m_nWalks = 0;
    ExpectCommands(commands);
}

void CTransactionDayIndex::ExpectCommands(QStringView commands)
{
    // A create looks nothing up. Only as far as the count matters: a
    // period change's text is long.
    int lookUps = 0;
    for (const QStringView command : commands.tokenize(u';', Qt::SkipEmptyParts))
        if (!command.startsWith(u"ct") && ++lookUps > kWalksBeforeBuild) {
            m_nWalks = kWalksBeforeBuild;
            return;
        }
}

void CTransactionDayIndex::Added(int id, CDay* pDay)
{
    if (!m_bBuilt)
        return;
    if (!pDay || !m_knownDays.count(pDay)) {
        Invalidate();
        return;
    }
    ++m_nCount;
    CDay*& entry = Entry(id);
    if (entry)
        m_shared.insert(id);
    else
        entry = pDay;
}

void CTransactionDayIndex::Removed(int id, CDay* pDay)
{
    if (!m_bBuilt)
        return;
    if (!pDay || !m_knownDays.count(pDay)) {
        Invalidate();
        return;
    }
    --m_nCount;
    if (m_shared.count(id) || pDay->FindTransaction(id))
        return;
    CDay* const* entry = FindEntry(id);
    if (entry && *entry == pDay)
        EraseEntry(id);
}

void CTransactionDayIndex::Renamed(int from, int to, CDay* pDay)
{
    if (from == to)
        return;
    Removed(from, pDay);
    Added(to, pDay);
}

void CTransactionDayIndex::Invalidate()
{
    Clear();
}

void CTransactionDayIndex::Clear()
{
    // The memory goes too: an index left invalid may stay so for long.
    m_bBuilt = false;
    std::vector<CDay*>().swap(m_dense);
    std::unordered_map<int, CDay*>().swap(m_days);
    std::unordered_set<int>().swap(m_shared);
    std::unordered_set<const CDay*>().swap(m_knownDays);
    std::vector<const CDay*>().swap(m_dayOrder);
    m_nCount = 0;
}

void CTransactionDayIndex::Check(const CMonthList& months)
{
    if (!m_bBuilt)
        return;
    // Every day of the months one the index saw, in the order it saw them,
    // and no other: a day it names is then one that still lives. The same
    // count of lines: no line came or went unreported. Each undo runs this
    // over every day of the period, so the days are compared in order with
    // the list taken at the build rather than looked up one by one.
    size_t days = 0;
    qsizetype count = 0;
    for (const CMonth& month : months)
        for (const CDay& day : month.m_days) {
            if (days == m_dayOrder.size() || m_dayOrder[days] != &day) {
                Invalidate();
                return;
            }
            ++days;
            count += qsizetype(day.m_transactions.size());
        }
    if (days != m_dayOrder.size() || count != m_nCount)
        Invalidate();
}

bool CTransactionDayIndex::AnswersAs(const CTransactionDayIndex& other) const
{
    if (!m_bBuilt || !other.m_bBuilt || m_nCount != other.m_nCount || m_shared != other.m_shared)
        return false;
    // Every id one of them holds, the other gives the same day; a shared id
    // is answered by walking, whichever day its entry names.
    const auto sameFor = [&](const CTransactionDayIndex& a, const CTransactionDayIndex& b) {
        const auto same = [&](int id, const CDay* pDay) {
            CDay* const* entry = b.FindEntry(id);
            return entry && (*entry == pDay || a.m_shared.count(id));
        };
        for (size_t id = 0; id < a.m_dense.size(); ++id)
            if (a.m_dense[id] && !same(int(id), a.m_dense[id]))
                return false;
        for (const auto& [id, pDay] : a.m_days)
            if (!same(id, pDay))
                return false;
        return true;
    };
    return sameFor(*this, other) && sameFor(other, *this);
}
