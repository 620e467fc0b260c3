#pragma once

#include "controls/CCvSplitter.h"
#include "controls/CCvToolBar.h"
#include "platform/CCommandTarget.h"

#include <QMainWindow>
#include <QStringList>

#include <array>
#include <functional>

class CCommandActions;
class CDocumentBase;
class CViewBase;
class QLabel;
class QStatusBar;
class QTimer;

// The program's main window: the menu, tool bar 128, the hidden status bar
// and three nested splitters holding the six panes. It restores the widths
// and heights of the splitters from the remembered values when it creates
// the panes and stores them, with the window's size, position and maximised
// state, when its window is destroyed.
class CMainFrame : public QMainWindow, public CCommandTarget
{
public:
    // The panes in the order they are created and attached to the document.
    enum EPane
    {
        PanelTopView,
        MainView,
        CalendarView,
        PanelAccounts,
        ChartView,
        SummaryView,
        PaneCount
    };

    // The document is not owned; null makes a frame without a document.
    explicit CMainFrame(CDocumentBase* pDocument, QWidget* pParent = nullptr);
    ~CMainFrame() override;

    // The frame's own creation (tool bar, status bar) and its client (the
    // splitters and panes). Each returns false when the frame cannot go on.
    bool OnCreate();
    bool OnCreateClient();
    // Rebuilds the menu bar from menu 128 of the language in use.
    virtual void ReloadMenu();
    // Sets the tooltips and status texts of the commands from the string
    // table in use.
    void ReloadCommandTexts();
    // Stores the layout once; later calls do nothing.
    bool DestroyWindow();
    // Gives the window this outer rectangle, its frame included. A window
    // system frames a window only once it is shown, so the frame's size is
    // not known before: the rectangle is kept until it is and then taken
    // again, so that the window's outer rectangle, not its inner one, is the
    // one remembered at the last close. The rectangle is moved, and cut
    // where it is larger, onto the free area of the screen it lies on.
    void PlaceFrame(const QRect& frame);
    // The rectangle moved, and cut where it is larger, so that all of it
    // lies within the free area (the screen less its panels) of the screen
    // it lies on.
    static QRect WithinWorkArea(const QRect& frame);

    // Where the File menu takes the recent files from.
    void SetRecentFilesSource(std::function<QStringList()> source) { m_recentFiles = std::move(source); }
    // Runs when the user closes the window, before the layout is stored.
    void SetCloseHandler(std::function<void()> handler) { m_onClose = std::move(handler); }

    // "<document> - <program>", or the program's name alone.
    void ShowTitle(const QString& documentTitle);

    CCommandActions& Actions() { return *m_pActions; }
    QWidget* GetPane(EPane pane) const { return m_panes[pane]; }
    CViewBase* GetView(EPane pane) const;
    CCvSplitter* GetSplitter() const { return m_pSplitter; }
    CCvSplitter* GetLeftSplitter() const { return m_pLeftSplitter; }
    // The least outer size in which the calendar and the accounts keep
    // their rows, the chart and the day summary their least heights, and
    // one column of the month shows: a remembered window size below it is
    // not taken again.
    QSize LeastSize() const;
    // The left column's row heights for a column of the given height: the
    // wanted heights of the calendar, the accounts and the chart, the day
    // summary the rest, at least summaryLeast (its date and five figures).
    // Where the column is shorter than that (a small screen), the chart
    // gives up height first down to chartLeast (its title and a plot that
    // shows bars), then the accounts list, which scrolls, and the calendar
    // last, so the day's date stays in view. Then the day summary takes
    // up to summaryWanted (its day's lines) from the chart above
    // chartLeast and from the accounts list above accountsLeast, which
    // scrolls for the rest.
    static QList<int> FitRowHeights(const QList<int>& wanted, int columnHeight, int handleWidth, int summaryLeast = 25,
                                    int chartLeast = 25, int summaryWanted = 0, int accountsLeast = 25);
    // The chart's least height: its title and a plot with room for bars.
    int ChartLeastHeight() const;
    // The column's rows at the heights wanted, fitted to its height.
    void FitRows();
    // The height the day summary asked for to show its day's lines.
    int SummaryWantedHeight() const { return m_nSummaryWanted; }
    // The height the day summary needs to show a day's date, its line and
    // its five figures whole.
    int SummaryLeastHeight() const;
    CCvSplitter* GetRightSplitter() const { return m_pRightSplitter; }
    CCvToolBar* GetToolBar() const { return m_pToolBar; }
    QStatusBar* GetStatusBar() const { return m_pStatusBar; }

    // The layout's remembered values.
    static int ReadLayoutValue(const char* name);
    static void WriteLayoutValue(const char* name, int value);

protected:
    // The outer rectangle the window system reports for the window, frame
    // included. Before a window manager has framed the window it may
    // report a frame that is not the window's yet (a frame one pixel
    // square); PlaceFrame takes margins only from a frame that holds the
    // window.
    virtual QRect ReportedFrame() const { return frameGeometry(); }
    void closeEvent(QCloseEvent* pEvent) override;
    // The splitters take their stored sizes once the window has its size.
    void showEvent(QShowEvent* pEvent) override;
    // The window system reports the frame it added by moving or resizing
    // the window.
    void moveEvent(QMoveEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    // One line per pane: the real view takes its placeholder's place here.
    void CreatePanes();
    template <class TPane>
    QWidget* AddPane(QSplitter* pSplitter, EPane pane, const char* name);
    void CreateToolBar();
    void CreateStatusBar();
    void MapFrameCommands();
    void ActivateNextPane(int step);
    void ApplySplitterSizes();
    // The outer rectangle PlaceFrame was given, once the window has a
    // frame whose size is known and is not maximised.
    void TakePendingFrame();
    // The outer rectangle of the window in its normal (not maximised)
    // state.
    QRect NormalFrame() const;
    // The frame the window system drew around the window's inner
    // rectangle, or none while the frame it reports cannot be the
    // window's: a margin below 0, or margins that leave the given outer
    // size no room.
    QMargins FrameMargins(const QSize& outer) const;

    CDocumentBase* m_pDocument;
    CCommandActions* m_pActions;
    CCvSplitter* m_pSplitter = nullptr;
    CCvSplitter* m_pLeftSplitter = nullptr;
    CCvSplitter* m_pRightSplitter = nullptr;
    QStatusBar* m_pStatusBar = nullptr;
    CCvToolBar* m_pToolBar = nullptr;
    std::array<QWidget*, PaneCount> m_panes{};
    bool m_bDestroyed = false;
    bool m_bSizesApplied = false;
    int m_nSummaryWanted = 0;
    // The outer rectangle still to take; null once taken.
    QRect m_pendingFrame;
    // A window manager may frame the window without moving or resizing it
    // as Qt sees it: until the frame is known the window looks for it a
    // while after it is shown.
    QTimer* m_pFrameWatch = nullptr;
    int m_nFrameLooks = 0;
    // The left column's width as the person left it (or remembered), and
    // the width it holds now: at least as wide as its panes' texts need in
    // the language and font in use. The figures shown play no part (a
    // figure too wide is drawn smaller), so an edit does not move the grid
    // sideways and another project opens with the same column.
    int m_nLeftWidth = 0;
    int m_nLeftHeld = 0;
    // Gives the left column the width its panes need, at least the held one.
    void HoldLeftWidth();
    QList<int> m_rowHeights;
    std::function<QStringList()> m_recentFiles;
    std::function<void()> m_onClose;
};
