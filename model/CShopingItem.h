#pragma once

#include <QString>

#include <list>

class CCategory;

// One entry of the project's shopping list, a row of the table "shoping".
// The category points into the document's category list; the database keeps
// it as the category's display text.
class CShopingItem
{
public:
    // The record text of undo/redo commands: id, priority, name, shop,
    // category display text, comments, price and check state, with every
    // empty field marked.
    QString GetCommandText() const;
    static QString EscapeField(QString text);
    // "-" for none, "Parent : Child" or the top-level category's own name.
    QString GetCategoryText() const;
    bool IsChecked() const { return m_nCheckState != 0; }

    int m_nId = -1;
    // A larger value sorts first.
    int m_nPriority = 1;
    // 0 unchecked, 1 checked (ticked off in the list).
    int m_nCheckState = 0;
    QString m_strName;
    QString m_strShop;
    CCategory* m_pCategory = nullptr;
    QString m_strComments;
    // Kept as the user typed it.
    QString m_strPrice;
};

// Kept sorted by the data manager; the dialog points at elements, so they
// must not move.
using CShopingList = std::list<CShopingItem>;
