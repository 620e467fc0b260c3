#pragma once

#include "app/CPaneLook.h"
#include "controls/CKeptAdvance.h"
#include "controls/CLineTextCache.h"
#include "platform/CViewBase.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QImage>

#include <memory>
#include <utility>
#include <vector>

class CDay;
class CTovrinDoc;
class CTransaction;
class CUtilFuncs;

// The day summary at the bottom of the left column: the selected day's date,
// one line per transaction with its name and amount and a mark when it is
// checked, then the day's five totals. Transactions of accounts the account
// filter hides are drawn in grey. A click in the mark column switches a
// transaction's checked flag. The pane scrolls over exactly what it drew.
class CSummaryView : public QAbstractScrollArea, public CViewBase
{
public:
    static constexpr int kTitleText = 138;
    static constexpr int kNoTransactionsText = 157;
    static constexpr int kCheckMark = 209;
    static constexpr int kFirstRowTop = 43;
    static constexpr int kRowHeight = 15;
    static constexpr int kScrollWidth = 150;

    explicit CSummaryView(QWidget* pParent = nullptr);
    ~CSummaryView() override;

    void OnInitialUpdate() override;
    void OnUpdate(CViewBase* pSender, long hint, void* pObject) override;

    // A name longer than 20 characters shows its first 18 and an ellipsis.
    static QString ShortName(const QString& name);
    // The height the content needs for a day of that many transactions.
    static int ContentHeight(int transactions);
    // The scroll size the last paint set.
    QSize ContentSize() const { return m_contentSize; }
    QPoint ScrollPosition() const;
    // Paints the pane as it shows now (content and title band).
    void Draw(QPainter& painter);
    // A click at a point of the viewport.
    void Click(const QPoint& viewportPoint);
    // The tooltip at a point of the viewport: the whole figure of an
    // amount shown short; empty elsewhere.
    QString ToolTipAt(const QPoint& viewportPoint) const;

    // A line of a label at the left and an amount at the right, as drawn:
    // the texts shown, their rectangles and the amount's font. The amount
    // shows whole, in a smaller font where the line is too narrow for it,
    // or in short form below the least readable size, with the whole in
    // its tooltip; a label that would run into it is cut with an ellipsis.
    struct CLine
    {
        QString label;
        QRectF labelRect;
        QString amount;
        QRectF amountRect;
        QFont amountFont;
        // The whole amount where the line shows it short; else empty.
        QString amountTip;
    };
    // The five totals of the shown day in viewport coordinates; none
    // without a day. They stand under the day's lines, and at the foot of
    // the pane when the lines are more than the pane shows: the lines then
    // scroll above them, so the five figures always show.
    std::vector<CLine> TotalLines() const;
    // The top of the totals in the viewport.
    double TotalsTop() const;
    // A label and its amount laid out on one line from left to right. The
    // label shows whole while it takes no more than half of the line, or no
    // more than the line less a gap and leastAmount; beyond that it gives
    // way. The amount takes the rest, in a smaller font where it must.
    // With texts, the widths of texts in font come from there.
    static CLine LayLine(const QString& label, const QString& amount, const QFont& font, double left, double top,
                         double right, double leastAmount = 0, CLineTextCache* pTexts = nullptr);
    // Off, the pane measures and lays out its texts anew at every paint, as
    // without kept texts; for comparing the two.
    void SetKeptTexts(bool kept);
    // A transaction's amount as its line shows it.
    QString TransactionAmount(const CTransaction& transaction) const;
    // As wide as the title, the totals' labels with an amount of hundreds
    // and the settings' decimals need, in the language and font in use:
    // never the figures of the day shown, so the column does not move on
    // an edit.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    bool viewportEvent(QEvent* pEvent) override;

private:
    CTovrinDoc* GetDocument() const;
    void CreateFonts();
    // The width of the figure the least width leaves beside each total.
    double ReferenceAmountWidth() const;
    // Where the amounts of the lines and of the totals end.
    double AmountsRight() const;
    bool IsShown(const CTransaction& transaction) const;
    void DrawSummary(QPainter& painter, QRectF r);
    void DrawTitle(QPainter& painter);
    void DrawTotals(QPainter& painter);
    void SetContentSize(const QSize& size);
    // The kept texts for the lines or the totals, null when they are off.
    CLineTextCache* KeptTexts(CLineTextCache& texts) const;
    void DrawText(QPainter& painter, const QRectF& rect, int flags, const QString& text);
    // The totals' labels and amounts, whole.
    std::vector<std::pair<QString, QString>> TotalTexts() const;
    // Tells the column the pane lies in when the width it needs changed.
    void NoteNeededWidth();
    // Asks the column for the height of the day's lines (a few of them at
    // most: more scroll) when their count changed.
    void NoteNeededHeight(int lines);

    std::unique_ptr<CUtilFuncs> m_pUtilFuncs;
    CPaneLook m_look;
    QFont m_dateFont;
    QFont m_rowFont;
    QFont m_totalsFont;
    QFont m_titleFont;
    QImage m_checkMark;
    QSize m_contentSize{100, 100};
    int m_nNeededWidth = 0;
    int m_nAskedLines = -1;
    // The day's lines and totals change with every edit, their texts far
    // less: their widths and layouts are kept between paints. A cache's
    // widths are those of one font, so the lines and the totals keep
    // theirs apart.
    mutable CLineTextCache m_rowTexts;
    mutable CLineTextCache m_totalTexts;
    bool m_bKeptTexts = true;
    // The title's width, of the least size (the totals' labels and the
    // reference amount are the totals' font's, kept with the totals' texts).
    CKeptAdvance<QFontMetricsF> m_titleWidth;
};
