#pragma once

#include "model/CMonth.h"
#include "platform/CTime.h"

#include <QString>

#include <vector>

class CTransaction;

// What the search dialog looks for, read from its controls: four criteria
// that each count only while switched on, and the accounts and categories
// that a found transaction must touch.
struct CSearchCriteria
{
    bool bName = false;
    bool bPeriod = false;
    bool bType = false;
    bool bAmount = false;

    // Compared after CapitalLetters on both sides; empty is in every name.
    QString strName;
    // Whole days: a day counts when its midnight lies within the two.
    CTime from;
    CTime to;
    bool bIncome = true;
    bool bExpense = true;
    bool bTransfer = true;
    // "=", ">" or "<", compared exactly with the never negative amount.
    QString strComparison = QStringLiteral("=");
    double dAmount = 0.0;

    // A transaction's own account or, for a transfer, its target account
    // must be one of these; its category one of those (-1 for none).
    std::vector<int> accountIds;
    std::vector<int> categoryIds;
};

// One found transaction, with the date of the day that holds it.
struct CFoundItem
{
    CTransaction* pTransaction = nullptr;
    int nId = 0;
    int nYear = 0;
    int nMonth = 0;
    int nDay = 0;
};
using CFoundItems = std::vector<CFoundItem>;

namespace TransactionSearch {

// The letters a to z as capitals, every other character as it is: a name
// search ignores the case of plain Latin letters only.
QString CapitalLetters(QString text);

// Whether the transaction meets every criterion (the period aside, which
// is a matter of its day). strCapitalName must already be CapitalLetters.
bool Matches(const CTransaction& transaction, const CSearchCriteria& criteria, const QString& strCapitalName);

// Every transaction of the project that meets the criteria, in calendar
// order and in each day's order.
CFoundItems Find(CMonthList& months, const CSearchCriteria& criteria);

// The amount a person typed, through the toolbox's number normalisation:
// never negative, 0 when it is no number.
double ReadAmount(const QString& normalised);

} // namespace TransactionSearch
