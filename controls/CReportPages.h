#pragma once

#include <QRectF>

#include <memory>

class CCompactReport;
class CRichPages;
class QPainter;
class QPaintDevice;

// A report kept compact, laid out for a printing device at a line width
// and cut into pages a run of its parts at a time (CReportRuns), as
// CRichPages cuts one document: a report of any length prints in the
// memory of one run. A page that the end of a run would cut short is laid
// out again in a run that begins with it.
class CReportPages
{
public:
    CReportPages(std::shared_ptr<const CCompactReport> report, QPaintDevice* device, qreal widthPx);
    ~CReportPages();
    CReportPages(const CReportPages&) = delete;
    CReportPages& operator=(const CReportPages&) = delete;

    bool IsFor(const QPaintDevice* device, qreal widthPx) const;
    // The text length in positions.
    long Length() const;
    // The page that starts at the position, in the area (device pixels):
    // the first position that did not fit, the length when all the rest
    // fitted. With a painter the page is drawn into the area.
    long Page(long start, const QRectF& area, QPainter* painter);

private:
    // Lays out the run of parts that begins with the part.
    void MakeRun(size_t first);
    // The page of the run laid out, in positions of the whole.
    long RunPage(long start, const QRectF& area, QPainter* painter) const;

    std::shared_ptr<const CCompactReport> m_pReport;
    QPaintDevice* m_pDevice;
    qreal m_width;
    std::unique_ptr<CRichPages> m_pRun;
    size_t m_nFirst = 0;
    size_t m_nLast = 0;
};
