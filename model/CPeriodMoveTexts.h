#pragma once

#include <QString>

#include <thread>
#include <utility>
#include <vector>

class CAccount;
class CCategory;
class CDay;
class CTransaction;

// The undo and redo commands of a period change's moves. Every transaction
// of an old day that has an account is deleted from it ("dt") and created in
// the new day of the same date ("ct") under its own id; the texts of a large
// project run to many megabytes, and they are made on worker threads from
// the old months while the rows are being written. The old days must not
// change until Finish has returned.
//
// Each worker writes the redo commands of its stretch of days straight into
// its own room in one text, sized from the transactions' texts with room to
// spare (rooms never written take no memory); the rest of a stretch that
// outgrows its room goes into a text of the worker's own. Joining the rooms
// then moves each stretch down behind the one before, and the undo text is
// the same commands turned round.
//
// A move whose two commands would give back just what the period command
// itself leaves is written without them: replaying its "dt" and "ct" takes
// out the transaction that the period command has placed and puts in one
// equal to it in every field, at the same place of its day. Undoing a period
// change of a settled project then replays the period command alone, where
// it used to read a delete and an insert for every transaction.
class CPeriodMoveTexts
{
public:
    // An old day with transactions and the new day they move to; the
    // workers only read them.
    using CDayMove = std::pair<CDay*, CDay*>;
    // The accounts and categories that a replayed create finds again under
    // their ids (each the first of its id in the document's lists), sorted.
    // Only a move whose references are all among them can go without its
    // commands; with none given every move keeps them.
    struct CFoundAgain
    {
        std::vector<const CAccount*> accounts;
        std::vector<const CCategory*> categories;
    };

    // Starts the workers over the moves, which stay alive until Finish; as
    // many as the machine has cores to spare (up to four) unless given.
    void Start(const std::vector<CDayMove>& moves, const CFoundAgain* pFoundAgain = nullptr, int workers = 0);
    // Whether replaying the commands of the transaction's move would leave
    // anything other than its day copy: a second that the copy drops, a
    // parent, a text or an amount that does not read back from the command
    // as it stands, or a reference found again as another record.
    static bool MoveNeedsCommands(const CTransaction& t, const CFoundAgain& found);
    // For tests that compare with the full texts: every move keeps its
    // commands while set.
    static void RecordEveryMove(bool every) { s_bRecordEveryMove = every; }
    static bool RecordsEveryMove() { return s_bRecordEveryMove; }
    // Waits for the workers.
    void Finish();
    // The undo commands, the last move's first, between front and back.
    QString UndoText(QStringView front, QStringView back) const;
    // The redo commands, in the order of the moves, then back; the texts of
    // the moves are given up, so UndoText comes first.
    QString TakeRedoText(QStringView back);

private:
    struct CPart
    {
        // The part's room in m_redo.
        qsizetype begin = 0;
        qsizetype capacity = 0;
        // Characters written into the room.
        qsizetype written = 0;
        // What did not fit.
        QString overflow;
        // Where each move's two commands start, counted through the room
        // and then the overflow.
        std::vector<std::pair<qsizetype, qsizetype>> starts;
        qsizetype Size() const { return written + overflow.size(); }
    };
    static void MakeTexts(const CDayMove* first, const CDayMove* last, const CFoundAgain* pFoundAgain, QChar* room,
                          CPart& part);
    // The characters of the part from at, count of them, as written.
    QStringView Slice(const CPart& part, qsizetype at, qsizetype count) const;

    QString m_redo;
    std::vector<CPart> m_parts;
    CFoundAgain m_foundAgain;
    static inline bool s_bRecordEveryMove = false;
    // Joined when the object goes, also when the moves failed half way.
    std::vector<std::jthread> m_workers;
};
