/*
 * Names and captions the dialog from its id, then lets the derived class fill its controls before
 * the modal loop starts.
 */
#include "dialogs/project/CProjectCommandDialog.h"

#include "core/CLanguageResources.h"

#include <QBoxLayout>
#include <QPushButton>

CProjectCommandDialog::CProjectCommandDialog(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, int nDialogId, QWidget* pParent)
    : QDialog(pParent), m_pLanguage(pLanguage), m_pUtilFuncs(pUtilFuncs)
{
    setObjectName(QString::number(nDialogId));
    setWindowTitle(g_resources.GetDialogText(nDialogId, 0));
}

int CProjectCommandDialog::DoModal()
{
    // The returned bool is dropped, so false does not keep the dialog from opening.
    OnInitDialog();
    return exec();
}

QHBoxLayout* CProjectCommandDialog::ButtonRow(std::initializer_list<QPushButton*> buttons)
{
    auto* pRow = new QHBoxLayout;
    pRow->addStretch(1);
    for (QPushButton* pButton : buttons)
        pRow->addWidget(pButton);
    return pRow;
}
