/*
 * Feeds RTF text to CCvRichEditCtrl and checks what comes out again: text and positions, formats
 * in its document, saved files, printed pages and pixels on screen. Most tests find a word with
 * FindText and use the position it returns to read text, select, or look up a format, so the
 * control's positions and those of its QTextDocument must agree. Fixture supplies a shared report
 * with every kind of content, and the helpers read tables and pictures back from the document.
 * Saved and printed files are also read by outside programs, which must be installed.
 */
#include "controls/CCvRichEditCtrl.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>

namespace {

// RTF carries picture data as hex digits, two for each byte.
QString Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

// Small, with a sharp coloured block on white, so that whole images can be compared after a round
// trip.
QImage TestPicture()
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(5, 5, 20, 10, QColor(0, 120, 200));
    return image;
}

// PNG loses nothing, which lets the tests demand an equal picture and not just a similar one.
QByteArray Png(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// A report-like document: a centred bold title, a paragraph with italic,
// sizes and colours, a 3x3 table with shading and borders, a picture and a
// closing paragraph.
QString Fixture()
{
    // Font sizes are in half points: \fs36 is 18 pt, \fs28 is 14 pt. The colour table opens with
    // an empty default entry, so \cf1 is the red and colour 2 the light grey used for shading.
    QString rtf = QStringLiteral(
        "{\\rtf1\\fbidis\\ansi\\ansicpg1252\\deff0\\deflang1033"
        "{\\fonttbl{\\f0\\fswiss\\fprq2\\fcharset0 Liberation Sans;}{\\f1\\fswiss\\fprq2\\fcharset177 Liberation "
        "Sans;}}"
        "{\\colortbl ;\\red200\\green0\\blue0;\\red220\\green220\\blue220;}"
        "\\pard\\qc\\b\\fs36 Spending Report\\b0\\fs20\\par"
        "\\pard\\qr\\li360 Plain {\\i slanted} {\\cf1 red} {\\fs28 large}\\par"
        "\\pard\\qj Justified text\\par");
    const char* cells[3][3] = {{"Name", "Date", "Amount"}, {"Rent", "May", "700"}, {"Food", "June", "80"}};
    for (const auto& row : cells) {
        // Shading and borders apply to the next \cellx only, so just the first column gets them.
        // The right edges lie at 2000, 4000 and 6000 twips.
        rtf += "\\trowd\\trgaph70\\clcbpat2\\clbrdrt\\brdrs\\clbrdrb\\brdrs\\cellx2000\\cellx4000\\cellx6000";
        rtf += "\\pard\\intbl ";
        for (const char* cell : row)
            rtf += QString::fromLatin1(cell) + "\\cell ";
        rtf += "\\row";
    }
    // The goal size of 600 by 300 twips equals 40 by 20 pixels at 96 dpi (600 / 1440 * 96 = 40),
    // so the picture is not scaled.
    rtf += "\\pard Chart: {\\pict\\pngblip\\picw40\\pich20\\picwgoal600\\pichgoal300 " + Hex(Png(TestPicture())) +
           "}\\par";
    rtf += "\\pard\\ql Last words\\par}";
    return rtf;
}

// The position must hold a character: for 0 the cursor goes to 1 and reports the format of the
// first one.
QTextCharFormat FormatAt(const CCvRichEditCtrl& edit, long position)
{
    QTextCursor cursor(edit.document());
    cursor.setPosition(int(position) + 1); // the format of the character before the cursor
    return cursor.charFormat();
}

// The mask drops vertical flags but keeps AlignAbsolute, so right-aligned text can come back as
// AlignRight with AlignAbsolute.
Qt::Alignment AlignmentAt(const CCvRichEditCtrl& edit, long position)
{
    return edit.document()->findBlock(int(position)).blockFormat().alignment() & Qt::AlignHorizontal_Mask;
}

// Walks the blocks to the first one inside a table, reads that table row by row and stops; later
// tables are ignored. Without a table the list is empty.
QStringList TableCells(const QTextDocument* doc)
{
    QStringList texts;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        QTextCursor cursor(b);
        if (QTextTable* table = cursor.currentTable()) {
            for (int r = 0; r < table->rows(); ++r)
                for (int c = 0; c < table->columns(); ++c) {
                    const QTextTableCell cell = table->cellAt(r, c);
                    QTextCursor range(table->document());
                    // First to last position spans the cell's content without its boundary marks.
                    range.setPosition(cell.firstPosition());
                    range.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
                    texts << range.selectedText();
                }
            break;
        }
    }
    return texts;
}

// Adds up fragment lengths, since neighbouring pictures of equal format share one fragment: two
// such pictures count as 2, not 1.
int PictureCount(const QTextDocument* doc)
{
    int count = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                count += int(it.fragment().length());
    return count;
}

QImage FirstPicture(const QTextDocument* doc)
{
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) {
                // The character format holds only the picture's name; the pixels are a resource of
                // the document under that name. With no picture at all the result is a null image.
                const QString name = it.fragment().charFormat().toImageFormat().name();
                return doc->resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
            }
    return {};
}

// Returns standard output only. A program that is missing or takes over 30 seconds gives a text in
// angle brackets instead, so the caller's check fails and can show why.
QString Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000))
        return QStringLiteral("<%1 did not finish>").arg(program);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Letters only, so a page number would stand out in the printed text.
QString EntryName(int k)
{
    QString name;
    // Writes k in base 26 with a as 0, padded with q to three letters: 0 gives "qqa", 27 gives
    // "qbb", 1000 gives "bmm". The do loop makes 0 yield a letter too. Equal length keeps one name
    // from being part of a longer one; the numbers used here give distinct names.
    do {
        name.prepend(QChar(u'a' + k % 26));
        k /= 26;
    } while (k > 0);
    return QStringLiteral("Entry ") + name.rightJustified(3, u'q');
}

} // namespace

// Each test makes its own control and its own temporary folder, so no state passes from one test
// to the next.
class tst_RichEditCtrl : public QObject
{
    Q_OBJECT
private slots:
    void emptyTextEmptiesTheControl()
    {
        CCvRichEditCtrl edit;
        edit.SetRtfText(QStringLiteral("{\\rtf1 something\\par else}"));
        // 9 letters, one paragraph mark and 4 letters make 14.
        QCOMPARE(edit.GetTextLength(), 14L);
        edit.SetRtfText(QString());
        QCOMPARE(edit.GetTextLength(), 0L);
        QCOMPARE(edit.FindText(QStringLiteral("something")), -1L);
    }

    void textWithoutItsOwnFormatTakesTheDefault()
    {
        // Declared before the control so that it outlives it: a Qt parent deletes the children it
        // still has, and this control lives on the stack.
        QWidget parent;
        CCvRichEditCtrl edit;
        QVERIFY(edit.Create(CCvRichEditCtrl::kWindowVisible, QRect(5, 6, 300, 200), &parent, 1234));
        QCOMPARE(edit.objectName(), QStringLiteral("1234"));
        QCOMPARE(edit.geometry(), QRect(5, 6, 300, 200));
        // The flags name the properties to set: face, size and colour. The size is in twips, so
        // 280 / 20 gives the 14 pt expected below.
        edit.SetDefaultCharFormat(CCvRichEditCtrl::kCharFace | CCvRichEditCtrl::kCharSize |
                                      CCvRichEditCtrl::kCharColor,
                                  qRgb(0, 0, 160), 0, QStringLiteral("DejaVu Serif"), 280, 0);
        // "plain" names no font, size or colour and shows the default; \fs40 is 40 half points and
        // must win over it with 20 pt.
        edit.SetRtfText(QStringLiteral("{\\rtf1 plain {\\fs40 big}}"));
        const QTextCharFormat plain = FormatAt(edit, 0);
        QCOMPARE(plain.fontPointSize(), 14.0);
        QCOMPARE(plain.fontFamilies().toStringList().value(0), QStringLiteral("DejaVu Serif"));
        QCOMPARE(plain.foreground().color(), QColor(0, 0, 160));
        QCOMPARE(FormatAt(edit, edit.FindText(QStringLiteral("big"))).fontPointSize(), 20.0);
    }

    void findTextAgreesWithPositions_data()
    {
        QTest::addColumn<QString>("needle");
        QTest::addColumn<long>("expected"); // -1 absent, 0 at the start, else any match
        QTest::newRow("absent") << "nowhere" << -1L;
        QTest::newRow("at the start") << "spending" << 0L;
        QTest::newRow("case ignored") << "SPENDING REPORT" << 0L;
        QTest::newRow("second paragraph") << "slanted" << 1L;
        QTest::newRow("first cell") << "Name" << 1L;
        QTest::newRow("middle cell") << "May" << 1L;
        QTest::newRow("last cell") << "80" << 1L;
        QTest::newRow("after the table") << "Chart:" << 1L;
        QTest::newRow("after the picture") << "last words" << 1L;
        // The two words are separated by a paragraph mark, which a blank in the needle does not
        // match.
        QTest::newRow("across paragraphs") << "Report Plain" << -1L;
    }
    void findTextAgreesWithPositions()
    {
        QFETCH(QString, needle);
        QFETCH(long, expected);
        CCvRichEditCtrl edit;
        edit.SetRtfText(Fixture());
        const long found = edit.FindText(needle);
        // Only -1 and 0 are exact expectations. An absent needle ends the test here, while a match
        // at 0 still goes through the position checks below.
        if (expected <= 0) {
            QCOMPARE(found, expected);
            if (expected < 0)
                return;
        }
        QVERIFY(found >= 0);
        // Lower case on both sides, because the search ignores case and may return text spelt
        // differently from the needle.
        QCOMPARE(edit.GetTextRange(found, found + needle.size()).toLower(), needle.toLower());
        // The same position in the document holds the same characters.
        QTextCursor cursor(edit.document());
        cursor.setPosition(int(found));
        cursor.setPosition(int(found + needle.size()), QTextCursor::KeepAnchor);
        QCOMPARE(cursor.selectedText().toLower(), needle.toLower());
    }

    void positionsCountEveryParagraphCellAndPicture()
    {
        CCvRichEditCtrl edit;
        edit.SetRtfText(QStringLiteral("{\\rtf1 ab\\par cd\\par\\trowd\\cellx500\\cellx900\\intbl x\\cell "
                                       "y\\cell\\row\\pard e}"));
        // "ab" mark "cd" mark, table start, "x" cell mark "y" table end, "e"
        const QString all = edit.GetTextRange(0, -1);
        // An end of -1 means the end of the text, so the range must be as long as GetTextLength
        // says.
        QCOMPARE(all.size(), int(edit.GetTextLength()));
        // a and b take 0 and 1, the paragraph mark takes 2, so "cd" starts at 3 and its own mark
        // is at 5.
        QCOMPARE(edit.FindText(QStringLiteral("cd")), 3L);
        const long x = edit.FindText(QStringLiteral("x"));
        const long y = edit.FindText(QStringLiteral("y"));
        const long e = edit.FindText(QStringLiteral("e"));
        // One cell mark lies between the two cells, hence y == x + 2. The table's start and end
        // are only required to keep the order, not to have a fixed size.
        QVERIFY(x > 5 && y == x + 2 && e > y);
        // The mark between two cells reads as a line feed.
        QCOMPARE(edit.GetTextRange(x, y + 1), QStringLiteral("x\ny"));
        QCOMPARE(edit.GetTextRange(e, -1), QStringLiteral("e"));
        // "e" is the last character, so a range starting at e + 5 lies wholly past the end and
        // gives an empty string.
        QCOMPARE(edit.GetTextRange(e + 5, e + 9), QString());
    }

    // "hello", a paragraph mark and "world" make 5 + 1 + 5 = 11 positions. An end of -1 or 99 must
    // both become 11, and a reversed pair comes back in ascending order.
    void selectionRoundTrips_data()
    {
        QTest::addColumn<long>("start");
        QTest::addColumn<long>("end");
        QTest::addColumn<long>("min");
        QTest::addColumn<long>("max");
        QTest::newRow("caret at the start") << 0L << 0L << 0L << 0L;
        QTest::newRow("range") << 2L << 5L << 2L << 5L;
        QTest::newRow("reversed") << 5L << 2L << 2L << 5L;
        QTest::newRow("all") << 0L << -1L << 0L << 11L;
        QTest::newRow("beyond the end") << 3L << 99L << 3L << 11L;
    }
    void selectionRoundTrips()
    {
        QFETCH(long, start);
        QFETCH(long, end);
        QFETCH(long, min);
        QFETCH(long, max);
        CCvRichEditCtrl edit;
        edit.SetRtfText(QStringLiteral("{\\rtf1 hello\\par world}"));
        edit.SetSel(start, end);
        CHARRANGE range;
        edit.GetSel(&range);
        QCOMPARE(range.cpMin, min);
        QCOMPARE(range.cpMax, max);
    }

    void readsFormatsIntoTheViewer()
    {
        CCvRichEditCtrl edit;
        edit.SetRtfText(Fixture());
        const long title = edit.FindText(QStringLiteral("Spending"));
        QCOMPARE(FormatAt(edit, title).fontWeight(), int(QFont::Bold));
        QCOMPARE(FormatAt(edit, title).fontPointSize(), 18.0);
        QCOMPARE(AlignmentAt(edit, title), Qt::AlignHCenter);
        QVERIFY(FormatAt(edit, edit.FindText(QStringLiteral("slanted"))).fontItalic());
        // The search ignores case, so this finds "Plain", the unformatted start of the paragraph
        // that also holds the italic word.
        QVERIFY(!FormatAt(edit, edit.FindText(QStringLiteral("plain"))).fontItalic());
        QCOMPARE(FormatAt(edit, edit.FindText(QStringLiteral("red"))).foreground().color(), QColor(200, 0, 0));
        QCOMPARE(TableCells(edit.document()),
                 QStringList({"Name", "Date", "Amount", "Rent", "May", "700", "Food", "June", "80"}));
        QCOMPARE(PictureCount(edit.document()), 1);
        QCOMPARE(FirstPicture(edit.document()), TestPicture());
    }

    // Saves the fixture, loads the file into a second control and compares the two: first all
    // text, cells and the picture, then the formats at one word of each kind.
    void roundTripKeepsTextFormatsTableAndPicture()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("report.rtf"));
        CCvRichEditCtrl first;
        first.SetRtfText(Fixture());
        QCOMPARE(first.SaveRtfToFile(path), 0);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray saved = file.readAll();
        QVERIFY(saved.startsWith("{\\rtf1"));
        QCOMPARE(saved.count("\\pict\\pngblip"), 1);

        CCvRichEditCtrl second;
        // Latin-1 turns each byte into one character, so the file reaches the reader unchanged.
        second.SetRtfText(QString::fromLatin1(saved));
        QCOMPARE(second.GetTextRange(0, -1), first.GetTextRange(0, -1));
        QCOMPARE(TableCells(second.document()), TableCells(first.document()));
        QCOMPARE(PictureCount(second.document()), 1);
        QCOMPARE(FirstPicture(second.document()), TestPicture());
        const struct
        {
            const char* word;
        } words[] = {{"Spending"}, {"slanted"}, {"red"}, {"large"}, {"Justified"}, {"Rent"}, {"Last"}};
        for (const auto& w : words) {
            const long at = first.FindText(QString::fromLatin1(w.word));
            // An equal position means that no character was gained or lost ahead of the word.
            QCOMPARE(second.FindText(QString::fromLatin1(w.word)), at);
            const QTextCharFormat a = FormatAt(first, at);
            const QTextCharFormat b = FormatAt(second, at);
            QCOMPARE(b.fontWeight(), a.fontWeight());
            QCOMPARE(b.fontItalic(), a.fontItalic());
            QCOMPARE(b.fontPointSize(), a.fontPointSize());
            QCOMPARE(b.foreground().color(), a.foreground().color());
            QCOMPARE(AlignmentAt(second, at), AlignmentAt(first, at));
        }
        // Fixed values as well, since the loop above would also pass if both controls had lost a
        // format alike.
        QCOMPARE(FormatAt(second, second.FindText(QStringLiteral("large"))).fontPointSize(), 14.0);
        QCOMPARE(AlignmentAt(second, second.FindText(QStringLiteral("Justified"))), Qt::AlignJustify);
        QCOMPARE(AlignmentAt(second, second.FindText(QStringLiteral("slanted"))),
                 Qt::AlignRight | Qt::AlignAbsolute);

        // Another RTF reader finds every paragraph's text in the saved file.
        const QString text = Run(QStringLiteral("unrtf"), {QStringLiteral("--text"), path});
        // The searched text doubles as the failure message, so it names the paragraph that went
        // missing.
        for (const char* paragraph : {"Spending Report", "slanted", "Justified text", "Amount", "June", "Chart:",
                                      "Last words"})
            QVERIFY2(text.contains(QString::fromLatin1(paragraph)), paragraph);
    }

    // Indents keep their twips through a read and a write, again and again,
    // negative ones included.
    void indentsSurviveRepeatedSaving_data()
    {
        QTest::addColumn<QString>("words");
        QTest::newRow("negative first-line indent") << "\\li720\\fi-360";
        // Values such as -7, 359 and 22 twips are no whole number of points (22 / 20 = 1.1), so
        // rounding on the way in or out would change them.
        QTest::newRow("negative left and right indents") << "\\li-100\\ri-7";
        QTest::newRow("positive indents") << "\\li1\\ri359\\fi22";
    }
    void indentsSurviveRepeatedSaving()
    {
        QFETCH(QString, words);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("indents.rtf"));
        QString rtf = QStringLiteral("{\\rtf1\\pard") + words + QStringLiteral(" Indented\\par}");
        // Each round reads what the one before wrote, so even a drift of one twip for each save
        // shows up within five rounds.
        for (int round = 0; round < 5; ++round) {
            CCvRichEditCtrl edit;
            edit.SetRtfText(rtf);
            QCOMPARE(edit.SaveRtfToFile(path), 0);
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            rtf = QString::fromLatin1(file.readAll());
            // Splits "\li720\fi-360" into "li720" and "fi-360" and looks for each with its
            // backslash, so the writer may order the words as it likes.
            for (const QString& word : words.split(u'\\', Qt::SkipEmptyParts))
                QVERIFY2(rtf.contains(u'\\' + word), qPrintable(QStringLiteral("round %1 lost \\%2 in %3")
                                                                      .arg(round)
                                                                      .arg(word, rtf.left(400))));
        }
    }

    void userTextWithRtfCharactersSurvivesSaving()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.rtf"));
        CCvRichEditCtrl first;
        // Escaped braces and a backslash must come back as plain characters. The euro sign and the
        // Cyrillic letter survive the Latin-1 reading below only if the file holds them as
        // escapes. The blank after \tab merely ends the control word and is not text.
        first.SetRtfText(QString::fromUtf8("{\\rtf1 a\\}\\{\\\\b \u20AC \u0440\\tab x}"));
        QCOMPARE(first.SaveRtfToFile(path), 0);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        CCvRichEditCtrl second;
        second.SetRtfText(QString::fromLatin1(file.readAll()));
        QCOMPARE(second.GetTextRange(0, -1), QString::fromUtf8("a}{\\b \u20AC \u0440\tx"));
    }

    void savingWhereNoFileCanBeMadeFailsAndKeepsNothing()
    {
        QTemporaryDir dir;
        // A plain file stands where the path needs a folder, so creating the report must fail
        // whatever rights the user has.
        const QString blocker = dir.filePath(QStringLiteral("plain-file"));
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        CCvRichEditCtrl edit;
        edit.SetRtfText(QStringLiteral("{\\rtf1 x}"));
        QCOMPARE(edit.SaveRtfToFile(blocker + QStringLiteral("/report.rtf")), -1);
        QVERIFY(!QFile::exists(blocker + QStringLiteral("/report.rtf")));
    }

    void picturesReplaceTheirTags()
    {
        CCvRichEditCtrl edit;
        // One tag stands in a paragraph and one in a table cell, so the replacement is tried in
        // both places.
        edit.SetRtfText(QStringLiteral("{\\rtf1 Total <Square>\\par\\trowd\\cellx900\\intbl <Square>\\cell\\row"
                                       "\\pard end}"));
        const QImage square = TestPicture();
        for (int i = 0; i < 2; ++i) {
            edit.SetSel(0, 0);
            const long at = edit.FindText(QStringLiteral("<Square>"));
            QVERIFY(at >= 0);
            // "<Square>" is 8 characters long. The inserted picture replaces the selection and
            // takes a single position, which reads as the object replacement character.
            edit.SetSel(at, at + 8);
            QVERIFY(edit.InsertPicture(square));
            QCOMPARE(edit.GetTextRange(at, at + 1), QString(QChar::ObjectReplacementCharacter));
        }
        QCOMPARE(edit.FindText(QStringLiteral("<Square>")), -1L);
        QCOMPARE(PictureCount(edit.document()), 2);
        QCOMPARE(square, TestPicture()); // the caller's picture is untouched

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.rtf"));
        QCOMPARE(edit.SaveRtfToFile(path), 0);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The same image was inserted twice, and the file must hold its data for both places.
        QCOMPARE(file.readAll().count("\\pict"), 2);
    }

    // Prints a long text page by page to a PDF, as a caller of FormatRange would, and then asks
    // outside tools which text landed on which page. The start position of each page is kept to
    // work out where an entry belongs.
    void paginationCoversEveryCharacterOnce()
    {
        QString rtf = QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs24 ");
        const int paragraphs = 90;
        for (int k = 0; k < paragraphs; ++k) {
            rtf += EntryName(k) + "\\par ";
            // A table of 12 rows in the middle, so table rows are paginated as well as paragraphs.
            if (k == 40) {
                for (int r = 0; r < 12; ++r)
                    rtf += "\\trowd\\cellx3000\\cellx6000\\intbl Cell " + EntryName(1000 + r) + "\\cell Right " +
                           EntryName(2000 + r) + "\\cell\\row";
                rtf += "\\pard ";
            }
        }
        rtf += "}";
        CCvRichEditCtrl edit;
        edit.SetRtfText(rtf);
        const long length = edit.GetTextLength();

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("pages.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        // Format and file name must be set before the painter starts on the printer, as that opens
        // the output.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A5));
        QPainter painter(&printer);
        const QRectF page = printer.pageRect(QPrinter::Inch);
        FORMATRANGE range;
        range.hdc = &painter;
        range.hdcTarget = &printer;
        // Inches times 1440 gives twips. The text area is the page less 720 twips, half an inch,
        // on each side.
        range.rcPage = QRectF(0, 0, page.width() * 1440, page.height() * 1440);
        range.rc = range.rcPage.adjusted(720, 720, -720, -720);
        QList<long> starts;
        long position = 0;
        // Each call prints from cpMin as much as fits and returns the position where the next page
        // begins. With cpMax at -1 the text's end is the only other limit. A call that did not
        // advance would repeat forever, so the check below ends the test.
        while (position < length) {
            starts << position;
            range.chrg.cpMin = position;
            range.chrg.cpMax = -1;
            const long next = edit.FormatRange(&range, true);
            QVERIFY2(next > position, "every page takes at least one line");
            position = next;
            // A new page only while text remains; otherwise an empty last page would make the page
            // count differ from the number of starts.
            if (position < length)
                printer.newPage();
        }
        // Ending the painter completes the PDF, which must happen before the tools below open it.
        painter.end();
        edit.FormatRange(nullptr, false);
        QCOMPARE(position, length);
        QCOMPARE(starts.front(), 0L);
        // With a single page the check of what stands on which page would prove nothing.
        QVERIFY(starts.size() >= 2);

        // When this variable names a folder, a copy is kept for viewing. QFile::copy does not
        // overwrite, so an older pages.pdf there stays.
        if (qEnvironmentVariableIsSet("CT_SNAPSHOT_DIR"))
            QFile::copy(pdf, qEnvironmentVariable("CT_SNAPSHOT_DIR") + QStringLiteral("/pages.pdf"));
        const QString info = Run(QStringLiteral("pdfinfo"), {pdf});
        const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
        QVERIFY2(pages.hasMatch(), qPrintable(info));
        QCOMPARE(pages.captured(1).toInt(), int(starts.size()));

        // Each entry is printed on the page whose range holds its position,
        // and on no other; no page carries a number.
        QStringList pageTexts;
        // pdftotext counts pages from 1. Equal -f and -l values pick one page, and "-" sends its
        // text to standard output.
        for (int i = 1; i <= starts.size(); ++i)
            pageTexts << Run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(i),
                                                           QStringLiteral("-l"), QString::number(i), pdf,
                                                           QStringLiteral("-")});
        for (const QString& text : pageTexts)
            QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("\\d"))), qPrintable(text));
        QList<int> names;
        for (int k = 0; k < paragraphs; ++k)
            names << k;
        for (int r = 0; r < 12; ++r)
            names << 1000 + r << 2000 + r;
        for (int k : names) {
            const QString name = EntryName(k);
            const long at = edit.FindText(name);
            QVERIFY(at >= 0);
            // Finds the first page start beyond the position and steps back one. With starts 0,
            // 500 and 1000, position 499 gives page index 0 and position 500 gives 1.
            const int expectedPage = int(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin()) - 1;
            for (int i = 0; i < pageTexts.size(); ++i)
                QVERIFY2(pageTexts[i].contains(name) == (i == expectedPage),
                         qPrintable(QStringLiteral("%1 at %2 on page %3 of starts %4:\n%5")
                                        .arg(name)
                                        .arg(at)
                                        .arg(i + 1)
                                        .arg(QString::number(starts[0]) + u',' + QString::number(starts.value(1)) + u',' + QString::number(starts.value(2)))
                                        .arg(pageTexts[i])));
        }
    }

    void showsTheReportAsAPersonSeesIt()
    {
        CCvRichEditCtrl edit;
        // The pixel coordinates below hold for this size only. The title is centred near x = 320,
        // inside the range 220 to 419.
        edit.resize(640, 420);
        edit.SetRtfText(Fixture());
        // Renders the control into an image without a window having to be shown.
        const QImage shot = edit.grab().toImage();
        if (qEnvironmentVariableIsSet("CT_SNAPSHOT_DIR"))
            shot.save(qEnvironmentVariable("CT_SNAPSHOT_DIR") + QStringLiteral("/richedit.png"));
        // The bold centred title: dark pixels in the middle of the first
        // line, none at its left end.
        int centre = 0;
        // Dark pixels here would mean that the title starts at the left edge, so its alignment was
        // lost.
        int leftEnd = 0;
        for (int y = 4; y < 34; ++y) {
            for (int x = 220; x < 420; ++x)
                centre += qGray(shot.pixel(x, y)) < 100;
            for (int x = 8; x < 120; ++x)
                leftEnd += qGray(shot.pixel(x, y)) < 100;
        }
        QVERIFY(centre > 100);
        QCOMPARE(leftEnd, 0);
        // The shaded table cells.
        int shaded = 0;
        // Goes down column 30, inside the first table column, the only shaded one. Only exact
        // matches of the fixture's grey count, and a little over 10 rows is enough, whatever the
        // font makes of the row height.
        for (int y = 0; y < shot.height(); ++y)
            shaded += shot.pixel(30, y) == qRgb(220, 220, 220);
        QVERIFY(shaded > 10);
    }
};

// Creates the application object before the tests run; the control is a widget and cannot exist
// without it.
QTEST_MAIN(tst_RichEditCtrl)
#include "tst_RichEditCtrl.moc"
