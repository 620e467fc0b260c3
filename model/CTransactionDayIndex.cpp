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
    m_days.clear();
    m_shared.clear();
    for (CMonth& month : months)
        for (CDay& day : month.m_days) {
            ++s_nDaysWalked;
            for (const CTransaction& t : day.m_transactions)
                if (!m_days.emplace(t.m_nId, &day).second)
                    m_shared.insert(t.m_nId);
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
    const auto it = m_days.find(id);
    return it != m_days.end() ? it->second : nullptr;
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
    if (!m_bBuilt || !pDay)
        return;
    if (!m_days.emplace(id, pDay).second)
        m_shared.insert(id);
}

void CTransactionDayIndex::Removed(int id, CDay* pDay)
{
    if (!m_bBuilt || m_shared.count(id) || !pDay || pDay->FindTransaction(id))
        return;
    m_days.erase(id);
}

void CTransactionDayIndex::Invalidate()
{
    m_bBuilt = false;
    m_days.clear();
    m_shared.clear();
}
