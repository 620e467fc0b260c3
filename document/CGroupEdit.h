#pragma once

#include "document/CTransactionSearch.h"
#include "model/CAccount.h"
#include "model/CCategory.h"
#include "platform/CTime.h"

#include <QString>

class CManager;
class CProject;
class CProjectCalculator;
class CUtilFuncs;
class CSettings;

// What the two pages of the group edit ended with. Every empty text and
// every "do not change" option leaves that field of the transactions alone.
struct CGroupEditValues
{
    enum EApproved
    {
        Unapproved = 0,
        Approved = 1,
        Mixed = 2, // the box's third state: approval left alone
    };
    enum EMove
    {
        DoNotMove = 0,
        ToWeekday = 1,
        ToWorkday = 2,
        ToDate = 3,
        ByDays = 4,
    };

    // The general page.
    QString strName;
    QString strAmount;
    QString strNotes;
    QString strCategory;
    QString strSubcategory;
    QString strOrigin;
    QString strTarget;
    int nApproved = Mixed;
    bool bChangeTime = false;
    int nHour = 0;
    int nMinute = 0;
    int nSecond = 0;

    // The date page.
    int nMove = DoNotMove;
    int nWeekday = 1; // 1 Sunday to 7 Saturday
    bool bDayOff = false;
    CTime date;
    int nDays = 1;
    bool bForward = true;
};

// The lists a group edit works on; none is owned.
struct CGroupEditLists
{
    CManager* pManager = nullptr;
    CUtilFuncs* pUtilFuncs = nullptr;
    CMonthList* pMonths = nullptr;
    CAccountList* pAccounts = nullptr;
    CCategoryList* pCategories = nullptr;
    CProject* pProject = nullptr;
    CProjectCalculator* pCalculator = nullptr;
    // The separators an Amount is read with; none without it.
    const CSettings* pSettings = nullptr;
};

namespace GroupEdit {

// The Approved box's start: 2 when the items hold approved and unapproved
// transactions, 0 when only unapproved ones, else 1 (also for none).
int ApprovedState(const CFoundItems& items);

// The category and subcategory texts of a category choice ("Food",
// "   Food : Fruit"): split at the ":" and trimmed; "" for the empty entry.
void SplitCategoryText(const QString& text, QString& category, QString& subcategory);

// Applies every filled value to every item, in order, writing the
// database at once and appending the commands to undo and redo. The caller
// runs it inside one database transaction. An item whose transaction has
// gone is skipped. A category text that names no category leaves the
// category and the type as they are: a transfer needs a target account,
// and an income or expense a category, which such a text cannot give.
void Apply(const CGroupEditLists& lists, const CGroupEditValues& values, CFoundItems& items, QString& undo,
           QString& redo);

} // namespace GroupEdit
