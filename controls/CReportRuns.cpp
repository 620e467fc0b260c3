/*
 * Hands out a report as a series of documents, each holding the next few parts; Start and IsLast
 * describe the run Next made last.
 */
#include "controls/CReportRuns.h"

#include "controls/CCompactReport.h"

#include <QTextDocument>

#include <algorithm>

// At least one part a run, or Next would never move on.
CReportRuns::CReportRuns(const CCompactReport& report, size_t runParts)
    : m_report(report), m_nRunParts(std::max<size_t>(runParts, 1))
{
}

std::unique_ptr<QTextDocument> CReportRuns::Next()
{
    // A report of no parts is one empty run.
    const size_t parts = m_report.Parts();
    // Five parts in runs of two give parts 0-1, 2-3 and 4, then null.
    if (m_bStarted && m_nLast >= parts)
        return nullptr;
    m_nFirst = m_bStarted ? m_nLast : 0;
    m_nLast = std::min(parts, m_nFirst + m_nRunParts);
    m_bStarted = true;
    return Make(m_report, m_nFirst, m_nLast);
}

long CReportRuns::Start() const
{
    return m_report.Start(m_nFirst);
}

bool CReportRuns::IsLast() const
{
    return m_nLast >= m_report.Parts();
}

std::unique_ptr<QTextDocument> CReportRuns::Make(const CCompactReport& report, size_t first, size_t last)
{
    auto doc = std::make_unique<QTextDocument>();
    report.Window(first, last, doc.get());
    return doc;
}
