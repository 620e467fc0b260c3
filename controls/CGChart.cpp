/*
 * Draws a curve of values around a horizontal zero line, with a cursor whose slot is described in
 * a band at the bottom. The mouse handlers lead to MoveCursorTo, which limits the cursor and
 * repaints; paintEvent then has Draw work everything out afresh from the value arrays, the scale
 * and the cursor position. Slots holding kEmpty are unused, and the last used one sets the spacing
 * that both the curve and the cursor lookup rely on. InitFonts has to supply settings before any
 * text appears.
 */
#include "controls/CGChart.h"

#include "controls/ControlFonts.h"
#include "core/CLanguage.h"
#include "core/CSettings.h"
#include "core/CUtilFuncs.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Slot 0 is drawn at this x, which is also the cursor's leftmost position.
constexpr int kAxisX = 70;
constexpr int kGridLeft = 10;
constexpr int kGridRight = 570;
// Marks an unused slot. The comparison is exact, so -1.0 counts as unused while -1.01 is drawn.
constexpr double kEmpty = -1.0;
constexpr int kTextDate = 62;
constexpr int kTextAmount = 51;

enum ColorIndex
{
    kFace14,
    kFace28,
    kFace42,
    kFace56,
    kWhite,
    kFace,
    kBlack,
    kRed,
    kGrey,
    kLightGrey
};

// Darkens each channel, stopping at 0 rather than wrapping around.
QColor Darker(const QColor& c, int by)
{
    return QColor(std::max(0, c.red() - by), std::max(0, c.green() - by), std::max(0, c.blue() - by));
}

// trunc(value * scale), kept within a range that drawing can take, so an
// absurd value or scale cannot overflow the conversion.
double TruncScaled(double value)
{
    // NaN would pass through the clamp, so it and the infinities are put on the zero line.
    if (!std::isfinite(value))
        return 0;
    return std::trunc(std::clamp(value, -1e6, 1e6));
}

} // namespace

CGChart::CGChart(QWidget* parent, CSettings* pSettings) : QWidget(parent), m_pSettings(pSettings)
{
    std::fill(std::begin(m_dValues), std::end(m_dValues), kEmpty);
    std::fill(std::begin(m_dValues2), std::end(m_dValues2), kEmpty);
    const QColor face = palette().color(QPalette::Button);
    m_colors[kFace14] = Darker(face, 14);
    m_colors[kFace28] = Darker(face, 28);
    m_colors[kFace42] = Darker(face, 42);
    m_colors[kFace56] = Darker(face, 56);
    m_colors[kWhite] = Qt::white;
    m_colors[kFace] = face;
    m_colors[kBlack] = Qt::black;
    m_colors[kRed] = QColor(200, 0, 0);
    m_colors[kGrey] = QColor(128, 128, 128);
    m_colors[kLightGrey] = QColor(200, 200, 200);
    // Without tracking, moves would arrive only while a button is held down.
    setMouseTracking(true);
    // Draw fills the whole rectangle, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CGChart::~CGChart() = default;

// The settings are not copied: AxisLabels reads them at each paint, so they must outlive their use
// here. Null drops the font, and with it the axis labels and the band's text.
void CGChart::InitFonts(CSettings* pSettings)
{
    m_pSettings = pSettings;
    m_font.reset();
    if (pSettings)
        m_font = std::make_unique<QFont>(ToQFont(pSettings->font));
}

// Once slot 0 is filled the cursor may travel to 70 + 500 = 570, the grid's right end. Nothing is
// repainted here.
void CGChart::DataChanged()
{
    if (m_dValues[0] != kEmpty)
        m_nCursorLimit = 500;
}

void CGChart::SetCursorProvider(std::function<QPoint()> provider)
{
    m_cursorProvider = std::move(provider);
}

// With no provider set, the last known position is used again.
void CGChart::OnMouseMove()
{
    if (m_cursorProvider)
        m_lastMousePos = mapFromGlobal(m_cursorProvider());
    MoveCursorTo(m_lastMousePos.x());
}

void CGChart::OnMouseMove(const QPoint& globalPos)
{
    m_lastMousePos = mapFromGlobal(globalPos);
    MoveCursorTo(m_lastMousePos.x());
}

void CGChart::mouseMoveEvent(QMouseEvent* event)
{
    m_lastMousePos = event->position().toPoint();
    MoveCursorTo(m_lastMousePos.x());
}

void CGChart::MoveCursorTo(int x)
{
    // With a limit of 500, an x of 20 becomes 70 and an x of 900 becomes 570.
    m_nCursorX = x < kAxisX ? kAxisX : std::min(x, kAxisX + m_nCursorLimit);
    repaint();
}

// Searches from the end, so empty slots before the last used one still count towards the spacing.
// Gives -1 when all are empty.
int CGChart::GetLastUsedSlot() const
{
    for (int i = kSlots - 1; i >= 0; --i)
        if (m_dValues[i] != kEmpty)
            return i;
    return -1;
}

double CGChart::Step(int lastUsed) const
{
    // With one used slot (or none) there is no step between slots.
    return lastUsed > 0 ? double(width() - 85) / lastUsed : 0.0;
}

// Truncates to the slot at or left of the cursor: with a step of 50, x = 190 gives 120 / 50 = 2.4,
// so slot 2. The slot found may be an empty one between used ones.
int CGChart::GetCursorSlot() const
{
    const int lastUsed = GetLastUsedSlot();
    const double step = Step(lastUsed);
    // Also covers a control 85 pixels wide or less, and keeps the division below from a zero step.
    if (lastUsed <= 0 || step <= 0)
        return 0;
    const int index = int(std::clamp(std::trunc((m_nCursorX - kAxisX) / step), 0.0, double(kSlots - 1)));
    return std::min(index, lastUsed);
}

void CGChart::paintEvent(QPaintEvent*)
{
    // Drawn off screen first and copied in one go, so the cursor moves
    // without flicker.
    QImage canvas(size(), QImage::Format_RGB32);
    {
        // The inner block ends this painter before the image is copied to the widget.
        QPainter painter(&canvas);
        Draw(painter);
    }
    QPainter(this).drawImage(0, 0, canvas);
}

std::vector<CGChart::CAxisLabel> CGChart::AxisLabels() const
{
    std::vector<CAxisLabel> labels;
    if (!m_pUtil)
        return labels;
    const double m = std::fabs(m_dValues[std::clamp(m_nMaxIndex, 0, kSlots - 1)]);
    // The rows in the order they are labelled when two show one value: the
    // zero line, the largest magnitude, then the thirds between. Each with
    // its label's offset from the zero line.
    const struct
    {
        double amount;
        // The label's top edge, 12 or 13 pixels above its grid line, so that the text stands over
        // the line.
        int labelOffset;
    } rows[] = {{0, -12}, {m, -83}, {-m, 57}, {m * 2 / 3, -59}, {-m * 2 / 3, 34}, {m / 3, -36}, {-m / 3, 10}};
    const int mostDigits = m_pSettings ? std::clamp(int(m_pSettings->currencyFormat.NumDigits), 0, 9) : 2;
    const auto shown = [](double amount, int digits) {
        const double unit = std::pow(10.0, digits);
        // -0 shows as 0.
        return std::round(amount * unit) / unit + 0.0;
    };
    // The fewest decimals with which the rows show the most values apart
    // (seven, unless the magnitude is below what the currency shows).
    int digits = 0;
    size_t mostApart = 0;
    for (int tried = 0; tried <= mostDigits; ++tried) {
        std::vector<double> values;
        for (const auto& row : rows)
            values.push_back(shown(row.amount, tried));
        // std::unique drops only neighbouring duplicates, hence the sort.
        std::sort(values.begin(), values.end());
        const size_t apart = size_t(std::unique(values.begin(), values.end()) - values.begin());
        // Only a strict gain adds decimals. For a magnitude of 1, no decimals show 3 values apart
        // (0, 1, -1) and one decimal shows all 7, so two decimals are not taken.
        if (apart > mostApart) {
            mostApart = apart;
            digits = tried;
        }
    }
    std::vector<double> labelled;
    for (const auto& row : rows) {
        const double value = shown(row.amount, digits);
        // The earlier row keeps the label: for a magnitude of 1 without decimals, 2/3 shows as 1
        // and 1/3 as 0, so neither is labelled.
        if (std::find(labelled.begin(), labelled.end(), value) != labelled.end())
            continue;
        labelled.push_back(value);
        labels.push_back({row.labelOffset, m_pUtil->FormatCurrency(row.amount, m_strCurrency, digits)});
    }
    std::sort(labels.begin(), labels.end(),
              [](const CAxisLabel& a, const CAxisLabel& b) { return a.nOffset < b.nOffset; });
    return labels;
}

void CGChart::Draw(QPainter& painter) const
{
    // Straight lines sit on whole pixels; only the curve and the marker
    // are smoothed.
    painter.setRenderHint(QPainter::TextAntialiasing);
    const int left = 0;
    const int top = 0;
    const int bottom = height();
    const int midY = height() / 2;
    painter.fillRect(rect(), m_colors[kWhite]);

    QPen pen(m_colors[kGrey], 1);
    painter.setPen(pen);
    painter.drawLine(QPointF(kGridLeft, midY), QPointF(kGridRight, midY));
    painter.drawLine(QPointF(kAxisX, top + 10), QPointF(kAxisX, bottom - 30));

    // Grid rows and labels: thirds of the largest magnitude above and below
    // the zero line; the owner's scale puts that magnitude 70 pixels out.
    pen.setColor(m_colors[kLightGrey]);
    pen.setStyle(Qt::DashLine);
    painter.setPen(pen);
    for (const int gridOffset : {-70, -46, -23, 23, 46, 70})
        painter.drawLine(QPointF(kGridLeft, midY + gridOffset), QPointF(kGridRight, midY + gridOffset));
    if (m_font) {
        painter.setFont(*m_font);
        painter.setPen(m_colors[kBlack]);
        for (const CAxisLabel& label : AxisLabels())
            painter.drawText(QRectF(0, midY + label.nOffset, kAxisX * 3, 40), Qt::AlignLeft | Qt::AlignTop,
                             label.text);
    }

    // The curve: used slots only, spread over the plot width.
    const int lastUsed = GetLastUsedSlot();
    const double step = Step(lastUsed);
    QPolygonF points;
    for (int i = 0; i <= lastUsed; ++i) {
        // An empty slot keeps its width, and the line joins its neighbours straight across it.
        if (m_dValues[i] == kEmpty)
            continue;
        const double x = i == 0 ? kAxisX : kAxisX + i * step;
        // The y axis grows downwards, so positive values are subtracted from the zero line.
        points << QPointF(x, midY - TruncScaled(m_dValues[i] * m_dScale));
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (points.size() >= 2) {
        painter.setPen(QPen(QColor(0, 0, 0, 10), 4, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
        // A faint wide shadow two pixels lower, drawn first so that the red curve covers it.
        painter.drawPolyline(points.translated(0, 2));
        painter.setPen(QPen(m_colors[kRed], 1.6, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
        painter.drawPolyline(points);
    }

    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(m_colors[kGrey], 1));
    painter.drawLine(QPointF(m_nCursorX, top + 10), QPointF(m_nCursorX, bottom - 30));

    // The information band.
    painter.fillRect(QRect(left, bottom - 20, width(), 20), m_colors[kFace]);
    const ColorIndex bandLines[] = {kFace14, kFace28, kFace42, kFace56};
    for (int i = 0; i < 4; ++i) {
        painter.setPen(QPen(m_colors[bandLines[i]], 1));
        // The lines climb from bottom - 16 to bottom - 19, darker each time, shading the band's
        // upper edge.
        painter.drawLine(left, bottom - 16 - i, width() - 1, bottom - 16 - i);
    }
    painter.setRenderHint(QPainter::Antialiasing, true);

    const int index = GetCursorSlot();
    const CLanguage* language = m_pUtil ? m_pUtil->m_pLanguage : nullptr;
    if (m_font && language && m_nCursorX >= kAxisX && m_nCursorX <= kGridRight && m_dValues2[index] != kEmpty) {
        painter.setFont(*m_font);
        painter.setPen(m_colors[kBlack]);
        const QString separator = QStringLiteral(":  ");
        painter.drawText(QRectF(left + 10, bottom - 15, 240, 15), Qt::AlignLeft | Qt::AlignTop,
                         language->GetText(kTextDate) + separator + m_strLabels[index]);
        painter.drawText(QRectF(left + 250, bottom - 15, width() - 250, 15), Qt::AlignLeft | Qt::AlignTop,
                         language->GetText(kTextAmount) + separator + m_strLabels2[index]);
    }

    // The added 3 is half the marker's height: a value of 100 at scale 0.5 puts the top at midY -
    // 53 and the centre at midY - 50. Across, it is centred on the cursor, not on the slot's
    // point.
    const QRectF marker(m_nCursorX - 3, midY - TruncScaled(m_dValues[index] * m_dScale + 3), 6, 6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 150));
    painter.drawEllipse(marker);
    painter.setPen(QPen(m_colors[kGrey], 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(marker);
}
