#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <vector>

class QWidget;

// Keys typed while a dialog opens reach the dialog. A person who presses
// Insert and types the name at once types while the program still builds
// the new-transaction sheet, and then while the window manager has not yet
// given the shown sheet the focus.
//
// While the dialog is built, the window system holds those keys for the
// main window: as a dialog that asks for it is shown, the keys waiting for
// other windows are taken first and then given to the dialog's focus field,
// in the order they were typed.
//
// Once the modal dialog shows, the main window is blocked, and every key the
// X server still sends to it (it goes on doing so until the window manager
// moves the focus) would be dropped before any widget sees it. So from then
// until the dialog has the focus, key events are taken as they come from the
// X server and held; once the dialog has the focus they are sent again,
// aimed at the dialog, back through the X server, so that they stay in order
// with the keys typed afterwards, and Qt's X code turns them into text as it
// does every key.
class CTypeAhead : public QObject, public QAbstractNativeEventFilter
{
public:
    // One X event as the server sends it: 32 bytes.
    using CXEvent = std::array<char, 32>;
    // Sends an event through the X server to this program.
    using CXSend = std::function<void(const CXEvent&)>;

    // Watches the application from now on: the program does this once at
    // start. Safe to call again. On X, held keys are sent through the
    // program's own connection.
    static void Install();
    // The dialog takes the keys typed while it was built and shown.
    static void TakeKeysTypedBefore(QWidget* pDialog);
    // Where held keys are sent: tests stand in for the X server.
    static void SendHeldKeysThrough(CXSend send);

    bool nativeEventFilter(const QByteArray& eventType, void* pMessage, qintptr* pResult) override;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    using QObject::QObject;
    void Gather(QWidget* pDialog);
    void Replay();
    void SendHeld();
    void StopHolding();

    // The dialog being shown while the waiting keys are taken.
    QPointer<QWidget> m_pGathering;
    struct CKey
    {
        int nKey;
        Qt::KeyboardModifiers modifiers;
        QString strText;
        bool bRepeat;
        ushort nCount;
    };
    std::vector<CKey> m_keys;
    // The dialog the gathered keys are for, until they are given to it.
    QPointer<QWidget> m_pReplayTo;

    CXSend m_send;
    // The dialog shown and waiting for the focus, and the key events held
    // for it, oldest first.
    QPointer<QWidget> m_pHolding;
    // The X server has told that the dialog has the focus.
    bool m_bHoldingHasFocus = false;
    std::vector<CXEvent> m_held;
    // Held events sent again and not yet back from the X server: keys that
    // come meanwhile wait behind them.
    int m_nOnTheWay = 0;
};
