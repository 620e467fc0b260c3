#pragma once

#include <QString>
#include <QStringView>

#include <vector>

// The undo text of an action of many steps. Each step's inverse command goes
// in front of those of the steps before it (an action is undone last step
// first), as CUndoRecord::Place puts it; here the commands are kept in the
// order they come and turned round once at the end, because putting each in
// front of a text that keeps growing copies the whole text at every step.
class CUndoTextBuilder
{
public:
    // Puts the command, made of its parts, in front of those added before.
    void Prepend(QStringView command);
    void Prepend(QLatin1String prefix, QStringView command);
    // The text to append the next command to, which then goes in front of
    // those added before, as Prepend puts it.
    QString& StartCommand();

    bool IsEmpty() const { return m_starts.empty(); }
    // The characters of the commands held.
    qsizetype Size() const { return m_text.size(); }
    // The commands, the last added first, in front of the undo text; the
    // builder is empty afterwards.
    void PrependTo(QString& undo);

private:
    QString m_text;
    std::vector<qsizetype> m_starts;
};
