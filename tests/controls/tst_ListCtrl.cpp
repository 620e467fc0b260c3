/*
 * Checks CCvListCtrl through a real window: its row colours, check reports, text styles, sorting,
 * selection and the fitting of text to cells. CListWindow builds the list beside a line edit, so a
 * test can move the focus away from the list. Tests fill the list, show the window and then
 * compare grabbed pixels or the list's own answers with expected values. The window must be active
 * before focus is tested, and a grab of the viewport is what brings the drawn state up to date.
 */
#include "controls/CCvListCtrl.h"
#include "controls/CTextFit.h"

#include "ControlTestTools.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

// Qt Test passes column values through QVariant, so a COLORREF column needs its type declared.
Q_DECLARE_METATYPE(COLORREF)

// The report list: row colours, selection colours by focus, check boxes that
// report every change but filling, style records and sorting.
class tst_ListCtrl : public QObject
{
    Q_OBJECT
private slots:
    void rowsAreDrawnInTheirColours_data();
    void rowsAreDrawnInTheirColours();
    void removingARowShiftsTheColoursBelow();
    void theRowImageKeepsTheRowBackground();
    void checkBoxChangesAreReported_data();
    void checkBoxChangesAreReported();
    void aListWithoutCheckBoxesHasNoCheckState();
    void updatingTextKeepsOrChangesTheStyle_data();
    void updatingTextKeepsOrChangesTheStyle();
    void headerClicksSortOnlyWhenEnabled_data();
    void headerClicksSortOnlyWhenEnabled();
    void selectingARowLeavesTheCurrentRow();
    void aColumnAsWideAsItsTextNeedsShowsItWhole_data();
    void aColumnAsWideAsItsTextNeedsShowsItWhole();
    void aFigureShowsAsItFitsTheCellAfterEachChange();
};

namespace {

const COLORREF kOwnBack = RGB(255, 200, 0);

// A window with a list of two columns and an edit that can take the focus.
struct CListWindow
{
    // The window owns both controls, because adding them to its layout makes them its children.
    // The raw pointers hold as long as this struct does.
    QWidget window;
    CCvListCtrl* pList = nullptr;
    QLineEdit* pEdit = nullptr;

    // Only row 1 can get a background of its own; 0 leaves it with the alternating colour. The
    // texts are as short as "i" and "1" so that they stay clear of the pixel CellColour reads.
    explicit CListWindow(int rows, COLORREF backOfRow1 = 0)
    {
        auto* pLayout = new QVBoxLayout(&window);
        pList = new CCvListCtrl;
        pEdit = new QLineEdit;
        pLayout->addWidget(pList);
        pLayout->addWidget(pEdit);
        pList->InsertColumn(0, QStringLiteral("Name"), 0, 120);
        pList->InsertColumn(1, QStringLiteral("Amount"), 1, 120);
        for (int row = 0; row < rows; ++row) {
            pList->InsertItemEx(row, QStringLiteral("i"), -1, 0, row == 1 ? backOfRow1 : 0);
            pList->AddSubItemText(row, 1, QStringLiteral("1"), 0, false, false);
        }
        window.resize(300, 260);
    }

    // Qt gives keyboard focus only within the active window, so tests check this result before
    // they rely on focus. It is false if the window does not become active in time.
    bool Show()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window);
    }

    // The colour in the middle of a cell, left of any right-aligned text.
    QColor CellColour(int row, int col)
    {
        // visualRect gives viewport coordinates, so the viewport is grabbed and not the whole
        // list, whose header and frame would shift the positions.
        const QImage image = pList->viewport()->grab().toImage();
        const QRect cell = pList->visualRect(pList->model()->index(row, col));
        return PixelAt(image, cell.left() + 30, cell.center().y());
    }
};

} // namespace

void tst_ListCtrl::rowsAreDrawnInTheirColours_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<COLORREF>("back");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("focus");
    QTest::addColumn<bool>("noHighlight");
    QTest::addColumn<QColor>("expected");
    const QColor even(232, 246, 253);
    const QColor odd(255, 255, 255);
    const QColor inactive(217, 227, 245);
    const QColor highlight; // the palette's, filled in by the test
    const QColor own(255, 200, 0);
    QTest::newRow("row 0") << 0 << COLORREF(0) << false << false << false << even;
    QTest::newRow("row 1") << 1 << COLORREF(0) << false << false << false << odd;
    QTest::newRow("row 2") << 2 << COLORREF(0) << false << false << false << even;
    QTest::newRow("selected with focus") << 1 << COLORREF(0) << true << true << false << highlight;
    QTest::newRow("selected without focus") << 1 << COLORREF(0) << true << false << false << inactive;
    QTest::newRow("selected, no highlight") << 1 << COLORREF(0) << true << true << true << odd;
    // A row's own background wins over the selection colour, with or without focus, so all three
    // of these rows expect the same colour.
    QTest::newRow("own background") << 1 << kOwnBack << false << false << false << own;
    QTest::newRow("own background selected with focus") << 1 << kOwnBack << true << true << false << own;
    QTest::newRow("own background selected without focus") << 1 << kOwnBack << true << false << false << own;
}

void tst_ListCtrl::rowsAreDrawnInTheirColours()
{
    QFETCH(int, row);
    QFETCH(COLORREF, back);
    QFETCH(bool, selected);
    QFETCH(bool, focus);
    QFETCH(bool, noHighlight);
    QFETCH(QColor, expected);

    CListWindow w(3, back);
    w.pList->m_bNoHighlight = noHighlight;
    QVERIFY(w.Show());
    if (focus)
        w.pList->setFocus();
    else
        w.pEdit->setFocus();
    // The focus change may take some turns of the event loop, so the test waits for it; the
    // selection colour depends on it.
    QTRY_COMPARE(w.pList->hasFocus(), focus);
    if (selected)
        CCvListCtrl::SelectRow(w.pList, row);
    // An invalid QColor in the data stands for the highlight colour, which depends on the palette
    // in use and is read only here.
    if (!expected.isValid())
        expected = w.pList->palette().color(QPalette::Active, QPalette::Highlight);

    QCOMPARE(w.CellColour(row, 0), expected);
    QCOMPARE(w.CellColour(row, 1), expected);
}

void tst_ListCtrl::removingARowShiftsTheColoursBelow()
{
    CListWindow w(3);
    QVERIFY(w.Show());
    // The new text marks row 1, so the test can tell that this row moved up to 0 and took the even
    // colour. The row below goes from 2 to 1 and turns white: colours follow the present position,
    // not the row.
    w.pList->UpdateItemText(1, 0, QStringLiteral("second"));
    w.pList->RemoveItem(0);
    QCOMPARE(w.pList->GetItemCount(), 2);
    QCOMPARE(w.pList->GetItemText(0, 0), QStringLiteral("second"));
    QCOMPARE(w.CellColour(0, 1), QColor(232, 246, 253));
    QCOMPARE(w.CellColour(1, 1), QColor(255, 255, 255));
}

void tst_ListCtrl::theRowImageKeepsTheRowBackground()
{
    CListWindow w(0);
    QPixmap red(16, 16);
    red.fill(Qt::red);
    w.pList->SetImageList({red});
    w.pList->InsertItemEx(0, QStringLiteral("with"), 0);
    w.pList->InsertItemEx(1, QStringLiteral("without"), -1);
    QVERIFY(w.Show());
    w.pList->setFocus();
    QTRY_VERIFY(w.pList->hasFocus());
    // The focus frame of the current row stays off the row under test.
    w.pList->setCurrentItem(w.pList->topLevelItem(1));
    CCvListCtrl::SelectRow(w.pList, 1);

    const QImage image = w.pList->viewport()->grab().toImage();
    const QRect first = w.pList->visualRect(w.pList->model()->index(0, 0));
    const QRect second = w.pList->visualRect(w.pList->model()->index(1, 0));
        // The image sits at the start of the first cell, before the text.
    const auto imageArea = [](const QRect& cell) { return QRect(cell.left() + 1, cell.top() + 1, 19, cell.height() - 2); };
    // Both areas are 19 pixels wide, but only the 16 x 16 square of the image may match: red in
    // the first row, and white in the second, where the rest of the area shows the selection.
    QCOMPARE(PixelsOf(image, imageArea(first), Qt::red), 16 * 16);
    // The selected row's image cell keeps the row's own alternating colour.
    QCOMPARE(PixelsOf(image, imageArea(second), QColor(255, 255, 255)), 16 * 16);
}

// What is done to the list once the window is shown. The first two do nothing more at that point,
// as the filling itself is what must stay silent.
enum ECheckAction
{
    FillAfterEnabling,
    EnableAfterFilling,
    SetCheckOn,
    SetCheckSameState,
    SetCheckOnTwice,
    ClickTheIndicator,
    ClickTheIndicatorOfACheckedRow,
    ClickTheText,
};
Q_DECLARE_METATYPE(ECheckAction)

void tst_ListCtrl::checkBoxChangesAreReported_data()
{
    QTest::addColumn<ECheckAction>("action");
    QTest::addColumn<QList<int>>("rows");
    // The state read inside each report, in step with "rows". Unchecking by mouse gives two
    // reports for row 1: 1 from SetCheck, then 0 from the click.
    QTest::addColumn<QList<int>>("statesSeen");
    QTest::newRow("filling a list with check boxes") << FillAfterEnabling << QList<int>{} << QList<int>{};
    QTest::newRow("giving rows their boxes") << EnableAfterFilling << QList<int>{} << QList<int>{};
    QTest::newRow("SetCheck to checked") << SetCheckOn << QList<int>{1} << QList<int>{1};
    QTest::newRow("SetCheck to the same state") << SetCheckSameState << QList<int>{} << QList<int>{};
    QTest::newRow("SetCheck twice") << SetCheckOnTwice << QList<int>{1} << QList<int>{1};
    QTest::newRow("click on the check indicator") << ClickTheIndicator << QList<int>{1} << QList<int>{1};
    QTest::newRow("unchecking by mouse") << ClickTheIndicatorOfACheckedRow << QList<int>{1, 1}
                                         << QList<int>{1, 0};
    QTest::newRow("click on the text") << ClickTheText << QList<int>{} << QList<int>{};
}

void tst_ListCtrl::checkBoxChangesAreReported()
{
    QFETCH(ECheckAction, action);
    QFETCH(QList<int>, rows);
    QFETCH(QList<int>, statesSeen);

    // For EnableAfterFilling the window starts with three rows that get their boxes later; in the
    // other cases it starts empty and is filled below.
    CListWindow w(action == EnableAfterFilling ? 3 : 0);
    QList<int> seenRows;
    QList<int> seenStates;
    // The new state is already readable when the report arrives.
    connect(w.pList, &CCvListCtrl::ListCheckChanged, w.pList, [&](int row) {
        seenRows.append(row);
        seenStates.append(w.pList->GetCheck(row));
    });
    // The signal is connected before this call and before the filling, so a report caused by
    // either would be recorded and fail the test.
    w.pList->EnableCheckBoxes();
    if (action != EnableAfterFilling)
        for (int row = 0; row < 3; ++row)
            w.pList->InsertItemEx(row, QStringLiteral("Cash"));
    QVERIFY(w.Show());
    // Rows with boxes start unchecked, at 0; -1 would mean that there is no check state.
    for (int row = 0; row < 3; ++row)
        QCOMPARE(w.pList->GetCheck(row), 0);

    const QModelIndex index = w.pList->model()->index(1, 0);
    // The option is rebuilt by hand so the style can say where it puts the check indicator. It
    // needs the cell's rectangle and the flag for a check box; the result is in viewport
    // coordinates, which the clicks use.
    QStyleOptionViewItem option;
    option.initFrom(w.pList->viewport());
    option.rect = w.pList->visualRect(index);
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = index.data().toString();
    const QRect indicator =
        w.pList->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, w.pList);
    // Without a valid rectangle the click would miss the box, and the mouse cases would fail for
    // the wrong reason.
    QVERIFY(indicator.isValid());

    switch (action) {
    case FillAfterEnabling:
    case EnableAfterFilling:
        break;
    case SetCheckOn:
        w.pList->SetCheck(1, true);
        break;
    case SetCheckSameState:
        w.pList->SetCheck(1, false);
        break;
    case SetCheckOnTwice:
        w.pList->SetCheck(1, true);
        w.pList->SetCheck(1, true);
        break;
    case ClickTheIndicatorOfACheckedRow:
        // Checks the row first, then falls through to the click that unchecks it.
        w.pList->SetCheck(1, true);
        [[fallthrough]];
    case ClickTheIndicator:
        QTest::mouseClick(w.pList->viewport(), Qt::LeftButton, Qt::NoModifier, indicator.center());
        break;
    case ClickTheText:
        QTest::mouseClick(w.pList->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(option.rect.left() + 80, option.rect.center().y()));
        break;
    }
    QCOMPARE(seenRows, rows);
    QCOMPARE(seenStates, statesSeen);
}

void tst_ListCtrl::aListWithoutCheckBoxesHasNoCheckState()
{
    CListWindow w(2);
    // -1 is the answer both for a row without a box and for row 5, which does not exist in this
    // list of two rows.
    QCOMPARE(w.pList->GetCheck(0), -1);
    QCOMPARE(w.pList->GetCheck(5), -1);
}

void tst_ListCtrl::updatingTextKeepsOrChangesTheStyle_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("styled");
    QTest::newRow("column 0: the row's record") << 0 << true;
    QTest::newRow("column 1: its cell record") << 1 << true;
    // Column 2 gets no AddSubItemText call, so it has no record to hold a style: its text changes
    // but its colour stays black.
    QTest::newRow("column 2: no record, text only") << 2 << false;
}

void tst_ListCtrl::updatingTextKeepsOrChangesTheStyle()
{
    QFETCH(int, column);
    QFETCH(bool, styled);

    CListWindow w(0);
    w.pList->InsertColumn(2, QStringLiteral("Note"), 0, 120);
    w.pList->InsertItemEx(0, QStringLiteral("Rent"), -1, RGB(0, 0, 0));
    w.pList->AddSubItemText(0, 1, QStringLiteral("500"), RGB(0, 0, 0), false, false);
    // Asks for red and strike-out in each case. The colour is taken by the row's or the cell's
    // record, but the strike-out takes effect only when column 0 is updated.
    w.pList->UpdateItemText(0, column, QStringLiteral("changed"), RGB(200, 0, 0), false, true);

    QCOMPARE(w.pList->GetItemText(0, column), QStringLiteral("changed"));
    const CCvListCtrl::CCellLook look = w.pList->CellLook(0, column);
    QCOMPARE(look.text, styled ? QColor(200, 0, 0) : QColor(0, 0, 0));
    // The row's record alone decides the font of every cell.
    QCOMPARE(look.bStrikeOut, column == 0);
}

void tst_ListCtrl::headerClicksSortOnlyWhenEnabled_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("sorting off") << false << QList<int>{0} << QStringList{"b", "c", "a"};
    QTest::newRow("one click ascends") << true << QList<int>{0} << QStringList{"a", "b", "c"};
    QTest::newRow("second click descends") << true << QList<int>{0, 0} << QStringList{"c", "b", "a"};
    QTest::newRow("third click ascends") << true << QList<int>{0, 0, 0} << QStringList{"a", "b", "c"};
    // The amounts of b, c and a are 3, 1 and 2, so ascending by amount gives c, a, b. A click on a
    // new column starts ascending again, although the last order was descending.
    QTest::newRow("another column ascends") << true << QList<int>{0, 0, 1} << QStringList{"c", "a", "b"};
}

void tst_ListCtrl::headerClicksSortOnlyWhenEnabled()
{
    QFETCH(bool, enabled);
    QFETCH(QList<int>, clicks);
    QFETCH(QStringList, order);

    CListWindow w(0);
    const QStringList names{"b", "c", "a"};
    const QStringList amounts{"3", "1", "2"};
    for (int row = 0; row < 3; ++row) {
        w.pList->InsertItemEx(row, names[row]);
        w.pList->AddSubItemText(row, 1, amounts[row]);
    }
    w.pList->m_bSortEnabled = enabled;
    QVERIFY(w.Show());
    QHeaderView* pHeader = w.pList->header();
    for (int column : clicks) {
        // The position is relative to the header's viewport, where the click is sent. The middle
        // of the section keeps it away from the edges, where a press would begin a resize.
        const QPoint centre(pHeader->sectionViewportPosition(column) + pHeader->sectionSize(column) / 2,
                            pHeader->height() / 2);
        QTest::mouseClick(pHeader->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    }
    QStringList shown;
    for (int row = 0; row < 3; ++row)
        shown << w.pList->GetItemText(row, 0);
    QCOMPARE(shown, order);
}

void tst_ListCtrl::selectingARowLeavesTheCurrentRow()
{
    CListWindow w(3);
    QVERIFY(w.Show());
    w.pList->setCurrentItem(w.pList->topLevelItem(0));
    CCvListCtrl::SelectRow(w.pList, 2);
    QVERIFY(CCvListCtrl::IsRowSelected(w.pList, 2));
    QVERIFY(!CCvListCtrl::IsRowSelected(w.pList, 0));
    // The selected row and the current row are separate: GetSelectedRow gives 2 while the current
    // index stays at 0.
    QCOMPARE(w.pList->GetSelectedRow(), 2);
    QCOMPARE(w.pList->currentIndex().row(), 0);
}

// The test functions defined below may follow this point because the class above already declares
// them; main needs only that declaration.
QTEST_MAIN(tst_ListCtrl)
#include "tst_ListCtrl.moc"

void tst_ListCtrl::aColumnAsWideAsItsTextNeedsShowsItWhole_data()
{
    QTest::addColumn<bool>("checkBoxes");
    QTest::addColumn<bool>("bold");
    QTest::newRow("plain") << false << false;
    // Bold text is wider and the check box takes room from the same cell, so the needed width must
    // allow for both.
    QTest::newRow("bold, beside a check box") << true << true;
}

// A column given the width a cell's text needs draws the text whole, with
// the same pixels as a much wider column; a pixel less cuts it.
void tst_ListCtrl::aColumnAsWideAsItsTextNeedsShowsItWhole()
{
    QFETCH(bool, checkBoxes);
    QFETCH(bool, bold);
    CListWindow w(0);
    if (checkBoxes)
        w.pList->EnableCheckBoxes();
    const QString text = QStringLiteral("Todas las cuentas");
    w.pList->InsertItemEx(0, text, -1, 0, 0, bold);
    w.pList->AddSubItemText(0, 1, QStringLiteral("1"));
    QVERIFY(w.Show());
    // Sets the column width as well as counting, so after each call the list is left at that
    // width. The TextRect checks below depend on this.
    const auto darkPixels = [&](int width) {
        w.pList->setColumnWidth(0, width);
        const QImage image = w.pList->viewport()->grab().toImage();
        const QRect cell = w.pList->visualRect(w.pList->model()->index(0, 0));
        // Inside the dotted frame of the current row.
        int dark = 0;
        for (int y = cell.top() + 2; y <= cell.bottom() - 2; ++y)
            for (int x = cell.left() + 2; x <= cell.right() - 2; ++x)
                dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        return dark;
    };
    // Asked once, before the widths change. It exceeds the bare text advance because it is the
    // width of the column, not of the text alone.
    const int needed = w.pList->WidthToShowText(0, 0);
    const int advance = QFontMetrics(w.pList->TextFont(0, 0)).horizontalAdvance(text);
    QVERIFY(needed > advance);
    // Sixty spare pixels surely leave room for the whole text, so this count is what the exact
    // width must reproduce.
    const int whole = darkPixels(needed + 60);
    QCOMPARE(darkPixels(needed), whole);
    // The column is at the needed width here, from the call just above; after the next darkPixels
    // call it is one pixel narrower, which is why the same TextRect must then fall short.
    QVERIFY(w.pList->TextRect(0, 0).width() >= advance);
    QVERIFY(darkPixels(needed - 1) != whole);
    QVERIFY(w.pList->TextRect(0, 0).width() < advance);
}

// The list keeps how each figure fits its cell between paints: after every
// change of what a fit is made from (the figure, the column's width, the
// list's font, the program's general font, which sets the least readable
// size) a paint shows the figure as a fit made anew gives it.
void tst_ListCtrl::aFigureShowsAsItFitsTheCellAfterEachChange()
{
    CListWindow w(1);
    w.pList->SetFiguresColumn(1);
    QVERIFY(w.Show());
    const QFont general = QApplication::font();
    // The general font belongs to the whole application. The guard puts it back even when a failed
    // check returns early, so other tests are not measured with the larger one.
    const auto restoreFont = qScopeGuard([&] { QApplication::setFont(general); });
    QFont larger = w.pList->font();
    larger.setPointSizeF(larger.pointSizeF() + 3);
    QFont largerGeneral = general;
    largerGeneral.setPointSizeF(general.pointSizeF() + 4);
    // The steps build on one another: the second figure, for example, is fitted into the 40 pixel
    // column left by the step before it. The name is the message shown when a check fails.
    const struct
    {
        const char* step;
        std::function<void()> change;
    } steps[] = {
        {"a figure of millions", [&] { w.pList->UpdateItemText(0, 1, QStringLiteral("-7,654,321.09")); }},
        {"a narrower column", [&] { w.pList->setColumnWidth(1, 70); }},
        {"narrower still", [&] { w.pList->setColumnWidth(1, 40); }},
        {"another figure", [&] { w.pList->UpdateItemText(0, 1, QStringLiteral("-1,234,567.89")); }},
        {"a larger font", [&] { w.pList->setFont(larger); }},
        // The list keeps its own font; the least readable size rises.
        {"a larger general font", [&] { QApplication::setFont(largerGeneral); }},
        {"a wide column again", [&] { w.pList->setColumnWidth(1, 160); }},
    };
    QStringList shown;
    for (const auto& step : steps) {
        step.change();
        // The image is thrown away; the grab is made for its paint, after which DrawnFont and
        // DrawnText tell what was shown.
        w.pList->viewport()->grab();
        // Made from the list's present font, text and cell width, with nothing kept from earlier
        // steps. A stale fit in the list would differ from it.
        const CTextFit::CFitted fresh =
            CTextFit::FitFigure(w.pList->TextFont(0, 1), w.pList->GetItemText(0, 1), w.pList->TextRect(0, 1).width());
        QVERIFY2(w.pList->DrawnFont(0, 1) == fresh.font, step.step);
        QVERIFY2(w.pList->DrawnText(0, 1) == fresh.text, step.step);
        // A tip must exist exactly when the figure was shortened, and be empty when it shows in
        // full.
        QVERIFY2(w.pList->FigureTip(0, 1).isEmpty() == !fresh.bShortened, step.step);
        // Joins text and point size, so a figure that only shrinks counts as a different look from
        // the same figure in full size.
        shown << w.pList->DrawnText(0, 1) + QLatin1Char('@') + QString::number(w.pList->DrawnFont(0, 1).pointSizeF());
    }
    // The steps do change how the figure shows.
    shown.removeDuplicates();
    // Seven steps must give at least four different looks. If they all looked alike, a list that
    // kept an old fit would pass the comparisons above.
    QVERIFY2(shown.size() >= 4, qPrintable(shown.join(u' ')));
}
