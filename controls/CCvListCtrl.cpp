/*
 * Draws a flat report list on top of QTreeWidget, taking colours, fonts and images from a style
 * record that each row owns. The inserting and updating methods write the text into the tree item
 * and the style into the record; at paint time the delegate asks the list for the cell's look and
 * places box, image and text. The measuring methods run the same placement code, so their widths
 * agree with what is drawn. Cells of figures columns also pass through a cache of fitted texts.
 * Selection colours depend on the focus and are refreshed at the start of each paint.
 */
#include "controls/CCvListCtrl.h"

#include "controls/CTextFit.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <optional>

namespace {

// Selection colours while the list does not have the focus.
constexpr COLORREF kInactiveSelBack = RGB(217, 227, 245);
constexpr COLORREF kInactiveSelText = RGB(0, 0, 0);
constexpr int kImageSize = 16;

int CheckIndex(const QVariant& state)
{
    // No check box counts as unchecked, so giving a new row its box is no change.
    return state.isValid() && state.value<Qt::CheckState>() == Qt::Checked ? 1 : 0;
}

} // namespace

// A row of the list, owning its style record.
class CCvListItem : public QTreeWidgetItem
{
public:
    explicit CCvListItem(std::unique_ptr<CCvListItemData> pData)
        : m_pData(std::move(pData))
    {
    }

    CCvListItemData* Data() const { return m_pData.get(); }

    // A user's click on the box and a call of SetCheck both end up here, so the list hears of
    // either in one place. Writing the state the item already has reports nothing, and an item not
    // yet inserted finds no list to tell.
    void setData(int column, int role, const QVariant& value) override
    {
        if (role != Qt::CheckStateRole || column != 0)
            return QTreeWidgetItem::setData(column, role, value);
        const int before = CheckIndex(data(0, Qt::CheckStateRole));
        // The new state is stored before the list is told, so a receiver of ListCheckChanged that
        // calls GetCheck reads the new value.
        QTreeWidgetItem::setData(column, role, value);
        if (CheckIndex(data(0, Qt::CheckStateRole)) != before)
            if (auto* pList = qobject_cast<CCvListCtrl*>(treeWidget()))
                pList->OnCheckChanged(this);
    }

private:
    std::unique_ptr<CCvListItemData> m_pData;
};

// Draws every cell in the colours and font its records give.
class CCvListDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* pPainter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto* pList = qobject_cast<const CCvListCtrl*>(option.widget);
        if (!pList)
            return QStyledItemDelegate::paint(pPainter, option, index);
        const int row = index.row();
        const int col = index.column();
        const CCvListCtrl::CCellLook look = pList->CellLook(row, col);

        pPainter->save();
        pPainter->fillRect(option.rect, look.back);
        const CCellParts parts = Layout(option, index, pList);

        if (parts.check.isValid()) {
            QStyleOptionViewItem check = option;
            initStyleOption(&check, index);
            check.rect = parts.check;
            // The flags are rebuilt from GetCheck so that exactly one of On and Off is set; a
            // partly checked box draws as unchecked.
            check.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange);
            check.state |= pList->GetCheck(row) == 1 ? QStyle::State_On : QStyle::State_Off;
            pList->style()->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, pPainter, pList);
        }

        if (parts.icon.isValid()) {
            // The image stands on the row's own background, not the cell's, so the selection
            // colour does not show behind it.
            pPainter->fillRect(parts.icon, look.rowBack);
            const CCvListItemData* pRow = pList->GetRowData(row);
            // An image number below zero or past the end of the image list leaves only the filled
            // square; the text still starts after it, in line with the other rows.
            if (pRow && pRow->nImage >= 0 && size_t(pRow->nImage) < pList->Images().size())
                pPainter->drawPixmap(parts.icon, pList->Images()[size_t(pRow->nImage)]);
        }

        const QFont font = pList->TextFont(row, col);
        const QString text = index.data(Qt::DisplayRole).toString();
        CLineTextCache& texts = pList->TextCache();
        const int flags = pList->ColumnAlignment(col) | Qt::AlignVCenter;
        pPainter->setPen(look.text);
        if (pList->IsFiguresColumn(col)) {
            // The reference points into the list's cache, so it has to be used up before another
            // figure is fitted.
            const CTextFit::CFitted& fitted = pList->FittedFigure(font, text, parts.text.width());
            pPainter->setFont(fitted.font);
            texts.Draw(*pPainter, parts.text, flags, fitted.text);
        } else {
            pPainter->setFont(font);
            texts.DrawElided(*pPainter, font, parts.text, flags, text);
        }
        pPainter->restore();
    }

    // Where a cell's check box, small image and text go within its
    // rectangle; a part the cell lacks is an invalid rectangle.
    struct CCellParts
    {
        QRect check;
        QRect icon;
        QRect text;
    };
    // Places the parts from left to right, with x as the next free position. In a cell starting at
    // 0 with an image and no check box, the image covers 2 to 17 and the text starts at 20.
    // Painting and CellTextRect both call this, so a change of spacing here reaches the measured
    // widths too.
    CCellParts Layout(const QStyleOptionViewItem& option, const QModelIndex& index, const CCvListCtrl* pList) const
    {
        CCellParts parts;
        int x = option.rect.left() + 2;
        if (index.column() == 0 && index.data(Qt::CheckStateRole).isValid()) {
            // The box sits centred in the left of the cell, at a size the
            // style gives for the screen: the same place in every cell of a
            // size, found once.
            const qreal ratio = pList->devicePixelRatioF();
            // One place is remembered, and it is found again when the cell size, the layout
            // direction or the screen's pixel ratio differs. The member is mutable because
            // painting is const.
            if (!m_checkPlace || m_checkPlace->cell != option.rect.size() ||
                m_checkPlace->direction != option.direction || m_checkPlace->ratio != ratio) {
                QStyleOptionViewItem check = option;
                initStyleOption(&check, index);
                const QRect place =
                    pList->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &check, pList);
                // Kept relative to the cell's corner, so that the same place can be moved to any
                // other cell of that size.
                m_checkPlace = CCheckPlace{option.rect.size(), option.direction, ratio,
                                           place.translated(-option.rect.topLeft())};
            }
            parts.check = m_checkPlace->place.translated(option.rect.topLeft());
            x = parts.check.right() + 4;
        }
        // A cell narrower than the image gets none, and its text then starts where the image would
        // have been.
        if (index.column() == 0 && !pList->Images().empty() && option.rect.width() >= kImageSize) {
            parts.icon = QRect(x, option.rect.top() + (option.rect.height() - kImageSize) / 2, kImageSize, kImageSize);
            x = parts.icon.right() + 3;
        }
        // The text stops two pixels short of the right edge. In a cell 100 wide starting at 0,
        // without box or image, x is 2 and the width is 99 - 2 - 2 + 1 = 96. A very narrow cell
        // gives an invalid rectangle.
        parts.text = QRect(x, option.rect.top(), option.rect.right() - 2 - x + 1, option.rect.height());
        return parts;
    }

    // A figure shown in short form shows whole in its tooltip; a cell
    // that has a tooltip of its own keeps it.
    bool helpEvent(QHelpEvent* pEvent, QAbstractItemView* pView, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        const auto* pList = qobject_cast<const CCvListCtrl*>(pView);
        if (pEvent->type() == QEvent::ToolTip && pList && index.isValid() && pList->IsFiguresColumn(index.column()) &&
            index.data(Qt::ToolTipRole).toString().isEmpty()) {
            // FigureTip is empty when the figure is drawn whole, and the event then goes on to the
            // base class.
            const QString whole = pList->FigureTip(index.row(), index.column());
            if (!whole.isEmpty()) {
                QToolTip::showText(pEvent->globalPos(), whole, pView->viewport());
                return true;
            }
        }
        return QStyledItemDelegate::helpEvent(pEvent, pView, option, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Rows are high enough for the small images, with a pixel above and below.
        const auto* pList = qobject_cast<const CCvListCtrl*>(option.widget);
        if (pList && !pList->Images().empty())
            size.setHeight(qMax(size.height(), kImageSize + 2));
        return size;
    }

private:
    struct CCheckPlace
    {
        QSize cell;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        qreal ratio = 1.0;
        // From the cell's top left.
        QRect place;
    };
    mutable std::optional<CCheckPlace> m_checkPlace;
};

// The style's focus frame would tint the focused row; the list outlines it
// with a dotted line over its own colours instead.
class CCvListStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* pOption, QPainter* pPainter,
                       const QWidget* pWidget) const override
    {
        if (element != PE_FrameFocusRect)
            return QProxyStyle::drawPrimitive(element, pOption, pPainter, pWidget);
        const auto* pList = qobject_cast<const CCvListCtrl*>(pWidget);
        pPainter->save();
        QPen pen(pList ? ToQColor(pList->m_crSelText) : pOption->palette.color(QPalette::Text));
        pen.setStyle(Qt::DotLine);
        pPainter->setPen(pen);
        pPainter->setBrush(Qt::NoBrush);
        // An outline drawn with a one-pixel pen extends a pixel beyond the rectangle's width and
        // height, so it is shrunk to stay inside the row.
        pPainter->drawRect(pOption->rect.adjusted(0, 0, -1, -1));
        pPainter->restore();
    }
};

CCvListCtrl::CCvListCtrl(QWidget* pParent)
    : QTreeWidget(pParent)
{
    auto* pStyle = new CCvListStyle;
    // setStyle does not take ownership of a style, so the list becomes its parent and deletes it.
    pStyle->setParent(this);
    setStyle(pStyle);
    setRootIsDecorated(false);
    setIndentation(0);
    setItemsExpandable(false);
    // The view measures one row and uses that height for all of them, which is also why
    // FirstRowHeight can speak for any row.
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    // A new tree widget has one column; dropping it makes the first InsertColumn return 0.
    setColumnCount(0);
    setItemDelegate(new CCvListDelegate(this));
    // What the rows leave uncovered is white.
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::white);
    setPalette(pal);
    header()->setSectionsClickable(true);
    header()->setStretchLastSection(false);
    connect(header(), &QHeaderView::sectionClicked, this, &CCvListCtrl::OnHeaderClicked);
    UpdateSelectionColours();
}

CCvListCtrl::~CCvListCtrl() = default;

// Returns the index the column really got, which is the old column count whatever nCol says. A
// negative width leaves the header's default width.
int CCvListCtrl::InsertColumn(int nCol, const QString& heading, int nFormat, int nWidth)
{
    // Columns are added at the end, which is how every list of the system fills them.
    (void)nCol;
    const int index = columnCount();
    setColumnCount(index + 1);
    headerItem()->setText(index, heading);
    // Format 1 is right, 2 is centred and any other value is left. The delegate reads the
    // alignment back through ColumnAlignment, since it draws the text itself.
    const int alignment = nFormat == 1 ? int(Qt::AlignRight) : nFormat == 2 ? int(Qt::AlignHCenter) : int(Qt::AlignLeft);
    m_alignments.resize(size_t(index) + 1, int(Qt::AlignLeft));
    m_alignments[size_t(index)] = alignment;
    headerItem()->setTextAlignment(index, Qt::Alignment(alignment) | Qt::AlignVCenter);
    if (nWidth >= 0)
        setColumnWidth(index, nWidth);
    return index;
}

// Qt searches the column of the current index, so with a hidden column there, or no current index,
// typing would be matched against text the user can't see. The current index is first moved to the
// first shown column of the same row, or of row 0 if there is none.
void CCvListCtrl::keyboardSearch(const QString& search)
{
    int shown = 0;
    while (shown < columnCount() && isColumnHidden(shown))
        ++shown;
    const QModelIndex current = currentIndex();
    if (shown < columnCount() && (!current.isValid() || isColumnHidden(current.column()))) {
        const QModelIndex start = current.isValid() ? current.siblingAtColumn(shown) : model()->index(0, shown);
        // NoUpdate moves the current index without touching the selection.
        if (start.isValid())
            selectionModel()->setCurrentIndex(start, QItemSelectionModel::NoUpdate);
    }
    QTreeWidget::keyboardSearch(search);
}

// Makes the same choices as the delegate does when painting, against the cell's present text
// rectangle, so the answer changes with the column width.
QFont CCvListCtrl::DrawnFont(int nRow, int nCol) const
{
    const QFont font = TextFont(nRow, nCol);
    if (!IsFiguresColumn(nCol))
        return font;
    return FittedFigure(font, GetItemText(nRow, nCol), TextRect(nRow, nCol).width()).font;
}

QString CCvListCtrl::DrawnText(int nRow, int nCol) const
{
    const QString text = GetItemText(nRow, nCol);
    if (!IsFiguresColumn(nCol))
        return text;
    return FittedFigure(TextFont(nRow, nCol), text, TextRect(nRow, nCol).width()).text;
}

QString CCvListCtrl::FigureTip(int nRow, int nCol) const
{
    if (!IsFiguresColumn(nCol))
        return QString();
    const QString text = GetItemText(nRow, nCol);
    return FittedFigure(TextFont(nRow, nCol), text, TextRect(nRow, nCol).width()).bShortened ? text : QString();
}

// Fits a figure into a width, or returns the earlier result for the same input. Everything the
// result depends on is part of the key, so a new font, width, least size or screen resolution
// simply misses the cache and nothing has to be invalidated. The returned reference lives in the
// cache: copy what you need before calling again.
const CTextFit::CFitted& CCvListCtrl::FittedFigure(const QFont& font, const QString& text, int width) const
{
    // The font's key names its family, size, weight and style; the least
    // readable size follows the program's general font.
    if (m_strFontKey.isEmpty() || !(font == m_keyedFont)) {
        m_keyedFont = font;
        m_strFontKey = font.key();
    }
    CFitKey key{text, m_strFontKey, width, CTextFit::LeastPointSize(), logicalDpiY()};
    if (const auto found = m_fits.constFind(key); found != m_fits.constEnd())
        return *found;
    // A list shows a few hundred figures at most: a bound that only a long
    // life of changing figures reaches.
    constexpr qsizetype kMostKept = 4096;
    // At the bound the whole cache is emptied, and the figures are fitted again as they are asked
    // for.
    if (m_fits.size() >= kMostKept)
        m_fits.clear();
    return *m_fits.insert(std::move(key), CTextFit::FitFigure(font, text, width));
}

void CCvListCtrl::SetFiguresColumn(int nCol, bool bFigures)
{
    if (bFigures)
        m_figureColumns.insert(nCol);
    else
        m_figureColumns.erase(nCol);
    viewport()->update();
}

int CCvListCtrl::ColumnAlignment(int nCol) const
{
    return nCol >= 0 && size_t(nCol) < m_alignments.size() ? m_alignments[size_t(nCol)] : int(Qt::AlignLeft);
}

QString CCvListCtrl::GetItemText(int nRow, int nCol) const
{
    const QTreeWidgetItem* pItem = topLevelItem(nRow);
    return pItem ? pItem->text(nCol) : QString();
}

void CCvListCtrl::SetImageList(const std::vector<QPixmap>& images)
{
    m_images = images;
    // Row heights follow the images.
    scheduleDelayedItemsLayout();
    viewport()->update();
}

// Null for a row that does not exist or an item that is not a CCvListItem. The record belongs to
// the item, so the pointer ends with the row.
CCvListItemData* CCvListCtrl::GetRowData(int nRow) const
{
    const auto* pItem = dynamic_cast<const CCvListItem*>(topLevelItem(nRow));
    return pItem ? pItem->Data() : nullptr;
}

// Returns the row actually used, or -1 for a negative nRow. A row past the end is appended: with 3
// rows, nRow 10 becomes 3. Rows from that position on move down by one.
int CCvListCtrl::InsertItemEx(int nRow, const QString& text, int nImage, COLORREF crText, COLORREF crBack,
                              bool bBold, bool bStrikeOut)
{
    if (nRow < 0)
        return -1;
    nRow = qMin(nRow, topLevelItemCount());
    auto pData = std::make_unique<CCvListItemData>();
    pData->nRow = nRow;
    pData->crText = crText;
    pData->crBack = crBack;
    // A crBack of 0 means no background of its own, and the row then takes the alternating
    // colours.
    pData->bHasBack = crBack != 0;
    pData->bBold = bBold;
    pData->bStrikeOut = bStrikeOut;
    pData->nImage = nImage;
    pData->strText = text;

    auto* pItem = new CCvListItem(std::move(pData));
    pItem->setText(0, text);
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (m_bCheckBoxes) {
        flags |= Qt::ItemIsUserCheckable;
        // The box is given before the item joins the list, so no check change is reported for it.
        pItem->setCheckState(0, Qt::Unchecked);
    }
    pItem->setFlags(flags);
    // The tree takes ownership of the item and, through it, of the style record.
    insertTopLevelItem(nRow, pItem);
    return nRow;
}

// Each call appends one style record, and the record at position n - 1 is read as that of column
// n. The columns of a row therefore have to be added once each and in order, starting at 1;
// UpdateItemText is the way to change one later.
void CCvListCtrl::AddSubItemText(int nRow, int nCol, const QString& text, COLORREF crText, bool bBold,
                                 bool bStrikeOut)
{
    QTreeWidgetItem* pItem = topLevelItem(nRow);
    CCvListItemData* pRow = GetRowData(nRow);
    if (!pItem || !pRow || nCol < 1)
        return;
    pItem->setText(nCol, text);
    CCvListItemData cell;
    cell.nRow = nRow;
    cell.crText = crText;
    // The cell copies the row's background now, because CellLook asks the cell's own record
    // whether it has one.
    cell.crBack = pRow->crBack;
    cell.bHasBack = pRow->bHasBack;
    cell.bBold = bBold;
    cell.bStrikeOut = bStrikeOut;
    cell.strText = text;
    pRow->cells.push_back(std::move(cell));
}

// Changes text, text colour and font flags but keeps the background. For column 0 the record is
// the row's own, so its bold and strike-out flags change the font of the whole row.
void CCvListCtrl::UpdateItemText(int nRow, int nCol, const QString& text, COLORREF crText, bool bBold,
                                 bool bStrikeOut)
{
    QTreeWidgetItem* pItem = topLevelItem(nRow);
    CCvListItemData* pRow = GetRowData(nRow);
    if (!pItem || !pRow || nCol < 0)
        return;
    pItem->setText(nCol, text);
    CCvListItemData* pRecord = pRow;
    if (nCol > 0) {
        if (size_t(nCol - 1) >= pRow->cells.size())
            return; // the text changes, no style
        // Column 3, for example, uses the record at position 2, as column 0 has none in this list.
        pRecord = &*std::next(pRow->cells.begin(), nCol - 1);
    }
    pRecord->crText = crText;
    pRecord->bBold = bBold;
    pRecord->bStrikeOut = bStrikeOut;
    pRecord->strText = text;
}

// nIndex counts the cells after the first column: 0 is column 1. Column 0 can't be reached here.
void CCvListCtrl::SetSubItemColor(COLORREF crText, int nRow, int nIndex)
{
    CCvListItemData* pRow = GetRowData(nRow);
    if (!pRow || nIndex < 0 || size_t(nIndex) >= pRow->cells.size())
        return;
    std::next(pRow->cells.begin(), nIndex)->crText = crText;
    viewport()->repaint();
}

void CCvListCtrl::RemoveItem(int nRow)
{
    if (nRow < 0 || nRow >= topLevelItemCount())
        return;
    // Removing the current row must not select its neighbour: the list only
    // selects what the user or the owner selects.
    if (currentIndex().row() == nRow)
        selectionModel()->clearCurrentIndex();
    // Taking the item out hands its ownership to the caller, so it is deleted here together with
    // its style record.
    delete takeTopLevelItem(nRow);
}

void CCvListCtrl::RemoveAllItems()
{
    clear();
}

// Gives boxes to the rows already present and, through m_bCheckBoxes, to those inserted later.
// Rows that have a check state keep it.
void CCvListCtrl::EnableCheckBoxes()
{
    m_bCheckBoxes = true;
    setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int row = 0; row < topLevelItemCount(); ++row) {
        QTreeWidgetItem* pItem = topLevelItem(row);
        pItem->setFlags(pItem->flags() | Qt::ItemIsUserCheckable);
        if (!pItem->data(0, Qt::CheckStateRole).isValid())
            pItem->setCheckState(0, Qt::Unchecked);
    }
}

void CCvListCtrl::SetCheck(int nRow, bool bChecked)
{
    if (QTreeWidgetItem* pItem = topLevelItem(nRow))
        pItem->setCheckState(0, bChecked ? Qt::Checked : Qt::Unchecked);
}

// Gives 1 for checked, 0 for unchecked or partly checked, and -1 when the row does not exist or
// has no box.
int CCvListCtrl::GetCheck(int nRow) const
{
    const QTreeWidgetItem* pItem = topLevelItem(nRow);
    if (!pItem)
        return -1;
    const QVariant state = pItem->data(0, Qt::CheckStateRole);
    return state.isValid() ? CheckIndex(state) : -1;
}

void CCvListCtrl::OnCheckChanged(QTreeWidgetItem* pItem)
{
    const int row = indexOfTopLevelItem(pItem);
    if (row >= 0)
        emit ListCheckChanged(row);
}

// Works on any item view through its selection model and leaves the current index where it is. A
// row outside the model changes nothing.
void CCvListCtrl::SelectRow(QAbstractItemView* pList, int nRow)
{
    if (!pList || !pList->model() || !pList->selectionModel())
        return;
    const QModelIndex index = pList->model()->index(nRow, 0);
    if (!index.isValid())
        return;
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::Select | QItemSelectionModel::Rows;
    // The selection model does not enforce the view's single-selection mode, so the old selection
    // has to be cleared here. In other modes the row is added to what is selected.
    if (pList->selectionMode() == QAbstractItemView::SingleSelection)
        flags |= QItemSelectionModel::Clear;
    pList->selectionModel()->select(index, flags);
}

bool CCvListCtrl::IsRowSelected(const QAbstractItemView* pList, int nRow)
{
    return pList && pList->selectionModel() && nRow >= 0 && pList->selectionModel()->isRowSelected(nRow, QModelIndex());
}

// With several rows selected this is the topmost one; -1 means none.
int CCvListCtrl::GetSelectedRow() const
{
    for (int row = 0; row < topLevelItemCount(); ++row)
        if (IsRowSelected(this, row))
            return row;
    return -1;
}

// The items move together with their style records, but row numbers obtained before the sort no
// longer name the same rows. Items compare by their text, so "10" comes before "9" in ascending
// order.
void CCvListCtrl::SortByColumn(int nCol, bool bAscending)
{
    m_nSortColumn = nCol;
    m_bSortAscending = bAscending;
    sortItems(nCol, bAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// Three clicks on one column give ascending, descending, ascending when another column was sorted
// before; moving to a different column starts with ascending again.
void CCvListCtrl::OnHeaderClicked(int nCol)
{
    if (!m_bSortEnabled)
        return;
    // A second click on the same column reverses the order.
    SortByColumn(nCol, nCol != m_nSortColumn || !m_bSortAscending);
}

void CCvListCtrl::UpdateSelectionColours()
{
    if (hasFocus()) {
        m_crSelBack = ToColorRef(palette().color(QPalette::Active, QPalette::Highlight));
        m_crSelText = ToColorRef(palette().color(QPalette::Active, QPalette::HighlightedText));
    } else {
        m_crSelBack = kInactiveSelBack;
        m_crSelText = kInactiveSelText;
    }
}

// Settles a cell's colours in rising priority: the alternating row colour, then the selection,
// then a background of the cell's own. A cell with its own background thus looks the same whether
// or not its row is selected. A column without a style record uses the row's.
CCvListCtrl::CCellLook CCvListCtrl::CellLook(int nRow, int nCol) const
{
    CCellLook look;
    const QColor alternating = ToQColor(nRow % 2 ? m_crOddRow : m_crEvenRow);
    const CCvListItemData* pRow = GetRowData(nRow);
    if (!pRow) {
        look.back = look.rowBack = alternating;
        look.text = Qt::black;
        return look;
    }
    const CCvListItemData* pCell = pRow;
    if (nCol > 0 && size_t(nCol - 1) < pRow->cells.size())
        pCell = &*std::next(pRow->cells.begin(), nCol - 1);

    const bool selected = !m_bNoHighlight && IsRowSelected(this, nRow);
    if (selected) {
        look.back = ToQColor(m_crSelBack);
        look.text = ToQColor(m_crSelText);
    } else {
        look.back = alternating;
        look.text = ToQColor(pCell->crText);
    }
    if (pCell->bHasBack) {
        look.back = ToQColor(pCell->crBack);
        look.text = ToQColor(pCell->crText);
    }
    look.rowBack = pRow->bHasBack ? ToQColor(pRow->crBack) : alternating;
    // The row's flags decide the font of every cell.
    look.bBold = pRow->bBold;
    look.bStrikeOut = pRow->bStrikeOut;
    return look;
}

// Starts from the list's font and applies only the row's flags, so painting and measuring get the
// same font.
QFont CCvListCtrl::TextFont(int nRow, int nCol) const
{
    QFont cellFont = font();
    const CCellLook look = CellLook(nRow, nCol);
    cellFont.setBold(look.bBold);
    cellFont.setStrikeOut(look.bStrikeOut);
    return cellFont;
}

// Gives the text's place in a cell of any rectangle, not just the one on screen. The result is an
// empty rectangle when the row or column does not exist or another delegate has been installed.
QRect CCvListCtrl::CellTextRect(int nRow, int nCol, const QRect& cell) const
{
    const QTreeWidgetItem* pItem = topLevelItem(nRow);
    const auto* pDelegate = dynamic_cast<const CCvListDelegate*>(itemDelegate());
    if (!pItem || !pDelegate || nCol < 0 || nCol >= columnCount())
        return QRect();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = cell;
    return pDelegate->Layout(option, indexFromItem(pItem, nCol), this).text;
}

QRect CCvListCtrl::TextRect(int nRow, int nCol) const
{
    const QTreeWidgetItem* pItem = topLevelItem(nRow);
    if (!pItem)
        return QRect();
    return CellTextRect(nRow, nCol, visualRect(indexFromItem(pItem, nCol)));
}

int CCvListCtrl::WidthToShowText(int nRow, int nCol) const
{
    return WidthToShowText(nRow, nCol, FirstRowHeight());
}

// An empty list has a size hint of -1; the lower bound of 1 keeps the measuring rectangle valid.
int CCvListCtrl::FirstRowHeight() const
{
    return std::max(1, sizeHintForRow(0));
}

// Lays the cell out far wider than needed and takes what the text does not get as the fixed part.
// Without box or image the text gets 9996 of 10000, so 4 are fixed; an advance of 53.2 rounds up
// to 54 and the result is 58.
int CCvListCtrl::WidthToShowText(int nRow, int nCol, int rowHeight) const
{
    // The parts before the text keep their place from the cell's left edge
    // whatever its width.
    const int wide = 10000;
    const QRect text = CellTextRect(nRow, nCol, QRect(0, 0, wide, rowHeight));
    // No text rectangle means there is no such cell, and 0 is returned as its width.
    if (!text.isValid())
        return 0;
    // Eliding compares the text's unrounded width: a rounded-down advance
    // would leave the column a fraction short and the text cut.
    const qreal advance = QFontMetricsF(TextFont(nRow, nCol)).horizontalAdvance(GetItemText(nRow, nCol));
    return wide - text.width() + int(std::ceil(advance));
}

void CCvListCtrl::paintEvent(QPaintEvent* pEvent)
{
    // This has to come before the rows are drawn: the delegate and the focus outline read the
    // colours it sets.
    UpdateSelectionColours();
    QTreeWidget::paintEvent(pEvent);
}
