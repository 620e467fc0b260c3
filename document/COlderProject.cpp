/*
 * Supplies the older project's move-only lifetime, its password text and the version test for
 * opening balances.
 */
#include "document/COlderProject.h"

COlderProject::COlderProject() = default;
COlderProject::~COlderProject() = default;
COlderProject::COlderProject(COlderProject&&) noexcept = default;
COlderProject& COlderProject::operator=(COlderProject&&) noexcept = default;

const QString& COlderProject::GetPasswordText() const
{
    // A reference is returned, so the empty text must outlive the call.
    static const QString none;
    return m_pProject ? m_pProject->m_strPassword : none;
}

bool COlderProject::ConvertsOpeningBalances(int minor)
{
    return minor >= 0 && minor <= 3;
}
