#include "controls/CCvMemDc.h"

#include <QPaintDevice>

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

CCvMemDc::CCvMemDc(QPainter* pTarget, const QRect* pArea)
    : m_pTarget(pTarget)
    , m_pDraw(pTarget)
{
    m_rect = pArea ? *pArea : ClipBox(*pTarget);

    // An empty area still gets an image, so that its drawing lands nowhere.
    const QSize size(qMax(1, m_rect.width()), qMax(1, m_rect.height()));
    const QPaintDevice* pDevice = pTarget->device();
    const qreal ratio = pDevice ? pDevice->devicePixelRatioF() : 1.0;
    m_bitmap = QImage(size * ratio, QImage::Format_ARGB32_Premultiplied);
    if (m_bitmap.isNull() || !m_memory.begin(&m_bitmap))
        return; // draw straight onto the target
    m_bitmap.setDevicePixelRatio(ratio);
    m_bMemDC = true;
    m_pDraw = &m_memory;

    m_memory.fillRect(QRect(QPoint(0, 0), size), pTarget->background().color());
    m_memory.translate(-m_rect.topLeft());
    m_memory.setFont(pTarget->font());
    m_memory.setPen(pTarget->pen());
    m_memory.setBrush(pTarget->brush());
    m_memory.setBackground(pTarget->background());
    m_memory.setRenderHints(pTarget->renderHints());
}

CCvMemDc::~CCvMemDc()
{
    if (!m_bMemDC)
        return;
    m_memory.end();
    if (m_rect.isEmpty())
        return;
    // A plain copy, as a block transfer: what was drawn replaces the target's
    // pixels, transparency included.
    m_pTarget->save();
    m_pTarget->setCompositionMode(QPainter::CompositionMode_Source);
    m_pTarget->drawImage(m_rect, m_bitmap);
    m_pTarget->restore();
}
