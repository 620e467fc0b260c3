#pragma once

#include "model/CAccount.h"
#include "model/CCategory.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class CSettings;

// What the editing dialogs offer in their account and category choices and
// how they read an amount a person typed. Shared by every dialog so that one
// project reads the same in each of them.
namespace DialogChoices {

// Every shown account in list order, by its name or, in a project with more
// than one currency, as "name (CODE)".
QStringList AccountTexts(const CAccountList& accounts, bool bMultiCurrency);
// The account name of such a text: the " (CODE)" suffix removed again.
QString AccountName(const QString& text, bool bMultiCurrency);
// The shown account a choice text names, or null.
CAccount* FindAccount(CAccountList& accounts, const QString& text, bool bMultiCurrency);

struct CCategoryChoice
{
    QString strText;
    // -1 for the "-" entry (no category).
    int nId = -1;
};
// nType 0 income, 1 expense; 2 (a transfer): every category, with "-" first
// meaning none. Each top-level category is followed by its subcategories,
// written as three blanks and the display text ("   Food : Fruit").
std::vector<CCategoryChoice> CategoryChoices(const CCategoryList& categories, int nType);
// The text a choice list shows for a category: a top-level category by its
// name, a subcategory as three blanks and its display text.
QString CategoryChoiceText(const CCategory& category);

// An amount as typed, read the one way every dialog reads amounts
// (CAmountText, with the settings' separators): nothing when it is no
// amount, so that it is refused rather than taken as 0.
std::optional<double> ReadAmount(const QString& typed, const CSettings& settings);
// The message that refuses a typed text that is no amount.
QString AmountRefusalText(const QString& typed);
// The amount text in C-locale form ("-1234.50"), nothing when ReadAmount
// refuses it or it is longer than 30 characters.
std::optional<QString> ReadAmountText(const QString& typed, const CSettings& settings);

} // namespace DialogChoices
