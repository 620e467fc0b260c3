/*
 * Builds a QMenu from nested entries, runs it modally and maps the picked action back to its
 * command number through the action's data.
 */
#include "app/CMenuChooser.h"

#include <QAction>
#include <QMenu>

CMenuChooser::~CMenuChooser() = default;

void CMenuChooser::Fill(QMenu& menu, const QList<CPopupEntry>& entries)
{
    for (const CPopupEntry& entry : entries) {
        if (!entry.entries.isEmpty()) {
            Fill(*menu.addMenu(entry.text), entry.entries);
            continue;
        }
        if (entry.nCommand == 0) {
            menu.addSeparator();
            continue;
        }
        // The tab makes QMenu show the shortcut in its own column; it is text only and binds no
        // key.
        QAction* pAction =
            menu.addAction(entry.shortcut.isEmpty() ? entry.text : entry.text + QLatin1Char('\t') + entry.shortcut);
        pAction->setData(entry.nCommand);
    }
}

int CMenuChooser::Choose(const QList<CPopupEntry>& entries, const QPoint& globalPos, QWidget* pOwner)
{
    QMenu menu(pOwner);
    Fill(menu, entries);
    QAction* pChosen = menu.exec(globalPos);
    return pChosen ? pChosen->data().toInt() : 0;
}
