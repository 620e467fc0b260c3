#pragma once

#include "model/CMonth.h"

#include <QStringView>

#include <unordered_map>
#include <unordered_set>

// Which day holds a transaction, by id, for a replay of many commands: each
// delete and create of an undo record looks its transaction up, and walking
// every day of the project for each would make the replay of a record that
// moved every transaction quadratic. It answers as
// CManager::FindDayOfTransaction does (the first day, in the order of the
// months, that holds the id). The first few look-ups walk the days; it is
// built at the next one and is kept true by the owner, who reports every
// transaction added or removed, or invalidates it when the days change in
// any other way.
class CTransactionDayIndex
{
public:
    CDay* Find(CMonthList& months, int id);
    // A replay of more commands that look a transaction up than the index
    // walks for before it is built builds it at its first look-up: in a
    // long period each walk costs about what the build costs.
    void ExpectCommands(QStringView commands);
    // A transaction placed in, or deleted from, the day.
    void Added(int id, CDay* pDay);
    void Removed(int id, CDay* pDay);
    // The days changed otherwise: the next look-up builds the index again.
    void Invalidate();

    static CDay* FindByWalking(CMonthList& months, int id);
    bool IsBuilt() const { return m_bBuilt; }
    // The days that walks and builds have looked at so far, over every
    // index and CManager::FindDayOfTransaction: what a look-up costs a long
    // period, counted rather than timed.
    static quint64 DaysWalked() { return s_nDaysWalked; }

private:
    void Build(CMonthList& months);

    // The look-ups answered by walking before the index is built; counted
    // over the whole replay.
    static constexpr int kWalksBeforeBuild = 4;
    int m_nWalks = 0;
    bool m_bBuilt = false;
    std::unordered_map<int, CDay*> m_days;
    // Ids that more than one transaction carries: these are looked up by
    // walking the days, which finds the first of them.
    std::unordered_set<int> m_shared;
    static inline quint64 s_nDaysWalked = 0;
};
