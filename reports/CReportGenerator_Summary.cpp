// The summary report: gives an empty text until its builder is written.
#include "reports/CReportGenerator.h"

void CReportGenerator::BuildSummary(QString& out)
{
    out.clear();
}
