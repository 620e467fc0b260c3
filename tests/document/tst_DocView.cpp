// The document/view layer and the seams: views updated in the order they
// were added, commands carried from the view to the application, the
// message box, the URL opener and the dialog factory's answer for a dialog
// that could not be created.

#include "document/CDialogFactory.h"
#include "model/CProject.h"
#include "platform/CCommandRouter.h"
#include "platform/CCommandTarget.h"
#include "platform/CDocumentBase.h"
#include "platform/CMessageBox.h"
#include "platform/CUrlOpener.h"
#include "platform/CViewBase.h"
#include "platform/DialogResults.h"

#include <QTest>

#include <memory>

namespace {

// Logs an update as name:sender:hint:object, for example grid:doc:4:object. Several views write to
// one list, so the list also shows the order in which they were reached. The list is held by
// reference and must outlive the view.
class CNamedView : public CViewBase
{
public:
    CNamedView(QStringList& log, QString name) : m_log(log), m_strName(std::move(name)) {}
    void OnUpdate(CViewBase* pSender, long hint, void* pObject) override
    {
        m_log << QStringLiteral("%1:%2:%3:%4")
                     .arg(m_strName)
                     .arg(pSender ? QStringLiteral("view") : QStringLiteral("doc"))
                     .arg(hint)
                     .arg(pObject ? QStringLiteral("object") : QStringLiteral("none"));
    }

private:
    QStringList& m_log;
    QString m_strName;
};

// A command target that logs name:id when one of its mapped commands runs. All targets of a test
// share one list, so it tells which of them handled a command and whether a second one did as
// well.
class CTarget : public CCommandTarget
{
public:
    CTarget(QStringList& log, QString name) : m_log(log), m_strName(std::move(name)) {}
    void Map(int id)
    {
        MapCommand(id, [this, id] { m_log << m_strName + QLatin1Char(':') + QString::number(id); });
    }

private:
    QStringList& m_log;
    QString m_strName;
};

// Stands in for the desktop's opener: it keeps the address and reports success, so a test starts
// no browser and a false result can only come from the check in front of it.
class CRecordingOpener : public CUrlOpener
{
public:
    bool Open(const QUrl& url) override
    {
        opened << url;
        return true;
    }
    QList<QUrl> opened;
};

} // namespace

// The message box, the URL opener and the dialog factory are registered through static calls and
// so outlast a test function. A test that registers a local object takes it out again with nullptr
// before its first comparison, because a failing QCOMPARE returns at once and would leave a
// pointer to a destroyed object behind.
class tst_DocView : public QObject
{
    Q_OBJECT

private slots:
    void viewsAreUpdatedInTheOrderTheyWereAdded();
    void theSendingViewIsNotUpdated();
    void aDestroyedViewLeavesItsDocument();
    void aViewThatLeavesDuringAnUpdateIsNotUpdatedAgain();
    void titleChangesReachTheObserver();
    void commandsGoToTheFirstTargetThatHandlesThem_data();
    void commandsGoToTheFirstTargetThatHandlesThem();
    void anUnattendedMessageBoxAnswersWithTheButtonThatChangesNothing_data();
    void anUnattendedMessageBoxAnswersWithTheButtonThatChangesNothing();
    void theRegisteredMessageBoxShowsTheMessage();
    void onlyWebAndFileAddressesReachTheOpener_data();
    void onlyWebAndFileAddressesReachTheOpener();
    void aDialogThatCouldNotBeCreatedChangesNothing();
    void aDialogThatCouldNotBeCreatedGivesItsInputsBack();
    void theRegisteredFactoryRunsTheDialogs();
};

void tst_DocView::viewsAreUpdatedInTheOrderTheyWereAdded()
{
    QStringList log;
    CDocumentBase doc;
    const QStringList names = {QStringLiteral("top"),      QStringLiteral("grid"),  QStringLiteral("calendar"),
                               QStringLiteral("accounts"), QStringLiteral("chart"), QStringLiteral("summary")};
    // The document is given raw pointers. Holding the views through unique_ptr keeps their
    // addresses fixed when the vector grows.
    std::vector<std::unique_ptr<CNamedView>> views;
    for (const QString& name : names) {
        views.push_back(std::make_unique<CNamedView>(log, name));
        doc.AddView(views.back().get());
    }
    int object = 0;
    // Hint and object are arbitrary; the views log only whether the object pointer is null, so the
    // first entry is top:doc:4:object.
    doc.UpdateAllViews(nullptr, 4, &object);
    QStringList expected;
    for (const QString& name : names)
        expected << name + QStringLiteral(":doc:4:object");
    QCOMPARE(log, expected);
}

void tst_DocView::theSendingViewIsNotUpdated()
{
    QStringList log;
    CDocumentBase doc;
    CNamedView first(log, QStringLiteral("a"));
    CNamedView second(log, QStringLiteral("b"));
    doc.AddView(&first);
    doc.AddView(&second);
    // The sender is left out, and the other view learns that a view sent the update. Hint and
    // object are not given, so their defaults, 0 and null, appear in the entry.
    doc.UpdateAllViews(&first);
    QCOMPARE(log, QStringList{QStringLiteral("b:view:0:none")});
}

void tst_DocView::aDestroyedViewLeavesItsDocument()
{
    QStringList log;
    CDocumentBase doc;
    CNamedView kept(log, QStringLiteral("kept"));
    {
        // Lives only inside this block and is added before the view that stays. Its destructor has
        // to take it off the document's list, or the update below would call through a dangling
        // pointer.
        CNamedView gone(log, QStringLiteral("gone"));
        doc.AddView(&gone);
        doc.AddView(&kept);
        QCOMPARE(gone.GetDocumentBase(), &doc);
    }
    QCOMPARE(doc.GetViews().size(), size_t(1));
    doc.UpdateAllViews(nullptr);
    QCOMPARE(log, QStringList{QStringLiteral("kept:doc:0:none")});
}

void tst_DocView::aViewThatLeavesDuringAnUpdateIsNotUpdatedAgain()
{
    // The first view removes the second while it updates.
    class CRemovingView : public CViewBase
    {
    public:
        // Set after construction, since the view to be removed is created later than this one.
        CViewBase* pOther = nullptr;
        void OnUpdate(CViewBase*, long, void*) override { GetDocumentBase()->RemoveView(pOther); }
    };
    QStringList log;
    CDocumentBase doc;
    CRemovingView remover;
    CNamedView removed(log, QStringLiteral("removed"));
    CNamedView last(log, QStringLiteral("last"));
    remover.pOther = &removed;
    // The remover goes first, so the second view is still waiting for its update when it is taken
    // off the list. That is the case where a loop over the document's views could reach a stale
    // entry.
    doc.AddView(&remover);
    doc.AddView(&removed);
    doc.AddView(&last);
    doc.UpdateAllViews(nullptr);
    // The view behind the removed one must still get its turn: the removal may neither end the
    // round nor skip the next view.
    QCOMPARE(log, QStringList{QStringLiteral("last:doc:0:none")});
    // Leaving the document also clears the view's link back to it.
    QCOMPARE(removed.GetDocumentBase(), nullptr);
}

void tst_DocView::titleChangesReachTheObserver()
{
    CDocumentBase doc;
    QStringList titles;
    doc.SetTitleObserver([&titles](const QString& title) { titles << title; });
    doc.SetTitle(QStringLiteral("Home"));
    QCOMPARE(doc.GetTitle(), QStringLiteral("Home"));
    QCOMPARE(titles, QStringList{QStringLiteral("Home")});
}

void tst_DocView::commandsGoToTheFirstTargetThatHandlesThem_data()
{
    // The four id lists say which commands each target maps; handledBy is the single expected log
    // entry, and an empty one means that no target takes the command.
    QTest::addColumn<QList<int>>("viewIds");
    QTest::addColumn<QList<int>>("documentIds");
    QTest::addColumn<QList<int>>("frameIds");
    QTest::addColumn<QList<int>>("appIds");
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("handledBy");

    const QList<int> none;
    // View and document both map the id, so an entry from the document would show a wrong order or
    // a command that was passed on after it had been handled.
    QTest::newRow("the view's own command")
        << QList<int>{57634} << QList<int>{57634} << none << none << 57634 << "view:57634";
    QTest::newRow("the document before the frame")
        << none << QList<int>{57600} << QList<int>{57600} << QList<int>{57600} << 57600 << "doc:57600";
    QTest::newRow("the frame before the application")
        << none << none << QList<int>{57665} << QList<int>{57665} << 57665 << "frame:57665";
    QTest::newRow("the application last") << none << none << none << QList<int>{57664} << 57664 << "app:57664";
    // Every target maps something, but none maps 5: the router must compare ids and not stop at
    // the first target that has commands.
    QTest::newRow("nobody") << QList<int>{1} << QList<int>{2} << QList<int>{3} << QList<int>{4} << 5 << "";
}

void tst_DocView::commandsGoToTheFirstTargetThatHandlesThem()
{
    QFETCH(QList<int>, viewIds);
    QFETCH(QList<int>, documentIds);
    QFETCH(QList<int>, frameIds);
    QFETCH(QList<int>, appIds);
    QFETCH(int, command);
    QFETCH(QString, handledBy);

    QStringList log;
    CTarget view(log, QStringLiteral("view"));
    CTarget doc(log, QStringLiteral("doc"));
    CTarget frame(log, QStringLiteral("frame"));
    CTarget app(log, QStringLiteral("app"));
    for (int id : viewIds)
        view.Map(id);
    for (int id : documentIds)
        doc.Map(id);
    for (int id : frameIds)
        frame.Map(id);
    for (int id : appIds)
        app.Map(id);
    CCommandRouter router;
    router.SetActiveView(&view);
    router.SetDocument(&doc);
    router.SetFrame(&frame);
    router.SetApplication(&app);

    // The router's answer tells whether some target took the command.
    QCOMPARE(router.Route(command), !handledBy.isEmpty());
    // The whole log is compared, so a second target that also ran the command makes the test fail.
    QCOMPARE(log, handledBy.isEmpty() ? QStringList() : QStringList{handledBy});
}

void tst_DocView::anUnattendedMessageBoxAnswersWithTheButtonThatChangesNothing_data()
{
    // The answer expected when no box can ask the user: Cancel where the set has it, otherwise No,
    // and OK where it is the only button.
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("answer");
    QTest::newRow("OK") << int(CMessageBox::ButtonsOk) << IDOK;
    QTest::newRow("OK, Cancel") << int(CMessageBox::ButtonsOkCancel) << IDCANCEL;
    QTest::newRow("Yes, No") << int(CMessageBox::ButtonsYesNo) << IDNO;
    QTest::newRow("Yes, No, Cancel") << int(CMessageBox::ButtonsYesNoCancel) << IDCANCEL;
    QTest::newRow("Retry, Cancel") << int(CMessageBox::ButtonsRetryCancel) << IDCANCEL;
}

void tst_DocView::anUnattendedMessageBoxAnswersWithTheButtonThatChangesNothing()
{
    QFETCH(int, buttons);
    QFETCH(int, answer);
    // With nothing registered there is no box to show, and Message has to answer by itself.
    CMessageBox::Register(nullptr);
    QCOMPARE(CMessageBox::Message(QStringLiteral("Sure?"), QStringLiteral("Corvane Tovrin"), CMessageBox::IconQuestion,
                                  buttons),
             answer);
}

void tst_DocView::theRegisteredMessageBoxShowsTheMessage()
{
    class CRecorder : public CMessageBox
    {
    public:
        int Show(const QString& text, const QString& caption, int icon, int buttons) override
        {
            seen << text << caption << QString::number(icon) << QString::number(buttons);
            // Differs from the IDNO that an unattended Yes, No box gives, so the answer checked
            // below can only have come from this recorder.
            return IDYES;
        }
        QStringList seen;
    } recorder;
    CMessageBox::Register(&recorder);
    const int answer = CMessageBox::Message(QStringLiteral("Delete?"), QStringLiteral("Corvane Tovrin"),
                                            CMessageBox::IconQuestion, CMessageBox::ButtonsYesNo);
    CMessageBox::Register(nullptr);
    QCOMPARE(answer, IDYES);
    // Icon and button set are compared as written-out numbers, so a changed enum value is noticed
    // here.
    QCOMPARE(recorder.seen, (QStringList{QStringLiteral("Delete?"), QStringLiteral("Corvane Tovrin"),
                                         QStringLiteral("32"), QStringLiteral("4")}));
}

void tst_DocView::onlyWebAndFileAddressesReachTheOpener_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << "https://example.org/tovrin" << true;
    QTest::newRow("http") << "http://example.org/" << true;
    // A file address has no host and may contain blanks; the demand for a host applies to web
    // addresses only.
    QTest::newRow("a local help file") << "file:///opt/tovrin/Corvane Tovrin en.chm" << true;
    // QUrl turns the scheme into lower case when it parses the address, so a comparison with https
    // still matches.
    QTest::newRow("upper-case scheme") << "HTTPS://example.org/" << true;
    QTest::newRow("a script") << "javascript:alert(1)" << false;
    QTest::newRow("a program by its scheme") << "ssh://example.org/" << false;
    QTest::newRow("mail") << "mailto:someone@example.org" << false;
    QTest::newRow("ftp") << "ftp://example.org/file" << false;
    // Without a scheme QUrl gives a relative address; a bare path must not be taken for a file
    // address.
    QTest::newRow("no scheme") << "/usr/bin/xterm" << false;
    // The scheme alone is not enough: between the second and third slash the host is empty.
    QTest::newRow("web without a host") << "http:///path" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_DocView::onlyWebAndFileAddressesReachTheOpener()
{
    QFETCH(QString, address);
    QFETCH(bool, opened);
    CRecordingOpener opener;
    CUrlOpener::Register(&opener);
    const bool result = CUrlOpener::OpenUrl(QUrl(address));
    CUrlOpener::Register(nullptr);
    QCOMPARE(result, opened);
    // Checked besides the result, because a refused address must not have reached the opener at
    // all, not merely have been answered with false.
    QCOMPARE(opener.opened.size(), opened ? 1 : 0);
}

void tst_DocView::aDialogThatCouldNotBeCreatedChangesNothing()
{
    // No factory is registered here, so Current gives the fallback whose dialogs cannot be
    // created.
    CDialogFactory& factory = CDialogFactory::Current();
    // One call per dialog with an empty request. A dialog added to the factory needs a line here,
    // or its fallback answer goes unchecked.
    const QList<int> results = {
        factory.RunProjectStatistics({}).nModalResult,
        factory.RunShowTransactions({}).nModalResult,
        factory.RunCategories({}).nModalResult,
        factory.RunAccountsState({}).nModalResult,
        factory.RunAccounts({}).nModalResult,
        factory.RunCategoryChart({}).nModalResult,
        factory.RunExchangeRates({}).nModalResult,
        factory.RunReports({}).nModalResult,
        factory.RunSearch({}).nModalResult,
        factory.RunImport({}).nModalResult,
        factory.RunExport({}).nModalResult,
        factory.RunSupport({}).nModalResult,
        factory.RunReminders({}).nModalResult,
        factory.RunShoppingList({}).nModalResult,
        factory.RunCalendarPeriod({}).nModalResult,
        factory.RunNewProject({}).nModalResult,
        factory.RunNotes({}).nModalResult,
        factory.RunOptions({}).nModalResult,
        factory.RunRenameProject({}).nModalResult,
        factory.RunRestoreBackup({}).nModalResult,
        factory.RunSetPassword({}).nModalResult,
        factory.RunGetPassword({}).nModalResult,
        factory.RunNewTransaction({}).nModalResult,
        factory.RunVerification({}).nModalResult,
        factory.RunSoftwareUpdate({}).nModalResult,
        factory.RunSaveFileDialog({}).nModalResult,
        factory.RunOpenFileDialog({}).nModalResult,
    };
    for (int result : results) {
        QCOMPARE(result, -1);
        // The answer must be neither OK nor Cancel, so a caller that compares with either of them
        // takes no branch meant for a closed dialog.
        QVERIFY(result != IDOK && result != IDCANCEL);
    }

    const CShowTransactionsResult transactions = factory.RunShowTransactions({});
    // The other fields matter too: a caller that reads the change flags or the undo records must
    // find nothing to refresh and nothing to put on its undo list.
    QVERIFY(!transactions.bChanged && !transactions.bCategoriesChanged && transactions.undoRecords.empty());
    const CChangedWithUndoResult categories = factory.RunCategories({});
    QVERIFY(!categories.bChanged && categories.undoRecords.empty());
    QVERIFY(!factory.RunAccountsState({}).bManagerRequest);
    QVERIFY(!factory.RunReports({}).bChanged);
    QVERIFY(!factory.RunImport({}).bImported);
    const CShoppingListResult shopping = factory.RunShoppingList({});
    QVERIFY(!shopping.bChanged && !shopping.bCategoriesChanged);
    const CNewTransactionResult sheet = factory.RunNewTransaction({});
    QVERIFY(sheet.undoRecords.empty() && !sheet.bCategoriesChanged && !sheet.bApproved && !sheet.bRemind);
    QCOMPARE(sheet.nKind, 0);
    const CVerificationResult verification = factory.RunVerification({});
    QVERIFY(!verification.bDueChanged && !verification.bBudgetChanged);
    const CSoftwareUpdateResult update = factory.RunSoftwareUpdate({});
    QVERIFY(!update.bInstallReady && update.strInstallerPath.isEmpty());
    QVERIFY(factory.RunGetPassword({}).strDigest.isEmpty());
    QVERIFY(factory.RunSetPassword({}).strNewPassword.isEmpty());
    QVERIFY(factory.RunRestoreBackup({}).strChosenPath.isEmpty());
}

void tst_DocView::aDialogThatCouldNotBeCreatedGivesItsInputsBack()
{
    CDialogFactory& factory = CDialogFactory::Current();

    // A note dialog that could not open must not overwrite the day's note.
    CNotesRequest notes;
    notes.strNote = QStringLiteral("Pay the rent");
    // The caller can store the returned note as it is: "Pay the rent" goes in and comes back,
    // where an empty string would erase it.
    QCOMPARE(factory.RunNotes(notes).strNote, notes.strNote);

    CProject project(nullptr);
    project.m_start = CTime(2024, 11, 1, 0, 0, 0);
    project.m_finish = CTime(2025, 12, 31, 23, 59, 59);
    CCalendarPeriodRequest period;
    // The request carries no dates of its own; the fallback has to read both ends of the period
    // from the project.
    period.pProject = &project;
    const CCalendarPeriodResult periodResult = factory.RunCalendarPeriod(period);
    QCOMPARE(periodResult.start, project.m_start);
    QCOMPARE(periodResult.finish, project.m_finish);

    CRenameProjectRequest rename;
    rename.strProjectPath = QStringLiteral("/home/user/Plans/Home.tovrin");
    // The new path equals the old one, which leaves the project under its present name.
    QCOMPARE(factory.RunRenameProject(rename).strNewPath, rename.strProjectPath);

    CNewProjectRequest newProject;
    newProject.strProposedName = QStringLiteral("Untitled 2");
    QCOMPARE(factory.RunNewProject(newProject).strName, newProject.strProposedName);

    CSetPasswordRequest password;
    password.strStoredHint = QStringLiteral("the cat");
    // The stored hint comes back while the new password stays empty, as checked in the test
    // before.
    QCOMPARE(factory.RunSetPassword(password).strHint, password.strStoredHint);

    CNewTransactionRequest sheet;
    sheet.start = CTime(2024, 11, 15, 0, 0, 0);
    sheet.endBy = project.m_finish;
    const CNewTransactionResult sheetResult = factory.RunNewTransaction(sheet);
    QCOMPARE(sheetResult.start, sheet.start);
    QCOMPARE(sheetResult.endBy, sheet.endBy);

    CFileDialogRequest file;
    file.strProposedPath = QStringLiteral("/home/user/Plans/Home.tovrin");
    QCOMPARE(factory.RunSaveFileDialog(file).strPath, file.strProposedPath);
    // The same request serves both file dialogs, and both give the proposed path back; only the
    // modal result tells that nobody chose it.
    QCOMPARE(factory.RunOpenFileDialog(file).strPath, file.strProposedPath);
}

void tst_DocView::theRegisteredFactoryRunsTheDialogs()
{
    class CScripted : public CDialogFactory
    {
    public:
        // Only this dialog is overridden. The export dialog called below falls through to the base
        // class and keeps its answer of -1.
        CNotesResult RunNotes(const CNotesRequest&) override
        {
            CNotesResult result;
            // Cancel together with a changed note is an unlikely pair, chosen so that both values
            // can be seen to arrive unaltered from the registered factory.
            result.nModalResult = IDCANCEL;
            result.strNote = QStringLiteral("edited");
            return result;
        }
    } scripted;
    CDialogFactory::Register(&scripted);
    const CNotesResult result = CDialogFactory::Current().RunNotes({});
    const CDialogResult other = CDialogFactory::Current().RunExport({});
    CDialogFactory::Register(nullptr);
    QCOMPARE(result.nModalResult, IDCANCEL);
    QCOMPARE(result.strNote, QStringLiteral("edited"));
    QCOMPARE(other.nModalResult, -1);
    // With the scripted factory taken out, the notes dialog is back to the fallback answer.
    QCOMPARE(CDialogFactory::Current().RunNotes({}).nModalResult, -1);
}

// Runs with a core application and no GUI, so a test that needed a real window could not work
// here.
QTEST_GUILESS_MAIN(tst_DocView)
#include "tst_DocView.moc"
