/*
 * Turns menu, key and pop-up resources into Qt actions and sends what they trigger to the command
 * router. The window's actions are shared by id: the menu bar and the accelerator table reach the
 * same object through Action, so filling the menus again in another language changes texts and
 * leaves keys alone. Pop-up menus get actions of their own. Either kind ends in Route, which tells
 * the observer, takes the focused pane as the active view and then asks the router.
 */
#include "app/CCommandActions.h"

#include "app/AppIds.h"
#include "platform/CViewBase.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace {

// The pane that has the focus, or null: the first view among the focused
// widget and its parents.
CViewBase* FocusedView()
{
    // The cast goes sideways, from the widget to the view class that a pane inherits beside
    // QWidget, so it needs the run-time type.
    for (QWidget* pWidget = QApplication::focusWidget(); pWidget; pWidget = pWidget->parentWidget()) {
        if (auto* pView = dynamic_cast<CViewBase*>(pWidget))
            return pView;
    }
    return nullptr;
}

} // namespace

CCommandActions::CCommandActions(QWidget* pWindow) : QObject(pWindow), m_pWindow(pWindow) {}

QAction* CCommandActions::Action(int id)
{
    auto it = m_actions.find(id);
    if (it != m_actions.end())
        return it->second;
    // The window owns the action; m_actions holds plain pointers to it.
    auto* pAction = new QAction(m_pWindow);
    pAction->setData(id);
    pAction->setShortcutContext(Qt::WindowShortcut);
    // Shortcuts repeat while a key is held, as accelerators do.
    pAction->setAutoRepeat(true);
    connect(pAction, &QAction::triggered, this, [this, id] { Route(id); });
    m_pWindow->addAction(pAction);
    m_actions.emplace(id, pAction);
    return pAction;
}

bool CCommandActions::HasAction(int id) const
{
    return m_actions.count(id) != 0;
}

bool CCommandActions::Route(int id)
{
    if (m_observer)
        m_observer(id);
    // Read anew for each command, since the focus may have moved; null when no pane has it.
    m_router.SetActiveView(FocusedView());
    return m_router.Route(id);
}

void CCommandActions::ApplyAccelerators(const std::vector<CAcceleratorEntry>& table)
{
    // Gathered per id first, because setShortcuts replaces the whole list: two entries for one id
    // must arrive together or the second would push out the first.
    std::map<int, QList<QKeySequence>> keys;
    for (const CAcceleratorEntry& entry : table) {
        const QKeySequence sequence = QKeySequence::fromString(entry.strKey, QKeySequence::PortableText);
        if (!sequence.isEmpty())
            keys[entry.nId] << sequence;
    }
    for (auto& [id, pAction] : m_actions) {
        if (!keys.count(id))
            pAction->setShortcuts({});
    }
    // Action creates what no menu has asked for yet, so a key works even for a command without a
    // menu entry.
    for (const auto& [id, sequences] : keys)
        Action(id)->setShortcuts(sequences);
}

void CCommandActions::FillMenuBar(QMenuBar* pMenuBar, const CMenuResource& menu, const QStringList& recentFiles)
{
    // The menus of the previous language go once control is back in the
    // event loop: the command being run may have come from one of them.
    const QList<QMenu*> previous = pMenuBar->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
    // The shared actions belong to the window and survive this. The old menus were listed
    // beforehand, so the ones added below are not deleted with them.
    pMenuBar->clear();
    for (QMenu* pOld : previous)
        pOld->deleteLater();
    for (const CMenuEntry& entry : menu) {
        if (entry.bPopup) {
            QMenu* pMenu = pMenuBar->addMenu(entry.strText);
            FillMenu(pMenu, entry.entries, recentFiles, false);
        } else if (!entry.bSeparator) {
            QAction* pAction = Action(entry.nId);
            pAction->setText(entry.strText);
            pMenuBar->addAction(pAction);
        }
    }
}

QMenu* CCommandActions::CreatePopupMenu(const CMenuResource& menu, QWidget* pParent)
{
    for (const CMenuEntry& entry : menu) {
        if (entry.bPopup) {
            auto* pMenu = new QMenu(entry.strText, pParent);
            FillMenu(pMenu, entry.entries, QStringList(), true);
            return pMenu;
        }
    }
    return nullptr;
}

void CCommandActions::FillMenu(QMenu* pMenu, const std::vector<CMenuEntry>& entries, const QStringList& recentFiles,
                               bool popup)
{
    for (const CMenuEntry& entry : entries) {
        if (entry.bSeparator) {
            pMenu->addSeparator();
        } else if (entry.bPopup) {
            FillMenu(pMenu->addMenu(entry.strText), entry.entries, recentFiles, popup);
        } else if (entry.nId == AppId::RecentFileFirst && !popup) {
            // One entry grows into the list here; in a pop-up the same id is an ordinary command.
            AddRecentFiles(pMenu, entry, recentFiles);
        } else if (popup) {
            PopupAction(pMenu, entry.nId, entry.strText);
        } else {
            QAction* pAction = Action(entry.nId);
            pAction->setText(entry.strText);
            pMenu->addAction(pAction);
        }
    }
}

void CCommandActions::AddRecentFiles(QMenu* pMenu, const CMenuEntry& placeholder, const QStringList& recentFiles)
{
    // An empty list shows the placeholder's text, disabled.
    if (recentFiles.isEmpty()) {
        // The menu's own action, not the shared one of this id, which would otherwise stay
        // disabled once files are listed.
        QAction* pAction = pMenu->addAction(placeholder.strText);
        pAction->setEnabled(false);
        return;
    }
    for (int i = 0; i < recentFiles.size() && i < AppId::RecentFileCount; ++i) {
        QAction* pAction = Action(AppId::RecentFileFirst + i);
        // "&1 path", with "&" in the path doubled so it is no mnemonic.
        QString shown = QDir::toNativeSeparators(recentFiles[i]);
        shown.replace(u'&', QStringLiteral("&&"));
        // The number goes in first and the path last, so a "%1" within a path is not taken for a
        // place to fill.
        pAction->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(shown));
        pMenu->addAction(pAction);
    }
}

QAction* CCommandActions::PopupAction(QMenu* pMenu, int id, const QString& text)
{
    // Owned by the menu and absent from m_actions: its text cannot overwrite the menu bar's, and
    // it goes when the menu does.
    QAction* pAction = pMenu->addAction(text);
    pAction->setData(id);
    connect(pAction, &QAction::triggered, this, [this, id] { Route(id); });
    return pAction;
}

QString CCommandActions::StatusText(const QString& entry)
{
    // "Opens a file\nOpen" gives "Opens a file"; an entry without a line break comes back whole.
    return entry.section(u'\n', 0, 0);
}

QString CCommandActions::ToolTipText(const QString& entry)
{
    return entry.contains(u'\n') ? entry.section(u'\n', 1, 1) : QString();
}
