#pragma once

class CTovrinDoc;

// The moment a person first sees the month grid, for measuring the start as
// a person meets it. When the environment variable CT_REPORT_FIRST_PAINT is
// set, the first paint of the grid writes one line on the standard error:
//   first month grid painted: clock <ns> ns, cpu <ms> ms, transactions <n>
// The clock is CLOCK_MONOTONIC, which the process that started the program
// shares, so it can take the time from before the program existed; the CPU
// time is the whole process's, every thread. Otherwise nothing happens.
namespace CStartupReport {

bool IsWanted();
void ReportFirstGridPaint(const CTovrinDoc* pDoc);

} // namespace CStartupReport
