#pragma once

#include "document/CDialogUndo.h"
#include "document/DialogTypes.h"

#include <QWidget>

#include <functional>
#include <memory>

class CCvListCtrl;
class CDialogAccelerators;
class CLanguage;
class CRequiredMark;
class CUtilFuncs;
class QCheckBox;
class QDateEdit;
class QPushButton;
class QRadioButton;

// The page of due transactions of the verification sheet (dialog 226): the
// transactions whose moment has come but which are not approved yet, each
// with a check box. The checked ones are approved, moved to a new date or
// deleted; every action goes to the database at once in one transaction
// and leaves one undo record on the list the sheet's two pages share.
class CScheduledTransactions : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 226;
    enum EControlId
    {
        IdDate = 1002,
        IdApprove = 1003,
        IdSetNewDate = 1004,
        IdDelete = 1005,
        IdList = 1029,
        IdSelectAll = 1050,
        IdApply = 1126,
        IdMarker = 1127,
        IdAutoCheck = 1160,
    };
    enum ECommand
    {
        CmdUndo = 32976,
        CmdRedo = 32977,
    };
    enum EColumn
    {
        ColCheck,
        ColId,
        ColName,
        ColDate,
        ColAmount,
        ColumnCount
    };
    // The chosen action, the index of the radio group.
    enum EAction
    {
        ActionApprove,
        ActionSetNewDate,
        ActionDelete
    };

    // Neither is owned.
    CScheduledTransactions(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent = nullptr);
    ~CScheduledTransactions() override;

    void SetManager(CManager* pManager) { m_pManager = pManager; }
    // The undo and redo lists of the sheet, owned by its owner, and the
    // replay of their records, which the two pages share; set before
    // OnInitDialog.
    void SetSharedLists(CUndoList* pUndoList, CUndoList* pRedoList, const CDialogUndo::CReplayLists& replay);

    // Fills the page from the references below; false when one is missing.
    // Runs when the page is first shown, unless called before.
    bool OnInitDialog();

    // References set by the owner before the sheet runs; none is owned.
    CScheduledItemList* m_pItems = nullptr;
    CMonthList* m_pMonths = nullptr;
    CProject* m_pProject = nullptr;
    CSettings* m_pSettings = nullptr;
    CProjectCalculator* m_pCalculator = nullptr;
    CAccountList* m_pAccounts = nullptr;
    CCategoryList* m_pCategories = nullptr;
    QString m_strTitle;
    // Set by the owner whose title carries the number of due rows: every
    // fill writes the number the list now shows into the title.
    bool m_bCountInTitle = false;

    // Set by the first Apply; the owner reads it after the sheet.
    bool m_bChanged = false;
    // The controls' values (ReadControls / WriteControls).
    int m_nAction = ActionApprove;
    int m_nSelectAll = 0;
    int m_nAutoCheck = 0;

    void ReadControls();
    void WriteControls();

    void OnOK();
    void FillList();
    void OnApply();
    void ApproveSelected();
    void DeleteSelected();
    void MoveSelected();
    void OnSetNewDate();
    void EnableNewDate(bool bEnable);
    void OnApprove();
    void OnDelete();
    void OnDateChange();
    void ValidateNewDate();
    void UpdateButtons();
    void OnListItemChanging();
    void OnSelectAll();
    void OnListClick();
    void OnListCheckChanged(int nRow);
    void OnAutoCheck();
    void OnUndo();
    void OnRedo();
    void AddUndoRecord(const CUndoRecord& record);
    // What follows an undo or redo of the shared lists: the items find
    // their transactions again by id, and the list is refilled.
    void RefreshAfterReplay();

    template <typename T> T* Control(int nId) const { return findChild<T*>(QString::number(nId)); }
    CCvListCtrl* List() const { return m_pList; }
    const CDialogUndo& Undo() const { return *m_pUndo; }

protected:
    void showEvent(QShowEvent* pEvent) override;

private:
    void BuildLayout();
    void InsertColumns();
    // Makes the date picker wide enough for the longest date it can show.
    void FitDateToLongestDate();
    bool OnCommand(int nCommand);
    // Runs one action that writes the database; a refused statement is
    // shown and the page shows what memory holds again.
    void RunAction(const std::function<void()>& action);

    CLanguage* m_pLanguage;
    CUtilFuncs* m_pUtilFuncs;
    CManager* m_pManager = nullptr;
    std::unique_ptr<CDialogUndo> m_pUndo;
    bool m_bInitialised = false;
    bool m_bFilling = false;

    CCvListCtrl* m_pList = nullptr;
    QCheckBox* m_pSelectAll = nullptr;
    QRadioButton* m_pApprove = nullptr;
    QRadioButton* m_pSetNewDate = nullptr;
    QRadioButton* m_pDelete = nullptr;
    QDateEdit* m_pDate = nullptr;
    CRequiredMark* m_pMarker = nullptr;
    QPushButton* m_pApply = nullptr;
    QCheckBox* m_pAutoCheck = nullptr;
    CDialogAccelerators* m_pAccelerators = nullptr;
};
