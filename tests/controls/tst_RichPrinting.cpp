#include "controls/CRichPages.h"
#include "controls/CRtfTextBuilder.h"
#include "platform/CRtfReader.h"

#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <memory>

namespace {

QString Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Letters and spaces only, so that the row numbers are the only digits on
// the pages.
QString LongName(int row, int length)
{
    QString name;
    for (int i = 0; name.size() < length; ++i) {
        name += QChar(u'a' + (row * 7 + i) % 26);
        if (i % 9 == 8)
            name += u' ';
    }
    return name.left(length);
}

// A report as the generator writes one: a title, then a table of the rows,
// each with its number "R<n>" and a name, some taller than others (space
// twips more below each), then an end line.
QString Report(int rows, int nameLength, int space)
{
    QString rtf = QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs20 "
                                 "\\pard\\sa60\\b\\fs36 Title\\b0\\fs20\\par\n");
    for (int r = 0; r < rows; ++r)
        rtf += QStringLiteral("\\trowd\\cellx1500\\clbrdrb\\brdrs\\cellx6000\\pard\\intbl\\sa%1 R%2\\cell\\pard\\intbl "
                              "%3\\cell\\row\n")
                   .arg(space + r % 7 * 90)
                   .arg(r)
                   .arg(LongName(r, nameLength));
    rtf += QStringLiteral("\\pard Finis\\par}");
    return rtf;
}

std::unique_ptr<QTextDocument> Document(const QString& rtf)
{
    auto doc = std::make_unique<QTextDocument>();
    QTextCharFormat base;
    base.setFontFamilies({QStringLiteral("Liberation Sans")});
    base.setFontPointSize(10);
    CRtfTextBuilder::Build(CRtfReader::Read(rtf), doc.get(), base);
    return doc;
}

// Prints the document as the reports window does: half-inch margins, one
// page after the other until the text is used up. The page count, -1 when a
// page took nothing.
int Print(std::unique_ptr<QTextDocument> doc, const QString& pdf, int dpi, int finestDpi)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setResolution(dpi);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setFullPage(true);
    const QRectF inches = printer.pageLayout().fullRect(QPageLayout::Inch);
    const QRectF twips(720, 720, inches.width() * 1440 - 1440, inches.height() * 1440 - 1440);
    const QRectF area = CRichPages::AreaOf(twips, &printer);
    const CRichPages pages(std::move(doc), &printer, area.width(), finestDpi);
    QPainter painter(&printer);
    int count = 0;
    for (long position = 0; position < pages.Length(); ++count) {
        if (count > 0)
            printer.newPage();
        const long next = pages.Page(position, area, &painter);
        if (next <= position)
            return -1;
        position = next;
    }
    return count;
}

} // namespace

// Printing a report page by page: every row once, in order, the title on
// the first page and nothing in the margins, however long the report and
// whatever the printer's resolution.
class tst_RichPrinting : public QObject
{
    Q_OBJECT

private slots:
    void everyRowIsPrintedOnceInOrder_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("nameLength");
        QTest::addColumn<int>("space");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("finestDpi");
        // Positions in a text layout wrap around past 2^25 pixels: at
        // 1200 dpi after some 2,600 pages. A printer of a finer resolution
        // passes that with fewer pages, and so do tall rows.
        QTest::newRow("a long report") << 330 << 20 << 13000 << 9600 << CRichPages::kFinestDpi;
        QTest::newRow("long names") << 700 << 200 << 0 << 38400 << CRichPages::kFinestDpi;
        // Too tall even for the finest resolution allowed: a lower one.
        QTest::newRow("taller than the finest layout holds") << 330 << 20 << 13000 << 9600 << 9600;
        // Rows of several heights in parts of a long table fall at page ends
        // in every way.
        QTest::newRow("rows at page ends") << 500 << 60 << 0 << 1200 << CRichPages::kFinestDpi;
    }

    void everyRowIsPrintedOnceInOrder()
    {
        QFETCH(int, rows);
        QFETCH(int, nameLength);
        QFETCH(int, space);
        QFETCH(int, dpi);
        QFETCH(int, finestDpi);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
        QElapsedTimer t;
        t.start();
        const int pages = Print(Document(Report(rows, nameLength, space)), pdf, dpi, finestDpi);
        qInfo("printed %d pages in %lld ms", pages, t.elapsed());
        QVERIFY(pages > 0);
        // The text in the order of the lines on the pages.
        const QString text = Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY2(text.trimmed().startsWith(QStringLiteral("Title")), qPrintable(text.left(200)));
        QVERIFY2(text.trimmed().endsWith(QStringLiteral("Finis")), qPrintable(text.right(300)));
        QList<int> printed;
        const QRegularExpression number(QStringLiteral("R(\\d+)"));
        for (auto it = number.globalMatch(text); it.hasNext();)
            printed << it.next().captured(1).toInt();
        qInfo("rows printed %lld, first %d, last %d", printed.size(), printed.value(0, -1),
              printed.value(printed.size() - 1, -1));
        QList<int> expected;
        for (int r = 0; r < rows; ++r)
            expected << r;
        QCOMPARE(printed, expected);

        // Every word within the half-inch margins of its page.
        const QString boxes = Run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
        const QRegularExpression page(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\""));
        const QRegularExpression word(QStringLiteral(
            "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)<"));
        qreal height = 0;
        int pageNumber = 0;
        for (const QString& line : boxes.split(u'\n')) {
            if (const QRegularExpressionMatch m = page.match(line); m.hasMatch()) {
                height = m.captured(2).toDouble();
                ++pageNumber;
            } else if (const QRegularExpressionMatch w = word.match(line); w.hasMatch()) {
                QVERIFY2(w.captured(2).toDouble() >= 35 && w.captured(4).toDouble() <= height - 35,
                         qPrintable(QStringLiteral("%1 on page %2 at %3..%4 of %5")
                                        .arg(w.captured(5))
                                        .arg(pageNumber)
                                        .arg(w.captured(2), w.captured(4))
                                        .arg(height)));
            }
        }
        QCOMPARE(pageNumber, pages);
    }
};

QTEST_MAIN(tst_RichPrinting)
#include "tst_RichPrinting.moc"
