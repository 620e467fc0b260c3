#include "dialogs/project/CProjectDialog.h"

#include "controls/CCvListCtrl.h"
#include "controls/CCvSmbButton.h"
#include "controls/CCvStatic.h"
#include "controls/CDialogAccelerators.h"
#include "dialogs/project/ProjectDialogTools.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>

using namespace ProjectDialogTools;

CProjectDialog::CProjectDialog(int nDialogId, int nAcceleratorTable, QWidget* pParent)
    : QDialog(pParent), m_nDialogId(nDialogId)
{
    setObjectName(QString::number(nDialogId));
    setWindowTitle(Label(nDialogId, 0));
    // Ctrl+Z and Ctrl+Y (or Ctrl+Shift+Z) are the only way to undo inside
    // the dialog; they win over a focused line edit's own undo.
    m_pAccelerators = new CDialogAccelerators(this, nAcceleratorTable, [this](int command) {
        if (command == kUndoCommand)
            OnUndo();
        else if (command == kRedoCommand)
            OnRedo();
        else
            return false;
        return true;
    });
}

CProjectDialog::~CProjectDialog() = default;

void CProjectDialog::OnUndo()
{
    m_undo.OnUndo();
}

void CProjectDialog::OnRedo()
{
    m_undo.OnRedo();
}

void CProjectDialog::WatchDeleteKey(QWidget* pList)
{
    m_pDeleteKeyList = pList;
    pList->installEventFilter(this);
}

CCvListCtrl* CProjectDialog::MakeList(int nId)
{
    auto* pList = Named(new CCvListCtrl(this), nId);
    pList->setSelectionMode(QAbstractItemView::SingleSelection);
    WatchDeleteKey(pList);
    return pList;
}

CCvSmbButton* CProjectDialog::MakeSymbolButton(int nId)
{
    auto* pButton = Named(new CCvSmbButton(this), nId);
    pButton->setAutoDefault(false);
    return pButton;
}

QHBoxLayout* CProjectDialog::ListWithButtons(QWidget* pList, QWidget* pUp, QWidget* pDown, QWidget* pDelete)
{
    auto* pSide = new QVBoxLayout;
    for (QWidget* pButton : {pUp, pDown})
        if (pButton)
            pSide->addWidget(pButton);
    pSide->addStretch(1);
    if (pDelete)
        pSide->addWidget(pDelete);
    auto* pRow = new QHBoxLayout;
    pRow->addWidget(pList, 1);
    pRow->addLayout(pSide);
    return pRow;
}

QHBoxLayout* CProjectDialog::ButtonRow(CCvStatic* pLegendMark, int nLegendId, std::initializer_list<QWidget*> buttons)
{
    auto* pRow = new QHBoxLayout;
    pRow->addWidget(pLegendMark);
    pRow->addWidget(Named(new QLabel(Label(m_nDialogId, nLegendId), this), nLegendId));
    pRow->addStretch(1);
    for (QWidget* pButton : buttons)
        pRow->addWidget(pButton);
    return pRow;
}

void CProjectDialog::keyPressEvent(QKeyEvent* pEvent)
{
    if (pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter) {
        OnEnter();
        return;
    }
    QDialog::keyPressEvent(pEvent);
}

bool CProjectDialog::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == m_pDeleteKeyList && pEvent->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(pEvent)->key() == Qt::Key_Delete) {
        OnDeleteKey();
        return true;
    }
    return QDialog::eventFilter(pWatched, pEvent);
}
