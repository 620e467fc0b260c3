#pragma once

#include "controls/CCvStaticBorder.h"
#include "controls/ControlColors.h"

#include <QFont>
#include <QLabel>
#include <QRectF>

// A label drawn by the program itself: own text, colours, hover colours,
// font, alignment, a layout rectangle and up to four border lines. A click
// is reported to the owner through StaticClicked. The owning dialog or view
// sets the public members after construction; no setter repaints, the owner
// updates the control when needed.
class CCvStatic : public QLabel
{
    Q_OBJECT
public:
    explicit CCvStatic(QWidget* pParent = nullptr);
    explicit CCvStatic(const QString& windowText, QWidget* pParent = nullptr);

    // 0 near (left or top), 1 centre, 2 far (right or bottom).
    void SetTextAlign(int nAlign);
    void SetTextVAlign(int nAlign);
    // In client coordinates; while the rectangle is empty the whole control is used.
    void SetDrawRect(int left, int top, int right, int bottom);
    void SetTextFont(const LOGFONTW* pFont);
    // Same family and style at that size in points.
    void SetTextSize(int nPoints);
    // Same family and size, bold or regular; other style bits are dropped.
    void SetTextBold(bool bBold);

    // The text the window shows when m_strText is empty (the static's own text).
    void SetWindowText(const QString& text) { setText(text); }
    QString GetWindowText() const { return text(); }

    const QFont& TextFont() const { return m_font; }
    int TextAlign() const { return m_nAlign; }
    int TextVAlign() const { return m_nVAlign; }
    QRectF DrawRect() const { return m_rcDraw; }

    COLORREF m_crText = 0;
    COLORREF m_crBack = kNoColor;
    COLORREF m_crHoverBack = kNoColor;
    COLORREF m_crHoverText = 0;
    // Drawn in this order after the text.
    CCvStaticBorder m_borders[4];
    // Drawn instead of the window text when not empty.
    QString m_strText;
    int m_nCommandId = -1;
    bool m_bHover = false;
    bool m_bTrackHover = false;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // Sent synchronously to the owner when the control is clicked.
    void StaticClicked(int nCommandId);

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void leaveEvent(QEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    void Init();
    void ApplyFont(const QFont& font);
    QString DrawnText() const;
    int AlignmentFlags() const;
    void SetHover(bool bHover);

    QRectF m_rcDraw;
    QFont m_font;
    int m_nAlign = 0;
    int m_nVAlign = 0;
};

// Draws one border line over the rectangle, as the static and its users draw them.
void DrawStaticBorder(QPainter& painter, const CCvStaticBorder& border, const QRect& rect);
