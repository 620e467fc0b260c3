// The month grid copies the kept pictures of cells that look as they did
// before: what it shows must be the very pixels of drawing every cell
// anew, after edits, undos, a new font, new colours, another size or a
// hidden account, and a changed cell must never come from an old picture.

#include "app/CCellPictures.h"
#include "app/CMainView.h"
#include "controls/CCvMemDc.h"
#include "core/CCurrencyItem.h"
#include "document/CUpdateViews.h"
#include "tests/LanguageTestTools.h"
#include "tests/app/GridTestTools.h"

#include <QPainter>
#include <QScopeGuard>
#include <QTest>

#include <cmath>

using namespace GridTest;

namespace {

// The grid as a paint with no kept picture draws it, and as it is drawn
// with no pictures at all: the two must be one.
QImage DrawnAnew(CGridFixture& grid)
{
    grid.view->DropCellPictures();
    const QImage anew = grid.view->RenderGrid();
    grid.view->SetCellPicturesEnabled(false);
    const QImage direct = grid.view->RenderGrid();
    grid.view->SetCellPicturesEnabled(true);
    grid.view->RenderGrid();
    [&] { QCOMPARE(anew, direct); }();
    return anew;
}

void ShowChanges(CGridFixture& grid, int hint = CUpdateViews::HintNothing)
{
    grid.doc->Recalculate();
    grid.doc->RecalculateVisibleRange();
    grid.doc->m_updateViews.SetAll();
    grid.doc->m_updateViews.m_nHint = hint;
    grid.doc->UpdateAllViews(nullptr, 0);
    grid.doc->m_updateViews.m_nHint = CUpdateViews::HintNothing;
    Settle();
}

// Drawn through the kept pictures of the picture before and checked
// against every cell drawn anew; the change itself must show.
void CompareWithDrawnAnew(CGridFixture& grid, const QImage& before, bool changes = true)
{
    const QImage kept = grid.view->RenderGrid();
    if (changes)
        QVERIFY(kept != before);
    QCOMPARE(kept, DrawnAnew(grid));
}

} // namespace

class tst_CellPictures : public QObject
{
    Q_OBJECT

private slots:
    void aGridOfKeptPicturesIsTheGridDrawnAnew_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("a line's amount") << QStringLiteral("amount");
        // Every later day shows another balance and nothing else new: its
        // figures are drawn on the kept picture of the rest of the cell,
        // here also beside the sign of lines the cell has no room for and as
        // a figure too wide for its strip.
        QTest::newRow("an early line's amount, later days full and wide balances") << QStringLiteral("early");
        QTest::newRow("every line given one amount") << QStringLiteral("one amount");
        // Russian texts, names in Cyrillic: other glyphs, other fonts.
        QTest::newRow("every line given one amount, in Russian") << QStringLiteral("one amount ru");
        QTest::newRow("a line's name") << QStringLiteral("name");
        QTest::newRow("a drag") << QStringLiteral("drag");
        QTest::newRow("a drag undone") << QStringLiteral("undo");
        QTest::newRow("a drag undone and redone") << QStringLiteral("redo");
        QTest::newRow("another selected day") << QStringLiteral("select");
        QTest::newRow("the settings' font") << QStringLiteral("font");
        QTest::newRow("the settings' colours") << QStringLiteral("colours");
        QTest::newRow("the number format") << QStringLiteral("decimals");
        QTest::newRow("a smaller window") << QStringLiteral("resize");
        QTest::newRow("a window 1280 by 1024") << QStringLiteral("1280x1024");
        QTest::newRow("a window 1280 by 600") << QStringLiteral("1280x600");
        QTest::newRow("a hidden account") << QStringLiteral("filter");
        QTest::newRow("another month and back") << QStringLiteral("month");
    }
    void aGridOfKeptPicturesIsTheGridDrawnAnew()
    {
        QFETCH(QString, change);
        const bool russian = change.endsWith(QLatin1String(" ru"));
        if (russian) {
            QVERIFY(SwitchLanguage(4));
            change.chop(3);
        }
        const auto english = qScopeGuard([russian] {
            if (russian)
                SwitchLanguage(0);
        });
        CGridFixture grid;
        QVERIFY(grid.doc->m_accounts.size() >= 2);
        const QString name = russian ? QStringLiteral("\u041f\u0440\u043e\u0434\u0443\u043a\u0442\u044b %1.%2")
                                     : QStringLiteral("Line %1.%2");
        for (int day : {4, 5, 11, 12, 13, 18, 19})
            for (int i = 0; i < 3; ++i)
                QVERIFY(grid.AddTransaction(2024, 11, day, name.arg(day).arg(i),
                                            i == 1 ? CTransaction::Income : CTransaction::Expense,
                                            10.5 * (day + i)) > 0);
        QString undo, redo;
        QVERIFY(grid.doc->m_manager.InsertTransaction(grid.Day(2024, 11, 25), CTime(2024, 11, 25, 9, 0, 0),
                                                      QStringLiteral("Other account"), CTransaction::Income,
                                                      &grid.doc->m_accounts.back(), nullptr, nullptr, 40.0,
                                                      QString(), false, QString(), grid.doc->m_pMonths.get(), -1,
                                                      undo, redo, true) > 0);
        if (change == QLatin1String("early")) {
            for (int i = 3; i < 6; ++i)
                QVERIFY(grid.AddTransaction(2024, 11, 19, name.arg(19).arg(i), CTransaction::Expense, 1.25) > 0);
            QVERIFY(grid.AddTransaction(2024, 11, 4, QStringLiteral("Large"), CTransaction::Expense, 98765432.5) > 0);
        }
        grid.doc->SetCurrentDay(12);
        ShowChanges(grid);
        const QImage before = grid.view->RenderGrid();
        QCOMPARE(before, DrawnAnew(grid));
        // A paint with nothing changed copies every cell.
        const int drawn = grid.view->CellPictures().Drawn();
        QCOMPARE(grid.view->RenderGrid(), before);
        QCOMPARE(grid.view->CellPictures().Drawn(), drawn);

        if (change == QLatin1String("amount") || change == QLatin1String("name")) {
            CTransaction& line = grid.Day(2024, 11, 12)->m_transactions.front();
            if (change == QLatin1String("amount"))
                line.m_dAmount += 0.01;
            else
                line.m_strName += QLatin1Char('x');
            ShowChanges(grid);
        } else if (change == QLatin1String("early")) {
            const int onKeptBelow = grid.view->CellPictures().DrawnOnKeptBelow();
            QVERIFY(grid.AddTransaction(2024, 11, 4, QStringLiteral("Early"), CTransaction::Expense, 0.75, 7) > 0);
            ShowChanges(grid);
            grid.view->RenderGrid();
            // Every later day of the month, each but its balance as before.
            QCOMPARE(grid.view->CellPictures().DrawnOnKeptBelow() - onKeptBelow, 26);
        } else if (change == QLatin1String("one amount")) {
            // Every line's, day's change and balance's text changes, some
            // to a text another cell showed before.
            const CCellPictures& pictures = grid.view->CellPictures();
            const int drawn = pictures.Drawn();
            const int onKeptBelow = pictures.DrawnOnKeptBelow();
            for (int day : {4, 5, 11, 12, 13, 18, 19, 25})
                for (CTransaction& line : grid.Day(2024, 11, day)->m_transactions)
                    line.m_dAmount = 115.5;
            ShowChanges(grid);
            grid.view->RenderGrid();
            // Only figures changed: each cell drawn anew is its kept
            // picture without them, and its new figures.
            QVERIFY(pictures.Drawn() - drawn >= 8);
            QCOMPARE(pictures.DrawnOnKeptBelow() - onKeptBelow, pictures.Drawn() - drawn);
        } else if (change == QLatin1String("drag") || change == QLatin1String("undo") ||
                   change == QLatin1String("redo")) {
            grid.view->RenderGrid();
            const QImage dragged = [&] {
                QWidget* pViewport = grid.view->viewport();
                const QPoint target = grid.Middle(19);
                QTest::mousePress(pViewport, Qt::LeftButton, Qt::NoModifier, grid.FirstLine(5));
                QMouseEvent move(QEvent::MouseMove, QPointF(target), QPointF(pViewport->mapToGlobal(target)),
                                 Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(pViewport, &move);
                QTest::mouseRelease(pViewport, Qt::LeftButton, Qt::NoModifier, target);
                Settle();
                return grid.view->RenderGrid();
            }();
            QCOMPARE(grid.Names(2024, 11, 19).size(), 4);
            if (change != QLatin1String("drag")) {
                grid.doc->Undo();
                Settle();
                // Undone, the balances are those before, from kept pictures.
                CompareWithDrawnAnew(grid, dragged);
                if (change == QLatin1String("redo")) {
                    grid.doc->Redo();
                    Settle();
                    QCOMPARE(grid.view->RenderGrid(), dragged);
                    QCOMPARE(dragged, DrawnAnew(grid));
                }
            }
        } else if (change == QLatin1String("select")) {
            grid.doc->SetCurrentDay(19);
            Settle();
        } else if (change == QLatin1String("font") || change == QLatin1String("colours")) {
            if (change == QLatin1String("font"))
                grid.env.settings.font.lfHeight = grid.env.settings.font.lfHeight < 0 ? -15 : 15;
            else
                grid.env.settings.negativeTextArgb = 0xff2080c0;
            ShowChanges(grid, CUpdateViews::HintOptionsChanged);
        } else if (change == QLatin1String("decimals")) {
            grid.env.settings.SetDecimalSeparator(QStringLiteral("!"));
            ShowChanges(grid);
        } else if (change == QLatin1String("resize")) {
            grid.view->resize(CGridFixture::ClientSize() - QSize(100, 60));
            Settle();
        } else if (change.contains(QLatin1Char('x'))) {
            const QStringList size = change.split(QLatin1Char('x'));
            grid.view->resize(size[0].toInt(), size[1].toInt());
            Settle();
        } else if (change == QLatin1String("filter")) {
            grid.doc->m_accountFilter.back().m_bShown = false;
            ShowChanges(grid);
        } else {
            grid.doc->SetCurrentMonth(12, 2024);
            CompareWithDrawnAnew(grid, before);
            grid.doc->SetCurrentMonth(11, 2024);
            Settle();
        }
        CompareWithDrawnAnew(grid, before);
    }

    // The figures a cell's key formats for its drawing are each line's own,
    // also where lines next to each other show one amount.
    void theKeysTextsAreEachLinesOwn_data()
    {
        QTest::addColumn<QString>("lines");
        QTest::newRow("expenses and incomes of one amount") << QStringLiteral("-12.5 12.5 -12.5");
        QTest::newRow("one amount in two accounts") << QStringLiteral("-12.5 -12.5@ -12.5");
    }
    void theKeysTextsAreEachLinesOwn()
    {
        QFETCH(QString, lines);
        // The other account's currency, whose symbol shows with its figures.
        CCurrencyItem krone;
        krone.symbol = QStringLiteral("kr");
        krone.codeStr = QStringLiteral("DKK");
        krone.code = 208;
        CGridFixture grid;
        QVERIFY(grid.doc->m_accounts.size() >= 2);
        grid.doc->m_accounts.back().m_pCurrency = &krone;
        int hour = 8;
        for (QString line : lines.split(QLatin1Char(' '))) {
            const bool other = line.endsWith(QLatin1Char('@'));
            line.remove(QLatin1Char('@'));
            QString undo, redo;
            QVERIFY(grid.doc->m_manager.InsertTransaction(
                        grid.Day(2024, 11, 12), CTime(2024, 11, 12, hour++, 0, 0), QStringLiteral("Line"),
                        line.startsWith(QLatin1Char('-')) ? CTransaction::Expense : CTransaction::Income,
                        other ? &grid.doc->m_accounts.back() : &grid.doc->m_accounts.front(), nullptr, nullptr,
                        std::fabs(line.toDouble()), QString(), false, QString(), grid.doc->m_pMonths.get(), -1, undo,
                        redo, true) > 0);
        }
        ShowChanges(grid);
        grid.view->RenderGrid();
        CDayPlace cell = *grid.Cell(12);
        QCOMPARE(CDayPlace::LineCount(cell.m_h), 3);
        const auto drawn = [&](const auto& draw) {
            QImage image(grid.view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter p(&image);
            p.setRenderHint(QPainter::TextAntialiasing, true);
            draw(p);
            return image;
        };
        CDayPlace::CFigureTexts texts;
        cell.PictureKey(&texts);
        QCOMPARE(texts.lines.size(), size_t(3));
        QCOMPARE(drawn([&](QPainter& p) { cell.Draw(p, texts); }), drawn([&](QPainter& p) { cell.Draw(p); }));
    }

    // The grid fills with the background only what no cell covers; the
    // off-screen images it draws into are used again and hold the last
    // paint's pixels, here red ones: none may show, wherever the window
    // has room that no cell takes.
    void whatNoCellCoversIsTheBackground_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("the fixture's window") << QSize();
        QTest::newRow("wider than the cells need") << QSize(1500, 700);
        QTest::newRow("a small window") << QSize(500, 300);
    }
    void whatNoCellCoversIsTheBackground()
    {
        QFETCH(QSize, size);
        CGridFixture grid;
        QVERIFY(grid.AddTransaction(2024, 11, 12, QStringLiteral("Line"), CTransaction::Expense, 12.5) > 0);
        if (size.isValid()) {
            grid.view->resize(size);
            Settle();
        }
        ShowChanges(grid);
        grid.view->SetCellPicturesEnabled(false);
        const QImage direct = grid.view->RenderGrid();
        grid.view->SetCellPicturesEnabled(true);
        const auto dirtyImages = [&] {
            QImage target(grid.view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
            QPainter p(&target);
            CCvMemDc a(&p), b(&p), c(&p), d(&p);
            for (CCvMemDc* pDc : {&a, &b, &c, &d})
                pDc->Painter().fillRect(pDc->Area(), Qt::red);
        };
        // Drawn into new pictures, then copied from them.
        for (int paint = 0; paint < 2; ++paint) {
            dirtyImages();
            QCOMPARE(grid.view->RenderGrid(), direct);
        }
    }

    void aPictureHoldsItsExtentOnTheBackground_data()
    {
        QTest::addColumn<QPoint>("offset");
        QTest::newRow("inside the target") << QPoint(8, 6);
        QTest::newRow("partly outside the target") << QPoint(40, 6);
    }
    // Drawn, the extent shows the painter's background under the drawing and
    // nothing reaches past it; copied later onto another target, the same.
    void aPictureHoldsItsExtentOnTheBackground()
    {
        QFETCH(QPoint, offset);
        const QRect extent(4, 4, 30, 20);
        const auto draw = [](QPainter& p) {
            // What a cell draws: text, and lines and fills along the axes,
            // here reaching past the extent.
            p.fillRect(QRect(10, 8, 40, 30), QColor(200, 0, 0, 128));
            p.setPen(Qt::black);
            p.drawLine(0, 12, 60, 12);
            p.drawText(QRectF(20, 4, 40, 15), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("-6,126,024.73"));
        };
        QImage expected(extent.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::white);
        {
            QPainter p(&expected);
            p.translate(-extent.topLeft());
            draw(p);
        }
        CCellPictures pictures;
        for (int paint = 0; paint < 2; ++paint) {
            QImage target(64, 48, QImage::Format_ARGB32_Premultiplied);
            target.fill(Qt::blue);
            {
                QPainter g(&target);
                g.setBackground(Qt::white);
                g.translate(offset);
                pictures.Paint(g, 0, "a", extent, draw);
            }
            QCOMPARE(pictures.Drawn(), 1);
            const QRect shown = extent.translated(offset) & target.rect();
            QCOMPARE(target.copy(shown), expected.copy(shown.translated(-extent.topLeft() - offset)));
            QImage outside = target;
            {
                QPainter p(&outside);
                p.fillRect(shown, Qt::blue);
            }
            QImage blue(target.size(), target.format());
            blue.fill(Qt::blue);
            QCOMPARE(outside, blue);
        }
    }

    void aLayeredPictureIsItsLayersDrawnAnew_data() { aPictureHoldsItsExtentOnTheBackground_data(); }
    // A cell of two layers whose top alone changes is its kept lower layer
    // and the new top; whose lower layer changes, both drawn anew; an older
    // look comes back whole from its picture.
    void aLayeredPictureIsItsLayersDrawnAnew()
    {
        QFETCH(QPoint, offset);
        const QRect extent(4, 4, 36, 20);
        int belowDraws = 0;
        QColor belowColour(200, 0, 0, 128);
        const auto below = [&](QPainter& p) {
            ++belowDraws;
            p.fillRect(QRect(10, 8, 40, 30), belowColour);
            p.setPen(Qt::black);
            p.drawLine(0, 22, 60, 22);
        };
        QString figure;
        const auto top = [&](QPainter& p) {
            p.setPen(Qt::darkGreen);
            p.drawText(QRectF(6, 6, 32, 15), Qt::AlignRight | Qt::AlignTop, figure);
        };
        CCellPictures pictures;
        const auto paint = [&](const QByteArray& belowKey) {
            QImage target(64, 48, QImage::Format_ARGB32_Premultiplied);
            target.fill(Qt::blue);
            {
                QPainter g(&target);
                g.setBackground(Qt::white);
                g.translate(offset);
                pictures.Paint(g, 0, belowKey + figure.toUtf8(), belowKey.size(), extent, below, top);
            }
            return target.copy(extent.translated(offset) & target.rect());
        };
        const auto drawnAnew = [&] {
            QImage expected(64, 48, QImage::Format_ARGB32_Premultiplied);
            expected.fill(Qt::blue);
            {
                QPainter p(&expected);
                p.translate(offset);
                p.fillRect(extent, Qt::white);
                p.setClipRect(extent);
                below(p);
                top(p);
            }
            return expected.copy(extent.translated(offset) & expected.rect());
        };
        struct CStep
        {
            const char* belowKey;
            const char* figure;
            int belowDraws;
            int onKeptBelow;
        };
        const CStep steps[] = {
            {"a", "-1,234.50", 1, 0}, // both layers new
            {"a", "-1,236.75", 1, 1}, // the top alone
            {"a", "17.00", 1, 2},     // and again
            {"a", "-1,236.75", 1, 2}, // the look before, whole from its picture
            {"b", "17.00", 2, 2},     // the lower layer changed
            {"b", "9.99", 2, 3},
        };
        for (const CStep& step : steps) {
            figure = QString::fromLatin1(step.figure);
            belowColour = step.belowKey[0] == 'a' ? QColor(200, 0, 0, 128) : QColor(0, 120, 0, 200);
            const QImage shown = paint(step.belowKey);
            const int draws = belowDraws;
            QCOMPARE(shown, drawnAnew());
            belowDraws = draws;
            QCOMPARE(belowDraws, step.belowDraws);
            QCOMPARE(pictures.DrawnOnKeptBelow(), step.onKeptBelow);
        }
    }

    // A painter that is not a plain image at whole pixels is drawn on.
    void aScaledPainterIsDrawnOnDirectly()
    {
        CCellPictures pictures;
        int draws = 0;
        const auto draw = [&](QPainter& p) {
            ++draws;
            p.fillRect(QRectF(10.25, 10.25, 20, 20), Qt::red);
        };
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QImage direct = image;
        {
            QPainter g(&image);
            g.translate(0.5, 0);
            pictures.Paint(g, 0, "a", QRect(0, 0, 40, 40), draw);
            pictures.Paint(g, 0, "a", QRect(0, 0, 40, 40), draw);
        }
        {
            QPainter g(&direct);
            g.translate(0.5, 0);
            draw(g);
        }
        QCOMPARE(draws, 3);
        QCOMPARE(pictures.Drawn(), 0);
        QCOMPARE(image, direct);
    }
};

QTEST_MAIN(tst_CellPictures)
#include "tst_CellPictures.moc"
