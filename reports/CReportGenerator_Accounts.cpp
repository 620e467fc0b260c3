// The accounts report: gives an empty text until its builder is written.
#include "reports/CReportGenerator.h"

void CReportGenerator::BuildAccounts(QString& out)
{
    out.clear();
}
