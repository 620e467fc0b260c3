// The pictures of the transaction dialogs: the small image that marks an
// approved transaction in a list (image 0 of bitmap 224), a green check
// mark on white, white being the image list's transparent colour.
#include "CPictureTable.h"

#include <QPainterPath>

namespace {

constexpr int kIcon = 16;

void DrawApproved(QPainter& p, const QRect&)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(30, 140, 40), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath tick;
    tick.moveTo(3.0, 8.5);
    tick.lineTo(6.5, 12.0);
    tick.lineTo(13.0, 4.0);
    p.drawPath(tick);
}

void AddTransactionPictures(std::vector<CPictureSpec>& specs)
{
    specs.push_back({224, QSize(kIcon, kIcon), DrawApproved, Qt::white});
}

const CPictureRegistrar registrar(AddTransactionPictures);

} // namespace
