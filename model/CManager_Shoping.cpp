/*
 * Maintains the shopping list and the notes of single days, each in the database, in memory and in
 * the undo and redo texts. Texts are brought to their stored form first, then the row is written,
 * and then the object in memory changes, so that memory follows the database. Changes that can
 * affect the order of the list end in a sort that keeps item pointers usable. Undo pieces go in
 * front and redo pieces at the end, so a series of edits is undone newest first.
 */
#include "core/Bounds.h"
#include "core/CNumberText.h"
#include "core/StoredText.h"
#include "model/CManager.h"
#include "model/CUndoCommand.h"

#include <algorithm>

namespace {

// The item's texts as the database stores them: whatever a person typed or
// pasted, the list shows what the next open shows. The name, shop and price
// are one line each.
void KeepAsStored(CShopingItem& item)
{
    for (QString* text : {&item.m_strName, &item.m_strShop, &item.m_strPrice})
        *text = StoredText::OneLine(*text);
    item.m_strComments = StoredText::Cleaned(item.m_strComments);
}

} // namespace

// Builds an unchecked item with an id one above the highest in the table and leaves storing,
// recording and sorting to InsertShopingItem.
int CManager::AddShopingItem(CShopingList& items, CCategoryList& categories, const QString& name,
                             const QString& categoryPath, int priority, const QString& price, const QString& shop,
                             const QString& comments, QString& undo, QString& redo, bool write)
{
    CShopingItem item;
    item.m_nId = GetMaxId(QStringLiteral("shoping")) + 1;
    item.m_nCheckState = 0;
    item.m_nPriority = priority;
    item.m_strName = name;
    item.m_strPrice = price;
    item.m_strShop = shop;
    item.m_strComments = comments;
    item.m_pCategory = FindCategoryByPath(categoryPath, categories);
    return InsertShopingItem(item, items, undo, redo, write);
}

// Uses the id that given carries, so the caller must supply one that is free. With write false no
// row is stored, but the item still joins the list and both texts.
int CManager::InsertShopingItem(const CShopingItem& given, CShopingList& items, QString& undo, QString& redo,
                                bool write)
{
    // An item written now is kept as it is stored; one loaded keeps what its
    // row holds.
    CShopingItem item = given;
    if (write) {
        KeepAsStored(item);
        Execute(QStringLiteral("insert into shoping (id, name, priority, checkState, shop, category, comments, price, "
                               "transactionsId ) values (?, ?, ?, ?, ?, ?, ?, ?, '')"),
                {CNumberText::Int(item.m_nId), EscapeSqlText(item.m_strName).toUtf8(),
                 CNumberText::Int(item.m_nPriority), CNumberText::Int(item.m_nCheckState),
                 EscapeSqlText(item.m_strShop).toUtf8(), EscapeSqlText(item.GetCategoryText()).toUtf8(),
                 EscapeSqlText(item.m_strComments).toUtf8(), EscapeSqlText(item.m_strPrice).toUtf8()});
    }
    // Built after KeepAsStored, so a replay works with the same texts as the row, and before the
    // item is moved into the list.
    const QString text = item.GetCommandText();
    undo.prepend(QStringLiteral("dh ") + text);
    redo.append(QStringLiteral("ch ") + text);
    const int id = item.m_nId;
    items.push_back(std::move(item));
    m_changes.Note(CModelChanges::ShopingItems);
    SortShopingList(items);
    return id;
}

// An id of -1 stands for no item. Neither it nor an unknown id runs a statement or records a
// command.
void CManager::DeleteShopingItem(CShopingList& items, int id, QString& undo, QString& redo)
{
    if (id == -1)
        return;
    auto it = std::find_if(items.begin(), items.end(), [id](const CShopingItem& i) { return i.m_nId == id; });
    if (it == items.end())
        return;
    Execute(QStringLiteral("delete from shoping where id=?"), {CNumberText::Int(id)});
    // The text describes the whole item and must be taken before erase() destroys it.
    const QString text = it->GetCommandText();
    undo.prepend(QStringLiteral("ch ") + text);
    redo.append(QStringLiteral("dh ") + text);
    items.erase(it);
    m_changes.Note(CModelChanges::ShopingItems);
}

// The pointer stays good through later sorts of the list, until the item itself is erased.
CShopingItem* CManager::FindShopingItem(CShopingList& items, int id)
{
    if (id == -1)
        return nullptr;
    for (CShopingItem& item : items)
        if (item.m_nId == id)
            return &item;
    return nullptr;
}

void CManager::EditShopingItem(CShopingList& items, CCategoryList& categories, CShopingItem* pItem, const QString& name,
                               const QString& categoryPath, int priority, const QString& price, const QString& shop,
                               const QString& comments, QString& undo, QString& redo)
{
    if (!pItem)
        return;
    // Working on a copy keeps the id and check state, which are not among the arguments, and
    // leaves the list's item untouched until the row has been written. Values are not compared
    // first, so an edit that changes nothing still writes and records.
    CShopingItem edited = *pItem;
    edited.m_strName = name;
    edited.m_pCategory = FindCategoryByPath(categoryPath, categories);
    edited.m_nPriority = priority;
    edited.m_strPrice = price;
    edited.m_strShop = shop;
    edited.m_strComments = comments;
    KeepAsStored(edited);
    WriteShopingItemRow(edited);

    // The old state has to be captured before the assignment below overwrites it. Both directions
    // use "eh": undo carries the item as it was, redo as it is now.
    const QString before = pItem->GetCommandText();
    *pItem = edited;
    SortShopingList(items);
    undo.prepend(QStringLiteral("eh ") + before);
    redo.append(QStringLiteral("eh ") + pItem->GetCommandText());
}

void CManager::WriteShopingItemRow(const CShopingItem& item)
{
    Execute(QStringLiteral("update shoping set name = ?, priority = ?, checkState = ?, shop = ?, category = ?, "
                           "comments = ?, price = ? where id=?"),
            {EscapeSqlText(item.m_strName).toUtf8(), CNumberText::Int(item.m_nPriority),
             CNumberText::Int(item.m_nCheckState), EscapeSqlText(item.m_strShop).toUtf8(),
             EscapeSqlText(item.GetCategoryText()).toUtf8(), EscapeSqlText(item.m_strComments).toUtf8(),
             EscapeSqlText(item.m_strPrice).toUtf8(), CNumberText::Int(item.m_nId)});
}

// For an item the caller has already changed in place: its texts are cleaned, its row is written
// and the list is sorted again, but nothing is recorded for undo.
void CManager::UpdateShopingItem(CShopingItem* pItem, CShopingList& items)
{
    if (!pItem)
        return;
    KeepAsStored(*pItem);
    WriteShopingItemRow(*pItem);
    SortShopingList(items);
}

void CManager::WriteShopingCategoryTexts(const CShopingList& items)
{
    // The table keeps an item's category as its path text, which a renamed or
    // moved category no longer matches: without this the item would lose its
    // category on the next load.
    RunInTransaction([&] {
        for (const CShopingItem& item : items) {
            // Items without a category are skipped, so the category text in their rows stays as it
            // is.
            if (item.m_pCategory)
                Execute(QStringLiteral("update shoping set category = ? where id=?"),
                        {EscapeSqlText(item.GetCategoryText()).toUtf8(), CNumberText::Int(item.m_nId)});
        }
    });
}

void CManager::SetShopingItemChecked(CShopingList& items, CShopingItem* pItem, bool checked, QString& undo,
                                     QString& redo)
{
    // An item already in the wanted state is left alone, so no command without effect is recorded.
    if (!pItem || pItem->IsChecked() == checked)
        return;
    Execute(QStringLiteral("update shoping set checkState=? where id=?"),
            {QByteArray(checked ? "1" : "0"), CNumberText::Int(pItem->m_nId)});
    const QString id = CNumberText::IntText(pItem->m_nId);
    // Checking item 7 puts "sh 7::n;" in front of undo and "sh 7::y;" at the end of redo;
    // unchecking it swaps the two letters.
    undo.prepend(QStringLiteral("sh ") + id + (checked ? QStringLiteral("::n;") : QStringLiteral("::y;")));
    redo.append(QStringLiteral("sh ") + id + (checked ? QStringLiteral("::y;") : QStringLiteral("::n;")));
    pItem->m_nCheckState = checked ? 1 : 0;
    SortShopingList(items);
}

void CManager::SortShopingList(CShopingList& items)
{
    // std::list::sort is a stable merge sort that relinks nodes, so
    // pointers to items stay valid.
    items.sort([](const CShopingItem& a, const CShopingItem& b) {
        // The check state outranks the priority: an open item of priority 1 comes before a checked
        // one of priority 5.
        if (a.IsChecked() != b.IsChecked())
            return !a.IsChecked();
        // Higher numbers come first. Only items equal in both state and priority are ordered by
        // name.
        if (a.m_nPriority != b.m_nPriority)
            return a.m_nPriority > b.m_nPriority;
        // QString compares by character code, so "Zebra" sorts before "apple".
        return a.m_strName < b.m_strName;
    });
}

void CManager::SetDayNote(CDay* pDay, const QString& typed, QString& undo, QString& redo)
{
    // A note longer than the bound would make the project refused as
    // damaged on its next open.
    const QString note = StoredText::Cleaned(typed.left(Bounds::kMaxTextLength));
    // The comparison uses the cut and cleaned note, so typing that differs only in what is removed
    // writes and records nothing.
    if (!pDay || pDay->m_strNote == note)
        return;
    const qint32 dayId = pDay->m_date.GetPacked();
    // Deleting first lets one path serve a new, a changed and an emptied note: the day ends with
    // one row, or with none when the note is empty. The shared transaction keeps the old note from
    // being lost if the insert fails.
    RunInTransaction([&] {
        Execute(QStringLiteral("delete from notes where dayId=?"), {CNumberText::Int(dayId)});
        if (!note.isEmpty())
            Execute(QStringLiteral("insert into notes (dayId, content) values (?, ?);"),
                    {CNumberText::Int(dayId), EscapeSqlText(note).toUtf8()});
    });
    // Saved before the assignment, since the undo command has to bring this text back. Both
    // directions use "cn" with the packed date, and an empty previous note is recorded like any
    // other.
    const QString previous = pDay->m_strNote;
    pDay->m_strNote = note;
    const QString date = CNumberText::IntText(dayId);
    undo.prepend(QStringLiteral("cn ") + date + QStringLiteral("::") + CUndoCommand::TextField(previous) +
                 QLatin1Char(';'));
    redo.append(QStringLiteral("cn ") + date + QStringLiteral("::") + CUndoCommand::TextField(note) + QLatin1Char(';'));
}
