#include "controls/CCompactReport.h"
#include "controls/CReportWindow.h"
#include "controls/CRtfTextBuilder.h"
#include "platform/CRtfReader.h"

#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <memory>

namespace {

// A table of the rows, one row per "\row", each with its number.
QString LongTable(int rows)
{
    QString rtf = QStringLiteral("{\\rtf1 Before\\par\n");
    for (int r = 0; r < rows; ++r)
        rtf +=
            QStringLiteral("\\trowd\\cellx1000\\cellx3000\\pard\\intbl %1\\cell\\pard\\intbl row\\cell\\row\n").arg(r);
    rtf += QStringLiteral("\\pard After\\par}");
    return rtf;
}

QTextDocument* Built(const QString& rtf)
{
    auto* doc = new QTextDocument;
    CRtfTextBuilder::Build(CRtfReader::Read(rtf), doc, QTextCharFormat());
    return doc;
}

std::unique_ptr<CCompactReport> Compact(const QString& rtf)
{
    return CCompactReport::Make(CRichContent{rtf, {}}, QFont(), QTextCharFormat(), nullptr);
}

// The text control's side, as plain as can be: documents shown at once and
// freed at once.
class CPlainHost : public CReportWindow::CHost
{
public:
    explicit CPlainHost(QTextEdit& edit) : m_edit(edit) {}
    void ShowWindowDocument(QTextDocument* window) override
    {
        // The text control deletes the document it made itself.
        QTextDocument* old = m_edit.document();
        const bool ownOld = old && old->parent() == &m_edit;
        window->setParent(&m_edit);
        m_edit.setDocument(window);
        if (ownOld)
            delete old;
        ++shown;
    }
    void RestartLayout() override {}
    void SetBarRoom(Qt::ScrollBarPolicy own, int width) override
    {
        m_edit.setVerticalScrollBarPolicy(own);
        room = width;
    }
    int shown = 0;
    int room = 0;

private:
    QTextEdit& m_edit;
};

} // namespace

// The window over the whole of a long report, on a plain text control: it
// is for long reports only, shows a few parts of them at the whole's
// positions, and keeps the selection in the whole's positions wherever the
// window goes.
class tst_ReportWindow : public QObject
{
    Q_OBJECT

private slots:
    void onlyALongReportIsShownThroughAWindow()
    {
        QVERIFY(!CReportWindow::IsLong(*Compact(LongTable(100))));
        QVERIFY(CReportWindow::IsLong(*Compact(LongTable(3000))));
    }

    void theWindowShowsTheWholeAtItsOwnPositions()
    {
        QTextEdit edit;
        edit.resize(400, 300);
        CPlainHost host(edit);
        CReportWindow window(edit, host);
        const std::unique_ptr<QTextDocument> doc(Built(LongTable(3000)));
        const long length = doc->characterCount() - 1;
        const long far = doc->find(QStringLiteral("2500")).selectionStart();
        QVERIFY(far > 0);
        window.Take(Compact(LongTable(3000)), false);
        QVERIFY(window.IsActive());
        QCOMPARE(window.Report()->Length(), length);
        QVERIFY(CReportWindow::IsWindowDocument(edit.document()));
        QVERIFY(edit.document()->characterCount() < doc->characterCount() / 10);

        window.Select(far, far + 4);
        QCOMPARE(window.Anchor(), far);
        QCOMPARE(window.Position(), far + 4);
        // The window's caret stands after the selected text.
        QCOMPARE(edit.document()->toRawText().mid(edit.textCursor().position() - 4, 4), QStringLiteral("2500"));
        QVERIFY(!window.IsOutside(far));
        QVERIFY(window.IsOutside(10));

        // An anchor far behind stays a position of the whole, the window's
        // cursor standing at the window's edge.
        window.Select(2, far);
        QCOMPARE(window.Anchor(), 2);
        QCOMPARE(window.Position(), far);
        long start = -1;
        long end = -1;
        window.SelectionRange(&start, &end);
        QCOMPARE(start, 2);
        QVERIFY(window.IsOutside(window.Anchor()));

        // Everything selected: the window stays where it is.
        const QTextDocument* shown = edit.document();
        window.SelectAll();
        QCOMPARE(edit.document(), shown);
        QCOMPARE(window.Anchor(), 0);
        QCOMPARE(window.Position(), length);

        window.Drop();
        QVERIFY(!window.IsActive());
    }

    // The selection runs from the anchor to the caret, position by
    // position: ends in one cell, in two cells of one table, in tables of
    // two parts, in a table and outside any, either way round. (A document
    // of the whole would widen a selection from one table into another to
    // both tables whole, and the parts are tables of their own.)
    void theSelectionRunsFromTheAnchorToTheCaret_data()
    {
        QTest::addColumn<int>("anchorRow");
        QTest::addColumn<int>("positionRow");
        QTest::newRow("one cell") << 500 << 500;
        QTest::newRow("one table") << 501 << 510;
        QTest::newRow("one table, upward") << 510 << 501;
        QTest::newRow("two parts") << 300 << 1500;
        QTest::newRow("two parts, upward") << 1500 << 300;
        QTest::newRow("across a part's edge, upward") << 45 << 35;
        QTest::newRow("from before the table") << -1 << 2000;
        QTest::newRow("back to before the table") << 2000 << -1;
        QTest::newRow("to after the table") << 10 << 3000;
        QTest::newRow("from after the table") << 3000 << 1200;
    }
    void theSelectionRunsFromTheAnchorToTheCaret()
    {
        QFETCH(int, anchorRow);
        QFETCH(int, positionRow);
        const std::unique_ptr<QTextDocument> doc(Built(LongTable(3000)));
        // Inside the row's first cell, or in "Before"/"After".
        const auto at = [&](int row) -> long {
            if (row < 0)
                return doc->find(QStringLiteral("Before")).selectionStart() + 2;
            if (row >= 3000)
                return doc->find(QStringLiteral("After")).selectionStart() + 2;
            return doc->find(QRegularExpression(QStringLiteral("^%1$").arg(row))).selectionStart() + 1;
        };
        const long anchor = at(anchorRow);
        const long position = at(positionRow) + (anchorRow == positionRow ? 1 : 0);

        QTextEdit edit;
        edit.resize(400, 300);
        CPlainHost host(edit);
        CReportWindow window(edit, host);
        window.Take(Compact(LongTable(3000)), false);
        window.Select(anchor, position);
        long start = -1;
        long end = -1;
        window.SelectionRange(&start, &end);
        QCOMPARE(start, std::min(anchor, position));
        QCOMPARE(end, std::max(anchor, position));
        // The rows between, and no more: the row of the end above is taken
        // from the end on, the one of the end below up to it.
        const QString text = doc->toRawText().mid(start, end - start);
        const int top = std::clamp(std::min(anchorRow, positionRow), 0, 3000);
        const int bottom = std::clamp(std::max(anchorRow, positionRow), 0, 3000);
        QCOMPARE(int(text.count(QStringLiteral("row"))), bottom - top);
        // The text control's own cursor is the caret alone.
        QVERIFY(!edit.textCursor().hasSelection());
    }
};

QTEST_MAIN(tst_ReportWindow)
#include "tst_ReportWindow.moc"
