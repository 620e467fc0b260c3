// The Reports pictures loaded by number: the blank surfaces the report
// generator draws its charts and legend squares on.
#include "CPictureTable.h"

namespace {

void AddReportsPictures(std::vector<CPictureSpec>& specs)
{
    // The chart canvas: every chart is drawn in 0..650 by 0..400.
    specs.push_back({267, QSize(651, 401), [](QPainter&, const QRect&) {}, Qt::white});
    // The colour square's ground; the square itself is painted per colour.
    specs.push_back({268, QSize(17, 17), [](QPainter&, const QRect&) {}, Qt::white});
}

const CPictureRegistrar registrar(AddReportsPictures);

} // namespace
