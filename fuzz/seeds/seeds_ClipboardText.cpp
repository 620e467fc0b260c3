// Copied transactions as the clipboard gets them (scrambled) and as the
// document before scrambling, both in 16-bit units, little-endian.

#include "../FuzzProject.h"
#include "../FuzzTools.h"
#include "SeedWriter.h"
#include "model/CClipboardText.h"

namespace {

// Callers pass -1 for the reference a row does not use: the type 2 row goes from account 1 to
// account 3 with category -1, the other two rows have target -1.
CTransaction Transaction(int id, const char* name, int type, int accountId, int targetId, int categoryId,
                         double amount)
{
    CTransaction t;
    t.m_nId = id;
    t.m_strName = QString::fromUtf8(name);
    t.m_strDescription = QStringLiteral("about ") + t.m_strName;
    t.m_nType = type;
    t.m_nAccountId = accountId;
    t.m_nTargetAccountId = targetId;
    t.m_nCategoryId = categoryId;
    t.m_dAmount = amount;
    return t;
}

} // namespace

CT_FUZZ_SEEDS(ClipboardText)
{
    CTransactionList list;
    // The blank after \xa9 ends the hex escape; a letter such as a or b there would be read as a
    // further hex digit. The two bytes become one character in fromUtf8.
    list.push_back(Transaction(1, "Lunch \xc3\xa9 = ok", 1, 1, -1, 2, 12.5));
    list.push_back(Transaction(2, "Pay", 0, 2, -1, 4, 2000.0));
    list.push_back(Transaction(3, "To savings", 2, 1, 3, -1, 300.0));
    out.Add(QStringLiteral("three-scrambled"), FuzzTools::ToUtf16(CClipboardText::WriteClipboardJson(list)));
    out.Add(QStringLiteral("three-plain"), FuzzTools::ToUtf16(CClipboardText::BuildClipboardJson(list)));
    // An empty list still gives a seed, the text written around no transactions at all.
    CTransactionList none;
    out.Add(QStringLiteral("empty-scrambled"), FuzzTools::ToUtf16(CClipboardText::WriteClipboardJson(none)));
}
