#include "app/CMainFrame.h"

#include "app/AppIds.h"
#include "app/CCommandActions.h"
#include "app/CCalendarView.h"
#include "app/CChartView.h"
#include "app/CMainView.h"
#include "app/CPanelAccounts.h"
#include "app/CPanelTopView.h"
#include "app/CSummaryView.h"
#include "core/CLanguageResources.h"
#include "core/CUtilFuncs.h"
#include "document/CommandIds.h"
#include "platform/CDocumentBase.h"
#include "platform/CRegistryStore.h"
#include "resources/pictures/CPictures.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QPixmap>
#include <QResizeEvent>
#include <QScreen>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <algorithm>

namespace {

// How long the window looks for the frame a window manager adds after it
// is shown: every 50 ms for 5 s.
constexpr int kFrameLookInterval = 50;
constexpr int kFrameLooks = 100;

// Tool bar 128: command and icon per button, 0 for a separator. The last
// button has no picture of its own.
struct CToolButton
{
    int nCommand;
    int nIcon;
};
const CToolButton s_toolButtons[] = {
    {CommandId::FileSave, 250},      {CommandId::NewTransaction, 253}, {CommandId::ShowTransactions, 254},
    {CommandId::ShoppingList, 311},  {0, 0},                           {CommandId::CategoryChart, 256},
    {CommandId::ProjectStatistics, 258}, {0, 0},                       {CommandId::Search, 289},
    {CommandId::VerifyTransactions, 255}, {CommandId::Calculator, 257}, {0, 0},
    {CommandId::FilePrint, 251},     {0, 0},                           {CommandId::Help, 0},
};
constexpr int kToolBarIconSize = 24;

// The layout's remembered values and what a value at or below the limit
// reads as.
constexpr int kLeftWidthLimit = 150;
constexpr int kLeftWidthDefault = 180;
constexpr int kLeftWidthMinimum = 150;
constexpr int kRowLimit = 30;
constexpr int kRowMinimum = 25;
constexpr int kStripHeight = 28;
struct CRowValue
{
    const char* current;
    const char* minimum;
    int nDefault;
};
const CRowValue s_rows[] = {
    {"1022", "1023", 70},
    {"1024", "1025", 140},
    {"1026", "1027", 210},
    {"1028", "1029", 0},
};

QString Text(int id)
{
    return g_resources.GetString(id);
}

} // namespace

CMainFrame::CMainFrame(CDocumentBase* pDocument, QWidget* pParent)
    : QMainWindow(pParent), m_pDocument(pDocument), m_pActions(new CCommandActions(this))
{
    setObjectName(QStringLiteral("CMainFrame"));
    m_pFrameWatch = new QTimer(this);
    m_pFrameWatch->setInterval(kFrameLookInterval);
    connect(m_pFrameWatch, &QTimer::timeout, this, [this] {
        TakePendingFrame();
        if (m_pendingFrame.isNull()) {
            m_pFrameWatch->stop();
        } else if (++m_nFrameLooks >= kFrameLooks) {
            m_pFrameWatch->stop();
            // Never framed (no window manager, or one that does not say):
            // the window stands where it was put. A maximised one takes
            // the rectangle when it is restored.
            if (!isMaximized() && !isFullScreen())
                m_pendingFrame = QRect();
        }
    });
    MapFrameCommands();
    ShowTitle(m_pDocument ? m_pDocument->GetTitle() : QString());
}

CMainFrame::~CMainFrame()
{
    if (m_pDocument)
        m_pDocument->SetTitleObserver(nullptr);
}

int CMainFrame::ReadLayoutValue(const char* name)
{
    // As the C runtime reads it: leading digits, anything else 0.
    const QString text =
        g_utilFuncs.RegReadString(true, CRegistryStore::ProductKey(), QLatin1String(name)).trimmed();
    int end = 0;
    if (end < text.size() && (text[end] == u'-' || text[end] == u'+'))
        ++end;
    while (end < text.size() && text[end].isDigit())
        ++end;
    return text.left(end).toInt();
}

void CMainFrame::WriteLayoutValue(const char* name, int value)
{
    g_utilFuncs.RegWriteString(true, CRegistryStore::ProductKey(), QLatin1String(name), QString::number(value));
}

bool CMainFrame::OnCreate()
{
    CreateToolBar();
    CreateStatusBar();
    ReloadMenu();
    ReloadCommandTexts();
    m_pActions->ApplyAccelerators(g_resources.GetAccelerators(AppId::MainFrame));
    // The status bar shows only when the user asks for it.
    m_pStatusBar->hide();
    return true;
}

void CMainFrame::CreateToolBar()
{
    m_pToolBar = new CCvToolBar(this);
    m_pToolBar->setObjectName(QStringLiteral("ToolBar128"));
    m_pToolBar->setIconSize(QSize(kToolBarIconSize, kToolBarIconSize));
    m_pToolBar->setContentsMargins(0, 0, 0, 0);
    for (const CToolButton& button : s_toolButtons) {
        if (button.nCommand == 0) {
            m_pToolBar->addSeparator();
            continue;
        }
        QAction* pAction = m_pActions->Action(button.nCommand);
        if (button.nIcon != 0)
            pAction->setIcon(QIcon(QPixmap::fromImage(LoadPicture(button.nIcon))));
        m_pToolBar->addAction(pAction);
    }
    addToolBar(Qt::TopToolBarArea, m_pToolBar);
    m_pToolBar->toggleViewAction()->setVisible(false);
}

void CMainFrame::CreateStatusBar()
{
    m_pStatusBar = new QStatusBar(this);
    m_pStatusBar->setObjectName(QStringLiteral("StatusBar"));
    for (int id : {AppId::IndicatorCaps, AppId::IndicatorNum, AppId::IndicatorScroll}) {
        auto* pLabel = new QLabel(Text(id), m_pStatusBar);
        pLabel->setObjectName(QString::number(id));
        m_pStatusBar->addPermanentWidget(pLabel);
    }
    setStatusBar(m_pStatusBar);
}

void CMainFrame::MapFrameCommands()
{
    MapCommand(AppId::Exit, [this] { close(); });
    MapCommand(AppId::NextPane, [this] { ActivateNextPane(1); });
    MapCommand(AppId::PreviousPane, [this] { ActivateNextPane(-1); });
    MapCommand(AppId::ViewToolBar, [this] {
        if (m_pToolBar)
            m_pToolBar->setVisible(!m_pToolBar->isVisible());
        m_pActions->Action(AppId::ViewToolBar)->setChecked(m_pToolBar && m_pToolBar->isVisible());
    });
    MapCommand(AppId::ViewStatusBar, [this] {
        if (m_pStatusBar)
            m_pStatusBar->setVisible(!m_pStatusBar->isVisible());
        m_pActions->Action(AppId::ViewStatusBar)->setChecked(m_pStatusBar && m_pStatusBar->isVisible());
    });
    m_pActions->Action(AppId::ViewToolBar)->setCheckable(true);
    m_pActions->Action(AppId::ViewToolBar)->setChecked(true);
    m_pActions->Action(AppId::ViewStatusBar)->setCheckable(true);
    m_pActions->Action(AppId::ViewStatusBar)->setChecked(false);
}

bool CMainFrame::OnCreateClient()
{
    m_pSplitter = new CCvSplitter(Qt::Horizontal, this);
    m_pSplitter->setObjectName(QStringLiteral("m_wndSplitter"));
    m_pLeftSplitter = new CCvSplitter(Qt::Vertical, m_pSplitter);
    m_pLeftSplitter->setObjectName(QStringLiteral("m_wndLeftSplitter"));
    m_pRightSplitter = new CCvSplitter(Qt::Vertical, m_pSplitter);
    m_pRightSplitter->setObjectName(QStringLiteral("m_wndRightSplitter"));
    setCentralWidget(m_pSplitter);

    CreatePanes();

    // The strip keeps its height; the bar above the month grid cannot be
    // dragged.
    m_pRightSplitter->setStretchFactor(0, 0);
    m_pRightSplitter->setStretchFactor(1, 1);
    m_pRightSplitter->setChildrenCollapsible(false);
    m_pRightSplitter->setSizes({kStripHeight, 1});
    m_pRightSplitter->m_bLocked = true;
    m_pRightSplitter->m_bFlat = true;

    int width = ReadLayoutValue("1030");
    if (width <= kLeftWidthLimit)
        width = kLeftWidthDefault;
    // The column is wide enough for every text of its panes as well (a
    // longer language, balances in the millions): a pane asks for more
    // width when it needs it, and the grid gives it up.
    m_pLeftSplitter->SetLeastBreadth(kLeftWidthMinimum);
    m_pSplitter->setStretchFactor(0, 0);
    m_pSplitter->setStretchFactor(1, 1);
    m_nLeftWidth = width;
    m_nLeftHeld = width;
    // A pane that needs another width tells the column, which asks the
    // splitter: the column then takes the width it holds.
    m_pSplitter->m_onLeastChanged = [this] { HoldLeftWidth(); };
    connect(m_pSplitter, &QSplitter::splitterMoved, this, [this] {
        if (!m_pSplitter->sizes().isEmpty())
            m_nLeftWidth = m_nLeftHeld = m_pSplitter->sizes().first();
    });

    // Rows 0 to 2 keep their heights; the day summary below takes the rest.
    QList<int> heights;
    for (int row = 0; row < 4; ++row) {
        int height = ReadLayoutValue(s_rows[row].current);
        if (height <= kRowLimit)
            height = s_rows[row].nDefault;
        heights << height;
        // The chart's least is its title and a plot with room for its bars
        // (its own least size, which follows its font); a row squeezed to
        // its title would show no bars at all.
        if (row != 2)
            m_pLeftSplitter->widget(row)->setMinimumHeight(kRowMinimum);
        m_pLeftSplitter->setStretchFactor(row, row == 3 ? 1 : 0);
    }
    m_rowHeights = heights;
    // The accounts list asks for room for all its rows, and no more: it
    // takes what the day summary and the chart can spare above their
    // least, and scrolls for the rest; a list of few accounts leaves the
    // room below its rows to the day summary's lines.
    m_pLeftSplitter->m_onPaneAsks = [this](QWidget* pPane, int height) {
        const int row = m_pLeftSplitter->indexOf(pPane);
        // The day summary asks for its day's lines (see FitRows).
        if (row == 3 && height != m_nSummaryWanted) {
            m_nSummaryWanted = height;
            if (m_bSizesApplied)
                FitRows();
            return;
        }
        if (row < 0 || row > 2 || m_rowHeights.size() != 4 || m_rowHeights[row] == height)
            return;
        m_rowHeights[row] = height;
        if (m_bSizesApplied)
            FitRows();
    };
    // No row of the column is ever squeezed away: a pane that asks for more
    // height (the accounts of a large project) takes it from the others
    // down to their least, never below.
    m_pLeftSplitter->setChildrenCollapsible(false);
    // Rows a person drags to a height keep it; the window's own resizing
    // does not take it from them (see resizeEvent).
    connect(m_pLeftSplitter, &QSplitter::splitterMoved, this, [this] {
        const QList<int> sizes = m_pLeftSplitter->sizes();
        for (int row = 0; row < 3 && row < sizes.size(); ++row)
            m_rowHeights[row] = sizes[row];
    });
    // A window made lower after it was shown (a remembered size brought
    // onto a lower screen) takes the rows' heights by the same rule as at
    // the start: the day summary, then the chart, then the accounts give
    // way, and the calendar last; the splitter's own sharing would cut the
    // calendar.
    m_pLeftSplitter->m_onResized = [this] {
        if (m_bSizesApplied && m_rowHeights.size() == 4)
            FitRows();
    };
    ApplySplitterSizes();
    return true;
}

QSize CMainFrame::LeastSize() const
{
    if (!m_pLeftSplitter || m_rowHeights.size() != 4)
        return minimumSizeHint();
    // The calendar and the accounts keep their rows; the chart gets its
    // least height and the day summary the height of its figures.
    const int handle = m_pLeftSplitter->handleWidth();
    int height = m_rowHeights[0] + m_rowHeights[1] + ChartLeastHeight() + SummaryLeastHeight() + 3 * handle;
    if (menuBar())
        height += menuBar()->sizeHint().height();
    if (m_pToolBar && !m_pToolBar->isHidden())
        height += m_pToolBar->sizeHint().height();
    // The whole week across beside the column: the grid's least client,
    // its vertical scroll bar and the frames around it.
    const int left = std::max(m_nLeftWidth, m_pLeftSplitter->minimumSizeHint().width());
    int grid = CMainView::WeekWidth();
    if (auto* pGrid = qobject_cast<QAbstractScrollArea*>(m_panes[MainView]))
        grid += pGrid->verticalScrollBar()->sizeHint().width() + 2 * pGrid->frameWidth();
    const QMargins right = m_pRightSplitter->contentsMargins();
    const QMargins outer = m_pSplitter->contentsMargins();
    const int width = outer.left() + left + handle + right.left() + grid + right.right() + outer.right();
    return QSize(width, height).expandedTo(minimumSizeHint());
}

int CMainFrame::ChartLeastHeight() const
{
    return m_panes[ChartView] ? std::max(kRowMinimum, m_panes[ChartView]->minimumSizeHint().height()) : kRowMinimum;
}

int CMainFrame::SummaryLeastHeight() const
{
    const auto* pSummary = qobject_cast<const QAbstractScrollArea*>(m_panes[SummaryView]);
    return CSummaryView::ContentHeight(1) + (pSummary ? 2 * pSummary->frameWidth() : 0);
}

void CMainFrame::HoldLeftWidth()
{
    if (!m_pSplitter || !m_bSizesApplied)
        return;
    // The panes' least widths follow the language and the font, never the
    // figures shown: the column is as the person left it, or as wide as the
    // texts of the language need.
    m_nLeftHeld = std::max(m_nLeftWidth, m_pLeftSplitter->minimumSizeHint().width());
    const QList<int> sizes = m_pSplitter->sizes();
    if (sizes.size() != 2 || sizes[0] == m_nLeftHeld)
        return;
    m_pSplitter->setSizes({m_nLeftHeld, std::max(1, sizes[0] + sizes[1] - m_nLeftHeld)});
}

QList<int> CMainFrame::FitRowHeights(const QList<int>& wanted, int columnHeight, int handleWidth, int summaryLeast,
                                     int chartLeast, int summaryWanted, int accountsLeast)
{
    QList<int> heights = wanted;
    if (heights.size() != 4)
        return heights;
    // A chart remembered lower than its least (a column once squeezed)
    // comes back with its bars.
    chartLeast = std::max(kRowMinimum, chartLeast);
    heights[2] = std::max(heights[2], chartLeast);
    const int available = columnHeight - 3 * handleWidth;
    int missing = heights[0] + heights[1] + heights[2] + std::max(kRowMinimum, summaryLeast) - available;
    // The chart down to its plot's least, the accounts list (it scrolls),
    // the chart down to its title only on a column too short for anything
    // else, and the calendar last.
    const std::pair<int, int> steps[] = {{2, chartLeast}, {1, kRowMinimum}, {2, kRowMinimum}, {0, kRowMinimum}};
    for (const auto& [row, least] : steps) {
        if (missing <= 0)
            break;
        const int given = std::clamp(heights[row] - least, 0, missing);
        heights[row] -= given;
        missing -= given;
    }
    heights[3] = std::max(0, available - heights[0] - heights[1] - heights[2]);
    // The day's lines the summary asks for (a few at most; more scroll)
    // come before the chart's plot above its least and before the accounts
    // rows beyond the first: the accounts list scrolls for them, as it
    // does for a short column.
    const std::pair<int, int> givers[] = {{2, chartLeast}, {1, std::max(kRowMinimum, accountsLeast)}};
    for (const auto& [row, least] : givers) {
        if (heights[3] >= summaryWanted)
            break;
        const int given = std::clamp(heights[row] - least, 0, summaryWanted - heights[3]);
        heights[row] -= given;
        heights[3] += given;
    }
    return heights;
}

void CMainFrame::FitRows()
{
    m_pLeftSplitter->setSizes(FitRowHeights(m_rowHeights, m_pLeftSplitter->contentsRect().height(),
                                            m_pLeftSplitter->handleWidth(), SummaryLeastHeight(), ChartLeastHeight(),
                                            m_nSummaryWanted, CPanelAccounts::IdealHeight(1)));
}

void CMainFrame::ApplySplitterSizes()
{
    if (!m_pSplitter || m_rowHeights.size() != 4)
        return;
    // The last column and row take what the others leave.
    m_nLeftHeld = std::max(m_nLeftWidth, m_pLeftSplitter->minimumSizeHint().width());
    const int rest = std::max(1, m_pSplitter->width() - m_nLeftHeld - m_pSplitter->handleWidth());
    m_pSplitter->setSizes({m_nLeftHeld, rest});
    FitRows();
    m_pRightSplitter->setSizes({kStripHeight, std::max(1, m_pRightSplitter->height() - kStripHeight - 1)});
}

void CMainFrame::showEvent(QShowEvent* pEvent)
{
    QMainWindow::showEvent(pEvent);
    TakePendingFrame();
    if (!m_pendingFrame.isNull()) {
        m_nFrameLooks = 0;
        m_pFrameWatch->start();
    }
    if (m_bSizesApplied)
        return;
    m_bSizesApplied = true;
    if (layout())
        layout()->activate();
    // The accounts pane's own height for its accounts wins over the
    // remembered one at the start, as it asked for when the list was first
    // filled (the remembered heights would undo that here).
    if (auto* pAccounts = dynamic_cast<CPanelAccounts*>(m_panes[PanelAccounts]); pAccounts && m_rowHeights.size() == 4) {
        const int row = m_pLeftSplitter->indexOf(pAccounts);
        if (row >= 0 && row < 3)
            m_rowHeights[row] = std::max(m_rowHeights[row], pAccounts->DesiredHeight());
    }
    ApplySplitterSizes();
}

template <class TPane>
QWidget* CMainFrame::AddPane(QSplitter* pSplitter, EPane pane, const char* name)
{
    auto* pPane = new TPane(pSplitter);
    pPane->setObjectName(QLatin1String(name));
    pSplitter->addWidget(pPane);
    if (m_pDocument)
        m_pDocument->AddView(pPane);
    m_panes[pane] = pPane;
    return pPane;
}

void CMainFrame::CreatePanes()
{
    AddPane<CPanelTopView>(m_pRightSplitter, PanelTopView, "CPanelTopView");
    AddPane<CMainView>(m_pRightSplitter, MainView, "CMainView");
    AddPane<CCalendarView>(m_pLeftSplitter, CalendarView, "CCalendarView");
    AddPane<CPanelAccounts>(m_pLeftSplitter, PanelAccounts, "CPanelAccounts");
    AddPane<CChartView>(m_pLeftSplitter, ChartView, "CChartView");
    AddPane<CSummaryView>(m_pLeftSplitter, SummaryView, "CSummaryView");
}

CViewBase* CMainFrame::GetView(EPane pane) const
{
    return dynamic_cast<CViewBase*>(m_panes[pane]);
}

void CMainFrame::ReloadMenu()
{
    const std::optional<CMenuResource> menu = g_resources.GetMenu(AppId::MainFrame);
    if (!menu)
        return;
    m_pActions->FillMenuBar(menuBar(), *menu, m_recentFiles ? m_recentFiles() : QStringList());
}

void CMainFrame::ReloadCommandTexts()
{
    const std::shared_ptr<const CLanguageData> pData = g_resources.GetData();
    if (!pData)
        return;
    for (const auto& [id, entry] : pData->strings) {
        if (!m_pActions->HasAction(id))
            continue;
        QAction* pAction = m_pActions->Action(id);
        pAction->setStatusTip(CCommandActions::StatusText(entry));
        // A tool-bar button without a picture shows the short name, not the
        // menu text with its key.
        const QString tip = CCommandActions::ToolTipText(entry);
        if (!tip.isEmpty()) {
            pAction->setToolTip(tip);
            pAction->setIconText(tip);
        }
    }
    for (int id : {AppId::IndicatorCaps, AppId::IndicatorNum, AppId::IndicatorScroll}) {
        if (auto* pLabel = findChild<QLabel*>(QString::number(id)))
            pLabel->setText(Text(id));
    }
}

void CMainFrame::ActivateNextPane(int step)
{
    int current = -1;
    for (int i = 0; i < PaneCount; ++i) {
        if (m_panes[i] && (m_panes[i]->hasFocus() || m_panes[i]->isAncestorOf(focusWidget())))
            current = i;
    }
    for (int n = 1; n <= PaneCount; ++n) {
        const int i = ((current < 0 ? (step > 0 ? -1 : 0) : current) + step * n + PaneCount * 2) % PaneCount;
        QWidget* pPane = m_panes[i];
        if (pPane && pPane->isVisible() && pPane->height() > 0 && pPane->width() > 0) {
            pPane->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void CMainFrame::ShowTitle(const QString& documentTitle)
{
    QString title = Text(AppId::ApplicationTitleString);
    if (title.isEmpty())
        title = QStringLiteral("Corvane Tovrin");
    setWindowTitle(documentTitle.isEmpty() ? title : documentTitle + QStringLiteral(" - ") + title);
}

bool CMainFrame::DestroyWindow()
{
    if (m_bDestroyed)
        return false;
    m_bDestroyed = true;

    const QRect frame = frameGeometry();
    WriteLayoutValue("1018", frame.width());
    WriteLayoutValue("1019", frame.height());
    g_utilFuncs.RegWriteString(true, CRegistryStore::ProductKey(), QStringLiteral("1021"),
                               isMaximized() ? QStringLiteral("y") : QStringLiteral("n"));
    WriteLayoutValue("1035", frame.left());
    WriteLayoutValue("1036", frame.top());

    if (m_pLeftSplitter) {
        const QList<int> heights = m_pLeftSplitter->sizes();
        for (int row = 0; row < 4 && row < heights.size(); ++row) {
            WriteLayoutValue(s_rows[row].current, heights[row]);
            WriteLayoutValue(s_rows[row].minimum, kRowMinimum);
        }
    }
    if (m_pSplitter && !m_pSplitter->sizes().isEmpty())
        WriteLayoutValue("1030", m_pSplitter->sizes().first());

    // The restored rectangle in the frame's terms (right and bottom
    // exclusive).
    const QRect normalFrame = NormalFrame();
    WriteLayoutValue("1037", normalFrame.left());
    WriteLayoutValue("1038", normalFrame.top());
    WriteLayoutValue("1039", normalFrame.left() + normalFrame.width());
    WriteLayoutValue("1040", normalFrame.top() + normalFrame.height());
    return true;
}

QMargins CMainFrame::FrameMargins(const QSize& outer) const
{
    const QRect reported = ReportedFrame();
    const QRect inner = geometry();
    const QMargins margins(inner.left() - reported.left(), inner.top() - reported.top(),
                           reported.right() - inner.right(), reported.bottom() - inner.bottom());
    // A window manager that has not framed the window yet may report the
    // frame window it made for it before giving it its size: margins taken
    // from it are below 0, and the inner rectangle made from them would be
    // larger than the screen (twice the meant size less one).
    if (margins.left() < 0 || margins.top() < 0 || margins.right() < 0 || margins.bottom() < 0 ||
        margins.left() + margins.right() >= outer.width() || margins.top() + margins.bottom() >= outer.height())
        return QMargins();
    return margins;
}

QRect CMainFrame::WithinWorkArea(const QRect& frame)
{
    QScreen* pScreen = QGuiApplication::screenAt(frame.center());
    if (!pScreen)
        pScreen = QGuiApplication::primaryScreen();
    const QRect area = pScreen ? pScreen->availableGeometry() : QRect();
    if (!area.isValid())
        return frame;
    QRect placed = frame;
    placed.setSize(placed.size().boundedTo(area.size()));
    placed.moveLeft(std::clamp(placed.left(), area.left(), area.left() + area.width() - placed.width()));
    placed.moveTop(std::clamp(placed.top(), area.top(), area.top() + area.height() - placed.height()));
    return placed;
}

QRect CMainFrame::NormalFrame() const
{
    // Until the window has taken the rectangle it was given, that one is
    // where it stands.
    if (!m_pendingFrame.isNull())
        return m_pendingFrame;
    if (!isMaximized() && !isFullScreen())
        return frameGeometry();
    const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    return normal.marginsAdded(FrameMargins(ReportedFrame().size()));
}

void CMainFrame::PlaceFrame(const QRect& given)
{
    const QRect frame = WithinWorkArea(given);
    m_pendingFrame = frame;
    if (isVisible() && FrameMargins(frame.size()) != QMargins()) {
        TakePendingFrame();
        return;
    }
    // Before the window is framed its position is the frame's; its size
    // is the frame's too until the frame's own size is known.
    move(frame.topLeft());
    resize(frame.size());
}

void CMainFrame::TakePendingFrame()
{
    if (m_pendingFrame.isNull() || !isVisible() || isMaximized() || isFullScreen())
        return;
    const QMargins margins = FrameMargins(m_pendingFrame.size());
    // Not framed yet, or never framed (no window manager): the window
    // stands where it was put.
    if (margins == QMargins())
        return;
    const QRect inner = WithinWorkArea(m_pendingFrame).marginsRemoved(margins);
    m_pendingFrame = QRect();
    setGeometry(inner);
}

void CMainFrame::moveEvent(QMoveEvent* pEvent)
{
    QMainWindow::moveEvent(pEvent);
    TakePendingFrame();
}

void CMainFrame::resizeEvent(QResizeEvent* pEvent)
{
    QMainWindow::resizeEvent(pEvent);
    TakePendingFrame();
    // A new window size measures the column anew: as the person left it,
    // or as wide as its panes need now.
    if (m_pSplitter && m_bSizesApplied && pEvent->size().width() != pEvent->oldSize().width()) {
        m_nLeftHeld = 0;
        HoldLeftWidth();
    }
}

void CMainFrame::closeEvent(QCloseEvent* pEvent)
{
    // The document is closed before the window goes. Closing a large
    // project (its last save, the backup) takes seconds: the pointer says
    // that the program is at work meanwhile.
    if (m_onClose) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        m_onClose();
    }
    DestroyWindow();
    pEvent->accept();
}
