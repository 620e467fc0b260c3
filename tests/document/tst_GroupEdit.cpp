// The group edit applied to found transactions: the start state of the
// Approved box, what each filled field changes, a category text that names
// no category, and the four ways of moving transactions.

#include "document/CGroupEdit.h"
#include "core/CNumberText.h"
#include "model/CChangedDays.h"
#include "tests/document/SearchTestTools.h"

#include <QTest>

#include <algorithm>

using namespace SearchTest;

namespace {

// Finds the day that holds the id and copies its date into the item. An id on no day gives the
// item as constructed. The transaction belongs to its day, so the tests call this again after an
// edit instead of keeping the pointer from before it.
CFoundItem Item(CTestDoc& doc, int id)
{
    CFoundItem item;
    CDay* pDay = doc.m_manager.FindDayOfTransaction(*doc.m_pMonths, id);
    if (!pDay)
        return item;
    item.pTransaction = pDay->FindTransaction(id);
    item.nId = id;
    item.nYear = pDay->GetDate().GetYear();
    item.nMonth = pDay->GetDate().GetMonth();
    item.nDay = pDay->GetDate().GetDay();
    return item;
}

// The pointers are borrowed from the document, which must outlive the result. Apply builds the
// lists anew for each edit, so they name the months and the project the document holds at that
// time.
CGroupEditLists Lists(CTestDoc& doc)
{
    CGroupEditLists lists;
    lists.pManager = &doc.m_manager;
    lists.pUtilFuncs = &g_utilFuncs;
    lists.pMonths = doc.m_pMonths.get();
    lists.pAccounts = &doc.m_accounts;
    lists.pCategories = &doc.m_categories;
    lists.pProject = doc.m_pProject.get();
    lists.pCalculator = &doc.m_calculator;
    return lists;
}

// Applies the values to the transactions of the ids in one batch; the
// undo and redo texts it recorded come back.
CUndoRecord Apply(CTestDoc& doc, const CGroupEditValues& values, const QList<int>& ids)
{
    CFoundItems items;
    // The items are looked up before the batch starts and keep the order of the ids. An id given
    // twice yields two items, which the test of lines found twice depends on.
    for (int id : ids)
        items.push_back(Item(doc, id));
    CUndoRecord record;
    // The edit appends to the two texts of the record by reference. The record is handed back to
    // the test and not added to the document's undo list.
    doc.m_manager.RunInTransaction(
        [&] { GroupEdit::Apply(Lists(doc), values, items, record.m_strUndo, record.m_strRedo); });
    return record;
}

// Takes the date from the day that holds the line, so it shows where a move put the line in
// memory. A line on no day gives an invalid date, which equals none of the expected ones.
QDate DateOf(CTestDoc& doc, int id)
{
    const CDay* pDay = doc.m_manager.FindDayOfTransaction(*doc.m_pMonths, id);
    return pDay ? QDate(pDay->GetDate().GetYear(), pDay->GetDate().GetMonth(), pDay->GetDate().GetDay()) : QDate();
}

} // namespace

// Each test fills a fixture of its own, applies a CGroupEditValues through Apply and looks the
// lines up again by id. Many tests also query the transactions table, because an edit has to
// change the lines in memory and their rows alike.
class tst_GroupEdit : public QObject
{
    Q_OBJECT

private slots:
    void approvedBoxStartsFromTheSelection_data()
    {
        QTest::addColumn<QList<bool>>("approved");
        // The state of the box as a number: 0 unchecked, 1 checked, 2 the third state. The same
        // numbers go into nApproved in the next test.
        QTest::addColumn<int>("state");
        QTest::newRow("three unapproved: unchecked") << QList<bool>{false, false, false} << 0;
        QTest::newRow("one approved, two not: third state") << QList<bool>{true, false, false} << 2;
        QTest::newRow("all approved: checked") << QList<bool>{true, true} << 1;
        // With no item there is neither an approved nor an unapproved line to go by, and the box
        // is expected to start checked.
        QTest::newRow("nothing selected: checked") << QList<bool>{} << 1;
    }
    void approvedBoxStartsFromTheSelection()
    {
        QFETCH(QList<bool>, approved);
        QFETCH(int, state);
        CSearchFixture f;
        CFoundItems items;
        int day = 1;
        for (bool checked : approved) {
            // The last argument is the approval. Each line gets a day of its own from 1 February
            // on.
            const int id = f.Add(QStringLiteral("T"), CTransaction::Expense, 5, 2025, 2, day++, &f.A(),
                                 f.Parent(CCategory::Expense), nullptr, checked);
            items.push_back(Item(f.Doc(), id));
        }
        QCOMPARE(GroupEdit::ApprovedState(items), state);
    }

    // Each approved state on one approved and one unapproved transaction:
    // the third state leaves both as they were.
    void approvedStateSetsOrLeavesApproval_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("first");
        QTest::addColumn<bool>("second");
        QTest::newRow("unchecked") << 0 << false << false;
        QTest::newRow("checked") << 1 << true << true;
        QTest::newRow("third state") << 2 << true << false;
    }
    void approvedStateSetsOrLeavesApproval()
    {
        QFETCH(int, state);
        QFETCH(bool, first);
        QFETCH(bool, second);
        CSearchFixture f;
        const int a = f.Add(QStringLiteral("a"), CTransaction::Expense, 5, 2025, 2, 3, &f.A(),
                            f.Parent(CCategory::Expense), nullptr, true);
        const int b = f.Add(QStringLiteral("b"), CTransaction::Expense, 5, 2025, 2, 4, &f.A(),
                            f.Parent(CCategory::Expense), nullptr, false);
        CGroupEditValues values;
        values.nApproved = state;
        Apply(f.Doc(), values, {a, b});
        QCOMPARE(Item(f.Doc(), a).pTransaction->m_bChecked, first);
        QCOMPARE(Item(f.Doc(), b).pTransaction->m_bChecked, second);
        // The two flags add up to the number of approved rows, 1 + 0 = 1 for the third state. This
        // also needs the fixture to bring no approved rows of its own.
        QCOMPARE(CountRows(f.Doc(), "select count(*) from transactions where isChecked=1"), int(first) + int(second));
    }

    // Empty fields change nothing; filled ones change every transaction.
    void filledFieldsChangeEveryTransaction()
    {
        CSearchFixture f;
        const int a =
            f.Add(QStringLiteral("a"), CTransaction::Expense, 5, 2025, 2, 3, &f.A(), f.Parent(CCategory::Expense));
        const int b =
            f.Add(QStringLiteral("b"), CTransaction::Income, 7, 2025, 2, 4, &f.B(), f.Parent(CCategory::Income));
        const QStringList before = f.Rows();
        // A newly made CGroupEditValues has to mean no change at all. Every test here fills just
        // the fields it is about and relies on the others doing nothing.
        QVERIFY(Apply(f.Doc(), CGroupEditValues(), {a, b}).m_strUndo.isEmpty());
        QCOMPARE(f.Rows(), before);

        CGroupEditValues values;
        values.strName = QStringLiteral("Groceries");
        // The sign is dropped: both lines end with 12.5, the expense as well as the income, since
        // the type and not the amount tells the direction.
        values.strAmount = QStringLiteral("-12.5");
        values.strNotes = QStringLiteral("weekly");
        // Hour and minute are plain numbers and 0:00 is a valid time, so a flag of its own says
        // whether they apply.
        values.bChangeTime = true;
        values.nHour = 18;
        values.nMinute = 30;
        // Accounts are given by name. The second line starts on account B and has to change over
        // to A; the first is on A already.
        values.strOrigin = f.A().m_strName;
        Apply(f.Doc(), values, {a, b});
        for (int id : {a, b}) {
            const CTransaction& t = *Item(f.Doc(), id).pTransaction;
            QCOMPARE(t.m_strName, QStringLiteral("Groceries"));
            QCOMPARE(t.GetAmount(), 12.5);
            QCOMPARE(t.m_strDescription, QStringLiteral("weekly"));
            QCOMPARE(t.GetTime().GetHour(), 18);
            QCOMPARE(t.GetTime().GetMinute(), 30);
            QCOMPARE(t.GetAccount(), &f.A());
        }
        QCOMPARE(CountRows(f.Doc(), "select count(*) from transactions where name='Groceries'"), 2);
    }

    // The amounts and approvals of many lines are written together: the
    // rows and the record come out as the same edits of one line at a time
    // leave them, with more lines than one statement takes and lines named
    // twice among the found ones. Lines read by an open know their row's
    // number, which a write only trusts where the row holds the line's id:
    // numbers right, another line's (a copy, a line added again), past the
    // table, and one wrong among right ones in each statement.
    void amountAndApprovalOfManyLinesLeaveTheRowsOfOneAtATime_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("approve");
        QTest::addColumn<bool>("twice");
        // Says which row number each line carries before the edit. With "unknown" the lines stay
        // as Add left them; the other texts have the test set m_nRow itself.
        QTest::addColumn<QString>("rows");
        QTest::newRow("1 line") << 1 << false << false << "unknown";
        QTest::newRow("300 lines") << 300 << false << false << "unknown";
        QTest::newRow("300 lines approved") << 300 << true << false << "unknown";
        QTest::newRow("40 lines approved, each found twice") << 40 << true << true << "unknown";
        QTest::newRow("300 lines, rows known") << 300 << true << false << "right";
        QTest::newRow("40 lines found twice, rows known") << 40 << true << true << "right";
        QTest::newRow("300 lines, another line's rows") << 300 << true << false << "another line's";
        QTest::newRow("300 lines, rows past the table") << 300 << false << false << "past the table";
        QTest::newRow("300 lines, one row wrong in each statement") << 300 << true << false << "some wrong";
    }
    // Two fixtures get the same lines. One is edited through Apply, the other line by line with
    // SetChecked and SetAmount, and the undo text, the redo text and the rows must then be equal.
    void amountAndApprovalOfManyLinesLeaveTheRowsOfOneAtATime()
    {
        QFETCH(int, lines);
        QFETCH(bool, approve);
        QFETCH(bool, twice);
        QFETCH(QString, rows);
        CSearchFixture grouped;
        CSearchFixture alone;
        QList<int> ids;
        for (CSearchFixture* p : {&grouped, &alone}) {
            // The list ends up with the ids of the second fixture and is used for both, so both
            // fixtures must hand out the same ids for the same sequence of Add calls.
            ids.clear();
            for (int i = 0; i < lines; ++i)
                ids << p->Add(QStringLiteral("l%1").arg(i), i % 2 ? CTransaction::Income : CTransaction::Expense,
                              5 + i % 9, 2025, 1 + i % 12, 1 + i % 28, i % 3 ? &p->A() : &p->B(),
                              p->Parent(i % 2 ? CCategory::Income : CCategory::Expense));
        }
        for (int i = 0; i < lines && rows != QLatin1String("unknown"); ++i) {
            const int id = ids[i];
            // The next line in the list; the remainder wraps the last one round to the first.
            const int other = ids[(i + 1) % lines];
            // Asks the database for the real row number, either of the line itself or of its
            // neighbour, so that a wrong number still points at an existing row.
            SQLite3Table row = grouped.Doc().m_manager.GetDatabase().QueryTable(
                "select rowid from transactions where id=?",
                {CNumberText::Int(rows == QLatin1String("another line's") ? other : id)});
            QCOMPARE(row.RowCount(), 1);
            int number = CNumberText::ToInt(row.FieldText(0));
            if (rows == QLatin1String("past the table") || (rows == QLatin1String("some wrong") && i % 50 == 7))
                number += 100000;
            // Changes the line in memory and leaves the table as it is, so the edit itself has to
            // notice a number that does not fit the id.
            Item(grouped.Doc(), id).pTransaction->m_nRow = number;
        }
        // Each edited line names the row of the next one, which is not
        // edited: a row found by its number alone would get its value.
        QList<int> edited;
        // In the neighbour case the even lines are edited, 150 of 300, and each carries the row
        // number of an odd line that must keep its amount.
        for (int i = 0; i < lines; ++i)
            if (rows != QLatin1String("another line's") || i % 2 == 0)
                edited << i;
        QList<int> editedIds;
        for (int i : edited)
            editedIds << ids[i];
        // From here on the list holds the edited lines, and both the grouped and the single edits
        // go through it.
        ids = editedIds;
        if (twice)
            ids += ids;
        CGroupEditValues values;
        values.strAmount = QStringLiteral("12.5");
        // Mixed is the third state, which leaves the approvals alone; the single edits below skip
        // SetChecked in that case.
        values.nApproved = approve ? CGroupEditValues::Approved : CGroupEditValues::Mixed;
        // The days of the rows written together are the days the dialog's
        // caller calculates again.
        const CChangedDays watch(grouped.Doc().m_manager, *grouped.Doc().m_pMonths, grouped.Doc().m_accounts);
        const CUndoRecord record = Apply(grouped.Doc(), values, ids);
        const CChangedDays::CChange change = watch.Result(*grouped.Doc().m_pMonths, grouped.Doc().m_accounts);
        QVERIFY(change.bComparable);
        qint32 lastDate = 0;
        for (int i : edited)
            lastDate = std::max(lastDate, CSimpleDate(2025, 1 + i % 12, 1 + i % 28).GetPacked());
        QCOMPARE(change.nFirstDate, CSimpleDate(2025, 1, 1).GetPacked());
        QCOMPARE(change.nLastDate, lastDate);

        CUndoRecord expected;
        alone.Doc().m_manager.RunInTransaction([&] {
            // Runs over the same list, repeats included, so a line found twice is set twice here
            // as well and the texts can be compared.
            for (int id : ids) {
                const CFoundItem item = Item(alone.Doc(), id);
                CDay* pDay = alone.Doc().m_manager.FindDayOfTransaction(*alone.Doc().m_pMonths, id);
                // The approval comes before the amount, line by line. The texts are compared as a
                // whole, so another order would make them differ even if the rows came out equal.
                if (approve)
                    alone.Doc().m_manager.SetChecked(item.pTransaction, true, expected.m_strUndo, expected.m_strRedo);
                alone.Doc().m_manager.SetAmount(12.5, item.pTransaction, pDay, alone.Doc().m_pProject.get(),
                                                expected.m_strUndo, expected.m_strRedo);
            }
        });
        QCOMPARE(record.m_strUndo, expected.m_strUndo);
        QCOMPARE(record.m_strRedo, expected.m_strRedo);
        QCOMPARE(grouped.Rows(), alone.Rows());
        // Compares with the number of different lines, not of entries: 40 lines found twice still
        // give 40 rows.
        QCOMPARE(CountRows(grouped.Doc(), "select count(*) from transactions where amount = 12.5"), int(edited.size()));
    }

    // An Amount that is no amount changes no amount, and the other filled
    // fields still change; it is never read as 0 or as the part of it that
    // looks like a number.
    void anAmountThatIsNoNumberChangesNoAmount_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::newRow("two decimal marks") << "1.2.3";
        QTest::newRow("letters") << "abc";
        QTest::newRow("a mark alone") << ".";
        // Many number parsers would read this as 100000, so it tests that the exponent form is
        // turned down.
        QTest::newRow("an exponent") << "1e5";
        QTest::newRow("not a number") << "NaN";
        QTest::newRow("beyond the bound") << "1e308";
        // Digits alone, but the value is larger than a double can hold.
        QTest::newRow("400 digits") << QString(400, u'9');
    }
    void anAmountThatIsNoNumberChangesNoAmount()
    {
        QFETCH(QString, amount);
        CSearchFixture f;
        const int a =
            f.Add(QStringLiteral("a"), CTransaction::Expense, 5, 2025, 2, 3, &f.A(), f.Parent(CCategory::Expense));
        const int b =
            f.Add(QStringLiteral("b"), CTransaction::Income, 7, 2025, 2, 4, &f.B(), f.Parent(CCategory::Income));
        CGroupEditValues values;
        values.strAmount = amount;
        // A second filled field shows that the edit still ran and left out just the amount.
        values.strNotes = QStringLiteral("checked");
        Apply(f.Doc(), values, {a, b});
        QCOMPARE(Item(f.Doc(), a).pTransaction->GetAmount(), 5.0);
        QCOMPARE(Item(f.Doc(), b).pTransaction->GetAmount(), 7.0);
        QCOMPARE(Item(f.Doc(), a).pTransaction->m_strDescription, QStringLiteral("checked"));
        // Asks the table as well, where an amount wrongly read as 0 would show up.
        QCOMPARE(CountRows(f.Doc(), "select count(*) from transactions where amount = 0"), 0);
    }

    // A subcategory of an expense category makes an income an expense; a
    // transfer takes the category and stays a transfer.
    void subcategoryDecidesTheTypeButNotOfATransfer()
    {
        CSearchFixture f;
        const int income =
            f.Add(QStringLiteral("i"), CTransaction::Income, 5, 2025, 2, 3, &f.A(), f.Parent(CCategory::Income));
        // This transfer starts without a category, so the category found on it afterwards can come
        // from the edit alone.
        const int transfer = f.Add(QStringLiteral("t"), CTransaction::Transfer, 5, 2025, 2, 4, &f.A(), nullptr, &f.B());
        CCategory* pSub = f.Sub(CCategory::Expense);
        CGroupEditValues values;
        // The text is built with leading blanks and " : " between parent and subcategory. The
        // split has to remove both, because the two parts must match the names of categories
        // exactly.
        GroupEdit::SplitCategoryText(QStringLiteral("   ") + f.Parent(CCategory::Expense)->m_strName +
                                         QStringLiteral(" : ") + pSub->m_strName,
                                     values.strCategory, values.strSubcategory);
        Apply(f.Doc(), values, {income, transfer});
        const CTransaction& i = *Item(f.Doc(), income).pTransaction;
        const CTransaction& t = *Item(f.Doc(), transfer).pTransaction;
        QCOMPARE(i.m_pCategory, pSub);
        // The income takes over the type of its new category. The transfer below gets the same
        // category but keeps its type and its target account.
        QCOMPARE(i.m_nType, int(CTransaction::Expense));
        QCOMPARE(t.m_pCategory, pSub);
        QCOMPARE(t.m_nType, int(CTransaction::Transfer));
        QCOMPARE(t.GetTargetAccount(), &f.B());
    }

    // A category text that names no category (a name with blanks around it,
    // say) leaves category and type alone: never a transfer without a
    // category or a target account.
    void unknownCategoryKeepsCategoryAndType()
    {
        CSearchFixture f;
        CCategory* pCategory = f.Parent(CCategory::Expense);
        const int a = f.Add(QStringLiteral("a"), CTransaction::Expense, 5, 2025, 2, 3, &f.A(), pCategory);
        const QStringList before = f.Rows();
        CGroupEditValues values;
        values.strCategory = QStringLiteral("No such category");
        // The new name proves that the edit reached the line, so the unchanged category is not
        // simply the result of an edit that did nothing.
        values.strName = QStringLiteral("renamed");
        Apply(f.Doc(), values, {a});
        const CTransaction& t = *Item(f.Doc(), a).pTransaction;
        QCOMPARE(t.m_nType, int(CTransaction::Expense));
        QCOMPARE(t.m_pCategory, pCategory);
        QCOMPARE(t.GetTargetAccount(), nullptr);
        QCOMPARE(CountRows(f.Doc(), "select count(*) from transactions where type=2"), 0);
        QCOMPARE(t.m_strName, QStringLiteral("renamed"));
        // The number of rows is compared and not their content, since the new name changes the
        // row.
        QCOMPARE(f.Rows().size(), before.size());
    }

    // Transfer accounts: the target is set, but never onto the origin.
    void transferNeverGoesIntoItsOwnAccount()
    {
        CSearchFixture f;
        const int t = f.Add(QStringLiteral("t"), CTransaction::Transfer, 5, 2025, 2, 4, &f.A(), nullptr, &f.B());
        CGroupEditValues values;
        // The target named here is the account the transfer already comes from, so the edit has to
        // leave the old target B in place.
        values.strTarget = f.A().m_strName;
        Apply(f.Doc(), values, {t});
        QCOMPARE(Item(f.Doc(), t).pTransaction->GetTargetAccount(), &f.B());
        // Origin B with target A swaps the accounts.
        values.strOrigin = f.B().m_strName;
        // The target A is still filled in from before. Were it applied first, it would be turned
        // down again because A is still the origin, and the swap would fail.
        Apply(f.Doc(), values, {t});
        // The origin is set first (B, since A is named as the target), then
        // the target A.
        QCOMPARE(Item(f.Doc(), t).pTransaction->GetAccount(), &f.B());
        QCOMPARE(Item(f.Doc(), t).pTransaction->GetTargetAccount(), &f.A());
    }

    // Moves from Monday 3 February 2025 (the project runs from 1 November
    // 2024 to 31 December 2025; Monday to Friday are working days).
    void movesFollowTheirOption_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<int>("option");
        // Counted from Sunday as 1, so 2 is Monday, as the first two weekday rows show. The other
        // options carry a 1 here that does not matter to them.
        QTest::addColumn<int>("weekday");
        QTest::addColumn<bool>("dayOff");
        QTest::addColumn<int>("days");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<bool>("allWorkdays");
        QTest::addColumn<QDate>("expected");
        const QDate monday(2025, 2, 3);
        const QDate friday(2025, 2, 7);
        QTest::newRow("do not move") << monday << 0 << 1 << false << 1 << true << false << monday;
        // The search starts on the day after, so a line already on the wanted weekday moves a full
        // week, from 3 to 10 February.
        QTest::newRow("Monday on a Monday: a week later")
            << monday << 1 << 2 << false << 1 << true << false << QDate(2025, 2, 10);
        QTest::newRow("next Sunday") << monday << 1 << 1 << false << 1 << true << false << QDate(2025, 2, 9);
        // Saturday the 8th and Sunday the 9th are skipped, which leads to Monday the 10th.
        QTest::newRow("business day after Friday")
            << friday << 2 << 1 << false << 1 << true << false << QDate(2025, 2, 10);
        // With dayOff set the same option looks for a day without work, and the first one after
        // Monday the 3rd is Saturday the 8th.
        QTest::newRow("holiday after Monday") << monday << 2 << 1 << true << 1 << true << false << QDate(2025, 2, 8);
        // No day of the period qualifies, so the search has to end by itself and leave the line
        // where it was.
        QTest::newRow("holiday when every day is a work day: stays")
            << monday << 2 << 1 << true << 1 << true << true << monday;
        QTest::newRow("3 days forward") << monday << 4 << 1 << false << 3 << true << false << QDate(2025, 2, 6);
        // Three days back would be 30 October, before the project starts. The line stays on its
        // day and is not put on the first day instead.
        QTest::newRow("3 days backward from the second day: stays")
            << QDate(2024, 11, 2) << 4 << 1 << false << 3 << false << false << QDate(2024, 11, 2);
        QTest::newRow("0 days: own day") << monday << 4 << 1 << false << 0 << true << false << monday;
        // Five days on would be 4 January 2026, after the finish of the project, and again the
        // line is not moved to the nearest day allowed.
        QTest::newRow("forward past the finish: stays")
            << QDate(2025, 12, 30) << 4 << 1 << false << 5 << true << false << QDate(2025, 12, 30);
    }
    void movesFollowTheirOption()
    {
        QFETCH(QDate, from);
        QFETCH(int, option);
        QFETCH(int, weekday);
        QFETCH(bool, dayOff);
        QFETCH(int, days);
        QFETCH(bool, forward);
        QFETCH(bool, allWorkdays);
        QFETCH(QDate, expected);
        CSearchFixture f;
        // Monday to Friday are working days already, so adding Sunday and Saturday leaves no day
        // off in the week.
        if (allWorkdays)
            f.env.settings.workDay1 = f.env.settings.workDay7 = true;
        const int id = f.Add(QStringLiteral("m"), CTransaction::Expense, 5, from.year(), from.month(), from.day(),
                             &f.A(), f.Parent(CCategory::Expense));
        CGroupEditValues values;
        values.nMove = option;
        values.nWeekday = weekday;
        values.bDayOff = dayOff;
        values.nDays = days;
        values.bForward = forward;
        Apply(f.Doc(), values, {id});
        QCOMPARE(DateOf(f.Doc(), id), expected);
        // The hour is the one the fixture gives a line it adds; a move changes the day and must
        // keep the time.
        QCOMPARE(Item(f.Doc(), id).pTransaction->GetTime().GetHour(), 10);
        // The table stores the day as one number: 10 February 2025 gives 20250000 + 200 + 10 =
        // 20250210. This checks the row as DateOf checks the line in memory.
        const int packed = expected.year() * 10000 + expected.month() * 100 + expected.day();
        QCOMPARE(Column(f.Doc(),
                        QStringLiteral("select startDate from transactions where id=%1").arg(id).toUtf8().constData()),
                 QStringList{QString::number(packed)});
    }

    // The two lines come from different months and meet on one day. Both are looked up by their
    // old ids afterwards, so a move that gave out new ids would fail.
    void moveToADateKeepsIdAndTime()
    {
        CSearchFixture f;
        const int a =
            f.Add(QStringLiteral("a"), CTransaction::Expense, 5, 2025, 2, 3, &f.A(), f.Parent(CCategory::Expense));
        const int b =
            f.Add(QStringLiteral("b"), CTransaction::Expense, 6, 2025, 3, 9, &f.A(), f.Parent(CCategory::Expense));
        CGroupEditValues values;
        values.nMove = CGroupEditValues::ToDate;
        // The midnight in this value must not be taken over: the line checked below still has its
        // hour 10.
        values.date = CTime(2025, 4, 1, 0, 0, 0);
        Apply(f.Doc(), values, {a, b});
        QCOMPARE(DateOf(f.Doc(), a), QDate(2025, 4, 1));
        QCOMPARE(DateOf(f.Doc(), b), QDate(2025, 4, 1));
        QCOMPARE(Item(f.Doc(), b).pTransaction->GetTime().GetHour(), 10);
    }
};

QTEST_GUILESS_MAIN(tst_GroupEdit)
#include "tst_GroupEdit.moc"
