#pragma once

#include "dialogs/project/CProjectDialog.h"
#include "model/CAccount.h"
#include "model/CMonth.h"

class CCvListCtrl;
class CCvSmbButton;
class CCvStatic;
class CLanguage;
class CManager;
class CProject;
class CProjectCalculator;
class CSettings;
class CUtilFuncs;
class QComboBox;
class QLineEdit;
class QPushButton;

// The accounts dialog (174): lists the project's accounts and creates,
// changes, deletes and reorders them in the document's list. Every change
// goes to the database at once and leaves a record on the dialog's undo
// list; the dialog always ends with IDCANCEL.
class CAccountDlg : public CProjectDialog
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 174;
    static constexpr int kAcceleratorTable = 304;

    // Neither is owned.
    CAccountDlg(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent = nullptr);
    ~CAccountDlg() override;

    void SetManager(CManager* pManager) { m_pManager = pManager; }
    // Fills the boxes and the list; runs before the dialog is shown.
    bool OnInitDialog();
    int DoModal();

    void OnNewAccount();
    void OnChangeAccount();
    void OnDeleteAccount();
    void OnMoveUp() { MoveSelected(true); }
    void OnMoveDown() { MoveSelected(false); }
    void OnEnter() override;
    void LoadSelectedAccount();
    void UpdateControls();
    void FillAccountList();

    // Set by the caller before the dialog runs; none is owned.
    CLanguage* m_pLanguage;
    CUtilFuncs* m_pUtilFuncs;
    CManager* m_pManager = nullptr;
    CProject* m_pProject = nullptr;
    CProjectCalculator* m_pCalculator = nullptr;
    CMonthList* m_pMonths = nullptr;
    CAccountList* m_pAccounts = nullptr;
    CSettings* m_pSettings = nullptr;
    QString m_strSelectName;

    // Read by the caller after the dialog has closed.
    bool m_bChanged = false;
    int m_nAccountId = -1;
    int m_nMaxId = -1;

protected:
    void OnDeleteKey() override { OnDeleteAccount(); }

private:
    void BuildLayout();
    // Up and Down: the account changes places with its neighbour; the
    // order is stored, no record is made.
    void MoveSelected(bool bUp);
    // The name as New and Change take it: cut to 60 characters, then
    // without white space at both ends; written back into the field.
    QString TakeName();
    bool HasType() const;
    int ChosenType() const;
    QString TypeText(int type) const;
    CAccount* FindAccount(int id) const;
    // The selected row, -1 when none.
    int SelectedRow() const;
    // The currency the box names, or the project's base when it names none.
    void SelectCurrency(const CAccount* pAccount);

    CCvListCtrl* m_pList;
    CCvSmbButton* m_pUp;
    CCvSmbButton* m_pDown;
    CCvSmbButton* m_pDelete;
    QLineEdit* m_pName;
    QLineEdit* m_pNumber;
    QComboBox* m_pType;
    QComboBox* m_pCurrency;
    QLineEdit* m_pBank;
    QLineEdit* m_pNotes;
    QPushButton* m_pChange;
    QPushButton* m_pNew;
    QPushButton* m_pClose;
    CCvStatic* m_pNameMark;
    CCvStatic* m_pTypeMark;
    CCvStatic* m_pLegendMark;
};
