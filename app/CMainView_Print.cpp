// Printing the month grid: one page with the month's title and a picture of
// the grid as the screen shows it, scaled to the page.
#include "app/CMainView.h"

#include "app/CCalendarSkin.h"
#include "app/CGridPrinting.h"
#include "core/CSettings.h"
#include "core/CUtilFuncs.h"
#include "document/CTovrinDoc.h"
#include "resources/pictures/CPictures.h"

#include <QPainter>
#include <QPrinter>

#include <cmath>

namespace {

constexpr int kCanvasPicture = 176;
constexpr int kTitleX = 150;
constexpr int kTitleY = 200;
constexpr int kGridX = 150;
constexpr int kGridY = 500;
// The resolution the figures above are given for.
constexpr int kFigureDpi = 600;

} // namespace

bool CMainView::OnPreparePrinting(QPrinter& printer)
{
    return CPrintDialogs::Get().AskPrint(printer, this);
}

void CMainView::OnPrint(QPainter& painter, const QSize& pageSize)
{
    const CTovrinDoc* pDoc = GetDocument();
    if (!pDoc || !pDoc->m_pSettings || !pDoc->m_pUtilFuncs)
        return;
    // The title's size and the places on the page are figures for a page of
    // 600 pixels per inch: other printers get them in proportion, so that
    // the page looks the same at any resolution.
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : kFigureDpi;
    const double scale = dpi > 0 ? double(dpi) / kFigureDpi : 1.0;
    const auto scaled = [scale](int figure) { return int(std::lround(figure * scale)); };

    LOGFONTW title = pDoc->m_pSettings->font;
    title.lfHeight = scaled(title.lfHeight * 14);
    painter.save();
    painter.setFont(FontFromLogFont(title));
    painter.setPen(Qt::black);
    painter.drawText(QRect(scaled(kTitleX), scaled(kTitleY), pageSize.width(), pageSize.height()),
                     Qt::AlignLeft | Qt::AlignTop, pDoc->m_pUtilFuncs->FormatMonthYear(pDoc->m_nYear, pDoc->m_nMonth));
    painter.restore();

    // The grid's size as the window shows it, with room for its right edge.
    QSize size;
    {
        QImage scratch(viewport()->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        QPainter measure(&scratch);
        size = DrawGrid(measure, viewport()->size());
    }
    size.setWidth(size.width() + 7);
    if (size.isEmpty())
        return;
    QImage canvas = LoadPicture(kCanvasPicture);
    canvas = canvas.isNull() ? QImage(size, QImage::Format_RGB32) : canvas.scaled(size).convertToFormat(QImage::Format_RGB32);
    if (canvas.isNull())
        return;
    {
        QPainter grid(&canvas);
        DrawGrid(grid, viewport()->size());
    }
    // The margins of the fit are 600-dpi figures as well.
    const QSize fitted = FitGridToPage(canvas.width(), canvas.height(), int(pageSize.width() / scale),
                                       int(pageSize.height() / scale)) *
                         scale;
    // Lines and digits stay sharp: the picture goes to a PDF or a printer
    // file without lossy compression.
    painter.save();
    painter.setRenderHint(QPainter::LosslessImageRendering, true);
    painter.drawImage(QRect(QPoint(scaled(kGridX), scaled(kGridY)), fitted), canvas);
    painter.restore();
}

bool CMainView::PrintOn(QPrinter& printer)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // The whole page in device pixels, as the page's resolution counts them.
    OnPrint(painter, QSize(printer.width(), printer.height()));
    return painter.end();
}

void CMainView::OnFilePrint(bool withDialog)
{
    QPrinter& printer = ProgramPrinter();
    if (withDialog && !OnPreparePrinting(printer))
        return;
    PrintOn(printer);
}

void CMainView::OnFilePrintPreview()
{
    CPrintDialogs::Get().RunPreview(ProgramPrinter(), this, [this](QPrinter* pPrinter) { PrintOn(*pPrinter); });
}
