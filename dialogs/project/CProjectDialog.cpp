/*
 * Takes object name and caption from the dialog id and runs the dialog modally once OnInitDialog
 * has filled it.
 */
#include "dialogs/project/CProjectDialog.h"

#include "core/CLanguageResources.h"

#include <QBoxLayout>
#include <QPushButton>

CProjectDialog::CProjectDialog(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, int nDialogId, QWidget* pParent)
    : QDialog(pParent), m_pLanguage(pLanguage), m_pUtilFuncs(pUtilFuncs)
{
    setObjectName(QString::number(nDialogId));
    setWindowTitle(g_resources.GetDialogText(nDialogId, 0));
}

int CProjectDialog::DoModal()
{
    OnInitDialog();
    return exec();
}

QHBoxLayout* CProjectDialog::ButtonRow(std::initializer_list<QPushButton*> buttons)
{
    auto* pRow = new QHBoxLayout;
    // Added before the buttons, the stretch takes the spare width and pushes them right.
    pRow->addStretch(1);
    for (QPushButton* pButton : buttons)
        pRow->addWidget(pButton);
    return pRow;
}
