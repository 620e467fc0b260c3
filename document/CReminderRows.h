#pragma once

#include "model/CMonth.h"
#include "model/CTransactionStamp.h"

#include <QString>

#include <vector>

class CManager;
class CUtilFuncs;

// One row of the reminders list: the transaction's id (the hidden column),
// the day it was placed on, its time of day, its name and its amount with
// the currency of its account.
struct CReminderRow
{
    QString strId;
    QString strDate;
    QString strTime;
    QString strName;
    QString strAmount;
};

// The rows of the stamps, the newest stamp first. Each stamp's transaction
// is looked up by its id at this moment, never through the pointer the stamp
// was made with: a transaction deleted since keeps its row, with the date and
// time of the stamp and "-" for its name and amount.
std::vector<CReminderRow> ReminderRows(const CTransactionStampList& stamps, CMonthList& months, CManager& manager,
                                       const CUtilFuncs& utilFuncs);
