#pragma once

#include "controls/CReportWindow.h"
#include "controls/CRichContent.h"

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QTextCharFormat>
#include <QTextEdit>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class CCompactReport;
class CReportPages;
class CSelectionCopy;
class QImage;
class QKeyEvent;
class QLabel;
class QPainter;
class QThread;
class QPaintDevice;
class QAbstractTextDocumentLayout;
class QTimer;
class QMimeData;
class QScrollBar;

// A range of positions: cpMin to cpMax, cpMax not included.
struct CHARRANGE
{
    long cpMin = 0;
    long cpMax = 0;
};

// One page to measure or print: the painter to draw with, the device the
// text is laid out for (the painter's device when null), the area of the
// page to fill in twips of that device, and the first position to put on it.
struct FORMATRANGE
{
    QPainter* hdc = nullptr;
    QPaintDevice* hdcTarget = nullptr;
    QRectF rc;
    QRectF rcPage;
    CHARRANGE chrg;
};

// The window in which reports are shown, searched, printed and saved: a
// read-only QTextEdit filled from RTF by our own reader and written back by
// our own writer. Every position is a QTextDocument cursor position, and
// every operation counts in them: a paragraph end, a picture and a table's
// cell boundary are one position each.
//
// While redraw is off (SetRedraw), a new content and the pictures to place
// in it are kept; turning redraw on builds them off the user-interface
// thread, the shown content staying until the new one replaces it
// (ContentReady). A long report thus never stops the window. Every content
// is built into a document of its own before it is shown, so no layout runs
// while it is built; a long one shows its first page (kFirstRows) as soon
// as that is built, and the whole then takes its place where the reader
// is. The viewer lays the shown content out a part at a time between the
// window's events (LaidOut).
//
// A content of many table parts is kept in a compact form and never made
// into one document: the text control shows a window of a few parts of it
// (CReportWindow). Positions, search, text ranges, selection, copying,
// saving and printing all count in the whole content; document() is then
// the window.
class CCvRichEditCtrl : public QTextEdit, private CReportWindow::CHost
{
    Q_OBJECT
public:
    // Mask and effect bits of SetDefaultCharFormat.
    static constexpr quint32 kCharBold = 0x1;
    static constexpr quint32 kCharItalic = 0x2;
    static constexpr quint32 kCharUnderline = 0x4;
    static constexpr quint32 kCharStrikeOut = 0x8;
    static constexpr quint32 kCharBackColor = 0x04000000;
    static constexpr quint32 kCharFace = 0x20000000;
    static constexpr quint32 kCharColor = 0x40000000;
    static constexpr quint32 kCharSize = 0x80000000;

    // The style bit that shows the control when it is created.
    static constexpr quint32 kWindowVisible = 0x10000000;

    explicit CCvRichEditCtrl(QWidget* parent = nullptr);
    ~CCvRichEditCtrl() override;

    // Places the control in its parent; id becomes its object name.
    virtual bool Create(quint32 style, const QRect& rect, QWidget* parent, int id);
    void SetOptions(quint16 operation, quint32 options);
    void LimitText(long count);
    void SetSel(long start, long end);
    void GetSel(CHARRANGE* range) const;
    // Replaces the whole content with the RTF text. flags and codePage are
    // kept as given; the text is already UTF-16, so no conversion applies.
    void SetRtfText(const QString& text, quint32 flags = 0, quint32 codePage = 1200);
    // Face and colours as given; height in twips. The format applies to text
    // whose RTF names no face, size or colour, from the next SetRtfText on.
    void SetDefaultCharFormat(quint32 mask, QRgb textColor, quint32 effects, const QString& faceName, long height,
                              QRgb backColor);
    void SetEventMask(quint32 mask);
    // The text from start to end, one character per position: paragraph
    // ends and table boundaries as "\n", pictures as U+FFFC. end -1 is the
    // end of the text.
    QString GetTextRange(long start, long end);
    void ShowScrollBars(bool show);
    long GetTextLength() const;
    // Lays the text out for the device with the line width in twips, as
    // printing will; null returns to the screen.
    void SetTargetDevice(QPaintDevice* device, long lineWidth);
    // Measures (render false) or prints (render true) the page that starts
    // at range->chrg.cpMin; returns the first position that did not fit, the
    // text length when all the rest fitted. Null releases the cached layout.
    long FormatRange(FORMATRANGE* range, bool render);
    // The first position of text in the whole content, searching downwards
    // from 0 (from the given position), case-insensitive; -1 when absent.
    long FindText(const QString& text) const;
    long FindText(const QString& text, long from) const;
    // Writes the content as RTF; 0 when written, -1 when the file could not
    // be written (an existing file is then left as it was).
    int SaveRtfToFile(const QString& path);
    // Writes the document as RTF, as SaveRtfToFile does; also -1 when the
    // cancel flag was set before the file was complete (the file is then
    // left as it was). Touches no window.
    static int SaveRtfToFile(const QTextDocument* doc, const QString& path, const std::atomic<bool>* pCancel);
    // Writes the whole report as RTF a run of its parts at a time, as
    // SaveRtfToFile does, telling the parts written of all of them after
    // each run; -1 also for a report that lacks some of its text (IsCut),
    // before anything is written.
    static int SaveRtfToFile(const CCompactReport& report, const QString& path, const std::atomic<bool>* pCancel,
                             const std::function<void(size_t partsDone, size_t parts)>& progress = {});
    // Puts a copy of the picture in place of the selection, its size in
    // layout pixels; the caller keeps its image.
    bool InsertPicture(const QImage& image);
    // Puts a copy of the picture in place of the first occurrence of the
    // text (of every occurrence, from the start on), case-insensitive; the
    // number of pictures placed. A null picture is refused and places none.
    // While redraw is off and a new content is kept, the placing is kept
    // with it and 1 comes back.
    int InsertPictureAtText(const QString& text, const QImage& image, bool every);

    // Makes a content off the window's thread; cancel is set once the
    // content is no longer wanted.
    using CContentSource = std::function<CRichContent(const std::atomic<bool>& cancel)>;
    // Replaces the whole content with what the source makes, off the
    // window's thread: the shown content stays until the new one's first
    // page is built. WaitForContent waits for the source too.
    void SetRtfSource(CContentSource source);
    // A source that hands its content on as it makes it (on the build's
    // thread): the first page shows as soon as its beginning is made, and a
    // long content's text is read into its parts piece by piece, never held
    // whole.
    using CStreamedSource = std::function<CRichContent(const std::atomic<bool>& cancel, const CRichStream& stream)>;
    // Makes the end of the content alone, in a moment, on whatever thread
    // calls it: its text begins as the content's does, then holds its last
    // table rows from one that begins a part of the whole (a multiple of
    // CCompactReport::RowsPerPart() rows into its table) and what follows
    // them, exactly as the whole ends; empty when the content has no such
    // end. Ctrl+End on a content being built shows that end at once, while
    // the source still makes the rest.
    using CEndSource = std::function<CRichContent(const std::atomic<bool>& cancel)>;
    void SetRtfStream(CStreamedSource source, CEndSource end = {});
    // Stops every build and waits for them to end: the data a source reads
    // may then go.
    void StopBuilds();

    // Makes a document of the whole content, as it is shown once built, on
    // whatever thread calls it: saving and printing use it off the window's
    // thread, also while the content is still being built. Null when
    // cancelled. Made once per call of WholeContent; the data its source
    // reads must stay until it has returned.
    using CDocumentMaker = std::function<std::unique_ptr<QTextDocument>(const std::atomic<bool>& cancel)>;
    CDocumentMaker WholeContent();
    // The whole content kept compact, on whatever thread calls it: saving
    // and printing write it a run of parts at a time, so that a report of
    // any length is written whole. The report shown through a window is
    // the one shown; any other is made from what makes the content (also
    // one still being built). Null when cancelled.
    using CReportMaker = std::function<std::shared_ptr<const CCompactReport>(const std::atomic<bool>& cancel)>;
    CReportMaker WholeReport();

    void SetRedraw(bool redraw);
    bool IsRedrawOn() const { return m_bRedraw; }
    // A kept content is being built.
    bool IsBuilding() const;
    // A copy is being built, or waits for the content being built: the
    // clipboard takes it once it is built, and the viewer says meanwhile
    // that it is copying.
    bool IsCopying() const;
    // A copy waits for the content being built (asked for on a page of it
    // beyond what the page holds): it goes with the content.
    bool IsCopyWaiting() const { return m_bCopyWanted; }
    // Ends the copy waiting for the content being built: the clipboard
    // keeps what it holds.
    void EndWaitingCopy();
    // Shows a content that is being built as soon as it is ready, waiting
    // for it here.
    void WaitForContent();
    // The shown content lacks some of its text: it passed the memory bound
    // of the viewer (which then says so at its end) or nested too deep.
    bool IsContentCut() const { return m_bContentCut; }
    // The rows of tables that a long content shows first, while the rest
    // of it is built.
    static constexpr size_t kFirstRows = 40;
    // The memory bound of the contents from the next one on (the text
    // builder's own by default).
    void SetMemoryBound(qint64 bound) { m_nMemoryBound = bound; }
    // The memory bound of a document of the whole of a content shown
    // through a window (the text builder's own by default); a test lowers
    // it to stand for a report longer than one document holds.
    void SetWholeBound(qint64 bound) { m_nWholeBound = bound; }

    // The reader sees the end of the content: the caret at its last
    // position and in view, laid out there. While a long content is still
    // being built, Ctrl+End shows its last parts as soon as they are read,
    // before the rest is measured; the caret and selection made there are
    // those of the whole once it is built.
    bool ShowsEnd() const;

    // The whole shown content is laid out: every part of it can be shown
    // at once. For a content shown through a window, the window is.
    bool IsLaidOut() const;

    // Waits until the documents let go of so far are freed and their
    // memory given back to the system.
    static void WaitForDiscards();

    // A content of more parts than this is shown through a window.
    static constexpr size_t kWindowParts = CReportWindow::kWindowParts;
    // The content is shown through a window of it.
    bool IsWindowed() const { return m_pWindow->IsActive(); }
    // The whole content shown (the document itself when it has no window;
    // else one made of the whole when first asked for, a costly thing for a
    // long report, which the viewer itself never asks for).
    const QTextDocument* Content() const;
    // The scroll bar that stands for the whole of a content shown through a
    // window: its thumb is where the view is in the whole, and moving it
    // shows that place. The text control's own scroll bar then covers only
    // the window and is hidden. It stands for the whole as well while the
    // first or last page of a long content being built is shown (its rows
    // known): moving it then moves the view within the page. Hidden while
    // neither is shown.
    QScrollBar* ReportScrollBar() const { return m_pWindow->Bar(); }

public slots:
    // Copies the selection: its text is built off the window's thread and
    // put on the clipboard once built. While a long content is still being
    // built, the copy waits for it, and the viewer says so.
    void copy();
    // Selects the whole content, the view staying where it is; while a
    // long content is still being built, the whole of it once built.
    void selectAll();

signals:
    // A content built off the user-interface thread is shown.
    void ContentReady();
    // The shown content is laid out to its end.
    void LaidOut();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Going to the end of a content not yet laid out (or not yet built)
    // waits for the layout the viewer takes through it, instead of laying
    // the whole rest out at once with the window stopped.
    void keyPressEvent(QKeyEvent* event) override;
    // A click without Shift begins a new selection; with Shift, and a drag,
    // take the caret to where the reader points, the anchor staying.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // The text control's menu, its Copy and Select All acting on the
    // viewer's selection.
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

public:
    QString m_strText; // the result of GetTextRange
    quint32 m_nTextFlags = 0;
    quint32 m_nCodePage = 1200;
    quint32 m_nEventMask = 0;
    quint32 m_nOptions = 0;
    long m_nTextLimit = 0;

private:
    struct CBuild;
    void PreparePrint(QPaintDevice* device, qreal widthPx);
    // What makes the content shown again (also once a picture was put in
    // by hand).
    CContentSource SourceOfContent() const;
    void ReleasePrint();
    // Stops a build that runs and forgets its result. A build that cannot
    // stop at once (its source is still making the content) ends on its
    // own thread; the window does not wait for it.
    void CancelBuild();
    // Lets go of the stopped builds that have ended.
    void ReapBuilds();
    void StartBuild();
    void StartBuild(CStreamedSource source, CEndSource end = {});
    // Shows the end of the content being built as soon as it is made: from
    // its end source, or from its parts once read.
    void StartEnd(const std::shared_ptr<CBuild>& build);
    void TakeBuild(const std::shared_ptr<CBuild>& build);
    void TakeFirstPage(const std::shared_ptr<CBuild>& build);
    void TakeLastPage(const std::shared_ptr<CBuild>& build);
    // The page holds the report's last parts, at their positions.
    static bool IsEndOf(const CCompactReport& report, const QTextDocument& page);
    // The first page shown again in place of the last one (Ctrl+Home); the
    // anchor stays when select and it lies on the first page.
    void BackToFirstPage(bool select);
    // The shown document is the first or last page of the content being
    // built.
    bool ShowsPage() const { return m_pBuild && (m_bShowsFirstPage || m_bShowsLastPage); }
    void StartLayout();
    void StopLayout();
    void LayOutSome();
    // Shows the document.
    void ShowDocument(QTextDocument* doc, bool cut);
    // The whole's bar for the page about to be shown, when it is a first
    // or last page of a content whose rows are known; else none.
    void ShowPageBar(const QTextDocument* page);
    // Shows a long report through a window at its beginning (at its end
    // when atEnd).
    void ShowReport(std::unique_ptr<CCompactReport> report, bool atEnd, QTextDocument* beginning = nullptr);
    // Lets go of a report shown through the window.
    void DropReport();
    // Shows the document in the text control, letting go of the one shown.
    void SetShown(QTextDocument* doc);

    bool m_bRedraw = true;
    bool m_bContentKept = false;
    // What makes the content shown (or being built) again; empty when a
    // picture was put in by hand (InsertPicture).
    CContentSource m_shownSource;
    QString m_keptText;
    std::vector<CRichPlacing> m_keptPlacings;
    std::shared_ptr<CBuild> m_pBuild;
    std::vector<std::shared_ptr<CBuild>> m_stopped;
    bool m_bContentCut = false;
    // The shown document is the first page of the content being built, or
    // its last parts (Ctrl+End), positions of the last page counting from
    // where those parts begin in the whole (known once it is measured).
    bool m_bShowsFirstPage = false;
    bool m_bShowsLastPage = false;
    // The first page while the last one is shown.
    std::unique_ptr<QTextDocument> m_pFirstPage;
    // The anchor lies on the content's beginning, at this position of the
    // whole, while its end is asked for or shown on a last page (-1: the
    // anchor is the shown document's own).
    long m_nHeadAnchor = -1;
    // The layout that the viewer takes through the shown content, and how
    // far it has come.
    QAbstractTextDocumentLayout* m_pLaidOut = nullptr;
    int m_nLaidOutTo = 0;
    // The end of the document asked for (Ctrl+End, with Shift selecting)
    // before the layout got there: the cursor goes there once it has.
    enum class EndWanted
    {
        None,
        Move,
        Select
    };
    EndWanted m_endWanted = EndWanted::None;
    // Ctrl+Home (with Shift, selecting) on a last page whose first page is
    // not kept, or whose anchor lies on it: the beginning is shown once the
    // whole is built.
    EndWanted m_homeWanted = EndWanted::None;
    void GoToEndIfWanted();
    QTimer* m_pLayoutTimer = nullptr;

    // The window over the whole of a long content.
    std::unique_ptr<CReportWindow> m_pWindow;
    // CReportWindow::CHost
    void ShowWindowDocument(QTextDocument* window) override;
    void RestartLayout() override;
    void SetBarRoom(Qt::ScrollBarPolicy own, int width) override;
    // While held, a change of the view's width does not lay the shown
    // document out again; ReleaseLayout does, once, when the width it was
    // laid out at is no longer the view's.
    void HoldLayout();
    void ReleaseLayout();
    int m_nLayoutHeld = 0;
    QSize m_laidOutSize;
    // The whole of a windowed content as one document, once asked for.
    mutable std::unique_ptr<QTextDocument> m_pWholeMade;
    // The selection runs from the anchor to the caret, position by position
    // (whole positions for a windowed content). The text control's own
    // cursor is the caret alone: a selection of its own from one table into
    // another would take those tables whole, and a table's parts are tables
    // of their own. The viewer shows the selection itself.
    void GetSelection(long* pAnchor, long* pPosition) const;
    // For a content shown whole: selects, the caret at the position.
    void SetSelection(long anchor, long position);
    // Takes the text control's moves of its cursor into the selection.
    void FollowCaret();
    // The caret to where the reader points, the anchor staying.
    void TakeCaret(const QPoint& at);
    // Collapses the text control's own selection (a word picked) to its
    // caret, the viewer's selection staying.
    void CollapseCaret();
    // Shows the selection (the part of it in the window).
    void ShowSelection();
    void SelectionChanged() override;
    void SetNewSelection(bool fresh);
    long m_nSelAnchor = 0;
    long m_nSelPosition = 0;
    bool m_bNewSelection = false;
    bool m_bSettingCaret = false;
    bool m_bDragging = false;
    // Asked for while a long content's first page is shown: the whole
    // selected, the selection copied, once the content is built.
    bool m_bAllWanted = false;
    bool m_bCopyWanted = false;
    // The clipboard as it was when the copy waiting for the whole was asked
    // for: the copy gives up once it changed.
    quint64 m_nCopyStamp = 0;
    // Copies the selection, the clipboard as it was when asked (stamp).
    void CopySelection(quint64 stamp);
    // The selection lies on the page shown (the first or last page of a
    // content being built), in text the whole holds there too: it is
    // copied from the page at once.
    bool SelectionOnPage() const;
    // Keys pressed after Ctrl+End before the end is shown act on the end:
    // they wait here in order until it is, then go to the viewer.
    std::vector<std::unique_ptr<QKeyEvent>> m_queuedKeys;
    bool m_bReplayingKeys = false;
    void ReplayKeys();
    // The copies being built; each holds what it reads, so a copy goes on
    // after the viewer has gone.
    std::vector<std::shared_ptr<CSelectionCopy>> m_copies;
    void ReapCopies();
    // Says that a copy is being built, or waits for the content.
    QLabel* m_pNotice = nullptr;
    void UpdateNotice();
    qint64 m_nMemoryBound;
    qint64 m_nWholeBound;

    QTextCharFormat m_defaultFormat;
    QPaintDevice* m_targetDevice = nullptr;
    long m_targetWidth = 0;
    // The copy of the content laid out for printing, cut into pages, a run
    // of its parts at a time.
    std::unique_ptr<CReportPages> m_pPrint;
};
