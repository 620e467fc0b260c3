#pragma once

#include "model/CUndoCommand.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <deque>
#include <future>
#include <vector>

// One user action: the commands that undo it and the commands that redo it.
//
// A record kept in the project's lists may hold a large text packed: a
// period change moves every transaction, and its two texts reach tens of
// millions of characters that would otherwise stay in memory for as long as
// the record can be replayed. A packed text's string is empty; UndoText and
// RedoText give every text back exactly as it was written.
class CUndoRecord
{
public:
    bool HasCommands() const { return !m_strUndo.isEmpty() || !m_packedUndo.isEmpty(); }

    QString UndoText() const { return m_packedUndo.isEmpty() ? m_strUndo : UnpackText(m_packedUndo); }
    QString RedoText() const { return m_packedRedo.isEmpty() ? m_strRedo : UnpackText(m_packedRedo); }

    // A text of this many characters (2 bytes each) or more is worth packing.
    static constexpr qsizetype kPackFrom = 512 * 1024;
    // A packed text is made of pieces of about this many characters.
    static constexpr qsizetype kPieceChars = 1024 * 1024;
    // True while one of its texts is long enough and not packed yet.
    bool WantsPacking() const { return m_strUndo.size() >= kPackFrom || m_strRedo.size() >= kPackFrom; }
    // The packed form of a text long enough to pack, else an empty array.
    // Thread-safe: the packing runs on a worker over shared copies.
    static QByteArray PackText(const QString& text);
    static QString UnpackText(const QByteArray& packed);
    // Takes the packed forms made from this record's own texts; each one
    // that is not empty replaces its string.
    void TakePacked(const QByteArray& undo, const QByteArray& redo);

    // Placement of a new pair of commands: an action undoes its changes in
    // reverse order and redoes them in the order they were made.
    static void Place(QString& undo, QString& redo, const QString& undoCommand, const QString& redoCommand)
    {
        undo.prepend(undoCommand);
        redo.append(redoCommand);
    }

    QString m_strUndo;
    QString m_strRedo;
    CUndoCommand m_undoCommand;
    CUndoCommand m_redoCommand;
    QByteArray m_packedUndo;
    QByteArray m_packedRedo;
    // Names the record while its packing runs, so the packed forms find it
    // in whichever list it is by then (0 when it was never handed over).
    quint64 m_nPackTicket = 0;
};

// A long undo or redo text packed while it is written, a piece at a time, so
// that it is never held whole: an import of many transactions writes tens of
// millions of characters. The pieces of a redo text follow each other; those
// of an undo text go in front of the ones before, as its commands do. The
// packed form is the one CUndoRecord::PackText gives.
class CPackedTextWriter
{
public:
    enum class Order
    {
        Append,
        Prepend
    };
    explicit CPackedTextWriter(Order order) : m_order(order) {}

    // Packs the piece, which holds whole pairs only, as the next one.
    void Add(QStringView piece);
    bool IsEmpty() const { return m_pieces.empty() && m_pending.empty(); }
    // The packed form of the pieces added; the writer is empty afterwards.
    QByteArray Take();

private:
    Order m_order;
    std::vector<QByteArray> m_pieces;
    // A piece is packed on a thread of its own while the writing goes on;
    // one at most waits, so that few pieces are held unpacked.
    std::deque<std::future<QByteArray>> m_pending;
};
