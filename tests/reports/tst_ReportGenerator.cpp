/*
 * Checks the report generator in two ways: its helpers are called directly, and whole reports of
 * kinds 0 to 5 are made and then inspected. Tests that need data build their own CReportFixture,
 * so changes to filters, budgets or names do not leak from one test to the next. Those that read
 * the finished document call Viewer() first, then fill it through Generate or SetRtfText. Pictures
 * take two steps: tags are turned into marks before the text is loaded, and images then replace
 * those marks. Data-driven tests pair with a function of the same name ending in _data, which
 * supplies their rows.
 */
#include "controls/CCvRichEditCtrl.h"
#include "controls/CRichContent.h"
#include "resources/pictures/CPictures.h"
#include "tests/reports/ReportFixture.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextTable>
#include <QTest>

// Lets a CTime travel in a QVariant, which addColumn and QFETCH need for the period test.
Q_DECLARE_METATYPE(CTime)

namespace {

// A plain one-colour image. Two calls give equal images, so a test can compare a used one with a
// fresh one to see that it was left unchanged.
QImage Marker()
{
    QImage image(10, 6, QImage::Format_RGB32);
    image.fill(QColor(10, 120, 200));
    return image;
}

// A balance engine that asks the report to stop as soon as it has been
// used: the cancel comes while the report is being made.
class CCancellingCalculator : public CProjectCalculator
{
public:
    // Only a reference is kept, so the flag must outlive the calculator.
    explicit CCancellingCalculator(std::atomic<bool>& cancel) : m_cancel(cancel) {}
    // The real calculation runs to its end before the flag goes up, so the balances are complete
    // and the report meets the cancel at a later check. The flag is not lowered again here.
    void Recalculate(bool onlyShown) override
    {
        CProjectCalculator::Recalculate(onlyShown);
        m_cancel = true;
    }
    // Raises the flag in the same way, so the test works whichever of the two recalculations a
    // report kind uses.
    void RecalculateRange(int fromYear, int fromMonth, int fromDay, int toYear, int toMonth, int toDay) override
    {
        CProjectCalculator::RecalculateRange(fromYear, fromMonth, fromDay, toYear, toMonth, toDay);
        m_cancel = true;
    }

private:
    std::atomic<bool>& m_cancel;
};

} // namespace

// The generator's palette, period, selection tests, legend pictures and the
// placing of pictures at tags in the viewer.
class tst_ReportGenerator : public QObject
{
    Q_OBJECT

private slots:
    void paletteWrapsEvery24Entries_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QColor>("color");
        QTest::newRow("0") << 0 << QColor(149, 204, 59);
        QTest::newRow("9") << 9 << QColor(114, 121, 204);
        QTest::newRow("23") << 23 << QColor(241, 178, 67);
        QTest::newRow("24") << 24 << QColor(149, 204, 59);
        // 49 is 2 * 24 + 1, so this row reads entry 1 and shows that wrapping goes on past the
        // second round.
        QTest::newRow("49") << 49 << QColor(135, 202, 78);
    }
    void paletteWrapsEvery24Entries()
    {
        QFETCH(int, index);
        QFETCH(QColor, color);
        // The palette needs no months, filter or viewer, so a bare generator will do.
        CReportGenerator generator(&g_language, nullptr);
        QCOMPARE(generator.GetPaletteColor(index), color);
        QCOMPARE(generator.GetPaletteColor(index).alpha(), 255);
    }

    void periodIsClampedToTheProjectAndWholeDays_data()
    {
        QTest::addColumn<CTime>("start");
        QTest::addColumn<CTime>("finish");
        QTest::addColumn<CTime>("clampedStart");
        QTest::addColumn<CTime>("clampedFinish");
        // The expected values are the project's own limits: 1 January 2010 and the last second of
        // 31 December 2011.
        QTest::newRow("beyond the project on both ends")
            << CTime(2009, 5, 1, 10, 0, 0) << CTime(2013, 1, 1, 0, 0, 0) << CTime(2010, 1, 1, 0, 0, 0)
            << CTime(2011, 12, 31, 23, 59, 59);
        // The finish is earlier in the day than the start, yet the result covers the whole day
        // because both times are replaced.
        QTest::newRow("one day with odd times")
            << CTime(2010, 6, 15, 13, 45, 10) << CTime(2010, 6, 15, 8, 0, 0) << CTime(2010, 6, 15, 0, 0, 0)
            << CTime(2010, 6, 15, 23, 59, 59);
        // Both dates lie inside the project, so only the times of day change; the two ends are not
        // swapped.
        QTest::newRow("finish before start is kept")
            << CTime(2011, 2, 1, 12, 0, 0) << CTime(2010, 2, 1, 12, 0, 0) << CTime(2011, 2, 1, 0, 0, 0)
            << CTime(2010, 2, 1, 23, 59, 59);
    }
    void periodIsClampedToTheProjectAndWholeDays()
    {
        QFETCH(CTime, start);
        QFETCH(CTime, finish);
        QFETCH(CTime, clampedStart);
        QFETCH(CTime, clampedFinish);
        CReportFixture f;
        f.m_generator.SetPeriod(start, finish);
        QCOMPARE(f.m_generator.m_start.GetTime(), clampedStart.GetTime());
        QCOMPARE(f.m_generator.m_finish.GetTime(), clampedFinish.GetTime());
    }

    void unknownKindsGiveAnEmptyTextAndLeaveTheViewer()
    {
        CReportFixture f;
        CCvRichEditCtrl& viewer = f.Viewer();
        // A known text goes in first, so that a viewer cleared by an unknown kind would be
        // noticed.
        viewer.SetRtfText(QStringLiteral("{\\rtf1 before}"));
        // One past each end of the kinds in use, 0 to 5.
        for (int kind : {6, -1})
            QVERIFY(f.m_generator.Generate(kind, f.m_pProject->m_start, f.m_pProject->m_finish, &f.m_months, false)
                        .isEmpty());
        QCOMPARE(viewer.GetTextRange(0, -1), QStringLiteral("before"));
    }

    void aCancelWhileTheReportIsMadeStopsItAndHandsNothingOn_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("includeTransactions");
        QTest::newRow("spending by category") << 0 << true;
        QTest::newRow("transactions") << 1 << false;
        QTest::newRow("income versus spending") << 2 << true;
        QTest::newRow("summary") << 3 << false;
        QTest::newRow("accounts") << 4 << false;
        QTest::newRow("budget") << 5 << true;
    }

    // Three runs share one generator: without a cancel, with one raised midway, and with one
    // already standing. The order matters, because the third run relies on the flag the second
    // left up.
    void aCancelWhileTheReportIsMadeStopsItAndHandsNothingOn()
    {
        QFETCH(int, kind);
        QFETCH(bool, includeTransactions);
        CReportFixture f;
        const auto generate = [&] {
            return f.m_generator.Generate(kind, f.m_pProject->m_start, f.m_pProject->m_finish, &f.m_months,
                                          includeTransactions);
        };
        CRichContent content;
        f.m_generator.m_pContent = &content;
        // Not cancelled: the whole report.
        std::atomic<bool> cancel{false};
        f.m_generator.m_pCancel = &cancel;
        QVERIFY(generate().startsWith(QStringLiteral("{\\rtf1")));
        // Shows that this kind does fill the content, which gives the empty checks below their
        // meaning.
        QVERIFY(!content.text.isEmpty());

        // Cancelled once the report has begun: it stops, and the content
        // gets neither text nor pictures.
        CCancellingCalculator calculator(cancel);
        // The calculator works on the fixture's own data and gets its day balances before the
        // generator uses it, so the run differs from the first one only in the flag.
        calculator.Attach(&f.m_months, &f.m_accounts, &f.m_categories, f.m_pProject.get(), &f.m_filter);
        calculator.CreateAccountDayBalances(*f.m_pProject, f.m_accounts);
        f.m_generator.m_pCalculator = &calculator;
        // The first run's text must go, or the empty checks would be looking at old content.
        content = CRichContent();
        QVERIFY(generate().isEmpty());
        // Proves that the report really went through the calculator; an empty text for another
        // reason would fail here.
        QVERIFY(cancel.load());
        QVERIFY(content.text.isEmpty());
        QVERIFY(content.placings.empty());

        // Cancelled before it begins.
        f.m_generator.m_pCalculator = &f.m_calc;
        // The flag is still true from the run before, so the report is cancelled from the start
        // although the ordinary calculator is back.
        QVERIFY(generate().isEmpty());
        QVERIFY(content.text.isEmpty());
        // The content and the flag are declared after the fixture and so destroyed before it;
        // clearing the pointers keeps the generator from holding dead addresses.
        f.m_generator.m_pContent = nullptr;
        f.m_generator.m_pCancel = nullptr;
    }

    void categorySelection_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("selected");
        // The filter shows Food and the uncategorised entry, hides Travel.
        QTest::newRow("shown top-level category") << 10 << true;
        // Only top-level categories are looked up directly: 11 has Food as its parent and follows
        // Food's entry.
        QTest::newRow("its subcategory answers with the parent") << 11 << true;
        QTest::newRow("hidden top-level category") << 30 << false;
        QTest::newRow("without a category") << -1 << true;
        QTest::newRow("an id no entry knows") << 99 << false;
    }
    void categorySelection()
    {
        QFETCH(int, id);
        QFETCH(bool, selected);
        CReportFixture f;
        // Only Travel is switched off. The other rows rely on the fixture's filter as it comes.
        for (CCategoryFilterEntry& e : f.m_categoryFilter)
            if (e.m_pCategory == f.m_pTravel)
                e.m_bShown = false;
        QCOMPARE(f.m_generator.IsCategorySelected(id), selected);
    }

    void accountSelection()
    {
        CReportFixture f;
        QVERIFY(f.m_generator.IsAccountSelected(1));
        QVERIFY(!f.m_generator.IsAccountSelected(3)); // hidden in the filter
        QVERIFY(!f.m_generator.IsAccountSelected(42)); // not in the filter
    }

    void picturesByNumber()
    {
        const QImage canvas = LoadPicture(CReportGenerator::kCanvasPicture);
        QCOMPARE(canvas.size(), QSize(651, 401));
        // The first and last pixel and the middle; 650 and 400 are the highest valid coordinates
        // of a 651 by 401 image.
        for (const QPoint p : {QPoint(0, 0), QPoint(325, 200), QPoint(650, 400)})
            QCOMPARE(canvas.pixelColor(p), QColor(Qt::white));
        QCOMPARE(LoadPicture(CReportGenerator::kColorSquarePicture).size(), QSize(17, 17));
        CReportGenerator generator(&g_language, nullptr);
        QCOMPARE(generator.MakeStateMark().size(), QSize(8, 7));
    }

    void aColourSquareHasItsBorders()
    {
        CReportGenerator generator(&g_language, nullptr);
        const QColor color(204, 57, 173);
        // Along one side the 17 pixels split into 2 white, 12 for the square and 3 white. The
        // outline lies on 2 and 13, the fill runs from 3 to 12, and white starts again at 14, so
        // the margins are uneven.
        const QImage square = generator.MakeColorSquare(color);
        QCOMPARE(square.size(), QSize(17, 17));
        for (const QPoint p : {QPoint(0, 0), QPoint(1, 1), QPoint(8, 1), QPoint(1, 8), QPoint(14, 8), QPoint(8, 14),
                               QPoint(16, 16)})
            QCOMPARE(square.pixelColor(p), QColor(Qt::white));
        for (const QPoint p : {QPoint(3, 3), QPoint(8, 8), QPoint(12, 12)})
            QCOMPARE(square.pixelColor(p), color);
        // The outline is faint: close to the colour, a little darker.
        for (const QPoint p : {QPoint(2, 2), QPoint(13, 13), QPoint(8, 2), QPoint(2, 8)}) {
            // The outline must differ from the fill but stay within 19 steps of it: for red 204
            // that means 185 to 223.
            const QColor edge = square.pixelColor(p);
            QVERIFY(edge != color);
            QVERIFY(qAbs(edge.red() - color.red()) < 20 && qAbs(edge.green() - color.green()) < 20);
        }
    }

    void theSameImageAtTwoTagsGivesTwoPictures()
    {
        CReportFixture f;
        CCvRichEditCtrl& viewer = f.Viewer();
        // The tags must be marked before the text is loaded, since pictures go to marks and not to
        // text that merely looks like a tag.
        viewer.SetRtfText(CReportGenerator::MarkPictureTags(QStringLiteral("{\\rtf1 A <Mark> B\\par C <Mark> D}")));
        const QImage marker = Marker();
        // A successful call uses up one tag, so two succeed and the third finds nothing left and
        // returns false.
        QVERIFY(f.m_generator.InsertBitmapAtTag(marker, QStringLiteral("<Mark>")));
        QVERIFY(f.m_generator.InsertBitmapAtTag(marker, QStringLiteral("<Mark>")));
        QVERIFY(!f.m_generator.InsertBitmapAtTag(marker, QStringLiteral("<Mark>")));
        QCOMPARE(PictureCount(viewer.document()), 2);
        QCOMPARE(marker, Marker());
        // In plain text a picture counts as one object replacement character. It takes the place
        // of the whole tag, while the blanks around it stay.
        QCOMPARE(viewer.GetTextRange(0, -1),
                 QStringLiteral("A ") + QChar::ObjectReplacementCharacter + QStringLiteral(" B\nC ") +
                     QChar::ObjectReplacementCharacter + QStringLiteral(" D"));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("two.rtf"));
        // Zero means the file was written. The saved text must hold the image twice, once for each
        // place, although both came from the same image.
        QCOMPARE(viewer.SaveRtfToFile(path), 0);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll().count("\\pict"), 2);
    }

    void anUnknownTagChangesNothing()
    {
        CReportFixture f;
        CCvRichEditCtrl& viewer = f.Viewer();
        viewer.SetRtfText(CReportGenerator::MarkPictureTags(QStringLiteral("{\\rtf1 A <Mark> B}")));
        QVERIFY(!f.m_generator.InsertBitmapAtTag(Marker(), QStringLiteral("<Other>")));
        // The loaded text holds the mark, not the tag as typed, and the failed call leaves it
        // there: "A ", the mark of <Mark>, then " B".
        QCOMPARE(viewer.GetTextRange(0, -1), CReportGenerator::PictureMarker(QStringLiteral("<Mark>")).prepend("A ") +
                                                 QStringLiteral(" B"));
        QCOMPARE(PictureCount(viewer.document()), 0);

        // A generator that was given no viewer answers false as well.
        CReportGenerator alone(&g_language, nullptr);
        QVERIFY(!alone.InsertBitmapAtTag(Marker(), QStringLiteral("<Mark>")));
    }

    // Each category row's first cell and number cell hold their colour
    // square and number and nothing else: the paragraph that ends a
    // subcategory's transaction list stays out of the next row.
    void numberCellsHoldOnlyTheirNumber_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("column");
        // The number stands in the second column here, after the colour square; in the budget
        // report it is in the first.
        QTest::newRow("spending by category") << 0 << 1;
        QTest::newRow("budget") << 5 << 0;
    }
    void numberCellsHoldOnlyTheirNumber()
    {
        QFETCH(int, kind);
        QFETCH(int, column);
        CReportFixture f;
        CCvRichEditCtrl& viewer = f.Viewer();
        // The budget report lists only categories with a budget.
        for (CCategory* pCategory : {f.m_pFood, f.m_pTravel, f.m_pSalary}) {
            pCategory->m_nBudgetMode = CCategory::SameEveryMonth;
            pCategory->m_budgets = {100.0};
        }
        f.m_generator.Generate(kind, f.m_pProject->m_start, f.m_pProject->m_finish, &f.m_months, true);
        // Accepts an empty cell, the heading "#", or digits with a full stop and perhaps a blank,
        // such as "1. ". A second paragraph in the cell appears in the selected text as a
        // separator character and fails the match.
        static const QRegularExpression number(QStringLiteral("^(#|[0-9]+\\. ?)?$"));
        QStringList numbers;
        for (QTextFrame* frame : viewer.document()->rootFrame()->childFrames()) {
            auto* table = qobject_cast<QTextTable*>(frame);
            // Frames that are not tables, and tables too narrow to have the number column, are
            // passed over.
            if (!table || table->columns() <= column)
                continue;
            for (int r = 0; r < table->rows(); ++r) {
                const QTextTableCell cell = table->cellAt(r, column);
                QTextCursor cursor = cell.firstCursorPosition();
                // Moving with the anchor kept selects the cell from its first to its last
                // position, so stray content at either end is caught.
                cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                const QString text = cursor.selectedText();
                QVERIFY2(number.match(text).hasMatch(), qPrintable(QStringLiteral("row %1: [%2]").arg(r).arg(text)));
                const QTextTableCell first = table->cellAt(r, 0);
                // Both ends in the same block means that the cell is a single paragraph.
                QVERIFY2(first.firstCursorPosition().block() == first.lastCursorPosition().block(),
                         qPrintable(QStringLiteral("row %1 starts with an empty line").arg(r)));
                if (!text.isEmpty() && text != u'#')
                    numbers << text.trimmed();
            }
        }
        // Guards against a loop that found no rows and so checked nothing.
        QVERIFY2(numbers.size() >= 2, qPrintable(numbers.join(u',')));
        QCOMPARE(numbers.first(), QStringLiteral("1."));
    }

    // A transaction or category named like a picture tag reads as typed:
    // the pictures go where the report's template put its tags, and only
    // there.
    void namesLikePictureTagsStayText_data()
    {
        QTest::addColumn<int>("kind");
        // Chooses what gets the name: the category Travel when true, the transaction Market when
        // false.
        QTest::addColumn<bool>("categoryName");
        QTest::addColumn<QString>("name");
        QTest::newRow("state mark in the transactions report") << 1 << false << QStringLiteral("<StateOk>");
        QTest::newRow("chart in the spending report") << 0 << false << QStringLiteral("<CategoryBarChart>");
        QTest::newRow("colour square as a category") << 0 << true << QStringLiteral("<CategoryColor-2>");
        QTest::newRow("chart in the income/expense report") << 2 << false << QStringLiteral("<CategoryBarChart>");
        QTest::newRow("legend in the income/expense report") << 2 << true << QStringLiteral("<IncomeColor>");
        // This name carries the mark character itself, which must not survive into the shown text.
        // It is therefore left out of the exact comparison at the end.
        QTest::newRow("the mark itself") << 1 << false << QString(CReportGenerator::kPictureMark) + "StateOk>";
    }
    void namesLikePictureTagsStayText()
    {
        QFETCH(int, kind);
        QFETCH(bool, categoryName);
        QFETCH(QString, name);
        // Makes one report on a fresh fixture, hands back its text through the pointer and returns
        // the number of pictures. Two calls thus differ in nothing but the name.
        const auto report = [&](const QString& shownName, QString* text) {
            CReportFixture f;
            CCvRichEditCtrl& viewer = f.Viewer();
            if (categoryName) {
                f.m_pTravel->m_strName = shownName;
            } else {
                for (CMonth& month : f.m_months)
                    for (CDay& day : month.m_days)
                        for (CTransaction& t : day.m_transactions) {
                            // Set on all transactions in both runs, so it cannot account for a
                            // difference between them.
                            t.m_bChecked = true;
                            if (t.m_strName == QStringLiteral("Market"))
                                t.m_strName = shownName;
                        }
            }
            f.m_generator.Generate(kind, f.m_pProject->m_start, f.m_pProject->m_finish, &f.m_months, true);
            *text = viewer.GetTextRange(0, -1);
            return PictureCount(viewer.document());
        };
        QString plain;
        QString tagged;
        const int pictures = report(QStringLiteral("Plain"), &plain);
        // With no pictures at all, equal counts would prove nothing.
        QVERIFY(pictures > 0);
        // A name taken for a tag would draw a picture of its own and change the count.
        QCOMPARE(report(name, &tagged), pictures);
        // Makes sure the name is really shown, so that the replacement below has something to
        // replace.
        QVERIFY(plain.contains(QStringLiteral("Plain")));
        // The same report, the name as typed in its place.
        if (name.startsWith(u'<'))
            QCOMPARE(tagged, QString(plain).replace(QStringLiteral("Plain"), name));
        // Neither a mark from the template nor one typed in a name may remain once the pictures
        // are placed.
        QVERIFY(!tagged.contains(CReportGenerator::kPictureMark));
    }
};

// The test class is declared in this source file, so its moc code has to be included after it for
// the slots to be found and the program to link.
QTEST_MAIN(tst_ReportGenerator)
#include "tst_ReportGenerator.moc"
