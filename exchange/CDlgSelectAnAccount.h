#pragma once

#include "document/DialogTypes.h"

#include <QDialog>

class CUtilFuncs;
class QComboBox;
class QLabel;
class QPushButton;

// Asks which account receives imported transactions that come before any
// account of their file, or, in a project of several currencies, those of
// an account the file names and the project lacks (above the list, what
// the file says of it: its name and its currency, or that it gives none).
// In a project of several currencies the accounts are listed with their
// currency, only those of the file's currency when the file says it, so
// the person can choose one of the currency the file's amounts are in.
// Asked about an account the file names, it offers to make that one and
// every further one the project lacks new, in the base currency, at once;
// Cancel there stops the whole import.
// Its "..." opens the accounts dialog, so an account can be made first;
// the engine is brought up to date before (the accounts dialog must see
// what was imported so far), and that dialog's undo records are dropped,
// since an import cannot be undone.
class CDlgSelectAnAccount : public QDialog
{
public:
    CDlgSelectAnAccount(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent = nullptr);

    bool OnInitDialog();
    // Every account's name in list order (only those of the request's
    // currency when it names one), with its currency's code in a project of
    // several currencies, none selected.
    void FillAccounts();
    void OnSelectOk();
    void OnSelectCancel();
    // This and every further account of the file the project lacks made
    // new: no more questions.
    void OnAllNew();
    void OnEditAccounts();
    int DoModal();

    CSelectAccountRequest m_request;
    QString m_strChosenName;
    bool m_bAllNew = false;

    QComboBox* AccountList() const { return m_pAccountList; }

private:
    CLanguage* m_pLanguage;
    CUtilFuncs* m_pUtilFuncs;
    QComboBox* m_pAccountList = nullptr;
    QLabel* m_pFileAccount = nullptr;
    QPushButton* m_pAllNew = nullptr;
};
