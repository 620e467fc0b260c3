// The first transaction name, which the new-transaction sheet offers as it
// opens, kept by the data manager with the document's months: after every
// kind of edit, its undo and its redo it is the name a walk over every line
// finds, and only an edit that can change it (its last line gone, a name
// before it or another spelling of it given) makes the next question walk
// the lines again.

#include "DocumentTestTools.h"

#include "core/BackgroundWork.h"
#include "document/CNewTransactionRules.h"
#include "model/CFirstTransactionName.h"

#include <QScopeGuard>

#include <vector>

using namespace DocumentTest;

namespace {

CTransaction* LineNamed(CTovrinDoc& doc, const QString& name, CDay** ppDay = nullptr)
{
    for (CMonth& month : *doc.m_pMonths)
        for (CDay& day : month.m_days)
            for (CTransaction& t : day.m_transactions)
                if (t.m_strName == name) {
                    if (ppDay)
                        *ppDay = &day;
                    return &t;
                }
    return nullptr;
}

void AddLine(CTovrinDoc& doc, CDay* pDay, const QString& name)
{
    CUndoRecord record;
    CTransaction t;
    t.m_nType = CTransaction::Expense;
    t.SetAccount(&doc.m_accounts.front());
    t.m_strName = name;
    t.SetAmount(9.75);
    QVERIFY(doc.m_manager.AddTransactionToDay(pDay, &t, doc.m_pMonths.get(), record.m_strUndo, record.m_strRedo, true) >
            0);
    QVERIFY(doc.AddUndoRecord(record));
}

void Rename(CTovrinDoc& doc, const QString& from, const QString& to)
{
    CTransaction* pLine = LineNamed(doc, from);
    QVERIFY(pLine);
    CUndoRecord record;
    doc.m_manager.SetName(pLine, to, record.m_strUndo, record.m_strRedo);
    QVERIFY(doc.AddUndoRecord(record));
}

// The kept name and a walk's agree, the same spelling included.
void CheckFirstName(CTovrinDoc& doc, const char* when)
{
    const QString* pKept = doc.m_manager.FirstTransactionName(*doc.m_pMonths);
    const QString walked = NewTransactionRules::FirstTransactionName(*doc.m_pMonths, CShopingList());
    QVERIFY2(pKept, when);
    QVERIFY2(*pKept == walked, qPrintable(QStringLiteral("%1: kept \"%2\", walked \"%3\"").arg(when, *pKept, walked)));
}

} // namespace

class tst_KeptFirstName : public QObject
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

    void theKeptFirstNameFollowsEveryEdit_data();
    void theKeptFirstNameFollowsEveryEdit();
    void theSheetOffersTheKeptNameBeforeTheShoppingItems();
    void theFirstSheetAfterAnOpenTakesTheNameFoundMeanwhile_data();
    void theFirstSheetAfterAnOpenTakesTheNameFoundMeanwhile();

private:
    std::unique_ptr<CEnvironment> m_pEnv;
    std::unique_ptr<CTestDoc> m_pDoc;
};

void tst_KeptFirstName::theKeptFirstNameFollowsEveryEdit_data()
{
    QTest::addColumn<QString>("edit");
    // Whether the edit, its undo or its redo may leave the answer open.
    QTest::addColumn<bool>("mayWalk");
    QTest::newRow("a new line after the first") << "new after" << false;
    // Its undo takes the first name's only line.
    QTest::newRow("a new line before the first") << "new before" << true;
    QTest::newRow("a second line of the first name") << "new same" << false;
    QTest::newRow("another spelling of the first") << "new spelling" << true;
    QTest::newRow("a later line renamed after the first") << "rename later" << false;
    QTest::newRow("a line renamed before the first") << "rename before" << true;
    QTest::newRow("the first name's line renamed") << "rename first" << true;
    QTest::newRow("a later line deleted") << "delete later" << false;
    QTest::newRow("the first name's line deleted") << "delete first" << true;
    QTest::newRow("the first name's line dragged to another day") << "drag first" << false;
    QTest::newRow("a day emptied") << "empty day" << false;
    QTest::newRow("the period made longer") << "period" << true;
    QTest::newRow("the project loaded again") << "reload" << true;
}

void tst_KeptFirstName::theKeptFirstNameFollowsEveryEdit()
{
    QFETCH(QString, edit);
    QFETCH(bool, mayWalk);
    CTestDoc& doc = *m_pDoc;
    QVERIFY(doc.m_accounts.size() >= 2);
    FillThePeriodTwoLinesADay(doc);
    CheckFirstName(doc, "after the lines were made");
    QCOMPARE(*doc.m_manager.FirstTransactionName(*doc.m_pMonths), QStringLiteral("line 0"));
    const quint64 walks = CFirstTransactionName::Walks();

    CDay* pLater = DayOf(doc, 2025, 3, 20);
    QVERIFY(pLater);
    bool recorded = true;
    if (edit == QLatin1String("new after")) {
        AddLine(doc, pLater, QStringLiteral("zebra"));
    } else if (edit == QLatin1String("new before")) {
        AddLine(doc, pLater, QStringLiteral("Aardvark"));
    } else if (edit == QLatin1String("new same")) {
        AddLine(doc, pLater, QStringLiteral("line 0"));
    } else if (edit == QLatin1String("new spelling")) {
        AddLine(doc, DayOf(doc, 2024, 11, 1), QStringLiteral("LINE 0"));
    } else if (edit == QLatin1String("rename later")) {
        Rename(doc, QStringLiteral("line 77"), QStringLiteral("Zulu"));
    } else if (edit == QLatin1String("rename before")) {
        Rename(doc, QStringLiteral("line 77"), QStringLiteral("Aaron"));
    } else if (edit == QLatin1String("rename first")) {
        Rename(doc, QStringLiteral("line 0"), QStringLiteral("Zulu"));
    } else if (edit == QLatin1String("delete later") || edit == QLatin1String("delete first")) {
        const CTransaction* pLine =
            LineNamed(doc, edit == QLatin1String("delete first") ? QStringLiteral("line 0") : QStringLiteral("line 9"));
        QVERIFY(pLine);
        CUndoRecord record;
        doc.m_manager.DeleteTransactionById(*doc.m_pMonths, pLine->m_nId, record.m_strUndo, record.m_strRedo);
        QVERIFY(doc.AddUndoRecord(record));
    } else if (edit == QLatin1String("drag first")) {
        CDay* pFrom = nullptr;
        CTransaction* pMoved = LineNamed(doc, QStringLiteral("line 0"), &pFrom);
        QVERIFY(pMoved && pFrom);
        CUndoRecord record;
        const QString source = pMoved->GetCommandText(pFrom->GetDate().GetPacked());
        const QString moved = pMoved->GetCommandText(pLater->GetDate().GetPacked());
        record.m_strUndo = QStringLiteral("dt ") + moved + QStringLiteral("ct ") + source;
        record.m_strRedo = QStringLiteral("dt ") + source + QStringLiteral("ct ") + moved;
        QString undo;
        QString redo;
        doc.m_manager.MoveTransactionFromDay(pMoved, pFrom, *doc.m_pMonths, CTime(2025, 3, 20, 12, 0, 0),
                                             doc.m_calculator.m_newOverruns, doc.m_calculator.m_acknowledgedOverruns,
                                             undo, redo);
        QVERIFY(doc.AddUndoRecord(record));
    } else if (edit == QLatin1String("empty day")) {
        CUndoRecord record;
        doc.m_manager.DeleteDayTransactions(pLater, record.m_strUndo, record.m_strRedo);
        QVERIFY(pLater->m_transactions.empty());
        QVERIFY(doc.AddUndoRecord(record));
    } else if (edit == QLatin1String("period")) {
        CPeriodAnswer dialogs;
        dialogs.start = CTime(2024, 1, 1, 0, 0, 0);
        dialogs.finish = CTime(2026, 2, 28, 23, 59, 59);
        CDialogFactory::Register(&dialogs);
        doc.OnSetCalendarPeriod();
        CDialogFactory::Register(nullptr);
        QCOMPARE(doc.m_pProject->m_start.GetYear(), 2024);
    } else {
        doc.ReloadProjectData();
        recorded = false;
    }
    doc.RecalculateAfterChange();
    CheckFirstName(doc, "after the edit");
    if (recorded) {
        doc.Undo();
        CheckFirstName(doc, "after its undo");
        doc.Redo();
        CheckFirstName(doc, "after its redo");
        doc.Undo();
        CheckFirstName(doc, "after its second undo");
    }
    if (!mayWalk)
        QCOMPARE(CFirstTransactionName::Walks(), walks);
    QVERIFY2(m_pEnv->messages.shown.isEmpty(), qPrintable(m_pEnv->messages.shown.value(0).text));
}

// The sheet's first name joins the kept name of the lines with the shopping
// items: a line's name comes before an item of another spelling of it.
void tst_KeptFirstName::theSheetOffersTheKeptNameBeforeTheShoppingItems()
{
    CTestDoc& doc = *m_pDoc;
    FillThePeriodTwoLinesADay(doc);
    CShopingList shopping;
    for (const char* name : {"milk", "LINE 0", "bread"})
        shopping.emplace_back().m_strName = QString::fromLatin1(name);
    const QString* pKept = doc.m_manager.FirstTransactionName(*doc.m_pMonths);
    QVERIFY(pKept);
    QCOMPARE(NewTransactionRules::FirstTransactionName(pKept, shopping),
             NewTransactionRules::FirstTransactionName(*doc.m_pMonths, shopping));
    QCOMPARE(NewTransactionRules::FirstTransactionName(pKept, shopping), QStringLiteral("bread"));
    shopping.front().m_strName = QStringLiteral("Apples");
    QCOMPARE(NewTransactionRules::FirstTransactionName(pKept, shopping), QStringLiteral("Apples"));
    shopping.clear();
    shopping.emplace_back().m_strName = QStringLiteral("LINE 0");
    QCOMPARE(NewTransactionRules::FirstTransactionName(pKept, shopping), QStringLiteral("line 0"));
    QCOMPARE(NewTransactionRules::FirstTransactionName(nullptr, shopping), QStringLiteral("LINE 0"));
}

void tst_KeptFirstName::theFirstSheetAfterAnOpenTakesTheNameFoundMeanwhile_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("first");
    // Whether the first question after the open walks the lines.
    QTest::addColumn<bool>("walks");
    QTest::newRow("nothing changed before the sheet") << "" << "line 0" << false;
    QTest::newRow("a line before the first added") << "new before" << "Aardvark" << false;
    // The name's only line gone leaves the answer open, as after any edit.
    QTest::newRow("the first name's line deleted") << "delete first" << "line 1" << true;
}

// The open has the first name found on a thread of its own: the first sheet
// after it asks without a walk over the lines, and the name then follows the
// edits as a walked one does. A change made before that sheet is told to
// the name found, taken in first, and the sheet walks only where the change
// left the answer open. Either way the name is the one a walk finds.
void tst_KeptFirstName::theFirstSheetAfterAnOpenTakesTheNameFoundMeanwhile()
{
    QFETCH(QString, edit);
    QFETCH(QString, first);
    QFETCH(bool, walks);
    FillThePeriodTwoLinesADay(*m_pDoc);
    QVERIFY(m_pDoc->SaveNow());
    const QString path = m_pDoc->GetProjectPath();
    m_pDoc->OnCloseDocument();
    m_pDoc.reset();
    m_pEnv->messages.shown.clear();

    // As at the start, the name is found by work held back until the
    // window's first paint: a change or sheet before that paint ends the
    // hold rather than waiting out its limit.
    BackgroundWork::HoldUntilShown();
    auto release = qScopeGuard([] { BackgroundWork::Release(); });
    CTestDoc doc(m_pEnv->settings);
    QVERIFY(doc.OpenProjectFile(path));
    QVERIFY(BackgroundWork::Held());
    const quint64 before = CFirstTransactionName::Walks();
    if (edit == QLatin1String("new before")) {
        AddLine(doc, DayOf(doc, 2025, 3, 20), QStringLiteral("Aardvark"));
    } else if (edit == QLatin1String("delete first")) {
        const CTransaction* pLine = LineNamed(doc, QStringLiteral("line 0"));
        QVERIFY(pLine);
        CUndoRecord record;
        doc.m_manager.DeleteTransactionById(*doc.m_pMonths, pLine->m_nId, record.m_strUndo, record.m_strRedo);
        QVERIFY(doc.AddUndoRecord(record));
    }
    CheckFirstName(doc, "at the first sheet");
    QVERIFY(!BackgroundWork::Held());
    QCOMPARE(*doc.m_manager.FirstTransactionName(*doc.m_pMonths), first);
    QCOMPARE(CFirstTransactionName::Walks() - before, quint64(walks ? 1 : 0));
    // The name taken knows the days of the project: a later line, its undo
    // and redo leave it known.
    const quint64 taken = CFirstTransactionName::Walks();
    CDay* pLater = DayOf(doc, 2025, 4, 2);
    QVERIFY(pLater);
    AddLine(doc, pLater, QStringLiteral("zebra"));
    CheckFirstName(doc, "after a later line");
    doc.Undo();
    CheckFirstName(doc, "after its undo");
    doc.Redo();
    CheckFirstName(doc, "after its redo");
    QCOMPARE(CFirstTransactionName::Walks(), taken);
    QVERIFY2(m_pEnv->messages.shown.isEmpty(), qPrintable(m_pEnv->messages.shown.value(0).text));
    doc.OnCloseDocument();
}

QTEST_GUILESS_MAIN(tst_KeptFirstName)
#include "tst_KeptFirstName.moc"
