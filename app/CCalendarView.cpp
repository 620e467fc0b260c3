/*
 * Paints the pane that shows the document's current day, with a strip at its right edge that opens
 * a menu of days and months. An update fetches the pane's texts from the document and repaints
 * only when they or the fonts have changed. Painting also stores the strip's rectangle, and a
 * mouse press is tested against it. A press inside builds the menu from the project's period, and
 * the chosen command changes the document's month or day. The document then updates its views,
 * which brings the new date back here through OnUpdate.
 */
#include "app/CCalendarView.h"

#include "app/CCalendarSkin.h"
#include "controls/CCvMemDc.h"
#include "controls/CTextFit.h"
#include "core/CLanguage.h"
#include "core/CUtilFuncs.h"
#include "document/CTovrinDoc.h"
#include "model/CProject.h"
#include "platform/CClock.h"
#include "platform/CTime.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace {
// Where the long date and the weekday begin.
constexpr int kDateLeft = 5;
constexpr int kWeekdayLeft = 10;
// The pane's ground, under the date and the strip.
constexpr QColor kBackground(255, 255, 255);
} // namespace

CCalendarView::CCalendarView(QWidget* pParent) : QWidget(pParent), m_look(this)
{
    // Qt does not erase the widget before a paint with this attribute, so Draw has to fill the
    // whole client area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A click on the strip leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
}

CTovrinDoc* CCalendarView::GetDocument() const
{
    // The cast is unchecked: the document attached to this view has to be a CTovrinDoc.
    return static_cast<CTovrinDoc*>(GetDocumentBase());
}

void CCalendarView::SetMenuChooser(CMenuChooser* pChooser)
{
    // The pointer is kept without ownership, so a chooser passed in must outlive its use here.
    // Falling back to the member keeps the pointer non-null, and OnClick calls through it without
    // a test.
    m_pChooser = pChooser ? pChooser : &m_defaultChooser;
}

void CCalendarView::OnInitialUpdate()
{
    CViewBase::OnInitialUpdate();
    CreateFonts();
}

void CCalendarView::OnUpdate(CViewBase*, long, void*)
{
    CTovrinDoc* pDoc = GetDocument();
    if (!pDoc)
        return;
    // Done before the flag is looked at, so the print mode is reset even when this pane has
    // nothing to update.
    pDoc->m_nPrintMode = 0;
    if (!pDoc->m_updateViews.m_bCalendarView)
        return;
    const bool newFonts = pDoc->m_updateViews.m_nHint == 5;
    if (newFonts)
        CreateFonts();
    // The pane shows the current day alone: an edit of the month's lines,
    // which asks every view to update, paints nothing here.
    QStringList shown = ShownTexts();
    // New fonts leave the texts equal, so they have to force the repaint. The stored list starts
    // empty while ShownTexts holds at least the title, so the first update to get here paints.
    if (!newFonts && shown == m_shownTexts)
        return;
    m_shownTexts = std::move(shown);
    update();
}

std::optional<CCalendarView::CDayTexts> CCalendarView::DayTexts() const
{
    const CTovrinDoc* pDoc = GetDocument();
    if (!pDoc || !pDoc->m_pUtilFuncs)
        return std::nullopt;
    return CDayTexts{pDoc->m_pUtilFuncs->FormatWeekdayName(pDoc->m_nMonth, pDoc->m_nDay, pDoc->m_nYear),
                     pDoc->m_pUtilFuncs->FormatLongDateNoWeekday(pDoc->m_nMonth, pDoc->m_nDay, pDoc->m_nYear)};
}

QStringList CCalendarView::ShownTexts() const
{
    // With the title in the list, a change of language repaints the pane even when the day stays
    // the same.
    QStringList texts{g_language.GetText(kTitleText)};
    if (const std::optional<CDayTexts> day = DayTexts())
        texts << day->weekday << day->date;
    return texts;
}

void CCalendarView::CreateFonts()
{
    const CTovrinDoc* pDoc = GetDocument();
    if (!pDoc || !pDoc->m_pSettings)
        return;
    m_dateFont = MakeSettingsFont(pDoc->m_pSettings, -3, true);
    m_weekdayFont = MakeSettingsFont(pDoc->m_pSettings, -2, true);
    m_titleFont = MakeSettingsFont(pDoc->m_pSettings, 0, true);
}

void CCalendarView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    CCvMemDc dc(&painter, nullptr, CCvMemDc::StartUnder(kBackground));
    Draw(dc.Painter());
}

void CCalendarView::Draw(QPainter& painter)
{
    const QRect client = rect();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.fillRect(client, kBackground);
    m_look.DrawTitle(painter, client, g_language.GetText(kTitleText), m_titleFont, CPaneLook::EEdge::ShadowOnTop);
    DrawDate(painter, client);
}

void CCalendarView::DrawDate(QPainter& painter, const QRect& client)
{
    if (const std::optional<CDayTexts> day = DayTexts()) {
        // A date too long for the pane (a long month name in the number
        // format's language) is drawn smaller, whole, left of the strip.
        const int right = client.width() - kStripWidth - 2;
        const QString& weekday = day->weekday;
        const QString& date = day->date;
        painter.setPen(Qt::black);
        // Each text may reach from its own left edge to the gap before the strip: in a pane 200
        // wide, right is 177, which leaves 167 pixels for the weekday and 172 for the date.
        painter.setFont(CTextFit::FontToFit(m_weekdayFont, weekday, right - kWeekdayLeft));
        painter.drawText(QRect(kWeekdayLeft, 50, client.width(), client.height()), Qt::AlignLeft | Qt::AlignTop,
                         weekday);
        painter.setFont(CTextFit::FontToFit(m_dateFont, date, right - kDateLeft));
        painter.drawText(QRect(kDateLeft, 30, client.width(), client.height()), Qt::AlignLeft | Qt::AlignTop, date);
    }

    // Left plus width is one past the last pixel, where QRect::right() would give the last pixel
    // itself.
    const int right = client.left() + client.width();
    const int bottom = client.top() + client.height();
    const int top = CPaneLook::kTitleHeight + 1;
    m_rcStrip = QRectF(right - kStripWidth, top, kStripWidth, bottom - top);
    painter.save();
    // Without antialiasing the one-pixel white line stays sharp; the restore below turns it on
    // again for the triangle's slanted sides.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(m_rcStrip, m_look.face);
    painter.setPen(Qt::white);
    painter.drawLine(QPointF(m_rcStrip.x() + 1, m_rcStrip.top()), QPointF(m_rcStrip.x() + 1, bottom));
    painter.restore();

    // Halfway between y 26 and the bottom: a bottom of 126 gives 76, so the triangle's flat side
    // lies at 76 and its tip points down to 82.
    const int m = (bottom - 26) / 2 + 26;
    const QPointF triangle[3] = {QPointF(right - 5, m), QPointF(right - 15, m), QPointF(right - 10, m + 6)};
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(100, 100, 100));
    painter.drawPolygon(triangle, 3);
}

QList<CPopupEntry> CCalendarView::BuildMenu(const CTime& start, const CTime& finish, const CTime& now)
{
    const int startYear = start.GetYear();
    const int startMonth = start.GetMonth();
    const int finishYear = finish.GetYear();
    const int finishMonth = finish.GetMonth();
    QList<CPopupEntry> menu;
    // Only year and month are compared, so a finish earlier in the same month still gives a menu.
    if (finishYear < startYear || (finishYear == startYear && finishMonth < startMonth))
        return menu;

    // "Today" is offered up to the 28th of the last month, which every month has.
    const CTime first(startYear, startMonth, 1, 0, 0, 0);
    const CTime last(finishYear, finishMonth, 28, 0, 0, 0);
    if (now >= first && now <= last)
        menu << CPopupEntry{kTodayCommand, g_language.GetText(71), {}, {}};
    menu << CPopupEntry{kFirstDayCommand, g_language.GetText(72), {}, {}};
    menu << CPopupEntry{kLastDayCommand, g_language.GetText(73), {}, {}};
    menu << CPopupEntry{};

    // The month names are texts 0 to 11, so January is text 0.
    const auto monthName = [](int month) { return g_language.GetText(month - 1); };
    if (startYear == finishYear) {
        for (int month = startMonth; month <= finishMonth; ++month)
            menu << CPopupEntry{MonthCommand(startYear, month),
                               monthName(month) + QLatin1Char(' ') + QString::number(startYear), {}, {}};
        return menu;
    }
    for (int year = startYear; year <= finishYear; ++year) {
        CPopupEntry yearMenu;
        yearMenu.text = QLatin1Char(' ') + QString::number(year);
        // Only the outer years are cut short: November 2023 to February 2025 gives months 11 to
        // 12, 1 to 12 and 1 to 2.
        const int from = year == startYear ? startMonth : 1;
        const int to = year == finishYear ? finishMonth : 12;
        for (int month = from; month <= to; ++month)
            yearMenu.entries << CPopupEntry{MonthCommand(year, month), monthName(month), {}, {}};
        menu << yearMenu;
    }
    return menu;
}

void CCalendarView::mousePressEvent(QMouseEvent* pEvent)
{
    QWidget::mousePressEvent(pEvent);
    if (pEvent->button() == Qt::LeftButton || pEvent->button() == Qt::RightButton)
        OnClick(pEvent->position().toPoint());
}

void CCalendarView::OnClick(const QPoint& point)
{
    CTovrinDoc* pDoc = GetDocument();
    if (!pDoc || !pDoc->m_pProject)
        return;
    // Until the first paint the strip is an empty rectangle that contains no point, so a press
    // does nothing.
    if (!m_rcStrip.contains(point) || point.y() < CPaneLook::kTitleHeight + 1)
        return;
    const QList<CPopupEntry> menu = BuildMenu(pDoc->m_pProject->m_start, pDoc->m_pProject->m_finish,
                                             CTime(CClock::NowSeconds()));
    if (menu.isEmpty())
        return;
    RunChoice(m_pChooser->Choose(menu, mapToGlobal(point), this));
}

// Needs a document with a project, which OnClick checks before it opens the menu. A command that
// matches no branch moves nothing but still updates the views.
void CCalendarView::RunChoice(int command)
{
    CTovrinDoc* pDoc = GetDocument();
    const CProject& project = *pDoc->m_pProject;
    // This command is also above 2000, so it has to be tested before the month branch, which would
    // read it as month 77 and drop it.
    if (command == kTodayCommand) {
        pDoc->GoToday();
    } else if (command == kFirstDayCommand || command == kLastDayCommand) {
        // Through the document, so that the month is sorted and its closing
        // balances are filled like any other month shown.
        const CTime& date = command == kFirstDayCommand ? project.m_start : project.m_finish;
        pDoc->SetCurrentMonth(date.GetMonth(), date.GetYear());
        pDoc->SetCurrentDay(date.GetDay());
    } else if (command > 2000) {
        // Undoes MonthCommand: 204403 becomes 202403, which is month 3 of year 2024.
        const int value = command - 2000;
        const int month = value % 100;
        if (month >= 1 && month <= 12)
            pDoc->SetCurrentMonth(month, value / 100);
    }
    // The flags go first, because OnUpdate returns early while this pane's flag is off.
    pDoc->m_updateViews.SetAll();
    pDoc->UpdateAllViews(nullptr, 0);
}
