#pragma once

#include "core/GdiTypes.h"
#include "model/CAccountFilterEntry.h"

#include <QString>

#include <vector>

class CDay;
class CLanguage;
class CProject;
class CSettings;
class CSimpleDate;
class CUtilFuncs;

// What the transaction list of one day shows, without any widget: each row's
// texts and colours and the running total that starts at the day's opening
// balance. Only the transactions a person sees in the main window (by the
// accounts panel's filter) move the total; the others are listed greyed.
namespace TransactionListRows {

struct CRow
{
    int nId = 0;
    bool bChecked = false;
    // The origin account is shown, or the transfer's target is.
    bool bShown = false;
    QString strName;
    QString strOrigin;
    QString strTarget;
    QString strCategory;
    QString strTime;
    QString strAmount;
    QString strTotal;
    // The name, accounts, category and time share the row's colour.
    COLORREF crRow = 0;
    COLORREF crAmount = 0;
    COLORREF crTotal = 0;
    // In the project's base currency.
    double dTotal = 0.0;
};

// One row per transaction of the day, in the day's order (the caller sorts
// it). pProject converts amounts into the base currency at the day's date;
// without it they are added as they are.
std::vector<CRow> BuildRows(const CDay& day, double dOpeningBalance, const CAccountFilter& filter,
                            const CProject* pProject, const CSettings& settings, const CUtilFuncs& utilFuncs);

// A moment may be chosen on any day from the project's first to its last,
// the whole last day included.
bool IsInPeriod(const CProject& project, const CSimpleDate& date);

// The refusal of a date outside the period: "Please enter a date value
// from ", the start, " to ", the finish. The dates are written with the
// month's name ("( March 1, 2024 )") or, with bLongDates, in the locale's
// long date form.
QString PeriodRefusalText(const CProject& project, const CLanguage& language, const CUtilFuncs& utilFuncs,
                          bool bLongDates);

} // namespace TransactionListRows
