/*
 * Keeps categories as a tree: a parent holds its children by value in a list, and the children
 * point back at it. Copying, moving and loading therefore end by pointing the children at their
 * new owner. Lookups by id go through FindIterator, whose result removal and reordering use
 * directly on the list. Load builds a scratch category from the archive before taking over its
 * fields, and GetCommandText writes a category as one line of text, with budgets taken from
 * GetMonthBudget.
 */
#include "model/CCategory.h"

#include "core/CNumberText.h"
#include "model/CArchiveReader.h"
#include "model/CUndoCommand.h"

#include <algorithm>

// The parent pointer is copied as it is, so a copied subcategory still names the original's parent
// until its new owner adopts it.
CCategory::CCategory(const CCategory& other)
    : m_nType(other.m_nType), m_nOrderInList(other.m_nOrderInList), m_strName(other.m_strName), m_nId(other.m_nId),
      m_bShown(other.m_bShown), m_dIncomeAmount(other.m_dIncomeAmount), m_dExpenseAmount(other.m_dExpenseAmount),
      m_dTransactionCount(other.m_dTransactionCount), m_pParent(other.m_pParent),
      m_subcategories(other.m_subcategories), m_budgets(other.m_budgets), m_nBudgetMode(other.m_nBudgetMode)
{
    AdoptSubcategories();
}

CCategory::CCategory(CCategory&& other) noexcept
    : m_nType(other.m_nType), m_nOrderInList(other.m_nOrderInList), m_strName(std::move(other.m_strName)),
      m_nId(other.m_nId), m_bShown(other.m_bShown), m_dIncomeAmount(other.m_dIncomeAmount),
      m_dExpenseAmount(other.m_dExpenseAmount), m_dTransactionCount(other.m_dTransactionCount),
      m_pParent(other.m_pParent), m_subcategories(std::move(other.m_subcategories)),
      m_budgets(std::move(other.m_budgets)), m_nBudgetMode(other.m_nBudgetMode)
{
    AdoptSubcategories();
}

CCategory& CCategory::operator=(const CCategory& other)
{
    if (this != &other) {
        // Copying first means a failed allocation leaves this category unchanged. It also makes it
        // possible to assign from one of this category's own subcategories, which the move below
        // destroys.
        CCategory copy(other);
        *this = std::move(copy);
    }
    return *this;
}

CCategory& CCategory::operator=(CCategory&& other) noexcept
{
    if (this != &other) {
        m_nType = other.m_nType;
        m_nOrderInList = other.m_nOrderInList;
        m_strName = std::move(other.m_strName);
        m_nId = other.m_nId;
        m_bShown = other.m_bShown;
        m_dIncomeAmount = other.m_dIncomeAmount;
        m_dExpenseAmount = other.m_dExpenseAmount;
        m_dTransactionCount = other.m_dTransactionCount;
        m_pParent = other.m_pParent;
        // The old subcategories are destroyed here, so pointers to them end; those taken over keep
        // their addresses.
        m_subcategories = std::move(other.m_subcategories);
        m_budgets = std::move(other.m_budgets);
        m_nBudgetMode = other.m_nBudgetMode;
        AdoptSubcategories();
    }
    return *this;
}

CCategory::~CCategory()
{
    ClearSubcategories();
}

// One level is enough: deeper subcategories already point at the elements of this list, which set
// them in their own constructors.
void CCategory::AdoptSubcategories()
{
    for (CCategory& sub : m_subcategories)
        sub.m_pParent = this;
}

bool CCategory::IsExpense() const
{
    return m_nType == Expense;
}
bool CCategory::IsIncome() const
{
    return m_nType == Income;
}
int CCategory::GetType() const
{
    return m_nType;
}

void CCategory::SetType(int type)
{
    m_nType = type;
    for (CCategory& sub : m_subcategories)
        sub.SetType(type);
}

// Changes only the object passed in. A caller that appends by copy must attach first, as the copy
// takes over both the parent and the kind. Subcategories of the given category keep their kind.
void CCategory::AttachSubcategory(CCategory* pCategory)
{
    if (!pCategory)
        return;
    pCategory->m_pParent = this;
    pCategory->m_nType = m_nType;
}

void CCategory::ClearSubcategories()
{
    m_subcategories.clear();
    m_budgets.clear();
}

// Gives the first match, or end() when there is none; callers must test for end() before using it.
std::list<CCategory>::iterator CCategory::FindIterator(int id)
{
    return std::find_if(m_subcategories.begin(), m_subcategories.end(),
                        [id](const CCategory& sub) { return sub.m_nId == id; });
}

CCategory* CCategory::FindSubcategory(int id)
{
    const auto it = FindIterator(id);
    return it == m_subcategories.end() ? nullptr : &*it;
}

const CCategory* CCategory::FindSubcategory(int id) const
{
    return const_cast<CCategory*>(this)->FindSubcategory(id);
}

CCategory* CCategory::FindSubcategoryByName(const QString& name)
{
    for (CCategory& sub : m_subcategories) {
        if (sub.m_strName == name)
            return &sub;
    }
    return nullptr;
}

void CCategory::RemoveSubcategory(int id)
{
    const auto it = FindIterator(id);
    if (it != m_subcategories.end())
        m_subcategories.erase(it);
}

// Splicing keeps every element where it is in memory, so references to the
// subcategories stay valid.
void CCategory::MoveSubcategoryUp(int id)
{
    const auto it = FindIterator(id);
    if (it == m_subcategories.end() || it == m_subcategories.begin())
        return;
    // The test above makes std::prev valid. In A, B, C, moving C up gives A, C, B; m_nOrderInList
    // is not touched.
    m_subcategories.splice(std::prev(it), m_subcategories, it);
}

void CCategory::MoveSubcategoryDown(int id)
{
    const auto it = FindIterator(id);
    if (it == m_subcategories.end())
        return;
    const auto next = std::next(it);
    if (next == m_subcategories.end())
        return;
    // Moves the follower in front of this one: in A, B, C, moving A down takes B out and puts it
    // before A.
    m_subcategories.splice(it, m_subcategories, next);
}

bool CCategory::HasOtherSubcategoryNamed(const QString& name, int id) const
{
    // Skipping the given id lets a category keep its own name without counting as a duplicate. The
    // comparison is case-sensitive.
    return std::any_of(m_subcategories.begin(), m_subcategories.end(),
                       [&](const CCategory& sub) { return sub.m_nId != id && sub.m_strName == name; });
}

bool CCategory::HasSubcategoryNamed(const QString& name) const
{
    return std::any_of(m_subcategories.begin(), m_subcategories.end(),
                       [&](const CCategory& sub) { return sub.m_strName == name; });
}

double CCategory::GetMonthBudget(int month) const
{
    size_t index = 0;
    if (m_nBudgetMode == NoBudget)
        return 0.0;
    // With one budget for every month, index stays 0 and the month is not checked. Per month, 3
    // reads m_budgets[2], and a shorter array gives 0.0.
    if (m_nBudgetMode != SameEveryMonth) {
        if (month < 1 || month > 12)
            return 0.0;
        index = size_t(month - 1);
    }
    return index < m_budgets.size() ? m_budgets[index] : 0.0;
}

QString CCategory::GetDisplayName() const
{
    // Reads through the parent pointer, so the parent must still exist.
    if (m_pParent)
        return m_pParent->m_strName + QStringLiteral(" : ") + m_strName;
    return m_strName;
}

QString CCategory::EscapeField(QString text)
{
    return CUndoCommand::EscapeField(std::move(text));
}

QString CCategory::BoolText(bool flag)
{
    return flag ? QStringLiteral("y") : QStringLiteral("n");
}

QString CCategory::GetCommandText() const
{
    auto num = [](qint64 v) { return QString::fromLatin1(CNumberText::Int(v)); };
    auto amount = [](double v) { return QString::fromLatin1(CNumberText::Amount(v)); };
    // Fields are told apart by position alone, so their order and number are part of the format.
    // The name is the only free text and the only one escaped; the transaction count loses any
    // fraction.
    QStringList fields = {
        num(m_nId),
        EscapeField(m_strName),
        num(m_nType),
        BoolText(m_bShown),
        amount(m_dIncomeAmount),
        amount(m_dExpenseAmount),
        num(qint64(m_dTransactionCount)),
        num(m_pParent ? m_pParent->m_nId : -1),
    };
    for (int month = 1; month <= 12; ++month) {
        // A single budget of 50 is written as 50 for month 1 and -1 for the other eleven. In
        // PerMonth mode a month absent from the array is written as 0, not -1.
        const bool kept = m_nBudgetMode == PerMonth || (m_nBudgetMode == SameEveryMonth && month == 1);
        fields << amount(kept ? GetMonthBudget(month) : -1.0);
    }
    fields << num(m_nBudgetMode) << num(m_nOrderInList);
    return CUndoCommand::MarkEmptyFields(fields.join(QLatin1String("::")) + QLatin1Char(';'));
}

namespace {

// Items 1 to 7 of a category record take at least 16 bytes: id, an empty
// name, the flag, type, mode and a budget count of 0.
constexpr qint64 MinCategoryRecordBytes = 4 + 1 + 1 + 4 + 2 + 4;

// The reads follow the record's layout, so changing their order or a width would shift every later
// field.
void LoadOwnFields(CCategory& category, CArchiveReader& ar, const QString& key)
{
    category.m_nId = ar.ReadInt32();
    category.m_strName = ar.ReadScrambledString(key);
    category.m_bShown = ar.ReadBool();
    category.m_nType = ar.ReadInt32();
    const qint16 mode = ar.ReadInt16();
    // Only the three budget choices exist; anything else is no budget.
    category.m_nBudgetMode = mode >= CCategory::NoBudget && mode <= CCategory::PerMonth ? mode : qint16(CCategory::NoBudget);
    // Each budget is an 8-byte double, so the resize below cannot ask for more than the stream can
    // fill.
    const qint32 count = ar.ReadCount(8);
    category.m_budgets.resize(size_t(count));
    for (double& budget : category.m_budgets)
        budget = ar.ReadDouble();
}

} // namespace

void CCategory::Load(CArchiveReader& ar, int major, int minor, const QString& key)
{
    ClearSubcategories();
    switch (CArchiveReader::Version(major, minor)) {
    case 300:
    case 301:
    case 302:
    case 303:
        break;
    // Other versions read nothing, and the stream position stays where it was.
    default:
        return;
    }
    // Read into a scratch record, so a stream that ends early leaves this
    // category's fields as they were.
    CCategory loaded;
    LoadOwnFields(loaded, ar, key);
    // With 40 bytes left, a count of 2 passes and 3 throws before any subcategory is read.
    const qint32 count = ar.ReadCount(MinCategoryRecordBytes);
    for (qint32 i = 0; i < count; ++i) {
        CCategory sub;
        LoadOwnFields(sub, ar, key);
        loaded.m_subcategories.push_back(std::move(sub));
    }

    // Every read is done by now, so the stream can no longer interrupt the takeover. Order, totals
    // and parent are not in the record and keep their values.
    m_nId = loaded.m_nId;
    m_strName = std::move(loaded.m_strName);
    m_bShown = loaded.m_bShown;
    m_nType = loaded.m_nType;
    m_nBudgetMode = loaded.m_nBudgetMode;
    m_budgets = std::move(loaded.m_budgets);
    m_subcategories = std::move(loaded.m_subcategories);
    // Runs after m_nType is set, because attaching replaces the kind stored with each subcategory
    // by this category's own.
    for (CCategory& sub : m_subcategories)
        AttachSubcategory(&sub);
}
