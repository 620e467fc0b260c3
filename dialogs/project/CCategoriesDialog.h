#pragma once

#include "dialogs/project/CProjectDialog.h"
#include "model/CAccount.h"
#include "model/CCategory.h"
#include "model/CMonth.h"
#include "model/CShopingItem.h"

#include <array>
#include <optional>
#include <set>

class CCvListCtrl;
class CCvSmbButton;
class CCvStatic;
class CLanguage;
class CManager;
class CProject;
class CSettings;
class CUtilFuncs;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The categories dialog (167): the two-level list of income and expense
// categories with their budgets, and the editor that creates, changes,
// deletes and reorders them. In pick mode a caller preselects a category
// and reads back the one selected when the dialog closed. Every change goes
// to the database at once and leaves a record on the dialog's undo list;
// the dialog always ends with IDCANCEL.
class CCategoriesDialog : public CProjectDialog
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 167;
    static constexpr int kAcceleratorTable = 305;
    // The characters a category name may not hold: they separate the parts
    // of a category path in the project's files and lists.
    static const QString kForbiddenCharacters;

    // Type radios and budget radios, as the groups number them.
    enum TypeChoice
    {
        ExpenseType = 0,
        IncomeType = 1,
        SubcategoryType = 2,
    };

    // Neither is owned.
    CCategoriesDialog(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent = nullptr);
    ~CCategoriesDialog() override;

    bool OnInitDialog();
    int DoModal();

    void OnNewCategory();
    void OnChangeCategory();
    void OnDeleteCategory();
    void OnMoveUp() { MoveSelected(true); }
    void OnMoveDown() { MoveSelected(false); }
    void OnEnter() override;
    void OnClose();
    void UpdateControls();
    void LoadSelectedCategory();
    void FillCategoryList();
    void RefreshCategoryList();
    int FindCategoryRow(int id) const;
    void FillParentBox();

    // The budget column of a category: "-", the amount, or "~" and the
    // average of the twelve months.
    QString BudgetText(const CCategory& category) const;

    // Set by the caller before the dialog runs; none is owned.
    CLanguage* m_pLanguage;
    CUtilFuncs* m_pUtilFuncs;
    CManager* m_pManager = nullptr;
    CProject* m_pProject = nullptr;
    CSettings* m_pSettings = nullptr;
    CMonthList* m_pMonths = nullptr;
    CCategoryList* m_pCategories = nullptr;
    CAccountList* m_pAccounts = nullptr;
    CShopingList* m_pShopingList = nullptr;
    bool m_bPickMode = false;
    QString m_strSelectName;

    // Read by the caller after the dialog has closed.
    QString m_strChosen;
    // The chosen category's type (0 income, 1 expense); -1 until chosen.
    int m_nChosenType = -1;
    bool m_bChanged = false;

protected:
    void OnDeleteKey() override { OnDeleteCategory(); }
    void reject() override;

private:
    void BuildLayout();
    void FillRows(bool bInPlace);
    void OnTypeChosen();
    void OnBudgetChosen();
    int SelectedRow() const;
    int SelectedId() const;
    CCategory* FindCategory(int id) const;
    CCategory* FindTopLevel(const QString& name) const;
    // Refuses a name with a forbidden character; true when it is refused.
    // The name field without blanks at either end.
    QString EnteredName() const;
    bool RefuseName(const QString& name) const;
    int BudgetMode() const;
    std::array<double, 12> Budgets(int mode) const;
    double ReadAmount(const QLineEdit* pEdit) const;
    // A budget field's amount: 0 when empty, nothing when it is no amount.
    std::optional<double> ReadBudget(const QLineEdit* pEdit) const;
    // Shows why a budget field of the mode is no amount; false when all are.
    bool RefuseUnreadableBudgets(int mode) const;
    // The order values in memory follow the order on screen (1, 2, ...),
    // so that a category brought back by Undo finds its place again.
    void NumberOrder();
    void StoreOrder();
    // After a replay: categories that came back go to the place their order
    // value names, the others keep their order.
    void SortAfterReplay(const std::set<int>& idsBefore);
    std::set<int> CategoryIds() const;
    void SelectRowOf(int id);
    // Up and Down: the category changes places with its neighbour among
    // its siblings; the move is recorded.
    void MoveSelected(bool bUp);
    // The end of New and Change: the record (empty after a refusal, which
    // still ends a redo chain), the stored order, the list with the
    // category's row selected. A refused action keeps the fields as typed.
    void AddUndoRecordAndRefresh(const CUndoRecord& record, int id, bool bRefused);
    // Refuses a subcategory name that another child of the parent has:
    // two children of one name could not be told apart by their path.
    bool RefuseSiblingName(const CCategory& parent, const QString& name, int id) const;

    std::set<int> m_idsBeforeReplay;
    CCvListCtrl* m_pList;
    CCvSmbButton* m_pUp;
    CCvSmbButton* m_pDown;
    CCvSmbButton* m_pDelete;
    QLineEdit* m_pName;
    QButtonGroup* m_pTypeGroup;
    QComboBox* m_pParent;
    QButtonGroup* m_pBudgetGroup;
    QLineEdit* m_pAverage;
    std::array<QLineEdit*, 12> m_months{};
    std::array<QLabel*, 12> m_monthLabels{};
    QPushButton* m_pChange;
    QPushButton* m_pNew;
    QPushButton* m_pClose;
    CCvStatic* m_pNameMark;
    CCvStatic* m_pParentMark;
    CCvStatic* m_pLegendMark;
};
