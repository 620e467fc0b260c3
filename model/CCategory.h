#pragma once

#include <QString>

#include <list>
#include <vector>

class CArchiveReader;

// An income or expense category with its subcategories and monthly budgets.
// Two levels: top-level categories hold their subcategories by value, and a
// subcategory has its parent's kind. Copying or moving a category points the
// subcategories of the new object at the new object.
class CCategory
{
public:
    enum Type
    {
        Income = 0,
        Expense = 1,
    };
    enum BudgetMode
    {
        NoBudget = 0,
        SameEveryMonth = 1,
        PerMonth = 2,
    };

    CCategory() = default;
    CCategory(const CCategory& other);
    CCategory(CCategory&& other) noexcept;
    CCategory& operator=(const CCategory& other);
    CCategory& operator=(CCategory&& other) noexcept;
    virtual ~CCategory();

    virtual bool IsExpense() const;
    virtual bool IsIncome() const;
    // Reads one category with its subcategories from an older archive
    // (versions 3.0 to 3.3). The subcategories and budgets are emptied first,
    // for every version. Throws CArchiveException; the category then keeps
    // its other fields and has no subcategories.
    virtual void Load(CArchiveReader& ar, int major, int minor, const QString& key);
    // Makes this category the parent of the given one and gives it this
    // category's kind; the caller appends it to the list.
    virtual void AttachSubcategory(CCategory* pCategory);
    // Removes every subcategory and empties the budgets.
    virtual void ClearSubcategories();
    virtual CCategory* FindSubcategory(int id);
    virtual CCategory* FindSubcategoryByName(const QString& name);
    virtual void RemoveSubcategory(int id);
    virtual void MoveSubcategoryUp(int id);
    virtual void MoveSubcategoryDown(int id);
    virtual bool HasOtherSubcategoryNamed(const QString& name, int id) const;
    virtual bool HasSubcategoryNamed(const QString& name) const;
    virtual int GetType() const;
    // Sets the kind of this category and of every subcategory.
    virtual void SetType(int type);

    const CCategory* FindSubcategory(int id) const;
    // The budget of a calendar month (1 to 12) as the budget mode reads it:
    // 0.0 without a budget and for a month the array does not hold.
    double GetMonthBudget(int month) const;
    // The parent's name, " : " and the own name for a subcategory; the own
    // name otherwise.
    QString GetDisplayName() const;
    // The record text of undo/redo commands: id, name, type, shown flag,
    // totals, transaction count, parent id (-1 for none), the twelve monthly
    // budgets as the mode keeps them (-1 where there is none), mode and
    // order, with every empty field marked.
    QString GetCommandText() const;
    static QString EscapeField(QString text);
    // "y" for true, "n" for false.
    static QString BoolText(bool flag);

    int m_nType = Income;
    int m_nOrderInList = 0;
    QString m_strName;
    int m_nId = 0;
    bool m_bShown = true;
    double m_dIncomeAmount = 0.0;
    double m_dExpenseAmount = 0.0;
    double m_dTransactionCount = 0.0;
    CCategory* m_pParent = nullptr;
    std::list<CCategory> m_subcategories;
    std::vector<double> m_budgets;
    qint16 m_nBudgetMode = NoBudget;

private:
    void AdoptSubcategories();
    std::list<CCategory>::iterator FindIterator(int id);
};

// Transactions point at elements of such lists, so the elements must not
// move.
using CCategoryList = std::list<CCategory>;
