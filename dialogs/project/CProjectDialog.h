#pragma once

#include "document/CDialogUndo.h"

#include <QDialog>

#include <initializer_list>

class CCvListCtrl;
class CCvSmbButton;
class CCvStatic;
class CDialogAccelerators;
class QBoxLayout;
class QHBoxLayout;

// What the accounts, categories and shopping-list dialogs have in common:
// their undo and redo lists with the keys of their accelerator table, Enter
// running the dialog's own action rather than a button, the Delete key of
// their list, and the rows of their layout that look alike.
//
// The plain dialogs of the project commands (period, name, password,
// options, backups, statistics, category chart) stand on
// CProjectCommandDialog instead, and the
// two bases stay apart on purpose: these dialogs write every action to the
// database at once, keep it on their own undo list for the caller to take
// over, take Ctrl+Z/Ctrl+Y and Enter away from their fields and always end
// with Cancel; the plain ones change nothing until OK, which their
// DoModal answers, and must let Enter press their default button. One base
// would hand each kind the other's keys.
class CProjectDialog : public QDialog
{
    Q_OBJECT
public:
    CProjectDialog(int nDialogId, int nAcceleratorTable, QWidget* pParent);
    ~CProjectDialog() override;

    // Replay the newest record of the undo or the redo list.
    void OnUndo();
    void OnRedo();
    // Newest first.
    const CUndoList& UndoList() const { return m_undo.UndoList(); }
    const CUndoList& RedoList() const { return m_undo.RedoList(); }

protected:
    // Enter anywhere in the dialog.
    virtual void OnEnter() = 0;
    // The Delete key in the watched list.
    virtual void OnDeleteKey() = 0;
    // Every action ends with its record; an empty one still ends a redo chain.
    void AddUndoRecord(const CUndoRecord& record) { m_undo.AddUndoRecord(record); }
    void WatchDeleteKey(QWidget* pList);
    // The dialog's list (single selection, its Delete key watched).
    CCvListCtrl* MakeList(int nId);
    // A symbol button that Enter never presses.
    CCvSmbButton* MakeSymbolButton(int nId);

    // The list with its up, down and delete buttons beside it (any may be
    // null).
    static QHBoxLayout* ListWithButtons(QWidget* pList, QWidget* pUp, QWidget* pDown, QWidget* pDelete);
    // The legend of the required mark, then the buttons on the right.
    QHBoxLayout* ButtonRow(CCvStatic* pLegendMark, int nLegendId, std::initializer_list<QWidget*> buttons);

    void keyPressEvent(QKeyEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

    const int m_nDialogId;
    CDialogUndo m_undo;

private:
    CDialogAccelerators* m_pAccelerators;
    QWidget* m_pDeleteKeyList = nullptr;
};
