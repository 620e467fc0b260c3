#include "controls/CCvMemDc.h"

#include <QPaintDevice>

#include <utility>
#include <vector>

QRect CCvMemDc::ClipBox(const QPainter& target)
{
    if (target.hasClipping())
        return target.clipBoundingRect().toAlignedRect();
    const QPaintDevice* pDevice = target.device();
    const QRect deviceRect = pDevice ? QRect(0, 0, pDevice->width(), pDevice->height()) : QRect();
    // The painter's own transform only: the device transform of a widget's
    // painter also holds the widget's offset in its window's backing store,
    // which logical coordinates never see.
    bool invertible = false;
    const QTransform toLogical = target.transform().inverted(&invertible);
    return invertible ? toLogical.mapRect(deviceRect) : deviceRect;
}

CCvMemDc::CCvMemDc(QPainter* pTarget, const QRect* pArea, Start start)
    : m_pTarget(pTarget)
    , m_pDraw(pTarget)
{
    m_rect = pArea ? *pArea : ClipBox(*pTarget);

    // An empty area still gets an image, so that its drawing lands nowhere.
    const QSize size(qMax(1, m_rect.width()), qMax(1, m_rect.height()));
    const QPaintDevice* pDevice = pTarget->device();
    const qreal ratio = pDevice ? pDevice->devicePixelRatioF() : 1.0;
    m_bitmap = TakeImage(size * ratio);
    if (m_bitmap.isNull() || !m_memory.begin(&m_bitmap))
        return; // draw straight onto the target
    m_bitmap.setDevicePixelRatio(ratio);
    m_bMemDC = true;
    m_pDraw = &m_memory;

    if (start == Filled)
        m_memory.fillRect(QRect(QPoint(0, 0), size), pTarget->background().color());
    m_memory.translate(-m_rect.topLeft());
    m_memory.setFont(pTarget->font());
    m_memory.setPen(pTarget->pen());
    m_memory.setBrush(pTarget->brush());
    m_memory.setBackground(pTarget->background());
    m_memory.setRenderHints(pTarget->renderHints());
}

void CCvMemDc::FillBackground(const QRegion& part)
{
    // On the target itself the drawing lies on its own background already.
    if (!m_bMemDC)
        return;
    m_memory.save();
    m_memory.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& rect : part)
        m_memory.fillRect(rect, m_pTarget->background().color());
    m_memory.restore();
}

CCvMemDc::~CCvMemDc()
{
    if (!m_bMemDC)
        return;
    m_memory.end();
    if (!m_rect.isEmpty()) {
        // A plain copy, as a block transfer: what was drawn replaces the
        // target's pixels, transparency included.
        m_pTarget->save();
        m_pTarget->setCompositionMode(QPainter::CompositionMode_Source);
        m_pTarget->drawImage(m_rect, m_bitmap);
        m_pTarget->restore();
    }
    GiveBackImage(std::move(m_bitmap));
}

namespace {

// The images of the last paints, kept for the next ones of the same size: a
// window's paints come one after the other at its size, and a new image of
// a whole window each time cost its memory's first touch again.
constexpr size_t kKeptImages = 4;

std::vector<QImage>& KeptImages()
{
    thread_local std::vector<QImage> images;
    return images;
}

} // namespace

QImage CCvMemDc::TakeImage(const QSize& size)
{
    std::vector<QImage>& kept = KeptImages();
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (it->size() == size) {
            QImage image = std::move(*it);
            kept.erase(it);
            // Whatever the last user set, as a new image has it.
            image.setDevicePixelRatio(1.0);
            return image;
        }
    }
    return QImage(size, QImage::Format_ARGB32_Premultiplied);
}

void CCvMemDc::GiveBackImage(QImage image)
{
    // An image someone else still shares is left to them.
    if (image.isNull() || !image.isDetached())
        return;
    std::vector<QImage>& kept = KeptImages();
    if (kept.size() >= kKeptImages)
        kept.erase(kept.begin());
    kept.push_back(std::move(image));
}
