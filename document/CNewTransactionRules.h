#pragma once

#include "model/CAccount.h"
#include "model/CCategory.h"
#include "model/CMonth.h"
#include "model/CShopingItem.h"

#include <QString>
#include <QStringList>

class CSettings;

// What the general page of the new-transaction sheet decides without its
// window: the names it offers, which required inputs are missing, when the
// name becomes the transfer text, and which account and category its texts
// name.
namespace NewTransactionRules {

// Every distinct transaction name of the project (months, days, then the
// day's transactions, in that order), then every shopping item's name not
// yet among them; names are compared exactly. Sorted as the name box shows
// them: without regard to case, equal names keeping their order.
QStringList TransactionNames(const CMonthList& months, const CShopingList& shopping);
// The first of those names as they are sorted (empty when there is none),
// found without sorting them all.
QString FirstTransactionName(const CMonthList& months, const CShopingList& shopping);
// The same, given the first name of the months' lines as the data manager
// keeps it (null when there is no line): only the shopping items are
// looked at.
QString FirstTransactionName(const QString* pFirstOfLines, const CShopingList& shopping);

// The page's input as its controls hold it. nTypeIndex: 0 Expense, 1
// Income, 2 Transfer.
struct CPageInput
{
    int nTypeIndex = 0;
    QString strName;
    QString strCategory;
    QString strAmount;
    QString strOrigin;
    QString strTarget;
};

// The required marks that show for the input; OK is enabled only while
// none does.
struct CRequiredMarks
{
    bool bAmount = false;
    bool bName = false;
    bool bCategory = false;
    bool bTarget = false;
    bool bOrigin = false;
    bool AnyShown() const { return bAmount || bName || bCategory || bTarget || bOrigin; }
};
CRequiredMarks RequiredMarks(const CPageInput& input, const CSettings& settings);

// Whether a name is one the page may replace by the transfer text: blank,
// the transfer text itself (compared over the transfer text's length, so
// that longer texts of other languages still match), or, when switching to
// Transfer, the name the page offered when it opened. Renaming on an
// account change takes an empty name instead of a single blank and never
// looks at the offered name.
bool TakesTransferName(const QString& name, const QString& transferText, const QString& initialName);
bool TakesTransferNameOnAccountChange(const QString& name, const QString& transferText);

// The id of the first account whose name, or "name (CODE)", is the text;
// -1 when none is.
int FindAccountId(const QString& text, const CAccountList& accounts);

// The id of the category a category box text names: "Parent : Child" (the
// blanks around each part do not count) for a subcategory, else a
// top-level category's exact name; -1 when none matches.
int CategoryIdFromText(const QString& text, const CCategoryList& categories);

} // namespace NewTransactionRules
