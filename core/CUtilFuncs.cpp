#include "core/CUtilFuncs.h"

#include "core/CLanguage.h"
#include "core/CSimpleDate.h"

// Reads g_language's texts while it is constructed: g_language runs first
// (see CLanguage.cpp), so this keeps the default priority.
CUtilFuncs g_utilFuncs(&g_language);

CUtilFuncs::CUtilFuncs(CLanguage* pLanguage) : m_pLanguage(pLanguage)
{
    if (m_pLanguage)
        ReloadTexts();
    m_pSettings = nullptr;
}

CUtilFuncs::~CUtilFuncs() = default;

qint32 CUtilFuncs::DateToYmd(const CTime& time) const
{
    return CSimpleDate(time).GetPacked();
}

CTime CUtilFuncs::YmdToDate(qint32 packed) const
{
    CSimpleDate date(0, 0, 0);
    date.SetPacked(packed);
    return date.ToTime();
}
