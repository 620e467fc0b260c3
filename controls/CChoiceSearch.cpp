#include "controls/CChoiceSearch.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>

#include <algorithm>

CChoiceSearch::CChoiceSearch(QComboBox* pBox) : QObject(pBox), m_pBox(pBox) {}

void CChoiceSearch::Install(QComboBox* pBox)
{
    // An editable box has a line of its own to type in.
    if (!pBox || pBox->isEditable())
        return;
    auto* pSearch = new CChoiceSearch(pBox);
    pBox->installEventFilter(pSearch);
    pBox->view()->installEventFilter(pSearch);
}

int CChoiceSearch::FindEntry(const QComboBox& box, const QString& typed, int nFrom)
{
    const int count = box.count();
    if (count == 0 || typed.isEmpty())
        return -1;
    const int start = ((nFrom % count) + count) % count;
    for (int i = 0; i < count; ++i) {
        const int row = (start + i) % count;
        const QString text = box.itemText(row);
        qsizetype first = 0;
        while (first < text.size() && text.at(first).isSpace())
            ++first;
        if (QStringView(text).mid(first).startsWith(typed, Qt::CaseInsensitive))
            return row;
    }
    return -1;
}

bool CChoiceSearch::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pEvent->type() != QEvent::KeyPress)
        return false;
    const auto* pKey = static_cast<const QKeyEvent*>(pEvent);
    if (pKey->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = pKey->text();
    if (text.isEmpty() || !text.at(0).isPrint())
        return false;
    return Type(text, pWatched != m_pBox);
}

bool CChoiceSearch::Type(const QString& text, bool bInList)
{
    if (!m_sinceLastKey.isValid() || m_sinceLastKey.elapsed() > QApplication::keyboardInputInterval())
        m_strTyped.clear();
    // A blank begins no search: on the closed box it opens the list.
    if (m_strTyped.isEmpty() && text.trimmed().isEmpty())
        return false;
    m_sinceLastKey.restart();
    m_strTyped += text;

    QAbstractItemView* pView = m_pBox->view();
    const int current = bInList ? pView->currentIndex().row() : m_pBox->currentIndex();
    // A new search looks past the entry shown, so that one letter typed
    // again and again steps through the entries it begins; a longer one may
    // stay on it.
    const int row = FindEntry(*m_pBox, m_strTyped, m_strTyped.size() == 1 ? current + 1 : std::max(current, 0));
    if (row < 0)
        return true;
    if (bInList) {
        const QModelIndex index = m_pBox->model()->index(row, m_pBox->modelColumn(), m_pBox->rootModelIndex());
        pView->setCurrentIndex(index);
        pView->scrollTo(index);
    } else if (row != m_pBox->currentIndex()) {
        m_pBox->setCurrentIndex(row);
        emit m_pBox->activated(row);
        emit m_pBox->textActivated(m_pBox->itemText(row));
    }
    return true;
}
