#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

class QWidget;

// Keys typed while a dialog is being built reach the dialog. A person who
// presses Insert and types the name at once types while the program still
// builds the new-transaction sheet; the window system holds those keys for
// the main window, and once the modal sheet shows, the main window is
// blocked and they would be lost. So as a dialog that asks for it is shown,
// the keys waiting for other windows are taken first and then given to the
// dialog's focus field, in the order they were typed.
class CTypeAhead : public QObject
{
public:
    // Watches the application from now on: the program does this once at
    // start. Safe to call again.
    static void Install();
    // The dialog takes the keys typed while it was built.
    static void TakeKeysTypedBefore(QWidget* pDialog);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    using QObject::QObject;
    void Gather(QWidget* pDialog);
    void Replay(QWidget* pDialog);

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
};
