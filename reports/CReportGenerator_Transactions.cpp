// The transactions report: gives an empty text until its builder is written.
#include "reports/CReportGenerator.h"

void CReportGenerator::BuildTransactions(QString& out)
{
    out.clear();
}
