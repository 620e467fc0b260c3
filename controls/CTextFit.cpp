#include "controls/CTextFit.h"

#include "controls/CTextAdvance.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLocale>
#include <QScreen>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

double Advance(const QFont& font, const QString& text)
{
    return CTextAdvance::Of(font, text);
}

// Below about 7 points digits lose the strokes that tell 6 and 8 from 0.
constexpr double kLeastReadablePoints = 7.0;

double ScreenDpi()
{
    const QScreen* pScreen = QGuiApplication::primaryScreen();
    return pScreen ? pScreen->logicalDotsPerInchY() : 96.0;
}

bool InPoints(const QFont& font)
{
    return font.pointSizeF() > 0;
}

double SizeOf(const QFont& font)
{
    return InPoints(font) ? font.pointSizeF() : double(font.pixelSize());
}

QFont Sized(QFont font, double size)
{
    if (InPoints(font))
        font.setPointSizeF(size);
    else
        font.setPixelSize(std::max(1, int(size)));
    return font;
}

double LeastSizeFor(const QFont& font)
{
    return InPoints(font) ? CTextFit::LeastPointSize() : double(CTextFit::LeastPixelSize());
}

// The steps FontToFit takes from size to size.
double SizeStep(const QFont& font)
{
    return InPoints(font) ? 0.25 : 1.0;
}

} // namespace

double CTextFit::LeastPointSize()
{
    // The platform's smallest readable font where it names one below the
    // general font; otherwise four fifths of the general font.
    const QFont general = QGuiApplication::font();
    const double generalPoints =
        general.pointSizeF() > 0 ? general.pointSizeF() : general.pixelSize() * 72.0 / ScreenDpi();
    // The platform answers through its font configuration, which costs
    // more than the rest of a fitted figure: every figure of a grid of
    // large balances asks, at every paint. Its answer stands while the
    // program runs.
    static const double smallest = [] {
        const QFont small = QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont);
        return small.pointSizeF() > 0 ? small.pointSizeF() : small.pixelSize() * 72.0 / ScreenDpi();
    }();
    double least = smallest;
    if (least <= 0 || least >= generalPoints)
        least = generalPoints * 0.8;
    return std::max(kLeastReadablePoints, least);
}

int CTextFit::LeastPixelSize()
{
    return int(std::ceil(LeastPointSize() * ScreenDpi() / 72.0));
}

QFont CTextFit::LeastFont(const QFont& font)
{
    const double size = SizeOf(font);
    if (size <= 0)
        return font;
    return Sized(font, std::min(size, LeastSizeFor(font)));
}

QList<QFont> CTextFit::FittedSizes(const QFont& font)
{
    QList<QFont> sizes{font};
    const double full = SizeOf(font);
    if (full <= 0)
        return sizes;
    const double least = std::min(full, LeastSizeFor(font));
    const double step = SizeStep(font);
    for (double size = std::floor(full / step) * step; size > least; size -= step)
        if (size < full)
            sizes << Sized(font, size);
    if (least < full)
        sizes << Sized(font, least);
    return sizes;
}

namespace {

// The font FontToFit gives, and the text's advance in it: a figure that is
// fitted is measured at every size tried, and laying out its text is most of
// what the fit costs at a paint.
struct CSizedText
{
    QFont font;
    double dAdvance = 0;
};

CSizedText FitWithAdvance(const QFont& font, const QString& text, double width, double needed)
{
    if (needed <= width || text.isEmpty())
        return {font, needed};
    double size = SizeOf(font);
    if (size <= 0)
        return {font, needed};
    const double full = size;
    // The last size found to fit, with the advance there.
    double fitSize = -1;
    double fitAdvance = 0;
    const auto fits = [&](double value) {
        const double advance = Advance(Sized(font, value), text);
        if (advance > width)
            return false;
        fitSize = value;
        fitAdvance = advance;
        return true;
    };
    // Widths follow the size nearly in proportion; hinting may want a step
    // or two either way.
    const double step = SizeStep(font);
    const double least = std::min(full, LeastSizeFor(font));
    size = std::max(least, std::floor(full * std::max(0.0, width) / needed / step) * step);
    while (size > least && !fits(size))
        size = std::max(least, size - step);
    while (size + step < full && fits(size + step))
        size += step;
    const QFont fitted = Sized(font, size);
    return {fitted, size == fitSize ? fitAdvance : Advance(fitted, text)};
}

} // namespace

QFont CTextFit::FontToFit(const QFont& font, const QString& text, double width)
{
    return FitWithAdvance(font, text, width, Advance(font, text)).font;
}

CTextFit::CFitted CTextFit::FitFigure(const QFont& font, const QString& text, double width)
{
    return FitFigure(font, text, width, Advance(font, text));
}

CTextFit::CFitted CTextFit::FitFigure(const QFont& font, const QString& text, double width, double advance)
{
    const CSizedText whole = FitWithAdvance(font, text, width, advance);
    if (whole.dAdvance <= width)
        return {whole.font, text, false};
    // Too wide even at the floor: the short form, as large as it fits, and
    // at the floor when nothing fits.
    QString shortest = text;
    for (int decimals : {1, 0}) {
        shortest = ShortFigure(text, decimals);
        if (shortest == text)
            break;
        const CSizedText shortened = FitWithAdvance(font, shortest, width, Advance(font, shortest));
        if (shortened.dAdvance <= width)
            return {shortened.font, shortest, true};
    }
    return {LeastFont(font), shortest, shortest != text};
}

QString CTextFit::ShortFigure(const QString& text, int decimals)
{
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text.at(i).isDigit()) {
            if (first < 0)
                first = i;
            last = i;
        }
    if (first < 0)
        return text;
    const QString body = text.mid(first, last - first + 1);
    // The marks between the digits: group marks, and a decimal mark that
    // is the last of them where it differs from the others or is not
    // followed by a group of three. A letter (an exponent) is no plain
    // figure.
    QList<qsizetype> marks;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        if (c.isLetter())
            return text;
        if (!c.isDigit())
            marks << i;
    }
    qsizetype decimalAt = -1;
    if (!marks.isEmpty()) {
        const qsizetype lastMark = marks.back();
        const bool differs = marks.size() > 1 && body.at(lastMark) != body.at(marks.front());
        const bool groupOfThree = body.size() - lastMark - 1 == 3;
        if (differs || !groupOfThree)
            decimalAt = lastMark;
    }
    QString digits;
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (i == decimalAt)
            digits += QLatin1Char('.');
        else if (body.at(i).isDigit())
            digits += body.at(i);
    }
    const QChar point = decimalAt >= 0 ? body.at(decimalAt) : QLocale().decimalPoint().front();
    const double whole = digits.toDouble();
    static const char* const kUnits[] = {"", "K", "M", "B", "T"};
    int unit = 0;
    double value = whole;
    while (unit < 4 && std::round(value) >= 1000.0) {
        value /= 1000.0;
        ++unit;
    }
    // 999,950 is "1M", not "1000.0K".
    const double scale = std::pow(10.0, unit == 0 ? 0 : decimals);
    double rounded = std::round(value * scale) / scale;
    if (rounded >= 1000.0 && unit < 4) {
        rounded /= 1000.0;
        ++unit;
    }
    QString number = QString::number(rounded, 'f', unit == 0 ? 0 : decimals);
    if (number.contains(QLatin1Char('.'))) {
        while (number.endsWith(QLatin1Char('0')))
            number.chop(1);
        if (number.endsWith(QLatin1Char('.')))
            number.chop(1);
        number.replace(QLatin1Char('.'), point);
    }
    return text.left(first) + number + QLatin1String(kUnits[unit]) + text.mid(last + 1);
}

bool CTextFit::AnswerToolTip(QEvent* pEvent, QWidget* pViewport, const std::function<QString(const QPoint&)>& tipAt)
{
    if (pEvent->type() != QEvent::ToolTip)
        return false;
    const auto* pHelp = static_cast<QHelpEvent*>(pEvent);
    const QString tip = tipAt(pHelp->pos());
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(pHelp->globalPos(), tip, pViewport);
    return true;
}
