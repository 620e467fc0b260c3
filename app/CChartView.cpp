#include "app/CChartView.h"

#include "app/CCalendarSkin.h"
#include "controls/CCvMemDc.h"
#include "controls/CTextFit.h"
#include "core/CLanguage.h"
#include "core/CUtilFuncs.h"
#include "document/CTovrinDoc.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The chart's frame in pane pixels: bars from x 10, the vertical axis at
// 135, labels from 140, values between y 50 and 200.
constexpr int kLeft = 10;
constexpr int kRight = 180;
constexpr int kAxisX = 135;
constexpr int kLabelX = 140;
constexpr int kTop = 50;
constexpr int kBottom = 200;
// A label's text starts 11 pixels above its line.
constexpr int kLabelAbove = 11;
// The least height of the values' span in a low pane.
constexpr int kLeastSpan = 40;
// A label the least width leaves room for.
constexpr double kReferenceLabel = -999;

// A balance far beyond what an int holds still draws as the largest bar.
int CutToInt(double value)
{
    if (!std::isfinite(value))
        return 0;
    return int(std::clamp(std::trunc(value), -2147483647.0, 2147483647.0));
}

} // namespace

CChartView::CChartView(QWidget* pParent) : QWidget(pParent), m_look(this)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

CTovrinDoc* CChartView::GetDocument() const
{
    return static_cast<CTovrinDoc*>(GetDocumentBase());
}

void CChartView::OnInitialUpdate()
{
    CViewBase::OnInitialUpdate();
    CreateFonts();
}

void CChartView::OnUpdate(CViewBase*, long, void*)
{
    CTovrinDoc* pDoc = GetDocument();
    if (!pDoc)
        return;
    pDoc->m_nPrintMode = 0;
    if (pDoc->m_updateViews.m_nHint == 5)
        CreateFonts();
    update();
    NoteNeededSize();
}

void CChartView::NoteNeededSize()
{
    const QSize needed = minimumSizeHint();
    if (needed == m_neededSize)
        return;
    m_neededSize = needed;
    updateGeometry();
}

QSize CChartView::minimumSizeHint() const
{
    // The title from 5 pixels in, and a label from its left edge.
    int needed = CPaneLook::kTitleLeft + m_titleWidth.Of(m_titleFont, g_language.GetText(kTitleText)) + CPaneLook::kEdge;
    const CTovrinDoc* pDoc = GetDocument();
    if (pDoc && pDoc->m_pUtilFuncs)
        needed = std::max(
            needed,
            kLabelX + m_labelWidth.Of(m_labelFont, pDoc->m_pUtilFuncs->FormatNumber(kReferenceLabel, 0)) +
                CPaneLook::kEdge);
    // Below the title, the least span of the values with the highest
    // label above it and the lowest label's descent below: the least
    // height at which the bars are drawn at all.
    const int below = std::max(0, QFontMetrics(m_labelFont).height() - kLabelAbove);
    return QSize(needed, CPaneLook::kTitleHeight + kLabelAbove + 1 + kLeastSpan + 1 + below);
}

std::array<int, CChartView::kDays> CChartView::ShownValues() const
{
    // Without a month (no project yet) the bars stand at zero; the new
    // project is the grid's to start, after its paint, never inside one.
    const CTovrinDoc* pDoc = GetDocument();
    std::array<int, kDays> values{};
    if (pDoc && const_cast<CTovrinDoc*>(pDoc)->GetCurrentMonth())
        values = MonthValues(*pDoc);
    return values;
}

std::vector<CChartView::CLabel> CChartView::Labels() const
{
    std::vector<CLabel> labels;
    const CTovrinDoc* pDoc = GetDocument();
    if (!pDoc)
        return labels;
    const CScale s = ShownScale();
    if (s.lines.empty())
        return labels;
    // The labels of the highest and lowest lines first, then the zero
    // line's, then the steps between.
    std::vector<std::pair<int, QString>> wanted;
    const auto text = [pDoc](int value) {
        return pDoc->m_pUtilFuncs ? pDoc->m_pUtilFuncs->FormatNumber(value, 0) : QString::number(value);
    };
    for (int value : s.lines)
        wanted.emplace_back(int(s.nBase - value * s.dScale), text(value));
    wanted.insert(wanted.begin() + std::min<ptrdiff_t>(2, ptrdiff_t(wanted.size())),
                  std::make_pair(s.nBase, QStringLiteral("0")));
    std::vector<int> ys;
    const int room = width() - kLabelX - CPaneLook::kEdge;
    const int top = CPaneLook::kTitleHeight + 1;
    for (const auto& [y, label] : wanted) {
        // The same figure on the same line (an all-zero month) needs one
        // label.
        bool same = false;
        for (size_t i = 0; i < labels.size(); ++i)
            same = same || (ys[i] == y && labels[i].text == label);
        if (same)
            continue;
        // Below the least readable size a figure shows short (1.2M): a
        // scale's label needs no more.
        const CTextFit::CFitted fitted = CTextFit::FitFigure(m_labelFont, label, room);
        const QFont& font = fitted.font;
        const QFontMetrics metrics(font);
        QRect rect(kLabelX, y - kLabelAbove, metrics.horizontalAdvance(fitted.text), metrics.height());
        const auto lying = [&](const QRect& r) {
            return std::find_if(labels.begin(), labels.end(),
                                [&](const CLabel& other) { return other.rect.intersects(r); });
        };
        // A label on another one moves to the side of it its line lies on.
        for (int step = 0; step < 4 && lying(rect) != labels.end(); ++step) {
            const QRect other = lying(rect)->rect;
            if (rect.center().y() >= other.center().y())
                rect.moveTop(other.bottom() + 1);
            else
                rect.moveBottom(other.top() - 1);
        }
        if (lying(rect) != labels.end() || rect.top() < top || rect.bottom() >= height())
            continue;
        labels.push_back({fitted.text, rect, font});
        ys.push_back(y);
    }
    return labels;
}

void CChartView::CreateFonts()
{
    const CTovrinDoc* pDoc = GetDocument();
    if (!pDoc || !pDoc->m_pSettings)
        return;
    m_titleFont = MakeSettingsFont(pDoc->m_pSettings, 0, true);
    m_labelFont = MakeSettingsFont(pDoc->m_pSettings, 0, false);
}

CChartView::CScale CChartView::ShownScale() const
{
    // The lowest label reaches this far below its line.
    const int below = QFontMetrics(m_labelFont).height() - kLabelAbove;
    const int bottom = std::min(kBottom, height() - 1 - below);
    const int top = std::max(CPaneLook::kTitleHeight + kLabelAbove + 1, std::min(kTop, bottom - kLeastSpan));
    if (bottom - top < kLeastSpan / 2)
        return CScale();
    return ComputeScale(ShownValues(), top, bottom);
}

CChartView::CScale CChartView::ComputeScale(const std::array<int, kDays>& values, int top, int bottom)
{
    const int span = bottom - top;
    CScale s;
    // 64 bits: the sums and differences of two extreme balances overflow int.
    const qint64 max = std::max(0, *std::max_element(values.begin(), values.end()));
    const qint64 min = std::min(0, *std::min_element(values.begin(), values.end()));
    s.nMax = int(max);
    s.nMin = int(min);
    const qint64 maxD = max == 0 ? 1 : max;
    const qint64 minD = min == 0 ? 1 : -min;
    const qint64 range = (-min + max) == 0 ? 1 : -min + max;
    qint64 a;
    if (maxD > minD) {
        a = maxD / minD;
        s.nPositiveSteps = int(std::min<qint64>(a, 1 << 20));
        s.nNegativeSteps = 1;
    } else {
        a = minD / maxD;
        s.nPositiveSteps = 1;
        s.nNegativeSteps = int(std::min<qint64>(a, 1 << 20));
    }
    const qint64 d = (span + a) / (a + 1);
    s.dScale = double(span) / double(range);
    qint64 base = s.nPositiveSteps * d + top;
    if (max == 0)
        base = top;
    if (min == 0)
        base = bottom;
    s.nBase = int(std::clamp<qint64>(base, top, bottom));
    s.nTop = top;
    s.nBottom = bottom;

    s.lines.push_back(s.nMax);
    s.lines.push_back(s.nMin);
    const int positive = std::min(s.nPositiveSteps, 3);
    for (int i = 1; i < positive; ++i)
        s.lines.push_back(int(i * (max / positive)));
    const int negative = std::min(s.nNegativeSteps, 3);
    for (int i = 1; i < negative; ++i)
        s.lines.push_back(int(i * (min / negative)));
    return s;
}

std::array<int, CChartView::kDays> CChartView::MonthValues(const CTovrinDoc& doc)
{
    std::array<int, kDays> values{};
    CMonth* pMonth = const_cast<CTovrinDoc&>(doc).GetCurrentMonth();
    if (!pMonth)
        return values;
    int i = 0;
    for (const CDay& day : pMonth->m_days) {
        if (i == kDays)
            break;
        values[i++] = CutToInt(day.m_dClosingBalance);
    }
    return values;
}

void CChartView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    CCvMemDc dc(&painter, nullptr, CCvMemDc::StartUnder(palette().color(QPalette::Window)));
    Draw(dc.Painter());
}

void CChartView::Draw(QPainter& painter)
{
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    m_look.DrawTitle(painter, rect(), g_language.GetText(kTitleText), m_titleFont);
    DrawChart(painter);
}

void CChartView::DrawChart(QPainter& painter)
{
    CTovrinDoc* pDoc = GetDocument();
    if (!pDoc)
        return;
    const std::array<int, kDays> values = ShownValues();
    const CScale s = ShownScale();
    if (s.lines.empty())
        return;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(m_look.shadow);
    painter.drawLine(kLeft, s.nBase, kRight, s.nBase);
    painter.drawLine(kAxisX, s.nTop, kAxisX, s.nBottom);

    QPen dashed(m_look.shadow, 1, Qt::DashLine);
    painter.setPen(dashed);
    for (int value : s.lines) {
        const int y = int(s.nBase - value * s.dScale);
        painter.drawLine(kLeft, y, kRight, y);
    }
    painter.setFont(m_labelFont);
    painter.setPen(Qt::black);
    for (const CLabel& label : Labels()) {
        painter.setFont(label.font);
        painter.drawText(QRect(label.rect.topLeft(), QSize(width() - kLabelX, 2 * label.rect.height())),
                         Qt::AlignLeft | Qt::AlignTop, label.text);
    }

    for (int i = 0; i < kDays; ++i) {
        const int h = int(values[i] * s.dScale);
        const bool today = i + 1 == pDoc->m_nDay;
        const bool negative = values[i] < 0;
        const QColor colour = today ? (negative ? QColor(255, 0, 0) : QColor(0, 255, 0))
                                    : (negative ? QColor(150, 0, 0) : QColor(0, 150, 0));
        const int x = 4 * i + kLeft;
        if (h > 0)
            painter.fillRect(QRect(x, s.nBase - h, 3, h), colour);
        else if (h < 0)
            painter.fillRect(QRect(x, s.nBase, 3, -h), colour);
    }
    painter.restore();
}
