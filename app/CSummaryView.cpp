/*
 * Paints the selected day's transactions and totals into a scrolling pane and turns pointer
 * positions back into rows. A paint draws in three layers: the lines in content coordinates,
 * shifted by the scroll position, then the totals and the title in viewport coordinates over them.
 * Drawing the lines also sets the scroll range and tells the surrounding column when the width or
 * height needed has changed. Clicks and tooltips store no rectangles but compute the rows again,
 * so the row geometry has to agree in painting, clicking and tooltips. The fonts must be made from
 * the document's settings before any of this measures text.
 */
#include "app/CSummaryView.h"

#include "app/CCalendarSkin.h"
#include "controls/CCvMemDc.h"
#include "controls/CCvSplitter.h"
#include "controls/CTextAdvance.h"
#include "controls/CTextFit.h"
#include "controls/ControlColors.h"
#include "core/CLanguage.h"
#include "core/CSettings.h"
#include "core/CUtilFuncs.h"
#include "document/CTovrinDoc.h"
#include "model/CProject.h"
#include "resources/pictures/CPictures.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

// The first transaction stands one row below the date, at 28 + 15 = 43. Click starts from
// kFirstRowTop, so that constant has to follow any change here.
constexpr int kDateTop = 28;
constexpr int kLeftMargin = 10;
// The clickable span of the mark column, in content coordinates. The mark is drawn at kLeftMargin
// - 8 = 2, its left end.
constexpr int kMarkLeft = 2;
constexpr int kMarkRight = 14;
// Room kept between a label and its amount.
constexpr int kTextGap = 8;
// The gap between the day's last line and the totals.
constexpr int kTotalsGap = 20;
// TotalsTop reserves this many rows at the foot of the pane, 5 * 15 = 75 pixels.
constexpr int kTotals = 5;
// The totals' labels: start, income, expense, difference, total.
constexpr int kTotalTexts[kTotals] = {128, 57, 59, 127, 53};
// A figure the least width leaves room for beside each total's label.
constexpr double kReferenceAmount = -999.99;
// The pane's ground, under the lines and the totals.
constexpr QColor kBackground(255, 255, 255);

} // namespace

CSummaryView::CSummaryView(QWidget* pParent)
    : QAbstractScrollArea(pParent), m_pUtilFuncs(std::make_unique<CUtilFuncs>(&g_language)), m_look(this)
{
    // Qt does not clear the viewport before such a paint, so Draw has to cover all of it, which
    // its first fill does.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    m_checkMark = LoadPicture(kCheckMark);
}

// Defined here because the header only declares CUtilFuncs, and the unique_ptr needs the whole
// type to delete it.
CSummaryView::~CSummaryView() = default;

CTovrinDoc* CSummaryView::GetDocument() const
{
    // The cast is unchecked: the pane may only be attached to a CTovrinDoc. A null document stays
    // null, which most callers test for.
    return static_cast<CTovrinDoc*>(GetDocumentBase());
}

void CSummaryView::OnInitialUpdate()
{
    CViewBase::OnInitialUpdate();
    SetContentSize(QSize(100, 100));
    // A provisional height: the first paint that has a day replaces it with the height of that
    // day's content.
    SetContentSize(QSize(kScrollWidth, 1050));
    if (const CTovrinDoc* pDoc = GetDocument())
        m_pUtilFuncs->m_pSettings = pDoc->m_pSettings;
    CreateFonts();
}

void CSummaryView::OnUpdate(CViewBase*, long, void*)
{
    CTovrinDoc* pDoc = GetDocument();
    if (!pDoc)
        return;
    // Reset before the flag is tested, so it happens also when the update leaves this pane out.
    pDoc->m_nPrintMode = 0;
    if (!pDoc->m_updateViews.m_bSummaryView)
        return;
    // The fonts are built from the settings and then kept, so after the initial update only this
    // hint brings a changed font into the pane.
    if (pDoc->m_updateViews.m_nHint == 5)
        CreateFonts();
    viewport()->update();
}

// Without a document or settings the fonts stay as they were. The date, the totals and the title
// are made with the same arguments; only the transaction rows take the settings' font directly.
void CSummaryView::CreateFonts()
{
    const CTovrinDoc* pDoc = GetDocument();
    if (!pDoc || !pDoc->m_pSettings)
        return;
    m_dateFont = MakeSettingsFont(pDoc->m_pSettings, 0, true);
    m_rowFont = FontFromLogFont(pDoc->m_pSettings->font);
    m_totalsFont = MakeSettingsFont(pDoc->m_pSettings, 0, true);
    m_titleFont = MakeSettingsFont(pDoc->m_pSettings, 0, true);
}

QString CSummaryView::ShortName(const QString& name)
{
    // Twenty characters stay whole; 21 become 18 and the ellipsis, 19 in all. The count is of
    // UTF-16 units, as QString keeps them.
    if (name.size() > 20)
        return name.left(18) + QChar(0x2026);
    return name;
}

// Three transactions need 28 + 45 + 20 + 60 + 15 = 168 pixels, an empty day 138. TotalsTop adds up
// the same parts, so both have to change together.
int CSummaryView::ContentHeight(int transactions)
{
    // Date, one row per transaction (or the "none" row), a gap of 20 and
    // five totals 15 apart: the last total's top plus its height.
    return kDateTop + kRowHeight * std::max(transactions, 1) + 20 + 4 * kRowHeight + kRowHeight;
}

// The content's offset: a viewport point plus this is a content point. Painting subtracts it
// through the painter's translation.
QPoint CSummaryView::ScrollPosition() const
{
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void CSummaryView::SetContentSize(const QSize& size)
{
    // Each paint of a day ends here, and a new range can move the scroll bar and so ask for
    // another paint. Returning when neither the size nor the page has changed lets that come to
    // rest.
    if (size == m_contentSize && horizontalScrollBar()->pageStep() == viewport()->width() &&
        verticalScrollBar()->pageStep() == viewport()->height())
        return;
    // Stored before the ranges are set: a new range can show or hide a scroll bar, which resizes
    // the viewport and comes back here through resizeEvent. That nested call then works with the
    // new size.
    m_contentSize = size;
    const QSize page = viewport()->size();
    horizontalScrollBar()->setPageStep(page.width());
    verticalScrollBar()->setPageStep(page.height());
    horizontalScrollBar()->setRange(0, std::max(0, size.width() - page.width()));
    // Content of 300 in a viewport of 200 scrolls from 0 to 100; content that fits gets an empty
    // range.
    verticalScrollBar()->setRange(0, std::max(0, size.height() - page.height()));
}

void CSummaryView::resizeEvent(QResizeEvent* pEvent)
{
    QAbstractScrollArea::resizeEvent(pEvent);
    const QSize size = m_contentSize;
    // An invalid size equals none that is stored, so SetContentSize cannot return early and
    // computes the ranges for the new viewport.
    m_contentSize = QSize();
    SetContentSize(size);
}

void CSummaryView::scrollContentsBy(int, int)
{
    if (CTovrinDoc* pDoc = GetDocument())
        pDoc->UpdateAllViews(nullptr, 0);
    // The whole viewport is repainted instead of its pixels being moved, because the title and the
    // totals do not travel with the lines.
    viewport()->update();
}

// A transfer counts as shown when either of its accounts passes the filter: from account 3 to
// account 7 with only 7 enabled, the first test fails and the second succeeds. The document is
// used unchecked, so callers make sure there is one.
bool CSummaryView::IsShown(const CTransaction& t) const
{
    const CTovrinDoc* pDoc = GetDocument();
    if (m_pUtilFuncs->IsListIdEnabled(t.m_nAccountId, pDoc->m_accountFilter))
        return true;
    return t.IsTransfer() && t.m_nTargetAccountId != -1 &&
           m_pUtilFuncs->IsListIdEnabled(t.m_nTargetAccountId, pDoc->m_accountFilter);
}

void CSummaryView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    CCvMemDc dc(&painter, nullptr, CCvMemDc::StartUnder(kBackground));
    Draw(dc.Painter());
}

// The order matters: the lines may scroll up into the title's band, and the title, drawn last,
// covers them there.
void CSummaryView::Draw(QPainter& painter)
{
    const QSize client = viewport()->size();
    painter.fillRect(QRect(QPoint(0, 0), client), kBackground);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const QPoint scroll = ScrollPosition();
    // The lines are cut off 20 - 15 = 5 pixels above this. Click and ToolTipAt use the same limit,
    // so a line that is not visible there does not answer the pointer.
    const double totalsTop = TotalsTop();
    // The clip and the translation are for the lines alone; the totals and the title need the
    // painter back in viewport coordinates.
    painter.save();
    // The day's lines pass under the totals as they scroll.
    painter.setClipRect(QRectF(0, 0, client.width(), totalsTop - (kTotalsGap - kRowHeight)));
    painter.translate(-scroll);
    DrawSummary(painter, QRectF(0, 0, client.width(), client.height()));
    painter.restore();
    DrawTotals(painter);
    DrawTitle(painter);
}

void CSummaryView::DrawTotals(QPainter& painter)
{
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
    painter.setPen(Qt::black);
    for (const CLine& line : TotalLines()) {
        painter.setFont(m_totalsFont);
        DrawText(painter, line.labelRect, flags, line.label);
        painter.setFont(line.amountFont);
        DrawText(painter, line.amountRect, flags, line.amount);
    }
}

// With three transactions in a viewport 160 high, the place under the lines is 28 + 45 + 20 = 93
// and the foot is 160 - 75 = 85, so the totals stand at 85. Scrolled to the end, by 168 - 160 = 8,
// the first value is 85 too, and the last line rests its full gap above them.
double CSummaryView::TotalsTop() const
{
    const CTovrinDoc* pDoc = GetDocument();
    const CDay* pDay = pDoc ? const_cast<CTovrinDoc*>(pDoc)->GetCurrentDay() : nullptr;
    const size_t rows = pDay ? std::max<size_t>(pDay->m_transactions.size(), 1) : 1;
    const double under = kDateTop + kRowHeight * double(rows) + kTotalsGap - ScrollPosition().y();
    // At the foot of the pane when the lines reach below it.
    return std::min(under, double(viewport()->height() - kTotals * kRowHeight));
}

void CSummaryView::DrawTitle(QPainter& painter)
{
    // In viewport coordinates the band always lies at the top of what shows.
    m_look.DrawTitle(painter, QRect(0, 0, viewport()->width(), CPaneLook::kTitleHeight),
                     g_language.GetText(kTitleText), m_titleFont);
}

// The rectangle serves as a cursor: it begins on the date's row and moves down one row before each
// line. Of what the caller passes, only the right edge is kept.
void CSummaryView::DrawSummary(QPainter& painter, QRectF r)
{
    CTovrinDoc* pDoc = GetDocument();
    if (!pDoc || !pDoc->m_pSettings)
        return;
    const CSettings& settings = *pDoc->m_pSettings;
    // Moving the left edge keeps the right one, so the rectangle is now 10 narrower than the
    // viewport.
    r.setLeft(kLeftMargin);
    r.setTop(kDateTop);
    r.setHeight(kRowHeight);
    painter.setPen(Qt::black);
    painter.setFont(m_dateFont);
    painter.drawText(QRectF(r.left(), r.top(), r.width(), 2 * kRowHeight), Qt::AlignHCenter | Qt::AlignTop,
                     m_pUtilFuncs->FormatLongDateNoWeekday(pDoc->m_nMonth, pDoc->m_nDay, pDoc->m_nYear));

    CDay* pDay = pDoc->GetCurrentDay();
    // Without a day only the date is drawn, and the scroll size stays that of the last day
    // painted.
    if (!pDay)
        return;

    painter.setFont(m_rowFont);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
    // Only the rows the viewport shows are laid out and drawn: a day may
    // hold hundreds.
    const double shownTop = ScrollPosition().y();
    const double shownBottom = shownTop + viewport()->height();
    for (const CTransaction& t : pDay->m_transactions) {
        // Moved before the test below, so that skipped rows still take up their height.
        r.translate(0, kRowHeight);
        if (r.top() + kRowHeight < shownTop || r.top() > shownBottom)
            continue;
        const bool shown = IsShown(t);
        const CLine line = LayLine(ShortName(t.m_strName), TransactionAmount(t), m_rowFont, r.left(), r.top(),
                                   AmountsRight(), 0, KeptTexts(m_rowTexts));
        painter.setFont(m_rowFont);
        // The filter greys the name only; the amount keeps the colour of its kind.
        painter.setPen(shown ? ToQColor(settings.defaultTextColor) : QColor(100, 100, 100));
        DrawText(painter, line.labelRect, flags, line.label);

        // Expenses are what remains after the two tests. Transfer is tested first and so wins over
        // income.
        COLORREF colour = settings.negativeTextColor;
        if (t.IsTransfer())
            colour = settings.extraTextColor;
        else if (t.IsIncome())
            colour = settings.positiveTextColor;
        if (t.m_bChecked && !m_checkMark.isNull())
            painter.drawImage(QPointF(r.left() - 8, r.top() + 5), m_checkMark);
        painter.setPen(ToQColor(colour));
        painter.setFont(line.amountFont);
        DrawText(painter, line.amountRect, flags, line.amount);
        painter.setPen(QColor(230, 230, 230));
        // The last pixel row of the 15 a line takes.
        painter.drawLine(QPointF(0, r.top() + 14), QPointF(r.width(), r.top() + 14));
    }
    if (pDay->m_transactions.empty()) {
        // The loop did not run, so the cursor is still on the date's row and this puts the text
        // where the first transaction would stand.
        r.translate(0, kRowHeight);
        painter.setFont(m_rowFont);
        painter.setPen(QColor(200, 200, 200));
        painter.drawText(r, flags, g_language.GetText(kNoTransactionsText));
    }
    // Done after the drawing because it can change the scroll position that the rows above were
    // laid out with.
    SetContentSize(QSize(kScrollWidth, ContentHeight(int(pDay->m_transactions.size()))));
    NoteNeededWidth();
    NoteNeededHeight(int(pDay->m_transactions.size()));
}

// Needs a document with settings; neither is tested here.
QString CSummaryView::TransactionAmount(const CTransaction& t) const
{
    const CTovrinDoc* pDoc = GetDocument();
    // Incomes and transfers as stored, expenses with the sign reversed.
    double amount = t.m_dAmount;
    if (!t.IsTransfer() && !t.IsIncome())
        amount = -amount;
    return m_pUtilFuncs->FormatCurrency(amount, t.GetCurrencySymbol(), pDoc->m_pSettings->decimals);
}

CSummaryView::CLine CSummaryView::LayLine(const QString& label, const QString& amount, const QFont& font, double left,
                                          double top, double right, double leastAmount, CLineTextCache* pTexts)
{
    const QFontMetricsF metrics(font);
    // The kept widths are the font's own.
    const auto advance = [&](const QString& text) {
        return pTexts ? pTexts->Advance(font, text) : metrics.horizontalAdvance(text);
    };
    CLine line;
    line.amount = amount;
    // The amount keeps its font while it fits beside its label; beyond that
    // it is drawn smaller, whole.
    const double lineWidth = right - left;
    // On a line of 150 with a label of 110 and a least amount of 45, the label may take min(110,
    // max(75, 97)) = 97, which leaves the amount 150 - 97 - 8 = 45.
    const double labelRoom = std::min(advance(label), std::max(lineWidth / 2, lineWidth - kTextGap - leastAmount));
    const double amountRoom = std::max(0.0, lineWidth - labelRoom - kTextGap);
    const CTextFit::CFitted fitted = CTextFit::FitFigure(font, amount, amountRoom, advance(amount));
    line.amount = fitted.text;
    line.amountFont = fitted.font;
    // An amount that is only drawn smaller still shows whole and gets no tooltip.
    if (fitted.bShortened)
        line.amountTip = amount;
    // The kept widths hold for the line's own font, so a reduced one is measured separately.
    const double amountWidth = line.amountFont == font ? advance(line.amount)
                                                       : CTextAdvance::Of(line.amountFont, line.amount);
    line.amountRect = QRectF(right - amountWidth, top, amountWidth, kRowHeight);
    // What the amount leaves, short of a gap, is the label's.
    const double room = std::max(0.0, line.amountRect.left() - kTextGap - left);
    // Room the amount does not use goes back to the label. In the example above, an amount 30 wide
    // starts at 120 and leaves 112, so the label of 110 shows whole after all.
    line.label = advance(label) <= room ? label : metrics.elidedText(label, Qt::ElideRight, room);
    line.labelRect = QRectF(left, top, advance(line.label), kRowHeight);
    return line;
}

void CSummaryView::SetKeptTexts(bool kept)
{
    m_bKeptTexts = kept;
    m_rowTexts.Clear();
    m_totalTexts.Clear();
}

CLineTextCache* CSummaryView::KeptTexts(CLineTextCache& texts) const
{
    return m_bKeptTexts ? &texts : nullptr;
}

void CSummaryView::DrawText(QPainter& painter, const QRectF& rect, int flags, const QString& text)
{
    // The layouts are kept by text and font, whichever of the two keeps them.
    if (m_bKeptTexts)
        m_rowTexts.Draw(painter, rect, flags, text);
    else
        painter.drawText(rect, flags, text);
}

std::vector<std::pair<QString, QString>> CSummaryView::TotalTexts() const
{
    std::vector<std::pair<QString, QString>> texts;
    CTovrinDoc* pDoc = GetDocument();
    CDay* pDay = pDoc && pDoc->m_pSettings ? pDoc->GetCurrentDay() : nullptr;
    if (!pDay)
        return texts;
    const QString symbol = pDoc->m_pProject ? pDoc->m_pProject->GetBaseCurrencySymbol() : QString();
    // Each value is paired with its label by position, so the order here has to stay that of
    // kTotalTexts.
    const struct
    {
        int nText;
        double dValue;
    } totals[] = {{kTotalTexts[0], pDay->m_dOpeningBalance},
                  {kTotalTexts[1], pDay->m_dIncome},
                  {kTotalTexts[2], pDay->m_dExpense},
                  {kTotalTexts[3], pDay->m_dChange},
                  {kTotalTexts[4], pDay->m_dClosingBalance}};
    for (const auto& total : totals)
        texts.emplace_back(g_language.GetText(total.nText) + QLatin1Char(':'),
                           m_pUtilFuncs->FormatCurrency(total.dValue, symbol, pDoc->m_pSettings->decimals));
    return texts;
}

std::vector<CSummaryView::CLine> CSummaryView::TotalLines() const
{
    std::vector<CLine> lines;
    const CDay* pDay = GetDocument() ? GetDocument()->GetCurrentDay() : nullptr;
    if (!pDay)
        return lines;
    // A pane as wide as it asks to be shows every label whole: the label
    // keeps all but the room of the figure the least width is made for,
    // and a wider figure shrinks into what is left.
    const double least = ReferenceAmountWidth();
    double top = TotalsTop();
    for (const auto& [label, amount] : TotalTexts()) {
        // These rectangles are in viewport coordinates from the start, unlike the transactions'
        // lines, so no scroll offset may be added to them.
        lines.push_back(LayLine(label, amount, m_totalsFont, 0, top, AmountsRight(), least, KeptTexts(m_totalTexts)));
        top += kRowHeight;
    }
    return lines;
}

double CSummaryView::AmountsRight() const
{
    // Off the pane's edge, or the scroll bar a long day shows there.
    return viewport()->width() - CPaneLook::kEdge;
}

// For a label of 80 and a reference amount of 50 the line needs 80 + 8 + 50 = 138. LayLine then
// grants the label 138 - 8 - 50 = 80, just enough to show it whole. The edge is added at the end
// because AmountsRight takes it off again. The labels are measured with their colon, as TotalTexts
// writes them.
QSize CSummaryView::minimumSizeHint() const
{
    double needed = CPaneLook::kTitleLeft + m_titleWidth.Of(m_titleFont, g_language.GetText(kTitleText));
    CTovrinDoc* pDoc = GetDocument();
    if (pDoc && pDoc->m_pSettings) {
        const double amount = ReferenceAmountWidth();
        for (int text : kTotalTexts)
            needed = std::max(needed, m_totalTexts.Advance(m_totalsFont, g_language.GetText(text) + QLatin1Char(':')) +
                                          kTextGap + amount);
    }
    // Rounding of the texts' widths. A scroll bar, when the day's lines
    // need one, takes its width from the lines' amounts, which then shrink.
    return QSize(int(std::ceil(needed)) + CPaneLook::kEdge, CPaneLook::kTitleHeight);
}

// Measured without a currency symbol, and with two decimals while there are no settings.
double CSummaryView::ReferenceAmountWidth() const
{
    const CTovrinDoc* pDoc = GetDocument();
    const int decimals = pDoc && pDoc->m_pSettings ? pDoc->m_pSettings->decimals : 2;
    return m_totalTexts.Advance(m_totalsFont, m_pUtilFuncs->FormatNumber(kReferenceAmount, decimals));
}

void CSummaryView::NoteNeededHeight(int lines)
{
    // A day of many lines scrolls; up to these the chart gives way.
    constexpr int kLinesAsked = 4;
    // Ten lines ask for the height of four, 28 + 60 + 20 + 75 = 183, and going from five lines to
    // nine asks for nothing new. The remembered count starts at -1, outside this range, so the
    // first paint of a day always asks.
    lines = std::clamp(lines, 1, kLinesAsked);
    if (lines == m_nAskedLines)
        return;
    m_nAskedLines = lines;
    // Asked once the paint is over: the column's rows change their sizes.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The parent and the count are read when the call runs, so of several queued calls
            // each asks for the latest height. With this as the context object, Qt drops the call
            // if the pane is destroyed first.
            auto* pSplitter = qobject_cast<CCvSplitter*>(parentWidget());
            if (pSplitter && pSplitter->m_onPaneAsks)
                pSplitter->m_onPaneAsks(this, ContentHeight(m_nAskedLines) + 2 * frameWidth());
        },
        Qt::QueuedConnection);
}

// Runs with each paint of a day, which is how a change of language, font or decimals is noticed.
// The layout is told only when the width differs; otherwise every paint would start a new layout.
void CSummaryView::NoteNeededWidth()
{
    const int needed = minimumSizeHint().width();
    if (needed == m_nNeededWidth)
        return;
    m_nNeededWidth = needed;
    updateGeometry();
}

void CSummaryView::mousePressEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() == Qt::LeftButton)
        Click(pEvent->position().toPoint());
    QAbstractScrollArea::mousePressEvent(pEvent);
}

QString CSummaryView::ToolTipAt(const QPoint& viewportPoint) const
{
    // The totals are tested first and with the untranslated point, since they lie over the lines
    // in viewport coordinates.
    for (const CLine& line : TotalLines())
        if (line.amountRect.contains(viewportPoint))
            return line.amountTip;
    CTovrinDoc* pDoc = GetDocument();
    CDay* pDay = pDoc ? pDoc->GetCurrentDay() : nullptr;
    if (!pDay || viewportPoint.y() >= TotalsTop() - (kTotalsGap - kRowHeight))
        return QString();
    // The lines as DrawSummary lays them, in the content's coordinates.
    const QPoint point = viewportPoint + ScrollPosition();
    // Starts on the date's row and moves on before each test, so the first transaction is looked
    // for at 43, where it is drawn.
    double top = kDateTop;
    for (const CTransaction& t : pDay->m_transactions) {
        top += kRowHeight;
        if (point.y() < top || point.y() >= top + kRowHeight)
            continue;
        const CLine line = LayLine(ShortName(t.m_strName), TransactionAmount(t), m_rowFont, kLeftMargin, top,
                                   AmountsRight(), 0, KeptTexts(m_rowTexts));
        return line.amountRect.contains(point) ? line.amountTip : QString();
    }
    return QString();
}

bool CSummaryView::viewportEvent(QEvent* pEvent)
{
    if (CTextFit::AnswerToolTip(pEvent, viewport(), [this](const QPoint& point) { return ToolTipAt(point); }))
        return true;
    // The base class hands paint and mouse events on to the handlers of this class, so everything
    // but an answered tooltip has to reach it.
    return QAbstractScrollArea::viewportEvent(pEvent);
}

void CSummaryView::Click(const QPoint& viewportPoint)
{
    CTovrinDoc* pDoc = GetDocument();
    if (!pDoc)
        return;
    // Scrolled by 20, a click at height 60 in the viewport is at 80 in the content. The rows begin
    // at 43, 58 and 73, so it meets the third.
    const QPoint point = viewportPoint + ScrollPosition();
    CDay* pDay = pDoc->GetCurrentDay();
    // A line that passed under the totals is not under the pointer.
    const bool onLines = viewportPoint.y() < TotalsTop() - (kTotalsGap - kRowHeight);
    if (pDay && onLines && point.x() >= kMarkLeft && point.x() <= kMarkRight) {
        int top = kFirstRowTop;
        for (CTransaction& t : pDay->m_transactions) {
            if (point.y() >= top && point.y() <= top + kRowHeight) {
                // A transaction that the filter greys out cannot be switched.
                if (IsShown(t)) {
                    // Like every change: one undo record, then a save.
                    pDoc->RunGuarded([&] {
                        CUndoRecord record;
                        // Fills both strings of the record, so it has to come before the record is
                        // added.
                        pDoc->GetManager().SetChecked(&t, !t.m_bChecked, record.m_strUndo, record.m_strRedo);
                        pDoc->AddUndoRecord(record);
                        pDoc->SaveProject(QString());
                    });
                }
                break;
            }
            top += kRowHeight;
        }
    }
    // Reached by every click while there is a document, also by one that switched nothing.
    pDoc->UpdateAllViews(nullptr, 0);
}
