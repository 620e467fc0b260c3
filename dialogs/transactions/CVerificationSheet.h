#pragma once

#include "document/DialogTypes.h"

#include <memory>

class CCVPropertySheet;
class CCvListCtrl;
class CDlgVerifyBudget;
class CLanguage;
class CScheduledTransactions;
class CUtilFuncs;

// The verification sheet: the page of due transactions first, the
// over-budget page second, both on the undo and redo lists of the request,
// which its owner keeps. OK and Cancel both end it and neither takes back
// anything the pages did.
class CVerificationSheet
{
public:
    // Builds the sheet and opens both pages on the request's lists.
    explicit CVerificationSheet(const CVerificationRequest& request);
    ~CVerificationSheet();
    CVerificationSheet(const CVerificationSheet&) = delete;
    CVerificationSheet& operator=(const CVerificationSheet&) = delete;

    // Runs the sheet modally and gives what the owner reads after it.
    CVerificationResult Run();
    // What the pages hold now, with the sheet's answer.
    CVerificationResult Result(int nModalResult) const;

    CCVPropertySheet& Sheet() const { return *m_pSheet; }
    CScheduledTransactions& DuePage() const { return *m_pDue; }
    CDlgVerifyBudget& BudgetPage() const { return *m_pBudget; }

private:
    bool OnOk();

    CVerificationRequest m_request;
    std::unique_ptr<CCVPropertySheet> m_pSheet;
    // Owned by the sheet.
    CScheduledTransactions* m_pDue;
    CDlgVerifyBudget* m_pBudget;
};

// The dialog factory's Verify Transactions.
CVerificationResult RunVerificationSheet(const CVerificationRequest& request);

// The five columns both pages list: an empty one for the check box or
// mark, the hidden id, the name, the date and the amount. Each is as wide
// as its heading and the widest long date need in the interface language.
void InsertVerificationColumns(CCvListCtrl& list, const CLanguage& language, const CUtilFuncs& utilFuncs);
