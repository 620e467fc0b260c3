#pragma once

#include <QDialog>

#include <initializer_list>

class CLanguage;
class CUtilFuncs;
class QHBoxLayout;
class QPushButton;

// A dialog of the project commands: named by its dialog id, with its
// caption from the language file; the document sets its members, then
// DoModal fills it from them and runs it. Nothing is written before OK.
// The dialogs that write each action at once and undo it themselves
// (accounts, categories, shopping list) have their own base,
// CProjectDialog, whose header says why the two stay apart.
class CProjectCommandDialog : public QDialog
{
public:
    // Neither is owned.
    CProjectCommandDialog(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, int nDialogId, QWidget* pParent = nullptr);

    int DoModal();
    // Fills the controls from the members; runs before the dialog is shown.
    virtual bool OnInitDialog() = 0;

protected:
    // The buttons in a row at the bottom right.
    static QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons);

    CLanguage* m_pLanguage;
    CUtilFuncs* m_pUtilFuncs;
};
