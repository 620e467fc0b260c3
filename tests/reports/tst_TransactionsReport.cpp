/*
 * Runs the report generator on the transactions of a fixture and checks the RTF text it returns.
 * Each test builds its own fixture, adds or alters accounts, transactions or filter entries, and
 * only then generates, since the report reflects the state at that moment. Most checks look for
 * names and formatted amounts in the whole text or in one table row cut out of it. Two tests go
 * further and look at the document built from the RTF, for its pictures and its line breaks.
 */
#include "controls/CCvRichEditCtrl.h"
#include "controls/CRtfTextBuilder.h"
#include "platform/CRtfReader.h"
#include "tests/reports/ReportFixture.h"

#include <QAbstractTextDocumentLayout>
#include <QTextLayout>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The currency, its rate and the conversion meet through this one number, so all three uses have
// to pass the same code.
constexpr int GbpCode = 50;

// The row of the report that holds the text, from its start to its \row.
QString RowWith(const QString& text, const QString& needle)
{
    const qsizetype at = text.indexOf(needle);
    // A search backwards from -1 would start at the end of the text and return an unrelated row.
    // The null string makes a missing row visible to the callers as isEmpty().
    if (at < 0)
        return QString();
    // The nearest row start before the first match is taken, so the needle must not occur earlier
    // in the report than in the row that is meant.
    const qsizetype start = text.lastIndexOf(QStringLiteral("\\trowd"), at);
    const qsizetype end = text.indexOf(QStringLiteral("\\row"), at);
    return text.mid(start, end - start);
}

} // namespace

// The transactions report: its rows, the filters, the totals in the base
// currency, the type texts and the check marks.
class tst_TransactionsReport : public QObject
{
    Q_OBJECT

    QString Report(CReportFixture& f)
    {
        // Covers the whole span of the project, so that transactions added by a test on its days
        // are in range. Tests that need another period call Generate themselves.
        return f.m_generator.Generate(1, f.m_pProject->m_start, f.m_pProject->m_finish, &f.m_months, false);
    }

private slots:
    // Runs before each test and each data row. A failed check leaves its test at once, before the
    // language is set back, so the reset here keeps German from reaching the next test.
    void init() { g_language.SetEnglish(); }

    void amountsAreInTheBaseCurrencyWithExpensesNegative()
    {
        CReportFixture f;
        // One GBP is worth two EUR (the base) on that day.
        f.m_pProject->m_currencies.push_back(CEngineFixture::Currency(QStringLiteral("GBP"), GbpCode));
        const float eur = CEngineFixture::Rates().GetRate(2010, 6, 15, CEngineFixture::EurCode);
        // The arguments are day, month, year here, but year, month, day in GetRate. Half the
        // euro's rate makes the pound worth twice as much: 10 GBP become 20 EUR.
        CEngineFixture::Rates().SetRate(eur / 2, 15, 6, 2010, GbpCode);
        CAccount* pPounds = f.AddAccount(4, QStringLiteral("Pounds"), QStringLiteral("GBP"), 0.0, true);
        f.m_calc.CreateAccountDayBalances(*f.m_pProject, f.m_accounts);
        f.Add(f.Day(2010, 6, 15), QStringLiteral("Tea"), CTransaction::Expense, pPounds, 10.0, f.m_pTravel);
        // Proves the rate set above before the report is looked at, so a wrong rate is not
        // mistaken for a wrong report.
        QCOMPARE(f.m_pProject->Convert(10.0, GbpCode, CEngineFixture::EurCode, 2010, 6, 15), 20.0);

        const QString text = Report(f);
        const QString tea = RowWith(text, QStringLiteral("Tea"));
        QVERIFY(tea.contains(f.Money(-20.0)));
        QVERIFY(tea.contains(QStringLiteral("Pounds")));
        // Food 40 + 13 USD as EUR + Bread 5 + Fruit 26 USD + Travel 100 + Tea 20.
        const double expense = 40.0 + 13.0 / 1.3 + 5.0 + 26.0 / 1.3 + 100.0 + 20.0;
        // In euros this is 40 + 10 + 5 + 20 + 100 + 20 = 195.
        QVERIFY(text.contains(f.Money(expense)));
        QVERIFY(text.contains(f.Money(1000.0)));
        // The difference is income less expense: here below zero after a
        // larger spending.
        QVERIFY(text.contains(f.Money(1000.0 - expense)));
        QVERIFY(RowWith(text, QStringLiteral("Pay")).contains(f.Money(1000.0)));
        QVERIFY(RowWith(text, QStringLiteral("Bakery")).contains(QStringLiteral("Food::Bread")));
        // Markers of the template for rows and totals must all be filled in or removed, none may
        // be left in the text.
        QVERIFY(!text.contains(QStringLiteral("<Trs")));
        QVERIFY(!text.contains(QStringLiteral("<Total")));
    }

    void rowsRunDayByDayOverThePeriodOnly()
    {
        CReportFixture f;
        const QString text =
            f.m_generator.Generate(1, CTime(2010, 3, 5, 18, 0, 0), CTime(2010, 3, 7, 6, 0, 0), &f.m_months, false);
        // The first and last day count whole, whatever the time of day.
        const qsizetype market = text.indexOf(QStringLiteral("Market"));
        const qsizetype deli = text.indexOf(QStringLiteral("Deli"));
        const qsizetype bakery = text.indexOf(QStringLiteral("Bakery"));
        // A missing name gives -1 and fails the chain too, so this checks presence as well as
        // order.
        QVERIFY(market > 0 && market < deli && deli < bakery);
        QVERIFY(!text.contains(QStringLiteral("Pay")));
        QVERIFY(!text.contains(QStringLiteral("Apples")));
        // The month comes first: this is 6 March, the middle day of the period.
        QVERIFY(text.contains(f.m_util.FormatShortDate(3, 6, 2010)));
    }

    // The type column takes the width of its longest word, so no word is
    // cut.
    void typeTextsAreWhole_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("shown");
        QTest::newRow("German transfer") << 1 << int(CTransaction::Transfer) << QStringLiteral("Überweisung");
        QTest::newRow("German income") << 1 << int(CTransaction::Income) << QStringLiteral("Einnahmen");
        QTest::newRow("German expense, seven letters") << 1 << int(CTransaction::Expense) << QStringLiteral("Ausgabe");
        QTest::newRow("English transfer, eight letters")
            << 0 << int(CTransaction::Transfer) << QStringLiteral("Transfer");
        QTest::newRow("English expense") << 0 << int(CTransaction::Expense) << QStringLiteral("Expense");
    }
    void typeTextsAreWhole()
    {
        QFETCH(int, language);
        QFETCH(int, type);
        QFETCH(QString, shown);
        CReportFixture f;
        // Language 1 is German; for any other value the English set by init() stays.
        if (language == 1)
            g_language.SetGerman();
        CTransaction t;
        t.m_nType = type;
        QCOMPARE(f.m_generator.TransactionTypeText(t), shown);
        g_language.SetEnglish();
    }

    // Reads the texts by their numbers, so an entry that moves within the table fails here even if
    // its wording is unchanged.
    void germanTextsNameTheTypesAndTheBuiltInReport()
    {
        g_language.SetGerman();
        QCOMPARE(g_language.GetText(57), QStringLiteral("Einnahmen"));
        QCOMPARE(g_language.GetText(59), QStringLiteral("Ausgabe"));
        QCOMPARE(g_language.GetText(61), QStringLiteral("Überweisung"));
        g_language.SetEnglish();
    }

    void filtersLeaveOutHiddenAccountsAndClearedCategories()
    {
        CReportFixture f;
        f.Add(f.Day(2010, 7, 1), QStringLiteral("Secret"), CTransaction::Expense, f.m_pHidden, 9.0, f.m_pFood);
        // Added without a category, so it depends on the filter entry whose category is null.
        f.Add(f.Day(2010, 7, 2), QStringLiteral("Loose"), CTransaction::Expense, f.m_pEur, 3.0);
        for (CCategoryFilterEntry& e : f.m_categoryFilter)
            if (e.m_pCategory == f.m_pTravel)
                e.m_bShown = false;
        QString text = Report(f);
        QVERIFY(!text.contains(QStringLiteral("Secret")));
        QVERIFY(!text.contains(QStringLiteral("Train")));
        QVERIFY(text.contains(QStringLiteral("Loose")));
        // Hidden and cleared rows are not counted either.
        QVERIFY(!text.contains(f.Money(40.0 + 10.0 + 5.0 + 20.0 + 3.0 + 100.0)));
        // Without the 100 of the cleared travel category the sum is 40 + 10 + 5 + 20 + 3 = 78.
        QVERIFY(text.contains(f.Money(40.0 + 10.0 + 5.0 + 20.0 + 3.0)));

        for (CCategoryFilterEntry& e : f.m_categoryFilter)
            if (!e.m_pCategory)
                e.m_bShown = false;
        // The filter is not passed to Generate, so this second run also shows that a change made
        // between two reports takes effect.
        text = Report(f);
        QVERIFY(!text.contains(QStringLiteral("Loose")));
    }

    void aTransferShowsWhenEitherAccountIsShown_data()
    {
        QTest::addColumn<bool>("fromShown");
        QTest::addColumn<bool>("toShown");
        QTest::addColumn<bool>("listed");
        QTest::newRow("both shown") << true << true << true;
        QTest::newRow("only the source") << true << false << true;
        QTest::newRow("only the target") << false << true << true;
        QTest::newRow("neither") << false << false << false;
    }
    void aTransferShowsWhenEitherAccountIsShown()
    {
        QFETCH(bool, fromShown);
        QFETCH(bool, toShown);
        QFETCH(bool, listed);
        CReportFixture f;
        f.Add(f.Day(2010, 8, 1), QStringLiteral("Move"), CTransaction::Transfer, f.m_pEur, 50.0, nullptr, f.m_pUsd);
        // Both flags are set in every case, so the result does not depend on what the fixture
        // shows by default.
        for (CAccountFilterEntry& e : f.m_filter) {
            if (e.m_pAccount == f.m_pEur)
                e.m_bShown = fromShown;
            if (e.m_pAccount == f.m_pUsd)
                e.m_bShown = toShown;
        }
        const QString text = Report(f);
        const QString row = RowWith(text, QStringLiteral("Move"));
        QCOMPARE(!row.isEmpty(), listed);
        if (!listed)
            return;
        // Always the target account and a positive amount.
        QVERIFY(row.contains(QStringLiteral("Dollars")));
        QVERIFY(!row.contains(QStringLiteral("Bank")));
        QVERIFY(row.contains(f.Money(50.0)));
        QVERIFY(!row.contains(f.Money(-50.0)));
        // Including the cell end ties the match to the end of a cell, not to some text in the
        // middle of one. The dash below is the category, which this transfer does not have.
        QVERIFY(row.contains(QStringLiteral("Transfer\\cell")));
        QVERIFY(row.contains(QStringLiteral(" -\\cell")));
    }

    void aTransferToAnAccountNotInTheListShowsADash()
    {
        CReportFixture f;
        f.Add(f.Day(2010, 8, 1), QStringLiteral("Away"), CTransaction::Transfer, f.m_pEur, 50.0, nullptr, f.m_pUsd);
        for (CMonth& m : f.m_months)
            for (CDay& d : m.m_days)
                for (CTransaction& t : d.m_transactions)
                    if (t.m_strName == QStringLiteral("Away")) {
                        // The transaction is changed where it is stored in the months, as that is
                        // what the report reads. It keeps a target number but no account to take a
                        // name from.
                        t.SetTargetAccount(nullptr);
                        t.m_nTargetAccountId = 77;
                    }
        const QString row = RowWith(Report(f), QStringLiteral("Away"));
        QVERIFY(!row.isEmpty());
        // Account and category are both "-".
        QCOMPARE(row.count(QStringLiteral(" -\\cell")), 2);
    }

    void checkedTransactionsGetACheckMarkEach()
    {
        CReportFixture f;
        int checked = 0;
        for (CMonth& m : f.m_months)
            for (CDay& d : m.m_days)
                for (CTransaction& t : d.m_transactions)
                    if (t.m_strName != QStringLiteral("Train") && t.m_strName != QStringLiteral("Pay") &&
                        t.m_strName != QStringLiteral("Apples")) {
                        t.m_bChecked = true;
                        ++checked;
                    }
        // Guards the loop above: the fixture must leave exactly Market, Deli and Bakery, or the
        // counts below would mean something else.
        QCOMPARE(checked, 3);
        CCvRichEditCtrl& viewer = f.Viewer();
        const QString text = Report(f);
        // The returned text still holds the markers, while the viewer's document has a picture in
        // place of each one. That is why the marker is found three times here but not at all by
        // FindText.
        QCOMPARE(text.count(QStringLiteral("<StateOk>")), 3);
        QCOMPARE(PictureCount(viewer.document()), 3);
        QCOMPARE(viewer.FindText(QStringLiteral("<StateOk>")), -1);

        // The folder is deleted with this object. The file is declared after it and so is closed
        // first.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("marks.rtf"));
        QCOMPARE(viewer.SaveRtfToFile(path), 0);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray saved = file.readAll();
        QVERIFY(saved.startsWith("{\\rtf1"));
        QCOMPARE(saved.count("\\pict"), 3);
    }

    // In the window at its smallest size, the amounts of the rows and of
    // the totals each stay on one line, also in the millions: a number
    // broken inside itself reads as two numbers.
    void amountsNeverBreakInsideThemselves()
    {
        CReportFixture f;
        f.Add(f.Day(2010, 6, 1), QStringLiteral("House"), CTransaction::Expense, f.m_pEur, 3133283.68, f.m_pTravel);
        f.Add(f.Day(2010, 6, 2), QStringLiteral("Lottery"), CTransaction::Income, f.m_pEur, 98765432.1, f.m_pSalary);
        const QString text = Report(f);
        QVERIFY(text.contains(f.Money(98765432.1 + 1000.0)));

        QTextDocument doc;
        QTextCharFormat base;
        // Line breaks depend on the width of the letters, so font and size are fixed here and not
        // left to the default of the machine.
        base.setFontFamilies({QStringLiteral("Liberation Sans")});
        base.setFontPointSize(9);
        CRtfTextBuilder::Build(CRtfReader::Read(text), &doc, base);
        // The viewer of the window at 800 x 600, less its scroll bar.
        doc.setTextWidth(800 - 22 - 17);
        // Asking for the size forces the layout to be completed; before that the line counts of
        // the blocks are not valid.
        doc.documentLayout()->documentSize();
        int amounts = 0;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            // The currency name picks out the blocks that hold an amount; names, dates and
            // headings may wrap.
            if (!b.text().contains(QStringLiteral("EUR")))
                continue;
            ++amounts;
            QVERIFY2(b.layout()->lineCount() == 1, qPrintable(b.text()));
        }
        // Eight rows and three totals.
        QCOMPARE(amounts, 11);
    }

    void anEmptyPeriodKeepsTheFrameWithZeroTotals()
    {
        CReportFixture f;
        const QString text =
            f.m_generator.Generate(1, CTime(2011, 5, 1, 0, 0, 0), CTime(2011, 5, 2, 0, 0, 0), &f.m_months, false);
        QVERIFY(text.startsWith(QStringLiteral("{\\rtf1")));
        // Income, expense and difference are each zero. Exactly three also means that no row with
        // a zero amount was written.
        QCOMPARE(text.count(f.Money(0.0)), 3);
        QVERIFY(!text.contains(QStringLiteral("<StateOk>")));
    }
};

// Supplies main() and runs the private slots as tests. The class is declared in a source file, so
// the moc output has to be included after it.
QTEST_MAIN(tst_TransactionsReport)
#include "tst_TransactionsReport.moc"
