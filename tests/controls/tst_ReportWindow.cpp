#include "controls/CReportWindow.h"
#include "controls/CRtfTextBuilder.h"
#include "platform/CRtfReader.h"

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
    void SetBarRoom(int width) override { room = width; }
    void DiscardWhole(QTextDocument* whole) override
    {
        delete whole;
        ++discarded;
    }
    int shown = 0;
    int discarded = 0;
    int room = 0;

private:
    QTextEdit& m_edit;
};

} // namespace

// The window over the whole of a long report, on a plain text control: it
// takes only long documents, shows a few parts of them at the whole's
// positions, and keeps the selection in the whole's positions wherever the
// window goes.
class tst_ReportWindow : public QObject
{
    Q_OBJECT

private slots:
    void aShortDocumentIsLeftToTheControl()
    {
        QTextEdit edit;
        CPlainHost host(edit);
        CReportWindow window(edit, host);
        std::unique_ptr<QTextDocument> doc(Built(LongTable(100)));
        QVERIFY(!window.Take(doc.get(), false));
        QVERIFY(!window.IsActive());
        QCOMPARE(host.shown, 0);
    }

    void theWindowShowsTheWholeAtItsOwnPositions()
    {
        QTextEdit edit;
        edit.resize(400, 300);
        CPlainHost host(edit);
        CReportWindow window(edit, host);
        QTextDocument* doc = Built(LongTable(3000));
        const long length = doc->characterCount() - 1;
        const long far = doc->find(QStringLiteral("2500")).selectionStart();
        QVERIFY(far > 0);
        QVERIFY(window.Take(doc, false));
        QVERIFY(window.IsActive());
        QCOMPARE(window.Whole(), doc);
        QVERIFY(edit.document() != doc);
        QVERIFY(CReportWindow::IsWindowDocument(edit.document()));
        QVERIFY(edit.document()->characterCount() < doc->characterCount() / 10);

        window.Select(far, far + 4);
        QCOMPARE(window.Anchor(), far);
        QCOMPARE(window.Position(), far + 4);
        QCOMPARE(edit.textCursor().selectedText(), QStringLiteral("2500"));
        QVERIFY(!window.IsOutside(far));
        QVERIFY(window.IsOutside(10));

        // An anchor far behind stays a position of the whole, the window's
        // cursor standing at the window's edge.
        window.Select(2, far);
        QCOMPARE(window.Anchor(), 2);
        QCOMPARE(window.Position(), far);
        QCOMPARE(window.Selection().selectionStart(), 2);
        QVERIFY(window.IsOutside(window.Anchor()));

        // Everything selected: the window stays where it is.
        const QTextDocument* shown = edit.document();
        window.SelectAll();
        QCOMPARE(edit.document(), shown);
        QCOMPARE(window.Anchor(), 0);
        QCOMPARE(window.Position(), length);

        window.Drop();
        QVERIFY(!window.IsActive());
        QCOMPARE(host.discarded, 1);
    }
};

QTEST_MAIN(tst_ReportWindow)
#include "tst_ReportWindow.moc"
