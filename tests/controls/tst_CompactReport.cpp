#include "controls/CCompactReport.h"
#include "controls/CReportRuns.h"
#include "controls/CRtfTextBuilder.h"
#include "controls/CRtfWriter.h"
#include "platform/CRtfReader.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <memory>

namespace {

// Rows as the transactions report writes them: the size of the last
// cell's text is set inside the row and set back before its end, outside
// any group, so a part read alone must begin with the reader's state.
QString ReportRow(int r, const QString& mark = QString())
{
    return QStringLiteral("\\trowd\\trgaph60\\clbrdrb\\brdrs\\cellx300\\clbrdrb\\brdrs\\cellx1500\\clbrdrb\\brdrs"
                          "\\cellx3800\n\\pard\\intbl\\fs18 %1\\cell\\pard\\intbl Row %2\\cell\\pard\\intbl\\qr "
                          "\\'80%2.00\\fs20\\cell\\row\n")
        .arg(mark)
        .arg(r);
}

QString LongReport(int rows = 203)
{
    QString rtf = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fswiss Arial;}}"
                                 "{\\colortbl;\\red200\\green0\\blue0;}\\f0\\fs20 Title <Chart>\\par\n");
    for (int r = 0; r < rows; ++r)
        rtf += ReportRow(r, r % 3 == 0 ? QStringLiteral("<Ok>") : QString());
    rtf += QStringLiteral("\\pard\\sa120\\par\n");
    return rtf + QStringLiteral("Totals\\par}");
}

// Two tables, the second growing a column and a border late, the first
// exactly two parts long and followed by its paragraph; formats that one
// row sets and a later one sets back, and rows in groups of their own.
QString ShapedTables()
{
    QString rtf = QStringLiteral("{\\rtf1 Before\\par\n");
    for (int r = 0; r < 80; ++r)
        rtf += QStringLiteral("\\trowd\\cellx1000\\cellx3000\\pard\\intbl %1%2\\cell\\pard\\intbl row\\cell\\row\n")
                   .arg(r == 50 ? QStringLiteral("\\b ") : (r == 70 ? QStringLiteral("\\b0 ") : QString()))
                   .arg(r);
    rtf += QStringLiteral("\\pard Between\\par\n");
    for (int r = 0; r < 130; ++r) {
        if (r == 100)
            rtf += QStringLiteral("{\\trowd\\clbrdrt\\brdrs\\cellx800\\cellx1600\\cellx2400\\cellx4000\\pard\\intbl "
                                  "%1\\cell a\\cell b\\cell c\\cell\\row}\n")
                       .arg(r);
        else
            rtf += QStringLiteral("{\\trowd\\cellx900\\cellx2500\\pard\\intbl\\i %1\\cell\\pard\\intbl x\\cell\\row}\n")
                       .arg(r);
    }
    return rtf + QStringLiteral("\\pard After\\par}");
}

// A table that ends where a run of parts ends, a paragraph, and a second
// table that goes on into the next run.
QString TableAtARunsEnd()
{
    QString rtf = QStringLiteral("{\\rtf1 Before\\par\n");
    for (int r = 0; r < int(40 * CReportRuns::kRunParts); ++r)
        rtf += QStringLiteral("\\trowd\\cellx1000\\cellx3000\\pard\\intbl %1\\cell\\pard\\intbl a\\cell\\row\n").arg(r);
    rtf += QStringLiteral("\\pard Between\\par\n");
    for (int r = 0; r < 130; ++r)
        rtf += QStringLiteral("\\trowd\\clbrdrb\\brdrs\\cellx900\\pard\\intbl\\i %1\\cell\\row\n").arg(r);
    return rtf + QStringLiteral("\\pard After\\par}");
}

QImage Picture(QRgb color, int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// A character format without the name its picture has in a document (each
// document names its pictures afresh).
QTextFormat Unnamed(QTextCharFormat format)
{
    format.clearProperty(QTextFormat::ImageName);
    return format;
}

// A cell's format without the index of its table among the document's
// objects (which counts from the document's start).
QTextFormat Unindexed(QTextFormat format)
{
    format.clearProperty(QTextFormat::ObjectIndex);
    return format;
}

// The document holds the whole's text from `from` on, in the whole's
// formats of characters, paragraphs, tables and cells.
void SameAsWhole(const QTextDocument& doc, const QTextDocument& whole, long from, long length)
{
    const QString wholeText = whole.toRawText();
    QCOMPARE(doc.toRawText().left(length), wholeText.mid(from, length));
    QCOMPARE(long(doc.characterCount() - 1), length);
    for (long at = 0; at < length; ++at) {
        QTextCursor here(const_cast<QTextDocument*>(&doc));
        here.setPosition(int(at));
        QTextCursor there(const_cast<QTextDocument*>(&whole));
        there.setPosition(int(from + at));
        QVERIFY2(Unnamed(here.charFormat()) == Unnamed(there.charFormat()),
                 qPrintable(QStringLiteral("character format at %1").arg(from + at)));
        QVERIFY2(here.blockFormat() == there.blockFormat(),
                 qPrintable(QStringLiteral("paragraph format at %1").arg(from + at)));
        QTextTable* ours = here.currentTable();
        QTextTable* theirs = there.currentTable();
        QCOMPARE(ours != nullptr, theirs != nullptr);
        if (ours) {
            QVERIFY(ours->format() == theirs->format());
            QCOMPARE(Unindexed(ours->cellAt(here).format()), Unindexed(theirs->cellAt(there).format()));
        }
    }
    // Every picture shows (its image is a resource of the document).
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (const QTextCharFormat format = it.fragment().charFormat(); format.isImageFormat())
                QVERIFY(!doc.resource(QTextDocument::ImageResource, QUrl(format.toImageFormat().name())).isNull());
}

// The rich text with the pictures' names left out: each document names its
// pictures its own way.
QString PicturesNamedAlike(QString html)
{
    return html.replace(QRegularExpression(QStringLiteral("ct-picture:[0-9]+")), QStringLiteral("ct-picture"));
}

} // namespace

// A long report kept compact: its text and every window made of its parts
// are what one document of the whole has at that place, also where a
// part's first row depends on the rows before it.
class tst_CompactReport : public QObject
{
    Q_OBJECT

private slots:
    void everyWindowIsTheWholeAtItsPlace_data()
    {
        QTest::addColumn<QString>("rtf");
        QTest::addColumn<int>("pictures");
        QTest::newRow("report rows") << LongReport() << 0;
        QTest::newRow("report rows with pictures") << LongReport() << 1;
        QTest::newRow("one picture for a text of every part") << LongReport() << 2;
        QTest::newRow("tables of many shapes") << ShapedTables() << 0;
    }
    void everyWindowIsTheWholeAtItsPlace()
    {
        QFETCH(QString, rtf);
        QFETCH(int, pictures);
        CRichContent content{rtf, {}};
        if (pictures == 1) {
            content.placings.push_back({QStringLiteral("<Ok>"), Picture(qRgb(0, 160, 0), 8), true});
            content.placings.push_back({QStringLiteral("<Chart>"), Picture(qRgb(0, 0, 200), 30), false});
        } else if (pictures == 2) {
            content.placings.push_back({QStringLiteral("<Ok>"), Picture(qRgb(0, 160, 0), 8), false});
        }
        QTextCharFormat base;
        base.setFontPointSize(10);
        QFont font;
        font.setPointSize(10);

        QTextDocument whole;
        whole.setDefaultFont(font);
        CRtfTextBuilder::Build(CRtfReader::Read(rtf), &whole, base);
        for (const CRichPlacing& placing : content.placings)
            CRtfTextBuilder::PlacePictures(&whole, placing.text, placing.image, placing.every);
        const QString wholeText = whole.toRawText().left(whole.characterCount() - 1);

        const std::unique_ptr<CCompactReport> report = CCompactReport::Make(content, font, base, nullptr);
        QVERIFY(report);
        QVERIFY2(report->Parts() > 4, "the report is cut into parts");
        QCOMPARE(report->Length(), long(wholeText.size()));
        QCOMPARE(report->Text(), wholeText);
        // Find finds what the whole's document finds.
        for (const QString& wanted : {QStringLiteral("row 150"), QStringLiteral("ROW 2"), QStringLiteral("<ok>"),
                                      QStringLiteral("Totals"), QStringLiteral("x"), QStringLiteral("absent")})
            for (long from : {0L, 5000L}) {
                const QTextCursor found = whole.find(wanted, int(from));
                QCOMPARE(report->Find(wanted, from), found.isNull() ? -1L : long(found.selectionStart()));
            }

        int slid = 0;
        for (size_t first = 0; first < report->Parts(); ++first) {
            for (size_t count : {size_t(1), size_t(3)}) {
                const size_t last = std::min(report->Parts(), first + count);
                const auto window = std::make_unique<QTextDocument>();
                report->Window(first, last, window.get());
                SameAsWhole(*window, whole, report->Start(first), report->Start(last) - report->Start(first));
                if (QTest::currentTestFailed())
                    return;
            }
        }

        // A window moved down keeps its parts and takes new ones, as the
        // whole has them.
        for (size_t first = 0; first + 4 <= report->Parts(); ++first) {
            QTextDocument window;
            report->Window(first, first + 3, &window);
            if (!report->Slide(&window, first, first + 3, first + 1, first + 4))
                continue;
            SameAsWhole(window, whole, report->Start(first + 1), report->Start(first + 4) - report->Start(first + 1));
            if (QTest::currentTestFailed())
                return;
            ++slid;
        }
        QVERIFY(slid > 0);
    }

    // Written a run of parts at a time, the report is byte for byte what a
    // document of the whole writes: no part, join or run end shows in it.
    void theWholeWrittenARunAtATimeIsTheWholeDocumentWritten_data()
    {
        QTest::addColumn<QString>("rtf");
        QTest::addColumn<int>("pictures");
        const QString rows = LongReport(int(40 * CReportRuns::kRunParts * 2 + 17));
        QTest::newRow("report rows over three runs") << rows << 0;
        QTest::newRow("with pictures of every and of one occurrence") << rows << 1;
        QTest::newRow("a table ending where a run ends") << TableAtARunsEnd() << 0;
        QTest::newRow("one run") << LongReport() << 1;
        QTest::newRow("no text") << QStringLiteral("{\\rtf1 }") << 0;
    }
    void theWholeWrittenARunAtATimeIsTheWholeDocumentWritten()
    {
        QFETCH(QString, rtf);
        QFETCH(int, pictures);
        CRichContent content{rtf, {}};
        if (pictures == 1) {
            content.placings.push_back({QStringLiteral("<Ok>"), Picture(qRgb(0, 160, 0), 8), true});
            content.placings.push_back({QStringLiteral("<Chart>"), Picture(qRgb(0, 0, 200), 30), false});
        }
        QTextCharFormat base;
        base.setFontPointSize(10);
        QFont font;
        font.setPointSize(10);
        QTextDocument whole;
        whole.setDefaultFont(font);
        CRtfTextBuilder::Build(CRtfReader::Read(rtf), &whole, base);
        for (const CRichPlacing& placing : content.placings)
            CRtfTextBuilder::PlacePictures(&whole, placing.text, placing.image, placing.every);

        const std::unique_ptr<CCompactReport> report = CCompactReport::Make(content, font, base, nullptr);
        QVERIFY(report);
        QVERIFY(!report->IsCut());
        QTemporaryDir scratch;
        QBuffer written;
        QVERIFY(written.open(QIODevice::WriteOnly));
        QVERIFY(CRtfWriter::Write(*report, &written, scratch.path()));
        const QByteArray expected = CRtfWriter::Write(&whole);
        if (written.data() != expected) {
            // Where they part, for the failure's message.
            qsizetype at = 0;
            while (at < expected.size() && at < written.data().size() && expected[at] == written.data()[at])
                ++at;
            QFAIL(qPrintable(QStringLiteral("at %1 of %2: written \"%3\", whole \"%4\"")
                                 .arg(at)
                                 .arg(expected.size())
                                 .arg(QString::fromLatin1(written.data().mid(std::max<qsizetype>(0, at - 40), 100)))
                                 .arg(QString::fromLatin1(expected.mid(std::max<qsizetype>(0, at - 40), 100)))));
        }
        // The scratch file is gone.
        QCOMPARE(QDir(scratch.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
    }

    // A text handed on a piece at a time, each ending after a row, gives
    // the report that reading it whole gives: the same parts, text and
    // windows, and the same file written.
    void aTextReadPieceByPieceIsTheTextReadWhole_data()
    {
        QTest::addColumn<QString>("rtf");
        QTest::addColumn<int>("rowsPerPiece");
        const QString rows = LongReport(1000);
        QTest::newRow("a row at a time") << rows << 1;
        QTest::newRow("seven rows at a time") << rows << 7;
        QTest::newRow("a part at a time") << rows << int(CCompactReport::RowsPerPart());
        QTest::newRow("some hundred rows at a time") << rows << 333;
        QTest::newRow("tables of many shapes") << ShapedTables() << 11;
    }
    void aTextReadPieceByPieceIsTheTextReadWhole()
    {
        QFETCH(QString, rtf);
        QFETCH(int, rowsPerPiece);
        const std::vector<CRichPlacing> placings = {{QStringLiteral("<Ok>"), Picture(qRgb(0, 160, 0), 8), true},
                                                    {QStringLiteral("<Chart>"), Picture(qRgb(0, 0, 200), 30), false}};
        QTextCharFormat base;
        base.setFontPointSize(10);
        QFont font;
        font.setPointSize(10);
        const std::unique_ptr<CCompactReport> whole =
            CCompactReport::Make(CRichContent{rtf, placings}, font, base, nullptr);
        QVERIFY(whole);

        CCompactReport::CFiller filler(font, base);
        qsizetype from = 0;
        int rows = 0;
        for (qsizetype at = rtf.indexOf(QStringLiteral("\\row")); at >= 0;
             at = rtf.indexOf(QStringLiteral("\\row"), at + 1)) {
            if (at + 4 < rtf.size() && rtf[at + 4].isLetter())
                continue;
            if (++rows % rowsPerPiece != 0)
                continue;
            QVERIFY(filler.Add(QStringView(rtf).mid(from, at + 4 - from), nullptr));
            from = at + 4;
        }
        QVERIFY(filler.Add(QStringView(rtf).mid(from), nullptr));
        const std::unique_ptr<CCompactReport> pieces = filler.Finish(placings, nullptr);
        QVERIFY(pieces);
        QVERIFY(pieces->Measure(nullptr));

        QCOMPARE(pieces->Parts(), whole->Parts());
        QCOMPARE(pieces->Text(), whole->Text());
        for (size_t part = 0; part < whole->Parts(); ++part) {
            QCOMPARE(pieces->Start(part), whole->Start(part));
            QTextDocument ours;
            pieces->Window(part, part + 1, &ours);
            QTextDocument theirs;
            whole->Window(part, part + 1, &theirs);
            QCOMPARE(PicturesNamedAlike(ours.toHtml()), PicturesNamedAlike(theirs.toHtml()));
        }
        QTemporaryDir scratch;
        QBuffer ours;
        QBuffer theirs;
        QVERIFY(ours.open(QIODevice::WriteOnly) && theirs.open(QIODevice::WriteOnly));
        QVERIFY(CRtfWriter::Write(*pieces, &ours, scratch.path()));
        QVERIFY(CRtfWriter::Write(*whole, &theirs, scratch.path()));
        QCOMPARE(ours.data(), theirs.data());
    }

    // A long report is held in a fraction of its text's size: its parts'
    // text compressed, and the plain text of the whole once, without the
    // room either took while it was made.
    void aLongReportIsHeldInAFractionOfItsText()
    {
        const QString rtf = LongReport(4000);
        const std::unique_ptr<CCompactReport> report =
            CCompactReport::Make(CRichContent{rtf, {}}, QFont(), QTextCharFormat(), nullptr);
        QVERIFY(report);
        const qint64 plain = qint64(report->Text().size()) * qint64(sizeof(QChar));
        const qint64 compressed = report->HeldBytes() - plain;
        const qint64 written = rtf.toUtf8().size();
        QVERIFY2(compressed > 0 && compressed < written / 4,
                 qPrintable(QStringLiteral("%1 bytes held for %2 bytes of text").arg(compressed).arg(written)));
    }

    void aCancelledReadingGivesNothing()
    {
        std::atomic<bool> cancel{true};
        QVERIFY(!CCompactReport::Make(CRichContent{LongReport(), {}}, QFont(), QTextCharFormat(), &cancel));
    }
};

QTEST_MAIN(tst_CompactReport)
#include "tst_CompactReport.moc"
