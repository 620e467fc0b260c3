// The commands with logic of their own: the project period and the calendar
// position, setting and removing the password (seen when the file is opened
// again), the day note, the options, the help file and the update check.

#include "CommandTestTools.h"

#include "core/CSettingsFile.h"
#include "document/CUpdateAuthenticity.h"
#include "document/CommandIds.h"
#include "model/CProject.h"

using namespace CommandTest;

namespace {

// Sends commands through the router as a menu would, with scripted dialogs giving the answers, and
// then compares what followed in the document, its tables, the undo list, the saves, the view
// updates and the event log. A test sets up the starting state, puts the dialog's answer into the
// shared fixture, routes a command id and checks the traces it left. Because the fixture is
// shared, tests put back what they changed in it before a failing check can leave the function, or
// do it by a scope guard. The data functions hold the cases, and the small helpers before the test
// class turn ISO text into dates and read a note back from its table.
CTime Date(const QString& text, int hour = 0, int minute = 0, int second = 0)
{
    const QDate date = QDate::fromString(text, Qt::ISODate);
    return CTime(date.year(), date.month(), date.day(), hour, minute, second);
}

// What the period dialog gives back for a start and a finish month
// ("yyyy-mm"): the first day of the one at 00:00:00, the last day of the
// other at 23:59:59.
CCalendarPeriodResult Period(const QString& startMonth, const QString& finishMonth)
{
    const QDate start = QDate::fromString(startMonth + QStringLiteral("-01"), Qt::ISODate);
    const QDate finishFirst = QDate::fromString(finishMonth + QStringLiteral("-01"), Qt::ISODate);
    CCalendarPeriodResult result;
    result.nModalResult = IDOK;
    result.start = CTime(start.year(), start.month(), 1, 0, 0, 0);
    // daysInMonth takes leap years into account: "2024-02" ends on the 29th, "2025-02" on the
    // 28th.
    result.finish = CTime(finishFirst.year(), finishFirst.month(), finishFirst.daysInMonth(), 23, 59, 59);
    return result;
}

// Sets the three members directly, without a command, so the position changes with no entry in the
// undo list and no save that the test would count.
void SetPosition(CTovrinDoc& doc, const QString& text)
{
    const QDate date = QDate::fromString(text, Qt::ISODate);
    doc.m_nYear = date.year();
    doc.m_nMonth = date.month();
    doc.m_nDay = date.day();
}

// Reads the note from the table and not from the day in memory, so a test can tell whether both
// agree. A missing row and a row with empty text both come back as an empty string.
QString StoredNote(CTovrinDoc& doc, int packed)
{
    const QString sql = QStringLiteral("select content from notes where dayId=%1").arg(packed);
    // The temporary from toUtf8 lives until the end of this statement, which is long enough for
    // the call that reads its characters.
    const QStringList stored = Column(doc, sql.toUtf8().constData());
    return stored.isEmpty() ? QString() : doc.m_manager.UnescapeSqlText(stored.front());
}

// Gives the verdict the test chose and keeps the paths it was asked about, so a test can check
// that the question was put, and for which file, as well as what followed from the answer.
class CScriptedAuthenticity : public CUpdateAuthenticity
{
public:
    bool IsAuthentic(const QString& path) override
    {
        asked << path;
        return bAuthentic;
    }
    bool bAuthentic = true;
    QStringList asked;
};

} // namespace

class tst_ProjectCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase();
    void aNewPeriodKeepsOrMovesThePosition_data();
    void aNewPeriodKeepsOrMovesThePosition();
    void aCancelledPeriodChangesNothing();
    void aShrunkPeriodAsksBeforeDeletingItsTransactions_data();
    void aShrunkPeriodAsksBeforeDeletingItsTransactions();
    void aPeriodTooLongForTheAccountsChangesNothing_data();
    void aPeriodTooLongForTheAccountsChangesNothing();
    void theFileOpensWithOrWithoutAPromptAfterThePasswordCommands_data();
    void theFileOpensWithOrWithoutAPromptAfterThePasswordCommands();
    void theDigestFollowsThePasswordExactly();
    void theNoteDialogsAnswerDecidesTheNote_data();
    void theNoteDialogsAnswerDecidesTheNote();
    void optionsApplyTheWorkingCopyOnlyOnOk_data();
    void optionsApplyTheWorkingCopyOnlyOnOk();
    void helpOpensTheFileOfTheLanguage_data();
    void helpOpensTheFileOfTheLanguage();
    void helpWithoutAProgramToShowItSaysSo();
    void aWebPageWithoutABrowserSaysSo_data();
    void aWebPageWithoutABrowserSaysSo();
    void aDownloadedInstallerIsNeverStarted_data();
    void aDownloadedInstallerIsNeverStarted();

private:
    // The strings repeat the names of four test functions of this class. The compiler doesn't
    // compare them, so a renamed test needs its string changed too.
    CFixtureHolder m_fixture{{"aNewPeriodKeepsOrMovesThePosition", "theNoteDialogsAnswerDecidesTheNote",
                              "helpOpensTheFileOfTheLanguage", "aDownloadedInstallerIsNeverStarted"}};
};

// Qt Test calls this before every data row, not once for a test function.
void tst_ProjectCommands::init()
{
    m_fixture.Init();
}

// Runs after a failed check as well, since a failing QCOMPARE returns from the test at once. The
// authenticity object a test registers is a local of that test, so the registration must not last
// into the next one.
void tst_ProjectCommands::cleanup()
{
    CUpdateAuthenticity::Register(nullptr);
}

void tst_ProjectCommands::cleanupTestCase()
{
    m_fixture.Release();
}

void tst_ProjectCommands::aNewPeriodKeepsOrMovesThePosition_data()
{
    // Today is 15 November 2024; the project runs from November 2024 to
    // December 2025.
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("startMonth");
    QTest::addColumn<QString>("finishMonth");
    QTest::addColumn<QString>("position");
    // clang-format off
    QTest::newRow("the shown date stays inside") << "2024-12-10" << "2024-10" << "2025-06" << "2024-12-10";
    // The finish is the last day at 23:59:59, so 31 March still counts as inside and the position
    // stays.
    QTest::newRow("the shown date on the new finish") << "2025-03-31" << "2025-01" << "2025-03" << "2025-03-31";
    QTest::newRow("the shown date on the new start") << "2025-01-01" << "2025-01" << "2025-03" << "2025-01-01";
    // 10 May 2025 lies after the new finish, but today, 15 November 2024, is within September to
    // December, so the position moves to today.
    QTest::newRow("shown date out, today in") << "2025-05-10" << "2024-09" << "2024-12" << "2024-11-15";
    // Neither 10 December 2024 nor today lies in February to June 2025, so the first day of the
    // period is taken.
    QTest::newRow("neither inside") << "2024-12-10" << "2025-02" << "2025-06" << "2025-02-01";
    // A period that is wholly in the past also falls back to its first day, although its last day
    // would be nearer to the date shown.
    QTest::newRow("neither inside, period before") << "2024-12-10" << "2023-01" << "2023-12" << "2023-01-01";
    // clang-format on
}

void tst_ProjectCommands::aNewPeriodKeepsOrMovesThePosition()
{
    QFETCH(QString, shown);
    QFETCH(QString, startMonth);
    QFETCH(QString, finishMonth);
    QFETCH(QString, position);
    CCommandFixture& fix = *m_fixture;
    CLoggingDoc& doc = *fix.doc;
    SetPosition(doc, shown);
    const CCalendarPeriodResult period = Period(startMonth, finishMonth);
    fix.dialogs->periodAnswer = period;

    QVERIFY(fix.router.Route(CommandId::SetCalendarPeriod));

    QCOMPARE(fix.Position(), position);
    // A current day exists only if the position can be found in the new months, so this catches a
    // position left outside them.
    QVERIFY(doc.GetCurrentDay());
    QCOMPARE(doc.m_pProject->m_start, period.start);
    QCOMPARE(doc.m_pProject->m_finish, period.finish);
    QCOMPARE(QString::asprintf("%04d-%02d", doc.m_pMonths->front().m_nYear, doc.m_pMonths->front().m_nMonth),
             startMonth);
    QCOMPARE(QString::asprintf("%04d-%02d", doc.m_pMonths->back().m_nYear, doc.m_pMonths->back().m_nMonth),
             finishMonth);
    // The calculator keeps a plain pointer to the months. A new period brings a new list, and the
    // calculator must be given it or it would go on reading the old one.
    QCOMPARE(doc.m_calculator.m_pMonths, doc.m_pMonths.get());
    QCOMPARE(fix.log.modalFlags, QList<int>{1});
    // One command makes one undo step and one save. Both counts are compared before Undo is
    // routed, as they describe the period command alone.
    QCOMPARE(doc.m_undoList.size(), size_t(1));
    QCOMPARE(doc.savedPaths.size(), 1);
    QCOMPARE(CompactUpdates(fix.view), QStringList{QStringLiteral("11111:4:0")});
    QCOMPARE(doc.m_bModalOpen, quint8(0));

    // Undo gives the old period back.
    QVERIFY(fix.router.Route(CommandId::Undo));
    QCOMPARE(doc.m_pProject->m_start, Date(QStringLiteral("2024-11-01")));
    // November and December 2024 and the twelve months of 2025 make 14.
    QCOMPARE(doc.m_pMonths->size(), size_t(14));
    QVERIFY(SettleSaves(doc));
}

void tst_ProjectCommands::aCancelledPeriodChangesNothing()
{
    CCommandFixture& fix = *m_fixture;
    CLoggingDoc& doc = *fix.doc;
    // The cancelled answer still carries a valid period, one that leaves out the current position.
    // If the command used it in spite of Cancel, the start, the number of months and the position
    // would all differ below.
    CCalendarPeriodResult cancelled = Period(QStringLiteral("2025-02"), QStringLiteral("2025-03"));
    cancelled.nModalResult = IDCANCEL;
    fix.dialogs->periodAnswer = cancelled;
    // The dump is taken before the command and compared as a whole afterwards, so a change in a
    // table the test doesn't name is noticed too.
    const QStringList tables = DumpTables(doc);

    QVERIFY(fix.router.Route(CommandId::SetCalendarPeriod));

    QCOMPARE(doc.m_pProject->m_start, Date(QStringLiteral("2024-11-01")));
    QCOMPARE(doc.m_pMonths->size(), size_t(14));
    QCOMPARE(DumpTables(doc), tables);
    QCOMPARE(fix.Position(), QStringLiteral("2024-11-15"));
    QVERIFY(doc.savedPaths.isEmpty());
    QVERIFY(doc.m_undoList.empty());
    QVERIFY(fix.view.updates.isEmpty());
    QCOMPARE(doc.m_bModalOpen, quint8(0));
}

void tst_ProjectCommands::aShrunkPeriodAsksBeforeDeletingItsTransactions_data()
{
    // Transactions on 15 and 20 November 2024 and on 10 January 2025.
    QTest::addColumn<QString>("startMonth");
    QTest::addColumn<QString>("finishMonth");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("left");
    // The count is 2 because 15 and 20 November lie before 1 January 2025, while 10 January is
    // inside the new period.
    const QStringList two{"Transactions outside the new period: 2. They will be deleted. Do you want to change the "
                          "period?"};
    QTest::newRow("Yes deletes them") << "2025-01" << "2025-12" << int(IDYES) << two << "2025-01-01" << 1;
    QTest::newRow("No keeps the period") << "2025-01" << "2025-12" << int(IDNO) << two << "2024-11-01" << 3;
    // All three dates lie within November 2024 to June 2025. The answer is set to No on purpose: a
    // question asked by mistake would then also stop the change, and the undo and save counts
    // would show it.
    QTest::newRow("none outside asks nothing")
        << "2024-11" << "2025-06" << int(IDNO) << QStringList() << "2024-11-01" << 3;
}

void tst_ProjectCommands::aShrunkPeriodAsksBeforeDeletingItsTransactions()
{
    QFETCH(QString, startMonth);
    QFETCH(QString, finishMonth);
    QFETCH(int, answer);
    QFETCH(QStringList, asked);
    QFETCH(QString, start);
    QFETCH(int, left);
    CCommandFixture& fix = *m_fixture;
    CLoggingDoc& doc = *fix.doc;
    for (const char* day : {"2024-11-15", "2024-11-20", "2025-01-10"}) {
        // The undo and redo text of these inserts is dropped and not put on the undo list, so the
        // size checked below counts the period command alone.
        QString undo, redo;
        const CTime date = Date(QString::fromLatin1(day));
        QVERIFY(doc.m_manager.InsertTransaction(doc.m_manager.FindDay(date, *doc.m_pMonths), date,
                                                QStringLiteral("Rent"), 1, &doc.m_accounts.front(), nullptr, nullptr,
                                                5.0, QString(), false, QString(), doc.m_pMonths.get(), -1, undo, redo,
                                                true) > 0);
    }
    fix.env->messages.answer = answer;
    fix.dialogs->periodAnswer = Period(startMonth, finishMonth);

    QVERIFY(fix.router.Route(CommandId::SetCalendarPeriod));

    QStringList shown;
    // Icon and buttons are checked for each message, and the texts are collected so that one
    // comparison covers both the wording and the number of questions.
    for (const CShownMessage& message : fix.env->messages.shown) {
        shown << message.text;
        QCOMPARE(message.icon, int(CMessageBox::IconQuestion));
        QCOMPARE(message.buttons, int(CMessageBox::ButtonsYesNo));
    }
    QCOMPARE(shown, asked);
    QCOMPARE(doc.m_pProject->m_start, Date(start));
    QCOMPARE(Column(doc, "select count(*) from transactions"), QStringList{QString::number(left)});
    // A moved start shows that the period was taken. The row that asks nothing keeps the start and
    // only brings the finish forward, so it is known by its empty list of questions. Yes gives
    // true by the first test, No gives false by both, and the third row gives true by the second.
    const bool changed = start != QLatin1String("2024-11-01") || asked.isEmpty();
    QCOMPARE(doc.m_undoList.size(), size_t(changed ? 1 : 0));
    QCOMPARE(doc.savedPaths.size(), changed ? 1 : 0);
    QCOMPARE(doc.m_bModalOpen, quint8(0));
    QVERIFY(SettleSaves(doc));
}

void tst_ProjectCommands::aPeriodTooLongForTheAccountsChangesNothing_data()
{
    // A balance for every account on every day, at most 10,000,000 of them:
    // 300 accounts fit 33,333 days, so neither period below is taken.
    QTest::addColumn<QString>("startMonth");
    QTest::addColumn<QString>("finishMonth");
    QTest::addColumn<QString>("message");
    // 100 years with 25 leap days are 36,525 days, and 300 times that is 10,957,500, above the
    // bound.
    QTest::newRow("100 years") << "1990-01" << "2089-12"
                               << "The project would grow too large, so nothing was changed: its 300 accounts over "
                                  "36525 days need more than 10000000 account days.";
    // 1980 to 2070 are 33,238 days and January to April 2071 another 120, so 33,358 in all and
    // 10,007,400 account days. Without April it would be 33,328 days and 9,998,400, which fits: a
    // single month decides.
    QTest::newRow("just beyond the bound") << "1980-01" << "2071-04"
                                      << "The project would grow too large, so nothing was changed: its 300 accounts "
                                         "over 33358 days need more than 10000000 account days.";
}

void tst_ProjectCommands::aPeriodTooLongForTheAccountsChangesNothing()
{
    QFETCH(QString, startMonth);
    QFETCH(QString, finishMonth);
    QFETCH(QString, message);
    CCommandFixture& fix = *m_fixture;
    CLoggingDoc& doc = *fix.doc;
    const size_t stored = doc.m_accounts.size();
    // The loop counts accounts, not ids, so it ends at exactly 300 however many the fixture began
    // with. They are added in memory only and put into no table.
    for (int id = 1000; doc.m_accounts.size() < 300; ++id) {
        CAccount& account = doc.m_accounts.emplace_back();
        account.m_nId = id;
        account.m_strName = QStringLiteral("A%1").arg(id);
    }
    // A failing check returns early, so the added accounts are removed by a guard and not at the
    // end of the function. Otherwise the shared document would keep 300 accounts for the tests
    // after this one.
    const auto restore = qScopeGuard([&] { doc.m_accounts.resize(stored); });
    fix.dialogs->periodAnswer = Period(startMonth, finishMonth);
    const QStringList tables = DumpTables(doc);
    // Earlier messages are dropped so that the single one expected below must come from this
    // command.
    fix.env->messages.shown.clear();

    QVERIFY(fix.router.Route(CommandId::SetCalendarPeriod));

    QCOMPARE(fix.env->messages.shown.size(), 1);
    QCOMPARE(fix.env->messages.shown.front().text, message);
    QCOMPARE(doc.m_pProject->m_start, Date(QStringLiteral("2024-11-01")));
    QCOMPARE(doc.m_pMonths->size(), size_t(14));
    QCOMPARE(DumpTables(doc), tables);
    QVERIFY(doc.savedPaths.isEmpty());
    QVERIFY(doc.m_undoList.empty());
    QCOMPARE(doc.m_bModalOpen, quint8(0));
}

void tst_ProjectCommands::theFileOpensWithOrWithoutAPromptAfterThePasswordCommands_data()
{
    // The project's password before; the command (its dialog's answer: OK
    // with the new password and hint, or Cancel); whether opening the file
    // afterwards asks, with which hint, and which password opens it.
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("modalResult");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<int>("saves");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<QString>("storedHint");

    // clang-format off
    QTest::newRow("set") << "" << 32876 << IDOK << "s3cret" << "the cat" << 1 << true << "the cat";
    QTest::newRow("change") << "old one" << 32876 << IDOK << "new one" << "" << 1 << true << "";
    // The cancelled rows still carry a new password, which must have no effect: no save, and the
    // file opens as it did before.
    QTest::newRow("set cancelled") << "" << 32876 << IDCANCEL << "s3cret" << "" << 0 << false << "";
    QTest::newRow("change cancelled") << "old one" << 32876 << IDCANCEL << "new one" << "" << 0 << true << "old hint";
    // OK with an empty password ends the same way as the remove command: one save, no prompt at
    // the next opening and no hint left.
    QTest::newRow("set to nothing") << "old one" << 32876 << IDOK << "" << "" << 1 << false << "";
    // Removing uses no dialog answer, so the result is 0, which isn't IDOK. The old password is
    // therefore the one put ready for reopening, and no prompt may ask for it.
    QTest::newRow("remove") << "old one" << 32875 << 0 << "" << "" << 1 << false << "";
    // Removing a password that isn't there still saves the project once.
    QTest::newRow("remove when there is none") << "" << 32875 << 0 << "" << "" << 1 << false << "";
    // clang-format on
}

void tst_ProjectCommands::theFileOpensWithOrWithoutAPromptAfterThePasswordCommands()
{
    QFETCH(QString, before);
    QFETCH(int, id);
    QFETCH(int, modalResult);
    QFETCH(QString, newPassword);
    QFETCH(QString, hint);
    QFETCH(int, saves);
    QFETCH(bool, asks);
    QFETCH(QString, storedHint);
    CCommandFixture& fix = *m_fixture;
    {
        CLoggingDoc& doc = *fix.doc;
        if (!before.isEmpty()) {
            doc.m_manager.SetProjectPassword(*doc.m_pProject, CTovrinDoc::DigestOfTypedPassword(before),
                                             QStringLiteral("old hint"));
        }
        // The starting password has to be in the file itself, because the cancelled rows reopen
        // what was saved here. This save is settled and the fixture reset before the command, so
        // that the saves counted below belong to the command alone.
        doc.SaveProject(QString());
        QVERIFY(SettleSaves(doc));
        fix.Reset();
        CSetPasswordResult answer;
        answer.nModalResult = modalResult;
        answer.strNewPassword = newPassword;
        answer.strHint = hint;
        fix.dialogs->passwordAnswer = answer;

        QVERIFY(fix.router.Route(id));

        QCOMPARE(fix.doc->savedPaths.size(), saves);
        // The dialog is handed the digest of the present password, not its text, and an empty
        // string when the project has none.
        if (id == CommandId::SetPassword)
            QCOMPARE(fix.dialogs->strStoredDigest,
                     before.isEmpty() ? QString() : CTovrinDoc::DigestOfTypedPassword(before));
        // Setting or removing a password leaves no step to undo, in contrast to the period and the
        // note.
        QVERIFY(fix.doc->m_undoList.empty());
        QCOMPARE(fix.doc->m_bModalOpen, quint8(0));
        QVERIFY(SettleSaves(doc));
    }
    const QString path = fix.doc->GetProjectPath();
    // The dialogs hold a plain pointer to the document, so it is cleared before the document is
    // destroyed. The path was read first for the same reason.
    fix.dialogs->pDoc = nullptr;
    fix.doc.reset();

    // OK makes the new password the valid one; with any other result the old one is tried.
    const QString opening = modalResult == IDOK ? newPassword : before;
    CTestDoc reopened(fix.env->settings);
    fix.dialogs->typedPasswords << opening;
    QVERIFY(reopened.OpenProjectFile(path));
    // The first prompt of an open shows no hint.
    QCOMPARE(fix.dialogs->passwordHints.size(), asks ? 1 : 0);
    QCOMPARE(reopened.m_pProject->m_strHint, storedHint);
    QCOMPARE(reopened.m_pProject->m_strPassword, asks ? ContainerTest::Salted(opening) : QString());
}

void tst_ProjectCommands::theDigestFollowsThePasswordExactly()
{
    CCommandFixture& fix = *m_fixture;
    // Routes the command with OK and the given password and returns what the project then stores,
    // so that the results of several passwords can be compared.
    auto set = [&](const QString& password) {
        CSetPasswordResult answer;
        answer.nModalResult = IDOK;
        answer.strNewPassword = password;
        fix.dialogs->passwordAnswer = answer;
        fix.router.Route(CommandId::SetPassword);
        return fix.doc->m_pProject->m_strPassword;
    };
    const QString first = set(QStringLiteral("Garden 42"));
    QCOMPARE(first, ContainerTest::Salted(QStringLiteral("Garden 42")));
    // The same password gives the same digest each time, so nothing random goes into it.
    QCOMPARE(set(QStringLiteral("Garden 42")), first);
    // The two passwords differ only in the case of one letter, which must be enough to change the
    // digest.
    QVERIFY(set(QStringLiteral("garden 42")) != first);
    QVERIFY(SettleSaves(*fix.doc));
}

void tst_ProjectCommands::theNoteDialogsAnswerDecidesTheNote_data()
{
    // Both buttons of the note dialog end it with Cancel: Delete with the
    // text emptied, Close with the text as edited.
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("modalResult");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("recorded");
    // clang-format off
    QTest::newRow("Close without an edit") << "milk" << IDCANCEL << "milk" << "milk" << false;
    QTest::newRow("Close after an edit") << "milk" << IDCANCEL << "milk, eggs" << "milk, eggs" << true;
    QTest::newRow("Delete") << "milk" << IDCANCEL << "" << "" << true;
    QTest::newRow("a first note") << "" << IDCANCEL << "bread" << "bread" << true;
    // Only Cancel hands over the text. With OK, "other" is ignored and the note stays as it was.
    QTest::newRow("an answer that is not Cancel") << "milk" << IDOK << "other" << "milk" << false;
    // A dialog that couldn't be created leaves the text empty, just as Delete does. The result
    // code tells them apart, and without that test the note would be lost.
    QTest::newRow("not created") << "milk" << int(kDialogNotCreated) << "" << "milk" << false;
    // clang-format on
}

void tst_ProjectCommands::theNoteDialogsAnswerDecidesTheNote()
{
    QFETCH(QString, before);
    QFETCH(int, modalResult);
    QFETCH(QString, answer);
    QFETCH(QString, after);
    QFETCH(bool, recorded);
    CCommandFixture& fix = *m_fixture;
    CLoggingDoc& doc = *fix.doc;
    CDay* pDay = doc.GetCurrentDay();
    QVERIFY(pDay);
    const int packed = pDay->GetDate().GetPacked();
    QString undo, redo;
    // The starting note is set through the manager and its undo text dropped, so the undo list is
    // still empty when the command runs.
    doc.m_manager.SetDayNote(pDay, before, undo, redo);
    CNotesResult result;
    result.nModalResult = modalResult;
    result.strNote = answer;
    fix.dialogs->noteAnswer = result;

    QVERIFY(fix.router.Route(CommandId::Note));

    QCOMPARE(fix.dialogs->strNoteShown, before);
    QCOMPARE(pDay->m_strNote, after);
    QCOMPARE(StoredNote(doc, packed), after);
    QCOMPARE(doc.m_undoList.size(), size_t(recorded ? 1 : 0));
    QCOMPARE(fix.log.modalFlags, QList<int>{1});
    // The save and the view update come in every row, also when the note didn't change. Only the
    // undo step depends on a real change.
    QCOMPARE(doc.savedPaths.size(), 1);
    QCOMPARE(CompactUpdates(fix.view), QStringList{QStringLiteral("10000:3:0")});
    QCOMPARE(doc.m_bModalOpen, quint8(0));

    if (recorded) {
        QVERIFY(fix.router.Route(CommandId::Undo));
        // The day is fetched again after Undo, so the check doesn't rely on the earlier pointer
        // still being the current day.
        QCOMPARE(doc.GetCurrentDay()->m_strNote, before);
        QCOMPARE(StoredNote(doc, packed), before);
    }
    QVERIFY(SettleSaves(doc));
}

void tst_ProjectCommands::optionsApplyTheWorkingCopyOnlyOnOk_data()
{
    // The options dialog changes the copy to German, with automatic saving
    // as the row says.
    QTest::addColumn<int>("modalResult");
    QTest::addColumn<bool>("autoSave");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QStringList>("events");
    // clang-format off
    QTest::newRow("OK, every 10 minutes") << IDOK << true << 10
        << QStringList{"RunOptions", "StopAutoSaveTimer", "StartAutoSaveTimer:600000"};
    // The timer is given milliseconds: 1 minute is 60,000, and 10 minutes in the row before are
    // 600,000. It is stopped before it is started, so the new interval takes the place of the old
    // one.
    QTest::newRow("OK, every minute") << IDOK << true << 1
        << QStringList{"RunOptions", "StopAutoSaveTimer", "StartAutoSaveTimer:60000"};
    // Switching automatic saving off stops the timer and doesn't start it again, whatever the
    // minutes say.
    QTest::newRow("OK, automatic saving off") << IDOK << false << 10 << QStringList{"RunOptions", "StopAutoSaveTimer"};
    // After Cancel the timer isn't touched at all, so the running one keeps its interval.
    QTest::newRow("Cancel") << IDCANCEL << false << 10 << QStringList{"RunOptions"};
    // clang-format on
}

void tst_ProjectCommands::optionsApplyTheWorkingCopyOnlyOnOk()
{
    QFETCH(int, modalResult);
    QFETCH(bool, autoSave);
    QFETCH(int, minutes);
    QFETCH(QStringList, events);
    CCommandFixture& fix = *m_fixture;
    CSettings& settings = fix.env->settings;
    const QString settingsFolder = QDir(fix.env->dir.path()).filePath(QStringLiteral("settings"));
    QDir().mkpath(settingsFolder);
    SetRegistry("1011", settingsFolder);
    settings.autoSave = true;
    // 25 occurs in none of the rows, so the value shows whether the old or the edited setting is
    // in force.
    settings.autoSaveMinutes = 25;
    fix.ui->languages.clear();
    int copiedMinutes = 0;
    // This runs in place of the person using the dialog. It notes the minutes before it overwrites
    // them, which shows that the copy was filled from the present settings; a 0 left in
    // copiedMinutes would mean that the dialog didn't run.
    fix.dialogs->editOptions = [&](CSettings& copy) {
        copiedMinutes = copy.autoSaveMinutes;
        copy.autoSave = autoSave;
        copy.autoSaveMinutes = minutes;
        copy.language = QStringLiteral("de");
    };
    fix.dialogs->answer.nModalResult = modalResult;

    QVERIFY(fix.router.Route(CommandId::Options));

    const bool ok = modalResult == IDOK;
    QCOMPARE(copiedMinutes, 25);
    QCOMPARE(fix.log.events, events);
    QCOMPARE(settings.language, ok ? QStringLiteral("de") : QStringLiteral("en"));
    QCOMPARE(settings.autoSaveMinutes, ok ? minutes : 25);
    // German is language 1 of the interface.
    QCOMPARE(fix.ui->languages, ok ? QList<int>{1} : QList<int>());
    // A fresh object is read from the folder, so the result depends on what was written and not on
    // the settings in memory. After Cancel there must be no file, and reading gives the defaults.
    CSettings written;
    QCOMPARE(CSettingsFile::Read(written, settingsFolder),
             ok ? CSettingsFile::ReadResult::Json : CSettingsFile::ReadResult::Defaults);
    if (ok)
        QCOMPARE(written.language, QStringLiteral("de"));
    // Both view updates follow whether the dialog ended with OK or Cancel.
    QCOMPARE(CompactUpdates(fix.view), (QStringList{QStringLiteral("11111:4:0"), QStringLiteral("11111:5:0")}));
    QCOMPARE(fix.doc->m_updateViews.m_nHint, qint16(CUpdateViews::HintNothing));
    QVERIFY(fix.doc->savedPaths.isEmpty());
    QCOMPARE(fix.doc->m_bModalOpen, quint8(0));
}

void tst_ProjectCommands::helpOpensTheFileOfTheLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("file");
    // Whether the help file lies in the install folder.
    QTest::addColumn<bool>("installed");
    // clang-format off
    QTest::newRow("English") << "en" << "Corvane Tovrin en.chm" << true;
    // German, Spanish and Portuguese are shown the English file; of the languages listed here only
    // Russian has its own.
    QTest::newRow("German") << "de" << "Corvane Tovrin en.chm" << true;
    QTest::newRow("Spanish") << "es" << "Corvane Tovrin en.chm" << true;
    QTest::newRow("Portuguese") << "pt-br" << "Corvane Tovrin en.chm" << true;
    QTest::newRow("Russian") << "ru" << "Corvane Tovrin ru.chm" << true;
    QTest::newRow("English, none installed") << "en" << "Corvane Tovrin en.chm" << false;
    QTest::newRow("Russian, none installed") << "ru" << "Corvane Tovrin ru.chm" << false;
    // clang-format on
}

// The file is there but the desktop has no program that shows it: the
// person is told, with the file's name, instead of nothing happening.
void tst_ProjectCommands::helpWithoutAProgramToShowItSaysSo()
{
    CCommandFixture& fix = *m_fixture;
    fix.env->settings.language = QStringLiteral("en");
    const QString path = fix.env->install + QStringLiteral("/Corvane Tovrin en.chm");
    QVERIFY(WriteText(path, QByteArray("help")));
    fix.urls->bRefuse = true;

    QVERIFY(fix.router.Route(CommandId::Help));
    // The refusal is lifted and the file removed before the first check, because a failing check
    // returns at once and would leave both behind for the next test.
    fix.urls->bRefuse = false;
    QFile::remove(path);

    // The request is logged although it was refused, so this shows that the right file was tried
    // before the message came.
    QCOMPARE(fix.log.events, QStringList{QStringLiteral("open:") + path});
    QCOMPARE(fix.env->messages.shown.size(), 1);
    const CShownMessage& message = fix.env->messages.shown[0];
    QVERIFY2(message.text.contains(path), qPrintable(message.text));
    QVERIFY(message.text.contains(QStringLiteral("No program on this computer shows the help file")));
    QCOMPARE(message.icon, int(CMessageBox::IconInformation));
}

// Each Web menu item either opens its page or says, with the page's
// address, that nothing on this computer opens one.
void tst_ProjectCommands::aWebPageWithoutABrowserSaysSo_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("refused");
    // Each of the three pages gives two rows, one opened and one refused, so six in all.
    for (const auto& [name, id] : {std::pair{"home", CommandId::WebHome}, std::pair{"twitter", CommandId::WebTwitter},
                                   std::pair{"facebook", CommandId::WebFacebook}}) {
        QTest::newRow(qPrintable(QStringLiteral("%1 opened").arg(QLatin1String(name)))) << id << false;
        QTest::newRow(qPrintable(QStringLiteral("%1, no browser").arg(QLatin1String(name)))) << id << true;
    }
}

void tst_ProjectCommands::aWebPageWithoutABrowserSaysSo()
{
    QFETCH(int, command);
    QFETCH(bool, refused);
    CCommandFixture& fix = *m_fixture;
    fix.urls->bRefuse = refused;
    QVERIFY(fix.router.Route(command));
    fix.urls->bRefuse = false;

    QCOMPARE(fix.log.events.size(), 1);
    // What follows "open:" in the log is the address itself. It is taken from there and not
    // written out again, so the test holds for whichever page the command opens.
    const QString address = fix.log.events[0].mid(int(std::strlen("open:")));
    QVERIFY2(address.startsWith(QStringLiteral("https://")), qPrintable(address));
    // A page that opened needs no message, and the checks after this return are for the refused
    // rows only.
    if (!refused) {
        QVERIFY(fix.env->messages.shown.isEmpty());
        return;
    }
    QCOMPARE(fix.env->messages.shown.size(), 1);
    const CShownMessage& message = fix.env->messages.shown[0];
    QVERIFY2(message.text.contains(address), qPrintable(message.text));
    QVERIFY(message.text.contains(QStringLiteral("No program on this computer opens web pages")));
}

void tst_ProjectCommands::helpOpensTheFileOfTheLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, file);
    QFETCH(bool, installed);
    CCommandFixture& fix = *m_fixture;
    fix.env->settings.language = language;
    const QString path = fix.env->install + u'/' + file;
    // Only the installed rows create the file. The others rely on its absence, which is why each
    // row that writes it also removes it before checking.
    if (installed)
        QVERIFY(WriteText(path, QByteArray("help")));

    QVERIFY(fix.router.Route(CommandId::Help));
    if (installed)
        QFile::remove(path);

    if (installed) {
        QCOMPARE(fix.log.events, QStringList{QStringLiteral("open:") + path});
        QVERIFY(fix.env->messages.shown.isEmpty());
    } else {
        // Nothing to open: the person is told which file is missing.
        QVERIFY(fix.log.events.isEmpty());
        QCOMPARE(fix.env->messages.shown.size(), 1);
        const CShownMessage& message = fix.env->messages.shown[0];
        // The message names the full path, so the person knows which file is looked for and where.
        QVERIFY2(message.text.contains(path), qPrintable(message.text));
        QVERIFY(message.text.contains(QStringLiteral("No help file is installed")));
        QCOMPARE(message.icon, int(CMessageBox::IconInformation));
    }
}

void tst_ProjectCommands::aDownloadedInstallerIsNeverStarted_data()
{
    // The update dialog's answer and the authenticity test's verdict; what
    // the desktop is asked to open (the installer's folder at most).
    QTest::addColumn<int>("modalResult");
    QTest::addColumn<bool>("ready");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("revealed");
    // Verdict -1: the program's own test, which trusts no file yet.
    QTest::newRow("ready, no test yet") << IDOK << true << -1 << false << false;
    // Even a file found authentic only has its folder opened; starting it is left to the person.
    QTest::newRow("ready, authentic") << IDOK << true << 1 << true << true;
    QTest::newRow("ready, not authentic") << IDOK << true << 0 << true << false;
    // The scripted verdict is 1 here and in the Cancel row, yet the test of authenticity must not
    // be asked: without a finished download and OK there is nothing to show.
    QTest::newRow("nothing downloaded") << IDOK << false << 1 << false << false;
    QTest::newRow("Cancel") << IDCANCEL << true << 1 << false << false;
}

void tst_ProjectCommands::aDownloadedInstallerIsNeverStarted()
{
    QFETCH(int, modalResult);
    QFETCH(bool, ready);
    QFETCH(int, verdict);
    QFETCH(bool, asked);
    QFETCH(bool, revealed);
    CCommandFixture& fix = *m_fixture;
    const QString folder = QDir(fix.env->dir.path()).filePath(QStringLiteral("download"));
    QDir().mkpath(folder);
    const QString installer = QDir(folder).filePath(QStringLiteral("Setup.exe"));
    QVERIFY(WriteText(installer, QByteArray("MZ not really a program")));
    CScriptedAuthenticity authenticity;
    authenticity.bAuthentic = verdict == 1;
    // With -1 the scripted object isn't registered, so its list stays empty and the program's own
    // test decides.
    if (verdict >= 0)
        CUpdateAuthenticity::Register(&authenticity);
    CSoftwareUpdateResult answer;
    answer.nModalResult = modalResult;
    answer.bInstallReady = ready;
    answer.strInstallerPath = installer;
    fix.dialogs->updateAnswer = answer;
    const QString projectPath = fix.doc->GetProjectPath();

    QVERIFY(fix.router.Route(CommandId::CheckForUpdates));

    // The whole list is compared, so the file must be asked about exactly once, and by its full
    // path.
    QCOMPARE(authenticity.asked, asked ? QStringList{installer} : QStringList());
    // The events are compared as a complete list in order. Opening the installer itself, or
    // anything besides its folder, would add or change an entry and fail the test.
    QStringList expected{QStringLiteral("RunSoftwareUpdate")};
    if (revealed)
        expected << QStringLiteral("open:") + folder;
    QCOMPARE(fix.log.events, expected);
    QCOMPARE(fix.log.modalFlags, QList<int>{1});
    // The program runs on with its project.
    QCOMPARE(fix.doc->GetProjectPath(), projectPath);
    QVERIFY(fix.doc->GetCurrentDay());
    QCOMPARE(fix.doc->m_bModalOpen, quint8(0));
    // The downloaded file must still be in place afterwards, also when it was found not authentic.
    QVERIFY(QFileInfo(installer).isFile());
}

// This main creates a QCoreApplication and no GUI application, so the tests run without a display.
QTEST_GUILESS_MAIN(tst_ProjectCommands)
#include "tst_ProjectCommands.moc"
