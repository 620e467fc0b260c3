#pragma once

#include <QObject>

#include <functional>
#include <map>

class QKeyEvent;
class QWidget;

// The keys of one dialog's accelerator table, by the table's number in the
// language files. They win over the focused control's own keys: Ctrl+Z in a
// line edit of an editing dialog undoes the dialog's last action, not the
// typing. A key is taken when its command handler says it handled it.
class CDialogAccelerators : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<bool(int nCommandId)>;

    // Owned by the dialog; watches the keys of the dialog's window only (a
    // page of a sheet: the sheet's window while the page is shown). A
    // table that is missing from the language files translates no keys.
    CDialogAccelerators(QWidget* pDialog, int nTableId, Handler handler);
    ~CDialogAccelerators() override;

    bool IsLoaded() const { return !m_commands.empty(); }
    // The command a key stands for, or -1.
    int CommandFor(const QKeyEvent& event) const;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    bool InDialog(QObject* pWatched) const;

    QWidget* m_pDialog;
    Handler m_handler;
    // Key sequence (as QKeySequence's int form) -> command id.
    std::map<int, int> m_commands;
};
