#include "app/CMainView.h"

#include "app/CCalendarSkin.h"
#include "app/CStartupReport.h"
#include "controls/CCvMemDc.h"
#include "controls/CTextFit.h"
#include "core/BackgroundWork.h"
#include "core/CLanguage.h"
#include "core/CLanguageResources.h"
#include "core/CSettings.h"
#include "core/CUtilFuncs.h"
#include "document/CTovrinDoc.h"
#include "document/CommandIds.h"
#include "model/CClipboardText.h"
#include "platform/CCommandRouter.h"
#include "platform/CFolders.h"
#include "platform/CUiServices.h"

#include <QClipboard>
#include <QDir>
#include <QHashFunctions>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace {

// The current weekday's column is darkened in the band.
const QColor kCurrentWeekdayShade(0, 0, 0, 60);
const QColor kDragLabelText(0, 0, 0, 150);
// A drag ends when the pointer comes this near to the window's left or
// right edge.
constexpr int kDragEdge = 10;
// A cell is never flatter than this.
constexpr double kCellAspect = 1.2;
// The size the scroll view starts with; the first paint replaces it.
constexpr int kInitialScrollSize = 839;
// A working day's body reaches this far below its cell (the row under it
// paints over it); a cell's picture keeps that part too, which shows below
// the last row.
constexpr int kBodyOverhang = 16;

bool IsWorkDay(const CSettings& settings, int weekday)
{
    const bool days[7] = {settings.workDay1, settings.workDay2, settings.workDay3, settings.workDay4,
                          settings.workDay5, settings.workDay6, settings.workDay7};
    return weekday >= 0 && weekday < 7 && days[weekday];
}

int PackedDate(const CDay& day)
{
    return day.GetDate().GetPacked();
}

CTime Noon(int year, int month, int day)
{
    return CTime(year, month, day, 12, 0, 0);
}

} // namespace

// ------------------------------------------------------------------ layout

CMainView::CGridLayout CMainView::ComputeLayout(int clientWidth, int clientHeight, int rows, int scrollBarExtent)
{
    CGridLayout layout;
    const int cw = std::max(clientWidth / 7, kMinCellWidth);
    rows = std::max(rows, 1);
    int ch = (clientHeight - 26) / rows;
    if (cw / kCellAspect > ch)
        ch = int(cw / kCellAspect);
    layout.nCellWidth = cw;
    layout.nCellHeight = ch;

    const int sb = scrollBarExtent + 3;
    int width = clientWidth + sb >= 7 * cw - sb ? clientWidth : 7 * cw - sb;
    if (clientWidth / 7 < kMinCellWidth)
        width = 7 * cw;
    const int height = clientHeight + sb >= ch * rows + 30 ? clientHeight + sb : ch * rows + 30;
    layout.content = QSize(width, height);
    return layout;
}

std::vector<CMainView::CCellPlan> CMainView::PlanMonth(int firstWeekday, int startDayOfWeek, int dayCount)
{
    std::vector<CCellPlan> plan;
    int lead = firstWeekday - startDayOfWeek;
    if (lead < 0)
        lead += 7;
    lead %= 7;
    for (int i = 0; i < lead; ++i)
        plan.push_back({i, 0, CDayPlace::MonthBefore, lead - i, 0});
    int column = lead;
    int row = 0;
    for (int d = 1; d <= dayCount; ++d) {
        plan.push_back({column, row, CDayPlace::ShownMonth, 0, d});
        if (++column > 6) {
            column = 0;
            ++row;
        }
    }
    if (column > 0) {
        for (int c = column; c <= 6; ++c)
            plan.push_back({c, row, CDayPlace::MonthAfter, c - column + 1, 0});
    }
    return plan;
}

QList<CPopupEntry> CMainView::DayMenuEntries()
{
    // The day menu of the language in use; the program's own English one
    // until a language file is loaded.
    if (const std::optional<CMenuResource> menu = g_resources.GetMenu(kDayMenu); menu && !menu->empty()) {
        QList<CPopupEntry> entries;
        for (const CMenuEntry& item : menu->front().entries) {
            if (item.bSeparator || item.nId == 0) {
                entries << CPopupEntry{};
                continue;
            }
            const qsizetype tab = item.strText.indexOf(QLatin1Char('\t'));
            entries << CPopupEntry{item.nId, tab < 0 ? item.strText : item.strText.left(tab),
                                   tab < 0 ? QString() : item.strText.mid(tab + 1), {}};
        }
        return entries;
    }
    return {
        {CommandId::NewTransactionPopup, QStringLiteral("New Transaction\u2026"), QStringLiteral("Ins"), {}},
        {CommandId::ShowTransactionsPopup, QStringLiteral("Show Transactions\u2026"), QStringLiteral("Ctrl+T"), {}},
        {CommandId::DeleteTransactions, QStringLiteral("Delete Transactions"), QStringLiteral("Del"), {}},
        {},
        {CommandId::CategoryChartPopup, QStringLiteral("Category Chart\u2026"), QStringLiteral("Ctrl+Shift+C"), {}},
        {CommandId::Note, QStringLiteral("Note\u2026"), QStringLiteral("Alt+N"), {}},
        {},
        {CommandId::ShoppingList, QStringLiteral("Shopping List\u2026"), QString(), {}},
        {CommandId::Calculator, QStringLiteral("Calculator"), QString(), {}},
    };
}

// ------------------------------------------------------------ construction

CMainView::CMainView(QWidget* pParent) : QAbstractScrollArea(pParent)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    // The whole grid is painted into an image first; nothing to erase.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    m_firstShowTimer.setSingleShot(true);
    m_firstShowTimer.callOnTimeout([this] { OnTimer(kFirstShowTimer); });
    MapCommand(CommandId::EditCut, [this] { OnEditCut(); });
    // Print and Print Preview go through the document, which asks the panes
    // (the grid prints in its update); printing without the dialog is the grid's.
    MapCommand(CommandId::FilePrintDirect, [this] { OnFilePrint(false); });
    MapCommand(CommandId::EditCopy, [this] { OnEditCopy(); });
    MapCommand(CommandId::EditPaste, [this] { OnEditPaste(); });
}

CMainView::~CMainView()
{
    if (CTovrinDoc* pDoc = GetDocument())
        pDoc->SetMonthView(nullptr);
}

CTovrinDoc* CMainView::GetDocument() const
{
    return static_cast<CTovrinDoc*>(GetDocumentBase());
}

void CMainView::SetMenuChooser(CMenuChooser* pChooser)
{
    m_pChooser = pChooser ? pChooser : &m_defaultChooser;
}

void CMainView::OnInitialUpdate()
{
    CViewBase::OnInitialUpdate();
    CTovrinDoc* pDoc = GetDocument();

    m_pSkin = m_pPreparedSkin ? std::move(m_pPreparedSkin) : MakeSkin();

    const QColor black = m_pSkin->GetColor(CCalendarSkin::Black);
    m_thinPen = QPen(black, 1.0);
    m_thickPen = QPen(black, 2.0);
    m_fillBrush = QBrush(black);

    ClearCells();
    m_pBuiltMonth = nullptr;
    m_pUtilFuncs = pDoc->m_pUtilFuncs;

    SetScrollSizes(QSize(kInitialScrollSize, kInitialScrollSize));
    StartAutoSaveTimer();
    m_firstShowTimer.start(1000);
    pDoc->SetMonthView([this] { OnCalcFinished(); });
}

void CMainView::PrepareSkin()
{
    if (GetDocument())
        m_pPreparedSkin = MakeSkin();
}

QList<QFont> CMainView::PaintFonts() const
{
    const CCalendarSkin* pSkin = m_pPreparedSkin ? m_pPreparedSkin.get() : m_pSkin.get();
    if (!pSkin)
        return {};
    QList<QFont> fonts{pSkin->m_dayNumberFont, pSkin->m_boldFont, pSkin->m_largeBoldFont, pSkin->m_largerBoldFont};
    fonts << CTextFit::FittedSizes(pSkin->m_textFont);
    return fonts;
}

std::unique_ptr<CCalendarSkin> CMainView::MakeSkin() const
{
    auto pSkin = std::make_unique<CCalendarSkin>(GetDocument()->m_pSettings);
    pSkin->SetUtilFuncs(&g_utilFuncs);
    // Without a per-run folder there is nowhere to unpack the theme: the
    // built-in look stays, as when the theme cannot be read.
    const QString runFolder = CUiServices::Current().GetRunFolder();
    if (!runFolder.isEmpty()) {
        const QString theme =
            QDir(CFolders::InstallFolder()).filePath(QStringLiteral("Resources/Themes/Classic.theme"));
        pSkin->Load(theme, runFolder);
    }
    return pSkin;
}

// --------------------------------------------------------------- updates

void CMainView::OnUpdate(CViewBase*, long, void*)
{
    CTovrinDoc* pDoc = GetDocument();
    if (!pDoc)
        return;
    RenewStaleCells();
    // The document only asks; the grid prints, whatever update flags the
    // last command left. The request is taken before the dialog opens, so
    // an update while it is open does not print again.
    const int printMode = std::exchange(pDoc->m_nPrintMode, 0);
    if (printMode == 1)
        OnFilePrint(true);
    else if (printMode == 2)
        OnFilePrintPreview();
    if (!pDoc->m_updateViews.m_bMainView)
        return;
    switch (pDoc->m_updateViews.m_nHint) {
    case CUpdateViews::HintProjectLoaded:
        BuildMonth();
        break;
    case CUpdateViews::HintDayChanged:
        // A press on a line selects its day before the button is let go:
        // scrolling now would put another cell under the unmoved pointer,
        // and the release would read as a drag there.
        if (pDoc->m_nDragMode != 0)
            m_bScrollAfterRelease = true;
        else
            EnsureDayVisible();
        break;
    case CUpdateViews::HintOptionsChanged:
        RebuildFonts();
        break;
    default:
        break;
    }
    if (pDoc->IsSelectionUpdate())
        UpdateChangedCells(true);
    else if (pDoc->IsTransactionsUpdate())
        // Lines and figures of some days: the band stays as it is.
        UpdateChangedCells(false);
    else
        viewport()->update();
}

CMainView::CCellLook CMainView::LookOf(const CDayPlace& cell) const
{
    CCellLook look;
    if (!cell.m_pDay)
        return look;
    look.bSelected = cell.m_pDay->GetDate().GetDay() == GetDocument()->m_nDay;
    look.pressedId = cell.m_pressedId;
    look.nHover = quint8((cell.m_bHoverNew ? 1 : 0) | (cell.m_bHoverDetails ? 2 : 0) | (cell.m_bHoverNote ? 4 : 0) |
                         (cell.m_bHoverWarning ? 8 : 0));
    const CDay& day = *cell.m_pDay;
    look.dChange = day.m_dChange;
    look.dClosingBalance = day.m_dClosingBalance;
    look.nOverBudget = day.m_nOverBudget;
    look.nHasOverrun = day.m_nHasOverrun;
    size_t content = qHashMulti(0, day.m_transactions.size(), day.m_strNote.isEmpty());
    for (const CTransaction& t : day.m_transactions)
        content = qHashMulti(content, t.m_nId, t.m_bChecked, t.m_nType, t.m_dAmount, t.m_nAccountId,
                             t.m_nTargetAccountId, t.m_strName);
    look.nContent = content;
    return look;
}

QRect CMainView::DrawnExtent(const CDayPlace& cell)
{
    // A working day's body reaches below the cell, but the cell under it
    // paints over all of that with its opaque title, and below the last
    // row it looks the same whatever the cell's state: the pixels a cell
    // decides are those of its own place.
    return QRect(cell.m_x, cell.m_y, cell.m_w, cell.m_h);
}

bool CMainView::CellsShowCurrentMonth() const
{
    // Addresses only, never the days themselves: after the month list was
    // replaced the cells may point at days that are gone, and the new list
    // may hold its months and days where the old one had them, which only
    // the data manager's change record tells.
    const CMonth* pMonth = CurrentMonth();
    if (!pMonth || pMonth != m_pBuiltMonth ||
        GetDocument()->m_manager.Changes().Count(CModelChanges::Months) != m_nBuiltGeneration)
        return false;
    std::unordered_set<const CDay*> days;
    for (const CDay& day : pMonth->m_days)
        days.insert(&day);
    return std::all_of(m_cells.begin(), m_cells.end(),
                       [&](const CDayPlace& cell) { return !cell.m_pDay || days.count(cell.m_pDay) != 0; });
}

void CMainView::UpdateChangedCells(bool band)
{
    if (!CellsShowCurrentMonth()) {
        // Built anew, and painted whole, at the next paint.
        m_pBuiltMonth = nullptr;
        viewport()->update();
        return;
    }
    QRegion dirty;
    if (band)
        dirty += QRect(0, 0, viewport()->width(), kBandHeight);
    const QPoint offset = ScrollOffset();
    for (size_t i = 0; i < m_cells.size(); ++i) {
        const CDayPlace& cell = m_cells[i];
        if (i >= m_painted.size() || !m_painted[i] || !(*m_painted[i] == LookOf(cell)))
            dirty += DrawnExtent(cell).translated(-offset);
    }
    if (!dirty.isEmpty())
        viewport()->update(dirty);
}

void CMainView::OnCalcFinished()
{
    // The engine's marks and balances: the cells that show other ones.
    UpdateChangedCells(false);
}

void CMainView::RebuildFonts()
{
    if (m_pSkin)
        m_pSkin->CreateFonts();
}

// ------------------------------------------------------------------ cells

CMonth* CMainView::CurrentMonth() const
{
    CTovrinDoc* pDoc = GetDocument();
    return pDoc && pDoc->m_pMonths ? pDoc->GetCurrentMonth() : nullptr;
}

void CMainView::ClearCells()
{
    ClearDrag();
    m_cells.clear();
    m_painted.clear();
}

void CMainView::BuildMonth()
{
    CTovrinDoc* pDoc = GetDocument();
    if (!pDoc->m_pMonths || pDoc->m_pMonths->empty()) {
        // A new project runs dialogs and saves: never inside a paint.
        if (m_bInPaint) {
            if (!m_bNewProjectPending) {
                m_bNewProjectPending = true;
                QTimer::singleShot(0, this, [this] { StartNewProject(); });
            }
            ClearCells();
            m_pBuiltMonth = nullptr;
            return;
        }
        StartNewProject();
    }
    CMonth* pMonth = CurrentMonth();
    ClearCells();
    m_pBuiltMonth = pMonth;
    m_nBuiltGeneration = pDoc->m_manager.Changes().Count(CModelChanges::Months);
    m_bMonthShown = true;
    if (!pMonth)
        return;

    const CSettings& settings = *pDoc->m_pSettings;
    for (const CCellPlan& plan : PlanMonth(pMonth->GetFirstWeekday(), settings.startDayOfWeek, pMonth->m_nDayCount)) {
        CDayPlace cell(&g_language, m_pUtilFuncs, pDoc->m_pProject.get());
        cell.SetGridPos(plan.nColumn, plan.nRow);
        cell.m_nNeighbourKind = plan.nNeighbourKind;
        cell.m_nNeighbourOffset = plan.nNeighbourOffset;
        if (plan.nDay > 0) {
            cell.m_pDay = pDoc->GetDay(pMonth->m_nYear, pMonth->m_nMonth, plan.nDay);
            cell.m_pSettings = pDoc->m_pSettings;
            if (cell.m_pDay)
                cell.m_nDayKind = IsWorkDay(settings, cell.m_pDay->m_nWeekday) ? CDayPlace::WorkingDay
                                                                               : CDayPlace::DayOff;
        }
        cell.m_pSkin = m_pSkin.get();
        cell.m_pManager = &pDoc->m_manager;
        cell.SetTools(&m_thinPen, &m_thickPen, &m_fillBrush);
        cell.m_recordChange = [this](const CUndoRecord& record) { RecordCellChange(record); };
        cell.SetOrigin(kOriginX, kOriginY);
        m_cells.push_back(cell);
    }
}

void CMainView::RenewStaleCells()
{
    if (m_cells.empty() || CellsShowCurrentMonth())
        return;
    ClearCells();
    m_pBuiltMonth = nullptr;
    // The cells take the size of the last paint until the next one lays
    // them out, so the pointer finds them meanwhile.
    if (CurrentMonth()) {
        BuildMonth();
        for (CDayPlace& cell : m_cells)
            cell.SetSize(m_layout.nCellWidth, m_layout.nCellHeight);
    }
    viewport()->update();
}

void CMainView::StartNewProject()
{
    m_bNewProjectPending = false;
    CTovrinDoc* pDoc = GetDocument();
    if (!pDoc->m_pMonths || !pDoc->m_pMonths->empty())
        return;
    pDoc->OnNewDocument();
    pDoc->Recalculate();
    pDoc->m_updateViews.SetAll();
    pDoc->m_updateViews.m_nHint = CUpdateViews::HintDataChanged;
    pDoc->UpdateAllViews(nullptr, 0);
    viewport()->update();
}

int CMainView::DayAtPoint(int x, int y) const
{
    const QPoint content = QPoint(x, y) + ScrollOffset();
    for (const CDayPlace& cell : m_cells) {
        if (cell.m_pDay && cell.HitCell(content.x(), content.y()))
            return cell.m_pDay->GetDate().GetDay();
    }
    return -1;
}

QString CMainView::ToolTipAt(const QPoint& clientPoint) const
{
    const QPoint content = clientPoint + ScrollOffset();
    for (const CDayPlace& cell : m_cells)
        if (cell.m_pDay && cell.HitCell(content.x(), content.y()))
            return cell.FigureTipAt(content.x(), content.y());
    return QString();
}

bool CMainView::viewportEvent(QEvent* pEvent)
{
    if (CTextFit::AnswerToolTip(pEvent, viewport(), [this](const QPoint& point) { return ToolTipAt(point); }))
        return true;
    return QAbstractScrollArea::viewportEvent(pEvent);
}

bool CMainView::event(QEvent* pEvent)
{
    // A window that opens while the button holds a line (a key's dialog)
    // takes the mouse: the release goes there, and the grid would go on
    // drawing the line pressed and its label until the pointer next moved
    // over it.
    if (pEvent->type() == QEvent::WindowBlocked)
        EndUnheldDrag();
    return QAbstractScrollArea::event(pEvent);
}

void CMainView::EnsureDayVisible()
{
    verticalScrollBar()->setValue(ScrollForChosenDay());
}

int CMainView::ScrollForChosenDay() const
{
    const int current = verticalScrollBar()->value();
    CDay* pDay = GetDocument() ? GetDocument()->GetCurrentDay() : nullptr;
    if (!pDay)
        return current;
    const auto it = std::find_if(m_cells.begin(), m_cells.end(), [&](const CDayPlace& cell) {
        return cell.m_pDay && cell.m_pDay->GetDate().GetDay() == pDay->GetDate().GetDay();
    });
    if (it == m_cells.end() || it->m_h <= 0)
        return current;
    // The cell in content coordinates; the band covers the client's top
    // kOriginY pixels at every scroll position.
    const int top = kOriginY + it->m_nRow * it->m_h;
    const int bottom = top + it->m_h;
    const int height = viewport()->height();
    const auto inView = [&](int p) { return top >= p + kOriginY && bottom <= p + height; };
    if (inView(0))
        return 0;
    if (inView(current))
        return current;
    // Its bottom at the client's bottom, or, for a cell taller than the
    // room under the band, its top under the band.
    const int p = bottom - height;
    return std::clamp(top - p < kOriginY ? top - kOriginY : p, 0, verticalScrollBar()->maximum());
}

// ---------------------------------------------------------------- drawing

QPoint CMainView::ScrollOffset() const
{
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

QImage CMainView::RenderGrid()
{
    const QSize client = viewport()->size();
    QImage image(client, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter g(&image);
    PaintClient(g);
    return image;
}

void CMainView::PaintClient(QPainter& target)
{
    if (!m_pSkin || !GetDocument())
        return;
    // The background of the memory drawing, where no cell lies.
    target.setBackground(Qt::white);
    target.translate(-ScrollOffset());
    const QSize content = DrawGrid(target, viewport()->size());
    target.end();
    SetScrollSizes(content);
}

QSize CMainView::DrawGrid(QPainter& target, const QSize& client)
{
    CTovrinDoc* pDoc = GetDocument();
    // Everything is drawn off-screen and reaches the target in one copy;
    // a paint of part of the window draws and copies that part only.
    const QRect area = m_paintRegion.boundingRect();
    // Only what no cell covers is filled with the background: each cell's
    // picture replaces every pixel of its extent, so filling the whole
    // window first was work done twice on every paint.
    CCvMemDc dc(&target, m_paintRegion.isEmpty() ? nullptr : &area, CCvMemDc::Unfilled);
    QPainter& g = *dc;
    QRegion uncovered(dc.Area());
    g.setRenderHint(QPainter::TextAntialiasing, true);
    bool rebuilt = false;
    if (!CellsShowCurrentMonth()) {
        BuildMonth();
        rebuilt = true;
    }

    const int rows = m_cells.empty() ? 1 : m_cells.back().m_nRow + 1;
    const CGridLayout before = m_layout;
    m_layout = ComputeLayout(client.width(), client.height(), rows, style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    if (!m_paintRegion.isEmpty() && (rebuilt || m_layout.nCellWidth != before.nCellWidth ||
                                     m_layout.nCellHeight != before.nCellHeight)) {
        // Other cells than the screen shows: all of them are drawn, and the
        // rest of the window follows.
        m_paintRegion = QRegion();
        viewport()->update();
    }
    const bool todayMonth = pDoc->m_nMonth == pDoc->m_nTodayMonth && pDoc->m_nYear == pDoc->m_nTodayYear;
    // Only the window's own paints are what the screen shows.
    if (m_bInPaint)
        m_painted.resize(m_cells.size());
    m_cellPictures.SetContext(CellPictureContext(g));
    for (size_t i = 0; i < m_cells.size(); ++i) {
        CDayPlace& cell = m_cells[i];
        cell.SetSize(m_layout.nCellWidth, m_layout.nCellHeight);
        cell.m_pAccountFilter = &pDoc->m_accountFilter;
        if (cell.m_pDay) {
            const int day = cell.m_pDay->GetDate().GetDay();
            if (todayMonth && day == pDoc->m_nTodayDay)
                cell.MarkToday();
            cell.m_bSelected = day == pDoc->m_nDay;
        }
        // A cell that draws nothing in the renewed part keeps its pixels.
        if (!m_paintRegion.isEmpty() && !m_paintRegion.intersects(DrawnExtent(cell))) {
            cell.m_bToday = false;
            continue;
        }
        CDayPlace::CFigureTexts texts;
        qsizetype belowFigures = 0;
        const QByteArray key = cell.PictureKey(&texts, &belowFigures);
        const QRect extent = DrawnExtent(cell).adjusted(0, 0, 0, kBodyOverhang);
        // A cell drawn over what lies under it needs the background there,
        // and so does every cell after it that overlaps it (it was drawn
        // on what the cells before left): from here on everything is
        // drawn on a filled background.
        if (!uncovered.isEmpty() && !m_cellPictures.Covers(g, extent)) {
            dc.FillBackground(uncovered);
            uncovered = QRegion();
        }
        const bool covered = m_cellPictures.Paint(
            g, i, key, belowFigures, extent, [&cell, &texts](QPainter& p) { cell.DrawBelowFigures(p, texts); },
            [&cell, &texts](QPainter& p) { cell.DrawFigures(p, texts); });
        if (covered && !uncovered.isEmpty())
            uncovered -= extent;
        cell.m_bToday = false;
        if (m_bInPaint)
            m_painted[i] = LookOf(cell);
    }
    dc.FillBackground(uncovered);
    if (pDoc->m_nDragMode == 2)
        DrawDragLabel(g);
    // The band of weekday names lies over the top of the view: a paint of
    // the cells below it (an edit's changed days) leaves its pixels alone.
    const QRect drawn = dc.Area();
    if (QRect(drawn.left(), verticalScrollBar()->value(), drawn.width(), kBandHeight).intersects(drawn))
        DrawHeader(g, m_layout.nCellWidth);
    return m_layout.content;
}

QByteArray CMainView::CellPictureContext(const QPainter& g) const
{
    QByteArray context;
    const auto raw = [&context](const auto& value) {
        context.append(reinterpret_cast<const char*>(&value), sizeof value);
    };
    const auto text = [&context](const QString& value) {
        context.append(value.toUtf8());
        context.append('\0');
    };
    raw(m_pSkin.get());
    for (int i = 0; i < CCalendarSkin::ColorCount; ++i)
        raw(m_pSkin->GetColor(i).rgba64());
    // An image changed in place gets another key.
    for (int i = 0; i < CCalendarSkin::ImageCount; ++i) {
        raw(m_pSkin->GetImage(i).cacheKey());
        raw(m_pSkin->GetIconImage(i).cacheKey());
    }
    raw(m_pSkin->GetMoreIconImage().cacheKey());
    text(m_pSkin->m_textFont.toString());
    text(m_pSkin->m_dayNumberFont.toString());
    raw(m_pSkin->m_textFont.resolveMask());
    raw(m_pSkin->m_dayNumberFont.resolveMask());
    if (const CSettings* pSettings = GetDocument()->m_pSettings) {
        raw(pSettings->defaultTextArgb);
        raw(pSettings->positiveTextArgb);
        raw(pSettings->negativeTextArgb);
        raw(pSettings->extraTextArgb);
    }
    raw(m_thinPen.widthF());
    raw(m_thinPen.style());
    raw(m_thinPen.capStyle());
    raw(m_thinPen.joinStyle());
    raw(m_thinPen.isCosmetic());
    raw(g.background().color().rgba64());
    raw(g.backgroundMode());
    raw(g.renderHints().toInt());
    raw(g.layoutDirection());
    text(g.font().toString());
    return context;
}

void CMainView::DrawHeader(QPainter& g, int cellWidth)
{
    CTovrinDoc* pDoc = GetDocument();
    const int top = verticalScrollBar()->value();
    const int width = std::max(m_layout.content.width(), 7 * cellWidth);
    // A strip one pixel wide is stretched across the band.
    g.drawImage(QRectF(0, top, width, kBandHeight), m_pSkin->GetWeekHeaderImage(), QRectF(0, 0, 1, kBandHeight));

    CDay* pCurrent = pDoc->GetCurrentDay();
    const int currentWeekday = pCurrent ? pCurrent->m_nWeekday + 1 : 0;
    int weekday = pDoc->m_pSettings->startDayOfWeek;
    if (weekday >= 8)
        weekday = 1;
    g.setFont(m_pSkin->m_boldFont);
    m_fillBrush.setColor(m_pSkin->GetColor(CCalendarSkin::White));
    for (int j = 0; j < 7; ++j) {
        if (weekday == currentWeekday)
            g.fillRect(QRectF(2 + j * cellWidth, top, cellWidth - 1, kBandHeight), kCurrentWeekdayShade);
        const QString& name = m_pUtilFuncs && !m_pUtilFuncs->m_weekdayNames[size_t(weekday)].isEmpty()
                                  ? m_pUtilFuncs->m_weekdayNames[size_t(weekday)]
                                  : g_language.GetText(23 + weekday);
        g.setPen(m_fillBrush.color());
        m_pSkin->m_textCache.Draw(g, QRectF(j * cellWidth, top + 3, cellWidth, kBandHeight),
                                  int(Qt::AlignHCenter | Qt::AlignTop), name);
        weekday = weekday >= 7 ? 1 : weekday + 1;
    }
}

void CMainView::DrawDragLabel(QPainter& g)
{
    CTovrinDoc* pDoc = GetDocument();
    const CTransaction* pLine = HeldLine();
    if (!pLine) {
        // Taken while the button was down: the drag is over.
        ClearDrag();
        return;
    }
    // The position of the last pointer event: the cursor's own position is
    // not kept up to date while a button is held everywhere.
    QPointF p = m_lastMousePos + ScrollOffset();
    g.drawImage(p, m_pSkin->GetDragLabelImage());
    p += QPointF(15, 5);
    QString name = pLine->m_strName;
    if (m_lastModifiers & Qt::ControlModifier)
        name += QStringLiteral(" (") + g_language.GetText(kCopyText) + QLatin1Char(')');
    g.setPen(kDragLabelText);
    g.setFont(MakeSettingsFont(pDoc->m_pSettings, 2, true));
    g.drawText(QRectF(p, QSizeF(600, 30)), int(Qt::AlignLeft | Qt::AlignTop), name);
    p += QPointF(5, 15);
    g.setFont(MakeSettingsFont(pDoc->m_pSettings, 0, false));
    g.drawText(QRectF(p, QSizeF(600, 30)), int(Qt::AlignLeft | Qt::AlignTop),
               m_pUtilFuncs->FormatCurrency(pLine->m_dAmount, pLine->GetCurrencySymbol(), -1));
}

void CMainView::SetScrollSizes(const QSize& content)
{
    const QSize client = viewport()->size();
    QScrollBar* pVertical = verticalScrollBar();
    const int oldMaximum = pVertical->maximum();
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - client.width()));
    horizontalScrollBar()->setPageStep(client.width());
    horizontalScrollBar()->setSingleStep(std::max(1, client.width() / 10));
    pVertical->setRange(0, std::max(0, content.height() - client.height()));
    pVertical->setPageStep(client.height());
    pVertical->setSingleStep(std::max(1, client.height() / 10));
    // A month shown anew starts with its first row whole, unless the chosen
    // day would then be out of view.
    if (m_bInPaint && std::exchange(m_bMonthShown, false) && pVertical->maximum() == oldMaximum)
        pVertical->setValue(ScrollForChosenDay());
    if (pVertical->maximum() != oldMaximum && m_bInPaint) {
        pVertical->setValue(ScrollForChosenDay());
        CTovrinDoc* pDoc = GetDocument();
        pDoc->m_updateViews.m_bMainView = 1;
        pDoc->UpdateAllViews(nullptr, 0);
    }
}

void CMainView::paintEvent(QPaintEvent* pEvent)
{
    m_bInPaint = true;
    QPainter screen(viewport());
    // The whole client is painted as one piece; a smaller part only when
    // the cells' looks alone changed (a selection, a hovered icon).
    if (!QRegion(viewport()->rect()).subtracted(pEvent->region()).isEmpty())
        m_paintRegion = pEvent->region().translated(ScrollOffset());
    PaintClient(screen);
    m_paintRegion = QRegion();
    m_bInPaint = false;
    if (!m_bFirstPaintDone) {
        m_bFirstPaintDone = true;
        CStartupReport::ReportFirstGridPaint(GetDocument());
        BackgroundWork::Release();
        // The checks may open dialogs: they run just after this paint.
        QTimer::singleShot(0, this, [this] {
            if (const std::function<void()> handler = std::exchange(m_afterFirstPaint, nullptr))
                handler();
            RunFirstPaintChecks();
        });
    }
}

void CMainView::RunFirstPaintChecks()
{
    // A frame made without a document (a window of its own) checks nothing.
    CTovrinDoc* pDoc = GetDocument();
    if (!pDoc || !pDoc->m_pSettings)
        return;
    const CSettings& settings = *pDoc->m_pSettings;
    if (!settings.autoCheckTransactions && !settings.autoCheckBudget)
        return;
    pDoc->RunGuarded([&] {
        if (settings.autoCheckBudget)
            pDoc->m_calculator.Start(pDoc->m_hMonthView, pDoc->m_pMonths.get(), 0);
        pDoc->CheckScheduledTransactions(-1, CTime(0), CTime(0), g_language.GetText(kScheduledTransactionsText),
                                         settings.autoCheckTransactions != 0, settings.autoCheckBudget != 0, false,
                                         false);
    });
}

void CMainView::scrollContentsBy(int dx, int)
{
    // The band and the drag label are drawn at the scroll position, so
    // every scroll repaints the whole view.
    if (dx != 0)
        GetDocument()->UpdateAllViews(nullptr, 0);
    viewport()->update();
}

// ----------------------------------------------------------------- timers

void CMainView::StartAutoSaveTimer()
{
    const CSettings& settings = *GetDocument()->m_pSettings;
    if (settings.autoSave)
        CUiServices::Current().StartAutoSaveTimer(settings.autoSaveMinutes * 60000);
}

void CMainView::OnTimer(int id)
{
    CTovrinDoc* pDoc = GetDocument();
    if (id == kFirstShowTimer) {
        m_firstShowTimer.stop();
        return;
    }
    if (id != kAutoSaveTimer || pDoc->m_bSavingThroughFramework || pDoc->m_bImporting || !pDoc->IsModified())
        return;
    // Without a path the save asks for a file: not while a dialog is open.
    if (!pDoc->GetPathName().isEmpty() || !pDoc->m_bModalOpen)
        pDoc->RunGuarded([pDoc] { pDoc->SaveOrSaveAs(); });
}

// ------------------------------------------------------------------ edits

void CMainView::RunEdit(const std::function<void()>& work)
{
    if (!GetDocument()->RunGuarded(work)) {
        ClearCells();
        m_pBuiltMonth = nullptr;
        viewport()->update();
    }
}

void CMainView::CommonEnding(const CUndoRecord& record, const CSimpleDate& changed)
{
    CTovrinDoc* pDoc = GetDocument();
    pDoc->AddUndoRecord(record);
    pDoc->SaveProject(QString());
    pDoc->RecalculateChangedDays(changed, changed);
    pDoc->UpdateAllViews(nullptr, 0);
}

void CMainView::RecalculateDays(const CSimpleDate& a, const CSimpleDate& b)
{
    const bool aFirst = a.GetPacked() <= b.GetPacked();
    GetDocument()->RecalculateChangedDays(aFirst ? a : b, aFirst ? b : a);
}

void CMainView::RecordCellChange(const CUndoRecord& record)
{
    CTovrinDoc* pDoc = GetDocument();
    pDoc->AddUndoRecord(record);
    pDoc->SaveProject(QString());
    viewport()->update();
}

void CMainView::ClearDrag()
{
    for (CDayPlace& cell : m_cells)
        cell.m_pressedId.reset();
    m_held.reset();
    if (CTovrinDoc* pDoc = GetDocument())
        pDoc->m_nDragMode = 0;
}

CDayPlace* CMainView::HeldCell()
{
    if (!m_held)
        return nullptr;
    // The cells were renewed if their days went (RenewStaleCells, or the
    // paint's own rebuild): their days are those of the project now.
    for (CDayPlace& cell : m_cells) {
        if (cell.m_pDay && PackedDate(*cell.m_pDay) == m_held->nDate)
            return &cell;
    }
    return nullptr;
}

CTransaction* CMainView::HeldLine()
{
    CDayPlace* pCell = HeldCell();
    return pCell ? pCell->m_pDay->FindTransaction(m_held->nId) : nullptr;
}

bool CMainView::KeepDragWhileLineLives()
{
    if (!m_held || HeldLine())
        return true;
    ClearDrag();
    viewport()->update();
    return false;
}

void CMainView::RouteCommand(int id)
{
    if (m_pRouter) {
        m_pRouter->Route(id);
        return;
    }
    if (!OnCommand(id))
        GetDocument()->OnCommand(id);
}

// ------------------------------------------------------------------ mouse

void CMainView::OnLButtonDown(const QPoint& point)
{
    RenewStaleCells();
    CTovrinDoc* pDoc = GetDocument();
    const QPoint pt = point + ScrollOffset();
    m_pressPoint = point;
    m_pressContent = pt;
    RunEdit([&] {
        for (CDayPlace& cell : m_cells) {
            if (!cell.m_pDay)
                continue;
            if (!cell.HitCell(pt.x(), pt.y())) {
                cell.m_bSelected = false;
                continue;
            }
            if (CTransaction* pTransaction = cell.HitTransaction(pt.x(), pt.y())) {
                m_held = CHeldLine{pTransaction->m_nId, PackedDate(*cell.m_pDay)};
                cell.m_pressedId = pTransaction->m_nId;
                pDoc->m_nDragMode = 1;
            }
            cell.m_bSelected = true;
            CDay* pDay = cell.m_pDay;
            pDoc->SetCurrentDay(pDay->GetDate().GetDay());
            if (cell.HitNewTransactionIcon(pt.x(), pt.y())) {
                pDoc->OnNewTransaction();
                return;
            }
            if (cell.HitDetailsIcon(pt.x(), pt.y())) {
                pDoc->OnCommand(CommandId::ShowTransactionsPopup);
                return;
            }
            if (cell.HitNoteIcon(pt.x(), pt.y())) {
                pDoc->OnCommand(CommandId::Note);
                return;
            }
            if (cell.HitWarningIcon(pt.x(), pt.y())) {
                const CSimpleDate& date = pDay->GetDate();
                pDoc->CheckScheduledTransactions(1, CTime(date.GetYear(), date.GetMonth(), date.GetDay(), 0, 0, 0),
                                                 CTime(date.GetYear(), date.GetMonth(), date.GetDay(), 23, 59, 59),
                                                 QString(), true, true, true, true);
                return;
            }
        }
    });
}

void CMainView::OnMouseMove(const QPoint& point, Qt::KeyboardModifiers modifiers)
{
    RenewStaleCells();
    KeepDragWhileLineLives();
    CTovrinDoc* pDoc = GetDocument();
    m_lastMousePos = point;
    m_lastModifiers = modifiers;
    const QPoint pt = point + ScrollOffset();
    bool redraw = false;
    for (CDayPlace& cell : m_cells) {
        if (!cell.m_pDay)
            continue;
        if (cell.m_bHoverNew || cell.m_bHoverDetails || cell.m_bHoverNote || cell.m_bHoverWarning) {
            cell.m_bHoverNew = cell.m_bHoverDetails = cell.m_bHoverNote = cell.m_bHoverWarning = false;
            redraw = true;
        }
        if (!cell.HitCell(pt.x(), pt.y()))
            continue;
        bool* flags[] = {&cell.m_bHoverNew, &cell.m_bHoverDetails, &cell.m_bHoverNote, &cell.m_bHoverWarning};
        const bool hits[] = {cell.HitNewTransactionIcon(pt.x(), pt.y()), cell.HitDetailsIcon(pt.x(), pt.y()),
                             cell.HitNoteIcon(pt.x(), pt.y()), cell.HitWarningIcon(pt.x(), pt.y())};
        for (int i = 0; i < 4; ++i) {
            if (hits[i]) {
                *flags[i] = true;
                redraw = true;
                break;
            }
        }
    }
    if (pDoc->m_nDragMode == 1 || pDoc->m_nDragMode == 2) {
        // The window's edges: the point as the window has it, not as the
        // scrolled content does.
        const QRect client = viewport()->rect();
        if (point.x() < client.left() + kDragEdge || point.x() > client.right() - kDragEdge) {
            // Abandoned: the release that follows does nothing, and the
            // pressed line is no longer drawn highlighted.
            ClearDrag();
            viewport()->update();
        }
        redraw = true;
    }
    // The drag label follows the pointer over the whole grid; a hovered
    // icon changes its cell alone.
    if (pDoc->m_nDragMode == 1 || pDoc->m_nDragMode == 2)
        viewport()->update();
    else if (redraw)
        UpdateChangedCells(false);
    if (pDoc->m_nDragMode == 1)
        pDoc->m_nDragMode = 2;
}

void CMainView::OnLButtonUp(const QPoint& point, Qt::KeyboardModifiers modifiers)
{
    // A drag whose days went with their month list, or whose line an undo,
    // a cut or a redo took while the button was down, ends here: the
    // release changes nothing and writes nothing.
    RenewStaleCells();
    KeepDragWhileLineLives();
    CTovrinDoc* pDoc = GetDocument();
    if (pDoc->m_nDragMode == 0 || !m_held) {
        pDoc->m_nDragMode = 0;
        ScrollAfterRelease();
        return;
    }
    m_lastMousePos = point;
    m_lastModifiers = modifiers;
    const bool copy = modifiers & Qt::ControlModifier;
    if (CDayPlace* pCell = HeldCell())
        pCell->m_pressedId.reset();
    // A release where the press was is a click: it lands on the pressed
    // cell whatever moved under the pointer meanwhile.
    const QPoint target = point == m_pressPoint ? m_pressContent : point + ScrollOffset();
    bool changed = true;
    RunEdit([&] { changed = DropDrag(target, copy); });
    ClearDrag();
    RunEdit([pDoc] { pDoc->RecalculateVisibleRange(); });
    pDoc->m_nDragMode = 0;
    ScrollAfterRelease();
    // A click on a line changes nothing but the line's highlight.
    if (changed)
        viewport()->update();
    else
        UpdateChangedCells(false);
}

void CMainView::ScrollAfterRelease()
{
    if (std::exchange(m_bScrollAfterRelease, false))
        EnsureDayVisible();
}

bool CMainView::DropDrag(const QPoint& pt, bool copy)
{
    CTovrinDoc* pDoc = GetDocument();
    CManager& manager = pDoc->m_manager;
    CMonthList& months = *pDoc->m_pMonths;
    CProjectCalculator& calculator = pDoc->m_calculator;
    CUndoRecord record;
    // Found again here, never kept from the press: OnLButtonUp ended a drag
    // whose line is gone, and nothing has run since.
    CDayPlace* pStartCell = HeldCell();
    CTransaction* pHeld = HeldLine();
    if (!pStartCell || !pHeld)
        return false;
    CDay* pStartDay = pStartCell->m_pDay;
    const int id = pHeld->m_nId;

    auto addCopy = [&](CDay* pTarget) {
        if (!pTarget)
            return;
        // Every field but the rate; id 0 lets the insert give a new one.
        CTransaction duplicate(pHeld);
        duplicate.m_nId = 0;
        manager.AddTransactionToDay(pTarget, &duplicate, &months, record.m_strUndo, record.m_strRedo, true);
    };

    // A release where the press was, or a drag back to the same day.
    if (pStartCell->HitCell(pt.x(), pt.y())) {
        if (copy) {
            addCopy(pStartDay);
            CommonEnding(record, pStartDay->GetDate());
            return true;
        }
        // Without Ctrl nothing changed: the panes show what they showed.
        pDoc->UpdateSelection();
        return false;
    }

    for (CDayPlace& cell : m_cells) {
        if (!cell.HitCell(pt.x(), pt.y()))
            continue;
        if (!cell.m_pDay) {
            CMonth* pTarget = nullptr;
            int day = 0;
            if (cell.m_nNeighbourKind == CDayPlace::MonthBefore) {
                pTarget = manager.FindPreviousMonth(months, pDoc->m_nYear, pDoc->m_nMonth);
                if (pTarget)
                    day = m_pUtilFuncs->GetDaysInMonth(pTarget->m_nYear, pTarget->m_nMonth) -
                          cell.m_nNeighbourOffset + 1;
            } else if (cell.m_nNeighbourKind == CDayPlace::MonthAfter) {
                pTarget = manager.FindNextMonth(months, pDoc->m_nYear, pDoc->m_nMonth);
                day = cell.m_nNeighbourOffset;
            }
            if (!pTarget)
                continue;
            const CTime date = Noon(pTarget->m_nYear, pTarget->m_nMonth, day);
            const CSimpleDate source = pStartDay->GetDate();
            if (copy)
                addCopy(manager.FindDay(date, months));
            else
                manager.MoveTransactionFromDay(pHeld, pStartDay, months, date, calculator.m_newOverruns,
                                               calculator.m_acknowledgedOverruns, record.m_strUndo, record.m_strRedo);
            pDoc->AddUndoRecord(record);
            pDoc->SaveProject(QString());
            RecalculateDays(source, CSimpleDate(date));
            pDoc->UpdateAllViews(nullptr, 0);
            return true;
        }

        const CSimpleDate& target = cell.m_pDay->GetDate();
        const CTime date = Noon(target.GetYear(), target.GetMonth(), target.GetDay());
        if (copy) {
            addCopy(manager.FindDay(date, months));
            CommonEnding(record, target);
            return true;
        }
        // The record names the transaction with its own id on both days, so
        // undo and redo move that very transaction back and forth.
        const QString source = pHeld->GetCommandText(PackedDate(*pStartDay));
        const QString moved = pHeld->GetCommandText(target.GetPacked());
        CUndoRecord hand;
        hand.m_strUndo = QStringLiteral("dt ") + moved + QStringLiteral("ct ") + source;
        hand.m_strRedo = QStringLiteral("dt ") + source + QStringLiteral("ct ") + moved;
        manager.MoveTransactionFromDay(pHeld, pStartDay, months, date, calculator.m_newOverruns,
                                       calculator.m_acknowledgedOverruns, record.m_strUndo, record.m_strRedo);
        // Kept only once the move is in the database.
        if (cell.m_pDay->FindTransaction(id))
            pDoc->AddUndoRecord(hand);
        pDoc->SaveProject(QString());
        RecalculateDays(pStartDay->GetDate(), target);
        pDoc->UpdateAllViews(nullptr, 0);
        return true;
    }
    pDoc->UpdateAllViews(nullptr, 0);
    return true;
}

void CMainView::OnLButtonDblClk(const QPoint& point)
{
    RenewStaleCells();
    const int day = DayAtPoint(point.x(), point.y());
    if (day < 0)
        return;
    CTovrinDoc* pDoc = GetDocument();
    pDoc->SetCurrentDay(day);
    pDoc->OnCommand(CommandId::ShowTransactions);
}

void CMainView::OnRButtonDown(const QPoint& point, const QPoint& globalPoint)
{
    RenewStaleCells();
    const int day = DayAtPoint(point.x(), point.y());
    if (day > 0)
        GetDocument()->SetCurrentDay(day);
    const int chosen = m_pChooser->Choose(DayMenuEntries(), globalPoint, this);
    if (chosen != 0)
        RouteCommand(chosen);
}

void CMainView::mousePressEvent(QMouseEvent* pEvent)
{
    const QPoint point = pEvent->position().toPoint();
    m_lastMousePos = point;
    m_lastModifiers = pEvent->modifiers();
    // A drag still under way here lost its release to another window (a
    // dialog a key opened while the button was down): this new press must
    // not end it as a drop.
    if (pEvent->button() == Qt::LeftButton) {
        EndUnheldDrag();
        OnLButtonDown(point);
    } else if (pEvent->button() == Qt::RightButton) {
        // The day's menu takes the mouse: a left button held on a line goes
        // up over the menu, unseen here, and the line would stay drawn
        // pressed with its label.
        EndUnheldDrag();
        OnRButtonDown(point, pEvent->globalPosition().toPoint());
    }
}

void CMainView::mouseMoveEvent(QMouseEvent* pEvent)
{
    // The button went up where the grid did not see it: the drag is over.
    if (!(pEvent->buttons() & Qt::LeftButton))
        EndUnheldDrag();
    OnMouseMove(pEvent->position().toPoint(), pEvent->modifiers());
}

void CMainView::EndUnheldDrag()
{
    CTovrinDoc* pDoc = GetDocument();
    if (!pDoc || (pDoc->m_nDragMode == 0 && !m_held))
        return;
    ClearDrag();
    viewport()->update();
}

void CMainView::mouseReleaseEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() == Qt::LeftButton)
        OnLButtonUp(pEvent->position().toPoint(), pEvent->modifiers());
}

void CMainView::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() == Qt::LeftButton)
        OnLButtonDblClk(pEvent->position().toPoint());
}

// ------------------------------------------------------------ keys, wheel

bool CMainView::OnKeyDown(int key)
{
    CTovrinDoc* pDoc = GetDocument();
    CMonth* pMonth = CurrentMonth();
    const int days = pMonth ? pMonth->m_nDayCount : 0;
    const int day = pDoc->m_nDay;
    // Through the document, so that every pane follows the new day (with
    // only the flags as they stood, the side panes kept the old one).
    auto moveTo = [pDoc](int newDay) { pDoc->SetCurrentDay(newDay); };
    switch (key) {
    case Qt::Key_Left:
        if (day > 1)
            moveTo(day - 1);
        return true;
    case Qt::Key_Right:
        if (day < days)
            moveTo(day + 1);
        return true;
    case Qt::Key_Up:
        if (day > 7)
            moveTo(day - 7);
        EnsureDayVisible();
        return true;
    case Qt::Key_Down:
        if (day < days - 6)
            moveTo(day + 7);
        EnsureDayVisible();
        return true;
    case Qt::Key_Insert:
        pDoc->OnNewTransaction();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        pDoc->OnCommand(CommandId::ShowTransactions);
        return true;
    default:
        return false;
    }
}

void CMainView::keyPressEvent(QKeyEvent* pEvent)
{
    const int key = pEvent->key();
    if (OnKeyDown(key)) {
        // A new day repainted what it changed through the document.
        if (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Up && key != Qt::Key_Down)
            viewport()->update();
        return;
    }
    QAbstractScrollArea::keyPressEvent(pEvent);
}

bool CMainView::OnMouseWheel(Qt::KeyboardModifiers modifiers)
{
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier))
        return false;
    viewport()->update();
    return true;
}

void CMainView::wheelEvent(QWheelEvent* pEvent)
{
    if (!OnMouseWheel(pEvent->modifiers())) {
        pEvent->ignore();
        return;
    }
    QAbstractScrollArea::wheelEvent(pEvent);
}

// -------------------------------------------------------------- clipboard

bool CMainView::OnEditCopy()
{
    CDay* pDay = GetDocument()->GetCurrentDay();
    QClipboard* pClipboard = QGuiApplication::clipboard();
    if (!pDay || !pClipboard)
        return false;
    const QString text = CClipboardText::WriteClipboardJson(*pDay);
    pClipboard->setText(text);
    // Whether the text arrived is read back: another program may hold the
    // clipboard.
    return pClipboard->text() == text;
}

void CMainView::OnEditCut()
{
    // The transactions are deleted only once they are safe on the clipboard.
    if (!OnEditCopy())
        return;
    CTovrinDoc* pDoc = GetDocument();
    RunEdit([&] {
        CUndoRecord record;
        CDay* pDay = pDoc->GetCurrentDay();
        if (!pDay)
            return;
        pDoc->m_manager.DeleteDayTransactions(pDay, record.m_strUndo, record.m_strRedo);
        CommonEnding(record, pDay->GetDate());
    });
}

void CMainView::OnEditPaste()
{
    CTovrinDoc* pDoc = GetDocument();
    CDay* pDay = pDoc->GetCurrentDay();
    QClipboard* pClipboard = QGuiApplication::clipboard();
    if (!pDay || !pClipboard)
        return;
    const QString text = pClipboard->text();
    if (text.isEmpty())
        return;
    // Outside input: the reader bounds and checks every item, and a text
    // it does not accept adds nothing and shows no message.
    CTransactionList pasted;
    if (!CClipboardText::Read(text, pDoc->m_accounts, pDoc->m_categories, pasted))
        return;
    RunEdit([&] {
        CUndoRecord record;
        pDoc->m_manager.RunInTransaction([&] {
            for (const CTransaction& transaction : pasted)
                pDoc->m_manager.AddTransactionToDay(pDay, &transaction, pDoc->m_pMonths.get(), record.m_strUndo,
                                                    record.m_strRedo, true);
        });
        CommonEnding(record, pDay->GetDate());
    });
}
