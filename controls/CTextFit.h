#pragma once

#include <QFont>
#include <QList>
#include <QString>

#include <functional>

class QEvent;
class QPoint;
class QWidget;

// A figure is shown whole or not at all: where its room is too narrow for
// it, it is drawn in a smaller size of its font instead of being cut (a
// balance that lost its decimals, or its last digits, would read as another
// number). It is never drawn smaller than a person can read, though: below
// that floor it shows in short form (1.2M), and the whole figure goes to the
// tooltip of its place.
class CTextFit
{
public:
    // The font itself when the text fits the width, else the largest
    // smaller size of it in which the text fits, never below the floor.
    static QFont FontToFit(const QFont& font, const QString& text, double width);

    // What a figure's place shows: the text, whole or short, and its font.
    struct CFitted
    {
        QFont font;
        QString text;
        // The text is the figure's short form; the whole goes to the tooltip.
        bool bShortened = false;
    };
    static CFitted FitFigure(const QFont& font, const QString& text, double width);
    // The same, for a text whose advance in the font the caller measured
    // already (QFontMetricsF::horizontalAdvance).
    static CFitted FitFigure(const QFont& font, const QString& text, double width, double advance);

    // The least size a figure is drawn in, about the system's small font,
    // in points and in pixels of the screen.
    static double LeastPointSize();
    static int LeastPixelSize();
    // The font at the least size, or the font itself when it is smaller.
    static QFont LeastFont(const QFont& font);
    // Every size FontToFit may give for the font, the font itself first and
    // then smaller, down to the least size.
    static QList<QFont> FittedSizes(const QFont& font);

    // The figure of the text (its digits and the marks between them) as
    // thousands (K), millions (M), billions (B) or trillions (T) with at most
    // the decimals given, signs and currency kept: "-€1,234,567.89" gives
    // "-€1.2M". A figure under a thousand loses its decimals; a text without
    // a plain figure stays as it is.
    static QString ShortFigure(const QString& text, int decimals);
    // Answers a tooltip event of a view's viewport with the whole figure
    // under its point (no text hides the tip shown); true when the event was
    // a tooltip, which the view then takes as handled.
    static bool AnswerToolTip(QEvent* pEvent, QWidget* pViewport, const std::function<QString(const QPoint&)>& tipAt);
};
