#pragma once

#include "model/CMonth.h"

#include <QString>

#include <unordered_set>
#include <vector>

// The first transaction name in the order of a comparison without regard to
// case (the first met, months, days and the days' transactions in order,
// among names that compare equal): what the new-transaction sheet offers as
// it opens. Finding it walks every line of the project, which in a long
// period costs more than building the whole sheet; so the data manager keeps
// it with the document's months, told of every line placed, taken or
// renamed. A change that leaves the answer open (the last line of the first
// name went, or another spelling of it came) makes the next question walk
// the lines once again.
class CFirstTransactionName
{
public:
    // Walks the lines; finds what Take over every name in order finds.
    class CFinder
    {
    public:
        void Take(const QString& name);
        // Null while no name was taken.
        const QString* First() const { return m_pFirst; }
        // The names taken that compare equal to the first, and those equal
        // to it exactly.
        qsizetype Alike() const { return m_nAlike; }
        qsizetype Same() const { return m_nSame; }

    private:
        const QString* m_pFirst = nullptr;
        char32_t m_firstUnit = 0;
        qsizetype m_nAlike = 0;
        qsizetype m_nSame = 0;
    };

    // What a walk needs of the months: every line's name in the order of
    // the months and every day. Taken on the thread that owns the months;
    // the names are copies, which share their text.
    struct CSnapshot
    {
        std::vector<QString> names;
        std::vector<const CDay*> days;
        const CMonth* pFirstMonth = nullptr;
        const CMonth* pLastMonth = nullptr;
        size_t nMonths = 0;
    };
    // The answer a walk over the months the snapshot was taken of gives.
    // It reads no day: it may run on any thread.
    static CFirstTransactionName FindIn(const CSnapshot& snapshot);
    // Takes the answer found over a snapshot, unless an answer is known
    // already. Whether the answer still holds for the months is the
    // owner's to say: it holds while the owner's record of changes
    // (CModelChanges) counts no line placed, taken, renamed or renumbered
    // and no month list replaced since the snapshot was taken.
    void Adopt(CFirstTransactionName&& found);

    // The first name of the months' lines; null when there is no line.
    const QString* Get(const CMonthList& months);
    // Called once the day holds the change.
    void Placed(const CDay& day, const QString& name);
    void Taken(const CDay& day, const QString& name);
    void Renamed(const CDay& day, const QString& from, const QString& to);
    // A line renamed on a day not told: a change after the first leaves
    // the answer as it is on any day; any other may change it.
    void RenamedOnSomeDay(const QString& from, const QString& to);
    // The days changed otherwise (the months were replaced): the next
    // question walks.
    void Invalidate();
    bool IsKnown() const { return m_bKnown; }
    // The walks a question made so far, over every keeper: counted rather
    // than timed. An answer found over a snapshot is not one of them.
    static quint64 Walks() { return s_nWalks; }

private:
    void Add(const QString& name);
    void Remove(const QString& name);
    // Whether the day is one of the months the answer was found over; a
    // line of any other day (a list being built for another period) says
    // nothing of them.
    bool Knows(const CDay& day) const;

    // Fills the answer from a walk's finder over the months given.
    void Know(const CFinder& finder, const CMonth* pFirstMonth, const CMonth* pLastMonth, size_t nMonths);

    bool m_bKnown = false;
    // Whether any line carries a name; m_strFirst is then the first.
    bool m_bAny = false;
    QString m_strFirst;
    // The lines whose names compare equal to the first, and those whose
    // names are the first exactly.
    qsizetype m_nAlike = 0;
    qsizetype m_nSame = 0;
    std::unordered_set<const CDay*> m_knownDays;
    // What the months were when the answer was found: a list replaced
    // without a word is seen and walked again.
    const CMonth* m_pFirstMonth = nullptr;
    const CMonth* m_pLastMonth = nullptr;
    size_t m_nMonths = 0;
    static inline quint64 s_nWalks = 0;
};
