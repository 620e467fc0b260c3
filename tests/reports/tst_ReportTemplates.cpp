/*
 * Checks how the report generator reads template files, cuts sections out of them, fills tags and
 * writes the language-dependent parts of an RTF document. Most tests are table driven: a slot
 * ending in _data adds rows, and Qt Test runs the slot of the same name once per row, where QFETCH
 * reads the columns by name. Reading, cutting and escaping are static calls on plain strings,
 * while tags and the language header need a generator with its settings. The test of the shipped
 * templates chains these steps: read, replace the common tags, apply the language header, then
 * count the braces of the result.
 */
#include "core/CSettings.h"
#include "core/CUtilFuncs.h"
#include "reports/CReportGenerator.h"
#include "tests/reports/ReportFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Returns the path of the written file, or an empty string when it cannot be opened. ReadTemplate
// gives empty text for an empty path, so a failed write shows up as a mismatch in each row that
// expects text. The file lives only as long as the caller's directory object.
QString WriteFile(const QTemporaryDir& dir, const QByteArray& bytes)
{
    const QString path = dir.filePath(QStringLiteral("t.rtf"));
    QFile file(path);
    // Without QIODevice::Text the bytes reach the disk unchanged on any platform, which the rows
    // on line ends depend on.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    // The bytes may still sit in QFile's buffer here; its destructor closes the file on return and
    // so flushes them before the caller reads the path.
    file.write(bytes);
    return path;
}

// Opening braces minus closing ones, escaped braces and backslashes not
// counted; -1 when a group closes that never opened.
int BraceBalance(const QString& rtf)
{
    // Groups open at this point. "{a\}b}" goes 1, skips the escaped brace, and ends at 0; "{{}"
    // ends at 1; "}{" returns -1 at its first character, although its braces are equal in number.
    int depth = 0;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        if (rtf[i] == u'\\') {
            // Steps over the character after the backslash, so in "\\}" the second backslash is
            // used up and the brace still counts. For a control word such as \rtf1 only the "r" is
            // skipped, which changes nothing.
            ++i;
            continue;
        }
        if (rtf[i] == u'{')
            ++depth;
        else if (rtf[i] == u'}' && --depth < 0)
            return -1;
    }
    return depth;
}

} // namespace

// Template files, their sections, the tags every report fills and the
// language header.
class tst_ReportTemplates : public QObject
{
    Q_OBJECT

private slots:
    void readingTakesBytesAsCharactersAndEndsEveryLine_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // The expected text has "\n" alone after each line, whatever the file used, and one is
        // added when the last line lacks it.
        QTest::newRow("three lines") << QByteArray("a\nb\nc\n") << QStringLiteral("a\nb\nc\n");
        QTest::newRow("CR LF line ends") << QByteArray("a\r\nb\r\nc\r\n") << QStringLiteral("a\nb\nc\n");
        QTest::newRow("no end after the last line") << QByteArray("a\nb\nc") << QStringLiteral("a\nb\nc\n");
        QTest::newRow("an empty line") << QByteArray("a\n\nc\n") << QStringLiteral("a\n\nc\n");
        // Each byte becomes the character of the same number, as in Latin-1, so 0xE9 turns into
        // U+00E9.
        QTest::newRow("byte 0xE9") << QByteArray("caf\xE9\n") << QString::fromUtf8("caf\u00E9\n");
        // C3 A9 would be one letter if decoded as UTF-8. Here it must stay U+00C3 and U+00A9, so a
        // template saved as UTF-8 does not come back as the text its editor showed.
        QTest::newRow("UTF-8 bytes stay two characters")
            << QByteArray("\xC3\xA9\n") << QString(QChar(0xC3)) + QChar(0xA9) + QChar(u'\n');
        // A file without a line gets no line end either. QString compares null and empty as equal,
        // so this row does not tell the two apart.
        QTest::newRow("empty file") << QByteArray() << QString();
    }
    void readingTakesBytesAsCharactersAndEndsEveryLine()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QTemporaryDir dir;
        // The directory must outlive this call: QTemporaryDir deletes its files when it goes out
        // of scope.
        QCOMPARE(CReportGenerator::ReadTemplate(WriteFile(dir, bytes)), text);
    }

    void aTemplateThatCannotBeOpenedReadsEmpty()
    {
        QTemporaryDir dir;
        // Three ways to fail: a file that does not exist, a path that is a directory, and no path
        // at all. A caller sees the same empty text as for an empty file.
        QCOMPARE(CReportGenerator::ReadTemplate(dir.filePath(QStringLiteral("missing.rtf"))), QString());
        QCOMPARE(CReportGenerator::ReadTemplate(dir.path()), QString());
        QCOMPARE(CReportGenerator::ReadTemplate(QString()), QString());
    }

    void extractingASection_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("after");
        // In these rows "content" is the returned section and "after" is what the call leaves in
        // its text argument, which it edits in place when "remove" is set.
        QTest::newRow("kept") << "1<S>ab<E>2" << false << "ab" << "1<S>ab<E>2";
        QTest::newRow("removed") << "1<S>ab<E>2" << true << "ab" << "12";
        // Removal goes by value, not by position: once "ab" is the content, its copy between 2 and
        // 3 disappears as well. Short or common content can therefore take away text outside the
        // section.
        QTest::newRow("the same content elsewhere goes too") << "1<S>ab<E>2ab3" << true << "ab" << "123";
        // All start and end tags are removed, but only the first section's content: "x" goes,
        // while "z" of the second section stays without its tags.
        QTest::newRow("stray tags go too") << "<S>x<E>y<S>z<E>" << true << "x" << "yz";
        // The section runs from the first start tag to the first end tag, here "a<S>b", and the
        // inner start tag is dropped from the returned content, which leaves "ab".
        QTest::newRow("first start to first end") << "<S>a<S>b<E>c<E>" << false << "ab" << "<S>a<S>b<E>c<E>";
        QTest::newRow("missing start tag is empty") << "1ab<E>2" << false << "" << "1ab<E>2";
        QTest::newRow("missing end tag is empty") << "1<S>ab2" << false << "" << "1<S>ab2";
        QTest::newRow("end before start is empty") << "<E>1<S>" << false << "" << "<E>1<S>";
        // Empty content does not mean that the text is untouched: with "remove" set, the lone
        // start tag is still taken out.
        QTest::newRow("missing end, removed: only the tag goes") << "1<S>ab2" << true << "" << "1ab2";
    }
    void extractingASection()
    {
        QFETCH(QString, text);
        QFETCH(bool, remove);
        QFETCH(QString, content);
        QFETCH(QString, after);
        // This call has to come before the comparison of the text, since it may change it. The
        // rows that keep the section also prove that the text stays as it was.
        QCOMPARE(CReportGenerator::ExtractSection(text, QStringLiteral("<S>"), QStringLiteral("<E>"), remove), content);
        QCOMPARE(text, after);
    }

    void cuttingABlockInPlace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("after");
        QTest::newRow("block") << "head<S>row<E>tail" << "head" << "row" << "tail";
        // Inner tags survive in the block, so a nested section can be cut from it in a second
        // step.
        QTest::newRow("nested section stays in the block")
            << "h<S>r<T>t</T><E>z" << "h" << "r<T>t</T>" << "z";
        // If either tag is missing, the whole text lands in "before" and the other two parts are
        // empty, so "before" plus "after" still gives the full text, with a lone tag left in it.
        QTest::newRow("no start tag: no block") << "head row<E>tail" << "head row<E>tail" << "" << "";
        QTest::newRow("no end tag: no block") << "head<S>row" << "head<S>row" << "" << "";
    }
    void cuttingABlockInPlace()
    {
        QFETCH(QString, text);
        QFETCH(QString, before);
        QFETCH(QString, block);
        QFETCH(QString, after);
        const CSectionCut cut = CReportGenerator::CutSection(text, QStringLiteral("<S>"), QStringLiteral("<E>"));
        QCOMPARE(cut.before, before);
        QCOMPARE(cut.block, block);
        QCOMPARE(cut.after, after);
        // With every row filtered out nothing of the block or its tags is left.
        if (!block.isEmpty())
            QVERIFY(!(cut.before + cut.after).contains(QStringLiteral("<S>")));
    }

    void headerAndFooterLeaveTheTextAlone()
    {
        // The header opens a group that only the footer closes. Neither piece is valid RTF alone;
        // they balance when joined around a body.
        const QString text = QStringLiteral("<Header>{\\rtf1 top</Header>body<Footer>}</Footer>");
        QCOMPARE(CReportGenerator::GetHeader(text), QStringLiteral("{\\rtf1 top"));
        QCOMPARE(CReportGenerator::GetFooter(text), QStringLiteral("}"));
        QCOMPARE(text, QStringLiteral("<Header>{\\rtf1 top</Header>body<Footer>}</Footer>"));
    }

    void languageHeader_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QString euro = QString(QChar(0x20AC));
        const QString er = QString(QChar(0x0440));
        QTest::newRow("ru header") << "ru" << "<Lang-Header>"
                                   << "{\\rtf1\\fbidis\\ansi\\ansicpg1251\\deff0\\deflang1049";
        QTest::newRow("de header") << "de" << "<Lang-Header>"
                                   << "{\\rtf1\\fbidis\\ansi\\ansicpg1252\\deff0\\deflang1031";
        QTest::newRow("es header") << "es" << "<Lang-Header>"
                                   << "{\\rtf1\\fbidis\\ansi\\ansicpg1252\\deff0\\deflang3082";
        QTest::newRow("pt-br header") << "pt-br" << "<Lang-Header>"
                                      << "{\\rtf1\\fbidis\\ansi\\ansicpg1252\\deff0\\deflang1046";
        // English, a language without a header of its own and an empty code share one header, so
        // an unknown language falls back to the English one.
        for (const char* code : {"en", "fr", ""})
            QTest::newRow(qPrintable(QStringLiteral("header of '%1'").arg(QLatin1String(code))))
                << code << "<Lang-Header>" << "{\\rtf1\\fbidis\\ansi\\ansicpg1252\\deff0\\deflang1033";
        QTest::newRow("ru fonts") << "ru" << "<Lang-Fonts>"
                                  << "{\\f0\\fnil\\fcharset204 Liberation Sans;}{\\f1\\fnil\\fcharset177 Liberation "
                                     "Sans;}{\\f2\\fswiss\\fcharset204{\\*\\fname Liberation Sans;}Liberation Sans;}";
        QTest::newRow("en fonts") << "en" << "<Lang-Fonts>"
                                  << "{\\f0\\fswiss\\fprq2\\fcharset0 Liberation Sans;}{\\f1\\fswiss\\fprq2\\fcharset177 "
                                     "Liberation Sans;}{\\f2\\fswiss\\fprq2\\fcharset0 Liberation Sans;}";
        // The byte for the euro follows the code page in the header: 0x88 in 1251 for Russian,
        // 0x80 in 1252 for the others. The same byte under the wrong code page would show another
        // character.
        QTest::newRow("euro in ru") << "ru" << "1 " + euro << "1 \\f0\\'88";
        QTest::newRow("euro in de") << "de" << "1 " + euro << "1 \\f0\\'80";
        QTest::newRow("euro in en") << "en" << euro << "\\f0\\'80";
        QTest::newRow("er stays in ru") << "ru" << er << er;
        QTest::newRow("er escaped in en") << "en" << er << "\\f0\\u1088?";
        QTest::newRow("u escaped in de") << "de" << QString(QChar(0x0443)) << "\\f0\\u1091?";
        QTest::newRow("be escaped in es") << "es" << QString(QChar(0x0431)) << "\\f0\\u1073?";
        // 1251 has no pound sign, so Russian uses the Unicode escape (0xA3 is 163), while 1252 can
        // name the byte itself in the next row.
        QTest::newRow("pound in ru") << "ru" << QString(QChar(0x00A3)) << "\\f0\\u163?";
        QTest::newRow("pound in en") << "en" << QString(QChar(0x00A3)) << "\\f0\\'a3";
        QTest::newRow("florin in de") << "de" << QString(QChar(0x0192)) << "\\f0\\'83";
        QTest::newRow("dong") << "en" << QString(QChar(0x20AB)) << "\\f2\\u8363?";
        QTest::newRow("sheqel in ru") << "ru" << QString(QChar(0x20AA)) << "\\lang1037\\f1\\rtlch\\'a4\\ltrch\\lang0149 ";
        // The sheqel is written as a byte of font f1, which the font tables above declare with
        // charset 177, between a switch to right-to-left and one back. The final space ends the
        // control word, so that digits after the sign are not read as part of its number.
        QTest::newRow("sheqel in de") << "de" << QString(QChar(0x20AA)) << "\\lang1037\\f1\\rtlch\\'a4\\ltrch\\lang1031 ";
        QTest::newRow("sheqel in pt-br")
            << "pt-br" << QString(QChar(0x20AA)) << "\\lang1037\\f1\\rtlch\\'a4\\ltrch\\lang1046 ";
        QTest::newRow("sheqel in es") << "es" << QString(QChar(0x20AA)) << "\\lang1037\\f1\\rtlch\\'a4\\ltrch\\lang1033 ";
        // Each sign gets its own font switch, even two in a row, and the text around it keeps its
        // spaces.
        QTest::newRow("signs amid text and side by side")
            << "de" << "a " + euro + " b " + euro + euro + " \u00E4 c"
            << "a \\f0\\'80 b \\f0\\'80\\f0\\'80 \u00E4 c";
        QTest::newRow("other letters stay") << "en" << QString::fromUtf8("M\u00E4rz \u00E9") << QString::fromUtf8("M\u00E4rz \u00E9");
    }
    void languageHeader()
    {
        QFETCH(QString, language);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // Declared before the generator, which keeps a bare pointer to it, so the settings are
        // destroyed after the generator.
        CSettings settings;
        settings.language = language;
        // The expected font tables name this face, so changing it here means changing the two font
        // rows as well.
        SetFaceName(settings.font, QStringLiteral("Liberation Sans"));
        CUtilFuncs util(&g_language);
        CReportGenerator generator(&g_language, &util);
        generator.m_pSettings = &settings;
        QCOMPARE(generator.ApplyLanguageHeader(text), expected);
    }

    void valuesAreEscapedForRtf_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("plain") << "Food" << "Food";
        // The three characters with a meaning in RTF each get a backslash; without it a value
        // could close a group or start a control word.
        QTest::newRow("braces and backslash") << "a}{\\b x" << "a\\}\\{\\\\b x";
        // Only the opening bracket is replaced, by its code 0x3c. That is enough to stop a search
        // for the tag from matching, and a reader still shows "<".
        QTest::newRow("a tag") << "<GrandTotal>" << "\\'3cGrandTotal>";
        // Characters beyond ASCII are not this step's concern; ApplyLanguageHeader is what turns a
        // euro sign into an escape.
        QTest::newRow("non-ASCII stays") << QString::fromUtf8("Caf\u00E9 \u20AC") << QString::fromUtf8("Caf\u00E9 \u20AC");
    }
    void valuesAreEscapedForRtf()
    {
        QFETCH(QString, value);
        QFETCH(QString, escaped);
        QCOMPARE(CReportGenerator::EscapeValue(value), escaped);
    }

    void commonTagsTakeTheirTextsAndValues()
    {
        CReportFixture f;
        // The period has to be set first, as the start and finish tags take their dates from it.
        f.m_generator.SetPeriod(CTime(2010, 3, 1, 0, 0, 0), CTime(2010, 3, 31, 0, 0, 0));
        const QString text = f.m_generator.ReplaceCommonTags(QStringLiteral(
            "<ProjectName>|<Text-Spending-By-Category>|<Text-Month/Year>|<Text-Income/Expense>|<Text-Actual%>|"
            "<StartDate>|<FinishDate>|<Today>"));
        const QStringList parts = text.split(u'|');
        // QCOMPARE leaves the test when it fails, so the indexing below cannot run past the end of
        // the list.
        QCOMPARE(parts.size(), 8);
        QCOMPARE(parts[0], QStringLiteral("Household"));
        QCOMPARE(parts[1], QStringLiteral("Spending by Category"));
        QCOMPARE(parts[2], QStringLiteral("Month/Year"));
        QCOMPARE(parts[3], QStringLiteral("Income/Expense"));
        QCOMPARE(parts[4], QStringLiteral("Actual %"));
        // Looks for parts of the dates only, so the order of day, month and year does not matter.
        QVERIFY2(parts[5].contains(QStringLiteral("2010")) && parts[5].contains(QStringLiteral("1")), qPrintable(parts[5]));
        QVERIFY2(parts[6].contains(QStringLiteral("31")), qPrintable(parts[6]));
        // Today's date changes from run to run, so it is enough that something replaced the tag.
        QVERIFY(!parts[7].isEmpty() && !parts[7].contains(u'<'));
    }

    // A project named like a tag keeps its name: the value is escaped, so the
    // later "<Today>" replacement no longer finds it.
    void aProjectNamedLikeATagKeepsItsName()
    {
        CReportFixture f;
        f.m_pProject->m_strName = QStringLiteral("<Today>");
        QCOMPARE(f.m_generator.ReplaceCommonTags(QStringLiteral("<ProjectName>")), QStringLiteral("\\'3cToday>"));
    }

    void shippedTemplatesHoldTheirTags_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("tags");
        const QStringList common = {"<Lang-Header>", "<Lang-Fonts>"};
        // Tags of the transaction lists nested in category rows, shared by the spending, income
        // versus spending and budget templates.
        const QStringList transactions = {"<StartShowTransactions>", "<EndShowTransactions>", "<TransactionDate>",
                                          "<TransactionName>", "<TransactionAmount>", "<StartTransactionsHeader>",
                                          "<EndTransactionsHeader>"};
        // The dot and space after "<CategoryNumber>" belong to the searched text: a template that
        // holds the tag without them fails here.
        QTest::newRow("spending by category")
            << "sbc-default.rtf"
            << common + transactions +
                   QStringList{"<StartExpenseCategories>", "<EndExpenseCategories>", "<CategoryName>",
                               "<CategoryAmount>", "<CategoryColor>", "<CategoryNumber>. ", "<GrandTotal>",
                               "<CategoryBarChart>"};
        QTest::newRow("transactions")
            << "trs-default.rtf"
            << common + QStringList{"<StartTransactions>", "<EndTransactions>", "<TrsState>", "<TrsShortDate>",
                                    "<TrsName>", "<TrsType>", "<TrsAccount>", "<TrsCategory>",
                                    "<TrsAmountBaseCurrency>", "<TotalIncome>", "<TotalExpense>", "<GrandTotal>"};
        QTest::newRow("income versus spending")
            << "ivs-default.rtf"
            << common + transactions +
                   QStringList{"<StartIncomeCategories>", "<EndIncomeCategories>", "<StartExpenseCategories>",
                               "<EndExpenseCategories>", "<CategoryName>", "<CategoryAmount>",
                               "<TotalIncomeAmount>", "<TotalExpenseAmount>", "<GrandTotal>", "<CategoryBarChart>",
                               "<IncomeColor>", "<ExpenseColor>"};
        QTest::newRow("summary")
            << "sr-default.rtf"
            << common + QStringList{"<StartMonths>", "<EndMonths>", "<MonthName>", "<MonthIncome>", "<MonthExpense>",
                                    "<MonthDifference>", "<MonthTotal>", "<MonthColor>", "<MonthNumber>",
                                    "<TotalMonthIncome>", "<TotalMonthExpense>", "<TotalMonthDifference>",
                                    "<TotalMonthTotal>", "<StartAccounts>", "<EndAccounts>", "<AccountName>",
                                    "<AccountStartup>", "<AccountTotal>", "<AccountDifference>", "<TotalStartup>",
                                    "<TotalFinish>", "<GrandTotal>", "<SummaryBarChart>"};
        QTest::newRow("accounts")
            << "acc-default.rtf"
            << common + QStringList{"<StartAccounts>", "<EndAccounts>", "<AccountBarChart>", "<AccountName>",
                                    "<AccountStartup>", "<AccountCurrencyName>", "<AccountType>", "<StartMonths>",
                                    "<EndMonths>", "<MonthName>", "<MonthIncome>", "<MonthExpense>",
                                    "<MonthDifference>", "<MonthColor>", "<MonthNumber>", "<MonthTotal>"};
        QTest::newRow("budget")
            << "budget.rtf"
            << common + transactions +
                   QStringList{"<Header>", "</Header>", "<Footer>", "</Footer>", "<StartExpenseCategories>",
                               "<EndExpenseCategories>", "<StartIncomeCategories>", "<EndIncomeCategories>",
                               "<IncomeTableHeader>", "</IncomeTableHeader>", "<ExpenseTableHeader>",
                               "</ExpenseTableHeader>", "<IncomeTotals>", "</IncomeTotals>", "<ExpenseTotals>",
                               "</ExpenseTotals>", "<CategoryName>", "<CategoryAmount>", "<CategoryBudgetAmount>",
                               "<ActualPercent>", "<CategoryAmountBudget>", "<CategoryNumber>. ", "<TotalActual>",
                               "<TotalPlan>", "<TotalPercent>", "<TotalDifference>"};
        QTest::newRow("please wait") << "plswait.rtf" << common + QStringList{"<Text-Please-Wait>"};
    }
    void shippedTemplatesHoldTheirTags()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, tags);
        CReportFixture f;
        const QString path = f.m_generator.GetTemplatePath(file);
        QVERIFY2(path.endsWith(QStringLiteral("/Resources/Templates/") + file), qPrintable(path));
        QFile raw(path);
        QVERIFY2(raw.open(QIODevice::ReadOnly), qPrintable(path));
        const QByteArray bytes = raw.readAll();
        // The cast matters where char is signed: 0xE9 would be negative there and pass the
        // comparison. ReadTemplate makes one character of each byte, so a raw byte would not
        // follow the code page of the language.
        for (char c : bytes)
            QVERIFY2(uchar(c) < 0x80, "fixed text beyond ASCII must be written as an RTF escape");

        const QString text = CReportGenerator::ReadTemplate(path);
        // The language header brings the opening "{\rtf1", so it must come first, either directly
        // or inside the section that GetHeader returns.
        QVERIFY(text.startsWith(QStringLiteral("<Lang-Header>")) || text.startsWith(QStringLiteral("<Header><Lang-Header>")));
        for (const QString& tag : tags)
            QVERIFY2(text.contains(tag), qPrintable(file + QStringLiteral(" lacks ") + tag));

        // The document closes every group it opens once the tags are filled.
        QString filled = f.m_generator.ApplyLanguageHeader(f.m_generator.ReplaceCommonTags(text));
        // For the budget only the two outer pieces are joined and counted, so its table sections
        // take no part in the two checks below.
        if (file == QLatin1String("budget.rtf"))
            filled = CReportGenerator::GetHeader(filled) + CReportGenerator::GetFooter(filled);
        QCOMPARE(BraceBalance(filled), 0);
        // A leftover here is a text tag that ReplaceCommonTags does not know, for example a
        // misspelt one, which would otherwise be printed in the report.
        QVERIFY(!filled.contains(QStringLiteral("<Text-")));
    }

    // The accounts report writes no month totals, and the budget report
    // places nothing at a row's colour tag, so their templates hold neither;
    // the budget's income rows take no transactions.
    void templatesLeaveOutWhatTheirReportDoesNotFill()
    {
        CReportFixture f;
        const QString accounts = CReportGenerator::ReadTemplate(f.m_generator.GetTemplatePath("acc-default.rtf"));
        // The tag is cut short on purpose of the search: it matches every tag that begins this
        // way, such as "<TotalMonthIncome>" and "<TotalMonthTotal>".
        QVERIFY(!accounts.contains(QStringLiteral("<TotalMonth")));
        QString budget = CReportGenerator::ReadTemplate(f.m_generator.GetTemplatePath("budget.rtf"));
        QVERIFY(!budget.contains(QStringLiteral("<CategoryColor")));
        const QString income = CReportGenerator::ExtractSection(budget, QStringLiteral("<StartIncomeCategories>"),
                                                                QStringLiteral("<EndIncomeCategories>"), false);
        // ExtractSection returns empty text when a tag is missing, and the next check would then
        // pass without having looked at any row.
        QVERIFY(!income.isEmpty());
        // Without brackets and prefix this matches the start tag and the end tag of the
        // transaction list alike.
        QVERIFY(!income.contains(QStringLiteral("ShowTransactions")));
    }
};

// Supplies main() and runs the private slots. The include after it is needed because a class with
// Q_OBJECT is defined in this source file, so its moc code must be compiled here.
QTEST_MAIN(tst_ReportTemplates)
#include "tst_ReportTemplates.moc"
