#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

class QComboBox;

// Typing in a drop-down list picks the entry whose text begins with what was
// typed, as the list's own search does, but reads each entry without the
// blanks it starts with: a category box writes a subcategory as three blanks
// and "Parent : Child", so typing "Everyday : F" finds "   Everyday : Food"
// rather than stopping at the parent "Everyday". Letters typed in quick
// succession extend the search; a pause starts a new one. Works on the closed
// box and on its open drop-down list alike.
class CChoiceSearch : public QObject
{
public:
    // Installs the search on a box that is not editable; the box owns it.
    static void Install(QComboBox* pBox);

    // The first entry at or after nFrom (wrapping round) whose text without
    // its leading blanks begins with the typed text, letter case aside; -1
    // when none does.
    static int FindEntry(const QComboBox& box, const QString& typed, int nFrom);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    explicit CChoiceSearch(QComboBox* pBox);
    // Adds the typed text to the search and moves to the entry it finds;
    // false when the key is not part of a search.
    bool Type(const QString& text, bool bInList);

    QComboBox* m_pBox;
    QString m_strTyped;
    QElapsedTimer m_sinceLastKey;
};
