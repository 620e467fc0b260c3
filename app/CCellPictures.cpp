#include "app/CCellPictures.h"

#include <QPainter>

#include <cmath>
#include <cstring>
#include <utility>

void CCellPictures::SetContext(const QByteArray& context)
{
    if (context == m_context)
        return;
    Clear();
    m_context = context;
}

void CCellPictures::Clear()
{
    m_places.clear();
    m_below.clear();
    m_nDrawnOnKeptBelow = 0;
    m_context.clear();
    m_nDrawn = 0;
}

void CCellPictures::SetEnabled(bool enabled)
{
    m_bEnabled = enabled;
    if (!enabled)
        Clear();
}

bool CCellPictures::Covers(const QPainter& g, const QRect& extent) const
{
    return m_bEnabled && !extent.isEmpty() && Copyable(g);
}

bool CCellPictures::Copyable(const QPainter& g)
{
    // Text and aliased lines are placed by the fractions of their device
    // positions: only a shift by whole pixels keeps them, and only the
    // same image format and pixel ratio give the same blending.
    const QPaintDevice* pDevice = g.device();
    if (!pDevice || pDevice->devType() != QInternal::Image || pDevice->devicePixelRatioF() != 1.0)
        return false;
    if (static_cast<const QImage*>(pDevice)->format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    const QTransform& t = g.transform();
    return t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) && t.dy() == std::floor(t.dy()) &&
           !g.hasClipping() && g.compositionMode() == QPainter::CompositionMode_SourceOver && g.opacity() == 1.0;
}

namespace {

// The extent's pixels of the target, copied into image (of its size).
void CopyFromTarget(QImage& image, const QImage& target, const QRect& onTarget)
{
    const qsizetype rowBytes = qsizetype(onTarget.width()) * 4;
    for (int row = 0; row < onTarget.height(); ++row)
        std::memcpy(image.scanLine(row), target.constScanLine(onTarget.y() + row) + qsizetype(onTarget.x()) * 4,
                    size_t(rowBytes));
}

// The image's pixels put in place of the extent's on the target, as a
// drawing of it in the source mode puts them, without going through the
// painter's blending of each row; false, with nothing done, where the target
// cannot take them so (not wholly inside it, or its memory shared, which
// the painter draws into only after detaching).
bool CopyToTarget(QImage& target, const QImage& image, const QRect& onTarget)
{
    if (!target.rect().contains(onTarget) || image.size() != onTarget.size() || image.format() != target.format() ||
        !target.isDetached())
        return false;
    const qsizetype rowBytes = qsizetype(onTarget.width()) * 4;
    // The painter draws into these very bytes: no detaching access.
    uchar* const bits = const_cast<uchar*>(target.constBits());
    for (int row = 0; row < onTarget.height(); ++row)
        std::memcpy(bits + qsizetype(onTarget.y() + row) * target.bytesPerLine() + qsizetype(onTarget.x()) * 4,
                    image.constScanLine(row), size_t(rowBytes));
    return true;
}

// An image of the size to draw into, taking the memory of old where it can.
QImage Reused(QImage&& old, const QSize& size)
{
    QImage image = std::move(old);
    if (image.size() != size || !image.isDetached())
        image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    return image;
}

} // namespace

bool CCellPictures::Paint(QPainter& g, size_t place, const QByteArray& key, const QRect& extent,
                          const std::function<void(QPainter&)>& draw)
{
    return Paint(g, place, key, key.size(), extent, draw, {});
}

bool CCellPictures::Paint(QPainter& g, size_t place, const QByteArray& key, qsizetype belowLength,
                          const QRect& extent, const std::function<void(QPainter&)>& drawBelow,
                          const std::function<void(QPainter&)>& drawTop)
{
    const bool layered = bool(drawTop);
    if (!Covers(g, extent)) {
        drawBelow(g);
        if (layered)
            drawTop(g);
        return false;
    }
    if (m_places.size() <= place) {
        m_places.resize(place + 1);
        m_below.resize(place + 1);
    }
    // Covers() made sure the painter draws on an image, shifted by whole
    // pixels.
    QImage& target = *static_cast<QImage*>(g.device());
    const QRect onTarget = extent.translated(int(g.transform().dx()), int(g.transform().dy()));
    std::array<CPicture, 2>& pictures = m_places[place];
    if (pictures[1].key == key && !pictures[1].image.isNull())
        std::swap(pictures[0], pictures[1]);
    if (pictures[0].key != key || pictures[0].image.size() != extent.size()) {
        // The new picture comes first; the one it replaces becomes the older.
        const auto keep = [&](QImage&& image) {
            pictures[1] = std::move(pictures[0]);
            pictures[0] = CPicture{key, std::move(image)};
            ++m_nDrawn;
        };
        // The older picture gives way; its memory serves the new one.
        QImage image = Reused(std::move(pictures[1].image), extent.size());
        pictures[1] = CPicture();

        CPicture& below = m_below[place];
        const QByteArrayView belowKey = QByteArrayView(key).first(belowLength);
        const bool belowKept =
            layered && !below.image.isNull() && below.image.size() == extent.size() && below.key == belowKey;
        // The lower layer, kept when it is drawn anew, in the memory of the
        // one before where it fits.
        QImage oldBelow;
        if (layered && !belowKept) {
            oldBelow = std::move(below.image);
            below = CPicture();
        }
        const auto keepBelow = [&](const auto& copy) {
            if (!layered || image.isNull())
                return;
            QImage kept = Reused(std::move(oldBelow), extent.size());
            if (kept.isNull())
                return;
            copy(kept);
            below = CPicture{belowKey.toByteArray(), std::move(kept)};
        };
        if (belowKept)
            ++m_nDrawnOnKeptBelow;

        // Drawn straight on the target, on the painter's background and
        // only within the extent, as the picture holds it, and kept from
        // there: a picture of its own and its copy cost a tenth of drawing
        // the cell. Only where the target holds the whole extent. (A slanted
        // aliased line crossing the extent's edge would be placed otherwise
        // than in a picture of its own; the cells draw text, images, and
        // lines and fills along the axes.)
        // Without memory for a picture the cell is drawn there all the same,
        // and not kept.
        if (target.rect().contains(onTarget) || image.isNull()) {
            g.save();
            g.setClipRect(extent, Qt::IntersectClip);
            g.setCompositionMode(QPainter::CompositionMode_Source);
            if (belowKept) {
                if (!CopyToTarget(target, below.image, onTarget))
                    g.drawImage(extent.topLeft(), below.image);
                g.setCompositionMode(QPainter::CompositionMode_SourceOver);
            } else {
                g.fillRect(extent, g.background().color());
                g.setCompositionMode(QPainter::CompositionMode_SourceOver);
                drawBelow(g);
                keepBelow([&](QImage& kept) { CopyFromTarget(kept, target, onTarget); });
            }
            if (layered)
                drawTop(g);
            g.restore();
            if (image.isNull())
                return true;
            CopyFromTarget(image, target, onTarget);
            keep(std::move(image));
            return true;
        }
        // The painter's background, as under the drawing on the target.
        const auto drawOnImage = [&](const std::function<void(QPainter&)>& draw) {
            QPainter p(&image);
            p.setRenderHints(g.renderHints());
            p.setFont(g.font());
            p.setPen(g.pen());
            p.setBrush(g.brush());
            p.setBackground(g.background());
            p.setBackgroundMode(g.backgroundMode());
            p.setLayoutDirection(g.layoutDirection());
            p.translate(-extent.topLeft());
            draw(p);
        };
        // Both of the extent's size and format: the same bytes.
        const auto copyWhole = [](QImage& to, const QImage& from) {
            std::memcpy(to.bits(), from.constBits(), size_t(from.sizeInBytes()));
        };
        if (belowKept) {
            copyWhole(image, below.image);
        } else {
            image.fill(g.background().color());
            drawOnImage(drawBelow);
            keepBelow([&](QImage& kept) { copyWhole(kept, image); });
        }
        if (layered)
            drawOnImage(drawTop);
        keep(std::move(image));
    }
    if (CopyToTarget(target, pictures[0].image, onTarget))
        return true;
    g.save();
    g.setCompositionMode(QPainter::CompositionMode_Source);
    g.drawImage(extent.topLeft(), pictures[0].image);
    g.restore();
    return true;
}
