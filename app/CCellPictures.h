#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>

#include <array>
#include <functional>
#include <vector>

class QPainter;

// The last pictures of each place of the month grid, kept with the key of
// what they show: a paint after an edit, its undo or its redo, a selection
// or a scroll mostly draws cells that looked just so before, and copying
// such a cell costs a small part of drawing its lines again.
//
// A picture holds exactly the pixels the drawing leaves in its extent on
// the painter's background, so a copy gives the same pixels as the
// drawing itself. Painters that do not draw into a plain image at whole
// pixel offsets are drawn on directly.
class CCellPictures
{
public:
    // Everything outside the cells' keys the pictures depend on (the skin,
    // the settings' colours, the fonts); a different one drops them all.
    void SetContext(const QByteArray& context);
    void Clear();
    // Off, every cell is drawn straight onto the painter, as without
    // pictures; for comparing the two.
    void SetEnabled(bool enabled);
    // Copies the picture kept at the place for the key, or has draw paint
    // the cell (in the painter's coordinates) into a new one and copies
    // that; only extent's pixels are kept and copied. True when every pixel
    // of the extent on the painter's device was replaced (by the picture,
    // or by the background and the drawing on it), so what lay there before
    // does not matter; false when the cell was drawn over it.
    bool Paint(QPainter& g, size_t place, const QByteArray& key, const QRect& extent,
               const std::function<void(QPainter&)>& draw);
    // The same for a cell drawn in two layers: drawBelow, then drawTop over
    // it. The key's first belowLength bytes are the key of what drawBelow
    // draws, whose picture is kept as well: where only the top changes (a
    // later day's balance after an edit) that picture is copied and the top
    // alone drawn on it.
    bool Paint(QPainter& g, size_t place, const QByteArray& key, qsizetype belowLength, const QRect& extent,
               const std::function<void(QPainter&)>& drawBelow, const std::function<void(QPainter&)>& drawTop);
    // What Paint gives for the painter and extent.
    bool Covers(const QPainter& g, const QRect& extent) const;
    // The pictures drawn anew since the last Clear, for tests.
    int Drawn() const { return m_nDrawn; }
    // Of those, the ones whose lower layer came from its kept picture.
    int DrawnOnKeptBelow() const { return m_nDrawnOnKeptBelow; }

private:
    struct CPicture
    {
        QByteArray key;
        QImage image;
    };
    // True when a picture copied onto the painter equals drawing on it.
    static bool Copyable(const QPainter& g);

    QByteArray m_context;
    // The newest first: a cell and its look before the last change.
    std::vector<std::array<CPicture, 2>> m_places;
    // Each place's last lower layer.
    std::vector<CPicture> m_below;
    int m_nDrawn = 0;
    int m_nDrawnOnKeptBelow = 0;
    bool m_bEnabled = true;
};
