#pragma once

#include "model/CUndoCommand.h"

#include <QString>

// One user action: the commands that undo it and the commands that redo it.
class CUndoRecord
{
public:
    bool HasCommands() const { return !m_strUndo.isEmpty(); }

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
};
