#include "model/CTransactionDayIndex.h"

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
    // Built again over the same project, the tables keep their buckets.
    m_days.clear();
    m_shared.clear();
    m_knownDays.clear();
    m_nCount = 0;
    for (CMonth& month : months)
        for (CDay& day : month.m_days) {
            ++s_nDaysWalked;
            m_knownDays.insert(&day);
            for (const CTransaction& t : day.m_transactions)
                if (!m_days.emplace(t.m_nId, &day).second)
                    m_shared.insert(t.m_nId);
            m_nCount += qsizetype(day.m_transactions.size());
        }
    m_bBuilt = true;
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
    auto it = m_days.find(id);
    if (it == m_days.end())
        return nullptr;
    // A day that no longer holds the line means a change went unreported:
    // the index is built again rather than send an edit to the wrong line.
    if (!it->second->FindTransaction(id)) {
        Build(months);
        if (m_shared.count(id))
            return FindByWalking(months, id);
        it = m_days.find(id);
        if (it == m_days.end())
            return nullptr;
    }
    return it->second;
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
    if (!m_days.emplace(id, pDay).second)
        m_shared.insert(id);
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
    const auto it = m_days.find(id);
    if (it != m_days.end() && it->second == pDay)
        m_days.erase(it);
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
    m_bBuilt = false;
    m_days.clear();
    m_shared.clear();
    m_knownDays.clear();
    m_nCount = 0;
}

void CTransactionDayIndex::Check(const CMonthList& months)
{
    if (!m_bBuilt)
        return;
    // Every day of the months one the index saw, and no other: a day it
    // names is then one that still lives. The same count of lines: no line
    // came or went unreported.
    size_t days = 0;
    qsizetype count = 0;
    for (const CMonth& month : months)
        for (const CDay& day : month.m_days) {
            if (!m_knownDays.count(&day)) {
                Invalidate();
                return;
            }
            ++days;
            count += qsizetype(day.m_transactions.size());
        }
    if (days != m_knownDays.size() || count != m_nCount)
        Invalidate();
}

bool CTransactionDayIndex::AnswersAs(const CTransactionDayIndex& other) const
{
    if (!m_bBuilt || !other.m_bBuilt || m_nCount != other.m_nCount || m_shared != other.m_shared ||
        m_days.size() != other.m_days.size())
        return false;
    // A shared id is answered by walking, whichever day its entry names.
    for (const auto& [id, pDay] : m_days) {
        const auto it = other.m_days.find(id);
        if (it == other.m_days.end() || (it->second != pDay && !m_shared.count(id)))
            return false;
    }
    return true;
}
