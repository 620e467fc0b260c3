#pragma once

#include "document/CDialogUndo.h"
#include "document/DialogTypes.h"

#include <QWidget>

#include <functional>
#include <memory>

class CBudgetError;
class CCvListCtrl;
class CDialogAccelerators;
class CLanguage;
class CUtilFuncs;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

// The over-budget page of the verification sheet (dialog 296): the
// transactions that take a category over its monthly budget, as the balance
// engine's budget check found them, the current ones first and the
// acknowledged ones greyed after them, with a sentence that explains the
// marked one. Edit opens the transaction list on the overrun's day; Ignore
// acknowledges an overrun or makes it current again. Both can be undone on
// the list the sheet's two pages share.
class CDlgVerifyBudget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 296;
    enum EControlId
    {
        IdList = 1029,
        IdAutoCheck = 1160,
        IdEdit = 1205,
        IdIgnore = 1230,
        IdDescription = 1231,
        // The group box has no number of its own; this names it in the
        // language files.
        IdDescriptionGroup = 60001,
    };
    enum ECommand
    {
        CmdUndo = 32976,
        CmdRedo = 32977,
    };
    enum EColumn
    {
        ColMark,
        ColId,
        ColName,
        ColDate,
        ColAmount,
        ColumnCount
    };

    // Neither is owned.
    CDlgVerifyBudget(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent = nullptr);
    ~CDlgVerifyBudget() override;

    void SetCalculator(CProjectCalculator* pCalculator) { m_pCalculator = pCalculator; }
    void SetManager(CManager* pManager) { m_pManager = pManager; }
    // The undo and redo lists of the sheet, owned by its owner, and the
    // replay of their records, which the two pages share; set before
    // OnInitDialog.
    void SetSharedLists(CUndoList* pUndoList, CUndoList* pRedoList, const CDialogUndo::CReplayLists& replay);
    // Runs after this page's own refresh of an undo or redo: the records
    // are shared, so the other page may have to show their effect too.
    void SetAfterReplay(std::function<void()> afterReplay) { m_afterReplay = std::move(afterReplay); }

    // Fills the page from the references below; false when one is missing.
    // Runs when the page is first shown, unless called before.
    bool OnInitDialog();

    // References set by the owner before the sheet runs; none is owned.
    CSettings* m_pSettings = nullptr;
    CTime m_from;
    CTime m_to;
    CShopingList* m_pShopingList = nullptr;
    CAccountList* m_pAccounts = nullptr;
    CCategoryList* m_pCategories = nullptr;
    CAccountFilter* m_pAccountFilter = nullptr;
    CMonthList* m_pMonths = nullptr;
    CProject* m_pProject = nullptr;

    // Set by an Edit that changed something; the owner reads it.
    bool m_bChanged = false;
    // The controls' values (ReadControls / WriteControls). The description
    // as the text table writes it, with "\r\n" between its sentences.
    QString m_strDescription;
    int m_nAutoCheck = 0;

    void ReadControls();
    void WriteControls();

    void FillList();
    void ShowDescription();
    CBudgetError* FindOverrun(int nTransactionId);
    void OnIgnore();
    void OnEdit();
    void OnAutoCheck();
    void OnUndo();
    void OnRedo();
    void AddUndoRecord(const CUndoRecord& record);

    template <typename T> T* Control(int nId) const { return findChild<T*>(QString::number(nId)); }
    CCvListCtrl* List() const { return m_pList; }
    const CDialogUndo& Undo() const { return *m_pUndo; }
    // The marked row (the list's current row), -1 when none.
    int MarkedRow() const;

protected:
    void showEvent(QShowEvent* pEvent) override;

private:
    void BuildLayout();
    bool OnCommand(int nCommand);
    void RunAction(const std::function<void()>& action);
    // The balances and the budget check again, as after a change of the
    // project's transactions.
    void Recheck();
    int RowId(int nRow) const;
    void MarkRow(int nRow);

    CLanguage* m_pLanguage;
    CUtilFuncs* m_pUtilFuncs;
    CProjectCalculator* m_pCalculator = nullptr;
    CManager* m_pManager = nullptr;
    std::unique_ptr<CDialogUndo> m_pUndo;
    std::function<void()> m_afterReplay;
    bool m_bInitialised = false;

    CCvListCtrl* m_pList = nullptr;
    QGroupBox* m_pDescriptionGroup = nullptr;
    QLabel* m_pDescription = nullptr;
    QPushButton* m_pEdit = nullptr;
    QPushButton* m_pIgnore = nullptr;
    QCheckBox* m_pAutoCheck = nullptr;
    CDialogAccelerators* m_pAccelerators = nullptr;
};
