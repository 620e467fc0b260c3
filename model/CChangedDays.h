#pragma once

#include "model/CAccount.h"
#include "model/CModelChanges.h"
#include "model/CMonth.h"

#include <QtGlobal>

#include <limits>
#include <memory>

class CManager;
struct CDayWatchRecord;

// The days whose lines a stretch of edits changed, from the rows the edits
// wrote to the transactions table while it lived: a dialog that may change
// lines on any day (the search dialog with its group edit, a day's list with
// its date box, the verification sheet) tells the caller where the balances
// must be calculated again, without a walk over every line of the period.
//
// Every edit of a line writes its row before its batch ends (an amount or
// an approval of many lines together, the rest at once), so the table sees
// each one whatever dialog made it. A row counts when it is written or deleted, or
// when a field the day sums or the day's order reads changed (amount, type,
// account, target account, category, date, time); a name, a note or an
// approval leaves no day. The accounts (their opening balances and
// currencies are not in that table) and the months are compared as they
// were: when they differ, single days say nothing.
//
// An edit the database refused leaves no row, though the lines it had
// changed in memory were changed back: the balances those lines booked and
// took back again need not add up to the same bits. Once that has happened,
// single days say nothing either.
//
// The triggers that see the rows are made once for the connection (in its
// temp schema, which a copy of the database never holds) and write to
// memory only while a watch lives, so a watch changes no schema. A row a
// rollback took back after it was written still counts: its day is one
// more to calculate, never one missed. What a rollback takes back that was
// written before the watch began (a watch begun inside a transaction) it
// never saw: such a watch leaves a mark in that transaction, and a
// rollback that takes the mark back leaves single days saying nothing.
class CChangedDays
{
public:
    CChangedDays(CManager& manager, const CMonthList& months, const CAccountList& accounts);
    ~CChangedDays();
    CChangedDays(const CChangedDays&) = delete;
    CChangedDays& operator=(const CChangedDays&) = delete;

    struct CChange
    {
        // False when the accounts or the months are not those of the start.
        bool bComparable = false;
        // Packed dates; first > last when no day changed.
        qint32 nFirstDate = std::numeric_limits<qint32>::max();
        qint32 nLastDate = std::numeric_limits<qint32>::min();
        bool AnyDay() const { return nFirstDate <= nLastDate; }
    };
    CChange Result(const CMonthList& months, const CAccountList& accounts) const;

    // Lines were changed in memory and changed back after the database
    // refused the rows of their edit (noted in the manager's change record,
    // which every watch over its database reads).
    static void NoteLinesTakenBack(CManager& manager);

    // Takes the triggers off the manager's connection while no watch lives
    // and no transaction is open: a write of a whole file's rows outside
    // every watch (an import) then does not call them for each row. The
    // next watch makes them again.
    static void LetGoOfTriggers(CManager& manager);

private:
    void EndWatch();
    static quint64 OfAccounts(const CAccountList& accounts);
    static quint64 OfMonths(const CMonthList& months);

    CManager& m_manager;
    // The record the triggers write while this watch lives; null when it
    // does not watch.
    std::shared_ptr<CDayWatchRecord> m_pRecord;
    // The mark left in the transaction the watch began inside; 0 for none.
    qint64 m_nMark = 0;
    quint64 m_nAccounts = 0;
    quint64 m_nMonths = 0;
    // The manager's change record at the start.
    CModelChanges::CMark m_mark;
};
