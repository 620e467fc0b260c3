#include "core/CLanguage.h"
#include "core/CNumberText.h"
#include "core/StoredText.h"
#include "model/CManager.h"
#include "model/CManagerNotifier.h"
#include "model/CProjectCalculator.h"
#include "model/CUndoCommand.h"
#include "model/SQLite3Exception.h"
#include "model/SQLite3Table.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// The stored budget of a month: "-1" where the mode keeps no value.
QByteArray StoredBudget(const CCategory& category, int month)
{
    const bool kept = category.m_nBudgetMode == CCategory::PerMonth ||
                      (category.m_nBudgetMode == CCategory::SameEveryMonth && month == 1);
    return kept ? CNumberText::Amount(category.GetMonthBudget(month)) : QByteArray("-1");
}

// Leading and trailing blanks only; other white space is part of a name.
QString TrimBlanks(const QString& text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

QString CollapseColons(QString path)
{
    path.replace(QLatin1String("::"), QLatin1String(":"));
    path.replace(QLatin1String("::"), QLatin1String(":"));
    return path;
}

// The parent name of a "se" command: one blank for the top level.
QString ParentNameOf(const CCategory* pCategory)
{
    return pCategory->m_pParent ? pCategory->m_pParent->m_strName : QStringLiteral(" ");
}

const char s_budgetColumns[] = "budget1=?, budget2=?, budget3=?, budget4=?, budget5=?, budget6=?, budget7=?, "
                               "budget8=?, budget9=?, budget10=?, budget11=?, budget12=?";

// The tree order as stored in orderInList: each top-level category followed
// by its subcategories.
struct OrderBlock
{
    const CCategory* pTop;
    std::vector<const CCategory*> subs;
};

std::vector<OrderBlock> TreeOrder(const CCategoryList& categories)
{
    std::vector<OrderBlock> blocks;
    for (const CCategory& top : categories) {
        OrderBlock block{&top, {}};
        for (const CCategory& sub : top.m_subcategories)
            block.subs.push_back(&sub);
        blocks.push_back(std::move(block));
    }
    return blocks;
}

// Moves one element a place up or down, never past either end.
template <typename T> void MoveOnePlace(std::vector<T>& items, size_t index, bool up)
{
    if (up && index > 0)
        std::swap(items[index - 1], items[index]);
    else if (!up && index + 1 < items.size())
        std::swap(items[index], items[index + 1]);
}

// A subcategory moving under the top-level categories of the given name
// passes each in turn: one that already has another subcategory of its name
// refuses it with a message and it stays where it was; any other takes it.
CCategory* ChooseParent(CCategoryList& categories, const CCategory* pCategory, const QString& parentName,
                        const CLanguage& texts, CManagerNotifier* pNotifier)
{
    CCategory* pParent = pCategory->m_pParent;
    for (CCategory& top : categories) {
        if (top.m_strName != parentName)
            continue;
        if (top.HasOtherSubcategoryNamed(pCategory->m_strName, pCategory->m_nId)) {
            const QString text =
                texts.GetText(80) + top.m_strName + QStringLiteral(" : ") + pCategory->m_strName + texts.GetText(81);
            if (pNotifier)
                pNotifier->ShowExclamation(texts.GetText(177), text);
            continue;
        }
        pParent = &top;
    }
    return pParent;
}

} // namespace

// Where a category goes and what type it takes.
struct CManager::ParentAndType
{
    CCategory* pCategory;
    CCategory* pOldParent;
    CCategory* pNewParent;
    CCategory* pFinalParent;
    int finalType;
    // A top-level category staying there: its subcategories follow its type.
    bool wholeTree;

    bool Moves() const { return pFinalParent != pOldParent; }

    int TypeAfter(const CCategory& c) const
    {
        if (&c == pCategory || (wholeTree && c.m_pParent == pCategory))
            return finalType;
        return c.m_nType;
    }

    int ParentIdAfter(const CCategory& c) const
    {
        const CCategory* p = &c == pCategory ? pFinalParent : c.m_pParent;
        return p ? p->m_nId : -1;
    }

    // (id, type, parent id) as they will be, of the category with its
    // subcategories, then of the old, the new and the final parent with
    // theirs.
    std::vector<std::array<int, 3>> Rows() const
    {
        std::vector<std::array<int, 3>> rows;
        auto add = [&](const CCategory& c) { rows.push_back({c.m_nId, TypeAfter(c), ParentIdAfter(c)}); };
        auto addWithSubs = [&](const CCategory* pTop) {
            add(*pTop);
            for (const CCategory& sub : pTop->m_subcategories)
                if (&sub != pCategory || !Moves())
                    add(sub);
            if (Moves() && pTop == pFinalParent)
                add(*pCategory);
        };
        addWithSubs(pCategory);
        if (pOldParent)
            addWithSubs(pOldParent);
        if (pNewParent && pNewParent != pOldParent)
            addWithSubs(pNewParent);
        if (pFinalParent && pFinalParent != pOldParent && pFinalParent != pNewParent)
            addWithSubs(pFinalParent);
        return rows;
    }

    void Apply(CCategoryList& categories) const
    {
        if (wholeTree) {
            pCategory->SetType(finalType);
            return;
        }
        if (!Moves())
            return;
        CCategoryList& from = pOldParent ? pOldParent->m_subcategories : categories;
        CCategoryList& to = pFinalParent ? pFinalParent->m_subcategories : categories;
        const auto it = std::find_if(from.begin(), from.end(), [&](const CCategory& c) { return &c == pCategory; });
        // Splicing keeps the element where it is, so references to it stay.
        to.splice(to.end(), from, it);
        pCategory->m_pParent = pFinalParent;
        pCategory->m_nType = finalType;
    }
};

bool CManager::InsertCategory(const CCategory& category, CCategoryList& target, QString& undo, QString& redo,
                              bool withSql)
{
    if (withSql) {
        SQLite3Params values = {CNumberText::Int(category.m_nId),
                                CNumberText::Int(category.m_nId),
                                EscapeSqlText(StoredText::OneLine(category.m_strName)).toUtf8(),
                                CNumberText::Int(category.m_nType),
                                QByteArray("ffffffff"),
                                CNumberText::Int(category.m_pParent ? category.m_pParent->m_nId : -1)};
        for (int month = 1; month <= 12; ++month)
            values << StoredBudget(category, month);
        Execute(QStringLiteral("insert into categories ( id, orderInList, name, type, color, parentCategoryId, "
                               "budget1, budget2, budget3, budget4, budget5, budget6, budget7, budget8, budget9, "
                               "budget10, budget11, budget12 )values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                               "?, ?, ?)"),
                values);
        NoteIdInUse(IdKind::Category, category.m_nId);
    }
    target.push_back(category);
    m_changes.Note(CModelChanges::Categories);
    // A category written now is kept as it is stored; one loaded keeps
    // what its row holds.
    if (withSql)
        target.back().m_strName = StoredText::OneLine(category.m_strName);
    const QString text = target.back().GetCommandText();
    undo.prepend(QStringLiteral("dc ") + text);
    redo.append(QStringLiteral("cc ") + text);
    return false;
}

bool CManager::AddCategoryByPath(const QString& path, int type, CCategoryList& categories, QString& undo, QString& redo,
                                 bool withSql)
{
    if (FindCategoryByPath(path, categories))
        return false;
    CCategory category;
    category.m_nId = GetMaxCategoryId() + 1;
    if (!path.contains(QLatin1Char(':'))) {
        category.m_strName = path;
        category.m_nType = type;
        InsertCategory(category, categories, undo, redo, withSql);
        return true;
    }
    const QString text = CollapseColons(path);
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    const QString parentName = text.left(colon);
    CCategory* pParent = FindCategoryByPath(parentName, categories);
    if (!pParent) {
        // The parent always reaches the database, so the child's id must
        // follow it.
        AddCategoryByPath(parentName, type, categories, undo, redo, true);
        pParent = FindCategoryByPath(parentName, categories);
        category.m_nId = GetMaxCategoryId() + 1;
    }
    if (!pParent)
        return false;
    category.m_strName = text.mid(colon + 1);
    category.m_nType = pParent->m_nType;
    category.m_pParent = pParent;
    InsertCategory(category, pParent->m_subcategories, undo, redo, withSql);
    return true;
}

CCategory* CManager::FindCategoryById(int id, CCategoryList& categories)
{
    for (CCategory& category : categories) {
        if (category.m_nId == id)
            return &category;
        if (CCategory* pSub = category.FindSubcategory(id))
            return pSub;
    }
    return nullptr;
}

CCategory* CManager::FindCategoryByPath(const QString& path, CCategoryList& categories)
{
    const qsizetype colon = path.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        for (CCategory& category : categories)
            if (category.m_strName == path)
                return &category;
        return nullptr;
    }
    // Collapsing "::" happens after the first colon, so it stays where it was.
    const QString text = CollapseColons(path);
    const QString parentName = TrimBlanks(text.left(colon));
    const QString childName = TrimBlanks(text.mid(colon + 1));
    for (CCategory& category : categories)
        if (category.m_strName == parentName)
            return category.FindSubcategoryByName(childName);
    return nullptr;
}

bool CManager::CategoryIsUsed(const CCategory* pCategory, const CMonthList* pMonths, const CShopingList* pShoping)
{
    auto inTree = [pCategory](const CCategory* p) { return p && (p == pCategory || p->m_pParent == pCategory); };
    if (pMonths)
        for (const CMonth& month : *pMonths)
            for (const CDay& day : month.m_days)
                for (const CTransaction& t : day.m_transactions)
                    if (inTree(t.m_pCategory))
                        return true;
    if (pShoping)
        for (const CShopingItem& item : *pShoping)
            if (inTree(item.m_pCategory))
                return true;
    return false;
}

void CManager::DeleteCategory(int id, CCategoryList& categories, QString& undo, QString& redo)
{
    auto it = std::find_if(categories.begin(), categories.end(), [id](const CCategory& c) { return c.m_nId == id; });
    if (it == categories.end())
        return;
    // A transaction or a shopping item keeps its category by address and the
    // saved file by id: one that names the category would read freed memory
    // and make the file fail the open check. Whichever dialog or replay
    // asks, such a category stays.
    if (CategoryIsUsed(&*it, m_pCategoryMonths, m_pCategoryShoping))
        return;
    // The rows under the category must be those the window shows under it:
    // a row the window does not show would go with its parent unseen, and
    // a line booked on it would keep an id that names nothing.
    {
        std::unordered_set<int> shown;
        for (const CCategory& sub : it->m_subcategories)
            shown.insert(sub.m_nId);
        SQLite3Table rows =
            m_db.QueryTable("select id from categories where parentCategoryId=?", {CNumberText::Int(id)});
        for (int row = 0; row < rows.RowCount(); ++row) {
            rows.SelectRow(row);
            if (!shown.count(QByteArray(rows.FieldText(0)).toInt()))
                throw SQLite3Exception(SQLite3Exception::WrapperError,
                                       "the file holds a subcategory of this category that is not shown");
        }
    }
    // Each subcategory writes its own statements and commands, so undo
    // brings them back one by one.
    while (!it->m_subcategories.empty())
        DeleteCategory(it->m_subcategories.front().m_nId, it->m_subcategories, undo, redo);
    RunInTransaction([&] {
        Execute(QStringLiteral("delete from categories where parentCategoryId=?"), {CNumberText::Int(id)});
        Execute(QStringLiteral("delete from categories where id=?"), {CNumberText::Int(id)});
    });
    const QString text = it->GetCommandText();
    undo.prepend(QStringLiteral("cc ") + text);
    redo.append(QStringLiteral("dc ") + text);
    ForgetCategory(&*it);
    it->ClearSubcategories();
    categories.erase(it);
    m_changes.Note(CModelChanges::Categories);
}

void CManager::ForgetCategory(const CCategory* pCategory)
{
    if (!m_pCalculator)
        return;
    m_changes.Note(CModelChanges::Overruns);
    // A current overrun is found again by the next budget check, under the
    // category its transaction has then. An acknowledged one stays (the
    // user's acknowledgment is stored), naming no category until the check
    // names the one its transaction is over.
    m_pCalculator->m_newOverruns.remove_if([pCategory](const CBudgetError& e) { return e.m_pCategory == pCategory; });
    for (CBudgetError& error : m_pCalculator->m_acknowledgedOverruns)
        if (error.m_pCategory == pCategory)
            error.m_pCategory = nullptr;
}

void CManager::DeleteAllCategories(CCategoryList& categories)
{
    QString undo, redo;
    // A category that stays (still in use) ends the loop.
    while (!categories.empty()) {
        const size_t before = categories.size();
        DeleteCategory(categories.front().m_nId, categories, undo, redo);
        if (categories.size() == before)
            break;
    }
}

void CManager::RenameCategory(CCategory* pCategory, const QString& typed, QString& undo, QString& redo)
{
    const QString name = StoredText::OneLine(typed);
    if (!pCategory || pCategory->m_strName == name)
        return;
    Execute(QStringLiteral("update categories set name = ? where id = ?"),
            {EscapeSqlText(name).toUtf8(), CNumberText::Int(pCategory->m_nId)});
    const QString previous = pCategory->m_strName;
    pCategory->m_strName = name;
    m_changes.Note(CModelChanges::CategoryFields);
    const QString id = CNumberText::IntText(pCategory->m_nId);
    undo.prepend(QStringLiteral("sm ") + id + QStringLiteral("::") + CUndoCommand::TextField(previous) +
                 QLatin1Char(';'));
    redo.append(QStringLiteral("sm ") + id + QStringLiteral("::") + CUndoCommand::TextField(name) + QLatin1Char(';'));
}

void CManager::SetCategoryParentAndType(CCategoryList& categories, int id, const QString& parentName, int type,
                                        CLanguage* pLanguage, QString& undo, QString& redo)
{
    CCategory* const pCategory = FindCategoryById(id, categories);
    if (!pCategory)
        return;
    CCategory* const pOldParent = pCategory->m_pParent;
    CCategory* const pNewParent = FindCategoryByPath(parentName, categories);
    // The tree has two levels: nothing goes under itself or under a
    // subcategory (which a "Parent:Child" name would find).
    if (pNewParent && (pNewParent == pCategory || pNewParent->m_pParent))
        return;
    if (type == 2) {
        if (!pNewParent)
            return;
        type = pNewParent->m_nType;
    }
    if (pNewParent == pOldParent && type == pCategory->m_nType)
        return;

    const QString oldParentName = ParentNameOf(pCategory);
    const int oldType = pCategory->m_nType;

    // Where the category ends up; memory changes only after the rows are
    // written.
    ParentAndType plan{pCategory, pOldParent, pNewParent, pOldParent, oldType, false};
    if (!pOldParent && !pNewParent) {
        plan.finalType = type;
        plan.wholeTree = true;
    } else if (!pOldParent) {
        if (MoveSubcategoriesFirst(categories, pCategory, parentName, pNewParent->m_nType, pLanguage, undo, redo)) {
            plan.pFinalParent = pNewParent;
            plan.finalType = pNewParent->m_nType;
        }
    } else if (!pNewParent) {
        plan.pFinalParent = nullptr;
        plan.finalType = type;
    } else {
        const CLanguage* texts = pLanguage ? pLanguage : &g_language;
        plan.pFinalParent = ChooseParent(categories, pCategory, parentName, *texts, m_pNotifier);
        // A subcategory that keeps its parent keeps its type.
        if (plan.pFinalParent != pOldParent)
            plan.finalType = plan.pFinalParent->m_nType;
    }

    const std::vector<std::array<int, 3>> rows = plan.Rows();
    RunInTransaction([&] {
        for (const auto& [rowId, rowType, rowParentId] : rows)
            Execute(QStringLiteral("update categories set type = ?, parentCategoryId=? where id = ?"),
                    {CNumberText::Int(rowType), CNumberText::Int(rowParentId), CNumberText::Int(rowId)});
    });
    plan.Apply(categories);
    m_changes.Note(CModelChanges::CategoryFields);

    const QString idText = CNumberText::IntText(id);
    undo.prepend(QStringLiteral("se ") + idText + QStringLiteral("::") + CUndoCommand::TextField(oldParentName) +
                 QStringLiteral("::") + CNumberText::IntText(oldType) + QLatin1Char(';'));
    redo.append(QStringLiteral("se ") + idText + QStringLiteral("::") +
                CUndoCommand::TextField(ParentNameOf(pCategory)) + QStringLiteral("::") +
                CNumberText::IntText(pCategory->m_nType) + QLatin1Char(';'));
}

// A top-level category that goes under a parent takes its subcategories
// there first, one by one, so the tree keeps two levels. One that is
// refused stays, and so do the category and the rest: going on would retry
// the same refusal for ever. True when all went.
bool CManager::MoveSubcategoriesFirst(CCategoryList& categories, CCategory* pCategory, const QString& parentName,
                                      int parentType, CLanguage* pLanguage, QString& undo, QString& redo)
{
    const size_t count = pCategory->m_subcategories.size();
    for (size_t i = 0; i < count && !pCategory->m_subcategories.empty(); ++i) {
        const CCategory* pFirst = &pCategory->m_subcategories.front();
        SetCategoryParentAndType(categories, pFirst->m_nId, parentName, parentType, pLanguage, undo, redo);
        if (pFirst->m_pParent == pCategory)
            return false;
    }
    return pCategory->m_subcategories.empty();
}

void CManager::MoveCategoryUpDown(CCategoryList& categories, int id, int up, QString& undo, QString& redo)
{
    CCategory* const pCategory = FindCategoryById(id, categories);
    if (!pCategory)
        return;
    const bool moveUp = up != 0;

    // The order as it will be, stored before anything moves in memory.
    std::vector<OrderBlock> blocks = TreeOrder(categories);
    for (size_t b = 0; b < blocks.size(); ++b) {
        if (blocks[b].pTop == pCategory) {
            MoveOnePlace(blocks, b, moveUp);
            break;
        }
        auto& subs = blocks[b].subs;
        const auto it = std::find(subs.begin(), subs.end(), pCategory);
        if (it != subs.end()) {
            MoveOnePlace(subs, size_t(it - subs.begin()), moveUp);
            break;
        }
    }
    std::vector<int> ids;
    for (const OrderBlock& block : blocks) {
        ids.push_back(block.pTop->m_nId);
        for (const CCategory* pSub : block.subs)
            ids.push_back(pSub->m_nId);
    }
    StoreCategoryOrder(ids);

    if (CCategory* pParent = pCategory->m_pParent) {
        if (moveUp)
            pParent->MoveSubcategoryUp(id);
        else
            pParent->MoveSubcategoryDown(id);
    } else {
        const auto it =
            std::find_if(categories.begin(), categories.end(), [&](const CCategory& c) { return &c == pCategory; });
        if (moveUp && it != categories.begin())
            categories.splice(std::prev(it), categories, it);
        else if (!moveUp && std::next(it) != categories.end())
            categories.splice(it, categories, std::next(it));
    }

    const QString idText = CNumberText::IntText(id);
    undo.prepend(QStringLiteral("sd ") + idText + (moveUp ? QStringLiteral("::D;") : QStringLiteral("::U;")));
    redo.append(QStringLiteral("sd ") + idText + (moveUp ? QStringLiteral("::U;") : QStringLiteral("::D;")));
}

void CManager::SetCategoryBudgets(CCategory* pCategory, int mode, const std::array<double, 12>& budgets, QString& undo,
                                  QString& redo)
{
    if (!pCategory)
        return;
    QString previousMode = QStringLiteral("0");
    QStringList previous;
    for (int month = 1; month <= 12; ++month)
        previous << QStringLiteral("-1");
    if (pCategory->m_nBudgetMode == CCategory::SameEveryMonth) {
        previousMode = QStringLiteral("1");
        previous[0] = QString::fromLatin1(CNumberText::Amount(pCategory->GetMonthBudget(1)));
    } else if (pCategory->m_nBudgetMode == CCategory::PerMonth) {
        previousMode = QStringLiteral("2");
        for (int month = 1; month <= 12; ++month)
            previous[month - 1] = QString::fromLatin1(CNumberText::Amount(pCategory->GetMonthBudget(month)));
    }

    SQLite3Params values;
    for (int month = 1; month <= 12; ++month) {
        const bool kept = mode == CCategory::PerMonth || (mode == CCategory::SameEveryMonth && month == 1);
        values << (kept ? CNumberText::Amount(budgets[size_t(month - 1)]) : QByteArray("-1"));
    }
    values << CNumberText::Int(pCategory->m_nId);
    Execute(QStringLiteral("update categories set ") + QLatin1String(s_budgetColumns) + QStringLiteral(" where id=?"),
            values);

    pCategory->m_nBudgetMode = qint16(mode);
    pCategory->m_budgets.clear();
    if (mode == CCategory::SameEveryMonth)
        pCategory->m_budgets.push_back(budgets[0]);
    else if (mode == CCategory::PerMonth)
        pCategory->m_budgets.assign(budgets.begin(), budgets.end());
    m_changes.Note(CModelChanges::CategoryFields);

    const QString idText = CNumberText::IntText(pCategory->m_nId);
    undo.prepend(QStringLiteral("sl ") + idText + QStringLiteral("::") + previousMode + QStringLiteral("::") +
                 previous.join(QLatin1String("::")) + QLatin1Char(';'));
    QString forward = QStringLiteral("sl ") + idText + QStringLiteral("::") + CNumberText::IntText(mode);
    for (double value : budgets)
        forward += QStringLiteral("::") + QString::fromLatin1(CNumberText::Amount(value));
    redo.append(forward + QLatin1Char(';'));
}

void CManager::SetCategoryOrder(const CCategoryList& categories)
{
    std::vector<int> ids;
    for (const CCategory& top : categories) {
        ids.push_back(top.m_nId);
        for (const CCategory& sub : top.m_subcategories)
            ids.push_back(sub.m_nId);
    }
    StoreCategoryOrder(ids);
}

void CManager::StoreCategoryOrder(const std::vector<int>& ids)
{
    RunInTransaction([&] {
        int order = 1;
        for (int id : ids)
            Execute(QStringLiteral("update categories set orderInList=? where id=?"),
                    {CNumberText::Int(order++), CNumberText::Int(id)});
    });
}

void CManager::UpdateCategoryRow(const CCategory* pCategory)
{
    if (!pCategory)
        return;
    SQLite3Params values = {EscapeSqlText(pCategory->m_strName).toUtf8(), CNumberText::Int(pCategory->m_nType),
                            QByteArray("ffffffff"),
                            CNumberText::Int(pCategory->m_pParent ? pCategory->m_pParent->m_nId : -1)};
    for (int month = 1; month <= 12; ++month)
        values << StoredBudget(*pCategory, month);
    values << CNumberText::Int(pCategory->m_nId);
    Execute(QStringLiteral("update categories set name=?, type=?, color=?, parentCategoryId=?, ") +
                QLatin1String(s_budgetColumns) + QStringLiteral(" where id=?"),
            values);
}

void CManager::ClearCategoryList(CCategoryList& categories)
{
    for (CCategory& category : categories)
        category.ClearSubcategories();
    categories.clear();
    m_changes.Note(CModelChanges::Categories);
}

void CManager::ReloadCategoryPlaces(CCategoryList& categories)
{
    struct CRow
    {
        int nType;
        int nParentId;
        int nOrder;
    };
    std::unordered_map<int, CRow> rows;
    SQLite3Table table = m_db.QueryTable("select id, type, parentCategoryId, orderInList from categories");
    for (int row = 0; row < table.RowCount(); ++row) {
        table.SelectRow(row);
        const auto number = [&](int column) { return QByteArray(table.FieldText(column)).toInt(); };
        rows[number(0)] = {number(1), number(2), number(3)};
    }
    std::vector<CCategory*> all;
    std::unordered_map<int, CCategory*> byId;
    for (CCategory& top : categories) {
        all.push_back(&top);
        for (CCategory& sub : top.m_subcategories)
            all.push_back(&sub);
    }
    for (CCategory* pCategory : all)
        byId[pCategory->m_nId] = pCategory;
    // The parent a row names, when it is a category memory holds that is
    // not the category itself; null for the top level.
    const auto parentOf = [&](const CCategory& category, const CRow& row) -> CCategory* {
        const auto found = byId.find(row.nParentId);
        return found == byId.end() || found->second == &category ? nullptr : found->second;
    };
    std::unordered_set<CCategoryList*> moved;
    const auto moveUnder = [&](CCategory* pCategory, CCategory* pParent) {
        CCategoryList& from = pCategory->m_pParent ? pCategory->m_pParent->m_subcategories : categories;
        CCategoryList& to = pParent ? pParent->m_subcategories : categories;
        const auto it =
            std::find_if(from.begin(), from.end(), [&](const CCategory& c) { return &c == pCategory; });
        if (it == from.end())
            return;
        // Splicing keeps the element where it is, so references to it stay.
        to.splice(to.end(), from, it);
        pCategory->m_pParent = pParent;
        moved.insert(&to);
    };
    // Up to the top level first, so that no parent is a subcategory when
    // one goes under it.
    for (CCategory* pCategory : all) {
        const auto row = rows.find(pCategory->m_nId);
        if (row != rows.end() && pCategory->m_pParent && !parentOf(*pCategory, row->second))
            moveUnder(pCategory, nullptr);
    }
    for (CCategory* pCategory : all) {
        const auto row = rows.find(pCategory->m_nId);
        if (row == rows.end())
            continue;
        CCategory* pParent = parentOf(*pCategory, row->second);
        // Two levels only, as the file is loaded.
        if (pParent && pParent->m_pParent)
            pParent = nullptr;
        if (pParent != pCategory->m_pParent && (!pParent || pCategory->m_subcategories.empty()))
            moveUnder(pCategory, pParent);
        pCategory->m_nType = row->second.nType;
    }
    const auto order = [&](const CCategory& c) {
        const auto row = rows.find(c.m_nId);
        return row == rows.end() ? c.m_nOrderInList : row->second.nOrder;
    };
    for (CCategoryList* pList : moved)
        pList->sort([&](const CCategory& a, const CCategory& b) { return order(a) < order(b); });
    m_changes.Note(CModelChanges::Categories);
    m_changes.Note(CModelChanges::CategoryFields);
}

void CManager::CollectCategoryTransactions(CCategoryTransactionList& out, const CTime& from, const CTime& to,
                                           CMonthList& months, int categoryId)
{
    out.clear();
    for (CMonth& month : months) {
        for (CDay& day : month.m_days) {
            const CSimpleDate& date = day.m_date;
            const CTime noon(date.GetYear(), date.GetMonth(), date.GetDay(), 12, 0, 0);
            if (noon < from || to < noon)
                continue;
            for (CTransaction& t : day.m_transactions)
                if (t.GetCategoryId() == categoryId)
                    out.emplace_back(&t, &day);
        }
    }
}
