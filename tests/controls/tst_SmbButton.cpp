/*
 * Checks a symbol button at two levels: the text, font and log font it holds after a symbol or
 * face is set, and the pixels it then paints. Each test builds its own buttons, so the tests share
 * no state and can run in any order.
 */
#include "controls/CCvSmbButton.h"

#include "ControlTestTools.h"

#include <QTest>

// The symbol button: the glyphs the dialogs use, large cross, small others.
class tst_SmbButton : public QObject
{
    Q_OBJECT
private slots:
    void showsTheGlyphAtItsSize_data();
    void showsTheGlyphAtItsSize();
    void anotherSymbolFaceShowsItsOwnGlyph();
    void theGlyphIsDrawn();
};

void tst_SmbButton::showsTheGlyphAtItsSize_data()
{
    QTest::addColumn<int>("symbol");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("height");
    QTest::newRow("cross") << 0xFB << QStringLiteral("\u2717") << 24;
    QTest::newRow("up") << 233 << QStringLiteral("\u2B06") << 14;
    QTest::newRow("down") << 234 << QStringLiteral("\u2B07") << 14;
    // A code with no glyph of its own comes out as the character with that code: 0x41 gives "A".
    QTest::newRow("unmapped glyph") << 0x41 << QStringLiteral("A") << 14;
}

void tst_SmbButton::showsTheGlyphAtItsSize()
{
    QFETCH(int, symbol);
    QFETCH(QString, text);
    QFETCH(int, height);

    // An untouched button already shows the cross at 24 pixels; theGlyphIsDrawn relies on this
    // default.
    CCvSmbButton fresh;
    QCOMPARE(fresh.text(), QStringLiteral("\u2717"));
    QCOMPARE(fresh.m_logFont.lfHeight, -24);

    CCvSmbButton button;
    // Moves the button off its default first, so the cross row proves that SetSymbol restores both
    // glyph and height.
    button.SetSymbol(0x41);
    button.SetSymbol(symbol);
    QCOMPARE(button.m_nSymbol, symbol);
    QCOMPARE(button.text(), text);
    // The log font holds the height negated, -14 for a 14 pixel font.
    QCOMPARE(button.m_logFont.lfHeight, -height);
    QCOMPARE(button.font().pixelSize(), height);
    QCOMPARE(FaceName(button.m_logFont), QStringLiteral("Wingdings"));
}

void tst_SmbButton::anotherSymbolFaceShowsItsOwnGlyph()
{
    CCvSmbButton button;
    button.SetSymbol(33);
    QFont font = button.font();
    font.setFamily(QStringLiteral("Wingdings 2"));
    // The symbol is set before the face, so the text must be mapped again here for the same code
    // 33.
    button.SetFontFrom(font);
    QCOMPARE(FaceName(button.m_logFont), QStringLiteral("Wingdings 2"));
    QCOMPARE(button.text(), QStringLiteral("\u270E"));
    QCOMPARE(button.m_logFont.lfQuality, quint8(5));
}

namespace {

// Rows between the first and the last row with dark pixels.
int InkHeight(const QImage& image, const QRect& rect)
{
    int first = -1;
    int last = -1;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        if (DarkPixels(image, QRect(rect.left(), y, rect.width(), 1)) > 0) {
            if (first < 0)
                first = y;
            last = y;
        }
    // Both ends count, and so do blank rows between them: ink in rows 10 and 14 alone gives 5. No
    // ink gives 0.
    return first < 0 ? 0 : last - first + 1;
}

} // namespace

void tst_SmbButton::theGlyphIsDrawn()
{
    CCvSmbButton large;
    large.resize(40, 40);
    CCvSmbButton small;
    small.SetSymbol(233);
    small.resize(40, 40);
    const QRect inner(4, 4, 32, 32);
    const QImage largeImage = Grab(large);
    const QImage smallImage = Grab(small);
    // Without this check a blank arrow, of height 0, would pass the comparison below.
    QVERIFY(DarkPixels(smallImage, inner) > 5);
    QVERIFY(DarkPixels(largeImage, inner) > 5);
    // The cross is drawn taller than the arrow.
    QVERIFY(InkHeight(largeImage, inner) > InkHeight(smallImage, inner));
}

QTEST_MAIN(tst_SmbButton)
#include "tst_SmbButton.moc"
