#pragma once

#include "model/CMonth.h"

#include <QStringView>

#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

// Which day holds a transaction, by id. Each delete and create of an undo
// record looks its transaction up, and walking every day of the project for
// each would make the replay of a record that moved every transaction
// quadratic. It answers as CManager::FindDayOfTransaction does (the first
// day, in the order of the months, that holds the id). The first few
// look-ups of a run of commands walk the days; it is built at the next one
// and is kept true by the owner, who reports every transaction added,
// removed or given another id, or invalidates it when the days change in
// any other way. The data manager keeps one with the document's months
// from one undo or redo to the next, so that a Ctrl+Z of a large record
// does not index the whole project each time.
class CTransactionDayIndex
{
public:
    CDay* Find(CMonthList& months, int id);
    // A run of commands starts: the walks before the build count from here.
    // A run of more commands that look a transaction up than the index
    // walks for before it is built builds it at its first look-up: in a long
    // period each walk costs about what the build costs.
    void StartCommands(QStringView commands);
    void ExpectCommands(QStringView commands);
    // A transaction placed in, or deleted from, the day; told after the day
    // changed. A day the index did not see when it was built (another month
    // list, or days made since) invalidates it: it must never hold a day
    // that may go away without its knowing.
    void Added(int id, CDay* pDay);
    void Removed(int id, CDay* pDay);
    // The transaction on the day now carries another id.
    void Renamed(int from, int to, CDay* pDay);
    // The days changed otherwise: the next look-up builds the index again.
    void Invalidate();
    // Invalidates the index unless the months hold exactly the days it was
    // built over, in the same order, and as many transactions as it counts:
    // the days it names are then alive, and an edit that went unreported
    // cannot leave it answering for lines that are gone or blind to new
    // ones. Walks the days, not the transactions.
    void Check(const CMonthList& months);

    void Build(CMonthList& months);
    // What a build needs of the months: every transaction's id with its day
    // and every day, in the order of the months. Taken on the thread that
    // owns the months.
    struct CSnapshot
    {
        std::vector<std::pair<int, CDay*>> lines;
        std::vector<const CDay*> days;
    };
    // The index Build gives over the months the snapshot was taken of. It
    // reads no day and no shared counter: it may run on any thread.
    void BuildFrom(const CSnapshot& snapshot);
    // Takes what the other index holds. Whether it still answers for the
    // months is the owner's to say: it answers while the owner's record of
    // changes (CModelChanges) counts no line placed, taken or renumbered and
    // no month list replaced since the snapshot was taken.
    void Adopt(CTransactionDayIndex&& built);
    static CDay* FindByWalking(CMonthList& months, int id);
    bool IsBuilt() const { return m_bBuilt; }
    // Whether both are built and give every id the same day.
    bool AnswersAs(const CTransactionDayIndex& other) const;
    // The days that walks and builds have looked at so far, over every
    // index and CManager::FindDayOfTransaction: what a look-up costs a long
    // period, counted rather than timed.
    static quint64 DaysWalked() { return s_nDaysWalked; }
    // The builds so far, over every index.
    static quint64 Builds() { return s_nBuilds; }

private:
    // The look-ups answered by walking before the index is built; counted
    // over one run of commands.
    static constexpr int kWalksBeforeBuild = 4;
    int m_nWalks = 0;
    bool m_bBuilt = false;
    // Forgets everything built.
    void Clear();
    // The transaction's entry taken, or its id marked shared.
    void Place(int id, CDay* pDay);
    // The entry of the id, made when missing.
    CDay*& Entry(int id);
    // The entry of the id, or null when there is none.
    CDay* const* FindEntry(int id) const;
    void EraseEntry(int id);

    // The transactions indexed, those of shared ids included.
    qsizetype m_nCount = 0;
    // Ids run from 1 up, nearly without gaps: most are entries of a table
    // by id, a fifth of the memory and the time of a hash table's nodes;
    // an id far beyond the count of transactions (a file's own numbering)
    // goes to the hash table.
    std::vector<CDay*> m_dense;
    std::unordered_map<int, CDay*> m_days;
    // Ids that more than one transaction carries: these are looked up by
    // walking the days, which finds the first of them.
    std::unordered_set<int> m_shared;
    // The days of the months the index was built over, and the same in
    // the order of the months.
    std::unordered_set<const CDay*> m_knownDays;
    std::vector<const CDay*> m_dayOrder;
    static inline quint64 s_nDaysWalked = 0;
    static inline quint64 s_nBuilds = 0;
};
