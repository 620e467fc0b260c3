#include "model/CFirstTransactionName.h"

namespace {

char32_t FoldedFirstUnit(const QString& name)
{
    return name.isEmpty() ? char32_t(0) : QChar::toCaseFolded(char32_t(name.front().unicode()));
}

} // namespace

void CFirstTransactionName::CFinder::Take(const QString& name)
{
    // A comparison without regard to case folds one code unit after the
    // other and answers at the first that differs: the first units, folded
    // alike, decide most names of a project at once, and a name equal to
    // the first so far is not before it. Only the rest are compared whole,
    // so the answer is the comparison's own.
    if (m_pFirst && !name.isEmpty() && !m_pFirst->isEmpty()) {
        const char32_t unit = FoldedFirstUnit(name);
        if (unit > m_firstUnit)
            return;
        if (unit == m_firstUnit && name == *m_pFirst) {
            ++m_nAlike;
            ++m_nSame;
            return;
        }
        if (unit < m_firstUnit) {
            m_pFirst = &name;
            m_firstUnit = unit;
            m_nAlike = m_nSame = 1;
            return;
        }
    }
    const int order = m_pFirst ? name.compare(*m_pFirst, Qt::CaseInsensitive) : -1;
    if (order < 0) {
        m_pFirst = &name;
        m_firstUnit = FoldedFirstUnit(name);
        m_nAlike = m_nSame = 1;
    } else if (order == 0) {
        ++m_nAlike;
        if (name == *m_pFirst)
            ++m_nSame;
    }
}

const QString* CFirstTransactionName::Get(const CMonthList& months)
{
    const CMonth* pFirstMonth = months.empty() ? nullptr : &months.front();
    const CMonth* pLastMonth = months.empty() ? nullptr : &months.back();
    if (m_bKnown && (pFirstMonth != m_pFirstMonth || pLastMonth != m_pLastMonth || months.size() != m_nMonths ||
                     (m_bAny && m_nAlike <= 0)))
        Invalidate();
    if (m_bKnown)
        return m_bAny ? &m_strFirst : nullptr;
    ++s_nWalks;
    m_knownDays.clear();
    CFinder finder;
    for (const CMonth& month : months)
        for (const CDay& day : month.m_days) {
            m_knownDays.insert(&day);
            for (const CTransaction& transaction : day.m_transactions)
                finder.Take(transaction.m_strName);
        }
    Know(finder, pFirstMonth, pLastMonth, months.size());
    return m_bAny ? &m_strFirst : nullptr;
}

void CFirstTransactionName::Know(const CFinder& finder, const CMonth* pFirstMonth, const CMonth* pLastMonth,
                                 size_t nMonths)
{
    m_bKnown = true;
    m_pFirstMonth = pFirstMonth;
    m_pLastMonth = pLastMonth;
    m_nMonths = nMonths;
    m_bAny = finder.First() != nullptr;
    m_strFirst = m_bAny ? *finder.First() : QString();
    m_nAlike = finder.Alike();
    m_nSame = finder.Same();
}

CFirstTransactionName CFirstTransactionName::FindIn(const CSnapshot& snapshot)
{
    CFirstTransactionName found;
    found.m_knownDays.reserve(snapshot.days.size());
    found.m_knownDays.insert(snapshot.days.begin(), snapshot.days.end());
    CFinder finder;
    for (const QString& name : snapshot.names)
        finder.Take(name);
    found.Know(finder, snapshot.pFirstMonth, snapshot.pLastMonth, snapshot.nMonths);
    return found;
}

void CFirstTransactionName::Adopt(CFirstTransactionName&& found)
{
    if (m_bKnown || !found.m_bKnown)
        return;
    *this = std::move(found);
}

bool CFirstTransactionName::Knows(const CDay& day) const
{
    return m_knownDays.count(&day) > 0;
}

void CFirstTransactionName::Placed(const CDay& day, const QString& name)
{
    if (!m_bKnown)
        return;
    if (!Knows(day))
        return Invalidate();
    Add(name);
}

void CFirstTransactionName::Taken(const CDay& day, const QString& name)
{
    if (!m_bKnown)
        return;
    if (!Knows(day))
        return Invalidate();
    Remove(name);
}

void CFirstTransactionName::Renamed(const CDay& day, const QString& from, const QString& to)
{
    if (!m_bKnown || from == to)
        return;
    if (!Knows(day))
        return Invalidate();
    Remove(from);
    Add(to);
}

void CFirstTransactionName::RenamedOnSomeDay(const QString& from, const QString& to)
{
    if (!m_bKnown || from == to)
        return;
    const auto after = [this](const QString& name) {
        return m_bAny && name.compare(m_strFirst, Qt::CaseInsensitive) > 0;
    };
    if (!after(from) || !after(to))
        Invalidate();
}

void CFirstTransactionName::Add(const QString& name)
{
    const int order = m_bAny ? name.compare(m_strFirst, Qt::CaseInsensitive) : -1;
    // With the first name's lines all gone, every line left comes after
    // it: a name not after it is the first again.
    if (order < 0 || (order == 0 && m_nAlike <= 0)) {
        m_bAny = true;
        m_strFirst = name;
        m_nAlike = m_nSame = 1;
    } else if (order == 0) {
        // The same name anywhere leaves the first met as it was; another
        // spelling of it is first only where it lies before every line of
        // the first, which the count does not say.
        ++m_nAlike;
        if (name == m_strFirst)
            ++m_nSame;
        else
            Invalidate();
    }
}

void CFirstTransactionName::Remove(const QString& name)
{
    if (!m_bAny)
        return Invalidate();
    const int order = name.compare(m_strFirst, Qt::CaseInsensitive);
    if (order > 0)
        return;
    // A name before the first was never counted: the answer was wrong.
    if (order < 0 || m_nAlike <= 0)
        return Invalidate();
    --m_nAlike;
    const bool same = name == m_strFirst;
    if (same)
        --m_nSame;
    // The first went with its last line: the next question walks, unless
    // the name comes back first (a line moved to another day is taken and
    // placed again).
    if (m_nAlike == 0)
        return;
    // With another spelling left, the line taken may have been the first
    // met of them.
    if (m_nSame <= 0 || (same && m_nAlike > m_nSame))
        Invalidate();
}

void CFirstTransactionName::Invalidate()
{
    m_bKnown = false;
    m_bAny = false;
    m_strFirst.clear();
    m_nAlike = m_nSame = 0;
    m_knownDays.clear();
}
