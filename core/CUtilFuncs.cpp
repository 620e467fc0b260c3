#include "core/CUtilFuncs.h"

#include "core/CSimpleDate.h"

CUtilFuncs::CUtilFuncs(CLanguage* pLanguage) : m_pLanguage(pLanguage) {}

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
