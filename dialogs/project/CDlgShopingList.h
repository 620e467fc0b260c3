#pragma once

#include "dialogs/project/CProjectDialog.h"
#include "model/CCategory.h"
#include "model/CMonth.h"
#include "model/CShopingItem.h"

#include <optional>

class CCvListCtrl;
class CCvSmbButton;
class CCvStatic;
class CLanguage;
class CManager;
class CProject;
class CSettings;
class CUtilFuncs;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// The shopping list (308): the things to buy with priority, category,
// price, shop, comments and a tick once bought. Every change goes to the
// database at once and can be undone while the dialog is open; the
// document takes no records afterwards and only saves.
class CDlgShopingList : public CProjectDialog
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 308;
    static constexpr int kAcceleratorTable = 309;

    // Neither is owned.
    CDlgShopingList(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent = nullptr);
    ~CDlgShopingList() override;

    bool OnInitDialog();
    int DoModal();

    void FillList();
    void FillCategories();
    // Loads the editor from the marked row; with bForce also when that row
    // is already the one shown (after a replay changed it).
    void ShowSelected(bool bForce = false);
    void UpdateButtons();
    void OnNew();
    void OnChange();
    void OnDelete();
    void OnCalculate();
    void OnPickCategory();
    void OnHideChecked();
    void OnListCheckChanged();

    // The price field as a number: without the thousands separator, read
    // through the number normalisation; 0 when it holds none.
    double PriceValue() const;

    // Set by the caller before the dialog runs; none is owned.
    CLanguage* m_pLanguage;
    CUtilFuncs* m_pUtilFuncs;
    CManager* m_pManager = nullptr;
    CMonthList* m_pMonths = nullptr;
    CShopingList* m_pShopingList = nullptr;
    CSettings* m_pSettings = nullptr;
    CProject* m_pProject = nullptr;
    CCategoryList* m_pCategories = nullptr;

    // Read by the caller after the dialog has closed.
    bool m_bChanged = false;
    bool m_bCategoriesChanged = false;
    int m_nSelectedId = -1;

protected:
    // The pop-up calculator on the value; its result, or nothing.
    virtual std::optional<double> RunCalculator(double dValue);
    // Enter changes the marked entry.
    void OnEnter() override { OnChange(); }
    void OnDeleteKey() override { OnDelete(); }

private:
    void BuildLayout();
    int MarkedRow() const;
    // The category box's entry, "-" when none is chosen.
    QString CategoryText() const;
    // False, with the refusal shown, when the price is a number beyond the
    // amount bound.
    bool PriceIsTaken() const;
    int Priority() const;
    void SelectCategoryNamed(const QString& text, int nFrom);

    bool m_bReady = false;
    bool m_bHideChecked = false;
    CCvListCtrl* m_pList;
    QCheckBox* m_pHideChecked;
    CCvSmbButton* m_pDelete;
    QLineEdit* m_pName;
    QComboBox* m_pCategory;
    QPushButton* m_pPick;
    QLineEdit* m_pPrice;
    QPushButton* m_pCalculate;
    QButtonGroup* m_pPriority;
    QLineEdit* m_pShop;
    QLineEdit* m_pComments;
    QPushButton* m_pChange;
    QPushButton* m_pNew;
    QPushButton* m_pClose;
    CCvStatic* m_pNameMark;
    CCvStatic* m_pLegendMark;
};
