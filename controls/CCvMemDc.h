#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRegion>

// Draws into an off-screen image and copies the result to its target in one
// step when it goes out of scope, so that a paint never shows half-drawn
// states. Drawing uses the target's logical coordinates; nothing drawn outside
// the area ever reaches the target. The image starts filled with the target's
// background colour.
//
//     CCvMemDc dc(&painter, &rect);
//     dc->fillRect(...);        // draw as on the target
//
// When no off-screen image can be made (the area is too large to allocate),
// it draws straight onto the target instead: more flicker, same picture.
class CCvMemDc
{
public:
    // pArea null: the target's clip box (its whole device when it clips
    // nothing). A given area is copied unchanged, also when it is empty.
    // Unfilled, the image starts with whatever pixels it holds: for a
    // caller that fills every pixel of the area itself (FillBackground).
    enum Start
    {
        Filled,
        Unfilled
    };
    explicit CCvMemDc(QPainter* pTarget, const QRect* pArea = nullptr, Start start = Filled);
    // The start for a drawing that first fills its whole area in the
    // colour: an opaque one replaces every pixel, one that lets pixels
    // through needs the background under it.
    static Start StartUnder(const QColor& firstFill) { return firstFill.alpha() == 255 ? Unfilled : Filled; }
    ~CCvMemDc();
    CCvMemDc(const CCvMemDc&) = delete;
    CCvMemDc& operator=(const CCvMemDc&) = delete;

    QPainter* operator->() { return m_pDraw; }
    QPainter& operator*() { return *m_pDraw; }
    QPainter& Painter() { return *m_pDraw; }

    // True when drawing goes to the off-screen image.
    bool IsMemory() const { return m_bMemDC; }
    const QRect& Area() const { return m_rect; }
    // Fills the part of the area (in the drawing's coordinates) with the
    // target's background, replacing what is there, as a filled start does.
    void FillBackground(const QRegion& part);

private:
    static QRect ClipBox(const QPainter& target);
    // An off-screen image of the size, one of those given back when there
    // is one; its pixels are whatever the last drawing left.
    static QImage TakeImage(const QSize& size);
    static void GiveBackImage(QImage image);

    QImage m_bitmap;
    QPainter m_memory;
    QPainter* m_pTarget = nullptr;
    QPainter* m_pDraw = nullptr;
    QRect m_rect;
    bool m_bMemDC = false;
};
