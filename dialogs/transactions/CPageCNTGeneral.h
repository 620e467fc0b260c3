#pragma once

#include "document/DialogTypes.h"

#include <QTime>
#include <QWidget>

#include <array>

class CLanguage;
class CRequiredMark;
class CUtilFuncs;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;

// The General page of the new-transaction sheet (dialog 212): what one
// transaction is. The page writes nothing to the project; only the
// categories dialog it opens from its "..." button does, and the undo
// records of those changes collect on the page's undo list. After the sheet
// has ended with OK the owner calls CollectValues and reads the members.
class CPageCNTGeneral : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 212;
    enum EControlId
    {
        IdName = 1051,
        IdExpense = 1087,
        IdIncome = 1089,
        IdTransfer = 1090,
        IdCategory = 1028,
        IdChooseCategory = 1032,
        IdAmount = 1001,
        IdCalculate = 1078,
        IdOrigin = 1053,
        IdTarget = 1052,
        IdTargetLabel = 1072,
        IdDefaultTime = 1088,
        IdCustomTime = 1050,
        IdTime = 1002,
        IdTimeLabel = 1073,
        IdNotesLabel = 1074,
        IdNotes = 1005,
        IdApproved = 1135,
        IdRemind = 1136,
        IdMarkAmount = 1094,
        IdMarkName = 1095,
        IdMarkCategory = 1096,
        IdMarkTarget = 1097,
        IdMarkLegend = 1098,
        IdMarkOrigin = 1099,
        // Labels that have no control id of their own.
        IdNameLabel = 60001,
        IdCategoryLabel = 60002,
        IdAmountLabel = 60003,
        IdOriginLabel = 60004,
        IdLegendText = 60005,
    };

    // Neither is owned.
    CPageCNTGeneral(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent = nullptr);
    ~CPageCNTGeneral() override;

    // Fills the boxes from the references below; run once before the sheet
    // is shown.
    void OnInitDialog();

    // Reads the controls into the collected values; with bRemember the
    // origin account's id is kept for the next opening.
    virtual void CollectValues(bool bRemember = true);
    // Refills the category box; a dash (no category) or an empty text first.
    virtual void FillCategoryList(bool bDash);
    virtual int FindAccountId(const QString& text) const;
    // Shows the marks of the missing inputs and enables the sheet's OK
    // button while none shows.
    virtual void UpdateRequiredMarks();

    // The values exchanged with the controls.
    void ReadControls();
    void WriteControls();

    // References set by the owner before the sheet runs; none is owned.
    CCategoryList* m_pCategories = nullptr;
    CAccountList* m_pAccounts = nullptr;
    CMonthList* m_pMonths = nullptr;
    CSettings* m_pSettings = nullptr;
    CManager* m_pManager = nullptr;
    CShopingList* m_pShopingList = nullptr;
    CProject* m_pProject = nullptr;
    bool m_bMultiCurrency = false;

    // Values of the controls. Type index: 0 Expense, 1 Income, 2 Transfer;
    // time choice: 0 the default time, 1 the picker's.
    QString m_strName;
    int m_nTypeIndex = 0;
    QString m_strCategory;
    QString m_strAmount;
    QString m_strAccount;
    QString m_strTargetAccount;
    int m_nTimeChoice = 0;
    QTime m_time;
    QString m_strNotes;
    bool m_bApproved = false;
    bool m_bRemind = false;

    // Working members: the category kind listed (1 expense, 0 income, 2
    // transfer: every kind), a category picked in the categories dialog that
    // the next refill selects when its kind is the page's, the name offered
    // at opening, and whether the categories dialog changed anything.
    int m_nCategoryKind = 1;
    QString m_strPendingCategory;
    int m_nPendingKind = 0;
    QString m_strInitialName;
    bool m_bCategoriesChanged = false;
    // Newest first; the page has no redo list and no undo keys.
    CUndoList m_undoList;

    // Collected values: the category id (-1 none), the time of day and the
    // transaction type (0 income, 1 expense, 2 transfer).
    int m_nCategoryId = -1;
    int m_nHour = 9;
    int m_nMinute = 0;
    int m_nSecond = 0;
    int m_nType = 1;

    void OnExpense();
    void OnIncome();
    void OnTransfer();
    void OnDefaultTime();
    void OnCustomTime();
    void OnCalculate();
    void OnChooseCategory();
    void OnOriginAccountChange();
    void OnTargetAccountChange();
    // Every other notification of the name, category and amount boxes.
    void OnInputChange();

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void BuildControls();
    void BuildLayout();
    void ConnectControls();
    void FillAccountBoxes();
    // The boxes as wide as their widest entries, as far as the screen has
    // room for the sheet.
    void FitBoxes();
    void OnTypeChange(int nKind);
    void EnableOk(bool bEnable);
    QString Label(int nControlId) const;

    CLanguage* m_pLanguage;
    CUtilFuncs* m_pUtilFuncs;

    QComboBox* m_pName = nullptr;
    QButtonGroup* m_pTypeGroup = nullptr;
    std::array<QRadioButton*, 3> m_typeButtons{};
    QComboBox* m_pCategory = nullptr;
    QPushButton* m_pChooseCategory = nullptr;
    QLineEdit* m_pAmount = nullptr;
    QPushButton* m_pCalculate = nullptr;
    QComboBox* m_pOrigin = nullptr;
    QLabel* m_pTargetLabel = nullptr;
    QComboBox* m_pTarget = nullptr;
    QRadioButton* m_pDefaultTime = nullptr;
    QRadioButton* m_pCustomTime = nullptr;
    QTimeEdit* m_pTime = nullptr;
    QPlainTextEdit* m_pNotes = nullptr;
    QCheckBox* m_pApproved = nullptr;
    QCheckBox* m_pRemind = nullptr;
    CRequiredMark* m_pMarkAmount = nullptr;
    CRequiredMark* m_pMarkName = nullptr;
    CRequiredMark* m_pMarkCategory = nullptr;
    CRequiredMark* m_pMarkTarget = nullptr;
    CRequiredMark* m_pMarkOrigin = nullptr;
    bool m_bWriting = false;
};
