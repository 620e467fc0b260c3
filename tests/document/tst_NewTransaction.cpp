// The New Transaction command: the transaction built from the sheet's
// values, the repeat rules that place a series on the days of the project,
// one undo record per command, reminders, the refusal of an account text that
// names no account, and a series the database refuses half way.

#include "DocumentTestTools.h"

#include "core/CNumberText.h"
#include "document/CommandIds.h"
#include "model/CProject.h"

using namespace DocumentTest;

namespace {

// Answers the new-transaction sheet with the values a test sets. Like the
// real sheet it asks the document's acceptance when OK is pressed; a refused
// OK leaves the sheet open, and the user then cancels it.
class CScriptedSheet : public CDialogFactory
{
public:
    // The request is noted down before the answer is decided, so a cancelled run leaves it
    // readable too. A refused OK comes back as a cancel.
    CNewTransactionResult RunNewTransaction(const CNewTransactionRequest& request) override
    {
        ++nRuns;
        strTitle = request.strTitle;
        start = request.start;
        endBy = request.endBy;
        bMultiCurrency = request.bMultiCurrency;
        // A copy is handed out, so turning a refused OK into a cancel does not change the answer
        // prepared for the next run.
        CNewTransactionResult result = answer;
        // The acceptance is asked for an OK alone, and only when the request carries the callback.
        if (result.nModalResult == IDOK && bAskAcceptance && request.acceptValues) {
            bAccepted = request.acceptValues(result);
            if (!bAccepted)
                result.nModalResult = IDCANCEL;
        }
        return result;
    }

    // To be set before the command runs; init() fills it with the plain single expense of
    // Sheet(0).
    CNewTransactionResult answer;
    // When false the sheet closes with its OK without asking, so the document's own check after
    // the sheet is what gets tested.
    bool bAskAcceptance = true;
    // Written only when the acceptance is asked, so false can also mean that nobody asked.
    bool bAccepted = false;
    int nRuns = 0;
    QString strTitle;
    CTime start;
    CTime endBy;
    bool bMultiCurrency = false;
};

// A record made the way the category picker of the page makes one.
CUndoRecord PageRecord(const QString& tag)
{
    // The tag ends up in both texts, so a test can tell the records apart in the undo list: the
    // tag "old" gives "dc old;" and "cc old;".
    CUndoRecord record;
    record.m_strUndo = QStringLiteral("dc %1;").arg(tag);
    record.m_strRedo = QStringLiteral("cc %1;").arg(tag);
    return record;
}

// Midnight of a date packed as year, month, day: 20241115 / 10000 is 2024, 202411 % 100 is 11 and
// 20241115 % 100 is 15.
CTime Day(int packed)
{
    return CTime(packed / 10000, packed / 100 % 100, packed % 100, 0, 0, 0);
}

// The (packed date, transaction) of every transaction of that name in the
// days, in calendar order.
QList<std::pair<int, CTransaction*>> Occurrences(CTovrinDoc& doc, const QString& name)
{
    // The pointers lead into the days' own transactions, so they must be fetched anew after an
    // undo or any other edit that removes lines. Names are matched exactly, case and blanks
    // included.
    QList<std::pair<int, CTransaction*>> found;
    for (CMonth& month : *doc.m_pMonths)
        for (CDay& day : month.m_days)
            for (CTransaction& t : day.m_transactions)
                if (t.m_strName == name)
                    found.append({day.GetDate().GetPacked(), &t});
    return found;
}

// A day holding two lines of that name is listed twice, so a doubled occurrence shows up in a
// comparison.
QList<int> Dates(CTovrinDoc& doc, const QString& name)
{
    QList<int> dates;
    for (const auto& [packed, pTransaction] : Occurrences(doc, name))
        dates << packed;
    return dates;
}

// Reads every row of the table whatever its name. Compared with the same list as Dates(), it
// therefore also catches a row that has no counterpart in the days.
QList<int> StoredDates(CTovrinDoc& doc)
{
    QList<int> dates;
    for (const QString& date : Column(doc, "select startDate from transactions order by startDate, id"))
        dates << date.toInt();
    return dates;
}

} // namespace

// Each test gets a fresh environment, document and scripted sheet from init(). A test puts its
// values into the sheet's answer, runs the command and then compares three places that must agree:
// the days in memory, the rows of the database and the undo list.
class tst_NewTransaction : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void repeatRulesPlaceTheSeries_data();
    void repeatRulesPlaceTheSeries();
    void theTransactionIsBuiltFromTheSheetsValues_data();
    void theTransactionIsBuiltFromTheSheetsValues();
    void anAmountThatIsNoNumberMakesNoTransaction_data();
    void anAmountThatIsNoNumberMakesNoTransaction();
    void accountsShownWithTheirCurrencyAreFound();
    void theSheetIsAskedForTheShownDayAndThePeriodsEnd();
    void anAccountTextThatNamesNoAccountIsRefused_data();
    void anAccountTextThatNamesNoAccountIsRefused();
    void anOkWithAnUnknownAccountCreatesNothing();
    void okTakesThePageRecordsOldestFirst();
    void cancelDropsThePageRecordsAndCreatesNothing();
    void theMenuKeyAndDayCellCommandsOpenTheSheet_data();
    void theMenuKeyAndDayCellCommandsOpenTheSheet();
    void remindMeStampsEveryOccurrence();
    void aSeriesTheDatabaseRefusesIsNotWrittenAtAll();

private:
    // The starting values for a test; the kind is 0 for a single transaction, 1 daily, 2 weekly, 3
    // monthly by day and 4 monthly by weekday.
    CNewTransactionResult Sheet(int kind) const;
    std::unique_ptr<CEnvironment> m_pEnv;
    // Built on the settings inside m_pEnv, so it has to be destroyed before the environment.
    std::unique_ptr<CTestDoc> m_pDoc;
    std::unique_ptr<CScriptedSheet> m_pSheet;
    // The names of the first and the last account of the working database, read in init() so that
    // no test depends on how they are spelled.
    QString m_strCash;
    QString m_strBank;
};

// The order matters: the settings exist before the document that is built on them, and the account
// names can be read only after the database has been created.
void tst_NewTransaction::init()
{
    m_pEnv = std::make_unique<CEnvironment>();
    // Monday to Friday are working days.
    CSettings& s = m_pEnv->settings;
    // The days are numbered from Sunday, so 1 and 7 are the weekend. The working day rows of the
    // repeat rules count on this.
    s.workDay1 = s.workDay7 = false;
    s.workDay2 = s.workDay3 = s.workDay4 = s.workDay5 = s.workDay6 = true;
    m_pDoc = std::make_unique<CTestDoc>(m_pEnv->settings);
    m_pDoc->CreateWorkingDatabase();
    m_pDoc->RebuildAccountFilter();
    // Whatever creating the database recorded or saved is dropped here, so the tests can compare
    // the undo list and the saves with exact counts.
    m_pDoc->m_undoList.clear();
    m_pDoc->savedPaths.clear();
    m_strCash = m_pDoc->m_accounts.front().m_strName;
    m_strBank = m_pDoc->m_accounts.back().m_strName;
    m_pSheet = std::make_unique<CScriptedSheet>();
    m_pSheet->answer = Sheet(0);
    // From here on a command that asks for the new-transaction sheet gets the scripted one.
    CDialogFactory::Register(m_pSheet.get());
}

// The document goes first because it was built on the environment's settings.
void tst_NewTransaction::cleanup()
{
    m_pDoc.reset();
    m_pEnv.reset();
    m_pSheet.reset();
}

// An expense of 10 from the first account at 10:30, category 26.
CNewTransactionResult tst_NewTransaction::Sheet(int kind) const
{
    // Start and End By are left unset. A single transaction lands on the shown day all the same,
    // while a test of a series sets the start itself.
    CNewTransactionResult values;
    values.nModalResult = IDOK;
    values.strName = QStringLiteral("Rent");
    values.strAmount = QStringLiteral("10");
    values.nType = CTransaction::Expense;
    values.strAccount = m_strCash;
    values.nCategoryId = 26;
    values.nHour = 10;
    values.nMinute = 30;
    values.nKind = kind;
    // Each kind of repeat has an interval of its own; all are 1, so a test changes only the one
    // its kind reads.
    values.nDailyInterval = values.nWeeklyInterval = 1;
    values.nMonthlyByDayInterval = values.nMonthlyByWeekdayInterval = 1;
    values.nOrdinal = 1;
    values.strWeekday = QStringLiteral("Sunday");
    values.strDayNumber = QStringLiteral("1");
    return values;
}

void tst_NewTransaction::repeatRulesPlaceTheSeries_data()
{
    // The project runs from 1 November 2024 to 31 December 2025; the shown
    // day is 15 November 2024, a Friday. endBy 0: the period's end; count
    // "": End By.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("endBy");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QList<int>>("dates");

    // Daily: option 0 every day, 1 working days.
    QTest::newRow("every 2nd working day from a Friday")
        << 1 << 2 << 1 << "" << 20241115 << 0 << "6"
        << QList<int>{20241115, 20241119, 20241121, 20241125, 20241127, 20241129};
    // The End By day itself belongs to the series: 28 November plus three times 3 days is 7
    // December, which is kept.
    QTest::newRow("every 3rd day ends on the End By day")
        << 1 << 3 << 0 << "" << 20241128 << 20241207 << "" << QList<int>{20241128, 20241201, 20241204, 20241207};
    // The count ends this series long before the period does: the third day, 1 January 2025, is
    // the last.
    QTest::newRow("End After 3 with a daily rule, over the year's end")
        << 1 << 1 << 0 << "" << 20241230 << 0 << "3" << QList<int>{20241230, 20241231, 20250101};
    // End After is chosen here, but a count of 0 sets no limit, so the End By day of 20 November
    // ends the series after three days.
    QTest::newRow("End After 0 is End By")
        << 1 << 1 << 0 << "" << 20241118 << 20241120 << "0" << QList<int>{20241118, 20241119, 20241120};
    // Of "00027" only "0002" is read, which makes two occurrences and not 27.
    QTest::newRow("a count is read from its first four characters")
        << 1 << 1 << 0 << "" << 20241118 << 0 << "00027" << QList<int>{20241118, 20241119};
    // 1 February 2026 lies after the project's last day, so there is no day to put a line on.
    QTest::newRow("a start outside the period creates nothing")
        << 1 << 1 << 0 << "" << 20260201 << 0 << "" << QList<int>{};

    // Weekly: option = the checked weekdays as bits, Sunday = bit 0.
    QTest::newRow("every other Sunday from a Sunday")
        << 2 << 2 << 0x01 << "" << 20241117 << 0 << "3" << QList<int>{20241117, 20241201, 20241215};
    // Weeks begin on Sunday. Monday 18 November belongs to the week of the 17th, whose Sunday has
    // passed; the week of the 24th is skipped, so the first hit is 1 December.
    QTest::newRow("every other Sunday from a Monday starts 13 days later")
        << 2 << 2 << 0x01 << "" << 20241118 << 0 << "2" << QList<int>{20241201, 20241215};
    // With no weekday checked the count of 15 can never be reached, so the search has to stop at
    // the end of the range instead.
    QTest::newRow("no weekday with End After 15 creates nothing and ends")
        << 2 << 1 << 0x00 << "" << 20241115 << 0 << "15" << QList<int>{};
    // 0x40 is bit 6, Saturday. The range is empty from the outset, and the interval of 8 weeks
    // must not carry the search past that.
    QTest::newRow("an End By before the start makes nothing, weekly")
        << 2 << 8 << 0x40 << "" << 20250901 << 20241201 << "" << QList<int>{};
    // 0x14 is 4 + 16, bits 2 and 4, which are Tuesday and Thursday. Thursday 28 November is the
    // End By day and still counts.
    QTest::newRow("Tuesday and Thursday every week up to End By")
        << 2 << 1 << 0x14 << "" << 20241118 << 20241128 << "" << QList<int>{20241119, 20241121, 20241126, 20241128};

    // Monthly by day: detail = the day number text.
    QTest::newRow("the 31st through February")
        << 3 << 1 << 0 << "31" << 20250115 << 0 << "4" << QList<int>{20250131, 20250228, 20250331, 20250430};
    // 10 January is already past on the 20th, yet the months are counted from January: the next
    // hit is 10 March, two months on, and not 10 February.
    QTest::newRow("the 10th every 2nd month from the 20th")
        << 3 << 2 << 0 << "10" << 20250120 << 0 << "3" << QList<int>{20250310, 20250510, 20250710};
    // The sign is dropped, so "-5" gives the 5th of each month.
    QTest::newRow("a negative day number counts as its value")
        << 3 << 1 << 0 << "-5" << 20241101 << 0 << "2" << QList<int>{20241105, 20241205};
    QTest::newRow("an End By before the start makes nothing, monthly")
        << 3 << 6 << 0 << "1" << 20250101 << 20241201 << "" << QList<int>{};

    // Monthly by weekday: option = the ordinal, detail = the weekday text.
    QTest::newRow("2nd Monday counted from the start day on the 10th")
        << 4 << 1 << 2 << "Monday" << 20250510 << 0 << "3" << QList<int>{20250519, 20250609, 20250714};
    // The last Friday of September 2025 is the 26th, before the start on the 30th, so the series
    // begins with October's.
    QTest::newRow("Last Friday from the 30th, after the month's last Friday")
        << 4 << 1 << 5 << "Friday" << 20250930 << 0 << "3" << QList<int>{20251031, 20251128, 20251226};
    // The two months are counted from November, so December and February are passed over.
    QTest::newRow("Last Friday every 2nd month")
        << 4 << 2 << 5 << "Friday" << 20241101 << 0 << "3" << QList<int>{20241129, 20250131, 20250328};
    // November 2025 has four Fridays, the last on the 28th. Ordinal 5 means the last one and not a
    // fifth, so the month is not skipped.
    QTest::newRow("Last with End By after a four-Friday month's last Friday")
        << 4 << 1 << 5 << "Friday" << 20251001 << 20251129 << "" << QList<int>{20251031, 20251128};
    QTest::newRow("Last Friday with End By on that Friday")
        << 4 << 1 << 5 << "Friday" << 20251101 << 20251128 << "" << QList<int>{20251128};
    // The period ends on 31 December 2025, after that month's last Friday, so the 26th must still
    // be placed.
    QTest::newRow("Last Friday up to the period's end keeps its last month")
        << 4 << 1 << 5 << "Friday" << 20251101 << 0 << "" << QList<int>{20251128, 20251226};
    // The last Friday of the month is 28 November, one day too late. The rule must not fall back
    // to the 21st, the last Friday within the range.
    QTest::newRow("Last Friday with End By the day before it makes nothing")
        << 4 << 1 << 5 << "Friday" << 20251101 << 20251127 << "" << QList<int>{};
    // The text falls back to Sunday: 3 November and 1 December 2024 are the first Sundays of their
    // months.
    QTest::newRow("a weekday text that names no weekday is Sunday")
        << 4 << 1 << 1 << "Someday" << 20241101 << 0 << "2" << QList<int>{20241103, 20241201};
}

// Puts a row into the fields its kind reads, runs the command, and checks the balances, the days,
// the rows, the save, the message and the undo against the expected dates. A row without dates
// stands for a refused sheet.
void tst_NewTransaction::repeatRulesPlaceTheSeries()
{
    QFETCH(int, kind);
    QFETCH(int, interval);
    QFETCH(int, option);
    QFETCH(QString, detail);
    QFETCH(int, start);
    QFETCH(int, endBy);
    QFETCH(QString, count);
    QFETCH(QList<int>, dates);

    CNewTransactionResult values = Sheet(kind);
    values.start = Day(start);
    values.endBy = endBy ? Day(endBy) : m_pDoc->m_pProject->m_finish;
    // Choice 0 is End By and 1 is End After; an empty count text in the row selects End By.
    values.nEndChoice = count.isEmpty() ? 0 : 1;
    values.strCount = count;
    switch (kind) {
    case 1:
        values.nDailyInterval = interval;
        values.nDayOrWorkday = option;
        break;
    case 2:
        values.nWeeklyInterval = interval;
        // Unpacks the bits into the seven check boxes: 0x14 sets boxes 2 and 4 and clears the
        // rest.
        for (int day = 0; day < 7; ++day)
            values.weekdays[size_t(day)] = (option >> day) & 1;
        break;
    case 3:
        values.nMonthlyByDayInterval = interval;
        values.strDayNumber = detail;
        break;
    case 4:
        values.nMonthlyByWeekdayInterval = interval;
        values.nOrdinal = option;
        values.strWeekday = detail;
        break;
    }
    m_pSheet->answer = values;
    CTestDoc& doc = *m_pDoc;
    doc.OnNewTransaction();

    // The balances the series left, from its first occurrence to the
    // period's end, are those of the whole period calculated anew.
    const auto balances = [&doc] {
        // Three figures for each day and then one for each account, in a fixed order, so that two
        // lists taken at different times can be compared position by position.
        QList<double> figures;
        for (const CMonth& month : *doc.m_pMonths)
            for (const CDay& day : month.m_days) {
                figures << day.m_dOpeningBalance << day.m_dChange << day.m_dClosingBalance;
                for (const CAccount& account : doc.m_accounts)
                    figures << account.GetBalanceOn(day.GetDate());
            }
        return figures;
    };
    // Must be taken before RecalculateAfterChange(), which would replace the figures the command
    // itself left.
    const QList<double> afterTheSeries = balances();
    doc.RecalculateAfterChange();
    QCOMPARE(afterTheSeries, balances());

    QCOMPARE(Dates(doc, QStringLiteral("Rent")), dates);
    QCOMPARE(StoredDates(doc), dates);
    // No database transaction may stay open, whether the series was written or refused.
    QVERIFY(InAutocommit(doc));
    // A series that would place nothing keeps the sheet open and says so.
    QCOMPARE(m_pSheet->bAccepted, !dates.isEmpty());
    QCOMPARE(doc.savedPaths, dates.isEmpty() ? QStringList() : QStringList{QString()});
    QStringList messages;
    for (const auto& shown : m_pEnv->messages.shown)
        messages << shown.text;
    QCOMPARE(messages, dates.isEmpty() ? QStringList{"This repeat rule places no transaction between the Start date "
                                                     "and the end of the series. Please change the rule or its range."}
                                       : QStringList());
    QCOMPARE(doc.m_bModalOpen, quint8(0));

    // The first occurrence is the parent of the whole series.
    const auto occurrences = Occurrences(doc, QStringLiteral("Rent"));
    // The first occurrence carries its own id as parent, so the comparison holds for it as well.
    for (const auto& [packed, pTransaction] : occurrences)
        QCOMPARE(pTransaction->m_nParentId, occurrences.front().second->m_nId);

    // One record for the command; its undo removes every occurrence.
    QCOMPARE(doc.m_undoList.size(), size_t(dates.isEmpty() ? 0 : 1));
    // Also run when nothing was created: with an empty undo list it has to leave the days and the
    // table empty.
    doc.Undo();
    QVERIFY(Dates(doc, QStringLiteral("Rent")).isEmpty());
    QVERIFY(StoredDates(doc).isEmpty());
}

void tst_NewTransaction::theTransactionIsBuiltFromTheSheetsValues_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("approved");
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<double>("storedAmount");

    // The 61st character differs from the others, so the stored name shows that the cut is made at
    // the end.
    const QString sixtyOne = QString(60, u'n') + u'X';
    const QString longNotes = QString(500, u'd');
    QTest::newRow("a name of 61 characters keeps 60") << sixtyOne << "10"
                                                      << "" << 1 << false << QString(60, u'n') << 10.0;
    // Only the left side is trimmed, tabs included. The row also carries notes of 500 characters,
    // which have to come back whole.
    QTest::newRow("leading blanks go, trailing ones stay") << "  \tRent  "
                                                           << "10" << longNotes << 1 << false << "Rent  " << 10.0;
    // The type says whether money comes in or goes out, so the amount is stored without its sign:
    // "-12,50" as income becomes 12.5.
    QTest::newRow("a negative amount with a decimal comma") << "Salary"
                                                            << "-12,50"
                                                            << "" << 0 << true << "Salary" << 12.5;
    // With a point between thousands and a comma for decimals, "1.234,75" is read as 1234.75.
    QTest::newRow("an amount with thousands") << "Car"
                                              << "1.234,75"
                                              << "" << 1 << false << "Car" << 1234.75;
}

// An amount text that is no amount, or one beyond any household's money,
// keeps the sheet open with a message: nothing is booked, never 0 nor the
// number the text starts with.
void tst_NewTransaction::anAmountThatIsNoNumberMakesNoTransaction_data()
{
    QTest::addColumn<QString>("amount");
    QTest::newRow("31 digits") << "1234567890123456789012345678901";
    // A well-formed number, refused for its size alone; the row above fails in the same way.
    QTest::newRow("ten trillion") << "10000000000000";
    // The same figure without the code is accepted as an amount, so it is the letters in front
    // that refuse it.
    QTest::newRow("a currency code") << "EUR 1.234,75";
    QTest::newRow("two decimal marks") << "1,2,3";
    QTest::newRow("letters") << "abc";
    QTest::newRow("a mark alone") << ",";
    // Common number conversions would read this as 100000 and the next row as a valid
    // floating-point value, but neither is an amount of money.
    QTest::newRow("an exponent") << "1e5";
    QTest::newRow("not a number") << "NaN";
}

void tst_NewTransaction::anAmountThatIsNoNumberMakesNoTransaction()
{
    QFETCH(QString, amount);
    // Both separators are set here because the rows with marks, such as "1,2,3", depend on which
    // mark is the decimal one.
    m_pEnv->settings.SetThousandSeparator(QStringLiteral("."));
    m_pEnv->settings.SetDecimalSeparator(QStringLiteral(","));
    CNewTransactionResult values = Sheet(0);
    values.strName = QStringLiteral("Refused");
    values.strAmount = amount;
    values.nCategoryId = 3;
    m_pSheet->answer = values;
    CTestDoc& doc = *m_pDoc;
    doc.OnNewTransaction();

    // The refusal has to come from the acceptance, while the sheet is still open, and not after it
    // has closed.
    QVERIFY(!m_pSheet->bAccepted);
    QCOMPARE(m_pEnv->messages.shown.size(), 1);
    QVERIFY(m_pEnv->messages.shown.front().text.contains(QStringLiteral("is not an amount")));
    QVERIFY(Occurrences(doc, QStringLiteral("Refused")).isEmpty());
    QVERIFY(Column(doc, "select amount from transactions").isEmpty());
    QVERIFY(doc.m_undoList.empty());
}

// Runs a single transaction through the sheet and compares each stored field, first in the day and
// then in the database row.
void tst_NewTransaction::theTransactionIsBuiltFromTheSheetsValues()
{
    QFETCH(QString, name);
    QFETCH(QString, amount);
    QFETCH(QString, notes);
    QFETCH(int, type);
    QFETCH(bool, approved);
    QFETCH(QString, storedName);
    QFETCH(double, storedAmount);

    m_pEnv->settings.SetThousandSeparator(QStringLiteral("."));
    m_pEnv->settings.SetDecimalSeparator(QStringLiteral(","));
    CNewTransactionResult values = Sheet(0);
    values.strName = name;
    values.strAmount = amount;
    values.strNotes = notes;
    values.nType = type;
    values.bApproved = approved;
    // A category of the transaction's kind: the day's sums follow the kind.
    const int categoryId = type == CTransaction::Income ? 1 : 3;
    values.nCategoryId = categoryId;
    values.nHour = 17;
    values.nMinute = 45;
    values.nSecond = 59;
    m_pSheet->answer = values;
    CTestDoc& doc = *m_pDoc;
    doc.OnNewTransaction();

    const auto occurrences = Occurrences(doc, storedName);
    QCOMPARE(occurrences.size(), 1);
    const auto& [packed, pTransaction] = occurrences.front();
    // The sheet's values name no start, so this is the shown day, 15 November 2024.
    QCOMPARE(packed, 20241115);
    QCOMPARE(pTransaction->m_strDescription, notes);
    QCOMPARE(pTransaction->m_nType, type);
    QCOMPARE(pTransaction->m_bChecked, approved);
    QCOMPARE(pTransaction->GetAccount(), &doc.m_accounts.front());
    QVERIFY(pTransaction->m_pCategory);
    QCOMPARE(pTransaction->m_pCategory->m_nId, categoryId);
    // The seconds are not kept.
    QCOMPARE(pTransaction->GetTime().GetHour(), 17);
    QCOMPARE(pTransaction->GetTime().GetMinute(), 45);
    QCOMPARE(pTransaction->GetTime().GetSecond(), 0);
    QVERIFY(qFuzzyCompare(pTransaction->GetAmount(), storedAmount));
    // A single transaction has no series.
    QCOMPARE(pTransaction->m_nParentId, -1);

    // The amount is checked in the table too, since the line in the day could be right while the
    // row written for it is not.
    const QStringList stored = Column(doc, "select amount from transactions");
    QCOMPARE(stored.size(), 1);
    QVERIFY(qFuzzyCompare(CNumberText::ToDouble(stored.front()), storedAmount));
    QCOMPARE(doc.m_undoList.size(), size_t(1));
}

void tst_NewTransaction::accountsShownWithTheirCurrencyAreFound()
{
    CTestDoc& doc = *m_pDoc;
    CUndoRecord record;
    // A second currency in the project is what makes account names appear with their currency. The
    // record is not added to the document, so the undo list stays as it was.
    doc.m_manager.AddProjectCurrency(QStringLiteral("USD"), m_pEnv->settings.currencyItems, *doc.m_pProject,
                                     record.m_strUndo, record.m_strRedo);
    QVERIFY(doc.m_pProject->HasSeveralCurrencies());

    CNewTransactionResult values = Sheet(0);
    values.nType = CTransaction::Transfer;
    values.strName = QStringLiteral("Transfer");
    // Both texts carry the suffix, so the source and the target of the transfer each have to be
    // found without it.
    values.strAccount = m_strCash + QStringLiteral(" (EUR)");
    values.strTargetAccount = m_strBank + QStringLiteral(" (EUR)");
    m_pSheet->answer = values;
    doc.OnNewTransaction();

    QVERIFY(m_pSheet->bMultiCurrency);
    QVERIFY(m_pSheet->bAccepted);
    const auto occurrences = Occurrences(doc, QStringLiteral("Transfer"));
    QCOMPARE(occurrences.size(), 1);
    QCOMPARE(occurrences.front().second->GetAccount(), &doc.m_accounts.front());
    QCOMPARE(occurrences.front().second->GetTargetAccount(), &doc.m_accounts.back());
}

// Looks only at what the document asks of the sheet; the cancel keeps the command from creating
// anything.
void tst_NewTransaction::theSheetIsAskedForTheShownDayAndThePeriodsEnd()
{
    CTestDoc& doc = *m_pDoc;
    // Moves the shown day within November 2024, so the start asked for must follow it to the 20th.
    doc.m_nDay = 20;
    m_pSheet->answer.nModalResult = IDCANCEL;
    doc.OnNewTransaction();
    QCOMPARE(m_pSheet->start, CTime(2024, 11, 20, 0, 0, 0));
    QCOMPARE(m_pSheet->endBy, doc.m_pProject->m_finish);
    QVERIFY(m_pSheet->strTitle.startsWith(QStringLiteral("New Transaction: ")));
    QVERIFY(m_pSheet->strTitle.contains(QStringLiteral("20")));
    QVERIFY(m_pSheet->strTitle.contains(QStringLiteral("2024")));
    QVERIFY(!m_pSheet->bMultiCurrency);
}

void tst_NewTransaction::anAccountTextThatNamesNoAccountIsRefused_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("accepted");

    // CASH and BANK stand for the real account names. The rows are made before init() has read
    // those names, so the test puts them in later.
    QTest::newRow("an unknown account") << 0 << "Savings"
                                        << "" << false;
    QTest::newRow("an empty account") << 1 << ""
                                      << "" << false;
    QTest::newRow("a transfer to an unknown account") << 2 << "CASH"
                                                      << "Nowhere" << false;
    // The suffix is understood only in a project with several currencies; with one it is part of a
    // name that no account has.
    QTest::newRow("a currency suffix with one currency") << 1 << "CASH (EUR)"
                                                         << "" << false;
    // Only a transfer has a target, so an unknown name there does not matter for an expense.
    QTest::newRow("an expense ignores the target text") << 1 << "CASH"
                                                        << "Nowhere" << true;
    QTest::newRow("a transfer between known accounts") << 2 << "CASH"
                                                       << "BANK" << true;
}

void tst_NewTransaction::anAccountTextThatNamesNoAccountIsRefused()
{
    QFETCH(int, type);
    QFETCH(QString, account);
    QFETCH(QString, target);
    QFETCH(bool, accepted);

    const auto real = [this](QString text) {
        // The text is taken by value because replace() changes it in place.
        return text.replace(QLatin1String("CASH"), m_strCash).replace(QLatin1String("BANK"), m_strBank);
    };
    CNewTransactionResult values = Sheet(1);
    values.nType = type;
    values.strAccount = real(account);
    values.strTargetAccount = real(target);
    values.start = Day(20241115);
    // With a daily rule, 15 to 17 November gives the three occurrences expected of an accepted
    // row.
    values.endBy = Day(20241117);
    values.undoRecords = {PageRecord(QStringLiteral("1"))};
    m_pSheet->answer = values;
    CTestDoc& doc = *m_pDoc;
    doc.OnNewTransaction();

    QCOMPARE(m_pSheet->bAccepted, accepted);
    QCOMPARE(Dates(doc, QStringLiteral("Rent")).size(), accepted ? 3 : 0);
    QCOMPARE(StoredDates(doc).size(), accepted ? 3 : 0);
    // Two records when accepted, the page's and the command's. A refusal drops the page's record
    // as well.
    QCOMPARE(doc.m_undoList.size(), size_t(accepted ? 2 : 0));
    QCOMPARE(doc.savedPaths.size(), accepted ? 1 : 0);
    QCOMPARE(doc.m_bModalOpen, quint8(0));
}

// Nothing may be left of the refused OK: no line, no row, no save, and no trace of the page's undo
// record.
void tst_NewTransaction::anOkWithAnUnknownAccountCreatesNothing()
{
    // A sheet that closes without asking is refused all the same.
    m_pSheet->bAskAcceptance = false;
    CNewTransactionResult values = Sheet(1);
    values.strAccount = QStringLiteral("Savings");
    values.start = Day(20241115);
    values.endBy = Day(20241120);
    values.undoRecords = {PageRecord(QStringLiteral("1"))};
    m_pSheet->answer = values;
    CTestDoc& doc = *m_pDoc;
    doc.OnNewTransaction();

    QVERIFY(StoredDates(doc).isEmpty());
    QVERIFY(Dates(doc, QStringLiteral("Rent")).isEmpty());
    QVERIFY(doc.m_undoList.empty());
    QVERIFY(doc.savedPaths.isEmpty());
    QCOMPARE(doc.m_bModalOpen, quint8(0));
}

void tst_NewTransaction::okTakesThePageRecordsOldestFirst()
{
    CNewTransactionResult values = Sheet(0);
    // The page keeps them newest first.
    values.undoRecords = {PageRecord(QStringLiteral("new")), PageRecord(QStringLiteral("old"))};
    m_pSheet->answer = values;
    CTestDoc& doc = *m_pDoc;
    doc.OnNewTransaction();

    // One record for the new transaction and two from the page.
    QCOMPARE(doc.m_undoList.size(), size_t(3));
    auto it = doc.m_undoList.begin();
    // The front of the list is what Undo takes first: the new transaction, then the page's newer
    // record, then its older one.
    QVERIFY(it->m_strUndo.startsWith(QStringLiteral("dt ")));
    QCOMPARE((++it)->m_strUndo, QStringLiteral("dc new;"));
    QCOMPARE((++it)->m_strUndo, QStringLiteral("dc old;"));
}

void tst_NewTransaction::cancelDropsThePageRecordsAndCreatesNothing()
{
    CNewTransactionResult values = Sheet(0);
    values.nModalResult = IDCANCEL;
    values.undoRecords = {PageRecord(QStringLiteral("1"))};
    // The page says its categories were changed before the cancel, so the views need one update
    // although no transaction was created.
    values.bCategoriesChanged = true;
    m_pSheet->answer = values;
    CTestDoc& doc = *m_pDoc;
    CRecordingView view;
    // The view lives on the stack, so it has to be removed before the test returns.
    doc.AddView(&view);
    doc.OnNewTransaction();

    QVERIFY(StoredDates(doc).isEmpty());
    QVERIFY(doc.m_undoList.empty());
    QVERIFY(doc.savedPaths.isEmpty());
    QCOMPARE(view.updates.size(), 1);
    QCOMPARE(doc.m_bModalOpen, quint8(0));
    doc.RemoveView(&view);
}

void tst_NewTransaction::theMenuKeyAndDayCellCommandsOpenTheSheet_data()
{
    QTest::addColumn<int>("id");
    QTest::newRow("menu") << CommandId::NewTransaction;
    QTest::newRow("pop-up") << CommandId::NewTransactionPopup;
    QTest::newRow("language menu") << CommandId::NewTransactionLanguageMenu;
}

// Each of the three command ids must be handled, open the sheet exactly once and create the single
// transaction of Sheet(0).
void tst_NewTransaction::theMenuKeyAndDayCellCommandsOpenTheSheet()
{
    QFETCH(int, id);
    QVERIFY(m_pDoc->OnCommand(id));
    QCOMPARE(m_pSheet->nRuns, 1);
    QCOMPARE(StoredDates(*m_pDoc).size(), 1);
}

// A weekly series of three with Remind Me must leave one reminder for each occurrence, carrying
// that occurrence's day, time and id.
void tst_NewTransaction::remindMeStampsEveryOccurrence()
{
    CNewTransactionResult values = Sheet(2);
    values.bRemind = true;
    values.weekdays[1] = true; // Mondays
    values.start = Day(20241115);
    values.nEndChoice = 1;
    values.strCount = QStringLiteral("3");
    m_pSheet->answer = values;
    CTestDoc& doc = *m_pDoc;
    doc.OnNewTransaction();

    QList<int> stamped;
    for (const CTransactionStamp& stamp : doc.m_reminders) {
        stamped << stamp.m_date.GetPacked();
        QVERIFY(stamp.m_pTransaction);
        // The pointer and the id are kept side by side in a reminder and must name the same
        // transaction.
        QCOMPARE(stamp.m_pTransaction->m_nId, stamp.m_nTransactionId);
        QCOMPARE(stamp.m_time.GetHour(), 10);
        QCOMPARE(stamp.m_time.GetMinute(), 30);
    }
    // 15 November is a Friday, so the three Mondays begin on the 18th.
    QCOMPARE(stamped, (QList<int>{20241118, 20241125, 20241202}));

    // Without Remind Me nothing is stamped.
    values.bRemind = false;
    values.start = Day(20241201);
    m_pSheet->answer = values;
    doc.OnNewTransaction();
    // The second series also places lines, so a count still at 3 shows that it added no reminder
    // and removed none.
    QCOMPARE(doc.m_reminders.size(), size_t(3));
}

// A series must be written whole or not at all, so the rows already inserted when the refusal
// comes have to disappear again.
void tst_NewTransaction::aSeriesTheDatabaseRefusesIsNotWrittenAtAll()
{
    CTestDoc& doc = *m_pDoc;
    doc.MapCommand(CommandId::NewTransaction, [&doc] { doc.OnNewTransaction(); });
    // The third row of the series is refused.
    doc.m_manager.GetDatabase().Execute("create trigger refuse before insert on transactions "
                                        "when (select count(*) from transactions) >= 2 "
                                        "begin select raise(abort, 'refused'); end;");
    CNewTransactionResult values = Sheet(1);
    values.start = Day(20241115);
    values.nEndChoice = 1;
    // Five occurrences, so the refusal of the third falls in the middle of the series.
    values.strCount = QStringLiteral("5");
    m_pSheet->answer = values;
    doc.OnCommand(CommandId::NewTransaction);

    QVERIFY(StoredDates(doc).isEmpty());
    QVERIFY(Dates(doc, QStringLiteral("Rent")).isEmpty());
    // The rollback has to end the transaction too, or later writes would land inside it.
    QVERIFY(InAutocommit(doc));
    QVERIFY(doc.m_undoList.empty());
    QCOMPARE(doc.m_bModalOpen, quint8(0));
    // The user is told once for the whole series, with a warning icon.
    QCOMPARE(m_pEnv->messages.shown.size(), 1);
    QCOMPARE(m_pEnv->messages.shown.front().icon, int(CMessageBox::IconExclamation));
}

// Runs without a window system, which is possible because the sheet is scripted and the messages
// are collected by the environment.
QTEST_GUILESS_MAIN(tst_NewTransaction)
#include "tst_NewTransaction.moc"
