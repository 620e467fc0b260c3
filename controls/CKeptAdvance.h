#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QString>

// A text's advance in a font (QFontMetrics or QFontMetricsF, as the caller
// measured it before), kept until the text or the font changes. A pane's
// least size is asked for dozens of times while the window is shown and laid
// out, and each ask laid its texts out again.
template <class Metrics>
class CKeptAdvance
{
public:
    auto Of(const QFont& font, const QString& text) const
    {
        if (!m_bKept || text != m_strText || font != m_font) {
            m_font = font;
            m_strText = text;
            m_advance = Metrics(font).horizontalAdvance(text);
            m_bKept = true;
        }
        return m_advance;
    }

private:
    mutable QFont m_font;
    mutable QString m_strText;
    mutable decltype(Metrics(QFont()).horizontalAdvance(QString())) m_advance{};
    mutable bool m_bKept = false;
};
