#include "controls/CTypeAhead.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

// Set on a dialog that takes the keys typed while it was built.
const char kTakesKeysProperty[] = "ctTakesKeysTypedBefore";

QPointer<CTypeAhead> s_pInstance;

} // namespace

void CTypeAhead::Install()
{
    if (s_pInstance || !qApp)
        return;
    s_pInstance = new CTypeAhead(qApp);
    qApp->installEventFilter(s_pInstance);
}

void CTypeAhead::TakeKeysTypedBefore(QWidget* pDialog)
{
    if (pDialog)
        pDialog->setProperty(kTakesKeysProperty, true);
}

void CTypeAhead::Gather(QWidget* pDialog)
{
    // Before the dialog shows, the main window still takes its keys: they
    // come here instead of to its fields.
    m_pGathering = pDialog;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    m_pGathering = nullptr;
    if (m_keys.empty())
        return;
    // The dialog puts the focus in its first field as it shows; the keys go
    // there once it is up.
    QMetaObject::invokeMethod(
        this, [this, pDialog = QPointer<QWidget>(pDialog)] { Replay(pDialog); }, Qt::QueuedConnection);
}

void CTypeAhead::Replay(QWidget* pDialog)
{
    std::vector<CKey> keys;
    keys.swap(m_keys);
    if (!pDialog || !pDialog->isVisible())
        return;
    for (const CKey& key : keys) {
        QWidget* pFocus = pDialog->focusWidget() ? pDialog->focusWidget() : pDialog;
        QKeyEvent press(QEvent::KeyPress, key.nKey, key.modifiers, key.strText, key.bRepeat, key.nCount);
        QCoreApplication::sendEvent(pFocus, &press);
    }
}

bool CTypeAhead::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    switch (pEvent->type()) {
    case QEvent::Show:
        if (auto* pWidget = qobject_cast<QWidget*>(pWatched); pWidget && pWidget->isWindow() && !m_pGathering &&
                                                              !pEvent->spontaneous() &&
                                                              pWidget->property(kTakesKeysProperty).toBool())
            Gather(pWidget);
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // A key for a window other than the dialog being shown, typed while
        // the dialog was built.
        auto* pWidget = qobject_cast<QWidget*>(pWatched);
        if (!m_pGathering || !pWidget || m_pGathering->isAncestorOf(pWidget) || pWidget == m_pGathering)
            break;
        if (pEvent->type() == QEvent::KeyPress) {
            const auto* pKey = static_cast<const QKeyEvent*>(pEvent);
            m_keys.push_back({pKey->key(), pKey->modifiers(), pKey->text(), pKey->isAutoRepeat(), ushort(pKey->count())});
        }
        // Taken here: no window below passes it on.
        pEvent->accept();
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(pWatched, pEvent);
}
