// The index of the day that holds each line, kept with the document's months
// from one undo or redo to the next: after every kind of edit, its undo and
// its redo, a period change and a load it answers as one built afresh, and
// the Ctrl+Z and Ctrl+Y of a group edit find their lines without indexing
// the project again.

#include "DocumentTestTools.h"

#include "document/CommandIds.h"
#include "model/CTransactionDayIndex.h"

#include <vector>

using namespace DocumentTest;

namespace {

const int kEditedYear = 2025;
const int kEditedMonth = 12;

std::vector<CDay*> DaysOf(CTovrinDoc& doc)
{
    std::vector<CDay*> days;
    for (CMonth& month : *doc.m_pMonths)
        for (CDay& day : month.m_days)
            days.push_back(&day);
    return days;
}

// A new expense on the day, as the new-transaction sheet places it; its id.
int AddNewLine(CTovrinDoc& doc, CDay* pDay, CUndoRecord& record)
{
    CTransaction t;
    t.m_nType = CTransaction::Expense;
    t.SetAccount(&doc.m_accounts.front());
    t.m_strName = QStringLiteral("new");
    t.SetAmount(9.75);
    return doc.m_manager.AddTransactionToDay(pDay, &t, doc.m_pMonths.get(), record.m_strUndo, record.m_strRedo, true);
}

// Every line of the edited month given the amount, as one action.
void GroupEditAmounts(CTovrinDoc& doc, double amount)
{
    CUndoRecord record;
    doc.m_manager.RunInTransaction([&] {
        for (CMonth& month : *doc.m_pMonths) {
            if (month.m_nYear != kEditedYear || month.m_nMonth != kEditedMonth)
                continue;
            for (CDay& day : month.m_days)
                for (CTransaction& t : day.m_transactions)
                    doc.m_manager.SetAmount(amount, &t, &day, doc.m_pProject.get(), record.m_strUndo,
                                            record.m_strRedo);
        }
    });
    QVERIFY(doc.AddUndoRecord(record));
    doc.RecalculateAfterChange();
}

std::vector<double> EditedAmounts(CTovrinDoc& doc)
{
    std::vector<double> amounts;
    for (CMonth& month : *doc.m_pMonths)
        if (month.m_nYear == kEditedYear && month.m_nMonth == kEditedMonth)
            for (CDay& day : month.m_days)
                for (const CTransaction& t : day.m_transactions)
                    amounts.push_back(t.GetAmount());
    return amounts;
}

// The kept index, when built, answers every id as one built now over the
// months does.
void CheckKeptIndex(CTovrinDoc& doc, const char* when)
{
    const CTransactionDayIndex& kept = doc.m_manager.KeptDayIndex();
    if (!kept.IsBuilt())
        return;
    CTransactionDayIndex fresh;
    fresh.Build(*doc.m_pMonths);
    QVERIFY2(kept.AnswersAs(fresh), when);
}

} // namespace

class tst_KeptDayIndex : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_pEnv = std::make_unique<CEnvironment>();
        m_pDoc = std::make_unique<CTestDoc>(m_pEnv->settings);
        m_pDoc->CreateWorkingDatabase();
        m_pDoc->RebuildAccountFilter();
    }
    void cleanup()
    {
        m_pDoc.reset();
        m_pEnv.reset();
    }

    void theKeptIndexFollowsEveryEdit_data();
    void theKeptIndexFollowsEveryEdit();
    void theFirstUndoAfterAnOpenTakesTheIndexBuiltMeanwhile_data();
    void theFirstUndoAfterAnOpenTakesTheIndexBuiltMeanwhile();
    void aOneLineUndoRightAfterAnOpenWalksNoDay_data();
    void aOneLineUndoRightAfterAnOpenWalksNoDay();

private:
    // The filled project saved, closed and opened again, as a person opens
    // it: its kept index is then being prepared. Null when either failed.
    std::unique_ptr<CTestDoc> SavedAndOpenedAgain();

    std::unique_ptr<CEnvironment> m_pEnv;
    std::unique_ptr<CTestDoc> m_pDoc;
};

void tst_KeptDayIndex::theKeptIndexFollowsEveryEdit_data()
{
    QTest::addColumn<QString>("edit");
    QTest::newRow("a new line") << "new";
    QTest::newRow("a line dragged to another day") << "drag";
    QTest::newRow("a day emptied") << "delete";
    QTest::newRow("amounts and types changed") << "fields";
    QTest::newRow("a line of another id put back by its record") << "record";
    QTest::newRow("the period made longer") << "period";
    QTest::newRow("the project loaded again") << "reload";
    QTest::newRow("an undo the database refuses") << "refused";
}

// The index is built at the first undo of a group edit; each edit kind then
// runs with its undo and redo, and a second group edit is undone and redone
// twice: the kept index answers as a fresh one after every step, the lines
// the replays reach are the right ones, and at most one of those replays
// indexes the project (after an edit that replaced the days).
void tst_KeptDayIndex::theKeptIndexFollowsEveryEdit()
{
    QFETCH(QString, edit);
    CTestDoc& doc = *m_pDoc;
    QVERIFY(doc.m_accounts.size() >= 2);
    FillThePeriodTwoLinesADay(doc);
    const int days = int(DaysOf(doc).size());

    GroupEditAmounts(doc, 3.5);
    doc.Undo();
    QVERIFY(doc.m_manager.KeptDayIndex().IsBuilt());
    CheckKeptIndex(doc, "after the first undo");
    doc.Redo();
    CheckKeptIndex(doc, "after the first redo");

    CDay* pFrom = DayOf(doc, 2025, 3, 10);
    CDay* pTo = DayOf(doc, 2025, 3, 20);
    QVERIFY(pFrom && pTo && !pFrom->m_transactions.empty());
    bool recorded = true;
    if (edit == QLatin1String("new")) {
        CUndoRecord record;
        QVERIFY(AddNewLine(doc, pTo, record) > 0);
        QVERIFY(doc.AddUndoRecord(record));
    } else if (edit == QLatin1String("drag")) {
        // As the grid records a drop: the line taken from its day and put
        // on the other.
        CUndoRecord record;
        CTransaction* pMoved = &pFrom->m_transactions.front();
        const QString source = pMoved->GetCommandText(pFrom->GetDate().GetPacked());
        const QString moved = pMoved->GetCommandText(pTo->GetDate().GetPacked());
        record.m_strUndo = QStringLiteral("dt ") + moved + QStringLiteral("ct ") + source;
        record.m_strRedo = QStringLiteral("dt ") + source + QStringLiteral("ct ") + moved;
        QString undo;
        QString redo;
        doc.m_manager.MoveTransactionFromDay(pMoved, pFrom, *doc.m_pMonths, CTime(2025, 3, 20, 12, 0, 0),
                                             doc.m_calculator.m_newOverruns, doc.m_calculator.m_acknowledgedOverruns,
                                             undo, redo);
        QVERIFY(doc.AddUndoRecord(record));
    } else if (edit == QLatin1String("delete")) {
        CUndoRecord record;
        doc.m_manager.DeleteDayTransactions(pFrom, record.m_strUndo, record.m_strRedo);
        QVERIFY(pFrom->m_transactions.empty());
        QVERIFY(doc.AddUndoRecord(record));
    } else if (edit == QLatin1String("fields")) {
        CUndoRecord record;
        doc.m_manager.RunInTransaction([&] {
            for (CTransaction& t : pFrom->m_transactions) {
                doc.m_manager.SetAmount(t.GetAmount() + 1.0, &t, pFrom, doc.m_pProject.get(), record.m_strUndo,
                                        record.m_strRedo);
                if (t.IsExpense())
                    doc.m_manager.SetType(pFrom, &t, CTransaction::Transfer, *doc.m_pMonths, record.m_strUndo,
                                          record.m_strRedo, &doc.m_accounts.back());
            }
        });
        QVERIFY(doc.AddUndoRecord(record));
    } else if (edit == QLatin1String("record")) {
        // A record whose commands take a line and create it again under
        // another id, as an undo of an edit that renumbered it does.
        const CTransaction& line = pFrom->m_transactions.front();
        const int packed = pFrom->GetDate().GetPacked();
        const QString text = line.GetCommandText(packed);
        CTransaction renumbered(line);
        renumbered.m_nId = doc.m_manager.GetMaxTransactionId() + 50;
        CUndoRecord record;
        record.m_strUndo = QStringLiteral("dt ") + renumbered.GetCommandText(packed) + QStringLiteral("ct ") + text;
        record.m_strRedo = QStringLiteral("dt ") + text + QStringLiteral("ct ") + renumbered.GetCommandText(packed);
        QVERIFY(doc.AddUndoRecord(record));
        doc.Undo();
        doc.Redo();
        QVERIFY(pFrom->FindTransaction(renumbered.m_nId));
    } else if (edit == QLatin1String("period")) {
        CPeriodAnswer dialogs;
        dialogs.start = CTime(2024, 1, 1, 0, 0, 0);
        dialogs.finish = CTime(2026, 2, 28, 23, 59, 59);
        CDialogFactory::Register(&dialogs);
        doc.OnSetCalendarPeriod();
        CDialogFactory::Register(nullptr);
        QCOMPARE(doc.m_pProject->m_start.GetYear(), 2024);
    } else if (edit == QLatin1String("reload")) {
        doc.ReloadProjectData();
        recorded = false;
    } else {
        // The new line's undo deletes its row, which the database refuses:
        // the project is loaded again as it was.
        CUndoRecord record;
        CTransaction t;
        t.m_nType = CTransaction::Expense;
        t.SetAccount(&doc.m_accounts.front());
        t.SetAmount(4.0);
        QVERIFY(doc.m_manager.AddTransactionToDay(pTo, &t, doc.m_pMonths.get(), record.m_strUndo, record.m_strRedo,
                                                  true) > 0);
        QVERIFY(doc.AddUndoRecord(record));
        doc.m_manager.GetDatabase().Execute(
            "create trigger refuse before delete on transactions begin select raise(abort, 'refused'); end");
        doc.Undo();
        QCOMPARE(m_pEnv->messages.shown.size(), 1);
        doc.m_manager.GetDatabase().Execute("drop trigger refuse");
        m_pEnv->messages.shown.clear();
    }
    doc.RecalculateAfterChange();
    CheckKeptIndex(doc, "after the edit");
    if (recorded) {
        doc.Undo();
        CheckKeptIndex(doc, "after its undo");
        doc.Redo();
        CheckKeptIndex(doc, "after its redo");
    }

    GroupEditAmounts(doc, 7.25);
    const std::vector<double> edited = EditedAmounts(doc);
    doc.Undo();
    const std::vector<double> undone = EditedAmounts(doc);
    // The undo before these built the index when the edit had replaced
    // the days; the three replays after it walk no part of the period.
    const quint64 walked = CTransactionDayIndex::DaysWalked();
    doc.Redo();
    const std::vector<double> redone = EditedAmounts(doc);
    doc.Undo();
    const std::vector<double> undoneAgain = EditedAmounts(doc);
    doc.Redo();
    const quint64 cost = CTransactionDayIndex::DaysWalked() - walked;
    QVERIFY(!edited.empty());
    QCOMPARE(undone.size(), edited.size());
    QVERIFY(undone != edited);
    QCOMPARE(redone, edited);
    QCOMPARE(undoneAgain, undone);
    QCOMPARE(EditedAmounts(doc), edited);
    CheckKeptIndex(doc, "after the group edit's undos and redos");
    QVERIFY2(cost < quint64(days), qPrintable(QStringLiteral("%1 days looked at").arg(cost)));
    QVERIFY2(m_pEnv->messages.shown.isEmpty(), qPrintable(m_pEnv->messages.shown.value(0).text));
}

void tst_KeptDayIndex::theFirstUndoAfterAnOpenTakesTheIndexBuiltMeanwhile_data()
{
    QTest::addColumn<bool>("lineAddedFirst");
    QTest::newRow("the group edit first") << false;
    QTest::newRow("a line added before the group edit") << true;
}

// The open has the index of the project built on a thread of its own: the
// first group edit's undo finds its lines through it, without building one
// on the window's thread. A line placed before that undo is told to the
// prepared index, taken in first, so the undo builds none either. Either
// way the kept index answers as one built afresh.
void tst_KeptDayIndex::theFirstUndoAfterAnOpenTakesTheIndexBuiltMeanwhile()
{
    QFETCH(bool, lineAddedFirst);
    std::unique_ptr<CTestDoc> pOpened = SavedAndOpenedAgain();
    QVERIFY(pOpened);
    CTestDoc& doc = *pOpened;
    if (lineAddedFirst) {
        CUndoRecord record;
        QVERIFY(AddNewLine(doc, DayOf(doc, kEditedYear, kEditedMonth, 5), record) > 0);
        QVERIFY(doc.AddUndoRecord(record));
        doc.RecalculateAfterChange();
    }
    const std::vector<double> before = EditedAmounts(doc);
    GroupEditAmounts(doc, 3.5);
    const quint64 builds = CTransactionDayIndex::Builds();
    doc.Undo();
    QCOMPARE(CTransactionDayIndex::Builds() - builds, quint64(0));
    QCOMPARE(EditedAmounts(doc), before);
    QVERIFY(doc.m_manager.KeptDayIndex().IsBuilt());
    CheckKeptIndex(doc, "after the first undo");
    doc.Redo();
    QCOMPARE(EditedAmounts(doc), std::vector<double>(before.size(), 3.5));
    CheckKeptIndex(doc, "after its redo");
    QVERIFY(m_pEnv->messages.shown.isEmpty());
    doc.OnCloseDocument();
}

void tst_KeptDayIndex::aOneLineUndoRightAfterAnOpenWalksNoDay_data()
{
    QTest::addColumn<QString>("first");
    QTest::newRow("the amount changed first") << "nothing";
    QTest::newRow("a line added first") << "add";
    QTest::newRow("a day emptied first") << "delete";
}

// Right after an open, a line's amount is changed and undone, after another
// edit that placed or took a line (and so was told to the index before any
// undo took the prepared one in). The undo's one command finds its line in
// the last month without walking the period's days or indexing them, and
// the kept index answers as one built afresh.
void tst_KeptDayIndex::aOneLineUndoRightAfterAnOpenWalksNoDay()
{
    QFETCH(QString, first);
    std::unique_ptr<CTestDoc> pOpened = SavedAndOpenedAgain();
    QVERIFY(pOpened);
    CTestDoc& doc = *pOpened;
    CDay* pEarly = DayOf(doc, 2025, 2, 3);
    CDay* pLate = DayOf(doc, kEditedYear, kEditedMonth, 28);
    QVERIFY(pEarly && pLate && !pEarly->m_transactions.empty() && !pLate->m_transactions.empty());
    if (first == QLatin1String("add")) {
        CUndoRecord record;
        QVERIFY(AddNewLine(doc, pEarly, record) > 0);
        QVERIFY(doc.AddUndoRecord(record));
    } else if (first == QLatin1String("delete")) {
        CUndoRecord record;
        doc.m_manager.DeleteDayTransactions(pEarly, record.m_strUndo, record.m_strRedo);
        QVERIFY(pEarly->m_transactions.empty());
        QVERIFY(doc.AddUndoRecord(record));
    }
    doc.RecalculateAfterChange();

    CTransaction& line = pLate->m_transactions.back();
    const int id = line.m_nId;
    const double amount = line.GetAmount();
    CUndoRecord record;
    doc.m_manager.RunInTransaction([&] {
        doc.m_manager.SetAmount(amount + 2.5, &line, pLate, doc.m_pProject.get(), record.m_strUndo,
                                record.m_strRedo);
    });
    QVERIFY(doc.AddUndoRecord(record));
    doc.RecalculateAfterChange();

    const quint64 walked = CTransactionDayIndex::DaysWalked();
    const quint64 builds = CTransactionDayIndex::Builds();
    doc.Undo();
    QCOMPARE(CTransactionDayIndex::DaysWalked() - walked, quint64(0));
    QCOMPARE(CTransactionDayIndex::Builds() - builds, quint64(0));
    QVERIFY(pLate->FindTransaction(id));
    QCOMPARE(pLate->FindTransaction(id)->GetAmount(), amount);
    CheckKeptIndex(doc, "after the undo");
    doc.Redo();
    QCOMPARE(pLate->FindTransaction(id)->GetAmount(), amount + 2.5);
    CheckKeptIndex(doc, "after its redo");
    QVERIFY(m_pEnv->messages.shown.isEmpty());
    doc.OnCloseDocument();
}

std::unique_ptr<CTestDoc> tst_KeptDayIndex::SavedAndOpenedAgain()
{
    FillThePeriodTwoLinesADay(*m_pDoc);
    if (!m_pDoc->SaveNow())
        return nullptr;
    const QString path = m_pDoc->GetProjectPath();
    m_pDoc->OnCloseDocument();
    m_pDoc.reset();
    m_pEnv->messages.shown.clear();
    auto pDoc = std::make_unique<CTestDoc>(m_pEnv->settings);
    if (!pDoc->OpenProjectFile(path))
        return nullptr;
    return pDoc;
}

QTEST_GUILESS_MAIN(tst_KeptDayIndex)
#include "tst_KeptDayIndex.moc"
