#pragma once

#include <QImage>
#include <QRectF>

#include <memory>
#include <vector>

class QPainter;
class QPaintDevice;
class QTextDocument;

// A document laid out for a printing device at a line width, cut into
// pages. Pages end only between slices: after a line of a paragraph or
// after a whole table row. It touches no window, so a report is laid out
// and printed off the window's thread with it as well as from the viewer.
//
// A document too tall for a text layout at the device's resolution is laid
// out at a lower one and drawn scaled up to the device.
class CRichPages
{
public:
    // Printing lays a document out at no finer resolution than this: glyphs
    // are placed as the font designs them, lines to an eighth of a
    // millimetre, and a report of some 3,400 A4 pages still fits one layout.
    static constexpr int kFinestDpi = 200;
    // Takes the document over and lays it out for the device, widthPx
    // device pixels wide, at the device's resolution or finestDpi, the
    // lower, and lower still when the document is too tall for that.
    CRichPages(std::unique_ptr<QTextDocument> doc, QPaintDevice* device, qreal widthPx, int finestDpi = kFinestDpi);
    ~CRichPages();
    CRichPages(const CRichPages&) = delete;
    CRichPages& operator=(const CRichPages&) = delete;

    bool IsFor(const QPaintDevice* device, qreal widthPx) const;
    // The text length in positions (the last paragraph mark not counted).
    long Length() const;
    // The page that starts at the position, in the area (device pixels):
    // the first position that did not fit, the length when all the rest
    // fitted. With a painter the page is drawn into the area.
    long Page(long start, const QRectF& area, QPainter* painter) const;
    // The area of a page in device pixels from its rectangle in twips.
    static QRectF AreaOf(const QRectF& twips, const QPaintDevice* device);

private:
    struct Slice
    {
        long start; // first position
        qreal top;
        qreal bottom;
    };
    // Lays the document out at the resolution, the device's when it is not
    // finer, else a picture of that resolution, scaled up when drawn.
    void LayOutAt(QPaintDevice* device, int dpiY);
    void LayOut(QPaintDevice* device, qreal widthPx);
    void CutSlices();
    size_t FittingSlices() const;

    std::unique_ptr<QTextDocument> m_pDoc;
    const QPaintDevice* m_pDevice;
    qreal m_width;
    // The device the document is laid out for when the printing device's
    // resolution would make it too tall, and the scale from its pixels to
    // the printing device's.
    QImage m_lowResolution;
    qreal m_scaleX = 1.0;
    qreal m_scaleY = 1.0;
    std::vector<Slice> m_slices;
};
