#pragma once

#include "controls/CLineTextCache.h"
#include "controls/CTextFit.h"
#include "controls/ControlColors.h"

#include <QHash>
#include <QPixmap>
#include <QString>
#include <QTreeWidget>

#include <list>
#include <set>
#include <vector>

// The style of one row (held by the row) or of one further cell of a row
// (held by value in the row's record, one per column from column 1 on).
struct CCvListItemData
{
    // The index the row was inserted at; not updated afterwards.
    int nRow = 0;
    COLORREF crText = 0;
    // Row records only, in the order the cells were added.
    std::list<CCvListItemData> cells;
    COLORREF crBack = 0;
    // Set when a non-zero background was given: black cannot be a background.
    bool bHasBack = false;
    bool bBold = false;
    bool bStrikeOut = false;
    // Index into the list's small images, -1 for none; row records only.
    int nImage = -1;
    QString strText;
};

// The report-style list of the whole system: a style record per row and per
// cell, rows in two alternating colours, its own selection colours, and check
// boxes that tell the owner of every change through ListCheckChanged. Every
// row is inserted through InsertItemEx; the list owns the records.
class CCvListCtrl : public QTreeWidget
{
    Q_OBJECT
public:
    explicit CCvListCtrl(QWidget* pParent = nullptr);
    ~CCvListCtrl() override;

    // Format 0 left, 1 right, 2 centre. Gives the column's index.
    int InsertColumn(int nCol, const QString& heading, int nFormat = 0, int nWidth = -1);
    int GetItemCount() const { return topLevelItemCount(); }
    QString GetItemText(int nRow, int nCol) const;
    // Small images drawn 16 by 16 in column 0; an empty list means none.
    void SetImageList(const std::vector<QPixmap>& images);

    // Inserts a row at nRow (0 to the row count; larger appends) with its
    // record; background 0 means none. Gives the row's index, -1 when refused.
    int InsertItemEx(int nRow, const QString& text, int nImage = -1, COLORREF crText = 0, COLORREF crBack = 0,
                     bool bBold = false, bool bStrikeOut = false);
    // Sets the cell's text and appends its record; call for columns 1, 2, 3, ... in order.
    void AddSubItemText(int nRow, int nCol, const QString& text, COLORREF crText = 0, bool bBold = false,
                        bool bStrikeOut = false);
    // Sets the cell's text and updates its record when it has one.
    void UpdateItemText(int nRow, int nCol, const QString& text, COLORREF crText = 0, bool bBold = false,
                        bool bStrikeOut = false);
    // Text colour of the nIndex-th cell record (0 is column 1); repaints at once.
    void SetSubItemColor(COLORREF crText, int nRow, int nIndex);
    void RemoveItem(int nRow);
    void RemoveAllItems();

    // Check boxes and full-row selection.
    void EnableCheckBoxes();
    void SetCheck(int nRow, bool bChecked);
    // 1 checked, 0 unchecked, -1 when the row has no check box.
    int GetCheck(int nRow) const;

    // Puts the row into the selected state without moving the focus or
    // scrolling; works on any item view.
    static void SelectRow(QAbstractItemView* pList, int nRow);
    static bool IsRowSelected(const QAbstractItemView* pList, int nRow);
    // The first selected row, -1 when none.
    int GetSelectedRow() const;

    void SortByColumn(int nCol, bool bAscending);

    // The row's record, null for a row that does not exist.
    CCvListItemData* GetRowData(int nRow) const;

    // The colours of one cell as it is drawn now (see the delegate).
    struct CCellLook
    {
        QColor back;
        QColor text;
        // The row's background without selection, for the image's cell.
        QColor rowBack;
        bool bBold = false;
        bool bStrikeOut = false;
    };
    CCellLook CellLook(int nRow, int nCol) const;
    // The font of a cell's text and the rectangle it is drawn in, beside
    // the check box and the image, as the list lies now; a longer text is
    // cut with an ellipsis.
    QFont TextFont(int nRow, int nCol) const;
    QRect TextRect(int nRow, int nCol) const;
    // The column width in which the cell's text shows whole.
    int WidthToShowText(int nRow, int nCol) const;
    // The same with the height of the list's first row given: a caller
    // that measures many cells finds it once.
    int WidthToShowText(int nRow, int nCol, int rowHeight) const;
    int FirstRowHeight() const;
    int ColumnAlignment(int nCol) const;
    const std::vector<QPixmap>& Images() const { return m_images; }
    // A column of figures: a text too wide for its cell is drawn whole in a
    // smaller font rather than cut (a cut balance reads as another number).
    void SetFiguresColumn(int nCol, bool bFigures = true);
    bool IsFiguresColumn(int nCol) const { return m_figureColumns.count(nCol) > 0; }
    // The font the cell's text is drawn in: TextFont, or for a figure too
    // wide for its cell a smaller size of it in which it shows whole, never
    // below the least readable size.
    QFont DrawnFont(int nRow, int nCol) const;
    // The text the cell shows: a figure too wide for it at the least
    // readable size shows in short form (1.2M)...
    QString DrawnText(int nRow, int nCol) const;
    // ...and whole in its tooltip; empty for any other cell.
    QString FigureTip(int nRow, int nCol) const;
    // How a figure shows in a cell of that width: fitting it lays its text
    // out at several sizes, and every paint of a list of balances asked
    // again for every cell. The answers are kept for the font, the width,
    // the least readable size and the screen's resolution they were found
    // with.
    const CTextFit::CFitted& FittedFigure(const QFont& font, const QString& text, int width) const;
    // The cells' texts as laid out and elided at the last paints: a list of
    // balances repaints every row after each edit, and most of its texts
    // (the names, the figures that did not change) are those of the paint
    // before.
    CLineTextCache& TextCache() const { return m_textCache; }

    int m_nSortColumn = -1;
    bool m_bSortAscending = true;
    bool m_bSortEnabled = false;
    COLORREF m_crSelBack = 0;
    COLORREF m_crSelText = 0;
    COLORREF m_crOddRow = RGB(255, 255, 255);
    COLORREF m_crEvenRow = RGB(232, 246, 253);
    // When true, rows are never drawn in the selection colours.
    bool m_bNoHighlight = false;

    // Letters typed search the first column shown, not a hidden column of
    // ids.
    void keyboardSearch(const QString& search) override;

signals:
    // Sent synchronously for every change of a row's check box, by a click
    // or by SetCheck; filling a list sends none.
    void ListCheckChanged(int nRow);

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    friend class CCvListItem;
    std::set<int> m_figureColumns;
    void OnCheckChanged(QTreeWidgetItem* pItem);
    void OnHeaderClicked(int nCol);
    void UpdateSelectionColours();
    QRect CellTextRect(int nRow, int nCol, const QRect& cell) const;

    std::vector<int> m_alignments;
    std::vector<QPixmap> m_images;
    bool m_bCheckBoxes = false;
    struct CFitKey
    {
        QString text;
        QString font;
        int width = 0;
        double least = 0;
        int dpi = 0;
        bool operator==(const CFitKey&) const = default;
        friend size_t qHash(const CFitKey& key, size_t seed = 0)
        {
            return qHashMulti(seed, key.text, key.font, key.width, key.least, key.dpi);
        }
    };
    mutable QHash<CFitKey, CTextFit::CFitted> m_fits;
    // The key of the font last asked for: every figure of a paint asks
    // with the same font, and a key is a text made anew each time.
    mutable QFont m_keyedFont;
    mutable QString m_strFontKey;
    // A few screens of cells.
    mutable CLineTextCache m_textCache{1000};
};
