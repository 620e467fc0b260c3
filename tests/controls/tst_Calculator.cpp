/*
 * Drives the calculator window with key presses and button clicks, then compares what it displays
 * and the number it holds in m_dValue with the expected ones. The two are checked separately
 * because they differ while a number is being typed: digits change the display at once, but
 * m_dValue only follows when an operator or = computes. Key sequences are written as short strings
 * that Press turns into events, and Open presets an amount before the window is shown. Other cases
 * cover number formatting, the interface language, closing and showing again, and the painted
 * display.
 */
#include "controls/CCvCalculatorCtrl.h"
#include "controls/CCvStatic.h"
#include "core/CLanguageResources.h"
#include "platform/DialogResults.h"

#include "ControlTestTools.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <limits>

// The pop-up calculator driven the way a person uses it: keys and buttons.
class tst_Calculator : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs the slots by name: it runs the one ending in _data first, then the slot
    // without that ending once for each row. Renaming one without the other separates the test
    // from its rows.
    void keySequencesShowAndComputeWhatTheyShould_data();
    void keySequencesShowAndComputeWhatTheyShould();
    void numbersAreWrittenWithAPoint_data();
    void numbersAreWrittenWithAPoint();
    void enterAndEscNeverCloseIt();
    void aSecondShowGivesTheSameWindow();
    void closingHandsBackTheResultRegister_data();
    void closingHandsBackTheResultRegister();
    void theDisplayIsWhiteWithABorder();
    void captionAndKeysAreInTheInterfaceLanguage_data();
    void captionAndKeysAreInTheInterfaceLanguage();
};

namespace {

// Characters stand for keys; letters for keys without a character:
// E Enter, X Esc, B Backspace, D Delete (CE), S F9 (+/-), P keypad minus;
// % and R are the % and 1/x buttons, = the = button, C the C button.
void Press(CCvCalculatorCtrl& calc, const QString& keys)
{
    // Keys reach the focused child first, as they do on the screen.
    QWidget* pTarget = calc.focusWidget() ? calc.focusWidget() : &calc;
    // The target was chosen once, before this loop, so a focus change in the middle of a sequence
    // does not redirect the later keys. Buttons are found by object name and clicked directly,
    // which does not depend on the focus.
    for (const QChar key : keys) {
        switch (key.unicode()) {
        case 'E':
            QTest::keyClick(pTarget, Qt::Key_Return);
            break;
        case 'X':
            QTest::keyClick(pTarget, Qt::Key_Escape);
            break;
        case 'B':
            QTest::keyClick(pTarget, Qt::Key_Backspace);
            break;
        case 'D':
            QTest::keyClick(pTarget, Qt::Key_Delete);
            break;
        case 'S':
            QTest::keyClick(pTarget, Qt::Key_F9);
            break;
        case 'P':
            QTest::keyClick(pTarget, Qt::Key_Minus, Qt::KeypadModifier);
            break;
        case '%':
            calc.findChild<QPushButton*>(QStringLiteral("1053"))->click();
            break;
        case 'R':
            calc.findChild<QPushButton*>(QStringLiteral("1052"))->click();
            break;
        case '=':
            calc.findChild<QPushButton*>(QStringLiteral("1051"))->click();
            break;
        case 'C':
            calc.findChild<QPushButton*>(QStringLiteral("1050"))->click();
            break;
        default:
            // Digits, operators, point and comma go as plain characters. The capital letters
            // handled above are taken, so a sequence cannot type them as themselves.
            QTest::keyClick(pTarget, key.toLatin1());
            break;
        }
    }
}

// Opens the calculator on an amount the way the editing dialogs do.
void Open(CCvCalculatorCtrl& calc, double amount)
{
    // Sets both numbers: the result register and the entry on display. After opening on 25, typing
    // 3 extends the entry to 253 while the register stays 25 until =.
    calc.SetValue(amount);
    calc.SetEntry(amount, -1);
}

// Has two meanings in the rows: as the opening amount it means that Open is not called, as the
// expected value it means that the register must hold NaN.
const double kNoAmount = std::numeric_limits<double>::quiet_NaN();

} // namespace

void tst_Calculator::keySequencesShowAndComputeWhatTheyShould_data()
{
    QTest::addColumn<double>("opened");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("display");
    QTest::addColumn<double>("value");
    const double inf = std::numeric_limits<double>::infinity();

    QTest::newRow("opened on 25") << 25.0 << "" << "25." << 25.0;
    QTest::newRow("digits extend the handed-over entry") << 25.0 << "3" << "253." << 25.0;
    QTest::newRow("= makes it the result") << 25.0 << "3=" << "253." << 253.0;
    QTest::newRow("Enter is =") << 25.0 << "3E" << "253." << 253.0;
    // Ten digits are the limit: the final 1 is dropped and the display stays at 1234567890. The
    // register is still 0 because nothing was computed.
    QTest::newRow("the eleventh digit is ignored") << kNoAmount << "12345678901" << "1234567890." << 0.0;
    QTest::newRow("leading zeros below 1 do not count")
        << kNoAmount << ".00000000123" << "0.0000000012" << 0.0;
    QTest::newRow("10 / 4 =") << kNoAmount << "10/4=" << "2.5" << 2.5;
    // Only the display is cut to six decimals; the register keeps the full quotient for further
    // computing.
    QTest::newRow("1 / 3 = stops at 6 decimals") << kNoAmount << "1/3=" << "0.333333" << 1.0 / 3.0;
    QTest::newRow("2 + 3 =") << kNoAmount << "2+3=" << "5." << 5.0;
    // A further = repeats the last operator with the last operand: 2+3 gives 5, then 5+3 gives 8.
    QTest::newRow("2 + 3 = =") << kNoAmount << "2+3==" << "8." << 8.0;
    QTest::newRow("2 + 3 = = =") << kNoAmount << "2+3===" << "11." << 11.0;
    // With no second operand typed, the number shown serves as one: 5+5.
    QTest::newRow("5 + = doubles") << kNoAmount << "5+=" << "10." << 10.0;
    // There is no operator precedence: * first completes 2+3, then 5*4 gives 20.
    QTest::newRow("operators chain") << kNoAmount << "2+3*4=" << "20." << 20.0;
    QTest::newRow("keypad minus") << kNoAmount << "9P4=" << "5." << 5.0;
    QTest::newRow("comma is the point") << kNoAmount << "1,5" << "1.5" << 0.0;
    // CE clears the digits but not the count of decimals: after 1.25 two places are used up, so 3
    // lands in the third.
    QTest::newRow("CE keeps the typed decimals") << kNoAmount << "1.25D3" << "0.003" << 0.0;
    QTest::newRow("CE while typing shows 0.0") << kNoAmount << "1.25D" << "0.0" << 0.0;
    QTest::newRow("CE on a result clears it") << kNoAmount << "5+3=D" << "0." << 0.0;
    QTest::newRow("backspace drops an integer digit") << kNoAmount << "253B" << "25." << 0.0;
    QTest::newRow("backspace after a bare point") << kNoAmount << "7.B4" << "74." << 0.0;
    QTest::newRow("backspace removes the last decimal") << kNoAmount << "7.5B" << "7." << 0.0;
    // Removing the last decimal also ends decimal entry, so the 4 becomes an integer digit: 7.5,
    // then 7, then 74.
    QTest::newRow("and the point with it") << kNoAmount << "7.5B4" << "74." << 0.0;
    QTest::newRow("backspace of one of two decimals") << kNoAmount << "1.25B" << "1.2" << 0.0;
    QTest::newRow("backspace on a result does nothing") << kNoAmount << "5+3=B" << "8." << 8.0;
    QTest::newRow("+/- while typing") << kNoAmount << "5S3" << "-53." << 0.0;
    QTest::newRow("+/- on a result negates it") << kNoAmount << "5+3=S" << "-8." << -8.0;
    // The sign key drops the waiting +, so 3 stands alone and = gives 3, not 8.
    QTest::newRow("+/- cancels a pending operator") << kNoAmount << "5+S3=" << "3." << 3.0;
    // The percentage is taken of the register: 10 % of 200 shows 20. The + is still waiting, so =
    // in the next row gives 220.
    QTest::newRow("200 + 10 %") << kNoAmount << "200+10%" << "20." << 200.0;
    QTest::newRow("200 + 10 % =") << kNoAmount << "200+10%=" << "220." << 220.0;
    QTest::newRow("1/x") << kNoAmount << "4R" << "0.25" << 0.0;
    // The reciprocal is of the 4 typed last, not of the result 7, and the register keeps 7.
    QTest::newRow("1/x after = uses the last operand") << kNoAmount << "3+4=R" << "0.25" << 7.0;
    QTest::newRow("a new entry after a result starts without decimals")
        << kNoAmount << "1.25+.5=" << "1.75" << 1.75;
    QTest::newRow("Esc clears") << 25.0 << "3+X" << "0." << 0.0;
    QTest::newRow("C clears") << 25.0 << "3+C" << "0." << 0.0;
    // The product has 20 integer digits, one more than is written out in full, so the display
    // changes to exponent form.
    QTest::newRow("more than 19 integer digits") << kNoAmount << "9999999999*9999999999=" << "1.000000e+20"
                                                 << 99999999980000000001.0;
    QTest::newRow("division by zero") << kNoAmount << "5/0=" << "inf" << inf;
    QTest::newRow("zero by zero") << kNoAmount << "0/0=" << "nan" << kNoAmount;
    QTest::newRow("usable again after C") << kNoAmount << "5/0=X2+3=" << "5." << 5.0;
    // Here the infinity is a result, so a digit begins a new entry and the register stays
    // infinite. After 1/x of zero the entry itself is infinite, and digits are ignored until it is
    // cleared.
    QTest::newRow("digits start over after a division by zero") << kNoAmount << "5/0=7" << "7." << inf;
    QTest::newRow("1/x of zero") << kNoAmount << "0R" << "inf" << 0.0;
    QTest::newRow("digits after 1/x of zero are ignored") << kNoAmount << "0R5" << "inf" << 0.0;
    QTest::newRow("C after 1/x of zero") << kNoAmount << "0R5X4" << "4." << 0.0;
}

void tst_Calculator::keySequencesShowAndComputeWhatTheyShould()
{
    QFETCH(double, opened);
    QFETCH(QString, keys);
    QFETCH(QString, display);
    QFETCH(double, value);

    CCvCalculatorCtrl calc;
    if (!std::isnan(opened))
        Open(calc, opened);
    calc.show();
    QVERIFY(QTest::qWaitForWindowExposed(&calc));
    Press(calc, keys);

    QCOMPARE(calc.DisplayText(), display);
    // NaN compares unequal even to itself, so it is tested by its kind and not by its value.
    if (std::isnan(value))
        QVERIFY(std::isnan(calc.m_dValue));
    else
        QCOMPARE(calc.m_dValue, value);
    QVERIFY(calc.isVisible());
}

void tst_Calculator::numbersAreWrittenWithAPoint_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("zero") << 0.0 << 0 << "0.";
    QTest::newRow("twelve") << 12.0 << 0 << "12.";
    QTest::newRow("0.05 with two decimals") << 0.05 << 2 << "0.05";
    // With -1 decimals the number is rounded to six places and the trailing zeros go, but the
    // point stays: 1.0000004 becomes 1.000000 and then "1.".
    QTest::newRow("automatic, a third") << 1.0 / 3.0 << -1 << "0.333333";
    QTest::newRow("automatic, trailing zeros go") << 2.5 << -1 << "2.5";
    QTest::newRow("automatic, negative") << -2.5 << -1 << "-2.5";
    QTest::newRow("automatic, whole after rounding") << 1.0000004 << -1 << "1.";
    // The sign is decided after rounding, so a tiny negative number does not show as "-0.".
    QTest::newRow("rounds to zero without a sign") << -0.0000001 << -1 << "0.";
    QTest::newRow("negative zero") << -0.0 << 0 << "0.";
    QTest::newRow("fixed decimals round") << 123.456 << 1 << "123.5";
    // This is above the largest signed 64-bit integer, about 9.22e18, yet must still be written in
    // full. From 20 digits on the exponent form applies, whatever number of decimals is asked for.
    QTest::newRow("19 integer digits") << 9.99e18 << -1 << "9990000000000000000.";
    QTest::newRow("20 integer digits") << 1e19 << -1 << "1.000000e+19";
    QTest::newRow("far beyond any integer") << -1e300 << 0 << "-1.000000e+300";
    QTest::newRow("infinity") << inf << -1 << "inf";
    QTest::newRow("minus infinity") << -inf << 2 << "-inf";
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << -1 << "nan";
}

void tst_Calculator::numbersAreWrittenWithAPoint()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(CCvCalculatorCtrl::FormatNumber(value, decimals), text);
}

void tst_Calculator::captionAndKeysAreInTheInterfaceLanguage_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("backspace");
    QTest::newRow("no language file") << QString() << "Calculator" << "Backspace";
    QTest::newRow("English") << "Lang_En.json" << "Calculator" << "Backspace";
    QTest::newRow("German") << "Lang_De.json" << "Rechner" << QString::fromUtf8("Rücktaste");
    QTest::newRow("Spanish") << "Lang_Es.json" << "Calculadora" << "Retroceso";
    QTest::newRow("Portuguese") << "Lang_PtBr.json" << "Calculadora" << "Apagar";
    QTest::newRow("Russian") << "Lang_Ru.json" << QString::fromUtf8("Калькулятор") << QString::fromUtf8("Назад");
}

void tst_Calculator::captionAndKeysAreInTheInterfaceLanguage()
{
    QFETCH(QString, file);
    QFETCH(QString, caption);
    QFETCH(QString, backspace);
    // A failing QVERIFY or QCOMPARE returns from the function at once; the guard still unloads the
    // language, so the next row does not start in this one.
    const auto english = qScopeGuard([] { g_resources.Clear(); });
    if (!file.isEmpty())
        QVERIFY(g_resources.Load(QCoreApplication::applicationDirPath() + QStringLiteral("/Lang/") + file));
    CCvCalculatorCtrl calc;
    QCOMPARE(calc.windowTitle(), caption);
    auto* pKey = calc.findChild<QPushButton*>(QStringLiteral("1048"));
    QVERIFY(pKey);
    QCOMPARE(pKey->text(), backspace);
    calc.show();
    QVERIFY(QTest::qWaitForWindowExposed(&calc));
    // Translated captions differ in length; the key must hold its text with at least 8 pixels to
    // spare.
    QVERIFY(pKey->width() >= pKey->fontMetrics().horizontalAdvance(backspace) + 8);

    // A window made before the language changed follows it when shown again.
    g_resources.Clear();
    // Built while no language is loaded, so it starts with the built-in English texts; the
    // language is loaded only afterwards, and showing the window has to bring in the new caption
    // and key text.
    CCvCalculatorCtrl earlier;
    if (!file.isEmpty())
        QVERIFY(g_resources.Load(QCoreApplication::applicationDirPath() + QStringLiteral("/Lang/") + file));
    earlier.ShowModeless(QString());
    QCOMPARE(earlier.windowTitle(), caption);
    QCOMPARE(earlier.findChild<QPushButton*>(QStringLiteral("1048"))->text(), backspace);
}

void tst_Calculator::enterAndEscNeverCloseIt()
{
    CCvCalculatorCtrl calc;
    calc.ShowModeless(QStringLiteral("Calculator"));
    QVERIFY(QTest::qWaitForWindowExposed(&calc));
    // Even a key that could take the focus must not turn Enter into its click.
    calc.findChild<QPushButton*>(QStringLiteral("1038"))->setFocus();
    // Press sends the keys to the child that has the focus, so Enter goes by way of the focused
    // key and must still compute 2+3.
    Press(calc, QStringLiteral("2+3E"));
    QVERIFY(calc.isVisible());
    QCOMPARE(calc.DisplayText(), QStringLiteral("5."));
    Press(calc, QStringLiteral("X"));
    QVERIFY(calc.isVisible());
    QCOMPARE(calc.DisplayText(), QStringLiteral("0."));
}

void tst_Calculator::aSecondShowGivesTheSameWindow()
{
    auto pCalc = std::make_unique<CCvCalculatorCtrl>();
    CCvCalculatorCtrl* pFirst = pCalc.get();
    pCalc->ShowModeless(QStringLiteral("Calculator"));
    QVERIFY(QTest::qWaitForWindowExposed(pCalc.get()));
    Press(*pCalc, QStringLiteral("12+3"));
    // Closing must only hide the window: the object is used again below, with 12, the waiting +
    // and the entry 3 intact, so that = then gives 15. The caption is replaced by the one handed
    // to the second show.
    QVERIFY(pCalc->close());
    QVERIFY(!pCalc->isVisible());

    pCalc->ShowModeless(QStringLiteral("Rechner"));
    QVERIFY(QTest::qWaitForWindowExposed(pCalc.get()));
    QCOMPARE(pCalc.get(), pFirst);
    QCOMPARE(pCalc->windowTitle(), QStringLiteral("Rechner"));
    QCOMPARE(pCalc->DisplayText(), QStringLiteral("3."));
    Press(*pCalc, QStringLiteral("="));
    QCOMPARE(pCalc->m_dValue, 15.0);
}

void tst_Calculator::closingHandsBackTheResultRegister_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<double>("result");
    QTest::newRow("closed without =") << "3" << 25.0;
    QTest::newRow("closed after =") << "+5=" << 30.0;
    // The second operator completes 25*2, so 50 is already in the register without =.
    QTest::newRow("closed after an operator") << "*2+" << 50.0;
    QTest::newRow("digits after = do not count") << "+5=7" << 30.0;
    // While the window is open the register may be infinite; closing puts back the 25 it was
    // opened on, so the caller does not receive an infinity.
    QTest::newRow("division by zero hands back the opening value") << "/0=" << 25.0;
}

void tst_Calculator::closingHandsBackTheResultRegister()
{
    QFETCH(QString, keys);
    QFETCH(double, result);

    CCvCalculatorCtrl calc;
    Open(calc, 25.0);
    // DoModal blocks until the window closes, so the keys are queued beforehand and run inside its
    // event loop. Capturing by reference is sound because the locals outlive that call.
    QTimer::singleShot(0, &calc, [&] {
        Press(calc, keys);
        calc.close();
    });
    // Closing reports IDCANCEL even after a computed result; the caller gets the number from
    // m_dValue.
    QCOMPARE(calc.DoModal(), IDCANCEL);
    QCOMPARE(calc.m_dValue, result);
}

void tst_Calculator::theDisplayIsWhiteWithABorder()
{
    CCvCalculatorCtrl calc;
    Open(calc, 1234.5);
    calc.show();
    QVERIFY(QTest::qWaitForWindowExposed(&calc));
    CCvStatic* pDisplay = calc.Display();
    QCOMPARE(pDisplay->objectName(), QStringLiteral("1213"));
    const QImage image = Grab(*pDisplay);
    const QColor border(127, 157, 185);
    const int w = image.width();
    const int h = image.height();
    QCOMPARE(PixelAt(image, w / 2, 0), border);
    QCOMPARE(PixelAt(image, w / 2, h - 1), border);
    QCOMPARE(PixelAt(image, 0, h / 2), border);
    QCOMPARE(PixelAt(image, w - 1, h / 2), border);
    // Three pixels in is past the border and well left of the right-aligned digits, so only the
    // background can show here.
    QCOMPARE(PixelAt(image, 3, h / 2), QColor(Qt::white));
    // Right-aligned: the digits sit in the right half.
    QVERIFY(DarkPixels(image, QRect(w / 2, 1, w / 2 - 1, h - 2)) > 20);
    // Both rectangles leave out the outermost pixels. The border would not count anyway: its grey
    // value is about 151, and DarkPixels counts below 100.
    QCOMPARE(DarkPixels(image, QRect(1, 1, w / 2 - 1, h - 2)), 0);
}

// Creates the application object that widgets need and runs the slots. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_Calculator)
#include "tst_Calculator.moc"
