#include "app/CStartupReport.h"

#include "document/CTovrinDoc.h"

#include <QtGlobal>

#include <cstdio>
#include <time.h>

namespace CStartupReport {

bool IsWanted()
{
    static const bool wanted = qEnvironmentVariableIsSet("CT_REPORT_FIRST_PAINT");
    return wanted;
}

void ReportFirstGridPaint(const CTovrinDoc* pDoc)
{
    if (!IsWanted())
        return;
    timespec clock{};
    timespec cpu{};
    clock_gettime(CLOCK_MONOTONIC, &clock);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    // The count shows which project the grid belongs to: a start that fell
    // back to a new project must not pass for a fast one.
    long long transactions = 0;
    if (pDoc && pDoc->m_pMonths)
        for (const CMonth& month : *pDoc->m_pMonths)
            for (const CDay& day : month.m_days)
                transactions += qsizetype(day.m_transactions.size());
    std::fprintf(stderr, "first month grid painted: clock %lld ns, cpu %.1f ms, transactions %lld\n",
                 static_cast<long long>(clock.tv_sec) * 1000000000LL + clock.tv_nsec,
                 double(cpu.tv_sec) * 1e3 + double(cpu.tv_nsec) / 1e6, transactions);
    std::fflush(stderr);
}

} // namespace CStartupReport
