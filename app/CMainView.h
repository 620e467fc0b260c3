#pragma once

#include "app/CCellPictures.h"
#include "app/CDayPlace.h"
#include "app/CMenuChooser.h"
#include "core/CSimpleDate.h"
#include "platform/CViewBase.h"

#include <QAbstractScrollArea>
#include <QBrush>
#include <QFont>
#include <QList>
#include <QPen>
#include <QRegion>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CCalendarSkin;
class CCommandRouter;
class CMonth;
class CTovrinDoc;
class QPrinter;
class CUndoRecord;

// The month grid: the month of the document's calendar position as seven
// columns of day cells under a band of weekday names, drawn in one piece
// into an off-screen image and copied to the window at once. It owns the
// theme, arms the automatic save timer and runs the automatic checks after
// its first paint; its input selects days, opens the day's commands, drags
// transaction lines to other days and copies them through the clipboard.
//
// Points are in content coordinates (the window point plus the scroll
// positions): the cells lie there.
class CMainView : public QAbstractScrollArea, public CViewBase
{
public:
    static constexpr int kAutoSaveTimer = 1000;
    static constexpr int kFirstShowTimer = 1002;
    // The grid's top-left corner: the weekday band lies above it.
    static constexpr int kOriginX = 3;
    static constexpr int kOriginY = 25;
    // A cell is 117 pixels wide where the window gives the room; a narrower
    // window shares its width among the seven columns down to this, which
    // the main frame's least width leaves room for, so the week always
    // fits across.
    static constexpr int kMinCellWidth = 100;
    static constexpr int kBandHeight = 23;
    // The pop-up menu of a day.
    static constexpr int kDayMenu = 161;
    // Text 301, "Copy", follows the name on the drag label while Ctrl is held.
    static constexpr int kCopyText = 301;
    static constexpr int kScheduledTransactionsText = 124;

    // The sizes of one paint: a pure function of the client size, the
    // number of rows and the scroll bar's extent.
    struct CGridLayout
    {
        int nCellWidth = 0;
        int nCellHeight = 0;
        QSize content;
    };
    static CGridLayout ComputeLayout(int clientWidth, int clientHeight, int rows, int scrollBarExtent);
    // The least client width that shows the whole week across.
    static int WeekWidth() { return kOriginX + 7 * kMinCellWidth; }

    // The places of a month: leading places of the month before, the days,
    // trailing places of the month after, in grid order.
    struct CCellPlan
    {
        int nColumn = 0;
        int nRow = 0;
        int nNeighbourKind = CDayPlace::ShownMonth;
        int nNeighbourOffset = 0;
        // 1 to 31 for a day of the month, 0 for a neighbour place.
        int nDay = 0;
    };
    // firstWeekday and startDayOfWeek: 1 Sunday to 7 Saturday.
    static std::vector<CCellPlan> PlanMonth(int firstWeekday, int startDayOfWeek, int dayCount);

    // The entries of the day menu 161 with their English texts.
    static QList<CPopupEntry> DayMenuEntries();

    explicit CMainView(QWidget* pParent = nullptr);
    ~CMainView() override;

    CTovrinDoc* GetDocument() const;

    void OnInitialUpdate() override;
    // Reads the calendar's theme ahead of the first update, while the
    // window's thread would otherwise wait for the project to unpack: it
    // depends on the settings alone, never on the project.
    void PrepareSkin();
    // The fonts the grid's paints draw in: its theme's, and every size a
    // figure too wide for its place may shrink to.
    QList<QFont> PaintFonts() const;
    void OnUpdate(CViewBase* pSender, long hint, void* pObject) override;

    // The grid as the window shows it: the client area at the current
    // scroll positions. Also what a paint copies to the window.
    QImage RenderGrid();
    // Paints header and cells in content coordinates, through an
    // off-screen drawing over the target, and returns the size the grid
    // needs (the scroll size).
    QSize DrawGrid(QPainter& target, const QSize& client);
    // Drops the kept pictures of the cells: the next paint draws every
    // cell anew.
    void DropCellPictures() { m_cellPictures.Clear(); }
    void SetCellPicturesEnabled(bool enabled) { m_cellPictures.SetEnabled(enabled); }
    const CCellPictures& CellPictures() const { return m_cellPictures; }
    virtual void DrawHeader(QPainter& g, int cellWidth);
    virtual void BuildMonth();
    virtual void ClearCells();
    void EnsureDayVisible();
    // The vertical scroll position that shows the chosen day: 0, so the
    // first row shows whole under the band, unless the day would then be
    // out of view; then the current one when the day is in view there, else
    // the nearest that shows the day's cell whole.
    int ScrollForChosenDay() const;
    // The day number of the month cell under a window point, -1 when none.
    virtual int DayAtPoint(int x, int y) const;
    // The tooltip at a point of the client area: the whole figure that a
    // day cell shows in short form there; empty elsewhere.
    QString ToolTipAt(const QPoint& clientPoint) const;
    // The balance engine's end-of-calculation notice: asks for a repaint.
    virtual void OnCalcFinished();
    void RebuildFonts();

    // Printing: the print dialog (false when cancelled), the page in the
    // printer's device pixels, and the commands that start them.
    virtual bool OnPreparePrinting(QPrinter& printer);
    virtual void OnPrint(QPainter& painter, const QSize& pageSize);
    // False when the printer could not be printed on.
    bool PrintOn(QPrinter& printer);
    void OnFilePrint(bool withDialog = true);
    void OnFilePrintPreview();

    // Arms the automatic save timer (1000) when the settings ask for it.
    // The timer belongs to the user-interface services, which the
    // document's Options command also stops and arms; its tick comes back
    // as OnTimer(1000).
    virtual void StartAutoSaveTimer();
    const QTimer& FirstShowTimer() const { return m_firstShowTimer; }
    virtual void OnTimer(int id);

    // Input handlers; points in window coordinates.
    virtual void OnLButtonDown(const QPoint& point);
    virtual void OnMouseMove(const QPoint& point, Qt::KeyboardModifiers modifiers);
    void OnLButtonUp(const QPoint& point, Qt::KeyboardModifiers modifiers);
    virtual void OnLButtonDblClk(const QPoint& point);
    virtual void OnRButtonDown(const QPoint& point, const QPoint& globalPoint);
    // True when the key was one of the grid's.
    virtual bool OnKeyDown(int key);
    // False (and nothing done) with Shift or Ctrl held.
    bool OnMouseWheel(Qt::KeyboardModifiers modifiers);
    // True when the day's transactions reached the clipboard.
    bool OnEditCopy();
    void OnEditCut();
    void OnEditPaste();

    // Not owned; null gives back the program's chooser.
    void SetMenuChooser(CMenuChooser* pChooser);
    // Where the chosen commands go; without one they go to this view, then
    // the document.
    void SetCommandRouter(const CCommandRouter* pRouter) { m_pRouter = pRouter; }

    CCalendarSkin* GetSkin() const { return m_pSkin.get(); }
    const std::vector<CDayPlace>& GetCells() const { return m_cells; }
    const CGridLayout& GetLastLayout() const { return m_layout; }
    bool IsFirstPaintDone() const { return m_bFirstPaintDone; }
    // Runs once, just after the first paint has reached the screen and
    // before that paint's checks (which may open dialogs).
    void SetAfterFirstPaint(std::function<void()> handler) { m_afterFirstPaint = std::move(handler); }

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* pEvent) override;
    bool event(QEvent* pEvent) override;

private:
    QPoint ScrollOffset() const;
    // The grid at the scroll position on a painter of the client area;
    // ends the painter and sets the scroll sizes.
    void PaintClient(QPainter& target);
    // The document's current month as the grid shows it.
    CMonth* CurrentMonth() const;
    void SetScrollSizes(const QSize& content);
    void DrawDragLabel(QPainter& g);
    // The automatic checks of the first paint and the new project of an
    // empty month list run just after the paint, never inside it.
    void RunFirstPaintChecks();
    void StartNewProject();
    // What every change of a day's transactions ends with: the record kept,
    // the project saved, the balances from that day's month on computed
    // again and the panes updated.
    void CommonEnding(const CUndoRecord& record, const CSimpleDate& changed);
    // The balances after a change on two days, in either order.
    void RecalculateDays(const CSimpleDate& a, const CSimpleDate& b);
    // Kept and saved like every change; the cells draw it at once.
    void RecordCellChange(const CUndoRecord& record);
    // The edit runs behind the document's guard; after a database failure
    // the lists were loaded again and the cells are rebuilt.
    void RunEdit(const std::function<void()>& work);
    // False when nothing changed: a release where the press was, without Ctrl.
    bool DropDrag(const QPoint& content, bool copy);
    void ClearDrag();
    // Ends a drag whose button went up unseen, and its highlight.
    void EndUnheldDrag();
    // The cell of the held line's day and the line itself, found again;
    // null when the grid no longer shows that day or the day no longer
    // holds the line.
    CDayPlace* HeldCell();
    CTransaction* HeldLine();
    // Ends a drag whose line is gone; false then.
    bool KeepDragWhileLineLives();
    // The selected day's scroll that a press on a line put off.
    void ScrollAfterRelease();
    void RouteCommand(int id);
    // How a cell looks: its state (what a change of the selected day, a
    // press or the pointer over an icon alters), the figures and marks the
    // balance engine gives its day, and a digest of its lines and note.
    struct CCellLook
    {
        bool bSelected = false;
        std::optional<int> pressedId;
        quint8 nHover = 0;
        double dChange = 0.0;
        double dClosingBalance = 0.0;
        int nOverBudget = 0;
        int nHasOverrun = 0;
        size_t nContent = 0;
        bool operator==(const CCellLook&) const = default;
    };
    CCellLook LookOf(const CDayPlace& cell) const;
    // The pixels the cell's drawing decides, in content coordinates.
    static QRect DrawnExtent(const CDayPlace& cell);
    // Asks for a repaint of the cells whose look differs from the one on
    // the screen, and of the weekday band (its shaded column follows the
    // selected day) when band is set. Only for changes whose every effect
    // on a cell its look holds: another selected day, a pressed line, a
    // hovered icon, the engine's figures and marks, lines taken from or
    // placed on days; accounts, categories, filter and settings as the grid
    // last showed them.
    void UpdateChangedCells(bool band);
    // False when the cells were built for another month, or for days of a
    // month list since replaced.
    bool CellsShowCurrentMonth() const;
    // Builds the cells again when they no longer show the current month,
    // before a handler reads their days: those of a replaced month list are
    // freed.
    void RenewStaleCells();

    std::unique_ptr<CCalendarSkin> MakeSkin() const;

    std::unique_ptr<CCalendarSkin> m_pSkin;
    // What PrepareSkin read, until the first update takes it.
    std::unique_ptr<CCalendarSkin> m_pPreparedSkin;
    CUtilFuncs* m_pUtilFuncs = nullptr;
    // What the cells' pictures depend on beyond their own keys.
    QByteArray CellPictureContext(const QPainter& g) const;

    CCellPictures m_cellPictures;
    QPen m_thinPen;
    QPen m_thickPen;
    QBrush m_fillBrush;
    std::vector<CDayPlace> m_cells;
    CMonth* m_pBuiltMonth = nullptr;
    // The replacements of the month list the change record had counted when
    // the cells were built: a new list may hold its months and days at the
    // addresses of the old one.
    quint64 m_nBuiltGeneration = 0;
    // The line the mouse holds: its id and the date of the day it was
    // pressed on. An undo, a cut or a redo may take the line, or free its
    // day, while the button is down; the drag finds both again wherever it
    // reads them and ends when they are gone.
    struct CHeldLine
    {
        int nId = 0;
        qint32 nDate = 0;
    };
    std::optional<CHeldLine> m_held;
    bool m_bFirstPaintDone = false;
    std::function<void()> m_afterFirstPaint;
    bool m_bInPaint = false;
    bool m_bNewProjectPending = false;
    CGridLayout m_layout;
    // Set when a paint built the cells of another month, until the scroll
    // position has been chosen for it.
    bool m_bMonthShown = false;
    // The look each cell had when it was last painted on the screen, in
    // the order of m_cells; cleared when the cells are built again.
    std::vector<std::optional<CCellLook>> m_painted;
    // The part of the grid the paint under way renews, in content
    // coordinates; empty outside a paint of the window.
    QRegion m_paintRegion;
    QPoint m_lastMousePos;
    // The left press in window and content coordinates.
    QPoint m_pressPoint;
    QPoint m_pressContent;
    bool m_bScrollAfterRelease = false;
    Qt::KeyboardModifiers m_lastModifiers;
    QTimer m_firstShowTimer;
    CMenuChooser m_defaultChooser;
    CMenuChooser* m_pChooser = &m_defaultChooser;
    const CCommandRouter* m_pRouter = nullptr;
};
