#pragma once

#include "core/GdiTypes.h"
#include "model/CBudgetError.h"
#include "model/CMonth.h"
#include "platform/CTime.h"

#include <QString>

#include <vector>

class CLanguage;
class CManager;
class CProject;
class CProjectCalculator;
class CSettings;
class CUtilFuncs;

// What the over-budget page shows, without any widget: the balance
// engine's current overruns, then the acknowledged ones, that lie in the
// page's range, and the sentence that explains one of them.
namespace OverrunRows {

struct CRow
{
    int nId = 0;
    bool bAcknowledged = false;
    QString strName;
    QString strDate;
    QString strAmount;
    // Of the id, name and date, and of the amount.
    COLORREF crText = 0;
    COLORREF crAmount = 0;
};

constexpr COLORREF kAcknowledgedColour = RGB(128, 128, 128);

// The overrun's transaction as the project holds it now, stored back into
// the overrun with its day; null when the project no longer has it. The
// pointer an overrun keeps is not followed: a delete or an undo since the
// last budget check may have freed it.
CTransaction* Resolve(CBudgetError& overrun, CMonthList& months, CManager& manager);

// Rows of the overruns whose moment (their day at the transaction's hour
// and minute) lies in [from, to): the current ones first.
std::vector<CRow> BuildRows(CProjectCalculator& engine, CMonthList& months, CManager& manager, const CTime& from,
                            const CTime& to, const CSettings& settings, const CUtilFuncs& utilFuncs);

// The first current overrun of the transaction, else the first
// acknowledged one, else null.
CBudgetError* FindOverrun(CProjectCalculator& engine, int transactionId);

// "Budget set for category ... causes excess of ...": the category's limit
// and the excess in the base currency, the transaction's amount in its
// account's currency.
QString Description(const CBudgetError& overrun, const CTransaction& transaction, const CProject& project,
                    const CSettings& settings, const CUtilFuncs& utilFuncs, const CLanguage& language);

} // namespace OverrunRows
