/*
 * Drives splitters with two empty panes and compares pane widths, geometry and border pixels with
 * fixed expectations; a last test checks a new tool bar's title and empty action list. Qt Test
 * runs each slot ending in _data first, then repeats the slot it belongs to once per row. Lock and
 * border style are plain members set directly on the splitter. The drag test relies on its order:
 * the locked drag must leave the width alone, because the unlocked drag is measured from the same
 * start.
 */
#include "controls/CCvSplitter.h"
#include "controls/CCvToolBar.h"

#include "ControlTestTools.h"

#include <QTest>

// The main frame's splitter: locked against the mouse, flat or 3-D border.
class tst_Splitter : public QObject
{
    Q_OBJECT
private slots:
    void aLockedBarIgnoresADrag_data();
    void aLockedBarIgnoresADrag();
    void barsAndGapsAreSixPixels();
    void theBorderIsFlatOrThreeD_data();
    void theBorderIsFlatOrThreeD();
    void theToolBarIsAPlainToolBar();
};

namespace {

// Drags the first bar by dx pixels and gives the new width of the first pane.
int DragFirstBar(CCvSplitter& splitter, int dx)
{
    // Qt keeps handle 0, before the first pane, hidden, so handle 1 is the first bar that can be
    // dragged.
    QSplitterHandle* pHandle = splitter.handle(1);
    // Points are fixed in the splitter: a bar that follows the mouse moves
    // away under it.
    const QPoint start = pHandle->geometry().center();
    // Mapped afresh at each call: a handle position worked out once would be wrong as soon as an
    // opaque resize has moved the bar.
    const auto local = [&](int offset) { return pHandle->mapFrom(&splitter, start + QPoint(offset, 0)); };
    QTest::mousePress(pHandle, Qt::LeftButton, Qt::NoModifier, local(0));
    QTest::mouseMove(pHandle, local(dx / 2));
    QTest::mouseMove(pHandle, local(dx));
    // With rubber-band resize the panes change only on this release, so the sizes are read after
    // it.
    QTest::mouseRelease(pHandle, Qt::LeftButton, Qt::NoModifier, local(dx));
    return splitter.sizes().at(0);
}

} // namespace

void tst_Splitter::aLockedBarIgnoresADrag_data()
{
    QTest::addColumn<bool>("opaque");
    QTest::newRow("opaque resize") << true;
    QTest::newRow("rubber-band resize") << false;
}

void tst_Splitter::aLockedBarIgnoresADrag()
{
    QFETCH(bool, opaque);
    CCvSplitter splitter(Qt::Horizontal);
    splitter.setOpaqueResize(opaque);
    splitter.addWidget(new QWidget);
    splitter.addWidget(new QWidget);
    splitter.resize(400, 200);
    // These add up to the full 400 pixels and leave nothing for the bar and border, so Qt scales
    // them. That is why the starting width is read back after the show and not taken as 150.
    splitter.setSizes({150, 250});
    splitter.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splitter));
    const int before = splitter.sizes().at(0);

    splitter.m_bLocked = true;
    QCOMPARE(DragFirstBar(splitter, 60), before);
    QCOMPARE(splitter.handle(1)->cursor().shape(), Qt::ArrowCursor);

    // Unlocked again, the same drag moves the bar.
    splitter.m_bLocked = false;
    QCOMPARE(DragFirstBar(splitter, 60), before + 60);
}

void tst_Splitter::barsAndGapsAreSixPixels()
{
    CCvSplitter splitter(Qt::Horizontal);
    auto* pLeft = new QWidget;
    auto* pRight = new QWidget;
    splitter.addWidget(pLeft);
    splitter.addWidget(pRight);
    splitter.resize(300, 100);
    splitter.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splitter));
    QCOMPARE(splitter.handle(1)->width(), 6);
    // QRect::right() is the last column inside the pane, hence the extra 1: a pane ending at
    // column 99 and one starting at 106 leave 106 - 99 - 1 = 6.
    QCOMPARE(pRight->geometry().left() - pLeft->geometry().right() - 1, 6);
    // The 1-pixel border inside the client area.
    QCOMPARE(pLeft->geometry().topLeft(), QPoint(1, 1));
    // Columns run from 0 to 299 and the border takes the last, so the pane ends at 298.
    QCOMPARE(pRight->geometry().right(), 298);
    QCOMPARE(pLeft->geometry().bottom(), 98);
}

void tst_Splitter::theBorderIsFlatOrThreeD_data()
{
    QTest::addColumn<bool>("flat");
    QTest::newRow("flat") << true;
    QTest::newRow("3-D") << false;
}

void tst_Splitter::theBorderIsFlatOrThreeD()
{
    QFETCH(bool, flat);
    CCvSplitter splitter(Qt::Horizontal);
    splitter.m_bFlat = flat;
    splitter.addWidget(new QWidget);
    splitter.addWidget(new QWidget);
    splitter.resize(200, 100);
    const QColor shadow = splitter.palette().color(QPalette::Mid);
    const QColor highlight = splitter.palette().color(QPalette::Light);
    // With equal colours the flat and 3-D cases could not be told apart.
    QVERIFY(shadow != highlight);

    const QImage image = Grab(splitter);
    const auto at = [&image](int x, int y) { return image.pixel(x, y) & 0xFFFFFF; };
    QCOMPARE(at(100, 0), shadow.rgb() & 0xFFFFFF); // top
    QCOMPARE(at(0, 50), shadow.rgb() & 0xFFFFFF);  // left
    if (flat) {
        QCOMPARE(at(199, 50), shadow.rgb() & 0xFFFFFF); // right
        QVERIFY(at(100, 99) != (shadow.rgb() & 0xFFFFFF)); // no bottom line
        QVERIFY(at(100, 99) != (highlight.rgb() & 0xFFFFFF));
    } else {
        QCOMPARE(at(199, 50), highlight.rgb() & 0xFFFFFF);
        QCOMPARE(at(100, 99), highlight.rgb() & 0xFFFFFF);
    }
}

void tst_Splitter::theToolBarIsAPlainToolBar()
{
    CCvToolBar toolBar(QStringLiteral("Standard"));
    QCOMPARE(toolBar.windowTitle(), QStringLiteral("Standard"));
    QVERIFY(toolBar.actions().isEmpty());
}

QTEST_MAIN(tst_Splitter)
#include "tst_Splitter.moc"
