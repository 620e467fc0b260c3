#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// The text of a file to import, read a piece at a time.
//
// A UTF-8 file stays in its own bytes (a file in the legacy code page is
// turned into UTF-8 first) and its characters are decoded a block at a
// time as the readers walk it: decoded whole, a file would take twice its
// size in UTF-16. A UTF-16 file, or a text given as such, is kept as it is.
// Positions are offsets into what is kept: bytes of the UTF-8, or UTF-16
// code units; a position a cursor gives is always at a character's start.
class CImportText
{
public:
    // Bytes decoded at a time.
    static constexpr qsizetype kBlockBytes = 64 * 1024;

    CImportText() = default;
    // A text already decoded (tests and the fuzz targets hand one over).
    CImportText(const QString& text) : m_text(text) {}

    // The file's bytes decoded as CImportTarget::DecodeText decides: UTF-16
    // after its byte-order mark, or UTF-8 after one leading byte-order mark;
    // a file that is not valid UTF-8 was written by an older program in the
    // legacy code page. A block size other than kBlockBytes is for tests.
    static CImportText FromBytes(QByteArray bytes, qsizetype blockBytes = kBlockBytes);

    // The length of the text in positions.
    qsizetype Size() const { return m_bUtf8 ? m_bytes.size() : m_text.size(); }
    // The whole text decoded.
    QString ToString() const;

    // The characters from one position up to another, in order.
    class CCursor
    {
    public:
        explicit CCursor(const CImportText& text, qsizetype from = 0, qsizetype to = -1);

        bool AtEnd() const { return m_nIndex >= m_block.size() && m_nBlockEnd >= m_nEnd; }
        // The next character, taken or only looked at; only where AtEnd is
        // false.
        QChar Next()
        {
            if (m_nIndex >= m_block.size())
                LoadBlock();
            const QChar c = m_block.at(m_nIndex++);
            m_nPos += Width(c);
            return c;
        }
        QChar Peek()
        {
            if (m_nIndex >= m_block.size())
                LoadBlock();
            return m_block.at(m_nIndex);
        }
        // The characters from here up to the first one the stop accepts or
        // the end of the decoded block, taken; empty at such a character or
        // at the block's end (Next goes on from there). A reader takes the
        // plain characters of a field so, not one at a time.
        template <typename Stop> QStringView NextRun(Stop isStop)
        {
            const qsizetype from = m_nIndex;
            qsizetype end = from;
            while (end < m_block.size() && !isStop(m_block.at(end)))
                ++end;
            const QStringView run = m_block.sliced(from, end - from);
            Pass(run);
            m_nIndex = end;
            return run;
        }
        // The next line, up to a line feed, a carriage return or both; a
        // line longer than most keeps that many characters and its length
        // tells the whole. False at the end of the text.
        bool NextLine(QString& line, qsizetype& length, qsizetype most);
        // The position of the next character.
        qsizetype Position() const { return m_nPos; }

    private:
        // Positions a character takes.
        qsizetype Width(QChar c) const
        {
            if (!m_text.m_bUtf8)
                return 1;
            const char16_t u = c.unicode();
            if (u < 0x80)
                return 1;
            if (u < 0x800)
                return 2;
            // A pair is four bytes, counted at its first half.
            if (QChar::isHighSurrogate(u))
                return 4;
            if (QChar::isLowSurrogate(u))
                return 0;
            return 3;
        }
        void LoadBlock();
        // Moves the position past characters of the block.
        void Pass(QStringView part)
        {
            if (m_text.m_bUtf8) {
                for (const QChar c : part)
                    m_nPos += Width(c);
            } else {
                m_nPos += part.size();
            }
        }

        const CImportText& m_text;
        // The block's characters: the kept text's own, or those decoded.
        QStringView m_block;
        QString m_decoded;
        qsizetype m_nIndex = 0;
        // Where the block ends in the text, and where the cursor stops.
        qsizetype m_nBlockEnd = 0;
        qsizetype m_nEnd = 0;
        qsizetype m_nPos = 0;
    };

private:
    QString m_text;
    QByteArray m_bytes;
    bool m_bUtf8 = false;
    qsizetype m_nBlockBytes = kBlockBytes;
};
