#pragma once

#include "document/DialogTypes.h"

#include <memory>

class CCVPropertySheet;
class CPageCNTGeneral;
class CPageCNTRepeat;

// The new-transaction sheet: the General page first, the Frequency page
// second, OK asking the owner's acceptance of the values the pages hold.
class CNewTransactionSheet
{
public:
    // Builds the sheet and opens its pages on the request's lists.
    explicit CNewTransactionSheet(const CNewTransactionRequest& request);
    ~CNewTransactionSheet();
    CNewTransactionSheet(const CNewTransactionSheet&) = delete;
    CNewTransactionSheet& operator=(const CNewTransactionSheet&) = delete;

    // Runs the sheet modally and gives what the owner reads after it.
    CNewTransactionResult Run();
    // The values the pages hold now; with bRemember the General page keeps
    // its origin account for the next opening.
    CNewTransactionResult Values(bool bRemember);

    CCVPropertySheet& Sheet() const { return *m_pSheet; }
    CPageCNTGeneral& General() const { return *m_pGeneral; }
    CPageCNTRepeat& Repeat() const { return *m_pRepeat; }

private:
    bool OnOk();

    CNewTransactionRequest m_request;
    std::unique_ptr<CCVPropertySheet> m_pSheet;
    // Owned by the sheet.
    CPageCNTGeneral* m_pGeneral;
    CPageCNTRepeat* m_pRepeat;
};

// The dialog factory's New Transaction.
CNewTransactionResult RunNewTransactionSheet(const CNewTransactionRequest& request);
