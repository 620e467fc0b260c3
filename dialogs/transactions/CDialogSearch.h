#pragma once

#include "document/CDialogUndo.h"
#include "document/CGroupEdit.h"
#include "document/CTransactionSearch.h"
#include "document/DialogTypes.h"

#include <QDialog>

#include <functional>
#include <vector>

class CCVPropertySheet;
class CCvListCtrl;
class CCvSmbButton;
class CCvStatic;
class CDialogAccelerators;
class CGEditGeneralDialog;
class CGEditMoveDialog;
class CLanguage;
class CUtilFuncs;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStringListModel;

// Search (dialog 271): finds transactions anywhere in the project by name,
// period, type and amount among chosen accounts and categories, lists them,
// and deletes the selected ones or changes them all at once through the
// group edit sheet. Every change goes to the database at once, leaves one
// undo record and can be undone inside the dialog; its caller takes the
// records over when it has closed.
class CDialogSearch : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 271;
    enum EControlId
    {
        IdClose = 2,
        IdFrom = 1002,
        IdTo = 1004,
        IdResults = 1029,
        IdAccounts = 1031,
        IdSearch = 1034,
        IdCategories = 1035,
        IdNameSwitch = 1052,
        IdPeriodSwitch = 1053,
        IdTypeSwitch = 1054,
        IdIncome = 1055,
        IdExpense = 1056,
        IdDelete = 1057,
        IdTransfer = 1058,
        IdAmountSwitch = 1059,
        IdDash = 1142,
        IdAllAccounts = 1201,
        IdAllCategories = 1202,
        IdName = 1203,
        IdComparison = 1204,
        IdGroupEdit = 1205,
        IdCount = 1207,
        IdAmount = 1221,
        // The two group boxes have no number of their own.
        IdAccountsGroup = 60001,
        IdCategoriesGroup = 60002,
    };
    enum ECommand
    {
        CmdSelectAll = 102,
        CmdUndo = 32976,
        CmdRedo = 32977,
    };
    enum EColumn
    {
        ColCheck,
        ColId,
        ColDate,
        ColName,
        ColType,
        ColAmount,
        ColAccount,
        ColCategory,
        ColumnCount
    };

    // Neither is owned.
    CDialogSearch(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent = nullptr);
    ~CDialogSearch() override;

    // The lists and records the document hands over; none is owned.
    void SetRequest(const CSearchRequest& request);
    void SetManager(CManager* pManager) { m_pManager = pManager; }
    CChangedWithUndoResult GetResult() const;

    bool OnInitDialog();
    int DoModal();

    void RunSearch();
    void FillResults();
    void FillNameList();
    void UpdateCriteria();
    void CheckAllAccounts();
    void CheckAllCategories();
    void OnListCheckChanged();
    void UpdateButtons();
    void OnDeleteSelected();
    void OnGroupEdit();
    // What OK of the group edit sheet leads to: the values applied to the
    // items in one batch and one undo record, and the search run again.
    void ApplyGroupEdit(const CGroupEditValues& values, CFoundItems& items);
    void OnSelectAllResults();
    void AddUndoRecord(const CUndoRecord& record);
    void OnUndo();
    void OnRedo();

    template <typename T> T* Control(int nId) const { return findChild<T*>(QString::number(nId)); }
    CCvListCtrl* Results() const { return m_pResults; }
    const CFoundItems& Found() const { return m_found; }
    const CDialogUndo& Undo() const { return m_undo; }
    bool IsChanged() const { return m_bChanged; }
    // The criteria as the controls show them now.
    CSearchCriteria ReadCriteria() const;

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    void reject() override;

private:
    void BuildLayout();
    void FillChoiceLists();
    bool OnCommand(int nCommand);
    // Runs one action that writes the database; a refused statement is
    // shown, the batch taken back, and the search run again.
    void RunAction(const std::function<void()>& action);
    void SelectAfterChange(int nMark);
    std::vector<int> SelectedRows() const;
    static std::vector<int> CheckedIds(const CCvListCtrl* pList);
    static int SelectAllValue(const CCvListCtrl* pList);
    void CheckAll(CCvListCtrl* pList, QCheckBox* pBox);

    CLanguage* m_pLanguage;
    CUtilFuncs* m_pUtilFuncs;

    CProjectCalculator* m_pCalculator = nullptr;
    CAccountList* m_pAccounts = nullptr;
    CCategoryList* m_pCategories = nullptr;
    CMonthList* m_pMonths = nullptr;
    CProject* m_pProject = nullptr;
    CSettings* m_pSettings = nullptr;
    CManager* m_pManager = nullptr;

    bool m_bChanged = false;
    // Clear while the dialog itself checks rows of the two lists.
    bool m_bCheckHandling = true;
    // Set when the project's names may have changed since the name box
    // was filled.
    bool m_bNamesChanged = true;
    // Set from the dialog's start until its first paint: reading every name
    // of a large project takes longer than a person should wait for the
    // window, so the names are read once it is on the screen.
    bool m_bNamesAfterPaint = false;
    int m_nModalResult = kDialogNotCreated;
    CDialogUndo m_undo;
    CFoundItems m_found;
    std::vector<int> m_accountIds;
    std::vector<int> m_categoryIds;

    QCheckBox* m_pNameSwitch = nullptr;
    QCheckBox* m_pPeriodSwitch = nullptr;
    QCheckBox* m_pTypeSwitch = nullptr;
    QCheckBox* m_pAmountSwitch = nullptr;
    QComboBox* m_pName = nullptr;
    QStringListModel* m_pNames = nullptr;
    QDateEdit* m_pFrom = nullptr;
    QLabel* m_pDash = nullptr;
    QDateEdit* m_pTo = nullptr;
    QCheckBox* m_pIncome = nullptr;
    QCheckBox* m_pExpense = nullptr;
    QCheckBox* m_pTransfer = nullptr;
    QComboBox* m_pComparison = nullptr;
    QLineEdit* m_pAmount = nullptr;
    CCvListCtrl* m_pAccountList = nullptr;
    CCvListCtrl* m_pCategoryList = nullptr;
    QCheckBox* m_pAllAccounts = nullptr;
    QCheckBox* m_pAllCategories = nullptr;
    QPushButton* m_pSearch = nullptr;
    CCvListCtrl* m_pResults = nullptr;
    CCvStatic* m_pCount = nullptr;
    CCvSmbButton* m_pGroupEdit = nullptr;
    CCvSmbButton* m_pDelete = nullptr;
    QPushButton* m_pClose = nullptr;
    CDialogAccelerators* m_pAccelerators = nullptr;
};

// Runs the search dialog on the request and gives back what the document
// takes over.
CChangedWithUndoResult RunSearchDialog(const CSearchRequest& request);
