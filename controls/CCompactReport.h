#pragma once

#include "controls/CRichContent.h"
#include "platform/CRtfReader.h"

#include <QByteArray>
#include <QFont>
#include <QString>
#include <QTextCharFormat>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QTextDocument;

// A long report kept in a compact form instead of one document of the
// whole (which costs about 1.5 kB a row, so that a report of a million rows
// would not fit): its RTF text cut into parts of a few table rows each,
// compressed, with the reader's state where each part begins, and the plain
// text of the whole, one character per position. Any run of parts is made
// into a document of its own when it is to be shown, as the whole would
// show it there: position p of that document is position Start(first) + p
// of the whole.
class CCompactReport
{
public:
    // The rows of a table a part holds (the text builder's parts, so that a
    // part's table stands as it stands in the whole).
    static size_t RowsPerPart();

    // Reads the content and measures each of its parts (Read, Measure), on
    // whatever thread calls it. Null when cancelled.
    static std::unique_ptr<CCompactReport> Make(const CRichContent& content, const QFont& font,
                                                const QTextCharFormat& base, const std::atomic<bool>* pCancel);
    // Reads the content into its parts; its text and positions are known
    // once measured. Null when cancelled.
    static std::unique_ptr<CCompactReport> Read(const CRichContent& content, const QFont& font,
                                                const QTextCharFormat& base, const std::atomic<bool>* pCancel);
    // Makes each part's document once, for its text; false when cancelled.
    // betweenParts, when given, is called before each part (on the thread
    // that measures), so that work asked for meanwhile need not wait for
    // the whole.
    bool Measure(const std::atomic<bool>* pCancel, const std::function<void()>& betweenParts = {});

    // Reads a content's RTF text a piece at a time as it is made into its
    // parts (as Read does), so that the text is never held whole.
    class CFiller
    {
    public:
        CFiller(const QFont& font, const QTextCharFormat& base);
        ~CFiller();
        CFiller(const CFiller&) = delete;
        CFiller& operator=(const CFiller&) = delete;
        // The next piece of the text; false when cancelled.
        bool Add(QStringView piece, const std::atomic<bool>* pCancel);
        // The report of the text given, with the pictures to place in it,
        // to be measured; null when cancelled.
        std::unique_ptr<CCompactReport> Finish(std::vector<CRichPlacing> placings, const std::atomic<bool>* pCancel);

    private:
        bool AddPart(CRtfDocument&& part, const CRtfReader::CPart& where, QStringView text);

        std::unique_ptr<CCompactReport> m_pReport;
        // The shape of the table the last part ended in.
        std::shared_ptr<CRtfTableShape> m_open;
        CRtfReader::CPartStream m_stream;
    };
    ~CCompactReport();
    CCompactReport& operator=(const CCompactReport&) = delete;
    // A copy of its own, made at once: the parts' compressed text and the
    // plain text are shared until either changes, so that it can be read
    // on another thread while this one changes or goes.
    std::unique_ptr<CCompactReport> Clone() const;

    size_t Parts() const { return m_parts.size(); }
    // Where the part begins in the whole; Start(Parts()) is Length().
    long Start(size_t part) const { return part < m_parts.size() ? m_parts[part].start : m_nLength; }
    long Length() const { return m_nLength; }
    // The text of the whole as a document of it holds it (paragraph ends,
    // table marks and pictures each one character), without the last
    // paragraph end.
    const QString& Text() const { return m_text; }
    // The first position of the text at or after from, as a document of the
    // whole finds it (within a paragraph, case-insensitive, a no-break space
    // found as a space); -1 when absent.
    long Find(const QString& text, long from) const;
    // How many pictures placing the text would put in: its occurrences, or
    // at most one.
    int Occurrences(const QString& text, bool every) const;
    // Puts a picture in place of the text as well, measuring the parts again.
    void AddPlacing(const CRichPlacing& placing);
    // The font of the documents made from now on.
    void SetFont(const QFont& font) { m_font = font; }
    // A part lacks some of its text: it passed the memory bound of one
    // document, or nested too deep, when measured. No whole written from the
    // parts would then be whole.
    bool IsCut() const { return m_bCut; }
    // The part holding the position (the last part for its length).
    size_t PartOf(long position) const;

    // Moves the document of the parts [first, last) down to the parts
    // [newFirst, newLast): the parts it keeps stay as they are (laid out),
    // the new ones go in at its end and the ones left behind come out at
    // its beginning. False when it cannot (the document is then no longer
    // that of any parts).
    bool Slide(QTextDocument* doc, size_t first, size_t last, size_t newFirst, size_t newLast) const;

    // Makes the (empty) document that of the parts [first, last). Before
    // the report is measured, a picture of one occurrence is in no part
    // yet: such a window lacks it.
    void Window(size_t first, size_t last, QTextDocument* doc) const;
    // The same for the last parts of a content; before it is measured (an
    // end made alone never is), its pictures of one occurrence (a report's
    // chart under its totals) go in where the window first has their text.
    void EndWindow(size_t first, size_t last, QTextDocument* doc) const;
    // The memory its text takes: the parts' compressed text and the plain
    // text of the whole, in bytes.
    qint64 HeldBytes() const;
    // Some picture goes in place of the first occurrence of its text only.
    bool HasSinglePictures() const;

private:
    struct CPiece
    {
        QByteArray text; // compressed UTF-8
        CRtfReader::CPart where;
        // The shape of each of its tables, in order.
        std::vector<std::shared_ptr<const CRtfTableShape>> shapes;
        bool continuesTable = false;
        long start = 0;
    };

    CCompactReport() = default;
    CCompactReport(const CCompactReport&) = default;
    CRtfDocument ReadPiece(size_t part) const;
    // Builds the parts into the document; placings of one picture that are
    // not placed yet are tried when pPlacedIn is given, and marked there.
    // False when some of their text was cut.
    bool Build(size_t first, size_t last, QTextDocument* doc, std::vector<long>* pPlacedIn) const;

    std::vector<CPiece> m_parts;
    QString m_text;
    long m_nLength = 0;
    bool m_bCut = false;
    QFont m_font;
    QTextCharFormat m_base;
    std::vector<CRichPlacing> m_placings;
    // For each placing of one picture, the part it went into (-1: none).
    std::vector<long> m_placedIn;
};
