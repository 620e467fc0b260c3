#pragma once

#include <QObject>
#include <QRect>
#include <QTextCursor>

#include <memory>
#include <vector>

class CCompactReport;
struct CRichPlacing;
class QFont;
class QKeyEvent;
class QScrollBar;
class QTextDocument;
class QTextEdit;

// The window over the whole of a long report. The whole is kept in a
// compact form (CCompactReport), never as one document: the text control
// shows a window of a few of its parts (tables of a few rows each), made
// where the reader is, and the window moves along as he scrolls, pages or
// jumps. Each position of the window plus an offset is one of the whole.
//
// The selection is kept in positions of the whole, wherever the window is,
// and runs from the anchor to the caret: the text control's own cursor is
// the caret alone, at the window's edge when the caret is outside it. A scroll bar of its own stands for the whole
// report, the text control's covering only the window.
class CReportWindow : public QObject
{
public:
    // What the window needs of the control that shows it.
    class CHost
    {
    public:
        virtual ~CHost() = default;
        // Shows the document in the text control in place of the one shown
        // (which the host lets go of), and lays it out between the window's
        // events.
        virtual void ShowWindowDocument(QTextDocument* window) = 0;
        // Lays the shown document out again from its start, between events.
        virtual void RestartLayout() = 0;
        // Sets the text control's own vertical scroll bar as asked and leaves
        // room right of the text for the whole's, both at once.
        virtual void SetBarRoom(Qt::ScrollBarPolicy own, int width) = 0;
        // The selection or the window changed: the part of the selection in
        // the window is to be shown again (LocalSelection).
        virtual void SelectionChanged() {}
    };

    // A content of more parts than this is shown through a window.
    static constexpr size_t kWindowParts = 6;

    CReportWindow(QTextEdit& edit, CHost& host);
    ~CReportWindow() override;
    CReportWindow(const CReportWindow&) = delete;
    CReportWindow& operator=(const CReportWindow&) = delete;

    // A report of more parts than this is shown through a window; a shorter
    // one as one document.
    static bool IsLong(const CCompactReport& report);
    // Takes the report over and shows its beginning (its end when atEnd),
    // the window of that place made already when given (MakeBeginning,
    // MakeEnd; it may be the document shown). The whole shown before goes.
    void Take(std::unique_ptr<CCompactReport> report, bool atEnd, QTextDocument* made = nullptr);
    // The window that shows the report's beginning, and the one that shows
    // its end, made on whatever thread calls it; the end's also before the
    // report is measured (an end made alone never is), its pictures of one
    // occurrence then where the window first has their text.
    static QTextDocument* MakeBeginning(const CCompactReport& report);
    static QTextDocument* MakeEnd(const CCompactReport& report);
    // Puts the report in place of the one shown (the same report with more
    // pictures): the window is made again where it was.
    void Replace(std::unique_ptr<CCompactReport> report);
    // Puts a picture in place of the text (of its first occurrence, or of
    // every one) in the report shown; the window is made again where it was.
    void AddPicture(const CRichPlacing& placing);
    // Lets go of the whole, once the text control shows another document.
    void Drop();
    // A whole is shown through the window.
    bool IsActive() const { return m_pReport != nullptr; }
    const CCompactReport* Report() const { return m_pReport.get(); }
    // The report shown, kept for as long as the caller holds it (saving and
    // printing read it off the window's thread).
    std::shared_ptr<const CCompactReport> SharedReport() const { return m_pReport; }
    // The window is the last one of the whole.
    bool IsAtEnd() const;
    // The document is a window's: small, freed at once.
    static bool IsWindowDocument(const QTextDocument* doc);

    // The selection, in positions of the whole.
    long Anchor() const { return m_nAnchor; }
    long Position() const { return m_nPosition; }
    // Where the selection begins and ends: from the anchor to the caret,
    // whatever tables lie between.
    void SelectionRange(long* pStart, long* pEnd) const;
    // The part of the selection that lies in the window, in its positions.
    void LocalSelection(int* pFrom, int* pTo) const;
    // The caret to a position of the window, the anchor staying.
    void MoveCaret(int local);
    // Selects, moving the window to the position when it is outside.
    void Select(long anchor, long position);
    // Selects everything, the view staying where it is.
    void SelectAll();
    // The position lies outside the window.
    bool IsOutside(long position) const;
    // Before a key moves the cursor: the window goes back to a cursor it
    // moved away from, so the key moves it from where it is.
    void BeforeKey(const QKeyEvent* event);
    // While set, the reader's move of the cursor begins a new selection (a
    // key or click without Shift).
    void SetNewSelection(bool fresh) { m_bNewSelection = fresh; }
    // Shows the last parts (Ctrl+End); the cursor goes there once they are
    // laid out (PlaceAtEnd).
    void ShowEnd();
    // With select, the anchor stays (at anchor instead, when that is given).
    void PlaceAtEnd(bool select, long anchor = -1);
    // The window is laid out: its parts' heights are known.
    void LaidOut();

    // A page of a long report still being made is shown in place of a
    // window of the whole (its first or its last rows; the rest is not
    // there yet): the whole's bar stands for the whole all the same, from
    // the rows the whole holds before and after the page, each as tall as
    // the page's own, so that the thumb is where the page lies in it.
    // Moving the thumb moves the view within the page. Ends with EndPage,
    // or once a whole is taken.
    void ShowPage(size_t rowsBefore, size_t rowsAfter, size_t pageRows);
    void EndPage();
    void SetDefaultFont(const QFont& font);

    // The scroll bar of the whole, shown while a whole is, unless the bars
    // are off; moving it shows that place.
    QScrollBar* Bar() const { return m_pBar; }
    void SetBarsShown(bool shown);
    void Resized();

protected:
    // Follows the thumb of the whole's bar to the bottom of its track.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    size_t Parts() const { return m_cuts.size() - 1; }
    // The part holding a position of the whole.
    size_t PartOf(long position) const;
    long ToGlobal(int local) const;
    int ToLocal(long global) const;
    // Shows the window of parts that has the given one after `before`
    // others, keeping the selection (by its positions in the whole) and,
    // when keepView, the text at the top of the view where it is.
    void MoveWindow(size_t part, bool keepView, size_t before = kWindowParts / 2);
    // Shows the parts [first, last); their window made already when given.
    void SetWindow(size_t first, size_t last, QTextDocument* made = nullptr);
    // Moves the window down in place, when it shares parts with the one
    // asked for; false when it could not (a new window is then made).
    bool SlideWindow(size_t first, size_t last);
    // The report changed where the window is: the parts are taken again and
    // the window made again there.
    void Retake();
    // The selection into the window, the window staying where it is.
    void ApplySelection(long anchor, long position);
    // Takes the reader's moves of the window's cursor into the whole's
    // selection; an anchor outside the window stays while the selection
    // goes on, also when the window's own selection is empty at its edge.
    void FollowCursor();
    void OnScrolled();
    void FollowView();

    double PartHeight(size_t part) const;
    double HeightBefore(size_t part) const;
    // The top of a part of the window in the window's layout, laying it
    // out that far.
    double WindowTop(size_t part) const;
    void MeasureWindow();
    void UpdateBar();
    void SyncBar();
    // SyncBar while a page is shown.
    void SyncPageBar();
    // The height of the shown document laid out so far.
    double LaidOutHeight() const;
    // The height of a row of the page shown: measured once it is laid out,
    // guessed until then.
    double PageRowHeight() const;
    void OnBarMoved(int value);
    void ShowWanted();
    // A part of the whole's bar (a QStyle::SubControl), as drawn now.
    QRect BarPart(int part) const;

    QTextEdit& m_edit;
    CHost& m_host;

    // The whole and the positions in it where a window may begin (0, then
    // the start of every part); the last one is its length.
    std::shared_ptr<CCompactReport> m_pReport;
    std::vector<long> m_cuts;
    // The window shows the parts [m_nWinFirst, m_nWinLast); a position of
    // the window plus m_nOffset is one of the whole.
    size_t m_nWinFirst = 0;
    size_t m_nWinLast = 0;
    long m_nOffset = 0;
    long m_nAnchor = 0;
    long m_nPosition = 0;
    bool m_bNewSelection = false;
    // The window changes the text control's document, cursor or view: its
    // signals are not the reader's.
    bool m_bMoving = false;
    bool m_bMovePending = false;

    // The height of each part in pixels: measured once a window holding it
    // has been laid out, until then estimated from the parts measured so
    // far (-1).
    QScrollBar* m_pBar = nullptr;
    bool m_bBarShown = true;
    std::vector<int> m_partHeights;
    double m_fMeanHeight = 0;
    // The place asked for through the bar while it is being shown: the
    // part, how far into it (0 to 1), or the very end.
    long m_nWantPart = -1;
    double m_fWantInto = 0;
    bool m_bWantEnd = false;
    // The thumb was taken to the bottom of its track and is held there:
    // the end stays shown, however the bar's length changes meanwhile.
    bool m_bHeldAtEnd = false;
    // How far above the thumb's bottom the reader took it; -1 when he
    // pressed elsewhere on the bar.
    int m_nGrabBelow = -1;

    // A page is shown (ShowPage): the rows of the whole before and after
    // it, its own, and their height once measured (0 before).
    bool m_bPage = false;
    size_t m_nPageBefore = 0;
    size_t m_nPageAfter = 0;
    size_t m_nPageRows = 0;
    double m_fPageRowHeight = 0;
};
