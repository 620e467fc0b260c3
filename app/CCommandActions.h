#pragma once

#include "core/CLanguageResources.h"
#include "platform/CCommandRouter.h"

#include <QObject>

#include <functional>
#include <map>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

// One QAction per command id, owned by the main window, and the router that
// carries a triggered command from the active view to the document, the
// frame and the application. Menus, keys and tool-bar buttons all send their
// command through here.
class CCommandActions : public QObject
{
public:
    explicit CCommandActions(QWidget* pWindow);

    // The action of the id, created (and added to the window, so that its
    // keys work while the window is active) on first use.
    QAction* Action(int id);
    bool HasAction(int id) const;

    CCommandRouter& Router() { return m_router; }
    // Routes the command, with the focused pane as the active view. False
    // when nobody handles it.
    bool Route(int id);
    // Told of every routed command first (tests watch the routing here).
    void SetRouteObserver(std::function<void(int)> observer) { m_observer = std::move(observer); }

    // The keys of an accelerator table; every other action loses its keys.
    void ApplyAccelerators(const std::vector<CAcceleratorEntry>& table);

    // Fills the menu bar from a menu resource. The entry of the first
    // recent file stands for the whole recent-file list.
    void FillMenuBar(QMenuBar* pMenuBar, const CMenuResource& menu, const QStringList& recentFiles);
    // The first sub-menu of the resource as a pop-up menu whose entries
    // route their commands; null when the resource has none. The caller
    // owns the menu.
    QMenu* CreatePopupMenu(const CMenuResource& menu, QWidget* pParent);

    // The status-line part (before "\n") of a string-table entry.
    static QString StatusText(const QString& entry);
    // The tooltip part (after "\n").
    static QString ToolTipText(const QString& entry);

private:
    void FillMenu(QMenu* pMenu, const std::vector<CMenuEntry>& entries, const QStringList& recentFiles, bool popup);
    void AddRecentFiles(QMenu* pMenu, const CMenuEntry& placeholder, const QStringList& recentFiles);
    QAction* PopupAction(QMenu* pMenu, int id, const QString& text);

    QWidget* m_pWindow;
    CCommandRouter m_router;
    std::map<int, QAction*> m_actions;
    std::function<void(int)> m_observer;
};
