#include "controls/CTextWarmUp.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPixmap>

#include <cmath>

namespace CTextWarmUp {

void Warm(const QList<QFont>& fonts, const std::function<bool()>& worthIt)
{
    // What the grid and the panes show most: figures and names.
    static const QString sample =
        QStringLiteral("0123456789 .,-+%()/:;'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    QList<QFont> done;
    for (const QFont& font : fonts) {
        if (done.contains(font))
            continue;
        if (!worthIt())
            return;
        done << font;
        const QFontMetricsF metrics(font);
        // A pixmap has the format the window's backing store has, so the
        // glyphs are cached in the format its paints look up; glyphs outside
        // the picture would not be drawn at all.
        QPixmap picture(int(std::ceil(metrics.horizontalAdvance(sample))) + 2, int(std::ceil(metrics.height())) + 2);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        painter.setFont(font);
        painter.drawText(QPointF(1, 1 + metrics.ascent()), sample);
    }
}

} // namespace CTextWarmUp
