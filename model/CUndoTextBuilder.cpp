/*
 * Appends commands to one text and notes in m_starts where each begins. PrependTo then copies them
 * out in reverse order in a single pass.
 */
#include "model/CUndoTextBuilder.h"

#include "platform/LargeTextBuffer.h"

void CUndoTextBuilder::Prepend(QStringView command)
{
    m_starts.push_back(m_text.size());
    m_text += command;
}

void CUndoTextBuilder::Prepend(QLatin1String prefix, QStringView command)
{
    m_starts.push_back(m_text.size());
    m_text += prefix;
    m_text += command;
}

QString& CUndoTextBuilder::StartCommand()
{
    m_starts.push_back(m_text.size());
    return m_text;
}

void CUndoTextBuilder::PrependTo(QString& undo)
{
    if (m_starts.empty())
        return;
    QString result;
    LargeTextBuffer::Reserve(result, m_text.size() + undo.size());
    qsizetype end = m_text.size();
    // A command ends where the next one added starts, so no lengths are stored. For "ab" then "c"
    // the starts are 0 and 2, the slices [2,3) and [0,2), and the result "cab".
    for (auto it = m_starts.rbegin(); it != m_starts.rend(); ++it) {
        result += QStringView(m_text).sliced(*it, end - *it);
        end = *it;
    }
    result += undo;
    undo = std::move(result);
    // The commands are in the undo text now: the builder lets its copy go.
    m_text = QString();
    m_starts = std::vector<qsizetype>();
}
