#include "controls/CTypeAhead.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <cstring>
#include <utility>

#include <xcb/xcb.h>

namespace {

// Set on a dialog that takes the keys typed before it.
const char kTakesKeysProperty[] = "ctTakesKeysTypedBefore";

QPointer<CTypeAhead> s_pInstance;

// The X server sets this bit of the type of every event another program or
// this one sent.
constexpr uint8_t kSentBit = 0x80;
// Marks the key events this program sends itself again, in the byte the key
// event's layout leaves unused, so that they are told from every other key.
constexpr uint8_t kSentAgainMark = 0xC7;

void SendThroughOwnConnection(const CTypeAhead::CXEvent& event)
{
    auto* pX11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!pX11 || !pX11->connection())
        return;
    const auto* pKey = reinterpret_cast<const xcb_key_press_event_t*>(event.data());
    // No event mask: the server gives it to the program that made the
    // window, this one.
    xcb_send_event(pX11->connection(), 0, pKey->event, XCB_EVENT_MASK_NO_EVENT, event.data());
    xcb_flush(pX11->connection());
}

} // namespace

void CTypeAhead::Install()
{
    if (s_pInstance || !qApp)
        return;
    s_pInstance = new CTypeAhead(qApp);
    qApp->installEventFilter(s_pInstance);
    qApp->installNativeEventFilter(s_pInstance);
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        s_pInstance->m_send = SendThroughOwnConnection;
}

void CTypeAhead::TakeKeysTypedBefore(QWidget* pDialog)
{
    if (pDialog)
        pDialog->setProperty(kTakesKeysProperty, true);
}

void CTypeAhead::SendHeldKeysThrough(CXSend send)
{
    Install();
    if (s_pInstance)
        s_pInstance->m_send = std::move(send);
}

void CTypeAhead::Gather(QWidget* pDialog)
{
    // Before the dialog shows, the main window still takes its keys: they
    // come here instead of to its fields. The round trip to the window
    // system brings every key typed until now.
    m_pGathering = pDialog;
    QGuiApplication::sync();
    m_pGathering = nullptr;
    // From here on the dialog shows and blocks the other windows.
    if (m_send) {
        StopHolding();
        m_pHolding = pDialog;
        m_bHoldingHasFocus = false;
    }
    if (m_keys.empty())
        return;
    // The dialog puts the focus in its first field as it shows; the keys go
    // there once it is up.
    m_pReplayTo = pDialog;
    QMetaObject::invokeMethod(this, &CTypeAhead::Replay, Qt::QueuedConnection);
}

void CTypeAhead::Replay()
{
    std::vector<CKey> keys;
    keys.swap(m_keys);
    QPointer<QWidget> pDialog = std::exchange(m_pReplayTo, nullptr);
    if (!pDialog || !pDialog->isVisible())
        return;
    for (const CKey& key : keys) {
        QWidget* pFocus = pDialog->focusWidget() ? pDialog->focusWidget() : pDialog.data();
        QKeyEvent press(QEvent::KeyPress, key.nKey, key.modifiers, key.strText, key.bRepeat, key.nCount);
        QCoreApplication::sendEvent(pFocus, &press);
    }
}

void CTypeAhead::SendHeld()
{
    // The keys taken while the dialog was built were typed before any held
    // here.
    if (m_pReplayTo)
        Replay();
    std::vector<CXEvent> held;
    held.swap(m_held);
    const auto dialogWindow = xcb_window_t(m_pHolding->winId());
    for (CXEvent& event : held) {
        auto* pKey = reinterpret_cast<xcb_key_press_event_t*>(event.data());
        pKey->event = dialogWindow;
        pKey->pad0 = kSentAgainMark;
        ++m_nOnTheWay;
        m_send(event);
    }
    if (m_nOnTheWay == 0)
        m_pHolding = nullptr;
}

void CTypeAhead::StopHolding()
{
    // Keys held for a dialog that closed before it had the focus go where
    // the window system sends keys now.
    std::vector<CXEvent> held;
    held.swap(m_held);
    m_pHolding = nullptr;
    for (const CXEvent& event : held)
        m_send(event);
}

bool CTypeAhead::nativeEventFilter(const QByteArray& eventType, void* pMessage, qintptr*)
{
    if (!m_send || !pMessage || eventType != "xcb_generic_event_t")
        return false;
    auto* pEvent = static_cast<xcb_generic_event_t*>(pMessage);
    const uint8_t type = pEvent->response_type & ~kSentBit;
    if (type == XCB_FOCUS_IN) {
        // The program's X code sends every key that comes after this to the
        // dialog: the held ones can follow. (A focus only under the pointer
        // moves nothing there.)
        const auto* pFocus = reinterpret_cast<const xcb_focus_in_event_t*>(pEvent);
        if (m_pHolding && !m_bHoldingHasFocus && pFocus->detail != XCB_NOTIFY_DETAIL_POINTER &&
            pFocus->event == xcb_window_t(m_pHolding->winId())) {
            m_bHoldingHasFocus = true;
            SendHeld();
        }
        return false;
    }
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    const auto* pKey = reinterpret_cast<const xcb_key_press_event_t*>(pEvent);
    if ((pEvent->response_type & kSentBit) && pKey->pad0 == kSentAgainMark) {
        // One of the held keys, back: the window system gives it to the
        // dialog.
        if (m_nOnTheWay > 0 && --m_nOnTheWay == 0 && m_held.empty() && m_bHoldingHasFocus)
            m_pHolding = nullptr;
        return false;
    }
    if (!m_pHolding)
        return false;
    CXEvent copy;
    std::memcpy(copy.data(), pKey, copy.size());
    m_held.push_back(copy);
    if (m_bHoldingHasFocus)
        SendHeld();
    return true;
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
    case QEvent::Hide:
        if (m_pHolding && pWatched == m_pHolding.data() && !pEvent->spontaneous())
            StopHolding();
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
