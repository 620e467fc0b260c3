/*
 * Runs a pocket calculator in a small tool window, working from left to right without operator
 * precedence. Clicked keys and the key presses it handles both end in OnKey, which passes the id
 * on to one operation. The state is a running value, the operand being typed and a pending
 * operator; m_bEntry tells which of the two numbers the display shows. Evaluate folds the operand
 * into the value, and ShowNumber redraws the display. The constructor builds the layout first,
 * since the texts and the number need the keys and the display to exist.
 */
#include "controls/CCvCalculatorCtrl.h"

#include "controls/CCvBitmapButton.h"
#include "controls/CCvStatic.h"
#include "core/CLanguageResources.h"
#include "platform/DialogResults.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// The key members, in the order they are attached.
constexpr std::array<int, 20> kKeyOrder{
    CCvCalculatorCtrl::IdDigit0,   CCvCalculatorCtrl::IdDigit1,     CCvCalculatorCtrl::IdDigit2,
    CCvCalculatorCtrl::IdDigit3,   CCvCalculatorCtrl::IdDigit4,     CCvCalculatorCtrl::IdDigit5,
    CCvCalculatorCtrl::IdDigit6,   CCvCalculatorCtrl::IdDigit7,     CCvCalculatorCtrl::IdDigit8,
    CCvCalculatorCtrl::IdDigit9,   CCvCalculatorCtrl::IdAdd,        CCvCalculatorCtrl::IdBackspace,
    CCvCalculatorCtrl::IdSign,     CCvCalculatorCtrl::IdPoint,      CCvCalculatorCtrl::IdSubtract,
    CCvCalculatorCtrl::IdMultiply, CCvCalculatorCtrl::IdDivide,     CCvCalculatorCtrl::IdClearEntry,
    CCvCalculatorCtrl::IdClear,    CCvCalculatorCtrl::IdEquals,
};

// Digit keys: index = digit.
constexpr std::array<int, 10> kDigitIds{
    CCvCalculatorCtrl::IdDigit0, CCvCalculatorCtrl::IdDigit1, CCvCalculatorCtrl::IdDigit2,
    CCvCalculatorCtrl::IdDigit3, CCvCalculatorCtrl::IdDigit4, CCvCalculatorCtrl::IdDigit5,
    CCvCalculatorCtrl::IdDigit6, CCvCalculatorCtrl::IdDigit7, CCvCalculatorCtrl::IdDigit8,
    CCvCalculatorCtrl::IdDigit9,
};

constexpr int kMaxEntryDigits = 10;
constexpr int kAutoDecimals = 6;
// Integer parts of more than 19 digits are written in the "%e" form.
constexpr double kFixedLimit = 1e19;
constexpr COLORREF kDisplayBorder = RGB(127, 157, 185);

// std::to_chars ignores the locale, so the decimal separator is a point everywhere; FormatNumber
// relies on that when it looks for one. A number that does not fit the buffer gives an empty
// string.
QString ToChars(double dValue, std::chars_format format, int nPrecision)
{
    char buffer[128];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, dValue, format, nPrecision);
    if (result.ec != std::errc())
        return QString();
    // to_chars writes no terminating null, so the length comes from the end pointer it returns.
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

// The C "%e" form, also for infinities and NaN.
QString ScientificText(double dValue)
{
    if (std::isnan(dValue))
        return QStringLiteral("nan");
    if (std::isinf(dValue))
        return dValue < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    // Six decimals, as "%e" writes them: 1e20 becomes "1.000000e+20".
    return ToChars(dValue, std::chars_format::scientific, 6);
}

// Digits of the integer part, 0 below 1 in magnitude.
int IntegerDigits(double dValue)
{
    // The number must not be infinite: an infinity divided by 10 stays infinite and the loop would
    // not end. 1234.5 goes 1234, 123, 12, 1, 0 and gives 4.
    double magnitude = std::floor(std::fabs(dValue));
    int count = 0;
    while (magnitude >= 1.0) {
        magnitude = std::floor(magnitude / 10.0);
        ++count;
    }
    return count;
}

} // namespace

CCvCalculatorCtrl::CCvCalculatorCtrl(QWidget* pParent)
    : QDialog(pParent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    BuildLayout();
    // Finds the keys by their object names, so it has to come after BuildLayout.
    ApplyLanguageTexts();

    m_pDisplay->m_crBack = RGB(255, 255, 255);
    m_pDisplay->m_crText = RGB(0, 0, 0);
    m_pDisplay->SetTextAlign(2);
    m_pDisplay->SetTextSize(10);
    for (int side = 0; side < 4; ++side)
        m_pDisplay->m_borders[side].Set(side, 1, kDisplayBorder);
    ShowNumber(-1);
}

CCvCalculatorCtrl::~CCvCalculatorCtrl() = default;

// Makes a key and ties its click to OnKey. An id listed in kKeyOrder gets a CCvBitmapButton, kept
// in m_keys at the same index; the percent and reciprocal keys are not listed and become ordinary
// push buttons.
QPushButton* CCvCalculatorCtrl::AddKey(int nId, const QString& caption)
{
    QPushButton* pKey = nullptr;
    const auto* pSlot = std::find(kKeyOrder.begin(), kKeyOrder.end(), nId);
    if (pSlot != kKeyOrder.end()) {
        auto* pMember = new CCvBitmapButton(caption, this);
        m_keys[size_t(pSlot - kKeyOrder.begin())] = pMember;
        pKey = pMember;
    } else {
        pKey = new QPushButton(caption, this);
    }
    // ApplyLanguageTexts looks the key up by this name, the id in decimal.
    pKey->setObjectName(QString::number(nId));
    // Keys never take the focus, so every key press reaches the calculator
    // itself and Enter never presses a focused key or a default button.
    pKey->setFocusPolicy(Qt::NoFocus);
    pKey->setAutoDefault(false);
    pKey->setDefault(false);
    // Keys are as narrow as their captions allow, not as wide as a dialog
    // button: the layout hands out the width.
    pKey->setMinimumSize(qMax(34, pKey->fontMetrics().horizontalAdvance(caption) + 28), 24);
    pKey->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    connect(pKey, &QPushButton::clicked, this, [this, nId] { OnKey(nId); });
    return pKey;
}

void CCvCalculatorCtrl::BuildLayout()
{
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(9, 9, 9, 9);
    pLayout->setSpacing(6);

    m_pDisplay = new CCvStatic(this);
    m_pDisplay->setObjectName(QString::number(IdDisplay));
    m_pDisplay->setMinimumHeight(22);
    pLayout->addWidget(m_pDisplay);

    auto* pEditRow = new QHBoxLayout;
    pEditRow->setSpacing(4);
    pEditRow->addWidget(AddKey(IdBackspace, QStringLiteral("Backspace")));
    pEditRow->addWidget(AddKey(IdClearEntry, QStringLiteral("CE")));
    pEditRow->addWidget(AddKey(IdClear, QStringLiteral("C")));
    pLayout->addLayout(pEditRow);
    pLayout->addSpacing(4);

    struct CKeyPlace
    {
        int nId;
        const char* caption;
        int row;
        int column;
        int rowSpan;
    };
    static constexpr CKeyPlace kPlaces[] = {
        {IdDigit7, "7", 0, 0, 1},    {IdDigit8, "8", 0, 1, 1},     {IdDigit9, "9", 0, 2, 1},
        {IdDivide, "/", 0, 3, 1},    {IdPercent, "%", 0, 4, 1},    {IdDigit4, "4", 1, 0, 1},
        {IdDigit5, "5", 1, 1, 1},    {IdDigit6, "6", 1, 2, 1},     {IdMultiply, "*", 1, 3, 1},
        {IdReciprocal, "1/x", 1, 4, 1}, {IdDigit1, "1", 2, 0, 1},  {IdDigit2, "2", 2, 1, 1},
        {IdDigit3, "3", 2, 2, 1},    {IdSubtract, "-", 2, 3, 1},   {IdEquals, "=", 2, 4, 2},
        {IdDigit0, "0", 3, 0, 1},    {IdSign, "+/-", 3, 1, 1},     {IdPoint, ".", 3, 2, 1},
        {IdAdd, "+", 3, 3, 1},
    };
    auto* pGrid = new QGridLayout;
    pGrid->setHorizontalSpacing(4);
    pGrid->setVerticalSpacing(4);
    for (const CKeyPlace& place : kPlaces) {
        QPushButton* pKey = AddKey(place.nId, QString::fromLatin1(place.caption));
        // "=" spans the last two rows, and a push button does not grow in height by default; the
        // expanding policy lets it fill both.
        if (place.rowSpan > 1)
            pKey->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        // Column 3 of the grid is the gap before the operators.
        pGrid->addWidget(pKey, place.row, place.column < 3 ? place.column : place.column + 1, place.rowSpan, 1);
    }
    // A gap sets the operator column apart from the digits.
    pGrid->addItem(new QSpacerItem(4, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 3);
    pLayout->addLayout(pGrid);
    // The window has the smallest size at which every caption fits.
    pLayout->setSizeConstraint(QLayout::SetMinimumSize);
}

// The one way in for mouse and keyboard, so a key does the same either way. A digit's place in
// kDigitIds is its value; an id that matches nothing is ignored.
void CCvCalculatorCtrl::OnKey(int nId)
{
    const auto* pDigit = std::find(kDigitIds.begin(), kDigitIds.end(), nId);
    if (pDigit != kDigitIds.end())
        return AddDigit(int(pDigit - kDigitIds.begin()));
    switch (nId) {
    case IdPoint:
        return DecimalPoint();
    case IdSign:
        return ChangeSign();
    case IdAdd:
        return SetOperator(OpAdd);
    case IdSubtract:
        return SetOperator(OpSubtract);
    case IdMultiply:
        return SetOperator(OpMultiply);
    case IdDivide:
        return SetOperator(OpDivide);
    case IdEquals:
        return Equals();
    case IdBackspace:
        return Backspace();
    case IdClearEntry:
        return ClearEntry();
    case IdClear:
        return ClearAll();
    case IdPercent:
        return Percent();
    case IdReciprocal:
        return Reciprocal();
    default:
        return;
    }
}

void CCvCalculatorCtrl::keyPressEvent(QKeyEvent* pEvent)
{
    // These keys are taken before QDialog sees them: there Escape would close the window, while
    // here it clears the calculation.
    switch (pEvent->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return OnKey(IdEquals);
    case Qt::Key_Escape:
        return OnKey(IdClear);
    case Qt::Key_F9:
        return OnKey(IdSign);
    case Qt::Key_Backspace:
        return OnKey(IdBackspace);
    case Qt::Key_Delete:
        return OnKey(IdClearEntry);
    default:
        break;
    }
    // The typed character is compared rather than the key code, so "*" or "+" works wherever the
    // keyboard layout puts it, shifted or not. Point and comma both start the decimals.
    const QString text = pEvent->text();
    if (text.size() == 1) {
        const QChar c = text.at(0);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            return OnKey(kDigitIds[size_t(c.unicode() - '0')]);
        switch (c.unicode()) {
        case '.':
        case ',':
            return OnKey(IdPoint);
        case '+':
            return OnKey(IdAdd);
        case '-':
            return OnKey(IdSubtract);
        case '*':
            return OnKey(IdMultiply);
        case '/':
            return OnKey(IdDivide);
        default:
            break;
        }
    }
    if (pEvent->key() == Qt::Key_Minus)
        return OnKey(IdSubtract);
    QDialog::keyPressEvent(pEvent);
}

void CCvCalculatorCtrl::showEvent(QShowEvent* pEvent)
{
    // Captions may have changed since the last show, and with them the keys' least widths.
    // Activating the layout brings its minimum size up to date before the window is fixed to it.
    layout()->activate();
    setFixedSize(layout()->minimumSize());
    QDialog::showEvent(pEvent);
}

// Starts afresh from a number: any entry ends and a pending operator is dropped. The last
// operator, which a repeated "=" uses, stays.
void CCvCalculatorCtrl::SetValue(double dValue)
{
    m_dValue = dValue;
    m_bEntry = false;
    m_nOperator = OpNone;
    m_nDecimals = 0;
    ShowNumber(-1);
}

// Replaces the operand as if it had been typed. The running value and the pending operator stay,
// so the next operator or "=" still combines them with it.
void CCvCalculatorCtrl::SetEntry(double dValue, int nDecimals)
{
    m_dEntry = dValue;
    m_bEntry = true;
    ShowNumber(nDecimals);
}

int CCvCalculatorCtrl::DoModal()
{
    const double opened = m_dValue;
    exec();
    // A division by zero leaves no number to hand back: the caller gets the
    // value the calculator was opened with.
    if (!std::isfinite(m_dValue))
        m_dValue = opened;
    // The result code is the same however the window was closed; the outcome is in m_dValue. An
    // operand typed but not yet evaluated is not part of it.
    return IDCANCEL;
}

void CCvCalculatorCtrl::ApplyLanguageTexts()
{
    // The dialog's own labels; the English ones stand in while no language
    // file is loaded.
    const auto text = [](int control, const char* english) {
        const QString label = g_resources.GetDialogText(kDialogId, control);
        return label.isEmpty() ? QString::fromLatin1(english) : label;
    };
    setWindowTitle(text(0, "Calculator"));
    const struct
    {
        int nId;
        const char* english;
    } worded[] = {{IdBackspace, "Backspace"}, {IdClearEntry, "CE"}, {IdClear, "C"}};
    for (const auto& key : worded) {
        if (auto* pKey = findChild<QPushButton*>(QString::number(key.nId))) {
            const QString caption = text(key.nId, key.english);
            pKey->setText(caption);
            // The same width rule as in AddKey, repeated because a translated caption may be
            // longer: one of 60 pixels asks for 88, a very short one for 34.
            pKey->setMinimumSize(qMax(34, pKey->fontMetrics().horizontalAdvance(caption) + 28), 24);
        }
    }
}

void CCvCalculatorCtrl::ShowModeless(const QString& title)
{
    // The language may have changed since the window was made.
    ApplyLanguageTexts();
    // Comes after the language texts, which set a title of their own; a caller's title replaces
    // it, and an empty one leaves it.
    if (!title.isEmpty())
        setWindowTitle(title);
    setModal(false);
    show();
    raise();
    activateWindow();
}

void CCvCalculatorCtrl::AddDigit(int nDigit)
{
    if (nDigit < 0 || nDigit > 9)
        return;
    // The first digit after a result or an operator begins a new operand; the running value is
    // left for Evaluate.
    if (!m_bEntry) {
        m_dEntry = 0.0;
        m_bDecimalPoint = false;
        m_bEntry = true;
        m_nDecimals = 0;
    }
    // An entry holds at most 10 digits; an entry that is no longer a number
    // (after 1/x of 0) takes none.
    if (!std::isfinite(m_dEntry) || IntegerDigits(m_dEntry) + m_nDecimals >= kMaxEntryDigits)
        return;
    // The digit takes the entry's sign so that it grows away from zero: -12 and then 3 gives -120
    // - 3 = -123.
    const double digit = m_dEntry < 0 ? -nDigit : nDigit;
    if (!m_bDecimalPoint) {
        m_dEntry = m_dEntry * 10.0 + digit;
    } else {
        // With one decimal already there, 1.2 and then 5 adds 5 * 10^-2 and gives 1.25.
        m_dEntry += digit * std::pow(10.0, -(m_nDecimals + 1));
        ++m_nDecimals;
    }
    ShowNumber(m_nDecimals);
}

void CCvCalculatorCtrl::DecimalPoint()
{
    if (!m_bEntry) {
        // A new entry starts without decimals, also after a result that had some.
        m_dEntry = 0.0;
        m_bEntry = true;
        m_nDecimals = 0;
        ShowNumber(m_nDecimals);
    }
    // Nothing needs redrawing for a whole number already being typed, because FormatNumber shows
    // it with a trailing point anyway. The flag only sends the next digit to the decimals.
    m_bDecimalPoint = true;
}

void CCvCalculatorCtrl::ChangeSign()
{
    if (m_bEntry) {
        m_dEntry = -m_dEntry;
        ShowNumber(-1);
    } else {
        SetValue(-m_dValue);
    }
}

void CCvCalculatorCtrl::SetOperator(int nOperator)
{
    // A pending operation is finished before the new operator is stored, which makes the chain run
    // from left to right: 2 + 3 * 4 = gives 5 at the "*" and then 20. Without a new operand the
    // operator is merely replaced.
    if (m_bEntry)
        Evaluate();
    m_nOperator = nOperator;
    // "=" right after an operator takes the result as the second operand.
    if (!m_bEntry)
        m_dEntry = m_dValue;
}

void CCvCalculatorCtrl::Evaluate()
{
    switch (m_nOperator) {
    case OpAdd:
        m_dValue += m_dEntry;
        break;
    case OpSubtract:
        m_dValue -= m_dEntry;
        break;
    case OpMultiply:
        m_dValue *= m_dEntry;
        break;
    case OpDivide:
        // Division by zero gives an infinity or NaN; C clears it.
        m_dValue /= m_dEntry;
        break;
    // No operator is pending: the operand itself becomes the value, as with the first number of a
    // calculation.
    default:
        m_dValue = m_dEntry;
        break;
    }
    // m_dEntry is left as it is, and with the operator noted here a further "=" can repeat the
    // step.
    m_nLastOperator = m_nOperator;
    m_bEntry = false;
    ShowNumber(-1);
}

void CCvCalculatorCtrl::Equals()
{
    // Another "=" after a result repeats the last operation with the same operand: 2 + 3 = gives
    // 5, and the next "=" gives 8.
    if (!m_bEntry && m_nOperator == OpNone)
        m_nOperator = m_nLastOperator;
    Evaluate();
    m_nOperator = OpNone;
}

void CCvCalculatorCtrl::Backspace()
{
    if (!m_bEntry || !std::isfinite(m_dEntry))
        return;
    if (!m_bDecimalPoint) {
        // Drops the last integer digit and any decimals.
        m_dEntry = std::trunc(m_dEntry / 10.0);
        ShowNumber(-1);
        return;
    }
    // Only the point was typed after the integer, so only the flag goes; the number and its
    // display stay the same.
    if (m_nDecimals == 0) {
        m_bDecimalPoint = false;
        return;
    }
    const double integer = std::trunc(m_dEntry);
    const double scale = std::pow(10.0, m_nDecimals);
    // The typed decimals as a whole number, without the float noise of the sums.
    const double decimals = std::round((m_dEntry - integer) * scale);
    // For 1.25 the decimals are 25 and the scale 100: 25 loses its last digit, and 2 / 10 put back
    // on 1 gives 1.2. A negative entry works alike, since trunc and the decimals keep its sign.
    m_dEntry = integer + std::trunc(decimals / 10.0) / (scale / 10.0);
    --m_nDecimals;
    if (m_nDecimals == 0)
        m_bDecimalPoint = false;
    ShowNumber(-1);
}

void CCvCalculatorCtrl::ClearEntry()
{
    // During an entry only the operand becomes zero, shown as "0.0", and the calculation can go
    // on; otherwise the value and the pending operator are cleared too.
    if (m_bEntry)
        SetEntry(0.0, 1);
    else
        SetValue(0.0);
}

void CCvCalculatorCtrl::ClearAll()
{
    SetValue(0.0);
}

void CCvCalculatorCtrl::Percent()
{
    // Takes the operand as a percentage of the running value: 200 + 10 % turns the operand into
    // 20, and "=" then gives 220.
    SetEntry(m_dValue * m_dEntry / 100.0, -1);
}

void CCvCalculatorCtrl::Reciprocal()
{
    // The reciprocal of 4 becomes the operand 0.25. For 0 it is an infinity, shown as "inf", which
    // digits and Backspace leave alone.
    SetEntry(1.0 / m_dEntry, -1);
}

// A negative count of decimals means as many as needed, up to six; otherwise that many are shown,
// zeros included. A whole number ends in a point.
QString CCvCalculatorCtrl::FormatNumber(double dValue, int nDecimals)
{
    if (!std::isfinite(dValue) || std::fabs(dValue) >= kFixedLimit)
        return ScientificText(dValue);
    if (nDecimals < 0) {
        // 2.5 is first written "2.500000"; dropping the zeros leaves one decimal. For "5.000000"
        // the search stops at the point, so none are left and the result is "5.".
        const QString six = ToChars(dValue, std::chars_format::fixed, kAutoDecimals);
        const int point = int(six.indexOf(QLatin1Char('.')));
        int last = int(six.size()) - 1;
        while (last > point && six.at(last) == QLatin1Char('0'))
            --last;
        nDecimals = last - point;
    }
    // Enough for every entry; more decimals than a double holds show nothing new.
    nDecimals = qMin(nDecimals, 30);
    // Below the fixed limit the text has at most 19 digits, a sign, a point and 30 decimals, which
    // fits the buffer in ToChars.
    QString text = ToChars(dValue, std::chars_format::fixed, nDecimals);
    // A value that rounds to zero has no sign.
    if (text.startsWith(QLatin1Char('-'))
        && std::all_of(text.begin() + 1, text.end(), [](QChar c) { return c == u'0' || c == u'.'; }))
        text.remove(0, 1);
    if (nDecimals == 0)
        text += QLatin1Char('.');
    return text;
}

QString CCvCalculatorCtrl::DisplayText() const
{
    return m_pDisplay->m_strText;
}

void CCvCalculatorCtrl::ShowNumber(int nDecimals)
{
    if (!m_pDisplay)
        return;
    // An unfinished entry takes precedence; once it is evaluated the display goes over to the
    // running value.
    m_pDisplay->m_strText = FormatNumber(m_bEntry ? m_dEntry : m_dValue, nDecimals);
    m_pDisplay->repaint();
}
