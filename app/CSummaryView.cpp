#include "app/CSummaryView.h"

#include "app/CCalendarSkin.h"
#include "controls/CCvMemDc.h"
#include "controls/ControlColors.h"
#include "core/CLanguage.h"
#include "core/CSettings.h"
#include "core/CUtilFuncs.h"
#include "document/CTovrinDoc.h"
#include "model/CProject.h"
#include "resources/pictures/CPictures.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

namespace {

constexpr int kDateTop = 28;
constexpr int kLeftMargin = 10;
constexpr int kMarkLeft = 2;
constexpr int kMarkRight = 14;

} // namespace

CSummaryView::CSummaryView(QWidget* pParent)
    : QAbstractScrollArea(pParent), m_pUtilFuncs(std::make_unique<CUtilFuncs>(&g_language)), m_look(this)
{
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    m_checkMark = LoadPicture(kCheckMark);
}

CSummaryView::~CSummaryView() = default;

CTovrinDoc* CSummaryView::GetDocument() const
{
    return static_cast<CTovrinDoc*>(GetDocumentBase());
}

void CSummaryView::OnInitialUpdate()
{
    CViewBase::OnInitialUpdate();
    SetContentSize(QSize(100, 100));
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
    pDoc->m_nPrintMode = 0;
    if (!pDoc->m_updateViews.m_bSummaryView)
        return;
    if (pDoc->m_updateViews.m_nHint == 5)
        CreateFonts();
    viewport()->update();
}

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
    if (name.size() > 20)
        return name.left(18) + QChar(0x2026);
    return name;
}

int CSummaryView::ContentHeight(int transactions)
{
    // Date, one row per transaction (or the "none" row), a gap of 20 and
    // five totals 15 apart: the last total's top plus its height.
    return kDateTop + kRowHeight * std::max(transactions, 1) + 20 + 4 * kRowHeight + kRowHeight;
}

QPoint CSummaryView::ScrollPosition() const
{
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void CSummaryView::SetContentSize(const QSize& size)
{
    if (size == m_contentSize && horizontalScrollBar()->pageStep() == viewport()->width() &&
        verticalScrollBar()->pageStep() == viewport()->height())
        return;
    m_contentSize = size;
    const QSize page = viewport()->size();
    horizontalScrollBar()->setPageStep(page.width());
    verticalScrollBar()->setPageStep(page.height());
    horizontalScrollBar()->setRange(0, std::max(0, size.width() - page.width()));
    verticalScrollBar()->setRange(0, std::max(0, size.height() - page.height()));
}

void CSummaryView::resizeEvent(QResizeEvent* pEvent)
{
    QAbstractScrollArea::resizeEvent(pEvent);
    const QSize size = m_contentSize;
    m_contentSize = QSize();
    SetContentSize(size);
}

void CSummaryView::scrollContentsBy(int, int)
{
    if (CTovrinDoc* pDoc = GetDocument())
        pDoc->UpdateAllViews(nullptr, 0);
    viewport()->update();
}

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
    CCvMemDc dc(&painter);
    Draw(dc.Painter());
}

void CSummaryView::Draw(QPainter& painter)
{
    const QSize client = viewport()->size();
    painter.fillRect(QRect(QPoint(0, 0), client), Qt::white);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const QPoint scroll = ScrollPosition();
    painter.save();
    painter.translate(-scroll);
    DrawSummary(painter, QRectF(0, 0, client.width(), client.height()));
    painter.restore();
    DrawTitle(painter);
}

void CSummaryView::DrawTitle(QPainter& painter)
{
    // In viewport coordinates the band always lies at the top of what shows.
    m_look.DrawTitle(painter, QRect(0, 0, viewport()->width(), CPaneLook::kTitleHeight),
                     g_language.GetText(kTitleText), m_titleFont);
}

void CSummaryView::DrawSummary(QPainter& painter, QRectF r)
{
    CTovrinDoc* pDoc = GetDocument();
    if (!pDoc || !pDoc->m_pSettings)
        return;
    const CSettings& settings = *pDoc->m_pSettings;
    const int decimals = settings.decimals;
    r.setLeft(kLeftMargin);
    r.setTop(kDateTop);
    r.setHeight(kRowHeight);
    painter.setPen(Qt::black);
    painter.setFont(m_dateFont);
    painter.drawText(QRectF(r.left(), r.top(), r.width(), 2 * kRowHeight), Qt::AlignHCenter | Qt::AlignTop,
                     m_pUtilFuncs->FormatLongDateNoWeekday(pDoc->m_nMonth, pDoc->m_nDay, pDoc->m_nYear));

    CDay* pDay = pDoc->GetCurrentDay();
    if (!pDay)
        return;

    painter.setFont(m_rowFont);
    for (const CTransaction& t : pDay->m_transactions) {
        const bool shown = IsShown(t);
        r.translate(0, kRowHeight);
        painter.setPen(shown ? ToQColor(settings.defaultTextColor) : QColor(100, 100, 100));
        painter.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, ShortName(t.m_strName));

        double amount = t.m_dAmount;
        COLORREF colour = settings.negativeTextColor;
        if (t.IsTransfer()) {
            colour = settings.extraTextColor;
        } else if (t.IsIncome()) {
            colour = settings.positiveTextColor;
        } else {
            amount = -amount;
        }
        if (t.m_bChecked && !m_checkMark.isNull())
            painter.drawImage(QPointF(r.left() - 8, r.top() + 5), m_checkMark);
        painter.setPen(ToQColor(colour));
        painter.drawText(r, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine,
                         m_pUtilFuncs->FormatCurrency(amount, t.GetCurrencySymbol(), decimals));
        painter.setPen(QColor(230, 230, 230));
        painter.drawLine(QPointF(0, r.top() + 14), QPointF(r.width(), r.top() + 14));
    }
    if (pDay->m_transactions.empty()) {
        r.translate(0, kRowHeight);
        painter.setPen(QColor(200, 200, 200));
        painter.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         g_language.GetText(kNoTransactionsText));
    }

    r.translate(0, 20);
    r.setLeft(0);
    const QString symbol = pDoc->m_pProject ? pDoc->m_pProject->GetBaseCurrencySymbol() : QString();
    const struct
    {
        int nText;
        double dValue;
    } totals[] = {{128, pDay->m_dOpeningBalance},
                  {57, pDay->m_dIncome},
                  {59, pDay->m_dExpense},
                  {127, pDay->m_dChange},
                  {53, pDay->m_dClosingBalance}};
    painter.setFont(m_totalsFont);
    painter.setPen(Qt::black);
    bool first = true;
    for (const auto& total : totals) {
        if (!first)
            r.translate(0, kRowHeight);
        first = false;
        painter.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         g_language.GetText(total.nText) + QLatin1Char(':'));
        painter.drawText(r, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine,
                         m_pUtilFuncs->FormatCurrency(total.dValue, symbol, decimals));
    }
    SetContentSize(QSize(kScrollWidth, int(r.top()) + kRowHeight));
}

void CSummaryView::mousePressEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() == Qt::LeftButton)
        Click(pEvent->position().toPoint());
    QAbstractScrollArea::mousePressEvent(pEvent);
}

void CSummaryView::Click(const QPoint& viewportPoint)
{
    CTovrinDoc* pDoc = GetDocument();
    if (!pDoc)
        return;
    const QPoint point = viewportPoint + ScrollPosition();
    CDay* pDay = pDoc->GetCurrentDay();
    if (pDay && point.x() >= kMarkLeft && point.x() <= kMarkRight) {
        int top = kFirstRowTop;
        for (CTransaction& t : pDay->m_transactions) {
            if (point.y() >= top && point.y() <= top + kRowHeight) {
                if (IsShown(t)) {
                    // Like every change: one undo record, then a save.
                    pDoc->RunGuarded([&] {
                        CUndoRecord record;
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
    pDoc->UpdateAllViews(nullptr, 0);
}
