// The budget report: gives an empty text until its builder is written.
#include "reports/CReportGenerator.h"

void CReportGenerator::BuildBudget(QString& out, CMonthList*, const CTime&, const CTime&, bool)
{
    out.clear();
}
