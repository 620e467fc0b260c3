#pragma once

#include <QList>
#include <QPoint>
#include <QString>

class QMenu;
class QWidget;

// One entry of a pop-up menu: a command with its text and the shortcut shown
// after it, a separator (command 0 without entries), or a sub-menu captioned
// with the text (entries not empty).
struct CPopupEntry
{
    int nCommand = 0;
    QString text;
    QString shortcut;
    QList<CPopupEntry> entries;
};

// Shows a pop-up menu and gives back the chosen command, 0 when none. The
// program's chooser runs a QMenu; tests answer without one.
class CMenuChooser
{
public:
    virtual ~CMenuChooser();
    virtual int Choose(const QList<CPopupEntry>& entries, const QPoint& globalPos, QWidget* pOwner);

private:
    static void Fill(QMenu& menu, const QList<CPopupEntry>& entries);
};
