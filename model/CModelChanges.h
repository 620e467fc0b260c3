#pragma once

#include <QtGlobal>

#include <array>
#include <initializer_list>

// The record of what the project's lists lost or had replaced, and of the
// values changed in place: a count for each kind of thing, moved by the
// data manager wherever it places, takes, renumbers, replaces or changes
// one (and by the document where it swaps whole lists). One lives with each
// data manager, so one per document.
//
// Whatever keeps a pointer into the lists beyond the handler that found it
// takes a mark of the record with it and, before it reads through the
// pointer again, asks whether a kind the pointer lies in changed since:
// then the pointer may name freed memory, and the holder lets it go and
// finds what it wants again by id or by date. Whatever keeps values read
// from the lists (a figure, an editor's fields) asks the same of the kinds
// those values come from, and reads them again. The counts only grow.
class CModelChanges
{
public:
    enum EKind
    {
        // A line placed on a day, taken from it, or given another id there.
        Lines,
        // The month list replaced: every month, day and line of it freed.
        Months,
        // An account added or taken, or the list replaced.
        Accounts,
        // A category added, taken, moved under another parent, or the list
        // replaced.
        Categories,
        // A record of the overrun lists added or taken by the manager, or
        // the lists replaced.
        Overruns,
        ShopingItems,
        Reports,
        Currencies,
        // Lines changed in memory and changed back after the database
        // refused the rows of their edit: what they booked need not add up
        // to the same bits, so no record of changed days can be trusted.
        LinesTakenBack,
        // A field of a line that its figures read changed where it stands
        // (amount, type, account, target, category, time), or lines loaded
        // again from their rows.
        LineFields,
        // A line's name, note or approval changed where it stands, or lines
        // loaded again from their rows.
        LineTexts,
        // A line renamed where it stands (also counted as LineTexts).
        LineNames,
        // A category renamed, given another kind or budget, moved under
        // another parent, or the categories loaded again from their rows.
        CategoryFields,
        // An account's fields changed where it stands (name, opening
        // balance, currency, shown flag).
        AccountFields,
        KindCount
    };
    using CMark = std::array<quint64, KindCount>;

    void Note(EKind kind) { ++m_counts[size_t(kind)]; }
    quint64 Count(EKind kind) const { return m_counts[size_t(kind)]; }
    CMark Mark() const { return m_counts; }

    // Every change of every kind.
    quint64 Total() const
    {
        quint64 total = 0;
        for (quint64 count : m_counts)
            total += count;
        return total;
    }
    bool ChangedSince(const CMark& mark, std::initializer_list<EKind> kinds) const
    {
        for (EKind kind : kinds)
            if (m_counts[size_t(kind)] != mark[size_t(kind)])
                return true;
        return false;
    }

    // What a holder of figures read from the lines, accounts and
    // categories (a balance, a total) asks: whether any of them may have
    // changed what it shows. A name, note or approval changes no figure.
    bool FiguresChangedSince(const CMark& mark) const
    {
        return ChangedSince(mark, {Lines, Months, Accounts, Categories, Currencies, LinesTakenBack, LineFields,
                                   CategoryFields, AccountFields});
    }
    // What a holder of fields read from them (an editor) asks.
    bool ValuesChangedSince(const CMark& mark) const
    {
        return FiguresChangedSince(mark) || ChangedSince(mark, {LineTexts, LineNames});
    }

    // The watches of changed days alive (CChangedDays) over this manager's
    // database: only the outermost one watches, an inner one would end its
    // triggers. True for the outermost.
    bool BeginDayWatch() { return m_nDayWatches++ == 0; }
    void EndDayWatch() { --m_nDayWatches; }

private:
    CMark m_counts{};
    int m_nDayWatches = 0;
};
