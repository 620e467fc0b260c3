/*
 * Cuts a report into pages with only one run of its parts laid out at a time. Page takes a
 * position in the whole report, lays out another run when the current one does not cover it, and
 * returns where the next page starts.
 */
#include "controls/CReportPages.h"

#include "controls/CCompactReport.h"
#include "controls/CReportRuns.h"
#include "controls/CRichPages.h"

#include <QTextDocument>

#include <algorithm>

CReportPages::CReportPages(std::shared_ptr<const CCompactReport> report, QPaintDevice* device, qreal widthPx)
    : m_pReport(std::move(report)), m_pDevice(device), m_width(widthPx)
{
}

CReportPages::~CReportPages() = default;

bool CReportPages::IsFor(const QPaintDevice* device, qreal widthPx) const
{
    return m_pDevice == device && qFuzzyCompare(m_width, widthPx);
}

long CReportPages::Length() const
{
    return m_pReport->Length();
}

void CReportPages::MakeRun(size_t first)
{
    // The old run is freed first, so two are never held together.
    m_pRun.reset();
    m_nFirst = first;
    m_nLast = std::min(m_pReport->Parts(), first + CReportRuns::kRunParts);
    m_pRun = std::make_unique<CRichPages>(CReportRuns::Make(*m_pReport, m_nFirst, m_nLast), m_pDevice, m_width);
}

long CReportPages::RunPage(long start, const QRectF& area, QPainter* painter) const
{
    const long offset = m_pReport->Start(m_nFirst);
    return offset + m_pRun->Page(start - offset, area, painter);
}

long CReportPages::Page(long start, const QRectF& area, QPainter* painter)
{
    const long length = Length();
    start = std::clamp<long>(start, 0, length);
    if (start >= length)
        return length;
    const size_t part = m_pReport->PartOf(start);
    if (!m_pRun || start < m_pReport->Start(m_nFirst) || start >= m_pReport->Start(m_nLast))
        MakeRun(part);
    // A page reaching the end of a run that others follow may have room
    // for more: it is laid out again at the beginning of a run.
    long end = RunPage(start, area, nullptr);
    // If parts 0 to 9 are laid out, a page from part 8 that reaches their end is redone in a run
    // from part 8. A page already in the run's first part is kept, since a new run would be the
    // same.
    if (end >= m_pReport->Start(m_nLast) && m_nLast < m_pReport->Parts() && part > m_nFirst) {
        MakeRun(part);
        end = RunPage(start, area, nullptr);
    }
    // Drawn only once the run is settled, so a discarded attempt never reaches the painter.
    if (painter)
        RunPage(start, area, painter);
    return end;
}
