// The income-versus-spending report: gives an empty text until its builder is written.
#include "reports/CReportGenerator.h"

void CReportGenerator::BuildIncomeVsSpending(QString& out, CMonthList*, const CTime&, const CTime&, bool)
{
    out.clear();
}
