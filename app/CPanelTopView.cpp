/*
 * Paints the strip's background and its two edge lines, and keeps three child labels in step with
 * the document's current month. OnInitialUpdate styles, fills and places the labels; later updates
 * renew their texts, and each resize places them again. A click on a side label arrives in
 * OnStaticClicked as a command number, and the document makes the move. The labels change only
 * when the document's next update reaches OnUpdate.
 */
#include "app/CPanelTopView.h"

#include "controls/CCvMemDc.h"
#include "controls/CCvStatic.h"
#include "core/CLanguage.h"
#include "core/CSettings.h"
#include "core/CUtilFuncs.h"
#include "document/CTovrinDoc.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>

namespace {

// OnInitialUpdate stores these in the labels' m_nCommandId and OnStaticClicked compares against
// them; they are separate from the ids used as object names.
constexpr int kPreviousCommand = 1;
constexpr int kNextCommand = 2;

COLORREF Face(const QWidget* pWidget)
{
    return ToColorRef(pWidget->palette().color(QPalette::Button));
}

} // namespace

CPanelTopView::CPanelTopView(QWidget* pParent)
    : QWidget(pParent), m_pPrevious(new CCvStatic(this)), m_pNext(new CCvStatic(this)),
      m_pCurrent(new CCvStatic(this)), m_pUtilFuncs(std::make_unique<CUtilFuncs>(&g_language))
{
    // Qt does not erase the background before a paint, so Draw has to cover the whole rectangle
    // itself, which its fillRect does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_pPrevious->setObjectName(QString::number(kPreviousId));
    m_pNext->setObjectName(QString::number(kNextId));
    m_pCurrent->setObjectName(QString::number(kCurrentId));
    // The middle label is left unconnected, so a click on it moves nothing.
    for (CCvStatic* pLabel : {m_pPrevious, m_pNext})
        QObject::connect(pLabel, &CCvStatic::StaticClicked, this, [this](int id) { OnStaticClicked(id); });
}

// Defined here because the header only declares CUtilFuncs, and the unique_ptr needs the complete
// type to delete it.
CPanelTopView::~CPanelTopView() = default;

CTovrinDoc* CPanelTopView::GetDocument() const
{
    return static_cast<CTovrinDoc*>(GetDocumentBase());
}

void CPanelTopView::OnInitialUpdate()
{
    CViewBase::OnInitialUpdate();
    // Visibility is left alone here; the first OnUpdate that passes its flag check shows or hides
    // the side labels.
    SetTexts(false);
    // The same palette colour that Draw fills the strip with, so the labels blend into it.
    const COLORREF face = Face(this);
    for (CCvStatic* pLabel : {m_pPrevious, m_pNext}) {
        pLabel->m_crText = RGB(90, 90, 90);
        pLabel->m_bTrackHover = true;
        pLabel->m_crHoverText = RGB(30, 30, 30);
        pLabel->m_crHoverBack = face;
    }
    m_pPrevious->m_nCommandId = kPreviousCommand;
    m_pNext->m_nCommandId = kNextCommand;
    m_pCurrent->m_crText = RGB(0, 0, 0);
    for (CCvStatic* pLabel : {m_pPrevious, m_pCurrent, m_pNext}) {
        pLabel->m_crBack = face;
        pLabel->SetTextAlign(1);
        pLabel->SetTextVAlign(2);
    }
    CreateFonts();
    PlaceLabels();
}

void CPanelTopView::OnUpdate(CViewBase*, long, void*)
{
    CTovrinDoc* pDoc = GetDocument();
    if (!pDoc || !pDoc->m_updateViews.m_bPanelTopView)
        return;
    // The strip shows the months' names alone: a label repaints itself when
    // its text or visibility changes, so an edit of the month's lines, which
    // asks every view to update, paints nothing here.
    SetTexts(true);
    if (pDoc->m_updateViews.m_nHint == CUpdateViews::HintOptionsChanged) {
        CreateFonts();
        update();
    }
}

void CPanelTopView::SetTexts(bool changeVisibility)
{
    CTovrinDoc* pDoc = GetDocument();
    if (!pDoc)
        return;
    // Each side label is paired with its neighbouring month, where a null pointer means there is
    // none.
    const struct
    {
        CCvStatic* pLabel;
        CMonth* pMonth;
    } sides[] = {{m_pPrevious, pDoc->HasPreviousMonth(pDoc->m_nMonth, pDoc->m_nYear)},
                 {m_pNext, pDoc->HasNextMonth(pDoc->m_nMonth, pDoc->m_nYear)}};
    for (const auto& side : sides) {
        // A missing month keeps the label's old text behind the hidden label.
        if (side.pMonth)
            side.pLabel->SetWindowText(m_pUtilFuncs->FormatMonthYear(side.pMonth->m_nYear, side.pMonth->m_nMonth));
        if (changeVisibility)
            side.pLabel->setVisible(side.pMonth != nullptr);
    }
    m_pCurrent->SetWindowText(m_pUtilFuncs->FormatMonthYear(pDoc->m_nYear, pDoc->m_nMonth));
}

void CPanelTopView::CreateFonts()
{
    const CTovrinDoc* pDoc = GetDocument();
    if (!pDoc || !pDoc->m_pSettings)
        return;
    // Both neighbours share one font; the shown month gets its own.
    const LOGFONTW side = pDoc->m_pSettings->GetLogFont(-3, true);
    const LOGFONTW current = pDoc->m_pSettings->GetLogFont(-7, true);
    m_pPrevious->SetTextFont(&side);
    m_pNext->SetTextFont(&side);
    m_pCurrent->SetTextFont(&current);
}

std::array<QRect, 3> CPanelTopView::LabelRects(int width, int height)
{
    // Integer division can leave spare pixels: a width of 200 gives thirds of 66 starting at 0, 66
    // and 133, so columns 132 and 199 belong to no label and show the strip's fill.
    const int third = width / 3;
    return {QRect(0, 2, third, height - 2), QRect(third, 2, third, height - 2),
            QRect(2 * width / 3, 2, third, height - 2)};
}

void CPanelTopView::PlaceLabels()
{
    const std::array<QRect, 3> rects = LabelRects(width(), height());
    for (CCvStatic* pLabel : {m_pPrevious, m_pCurrent, m_pNext})
        pLabel->SetDrawRect(0, 2, width() / 3, height() - 2);
    m_pPrevious->setGeometry(rects[0]);
    m_pCurrent->setGeometry(rects[1]);
    m_pNext->setGeometry(rects[2]);
}

void CPanelTopView::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    PlaceLabels();
}

void CPanelTopView::OnStaticClicked(int commandId)
{
    CTovrinDoc* pDoc = GetDocument();
    if (!pDoc)
        return;
    // Any other number is ignored.
    if (commandId == kPreviousCommand)
        pDoc->OnPreviousMonth();
    else if (commandId == kNextCommand)
        pDoc->OnNextMonth();
}

void CPanelTopView::keyPressEvent(QKeyEvent* pEvent)
{
    // Enter in the strip is the form's OK command, which does nothing here.
    if (pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter) {
        // Accepting the key keeps Qt from passing it on to the parent widget.
        pEvent->accept();
        return;
    }
    QWidget::keyPressEvent(pEvent);
}

void CPanelTopView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    CCvMemDc dc(&painter);
    Draw(dc.Painter());
}

void CPanelTopView::Draw(QPainter& painter)
{
    const QPalette pal = palette();
    painter.fillRect(rect(), pal.color(QPalette::Button));
    painter.setPen(pal.color(QPalette::Mid));
    // The lines take rows 0 and 1, which is why LabelRects starts the labels at y 2.
    painter.drawLine(0, 0, width(), 0);
    painter.setPen(pal.color(QPalette::Light));
    painter.drawLine(0, 1, width(), 1);
}
