#pragma once

#include <list>

class CAccount;

// One entry of the document's account filter: an account of the account list
// and whether it is shown (copied from the account's shown flag whenever the
// document rebuilds the filter).
class CAccountFilterEntry
{
public:
    CAccountFilterEntry() = default;
    CAccountFilterEntry(CAccount* pAccount, bool shown) : m_pAccount(pAccount), m_bShown(shown) {}

    CAccount* m_pAccount = nullptr;
    bool m_bShown = true;
};

using CAccountFilter = std::list<CAccountFilterEntry>;
