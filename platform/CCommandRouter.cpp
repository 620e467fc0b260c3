/*
 * Asks view, document, frame and application in turn; Route returns the first claimant's OnCommand
 * result and tries no later target on false.
 */
#include "platform/CCommandRouter.h"

#include "platform/CCommandTarget.h"

bool CCommandRouter::Route(int id) const
{
    CCommandTarget* pTarget = FindHandler(id);
    return pTarget && pTarget->OnCommand(id);
}

CCommandTarget* CCommandRouter::FindHandler(int id) const
{
    for (CCommandTarget* pTarget : {m_pView, m_pDocument, m_pFrame, m_pApplication}) {
        if (pTarget && pTarget->HandlesCommand(id))
            return pTarget;
    }
    return nullptr;
}
