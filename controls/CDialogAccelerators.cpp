#include "controls/CDialogAccelerators.h"

#include "core/CLanguageResources.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

namespace {

int KeyCode(const QKeyEvent& event)
{
    // The keypad's Enter is the same key as Return for a dialog.
    Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    return QKeyCombination(modifiers, Qt::Key(event.key())).toCombined();
}

} // namespace

CDialogAccelerators::CDialogAccelerators(QWidget* pDialog, int nTableId, Handler handler)
    : QObject(pDialog), m_pDialog(pDialog), m_handler(std::move(handler))
{
    for (const CAcceleratorEntry& entry : g_resources.GetAccelerators(nTableId)) {
        const QKeySequence sequence(entry.strKey, QKeySequence::PortableText);
        if (sequence.isEmpty())
            continue;
        m_commands.emplace(sequence[0].toCombined(), entry.nId);
    }
    if (!m_commands.empty())
        qApp->installEventFilter(this);
}

CDialogAccelerators::~CDialogAccelerators()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

int CDialogAccelerators::CommandFor(const QKeyEvent& event) const
{
    const auto it = m_commands.find(KeyCode(event));
    return it == m_commands.end() ? -1 : it->second;
}

bool CDialogAccelerators::InDialog(QObject* pWatched) const
{
    // A page of a property sheet takes the keys of the whole sheet while it
    // is the page shown; a dialog's window is its own.
    auto* pWidget = qobject_cast<QWidget*>(pWatched);
    return pWidget && pWidget->window() == m_pDialog->window() && m_pDialog->isVisible();
}

bool CDialogAccelerators::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    const QEvent::Type type = pEvent->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return false;
    if (!InDialog(pWatched))
        return false;
    auto* pKey = static_cast<QKeyEvent*>(pEvent);
    const int nCommand = CommandFor(*pKey);
    if (nCommand < 0)
        return false;
    if (type == QEvent::ShortcutOverride) {
        // Claim the key so that it arrives as a key press, which is taken
        // below before the focused control sees it.
        pEvent->accept();
        return true;
    }
    return m_handler && m_handler(nCommand);
}
