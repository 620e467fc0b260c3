/*
 * Flattens paragraphs and documents to plain text, with one U+FFFC standing in for each picture so
 * that its place in the text is kept.
 */
#include "platform/CRtfDocument.h"

#include <QStringList>

QString CRtfParagraph::PlainText() const
{
    QString text;
    for (const CRtfRun& run : runs)
        text += run.picture >= 0 ? QString(QChar::ObjectReplacementCharacter) : run.text;
    return text;
}

QString CRtfDocument::PlainText() const
{
    QStringList paragraphs;
    for (const CRtfBlock& block : blocks) {
        if (const auto* paragraph = std::get_if<CRtfParagraph>(&block)) {
            paragraphs << paragraph->PlainText();
            continue;
        }
        // Goes row by row: two rows of two one-paragraph cells add four lines.
        for (const CRtfRow& row : std::get<CRtfTable>(block).rows)
            for (const CRtfCell& cell : row.cells)
                for (const CRtfParagraph& paragraph : cell.paragraphs)
                    paragraphs << paragraph.PlainText();
    }
    return paragraphs.join(QLatin1Char('\n'));
}
