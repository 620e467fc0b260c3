/*
 * Writes a shopping list entry as the record text of undo commands, with the category given by its
 * display text rather than an id.
 */
#include "model/CShopingItem.h"

#include "core/CNumberText.h"
#include "core/CUtilFuncs.h"
#include "model/CUndoCommand.h"

QString CShopingItem::EscapeField(QString text)
{
    return CUndoCommand::EscapeField(std::move(text));
}

QString CShopingItem::GetCategoryText() const
{
    return g_utilFuncs.GetCategoryDisplayName(m_pCategory);
}

QString CShopingItem::GetCommandText() const
{
    auto num = [](qint64 v) { return QString::fromLatin1(CNumberText::Int(v)); };
    // Position alone identifies a field, so the order is part of the record's format.
    const QStringList fields = {
        num(m_nId),
        num(m_nPriority),
        EscapeField(m_strName),
        EscapeField(m_strShop),
        EscapeField(GetCategoryText()),
        EscapeField(m_strComments),
        EscapeField(m_strPrice),
        num(m_nCheckState),
    };
    // An empty shop leaves two separators side by side until it is marked here.
    return CUndoCommand::MarkEmptyFields(fields.join(QLatin1String("::")) + QLatin1Char(';'));
}
