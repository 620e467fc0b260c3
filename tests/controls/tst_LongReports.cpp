#include "controls/CCvRichEditCtrl.h"
#include "controls/CRichContent.h"
#include "controls/CRtfTextBuilder.h"
#include "controls/CRtfWriter.h"
#include "controls/CWaitingDocument.h"
#include "core/CLanguageResources.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextTable>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>

#include <atomic>
#include <climits>
#include <cmath>
#include <memory>
#include <thread>
#include <typeinfo>
#include <vector>

namespace {

// A table of the rows, one row per "\row", each with its number and a tag.
QString LongTable(int rows, const QString& cellText = QStringLiteral("<Mark>"))
{
    QString rtf = QStringLiteral("{\\rtf1 Before\\par\n");
    for (int r = 0; r < rows; ++r)
        rtf += QStringLiteral("\\trowd\\cellx1000\\cellx3000\\pard\\intbl %1\\cell\\pard\\intbl %2\\cell\\row\n")
                   .arg(r)
                   .arg(cellText);
    rtf += QStringLiteral("\\pard After\\par}");
    return rtf;
}

QImage Marker()
{
    QImage image(6, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
}

int Pictures(const QTextDocument* doc)
{
    int count = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                count += int(it.fragment().length());
    return count;
}

// The text as GetTextRange gives it.
QString Plain(QString text)
{
    for (QChar& c : text)
        if (c == QChar::ParagraphSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1))
            c = u'\n';
    return text;
}

int TableRows(const QTextDocument* doc)
{
    int rows = 0;
    for (QTextFrame* frame : doc->rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame))
            rows += table->rows();
    return rows;
}

// The viewer as the tests look at it: 400 x 300 on the screen.
bool ShowViewer(CCvRichEditCtrl& viewer)
{
    viewer.resize(400, 300);
    viewer.show();
    return QTest::qWaitForWindowExposed(&viewer);
}

// Copies the viewer's selection as Ctrl+C does and waits until the
// clipboard has it.
QString CopyOf(CCvRichEditCtrl& viewer)
{
    viewer.copy();
    if (!QTest::qWaitFor([&viewer] { return !viewer.IsCopying(); }, 120000))
        return QStringLiteral("(still copying)");
    return QApplication::clipboard()->text();
}

// The pixels of the highlight on the text of a cell (or paragraph), found
// by its text, in the viewer's window as shown.
int HighlightOn(CCvRichEditCtrl& viewer, const QString& text, int cell)
{
    const QRegularExpression exact(QStringLiteral("^%1$").arg(QRegularExpression::escape(text)));
    QTextBlock block = viewer.document()->find(exact).block();
    for (int i = 0; i < cell && block.isValid(); ++i)
        block = block.next();
    if (!block.isValid())
        return -1;
    QTextCursor start(block);
    QTextCursor end(block);
    end.movePosition(QTextCursor::EndOfBlock);
    const QRect area = viewer.cursorRect(start).united(viewer.cursorRect(end)).adjusted(0, 1, 0, -1);
    const QImage shot = viewer.viewport()->grab().toImage();
    const QColor highlight = viewer.palette().color(QPalette::Active, QPalette::Highlight);
    int count = 0;
    for (int y = std::max(0, area.top()); y <= std::min(shot.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(shot.width() - 1, area.right()); ++x)
            count += shot.pixelColor(x, y) == highlight ? 1 : 0;
    return count;
}

// The text of the paragraph at the bottom of the viewer's view.
QString BottomText(CCvRichEditCtrl& viewer)
{
    return viewer.cursorForPosition(QPoint(20, viewer.viewport()->height() - 8)).block().text();
}

// The end of the 20,000-row table made alone, from the row given, as the
// reports window's end source makes it.
QString EndOfLongTable(int from)
{
    QString end = QStringLiteral("{\\rtf1 Before\\par\n");
    for (int r = from; r < 20000; ++r)
        end += QStringLiteral("\\trowd\\cellx1000\\cellx3000\\pard\\intbl %1\\cell\\pard\\intbl row\\cell\\row\n").arg(r);
    end += QStringLiteral("\\pard After\\par}");
    return end;
}

// A table of 20,000 rows streamed as the reports window streams a report:
// its first 200 rows at once (telling the whole's rows when given), the rest
// held until open is set; the end source gives the end made alone. Returns
// the open switch once the first page shows (nullptr if it never does).
std::shared_ptr<std::atomic<bool>> StreamHeldTable(CCvRichEditCtrl& viewer, CRichContent end, size_t rows = 0)
{
    viewer.SetRtfText(QStringLiteral("{\\rtf1 Please wait}"));
    const QTextDocument* waiting = viewer.document();
    auto open = std::make_shared<std::atomic<bool>>(false);
    viewer.SetRtfStream(
        [open, rows](const std::atomic<bool>& cancel, const CRichStream& stream) {
            stream.head(CRichContent{LongTable(200, QStringLiteral("row")), {}, rows});
            // The rest is made only once the test lets it.
            while (!open->load() && !cancel.load())
                QThread::msleep(5);
            return CRichContent{LongTable(20000, QStringLiteral("row")), {}};
        },
        [end = std::move(end)](const std::atomic<bool>&) { return end; });
    return QTest::qWaitFor([&] { return viewer.document() != waiting; }, 60000) ? open : nullptr;
}

// Ctrl+End on the first page of the held table: true once its end (the
// end source's) shows while the rest is still held.
bool EndShownWhileBuilt(CCvRichEditCtrl& viewer)
{
    viewer.setFocus();
    QTest::keyClick(&viewer, Qt::Key_End, Qt::ControlModifier);
    return QTest::qWaitFor([&] { return viewer.ShowsEnd(); }, 60000) && viewer.IsBuilding() &&
           BottomText(viewer) == QStringLiteral("After");
}

// A table of 20,000 rows given while redraw is off, as the reports window
// gives a report: true once its first page is shown while the rest is
// still being built.
bool ShowFirstPageOfALongTable(CCvRichEditCtrl& viewer)
{
    viewer.SetRtfText(QStringLiteral("{\\rtf1 Please wait}"));
    const QTextDocument* waiting = viewer.document();
    viewer.SetRedraw(false);
    viewer.SetRtfText(LongTable(20000, QStringLiteral("row")));
    viewer.SetRedraw(true);
    return QTest::qWaitFor([&] { return viewer.document() != waiting; }, 60000) && viewer.IsBuilding();
}

// The scroll bar the reader sees beside the text: the whole's, or else the
// text control's own (null when neither shows).
QScrollBar* ShownBar(CCvRichEditCtrl& viewer)
{
    if (viewer.ReportScrollBar()->isVisible())
        return viewer.ReportScrollBar();
    return viewer.verticalScrollBar()->isVisible() ? viewer.verticalScrollBar() : nullptr;
}

// Where the thumb of the scroll bar shown stands on its track, against
// where the row at the top of the view lies in the 20,000-row table (0 at
// the top, 1 at the bottom): empty when they are within a hundredth of
// each other (200 rows), else what was read.
QString ThumbAgainstRows(CCvRichEditCtrl& viewer)
{
    QScrollBar* bar = ShownBar(viewer);
    if (!bar || bar->maximum() <= 0)
        return QStringLiteral("no scroll bar shown");
    bool isRow = false;
    const int top = viewer.cursorForPosition(QPoint(20, 4)).block().text().toInt(&isRow);
    if (!isRow)
        return QStringLiteral("no row at the top of the view");
    const double thumb = double(bar->value()) / double(bar->maximum());
    const double rows = double(top) / 20000.0;
    if (std::abs(thumb - rows) <= 0.01)
        return QString();
    return QStringLiteral("the thumb at %1 of its track (%2 of %3), the view at row %4 of 20000")
        .arg(thumb, 0, 'f', 3)
        .arg(bar->value())
        .arg(bar->maximum())
        .arg(top);
}

// Counts the passes that lay a document out from its start (each asks for
// the whole of it to be drawn again), for every document whose layout is
// made on this thread while the probe lives: the text control makes it as
// it takes the document.
class CLayoutPasses : public QObject
{
public:
    CLayoutPasses() { QCoreApplication::instance()->installEventFilter(this); }
    ~CLayoutPasses() override { QCoreApplication::instance()->removeEventFilter(this); }
    CLayoutPasses(const CLayoutPasses&) = delete;
    CLayoutPasses& operator=(const CLayoutPasses&) = delete;

    static int Of(const QTextDocument* doc) { return doc->property(kPasses).toInt(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A document's first child is made on the thread it is made on; its
        // layout is made where it is shown.
        auto* doc = event->type() == QEvent::ChildAdded ? qobject_cast<QTextDocument*>(watched) : nullptr;
        if (doc && !doc->property(kWatched).toBool()) {
            doc->setProperty(kWatched, true);
            connect(doc, &QTextDocument::documentLayoutChanged, doc, [doc] {
                connect(doc->documentLayout(), &QAbstractTextDocumentLayout::update, doc, [doc](const QRectF& rect) {
                    if (rect.width() >= INT_MAX / 2)
                        doc->setProperty(kPasses, Of(doc) + 1);
                });
            });
        }
        return false;
    }

private:
    static constexpr const char* kPasses = "layoutPasses";
    static constexpr const char* kWatched = "layoutWatched";
};

} // namespace

// Reports of many rows in the viewer: every row is kept, a long table is
// laid out in parts, the pictures of a long report are placed in one pass,
// a content larger than the memory bound says that it was cut, and a content
// kept while redraw is off is built off the user-interface thread.
class tst_LongReports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(g_resources.Load(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Lang/Lang_En.json"))));
    }

    void everyRowOfALongTableIsShownInParts()
    {
        CCvRichEditCtrl viewer;
        viewer.SetRtfText(LongTable(1000));
        const QTextDocument* doc = viewer.Content();
        QCOMPARE(TableRows(doc), 1000);
        QVERIFY(!viewer.IsContentCut());
        const QList<QTextFrame*> parts = doc->rootFrame()->childFrames();
        QCOMPARE(parts.size(), (1000 + CRtfTextBuilder::kRowsPerPart - 1) / CRtfTextBuilder::kRowsPerPart);
        const QString text = viewer.GetTextRange(0, -1);
        QVERIFY(text.startsWith(QStringLiteral("Before\n")));
        QVERIFY(text.contains(QStringLiteral("999")));
        QVERIFY(text.endsWith(QStringLiteral("After")));
        QCOMPARE(text.count(QStringLiteral("<Mark>")), 1000);

        // The parts join without a gap, and the saved file knows nothing of
        // them: one table row per row, no paragraph between.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("long.rtf"));
        QCOMPARE(viewer.SaveRtfToFile(path), 0);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray saved = file.readAll();
        QCOMPARE(saved.count("\\row"), 1000);
        QCOMPARE(saved.count("\\par\n"), 2);
        CCvRichEditCtrl again;
        again.SetRtfText(QString::fromLatin1(saved));
        QCOMPARE(TableRows(again.Content()), 1000);
    }

    void thePartsOfALongTableJoinWithoutALineBetween()
    {
        QString rtf = QStringLiteral("{\\rtf1 ");
        for (int r = 0; r < 60; ++r)
            rtf += QStringLiteral("\\trowd\\clbrdrb\\brdrs\\cellx1500\\pard\\intbl %1\\cell\\row\n").arg(r);
        rtf += QStringLiteral("}");
        CCvRichEditCtrl viewer;
        viewer.resize(300, 1600);
        viewer.SetRtfText(rtf);
        const QImage shot = viewer.grab().toImage();
        if (qEnvironmentVariableIsSet("CT_SNAPSHOT_DIR"))
            shot.save(qEnvironmentVariable("CT_SNAPSHOT_DIR") + QStringLiteral("/long-table.png"));
        // The rows' bottom borders, down the cells' left part.
        std::vector<int> lines;
        for (int y = 0; y < shot.height(); ++y)
            if (qGray(shot.pixel(40, y)) < 80 && (lines.empty() || y > lines.back() + 1))
                lines.push_back(y);
        QVERIFY2(lines.size() >= 50, qPrintable(QString::number(lines.size())));
        // Every row as high as the others, across the join of two parts:
        // the paragraph between them adds no line of text, at most the
        // few pixels of the frames' edges.
        int lowest = INT_MAX;
        int highest = 0;
        for (size_t i = 1; i < lines.size(); ++i) {
            lowest = std::min(lowest, lines[i] - lines[i - 1]);
            highest = std::max(highest, lines[i] - lines[i - 1]);
        }
        QVERIFY2(highest - lowest <= 4, qPrintable(QStringLiteral("%1 %2").arg(lowest).arg(highest)));
    }

    void picturesGoInPlaceOfEveryTagInOnePass()
    {
        CCvRichEditCtrl viewer;
        viewer.SetRtfText(LongTable(300));
        QCOMPARE(viewer.FindText(QStringLiteral("<mark>")), viewer.FindText(QStringLiteral("<Mark>"), 0));
        const long first = viewer.FindText(QStringLiteral("<Mark>"));
        QVERIFY(viewer.FindText(QStringLiteral("<Mark>"), first + 1) > first);
        QCOMPARE(viewer.InsertPictureAtText(QStringLiteral("<Mark>"), Marker(), false), 1);
        QCOMPARE(viewer.InsertPictureAtText(QStringLiteral("<Mark>"), Marker(), true), 299);
        QCOMPARE(Pictures(viewer.document()), 300);
        QCOMPARE(viewer.FindText(QStringLiteral("<Mark>")), -1);
        QCOMPARE(viewer.InsertPictureAtText(QStringLiteral("<Mark>"), Marker(), true), 0);
    }

    void aRefusedPictureEndsThePlacing()
    {
        CCvRichEditCtrl viewer;
        viewer.SetRtfText(LongTable(5));
        QCOMPARE(viewer.InsertPictureAtText(QStringLiteral("<Mark>"), QImage(), true), 0);
        QCOMPARE(Pictures(viewer.document()), 0);
        QVERIFY(viewer.FindText(QStringLiteral("<Mark>")) > 0);
    }

    void aContentBeyondTheMemoryBoundSaysItWasCut()
    {
        // A content of paragraphs alone is shown as one document.
        QString rtf = QStringLiteral("{\\rtf1 Before\\par\n");
        for (int line = 0; line < 1000; ++line)
            rtf += QStringLiteral("Line %1\\par\n").arg(line);
        rtf += QStringLiteral("After\\par}");
        CCvRichEditCtrl viewer;
        // Room for the first paragraph and about three hundred lines.
        viewer.SetMemoryBound(300 * CRtfTextBuilder::kBlockCost);
        viewer.SetRtfText(rtf);
        QVERIFY(!viewer.IsWindowed());
        QVERIFY(viewer.IsContentCut());
        const QString text = viewer.GetTextRange(0, -1);
        const qsizetype lines = text.count(QStringLiteral("Line "));
        QVERIFY2(lines > 200 && lines < 300, qPrintable(QString::number(lines)));
        QVERIFY(text.endsWith(g_resources.GetString(20341)));
        QVERIFY(!text.contains(QStringLiteral("After")));

        // Within the bound nothing is cut and nothing is said.
        viewer.SetMemoryBound(CRtfTextBuilder::kMemoryBound);
        viewer.SetRtfText(rtf);
        QVERIFY(!viewer.IsContentCut());
        QVERIFY(!viewer.GetTextRange(0, -1).contains(g_resources.GetString(20341)));
    }

    // A long report is kept compact, never as one document of the whole, so
    // a bound on such a document no longer cuts it: its last row shows at
    // the end, and Find and Copy reach it.
    void aLongReportPastTheMemoryBoundShowsItsLastRow()
    {
        CCvRichEditCtrl viewer;
        QVERIFY(ShowViewer(viewer));
        // Room for the first paragraph and about a hundred rows as one
        // document.
        viewer.SetMemoryBound(100 * 3 * CRtfTextBuilder::kBlockCost);
        viewer.SetRtfText(LongTable(1000, QStringLiteral("row")));
        QVERIFY(!viewer.IsContentCut());
        QVERIFY(viewer.IsWindowed());
        const QString text = viewer.GetTextRange(0, -1);
        QVERIFY(text.contains(QStringLiteral("999\nrow\n")));
        QVERIFY(text.endsWith(QStringLiteral("After")));
        QVERIFY(!text.contains(g_resources.GetString(20341)));
        const long last = viewer.FindText(QStringLiteral("999"));
        QVERIFY(last > 0);
        QCOMPARE(viewer.GetTextRange(last, last + 3), QStringLiteral("999"));

        viewer.setFocus();
        QTest::keyClick(&viewer, Qt::Key_End, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(viewer.IsLaidOut() && !viewer.IsBuilding(), 60000);
        QCoreApplication::processEvents();
        const QTextCursor bottom = viewer.cursorForPosition(QPoint(0, viewer.viewport()->height() - 1));
        QVERIFY(viewer.document()->toPlainText().contains(QStringLiteral("999\nrow")));
        QVERIFY2(bottom.block().text() == QStringLiteral("After") || bottom.block().text().isEmpty(),
                 qPrintable(bottom.block().text()));

        QTest::keyClick(&viewer, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&viewer, Qt::Key_C, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(!viewer.IsCopying(), 60000);
        const QString copied = QApplication::clipboard()->text();
        QVERIFY(copied.contains(QStringLiteral("999\nrow")));
        QVERIFY(copied.endsWith(QStringLiteral("After")));
    }

    void groupsNestedTooDeepAreReportedAsCut()
    {
        CCvRichEditCtrl viewer;
        viewer.SetRtfText(QStringLiteral("{\\rtf1 Top ") + QString(300, u'{') + QStringLiteral("deep") +
                          QString(300, u'}') + QStringLiteral("}"));
        QVERIFY(viewer.IsContentCut());
        QVERIFY(viewer.GetTextRange(0, -1).startsWith(QStringLiteral("Top ")));
        QVERIFY(viewer.GetTextRange(0, -1).endsWith(g_resources.GetString(20341)));
    }

    // Nor is it saved: a file lacking some of the content would look
    // whole. A file already there stays as it was.
    void aContentLackingSomeOfItsTextIsNotSaved()
    {
        CCvRichEditCtrl viewer;
        viewer.SetRtfText(QStringLiteral("{\\rtf1 Top ") + QString(300, u'{') + QStringLiteral("deep") +
                          QString(300, u'}') + QStringLiteral("}"));
        QVERIFY(viewer.IsContentCut());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kept.rtf"));
        QFile before(path);
        QVERIFY(before.open(QIODevice::WriteOnly));
        before.write("kept");
        before.close();
        QCOMPARE(viewer.SaveRtfToFile(path), -1);
        QFile after(path);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), QByteArray("kept"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    void aContentKeptWhileRedrawIsOffIsBuiltOffTheInterfaceThread()
    {
        CCvRichEditCtrl viewer;
        viewer.SetRtfText(QStringLiteral("{\\rtf1 Please wait}"));
        QSignalSpy ready(&viewer, &CCvRichEditCtrl::ContentReady);
        viewer.SetRedraw(false);
        viewer.SetRtfText(LongTable(200));
        QCOMPARE(viewer.InsertPictureAtText(QStringLiteral("<Mark>"), Marker(), true), 1);
        QCOMPARE(viewer.InsertPictureAtText(QStringLiteral("Before"), Marker(), false), 1);
        // Until redraw is on again the shown content stays.
        QCOMPARE(viewer.GetTextRange(0, -1), QStringLiteral("Please wait"));
        viewer.SetRedraw(true);
        QVERIFY(viewer.IsBuilding() || ready.count() == 0);
        QCOMPARE(viewer.GetTextRange(0, -1), QStringLiteral("Please wait"));
        QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, 60000);
        QVERIFY(!viewer.IsBuilding());
        QCOMPARE(TableRows(viewer.document()), 200);
        QCOMPARE(Pictures(viewer.document()), 201);
        QVERIFY(viewer.GetTextRange(0, -1).startsWith(QChar(QChar::ObjectReplacementCharacter)));
    }

    void aNewContentSupersedesABuildThatRuns()
    {
        CCvRichEditCtrl viewer;
        QSignalSpy ready(&viewer, &CCvRichEditCtrl::ContentReady);
        viewer.SetRedraw(false);
        viewer.SetRtfText(LongTable(2000));
        viewer.SetRedraw(true);
        viewer.SetRtfText(QStringLiteral("{\\rtf1 Newer}"));
        QVERIFY(!viewer.IsBuilding());
        QTest::qWait(50);
        QCOMPARE(ready.count(), 0);
        QCOMPARE(viewer.GetTextRange(0, -1), QStringLiteral("Newer"));

        // Waiting shows a build at once; a viewer that goes while it builds
        // takes its build with it.
        viewer.SetRedraw(false);
        viewer.SetRtfText(LongTable(50));
        viewer.SetRedraw(true);
        viewer.WaitForContent();
        QCOMPARE(TableRows(viewer.document()), 50);
        auto* pGone = new CCvRichEditCtrl;
        pGone->SetRedraw(false);
        pGone->SetRtfText(LongTable(2000));
        pGone->SetRedraw(true);
        delete pGone;
        QTest::qWait(20);
    }

    // A long content shows its first page while the rest is built, and the
    // whole content then takes its place unseen: the same pixels on the
    // first page, the reader's place and selection kept.
    void theFirstPageShowsWhileTheRestIsBuilt()
    {
        CCvRichEditCtrl viewer;
        QVERIFY(ShowViewer(viewer));
        viewer.SetRtfText(QStringLiteral("{\\rtf1 Please wait}"));
        const QTextDocument* waiting = viewer.document();
        QSignalSpy ready(&viewer, &CCvRichEditCtrl::ContentReady);
        viewer.SetRedraw(false);
        viewer.SetRtfText(LongTable(20000));
        viewer.InsertPictureAtText(QStringLiteral("<Mark>"), Marker(), true);
        viewer.SetRedraw(true);
        QTRY_VERIFY_WITH_TIMEOUT(viewer.document() != waiting, 60000);
        if (ready.count() > 0)
            QSKIP("the whole content was built before its first page could be looked at");
        QVERIFY(viewer.IsBuilding());
        QCOMPARE(TableRows(viewer.document()), int(CCvRichEditCtrl::kFirstRows));
        QVERIFY(viewer.GetTextRange(0, -1).startsWith(QStringLiteral("Before")));
        QCOMPARE(viewer.FindText(QStringLiteral("After")), -1);
        QCOMPARE(Pictures(viewer.document()), int(CCvRichEditCtrl::kFirstRows));
        const QImage first = viewer.viewport()->grab().toImage();
        viewer.SetSel(8, 12);
        viewer.verticalScrollBar()->setValue(40);
        const int scrolled = viewer.verticalScrollBar()->value();
        QCOMPARE(scrolled, 40);
        CHARRANGE before;
        viewer.GetSel(&before);

        QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, 120000);
        QCOMPARE(TableRows(viewer.Content()), 20000);
        QCOMPARE(Pictures(viewer.Content()), 20000);
        QCOMPARE(viewer.verticalScrollBar()->value(), scrolled);
        CHARRANGE range;
        viewer.GetSel(&range);
        QCOMPARE(range.cpMin, before.cpMin);
        QCOMPARE(range.cpMax, before.cpMax);
        viewer.verticalScrollBar()->setValue(0);
        viewer.SetSel(0, 0);
        QCOMPARE(viewer.viewport()->grab().toImage(), first);
    }

    // The text control lays a document out as far as its first screen as it
    // takes it, on the window's thread, each table whole. The pages of a long
    // report are each laid out once as they are shown, at the width they are
    // shown at: not first at no width, or at the whole width and then again
    // beside the scroll bar the page brings; and the page shown is not laid
    // out again when the whole's scroll bar takes the place of the text
    // control's own.
    void eachPageOfALongReportIsLaidOutOnceAsItIsShown_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("the first page, then the whole") << QStringLiteral("first");
        QTest::newRow("the last page on Ctrl+End, then the whole") << QStringLiteral("last");
        QTest::newRow("a long report given at once") << QStringLiteral("at once");
    }

    void eachPageOfALongReportIsLaidOutOnceAsItIsShown()
    {
        QFETCH(QString, way);
        CCvRichEditCtrl viewer;
        QVERIFY(ShowViewer(viewer));
        const CLayoutPasses passes;
        if (way == QLatin1String("at once")) {
            viewer.SetRtfText(LongTable(5000));
            QVERIFY(viewer.IsWindowed());
            QCOMPARE(CLayoutPasses::Of(viewer.document()), 1);
        } else {
            if (!ShowFirstPageOfALongTable(viewer))
                QSKIP("the whole content was built before its first page could be looked at");
            QVERIFY(ShownBar(viewer));
            QCOMPARE(CLayoutPasses::Of(viewer.document()), 1);
            if (way == QLatin1String("last")) {
                viewer.setFocus();
                QTest::keyClick(&viewer, Qt::Key_End, Qt::ControlModifier);
                QTRY_VERIFY_WITH_TIMEOUT(viewer.ShowsEnd() || !viewer.IsBuilding(), 120000);
                if (!viewer.IsBuilding())
                    QSKIP("the whole content was built before its last page could be looked at");
                QCOMPARE(CLayoutPasses::Of(viewer.document()), 1);
            }
            const QTextDocument* page = viewer.document();
            QTRY_VERIFY_WITH_TIMEOUT(!viewer.IsBuilding(), 180000);
            QVERIFY(viewer.IsWindowed());
            // The last page stays, as the whole's window at its end.
            if (way == QLatin1String("last"))
                QCOMPARE(viewer.document(), page);
            QCOMPARE(CLayoutPasses::Of(viewer.document()), 1);
        }
        QVERIFY(viewer.ReportScrollBar()->isVisible());
        // A new width lays the page shown out again, once.
        viewer.resize(360, 300);
        QCOMPARE(CLayoutPasses::Of(viewer.document()), 2);
    }

    // Ctrl+End (Ctrl+Shift+End) on a long content lays nothing of it out at
    // once: the window goes on, the viewer shows its last parts, and the
    // cursor goes to the end, in view, once they are laid out. The rest of
    // the content is never laid out.
    void ctrlEndWaitsForTheLayoutInsteadOfForcingIt_data()
    {
        QTest::addColumn<bool>("shift");
        QTest::newRow("move") << false;
        QTest::newRow("select") << true;
    }

    void ctrlEndWaitsForTheLayoutInsteadOfForcingIt()
    {
        QFETCH(bool, shift);
        CCvRichEditCtrl viewer;
        QVERIFY(ShowViewer(viewer));
        viewer.SetRtfText(LongTable(3000, QStringLiteral("row")));
        QVERIFY(!viewer.IsLaidOut());
        viewer.SetSel(2, 2);
        const Qt::KeyboardModifiers modifiers = shift ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier;
        QTest::keyClick(&viewer, Qt::Key_End, modifiers);
        QVERIFY(viewer.IsWindowed());
        QCOMPARE(viewer.Content()->lastBlock().layout()->lineCount(), 0);
        CHARRANGE range;
        viewer.GetSel(&range);
        QVERIFY(range.cpMax < viewer.GetTextLength());
        QTRY_VERIFY_WITH_TIMEOUT(viewer.IsLaidOut(), 60000);
        const long end = viewer.GetTextLength();
        viewer.GetSel(&range);
        QCOMPARE(range.cpMax, end);
        QCOMPARE(range.cpMin, shift ? 2 : end);
        QVERIFY(viewer.GetTextRange(end - 5, end).endsWith(QStringLiteral("After")));
        QCoreApplication::processEvents();
        // The end is in view, at the bottom of the report.
        QVERIFY(viewer.viewport()->rect().contains(viewer.cursorRect()));
        QScrollBar* bar = viewer.verticalScrollBar();
        QVERIFY(bar->value() > bar->maximum() - 20);
        const QTextCursor bottom = viewer.cursorForPosition(QPoint(20, viewer.viewport()->height() - 8));
        QCOMPARE(bottom.block().text(), QStringLiteral("After"));
        QCOMPARE(viewer.Content()->findBlock(viewer.GetTextLength() / 2).layout()->lineCount(), 0);
        QCOMPARE(viewer.Content()->lastBlock().layout()->lineCount(), 0);

        // A new content forgets an end asked for on the one before.
        viewer.SetRtfText(LongTable(3000, QStringLiteral("row")));
        QTest::keyClick(&viewer, Qt::Key_End, Qt::ControlModifier);
        viewer.SetRtfText(LongTable(3000, QStringLiteral("cell")));
        QTRY_VERIFY_WITH_TIMEOUT(viewer.IsLaidOut(), 60000);
        viewer.GetSel(&range);
        QCOMPARE(range.cpMax, 0);
    }

    // The viewer lays a long content out between the window's events, and
    // scrolling to its end then shows its last row.
    void scrollingToTheEndShowsTheLastRow()
    {
        CCvRichEditCtrl viewer;
        QVERIFY(ShowViewer(viewer));
        QSignalSpy laidOut(&viewer, &CCvRichEditCtrl::LaidOut);
        viewer.SetRtfText(LongTable(600, QStringLiteral("row")));
        QTRY_VERIFY_WITH_TIMEOUT(viewer.IsLaidOut(), 60000);
        QCOMPARE(laidOut.count(), 1);
        QScrollBar* bar = viewer.verticalScrollBar();
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
        QCOMPARE(bar->value(), bar->maximum());
        const QImage shot = viewer.grab().toImage();
        if (qEnvironmentVariableIsSet("CT_SNAPSHOT_DIR"))
            shot.save(qEnvironmentVariable("CT_SNAPSHOT_DIR") + QStringLiteral("/long-table-end.png"));
        // The last paragraph and the last row are in view.
        const QTextCursor bottom = viewer.cursorForPosition(QPoint(20, viewer.viewport()->height() - 8));
        QCOMPARE(bottom.block().text(), QStringLiteral("After"));
        QTextCursor lastRow(viewer.document());
        lastRow.setPosition(int(viewer.FindText(QStringLiteral("599"))));
        QVERIFY(viewer.viewport()->rect().contains(viewer.cursorRect(lastRow)));

        // As the text control shows the same content, laid out its own way.
        QTextEdit plain;
        plain.setReadOnly(true);
        plain.resize(viewer.size());
        plain.setDocument(viewer.document()->clone(&plain));
        plain.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plain));
        plain.document()->documentLayout()->documentSize();
        QCoreApplication::processEvents();
        QCOMPARE(plain.verticalScrollBar()->maximum(), bar->maximum());
        plain.verticalScrollBar()->setValue(plain.verticalScrollBar()->maximum());
        QCOMPARE(viewer.viewport()->grab().toImage(), plain.viewport()->grab().toImage());
    }

    // A long content is kept whole but shown through a window of a few of
    // its parts, wherever the selection takes the reader: the window shows
    // the whole's text at the same positions.
    void aLongContentIsShownThroughAWindowAtItsOwnPositions_data()
    {
        QTest::addColumn<QString>("at");
        QTest::newRow("start") << QStringLiteral("Before");
        QTest::newRow("middle") << QStringLiteral("2500");
        QTest::newRow("end") << QStringLiteral("After");
    }

    void aLongContentIsShownThroughAWindowAtItsOwnPositions()
    {
        QFETCH(QString, at);
        CCvRichEditCtrl viewer;
        QVERIFY(ShowViewer(viewer));
        viewer.SetRtfText(LongTable(5000));
        QVERIFY(viewer.IsWindowed());
        QCOMPARE(TableRows(viewer.Content()), 5000);
        const long found = viewer.FindText(at);
        QVERIFY(found >= 0);
        viewer.SetSel(found, found + at.size());
        CHARRANGE range;
        viewer.GetSel(&range);
        QCOMPARE(range.cpMin, found);
        QCOMPARE(range.cpMax, found + at.size());
        // The window's caret stands after the selected text.
        const QString window = viewer.document()->toRawText();
        const int local = viewer.textCursor().position() - int(at.size());
        QCOMPARE(window.mid(local, at.size()), at);
        QVERIFY(TableRows(viewer.document()) <= int(CCvRichEditCtrl::kWindowParts) * CRtfTextBuilder::kRowsPerPart);
        // Around the selection, as far as the window reaches, its text is
        // the whole's.
        const int before = std::clamp(local - 2, 0, 300);
        const int after = std::clamp(int(window.size()) - local - 2, 0, 300);
        QVERIFY(before + after > 100);
        QCOMPARE(Plain(window.mid(local - before, before + after)), viewer.GetTextRange(found - before, found + after));
        QCOMPARE(viewer.Content()->findBlock(int(viewer.GetTextLength() / 3)).layout()->lineCount(), 0);
    }

    // Scrolling and Page Down go through the whole content, the window
    // following without losing the reader's place, and never more than a
    // few parts laid out.
    void scrollingAndPagingGoThroughTheWholeThroughABoundedWindow_data()
    {
        QTest::addColumn<bool>("keys");
        QTest::newRow("scroll bar") << false;
        QTest::newRow("page down") << true;
    }

    void scrollingAndPagingGoThroughTheWholeThroughABoundedWindow()
    {
        QFETCH(bool, keys);
        CCvRichEditCtrl viewer;
        QVERIFY(ShowViewer(viewer));
        viewer.SetRtfText(LongTable(3000, QStringLiteral("row")));
        QVERIFY(viewer.IsWindowed());
        QTRY_VERIFY_WITH_TIMEOUT(viewer.IsLaidOut(), 60000);
        QScrollBar* bar = viewer.verticalScrollBar();
        const int perPage = viewer.viewport()->height() / 10;
        int lastTop = -1;
        bool end = false;
        for (int step = 0; step < 5000 && !end; ++step) {
            if (keys)
                QTest::keyClick(&viewer, Qt::Key_PageDown);
            else
                bar->setValue(bar->value() + bar->pageStep());
            QCoreApplication::processEvents();
            QVERIFY(TableRows(viewer.document()) <= int(CCvRichEditCtrl::kWindowParts) * CRtfTextBuilder::kRowsPerPart);
            if (keys) {
                // The window's text at the caret is the whole's at the
                // caret's position, however the window moved.
                CHARRANGE range;
                viewer.GetSel(&range);
                QCOMPARE(viewer.textCursor().block().text(), viewer.Content()->findBlock(int(range.cpMax)).text());
                QCOMPARE(viewer.textCursor().positionInBlock(),
                         int(range.cpMax) - viewer.Content()->findBlock(int(range.cpMax)).position());
            }
            bool isRow = false;
            const int top = viewer.cursorForPosition(QPoint(20, 6)).block().text().toInt(&isRow);
            if (isRow) {
                QVERIFY2(top >= lastTop && top - lastTop <= perPage,
                         qPrintable(QStringLiteral("%1 after %2").arg(top).arg(lastTop)));
                lastTop = top;
            }
            end = viewer.cursorForPosition(QPoint(20, viewer.viewport()->height() - 8)).block().text() ==
                  QStringLiteral("After");
        }
        QVERIFY(end);
        QVERIFY2(lastTop > 2950, qPrintable(QString::number(lastTop)));
        QCOMPARE(viewer.Content()->findBlock(int(viewer.GetTextLength() / 2)).layout()->lineCount(), 0);
    }

    // The scroll bar of a long content stands for the whole of it: moved to
    // a place, the view shows that place of the report, and the thumb then
    // says where the view is, also after keys moved it.
    void theScrollBarStandsForTheWholeContent_data()
    {
        QTest::addColumn<double>("at");
        QTest::newRow("a third") << 1.0 / 3;
        QTest::newRow("middle") << 0.5;
        QTest::newRow("end") << 1.0;
    }

    void theScrollBarStandsForTheWholeContent()
    {
        QFETCH(double, at);
        constexpr int kRows = 3000;
        CCvRichEditCtrl viewer;
        viewer.ShowScrollBars(true);
        QVERIFY(ShowViewer(viewer));
        viewer.SetRtfText(LongTable(kRows, QStringLiteral("row")));
        QVERIFY(viewer.IsWindowed());
        QTRY_VERIFY_WITH_TIMEOUT(viewer.IsLaidOut(), 60000);
        QScrollBar* bar = viewer.ReportScrollBar();
        QVERIFY(bar && bar->isVisible());
        QVERIFY(!viewer.verticalScrollBar()->isVisible());
        QCOMPARE(bar->value(), 0);
        QVERIFY(bar->maximum() > 8 * viewer.verticalScrollBar()->maximum());

        // Dragged there, as the reader's mouse does.
        bar->setSliderDown(true);
        bar->setSliderPosition(int(bar->maximum() * at));
        bar->setSliderDown(false);
        QCoreApplication::processEvents();
        QVERIFY(TableRows(viewer.document()) <= int(CCvRichEditCtrl::kWindowParts) * CRtfTextBuilder::kRowsPerPart);
        if (qEnvironmentVariableIsSet("CT_SNAPSHOT_DIR"))
            viewer.grab().save(qEnvironmentVariable("CT_SNAPSHOT_DIR") +
                               QStringLiteral("/whole-scroll-bar-%1.png").arg(QTest::currentDataTag()));
        const QString bottom = viewer.cursorForPosition(QPoint(20, viewer.viewport()->height() - 8)).block().text();
        if (at == 1.0) {
            QCOMPARE(bottom, QStringLiteral("After"));
        } else {
            bool isRow = false;
            const int top = viewer.cursorForPosition(QPoint(20, 6)).block().text().toInt(&isRow);
            QVERIFY(isRow);
            const int wanted = int(kRows * at);
            QVERIFY2(std::abs(top - wanted) < kRows / 50, qPrintable(QStringLiteral("%1 for %2").arg(top).arg(wanted)));
        }
        QCOMPARE(viewer.Content()->findBlock(int(viewer.GetTextLength() / 4)).layout()->lineCount(), 0);

        // Once the window there is laid out, the thumb is where the view is
        // in the whole.
        QTRY_VERIFY_WITH_TIMEOUT(viewer.IsLaidOut(), 60000);
        QVERIFY2(std::abs(bar->value() - int(bar->maximum() * at)) <= bar->pageStep(),
                 qPrintable(QStringLiteral("%1 of %2").arg(bar->value()).arg(bar->maximum())));
        // Keys that move the view move the thumb along.
        QTest::keyClick(&viewer, Qt::Key_Home, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QCOMPARE(bar->value(), 0);
        QTest::keyClick(&viewer, Qt::Key_End, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(viewer.IsLaidOut(), 60000);
        QCoreApplication::processEvents();
        QCOMPARE(bar->value(), bar->maximum());
    }

    // Ctrl+End while a long content is still being built: once built, the
    // viewer shows its end, the first page's place forgotten.
    void ctrlEndDuringTheBuildShowsTheEndOnceBuilt()
    {
        CCvRichEditCtrl viewer;
        QVERIFY(ShowViewer(viewer));
        viewer.SetRtfText(QStringLiteral("{\\rtf1 Please wait}"));
        const QTextDocument* waiting = viewer.document();
        viewer.SetRedraw(false);
        viewer.SetRtfText(LongTable(5000, QStringLiteral("row")));
        viewer.SetRedraw(true);
        QTRY_VERIFY_WITH_TIMEOUT(viewer.document() != waiting, 60000);
        QTest::keyClick(&viewer, Qt::Key_End, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(!viewer.IsBuilding() && viewer.IsLaidOut(), 120000);
        QVERIFY(viewer.IsWindowed());
        CHARRANGE range;
        viewer.GetSel(&range);
        QCOMPARE(range.cpMin, viewer.GetTextLength());
        QCOMPARE(range.cpMax, viewer.GetTextLength());
        QCoreApplication::processEvents();
        const QTextCursor bottom = viewer.cursorForPosition(QPoint(20, viewer.viewport()->height() - 8));
        QCOMPARE(bottom.block().text(), QStringLiteral("After"));
    }

    // A picture of one occurrence under the last table of a long report (as
    // a chart below an account's months): with Ctrl+End pressed on the
    // first page, the end shown once the whole is built holds it where the
    // whole has it, the view at the end.
    void theEndAskedForWhileBuiltHoldsItsPictureOfOneOccurrence()
    {
        CCvRichEditCtrl viewer;
        QVERIFY(ShowViewer(viewer));
        viewer.SetRtfText(QStringLiteral("{\\rtf1 Please wait}"));
        const QTextDocument* waiting = viewer.document();
        viewer.SetRedraw(false);
        viewer.SetRtfText(
            LongTable(20000, QStringLiteral("row"))
                .replace(QStringLiteral("\\pard After"), QStringLiteral("\\pard <Chart>\\par\\pard After")));
        QCOMPARE(viewer.InsertPictureAtText(QStringLiteral("<Chart>"), Marker(), false), 1);
        viewer.SetRedraw(true);
        if (!QTest::qWaitFor([&] { return viewer.document() != waiting; }, 60000) || !viewer.IsBuilding())
            QSKIP("the whole content was built before its first page could be looked at");
        viewer.setFocus();
        QTest::keyClick(&viewer, Qt::Key_End, Qt::ControlModifier);
        // The end shown before the whole is measured never shows the tag
        // in the picture's place.
        QTRY_VERIFY_WITH_TIMEOUT(viewer.ShowsEnd(), 60000);
        QVERIFY(!viewer.document()->toRawText().contains(QStringLiteral("<Chart>")));
        QTRY_VERIFY_WITH_TIMEOUT(!viewer.IsBuilding() && viewer.IsLaidOut(), 180000);
        QCoreApplication::processEvents();
        QVERIFY(viewer.IsWindowed());
        QVERIFY(viewer.ShowsEnd());
        QCOMPARE(BottomText(viewer), QStringLiteral("After"));
        const QString end = QString(QChar::ObjectReplacementCharacter) + QStringLiteral("\nAfter");
        QCOMPARE(viewer.GetTextRange(viewer.GetTextLength() - end.size(), -1), end);
        QVERIFY(Plain(viewer.document()->toRawText()).endsWith(end));
        QCOMPARE(Pictures(viewer.document()), 1);
        QTextCursor picture = viewer.document()->find(QString(QChar::ObjectReplacementCharacter));
        QVERIFY(!picture.isNull());
        const QVariant image = viewer.document()->resource(QTextDocument::ImageResource,
                                                           QUrl(picture.charFormat().toImageFormat().name()));
        QCOMPARE(qvariant_cast<QImage>(image), Marker());
    }

    // Ctrl+End (Ctrl+Shift+End) on the first page of a long report shows
    // its last row and what follows at once, while the rest is still being
    // measured; once the whole is built the caret is at its end and the
    // selection runs from where the reader put the anchor on the first
    // page.
    void ctrlEndOnTheFirstPageShowsTheEndBeforeTheWholeIsBuilt_data()
    {
        QTest::addColumn<bool>("shift");
        QTest::newRow("move") << false;
        QTest::newRow("select") << true;
    }

    void ctrlEndOnTheFirstPageShowsTheEndBeforeTheWholeIsBuilt()
    {
        QFETCH(bool, shift);
        CCvRichEditCtrl viewer;
        QVERIFY(ShowViewer(viewer));
        if (!ShowFirstPageOfALongTable(viewer))
            QSKIP("the whole content was built before its first page could be looked at");
        viewer.setFocus();
        viewer.SetSel(8, 8);
        const Qt::KeyboardModifiers modifiers = shift ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier;
        QTest::keyClick(&viewer, Qt::Key_End, modifiers);
        QTRY_VERIFY_WITH_TIMEOUT(BottomText(viewer) == QStringLiteral("After") || !viewer.IsBuilding(), 120000);
        QVERIFY2(viewer.IsBuilding(), "the end waited for the whole to be built");
        QVERIFY(viewer.ShowsEnd());
        QVERIFY(viewer.viewport()->rect().contains(viewer.cursorRect()));
        QVERIFY(HighlightOn(viewer, QStringLiteral("19999"), 0) >= 0);
        // With Shift the rows from the first page on are selected: those on
        // the page shown too.
        QCOMPARE(HighlightOn(viewer, QStringLiteral("19999"), 0) > 0, shift);

        QTRY_VERIFY_WITH_TIMEOUT(!viewer.IsBuilding() && viewer.IsLaidOut(), 180000);
        QCoreApplication::processEvents();
        QVERIFY(viewer.IsWindowed());
        const long end = viewer.GetTextLength();
        CHARRANGE range;
        viewer.GetSel(&range);
        QCOMPARE(range.cpMax, end);
        QCOMPARE(range.cpMin, shift ? 8 : end);
        QVERIFY(viewer.ShowsEnd());
        QCOMPARE(BottomText(viewer), QStringLiteral("After"));
        QCOMPARE(HighlightOn(viewer, QStringLiteral("19999"), 0) > 0, shift);
        if (shift) {
            const QString copied = CopyOf(viewer);
            QCOMPARE(copied, viewer.GetTextRange(8, end));
            QVERIFY(copied.endsWith(QStringLiteral("19999\nrow\nAfter")));
        }
    }

    // What the reader does on the last page shown while the rest is built
    // is where he is in the whole once it is built: the caret, a selection
    // made there, the view; Ctrl+Home goes back to the first page.
    void aPlaceTakenOnTheLastPageStaysOnceTheWholeIsBuilt_data()
    {
        QTest::addColumn<bool>("home");
        QTest::newRow("rows selected upwards") << false;
        QTest::newRow("Ctrl+Home") << true;
    }

    void aPlaceTakenOnTheLastPageStaysOnceTheWholeIsBuilt()
    {
        QFETCH(bool, home);
        CCvRichEditCtrl viewer;
        QVERIFY(ShowViewer(viewer));
        if (!ShowFirstPageOfALongTable(viewer))
            QSKIP("the whole content was built before its first page could be looked at");
        viewer.setFocus();
        QTest::keyClick(&viewer, Qt::Key_End, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(viewer.ShowsEnd() || !viewer.IsBuilding(), 120000);
        if (!viewer.IsBuilding())
            QSKIP("the whole content was built before its last page could be looked at");
        if (home) {
            QTest::keyClick(&viewer, Qt::Key_Home, Qt::ControlModifier);
            QVERIFY(viewer.IsBuilding());
            QCOMPARE(viewer.verticalScrollBar()->value(), 0);
            QCOMPARE(viewer.cursorForPosition(QPoint(2, 2)).block().text(), QStringLiteral("Before"));
            QTRY_VERIFY_WITH_TIMEOUT(!viewer.IsBuilding() && viewer.IsLaidOut(), 180000);
            CHARRANGE range;
            viewer.GetSel(&range);
            QCOMPARE(range.cpMin, 0);
            QCOMPARE(range.cpMax, 0);
            QCOMPARE(viewer.verticalScrollBar()->value(), 0);
            QCOMPARE(viewer.cursorForPosition(QPoint(2, 2)).block().text(), QStringLiteral("Before"));
            return;
        }
        // Up into the table, then rows selected upwards from there.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(&viewer, Qt::Key_Up);
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(&viewer, Qt::Key_Up, Qt::ShiftModifier);
        QVERIFY(viewer.IsBuilding());
        CHARRANGE onPage;
        viewer.GetSel(&onPage);
        QVERIFY(onPage.cpMin < onPage.cpMax);
        const QString selected = Plain(viewer.document()->toRawText().mid(onPage.cpMin, onPage.cpMax - onPage.cpMin));
        QVERIFY(selected.contains(QStringLiteral("row")));
        const QString caretBlock = viewer.textCursor().block().text();
        const int scrolled = viewer.verticalScrollBar()->value();
        const QImage shown = viewer.viewport()->grab().toImage();

        QTRY_VERIFY_WITH_TIMEOUT(!viewer.IsBuilding() && viewer.IsLaidOut(), 180000);
        QCoreApplication::processEvents();
        QVERIFY(viewer.IsWindowed());
        CHARRANGE range;
        viewer.GetSel(&range);
        QCOMPARE(viewer.GetTextRange(range.cpMin, range.cpMax), selected);
        QCOMPARE(range.cpMax - range.cpMin, onPage.cpMax - onPage.cpMin);
        QVERIFY(range.cpMax < viewer.GetTextLength());
        QCOMPARE(viewer.textCursor().block().text(), caretBlock);
        QCOMPARE(viewer.verticalScrollBar()->value(), scrolled);
        QCOMPARE(viewer.viewport()->grab().toImage(), shown);
        QCOMPARE(CopyOf(viewer), selected);
    }

    // Search, selection, copying, pictures and saving count in the whole
    // content, also across the ends of the window.
    void searchSelectionCopyAndSaveReachBeyondTheWindow()
    {
        CCvRichEditCtrl viewer;
        QVERIFY(ShowViewer(viewer));
        viewer.SetRtfText(LongTable(3000));
        QVERIFY(viewer.IsWindowed());
        const long from = viewer.FindText(QStringLiteral("100"));
        const long to = viewer.FindText(QStringLiteral("2900"));
        QVERIFY(from > 0 && to > from);
        QCOMPARE(viewer.FindText(QStringLiteral("2900"), from), to);
        QCOMPARE(viewer.FindText(QStringLiteral("2900"), to + 1), -1);

        viewer.SetSel(from, to + 4);
        // From the anchor to the caret, whatever parts lie between.
        CHARRANGE range;
        viewer.GetSel(&range);
        QCOMPARE(range.cpMin, from);
        QCOMPARE(range.cpMax, to + 4);
        const QString text = viewer.GetTextRange(from, to + 4);
        QVERIFY(text.startsWith(QStringLiteral("100\n<Mark>")));
        QVERIFY(text.endsWith(QStringLiteral("2900")));
        QCOMPARE(text.count(QStringLiteral("<Mark>")), 2800);
        const QString copied = CopyOf(viewer);
        QCOMPARE(copied, text);
        QVERIFY(copied.contains(QStringLiteral("1500")));
        const long selectedTo = range.cpMax;
        // Shift+Ctrl+Home selects from the selection's anchor, far out of
        // the window that shows the end, to the start.
        QTest::keyClick(&viewer, Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
        viewer.GetSel(&range);
        QCOMPARE(range.cpMin, 0);
        QVERIFY(range.cpMax >= from && range.cpMax < selectedTo);

        // Pictures go into the whole; the window shows them.
        QCOMPARE(viewer.InsertPictureAtText(QStringLiteral("<Mark>"), Marker(), true), 3000);
        QCOMPARE(Pictures(viewer.Content()), 3000);
        QVERIFY(Pictures(viewer.document()) > 0);
        QCOMPARE(viewer.FindText(QStringLiteral("<Mark>")), -1);
        viewer.SetSel(0, 0);
        QCoreApplication::processEvents();
        const QImage shot = viewer.viewport()->grab().toImage();
        bool red = false;
        for (int y = 0; y < shot.height() && !red; ++y)
            for (int x = 0; x < shot.width() && !red; ++x)
                red = shot.pixelColor(x, y) == QColor(Qt::red);
        QVERIFY2(red, "the window shows no picture");

        // The file is the whole content, as the whole document writes it.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("whole.rtf"));
        QCOMPARE(viewer.SaveRtfToFile(path), 0);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const std::atomic<bool> cancel{false};
        const std::unique_ptr<QTextDocument> whole = viewer.WholeContent()(cancel);
        QVERIFY(whole);
        QCOMPARE(file.readAll(), CRtfWriter::Write(whole.get()));
    }
    // Copying a long selection makes no document of the whole: its text is
    // the whole's text from the anchor to the caret, its rich text is made
    // of the few parts the selection reaches into, and the content is not
    // made again for it. (A document of a report of a million rows is cut
    // at the memory bound, and the copy of rows past the cut was empty.)
    void copyingALongSelectionMakesNoDocumentOfTheWhole()
    {
        std::atomic<int> made{0};
        CCvRichEditCtrl viewer;
        QVERIFY(ShowViewer(viewer));
        viewer.SetRtfSource([&made](const std::atomic<bool>&) {
            ++made;
            return CRichContent{LongTable(3000), {}};
        });
        QTRY_VERIFY_WITH_TIMEOUT(!viewer.IsBuilding(), 60000);
        QVERIFY(viewer.IsWindowed());
        QCOMPARE(made.load(), 1);
        const long from = viewer.FindText(QStringLiteral("2700"));
        const long to = viewer.FindText(QStringLiteral("2900"));
        viewer.SetSel(from, to + 4);
        QApplication::clipboard()->clear();
        const QString copied = CopyOf(viewer);
        QCOMPARE(made.load(), 1);
        QCOMPARE(copied, viewer.GetTextRange(from, to + 4));
        // The rich text holds the rows the selection reaches into.
        const QString html = QApplication::clipboard()->mimeData()->html();
        QVERIFY(html.contains(QStringLiteral(">2700<")));
        QVERIFY(html.contains(QStringLiteral(">2900<")));
        QVERIFY(!html.contains(QStringLiteral(">2901<")));
        QVERIFY(!html.contains(QStringLiteral(">2699<")));
        QCOMPARE(viewer.GetTextRange(0, 10), QStringLiteral("Before\n0\n<"));
    }

    // A selection made upward, then scrolled away from with the wheel: its
    // caret has left the window, its start may still be in it, and the copy
    // is still the whole selection. The window holds fewer rows than the
    // selection.
    void copyingASelectionWhoseCaretLeftTheWindowCopiesItWhole_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("byKeys");
        QTest::addColumn<int>("wheelTo");
        QTest::newRow("320 rows, the caret left, the start in the window") << 320 << false << 1395;
        QTest::newRow("320 rows, both ends left the window") << 320 << false << 1700;
        QTest::newRow("by Shift+Up, the start left, the caret far above") << 640 << true << 960;
    }

    void copyingASelectionWhoseCaretLeftTheWindowCopiesItWhole()
    {
        QFETCH(int, rows);
        QFETCH(bool, byKeys);
        QFETCH(int, wheelTo);
        CCvRichEditCtrl viewer;
        QVERIFY(ShowViewer(viewer));
        viewer.SetRtfText(LongTable(3000, QStringLiteral("row")));
        QVERIFY(viewer.IsWindowed());
        QTRY_VERIFY_WITH_TIMEOUT(viewer.IsLaidOut(), 60000);
        const long anchor = viewer.FindText(QStringLiteral("1400"));
        if (byKeys) {
            viewer.SetSel(anchor, anchor);
            for (int i = 0; i < rows; ++i) {
                QTest::keyClick(&viewer, Qt::Key_Up, Qt::ShiftModifier);
                QCoreApplication::processEvents();
            }
        } else {
            // From the start below up to the caret, which the view shows.
            viewer.SetSel(anchor, viewer.FindText(QString::number(1400 - rows)));
            QCoreApplication::processEvents();
        }
        CHARRANGE range;
        viewer.GetSel(&range);
        QVERIFY2(range.cpMax >= anchor && range.cpMin < anchor, qPrintable(QString::number(range.cpMin)));
        const QString selected = viewer.GetTextRange(range.cpMin, range.cpMax);
        // The rows from the caret up to the anchor, row by row: none below
        // the anchor, none above the caret.
        QCOMPARE(int(selected.count(QStringLiteral("row"))), rows);
        QVERIFY(selected.contains(QRegularExpression(QStringLiteral("\\b1399\nrow\n+$"))));
        // The wheel takes the view down until the row asked for is at its
        // top.
        const auto topRow = [&viewer] { return viewer.cursorForPosition(QPoint(20, 6)).block().text().toInt(); };
        for (int i = 0; i < 1000 && topRow() < wheelTo; ++i) {
            QWheelEvent wheel(QPointF(50, 50), viewer.viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                              QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(viewer.viewport(), &wheel);
            QCoreApplication::processEvents();
        }
        QVERIFY2(topRow() >= wheelTo && topRow() < wheelTo + 30, qPrintable(QString::number(topRow())));
        CHARRANGE after;
        viewer.GetSel(&after);
        QCOMPARE(after.cpMin, range.cpMin);
        QCOMPARE(after.cpMax, range.cpMax);
        const QString copied = CopyOf(viewer);
        QCOMPARE(copied.count(QStringLiteral("row")), selected.count(QStringLiteral("row")));
        QCOMPARE(copied, selected);
    }

    // A selection extended by pages beyond the window and back past its
    // start keeps its start, wherever the window went meanwhile.
    void extendingASelectionBackPastItsStartKeepsTheStart_data()
    {
        QTest::addColumn<int>("down");
        QTest::addColumn<int>("up");
        QTest::addColumn<int>("height");
        QTest::newRow("within the window") << 4 << 6 << 300;
        QTest::newRow("far beyond it") << 40 << 60 << 300;
        // A page taller than a part: going up, a page can take the caret to
        // the window's first position, where the start beyond the window
        // stands for the window's own selection, which is then empty.
        QTest::newRow("80 down, 100 up, pages of a part and more") << 80 << 100 << 1000;
        QTest::newRow("80 down, 100 up, pages of two parts") << 80 << 100 << 1800;
    }

    void extendingASelectionBackPastItsStartKeepsTheStart()
    {
        QFETCH(int, down);
        QFETCH(int, up);
        QFETCH(int, height);
        CCvRichEditCtrl viewer;
        QVERIFY(ShowViewer(viewer));
        viewer.resize(400, height);
        viewer.SetRtfText(LongTable(3000, QStringLiteral("row")));
        QTRY_VERIFY_WITH_TIMEOUT(viewer.IsLaidOut(), 60000);
        const long anchor = viewer.FindText(QStringLiteral("1010"));
        viewer.SetSel(anchor, anchor);
        for (int i = 0; i < down; ++i) {
            QTest::keyClick(&viewer, Qt::Key_PageDown, Qt::ShiftModifier);
            QCoreApplication::processEvents();
        }
        CHARRANGE range;
        viewer.GetSel(&range);
        QVERIFY(range.cpMin <= anchor && range.cpMax > anchor);
        for (int i = 0; i < up; ++i) {
            QTest::keyClick(&viewer, Qt::Key_PageUp, Qt::ShiftModifier);
            QCoreApplication::processEvents();
        }
        viewer.GetSel(&range);
        // From above up to the start, and not a row past it.
        QVERIFY2(range.cpMin < anchor && range.cpMax == anchor,
                 qPrintable(QStringLiteral("%1-%2 for %3").arg(range.cpMin).arg(range.cpMax).arg(anchor)));
        const QString selected = viewer.GetTextRange(range.cpMin, range.cpMax);
        QVERIFY(selected.contains(QRegularExpression(QStringLiteral("\\b1009\nrow\n+$"))));
        QVERIFY(!selected.contains(QStringLiteral("1010")));
        QCOMPARE(CopyOf(viewer), selected);
    }

    // Dragging the thumb to the bottom of its track shows the end of the
    // report, although the bar grows while the thumb is held there: the
    // last rows, taller than those seen before, are measured only once the
    // end is shown, the thumb gets shorter, and the place where the reader
    // holds it no longer stands for the end by its pixels. The report is a
    // few pages long, so that its thumb is long.
    void draggingTheThumbToTheBottomShowsTheEnd()
    {
        QString rtf = QStringLiteral("{\\rtf1 Before\\par\n");
        const QString name(200, u'n');
        for (int r = 0; r < 800; ++r)
            rtf += QStringLiteral("\\trowd\\cellx1000\\cellx3000\\pard\\intbl %1\\cell\\pard\\intbl %2\\cell\\row\n")
                       .arg(r)
                       .arg(r < 680 ? QStringLiteral("row") : name.left(100 + r % 100) + QStringLiteral(" x"));
        rtf += QStringLiteral("\\pard After\\par}");
        CCvRichEditCtrl viewer;
        viewer.ShowScrollBars(true);
        QVERIFY(ShowViewer(viewer));
        viewer.resize(400, 1200);
        viewer.SetRtfText(rtf);
        QVERIFY(viewer.IsWindowed());
        QTRY_VERIFY_WITH_TIMEOUT(viewer.IsLaidOut(), 60000);
        QScrollBar* bar = viewer.ReportScrollBar();
        const auto barPart = [bar](QStyle::SubControl part) {
            QStyleOptionSlider option;
            option.initFrom(bar);
            option.orientation = Qt::Vertical;
            option.minimum = bar->minimum();
            option.maximum = bar->maximum();
            option.sliderPosition = bar->sliderPosition();
            option.sliderValue = bar->value();
            option.pageStep = bar->pageStep();
            option.singleStep = bar->singleStep();
            return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
        };
        const QRect thumb = barPart(QStyle::SC_ScrollBarSlider);
        const int grooveBottom = barPart(QStyle::SC_ScrollBarGroove).bottom();
        QPoint at = thumb.center();
        const int maximumBefore = bar->maximum();
        QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, at);
        at.ry() += 2;
        QTest::mouseMove(bar, at);
        // The thumb's bottom on the track's bottom, in one move.
        at.setY(grooveBottom - (thumb.bottom() - thumb.center().y()));
        QTest::mouseMove(bar, at);
        QCOMPARE(bar->value(), maximumBefore);
        // Held there while the end is laid out and measured; the hand
        // trembles by a pixel, still at the bottom.
        QTRY_VERIFY_WITH_TIMEOUT(viewer.IsLaidOut(), 60000);
        QTest::qWait(50);
        QVERIFY2(bar->maximum() > maximumBefore + 1000,
                 qPrintable(QStringLiteral("%1 to %2").arg(maximumBefore).arg(bar->maximum())));
        at.ry() += 1;
        QTest::mouseMove(bar, at);
        QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, at);
        QTRY_VERIFY_WITH_TIMEOUT(viewer.IsLaidOut(), 60000);
        QCoreApplication::processEvents();
        QCOMPARE(bar->value(), bar->maximum());
        const QTextCursor last = viewer.cursorForPosition(QPoint(20, viewer.viewport()->height() - 8));
        QCOMPARE(last.block().text(), QStringLiteral("After"));
    }

    // A selection made upward across the edge of a table's part (a table of
    // its own in the viewer) runs from the anchor to the caret row by row:
    // both cells of the rows between are shown selected, none below the
    // anchor or above the caret, and GetSel and Copy give those rows. By
    // keys and by Shift+click, in a report shown whole and in one shown
    // through a window.
    void aSelectionRunsRowByRowAcrossThePartsOfATable_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("byKeys");
        QTest::newRow("shown whole, Shift+Up") << 200 << true;
        QTest::newRow("shown whole, Shift+click") << 200 << false;
        QTest::newRow("through a window, Shift+Up") << 3000 << true;
        QTest::newRow("through a window, Shift+click") << 3000 << false;
    }

    void aSelectionRunsRowByRowAcrossThePartsOfATable()
    {
        QFETCH(int, rows);
        QFETCH(bool, byKeys);
        CCvRichEditCtrl viewer;
        QVERIFY(ShowViewer(viewer));
        viewer.resize(400, 1100);
        viewer.SetRtfText(LongTable(rows, QStringLiteral("row")));
        QCOMPARE(viewer.IsWindowed(), rows > 1000);
        QTRY_VERIFY_WITH_TIMEOUT(viewer.IsLaidOut(), 60000);
        // Row 40 begins the table's second part.
        const long anchor = viewer.FindText(QStringLiteral("44"));
        const long caret = viewer.FindText(QStringLiteral("36"));
        viewer.setFocus();
        if (byKeys) {
            viewer.SetSel(anchor, anchor);
            for (int i = 0; i < 8; ++i)
                QTest::keyClick(&viewer, Qt::Key_Up, Qt::ShiftModifier);
        } else {
            const auto pointAt = [&viewer](const QString& text) {
                QTextCursor at = viewer.document()->find(text);
                at.setPosition(at.selectionStart());
                return viewer.cursorRect(at).center() + QPoint(1, 0);
            };
            QTest::mouseClick(viewer.viewport(), Qt::LeftButton, Qt::NoModifier, pointAt(QStringLiteral("44")));
            QTest::mouseClick(viewer.viewport(), Qt::LeftButton, Qt::ShiftModifier, pointAt(QStringLiteral("36")));
        }
        QCoreApplication::processEvents();
        CHARRANGE range;
        viewer.GetSel(&range);
        QCOMPARE(range.cpMin, caret);
        QCOMPARE(range.cpMax, anchor);
        const QString selected = viewer.GetTextRange(range.cpMin, range.cpMax);
        QCOMPARE(int(selected.count(QStringLiteral("row"))), 8);
        QVERIFY(selected.startsWith(QStringLiteral("36\nrow\n37\n")));
        QVERIFY(selected.contains(QRegularExpression(QStringLiteral("\\b43\nrow\n+$"))));

        if (qEnvironmentVariableIsSet("CT_SNAPSHOT_DIR"))
            viewer.viewport()->grab().save(qEnvironmentVariable("CT_SNAPSHOT_DIR") +
                                           QStringLiteral("/selection-%1.png").arg(QTest::currentDataTag()));
        for (const char* row : {"36", "38", "39", "40", "43"}) {
            QVERIFY2(HighlightOn(viewer, QLatin1String(row), 0) > 0, row);
            QVERIFY2(HighlightOn(viewer, QLatin1String(row), 1) > 0, row);
        }
        for (const char* row : {"30", "35", "45", "50", "79"})
            QVERIFY2(HighlightOn(viewer, QLatin1String(row), 1) == 0, row);
        QCOMPARE(CopyOf(viewer), selected);
    }

    // A copy takes the clipboard only once its text is built, and then as
    // bytes: another program that pastes it, or a clipboard manager that
    // asks at once, is answered by the window without building anything on
    // its thread, and meanwhile the clipboard holds what it held. The rich
    // text goes with a short selection only (that of a long report would
    // take hundreds of megabytes).
    void aCopyTakesTheClipboardOnlyOnceItsTextIsBuilt_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("rich");
        QTest::newRow("rows 1000 to 1300") << 5000 << 1000 << 1300 << true;
        QTest::newRow("all 8000 rows") << 8000 << -1 << -1 << false;
    }

    void aCopyTakesTheClipboardOnlyOnceItsTextIsBuilt()
    {
        QFETCH(int, rows);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, rich);
        CCvRichEditCtrl viewer;
        QVERIFY(ShowViewer(viewer));
        viewer.SetRtfText(LongTable(rows, QStringLiteral("row")));
        QVERIFY(viewer.IsWindowed());
        viewer.setFocus();
        if (from < 0)
            QTest::keyClick(&viewer, Qt::Key_A, Qt::ControlModifier);
        else
            viewer.SetSel(viewer.FindText(QString::number(from)), viewer.FindText(QString::number(to)));
        CHARRANGE range;
        viewer.GetSel(&range);
        const QString expected = viewer.GetTextRange(range.cpMin, range.cpMax);
        QVERIFY(expected.size() > 2000);
        auto* held = new QMimeData;
        held->setText(QStringLiteral("held"));
        QApplication::clipboard()->setMimeData(held);
        // The window answers its timers while the copy is built.
        int ticks = 0;
        QTimer tick;
        tick.setInterval(0);
        connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
        tick.start();
        QTest::keyClick(&viewer, Qt::Key_C, Qt::ControlModifier);
        const QMimeData* data = QApplication::clipboard()->mimeData();
        QVERIFY(data);
        QVERIFY2(typeid(*data) == typeid(QMimeData), typeid(*data).name());
        QVERIFY(data->text() == QStringLiteral("held") || data->text() == expected);
        QTRY_VERIFY_WITH_TIMEOUT(!viewer.IsCopying(), 60000);
        QVERIFY(ticks > 0);
        data = QApplication::clipboard()->mimeData();
        QVERIFY2(typeid(*data) == typeid(QMimeData), typeid(*data).name());
        QCOMPARE(QString::fromUtf8(data->data(QStringLiteral("text/plain"))), expected);
        QCOMPARE(data->hasHtml(), rich);
        if (rich) {
            const QString html = data->html();
            QVERIFY(html.contains(QStringLiteral(">%1<").arg(from)));
            QVERIFY(html.contains(QStringLiteral(">%1<").arg(to - 1)));
            QVERIFY(!html.contains(QStringLiteral(">%1<").arg(to + 1)));
        }
    }

    // A copy made just before the viewer goes is still put on the
    // clipboard, whole.
    void aCopyMadeJustBeforeTheViewerGoesIsKept()
    {
        auto viewer = std::make_unique<CCvRichEditCtrl>();
        QVERIFY(ShowViewer(*viewer));
        viewer->SetRtfText(LongTable(3000, QStringLiteral("row")));
        QVERIFY(viewer->IsWindowed());
        viewer->setFocus();
        QApplication::clipboard()->clear();
        QTest::keyClick(viewer.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(viewer.get(), Qt::Key_C, Qt::ControlModifier);
        viewer.reset();
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::clipboard()->text().endsWith(QStringLiteral("After")), 60000);
        QVERIFY(QApplication::clipboard()->text().startsWith(QStringLiteral("Before\n0\nrow")));
        QCOMPARE(QApplication::clipboard()->text().count(QStringLiteral("row")), 3000);
    }

    // Select All and Copy while a long report shows its first page take the
    // whole report once it is built: the viewer says meanwhile that the
    // copy waits for it, and the clipboard never holds the first page.
    void selectAllAndCopyOnTheFirstPageTakeTheWholeReport()
    {
        CCvRichEditCtrl viewer;
        QVERIFY(ShowViewer(viewer));
        viewer.SetRtfText(QStringLiteral("{\\rtf1 Please wait}"));
        const QTextDocument* waiting = viewer.document();
        viewer.SetRedraw(false);
        viewer.SetRtfText(LongTable(20000, QStringLiteral("row")));
        viewer.SetRedraw(true);
        QTRY_VERIFY_WITH_TIMEOUT(viewer.document() != waiting, 60000);
        if (!viewer.IsBuilding())
            QSKIP("the whole content was built before its first page could be looked at");
        QApplication::clipboard()->clear();
        viewer.setFocus();
        QTest::keyClick(&viewer, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&viewer, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(viewer.IsCopying());
        const auto* notice = viewer.findChild<QLabel*>(QStringLiteral("copyNotice"));
        QVERIFY(notice && notice->isVisible());
        QCOMPARE(notice->text(), g_resources.GetString(20356));
        QVERIFY(QApplication::clipboard()->text().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!viewer.IsCopying(), 180000);
        QVERIFY(!notice->isVisible());
        const QString copied = QApplication::clipboard()->text();
        QCOMPARE(copied.count(QStringLiteral("row")), 20000);
        QVERIFY(copied.startsWith(QStringLiteral("Before\n0\nrow")));
        QVERIFY(copied.endsWith(QStringLiteral("After")));
        CHARRANGE range;
        viewer.GetSel(&range);
        QCOMPARE(range.cpMin, 0);
        QCOMPARE(range.cpMax, viewer.GetTextLength());
    }

    // Select All (and Copy) on the first page of a long report still being
    // built: once it is built the whole is selected, and the reader still
    // sees the rows he saw, as on a report already built.
    void selectAllDuringTheBuildKeepsTheView_data()
    {
        QTest::addColumn<bool>("copy");
        QTest::newRow("select all") << false;
        QTest::newRow("select all and copy") << true;
    }
    void selectAllDuringTheBuildKeepsTheView()
    {
        QFETCH(bool, copy);
        CCvRichEditCtrl viewer;
        QVERIFY(ShowViewer(viewer));
        const QString end = EndOfLongTable(19720);
        // The rest of the report is held until the keys are pressed.
        const auto open = StreamHeldTable(viewer, CRichContent{end, {}});
        QVERIFY(open);
        QVERIFY(viewer.IsBuilding());
        viewer.setFocus();
        QCoreApplication::processEvents();
        const QString top = viewer.cursorForPosition(QPoint(20, 6)).block().text();
        QTest::keyClick(&viewer, Qt::Key_A, Qt::ControlModifier);
        if (copy)
            QTest::keyClick(&viewer, Qt::Key_C, Qt::ControlModifier);
        open->store(true);
        QTRY_VERIFY_WITH_TIMEOUT(!viewer.IsBuilding() && !viewer.IsCopying(), 180000);
        QCoreApplication::processEvents();
        CHARRANGE range;
        viewer.GetSel(&range);
        QCOMPARE(range.cpMin, 0);
        QCOMPARE(range.cpMax, viewer.GetTextLength());
        QCOMPARE(viewer.cursorForPosition(QPoint(20, 6)).block().text(), top);
        QCOMPARE(viewer.verticalScrollBar()->value(), 0);
    }

    // Selecting all selects the whole report where the reader is: the view
    // stays.
    void selectingAllKeepsTheView()
    {
        CCvRichEditCtrl viewer;
        QVERIFY(ShowViewer(viewer));
        viewer.SetRtfText(LongTable(3000, QStringLiteral("row")));
        QVERIFY(viewer.IsWindowed());
        QTRY_VERIFY_WITH_TIMEOUT(viewer.IsLaidOut(), 60000);
        const long middle = viewer.FindText(QStringLiteral("1500"));
        viewer.SetSel(middle, middle);
        QCoreApplication::processEvents();
        const QString top = viewer.cursorForPosition(QPoint(20, 6)).block().text();
        const QImage before = viewer.viewport()->grab().toImage();
        QTest::keyClick(&viewer, Qt::Key_A, Qt::ControlModifier);
        QCoreApplication::processEvents();
        CHARRANGE range;
        viewer.GetSel(&range);
        QCOMPARE(range.cpMin, 0);
        QCOMPARE(range.cpMax, viewer.GetTextLength());
        QCOMPARE(viewer.cursorForPosition(QPoint(20, 6)).block().text(), top);
        QVERIFY(viewer.viewport()->grab().toImage() != before); // now shown selected
        QApplication::clipboard()->clear();
        const QString copied = CopyOf(viewer);
        QVERIFY(copied.endsWith(QStringLiteral("After")));
        QVERIFY(copied.startsWith(QStringLiteral("Before")));
        QCOMPARE(copied.count(QStringLiteral("row")), 3000);
    }

    // Ctrl+End on the first page of a content still being made shows the
    // end its end source makes alone, while the source still makes the
    // rest; once the whole is built, a selection made there is the same
    // text of the whole. An end that is not the whole's (its rows cut
    // elsewhere than where a part begins) never stands for it: the whole
    // then shows its own end.
    void ctrlEndShowsTheEndMadeAloneWhileTheRestIsMade_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("whole");
        QTest::newRow("from a row that begins a part") << 19720 << true;
        QTest::newRow("from a row within a part") << 19721 << false;
    }

    void ctrlEndShowsTheEndMadeAloneWhileTheRestIsMade()
    {
        QFETCH(int, from);
        QFETCH(bool, whole);
        QVERIFY(from % int(CRtfTextBuilder::kRowsPerPart) == (whole ? 0 : 1));
        CCvRichEditCtrl viewer;
        QVERIFY(ShowViewer(viewer));
        const QString end = EndOfLongTable(from);
        const auto open = StreamHeldTable(viewer, CRichContent{end, {}});
        QVERIFY(open);
        QVERIFY(EndShownWhileBuilt(viewer));
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(&viewer, Qt::Key_Up, Qt::ShiftModifier);
        CHARRANGE onPage;
        viewer.GetSel(&onPage);
        const QString selected = Plain(viewer.document()->toRawText().mid(onPage.cpMin, onPage.cpMax - onPage.cpMin));
        QVERIFY(selected.endsWith(QStringLiteral("19999\nrow\nAfter")));

        open->store(true);
        QTRY_VERIFY_WITH_TIMEOUT(!viewer.IsBuilding() && viewer.IsLaidOut(), 180000);
        QCoreApplication::processEvents();
        QVERIFY(viewer.IsWindowed());
        const long length = viewer.GetTextLength();
        CHARRANGE range;
        viewer.GetSel(&range);
        QCOMPARE(range.cpMax, length);
        if (whole) {
            // The rows selected there, the caret above them.
            QCOMPARE(viewer.GetTextRange(range.cpMin, range.cpMax), selected);
        } else {
            QCOMPARE(range.cpMin, length);
            QVERIFY(viewer.ShowsEnd());
        }
        QCOMPARE(BottomText(viewer), QStringLiteral("After"));
    }

    // While a long content is still being made, a page of it is all the
    // viewer holds: its first rows, or its end on Ctrl+End. The scroll bar
    // a reader sees stands for the whole all the same: its thumb is where
    // the rows in view lie in the whole, on the first page scrolled down to
    // its last rows, on the last page and after Page Up there, and once the
    // whole is built.
    void theThumbShowsWhereThePageLiesInTheWholeWhileItIsMade_data()
    {
        QTest::addColumn<bool>("streamed");
        QTest::newRow("its rows told by its source, its end made alone") << true;
        QTest::newRow("given whole, its end shown from its parts") << false;
    }

    void theThumbShowsWhereThePageLiesInTheWholeWhileItIsMade()
    {
        QFETCH(bool, streamed);
        CCvRichEditCtrl viewer;
        QVERIFY(ShowViewer(viewer));
        std::shared_ptr<std::atomic<bool>> open;
        if (streamed) {
            open = StreamHeldTable(viewer, CRichContent{EndOfLongTable(19720), {}, 20000}, 20000);
            QVERIFY(open);
        } else if (!ShowFirstPageOfALongTable(viewer)) {
            QSKIP("the whole content was built before its first page could be looked at");
        }
        viewer.setFocus();
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(&viewer, Qt::Key_PageDown);
        if (!viewer.IsBuilding())
            QSKIP("the whole content was built before its first page could be looked at");
        QVERIFY(viewer.verticalScrollBar()->value() > 0);
        QString misplaced = ThumbAgainstRows(viewer);
        QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced));

        QTest::keyClick(&viewer, Qt::Key_End, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(viewer.ShowsEnd() || !viewer.IsBuilding(), 120000);
        if (!viewer.IsBuilding())
            QSKIP("the whole content was built before its last page could be looked at");
        misplaced = ThumbAgainstRows(viewer);
        QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced));
        QScrollBar* bar = ShownBar(viewer);
        const int atEnd = bar->value();
        QTest::keyClick(&viewer, Qt::Key_PageUp);
        QVERIFY(viewer.IsBuilding());
        misplaced = ThumbAgainstRows(viewer);
        QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced));
        QCOMPARE(ShownBar(viewer), bar);
        QVERIFY(bar->value() < atEnd);

        if (open)
            open->store(true);
        QTRY_VERIFY_WITH_TIMEOUT(!viewer.IsBuilding() && viewer.IsLaidOut(), 180000);
        QCoreApplication::processEvents();
        misplaced = ThumbAgainstRows(viewer);
        QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced));
    }

    // An end made alone carries a picture of one occurrence under its last
    // table, as a report's chart stands under its totals: Ctrl+End on the
    // first page shows the picture there, not the tag it stands for, while
    // the rest is still made.
    void theEndMadeAloneShowsItsPictureOfOneOccurrence()
    {
        CCvRichEditCtrl viewer;
        QVERIFY(ShowViewer(viewer));
        const QString end = LongTable(600, QStringLiteral("row"))
                                .replace(QStringLiteral("\\pard After"), QStringLiteral("\\pard <Chart>\\par\\pard After"));
        const auto open =
            StreamHeldTable(viewer, CRichContent{end, {CRichPlacing{QStringLiteral("<Chart>"), Marker(), false}}});
        QVERIFY(open);
        QVERIFY(EndShownWhileBuilt(viewer));
        QVERIFY(!viewer.document()->toRawText().contains(QStringLiteral("<Chart>")));
        QCOMPARE(Pictures(viewer.document()), 1);
        const QTextCursor picture = viewer.document()->find(QString(QChar::ObjectReplacementCharacter));
        QVERIFY(!picture.isNull());
        QCOMPARE(qvariant_cast<QImage>(viewer.document()->resource(
                     QTextDocument::ImageResource, QUrl(picture.charFormat().toImageFormat().name()))),
                 Marker());
        open->store(true);
        QTRY_VERIFY_WITH_TIMEOUT(!viewer.IsBuilding(), 180000);
    }

    // The end of a long report is made alone and by the whole's build at
    // once when Ctrl+End comes while the whole is measured: the first one
    // made waits for the window, one offered while it waits is freed on its
    // maker's thread, and one never taken goes with the build. None is lost.
    void anEndMadeTwiceIsKeptOnceAndNeverLost()
    {
        std::atomic<int> freed{0};
        const auto watched = [&freed] {
            auto* doc = new QTextDocument;
            QObject::connect(doc, &QObject::destroyed, [&freed] { ++freed; });
            return doc;
        };
        QThread* window = QThread::currentThread();
        QTextDocument* first = nullptr;
        {
            CWaitingDocument waiting;
            bool firstKept = false;
            bool secondKept = true;
            std::thread maker([&] {
                first = watched();
                firstKept = waiting.Offer(first, window);
                secondKept = waiting.Offer(watched(), window);
            });
            maker.join();
            QVERIFY(firstKept);
            QVERIFY(!secondKept);
            QCOMPARE(freed.load(), 1);
            QVERIFY(waiting.IsWaiting());
            const std::unique_ptr<QTextDocument> taken(waiting.Take());
            QCOMPARE(taken.get(), first);
            QCOMPARE(taken->thread(), window);
            QVERIFY(!waiting.IsWaiting());
            QVERIFY(!waiting.Take());

            // Once taken, the next end offered waits in its turn.
            bool againKept = false;
            std::thread again([&] { againKept = waiting.Offer(watched(), window); });
            again.join();
            QVERIFY(againKept);
        }
        QCOMPARE(freed.load(), 3);
    }

    // A copy still being built gives up once the clipboard changed after it
    // was asked for: it never takes back the place of a later copy (the
    // program's own, of a grid line, or another program's), whether it was
    // building from the shown report or waiting for the report itself.
    void aCopyNeverTakesBackALaterCopy_data()
    {
        QTest::addColumn<bool>("whileBuilt");
        QTest::newRow("3,000 rows shown") << false;
        QTest::newRow("20,000 rows still being built") << true;
    }

    void aCopyNeverTakesBackALaterCopy()
    {
        QFETCH(bool, whileBuilt);
        CCvRichEditCtrl viewer;
        QVERIFY(ShowViewer(viewer));
        if (whileBuilt) {
            if (!ShowFirstPageOfALongTable(viewer))
                QSKIP("the whole content was built before its first page could be looked at");
        } else {
            viewer.SetRtfText(LongTable(3000, QStringLiteral("row")));
            QVERIFY(viewer.IsWindowed());
        }
        viewer.setFocus();
        QApplication::clipboard()->setText(QStringLiteral("earlier"));
        QTest::keyClick(&viewer, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&viewer, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(viewer.IsCopying());
        // The later copy, made before the report's text is ready.
        QApplication::clipboard()->setText(QStringLiteral("later"));
        if (whileBuilt) {
            // The copy that waited is given up at once, and says so no more.
            QVERIFY(!viewer.IsCopying());
            const auto* notice = viewer.findChild<QLabel*>(QStringLiteral("copyNotice"));
            QVERIFY(!notice || !notice->isVisible());
            QTRY_VERIFY_WITH_TIMEOUT(!viewer.IsBuilding(), 180000);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!viewer.IsCopying(), 60000);
        QTest::qWait(50);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("later"));

        // A copy asked for after the change is made as ever.
        QTest::keyClick(&viewer, Qt::Key_C, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(!viewer.IsCopying(), 60000);
        QVERIFY(QApplication::clipboard()->text().endsWith(QStringLiteral("After")));
        QCOMPARE(QApplication::clipboard()->text().count(QStringLiteral("row")), whileBuilt ? 20000 : 3000);
    }

    // Rows selected on the first page of a report still being built hold
    // the whole's text there: their copy is made at once, not once the
    // whole is built.
    void rowsSelectedOnTheFirstPageAreCopiedAtOnce()
    {
        CCvRichEditCtrl viewer;
        QVERIFY(ShowViewer(viewer));
        if (!ShowFirstPageOfALongTable(viewer))
            QSKIP("the whole content was built before its first page could be looked at");
        viewer.setFocus();
        const long from = viewer.FindText(QStringLiteral("2"));
        const long to = viewer.FindText(QStringLiteral("6"));
        QVERIFY(from > 0 && to > from);
        viewer.SetSel(from, to);
        QApplication::clipboard()->clear();
        QTest::keyClick(&viewer, Qt::Key_C, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(!viewer.IsCopying(), 60000);
        QVERIFY2(viewer.IsBuilding(), "the copy waited for the whole");
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("2\nrow\n3\nrow\n4\nrow\n5\nrow\n"));
        QVERIFY(QApplication::clipboard()->mimeData()->html().contains(QStringLiteral(">5<")));

        // A selection reaching past the page's last row waits for the whole.
        viewer.SetSel(from, viewer.GetTextLength());
        QTest::keyClick(&viewer, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(viewer.IsCopyWaiting());
        QTRY_VERIFY_WITH_TIMEOUT(!viewer.IsCopying(), 180000);
        QVERIFY(!viewer.IsBuilding());
        CHARRANGE range;
        viewer.GetSel(&range);
        QCOMPARE(range.cpMin, from);
        QCOMPARE(QApplication::clipboard()->text(), viewer.GetTextRange(from, range.cpMax));
        QVERIFY(QApplication::clipboard()->text().contains(QStringLiteral("39\nrow\n")));
    }

    // Keys pressed after Ctrl+End on the first page, before the last page
    // shows, act on the end once it is shown: Shift+Up five times selects
    // the last rows, and Ctrl+C copies them.
    void keysAfterCtrlEndActOnTheEndOnceShown()
    {
        CCvRichEditCtrl viewer;
        QVERIFY(ShowViewer(viewer));
        if (!ShowFirstPageOfALongTable(viewer))
            QSKIP("the whole content was built before its first page could be looked at");
        viewer.setFocus();
        QTest::mouseClick(viewer.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 40));
        QApplication::clipboard()->clear();
        QTest::keyClick(&viewer, Qt::Key_End, Qt::ControlModifier);
        QVERIFY(!viewer.ShowsEnd());
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(&viewer, Qt::Key_Up, Qt::ShiftModifier);
        QTest::keyClick(&viewer, Qt::Key_C, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::clipboard()->text().isEmpty(), 180000);
        const QString copied = QApplication::clipboard()->text();
        QVERIFY2(copied.endsWith(QStringLiteral("19999\nrow\nAfter")), qPrintable(copied.left(200)));
        QVERIFY2(copied.count(QStringLiteral("row")) >= 4 && copied.count(QStringLiteral("row")) <= 6,
                 qPrintable(copied));
        QTRY_VERIFY_WITH_TIMEOUT(!viewer.IsBuilding() && viewer.IsLaidOut(), 180000);
        QCoreApplication::processEvents();
        CHARRANGE range;
        viewer.GetSel(&range);
        QCOMPARE(range.cpMax, viewer.GetTextLength());
        QCOMPARE(viewer.GetTextRange(range.cpMin, range.cpMax), copied);
        QCOMPARE(BottomText(viewer), QStringLiteral("After"));
    }
};

QTEST_MAIN(tst_LongReports)
#include "tst_LongReports.moc"
