#pragma once

// What the tests of the main window's commands share: one log of what the
// document asked of the outside (each dialog it ran, with the modal flag of
// that moment; the calculator, timers and addresses; its saves and
// messages), a dialog factory that answers every dialog as scripted, and a
// view that writes down the update flags it saw in a compact form.

#include "FilesTestTools.h"

#include "platform/CCommandRouter.h"
#include "platform/CUrlOpener.h"

#include <QUrl>

namespace CommandTest {

using namespace FilesTest;

// One shared log, in the order things happened.
struct CEventLog
{
    QStringList events;
    QList<int> modalFlags;
};

// "flags:hint:accounts-changed", the five pane flags in the order month
// grid, date panel, accounts panel, month strip, day summary.
inline QString Compact(const CUpdateViews& u)
{
    return QStringLiteral("%1%2%3%4%5:%6:%7")
        .arg(u.m_bMainView)
        .arg(u.m_bCalendarView)
        .arg(u.m_bPanelAccounts)
        .arg(u.m_bPanelTopView)
        .arg(u.m_bSummaryView)
        .arg(u.m_nHint)
        .arg(u.m_nAccountsChanged);
}

inline QStringList CompactUpdates(const CRecordingView& view)
{
    QStringList seen;
    for (const CSeenUpdate& update : view.updates)
        seen << Compact(update.flags);
    return seen;
}

// What every dialog answers: the modal result, its changed flag, its second
// flag (categories changed, the Manager request) and its undo records,
// newest first as the dialogs keep them.
struct CAnswer
{
    int nModalResult = kDialogNotCreated;
    bool bChanged = false;
    bool bSecondFlag = false;
    CUndoList undoRecords;
};

class CScriptedCommands : public CScriptedFiles
{
public:
    explicit CScriptedCommands(CEventLog& log) : m_log(log) {}

    CDialogResult RunProjectStatistics(const CProjectStatisticsRequest& request) override
    {
        Log(QStringLiteral("RunProjectStatistics"));
        nChartStep = request.nChartStep;
        return Plain<CDialogResult>();
    }
    CShowTransactionsResult RunShowTransactions(const CShowTransactionsRequest& request) override
    {
        Log(QStringLiteral("RunShowTransactions"));
        pShownDay = request.pDay;
        auto result = Plain<CShowTransactionsResult>();
        result.bChanged = answer.bChanged;
        result.undoRecords = answer.undoRecords;
        result.bCategoriesChanged = answer.bSecondFlag;
        return result;
    }
    CCategoriesResult RunCategories(const CCategoriesRequest&) override
    {
        Log(QStringLiteral("RunCategories"));
        CCategoriesResult result;
        static_cast<CChangedWithUndoResult&>(result) = ChangedWithUndo();
        return result;
    }
    CAccountsStateResult RunAccountsState(const CAccountsStateRequest& request) override
    {
        Log(QStringLiteral("RunAccountsState"));
        strTitle = request.strTitle;
        auto result = Plain<CAccountsStateResult>();
        result.bManagerRequest = answer.bSecondFlag;
        return result;
    }
    CChangedWithUndoResult RunAccounts(const CAccountsRequest& request) override
    {
        Log(QStringLiteral("RunAccounts"));
        strTitle = request.strTitle;
        strAccountName = request.strAccountName;
        // The Manager button of the overview opened this one: it answers
        // with its own script when there is one.
        if (accountsAnswer)
            return ChangedWithUndo(*accountsAnswer);
        return ChangedWithUndo();
    }
    CDialogResult RunCategoryChart(const CCategoryChartRequest& request) override
    {
        Log(QStringLiteral("RunCategoryChart:%1").arg(request.nMode));
        strTitle = request.strTitle;
        strDateText = request.strDateText;
        return Plain<CDialogResult>();
    }
    CChangedWithUndoResult RunExchangeRates(const CExchangeRatesRequest&) override
    {
        Log(QStringLiteral("RunExchangeRates"));
        return ChangedWithUndo();
    }
    CChangedResult RunReports(const CReportsRequest&) override
    {
        Log(QStringLiteral("RunReports"));
        auto result = Plain<CChangedResult>();
        result.bChanged = answer.bChanged;
        return result;
    }
    CChangedWithUndoResult RunSearch(const CSearchRequest&) override
    {
        Log(QStringLiteral("RunSearch"));
        return ChangedWithUndo();
    }
    CImportResult RunImport(const CImportRequest&) override
    {
        Log(QStringLiteral("RunImport"));
        auto result = Plain<CImportResult>();
        result.bImported = answer.bChanged;
        return result;
    }
    CDialogResult RunExport(const CExportRequest&) override
    {
        Log(QStringLiteral("RunExport"));
        return Plain<CDialogResult>();
    }
    CDialogResult RunSupport(const CSupportRequest&) override
    {
        Log(QStringLiteral("RunSupport"));
        return Plain<CDialogResult>();
    }
    CDialogResult RunReminders(const CRemindersRequest&) override
    {
        Log(QStringLiteral("RunReminders"));
        return Plain<CDialogResult>();
    }
    CShoppingListResult RunShoppingList(const CShoppingListRequest&) override
    {
        Log(QStringLiteral("RunShoppingList"));
        auto result = Plain<CShoppingListResult>();
        result.bChanged = answer.bChanged;
        result.bCategoriesChanged = answer.bSecondFlag;
        return result;
    }
    CCalendarPeriodResult RunCalendarPeriod(const CCalendarPeriodRequest& request) override
    {
        Log(QStringLiteral("RunCalendarPeriod"));
        if (periodAnswer)
            return *periodAnswer;
        return CDialogFactory::RunCalendarPeriod(request);
    }
    CNotesResult RunNotes(const CNotesRequest& request) override
    {
        Log(QStringLiteral("RunNotes"));
        strNoteShown = request.strNote;
        if (noteAnswer)
            return *noteAnswer;
        return CDialogFactory::RunNotes(request);
    }
    CDialogResult RunOptions(const COptionsRequest& request) override
    {
        Log(QStringLiteral("RunOptions"));
        if (editOptions && request.pWorkingCopy)
            editOptions(*request.pWorkingCopy);
        return Plain<CDialogResult>();
    }
    CSetPasswordResult RunSetPassword(const CSetPasswordRequest& request) override
    {
        Log(QStringLiteral("RunSetPassword"));
        strStoredDigest = request.strStoredDigest;
        if (passwordAnswer)
            return *passwordAnswer;
        return CDialogFactory::RunSetPassword(request);
    }
    CSoftwareUpdateResult RunSoftwareUpdate(const CSoftwareUpdateRequest& request) override
    {
        Log(QStringLiteral("RunSoftwareUpdate"));
        if (updateAnswer)
            return *updateAnswer;
        return CDialogFactory::RunSoftwareUpdate(request);
    }
    CNewTransactionResult RunNewTransaction(const CNewTransactionRequest& request) override
    {
        Log(QStringLiteral("RunNewTransaction"));
        return CDialogFactory::RunNewTransaction(request);
    }
    CVerificationResult RunVerification(const CVerificationRequest& request) override
    {
        Log(QStringLiteral("RunVerification"));
        return CDialogFactory::RunVerification(request);
    }
    CNewProjectResult RunNewProject(const CNewProjectRequest& request) override
    {
        Log(QStringLiteral("RunNewProject"));
        return CDialogFactory::RunNewProject(request);
    }
    CRenameProjectResult RunRenameProject(const CRenameProjectRequest& request) override
    {
        Log(QStringLiteral("RunRenameProject"));
        return CScriptedFiles::RunRenameProject(request);
    }
    CRestoreBackupResult RunRestoreBackup(const CRestoreBackupRequest& request) override
    {
        Log(QStringLiteral("RunRestoreBackup"));
        return CScriptedFiles::RunRestoreBackup(request);
    }
    CFileDialogResult RunOpenFileDialog(const CFileDialogRequest& request) override
    {
        Log(QStringLiteral("RunOpenFileDialog"));
        return CScriptedFiles::RunOpenFileDialog(request);
    }

    CAnswer answer;
    std::optional<CAnswer> accountsAnswer;
    std::optional<CCalendarPeriodResult> periodAnswer;
    std::optional<CNotesResult> noteAnswer;
    std::optional<CSetPasswordResult> passwordAnswer;
    std::optional<CSoftwareUpdateResult> updateAnswer;
    std::function<void(CSettings&)> editOptions;

    int nChartStep = 0;
    CDay* pShownDay = nullptr;
    QString strTitle;
    QString strDateText;
    QString strAccountName;
    QString strNoteShown;
    QString strStoredDigest;

private:
    void Log(const QString& name)
    {
        m_log.events << name;
        m_log.modalFlags << (pDoc ? pDoc->m_bModalOpen : -1);
    }
    template <class TResult> TResult Plain() const
    {
        TResult result;
        result.nModalResult = answer.nModalResult;
        return result;
    }
    CChangedWithUndoResult ChangedWithUndo(const CAnswer& scripted) const
    {
        CChangedWithUndoResult result;
        result.nModalResult = scripted.nModalResult;
        result.bChanged = scripted.bChanged;
        result.undoRecords = scripted.undoRecords;
        return result;
    }
    CChangedWithUndoResult ChangedWithUndo() const { return ChangedWithUndo(answer); }

    CEventLog& m_log;
};

class CLoggingUiServices : public CRecordingUiServices
{
public:
    explicit CLoggingUiServices(CEventLog& log) : m_log(log) {}
    void ShowCalculator(const QString& title) override { m_log.events << QStringLiteral("ShowCalculator:") + title; }
    void StopAutoSaveTimer() override { m_log.events << QStringLiteral("StopAutoSaveTimer"); }
    void StartAutoSaveTimer(int periodMs) override
    {
        m_log.events << QStringLiteral("StartAutoSaveTimer:%1").arg(periodMs);
    }

private:
    CEventLog& m_log;
};

// Writes down every address it is given; nothing is opened.
class CLoggingUrlOpener : public CUrlOpener
{
public:
    explicit CLoggingUrlOpener(CEventLog& log) : m_log(log) {}
    bool Open(const QUrl& url) override
    {
        m_log.events << QStringLiteral("open:") + (url.isLocalFile() ? url.toLocalFile() : url.toString());
        return !bRefuse;
    }
    // As a desktop without a program for the address.
    bool bRefuse = false;

private:
    CEventLog& m_log;
};

// A document that writes its saves into the log as well.
class CLoggingDoc : public CTestDoc
{
public:
    CLoggingDoc(CSettings& settings, CEventLog& log) : CTestDoc(settings), m_log(log) {}
    void SaveProject(const QString& path) override
    {
        m_log.events << QStringLiteral("save");
        CTestDoc::SaveProject(path);
    }

private:
    CEventLog& m_log;
};

// A record of one user action, with commands that are never replayed.
inline CUndoRecord Record(const QString& tag)
{
    CUndoRecord record;
    record.m_strUndo = QStringLiteral("undo %1;").arg(tag);
    record.m_strRedo = QStringLiteral("redo %1;").arg(tag);
    return record;
}

inline QStringList UndoTags(const CUndoList& list)
{
    QStringList tags;
    for (const CUndoRecord& record : list)
        tags << record.m_strUndo;
    return tags;
}

// A new project, every seam logging into one log, a recording view, and a
// router with the document as its command target.
class CCommandFixture
{
public:
    CCommandFixture()
    {
        env = std::make_unique<CEnvironment>();
        backups = QDir(env->dir.path()).filePath(QStringLiteral("backups"));
        QDir().mkpath(backups);
        SetRegistry("1041", backups);
        SetRegistry("1002", QString());
        dialogs = std::make_unique<CScriptedCommands>(log);
        CDialogFactory::Register(dialogs.get());
        ui = std::make_unique<CLoggingUiServices>(log);
        CUiServices::Register(ui.get());
        urls = std::make_unique<CLoggingUrlOpener>(log);
        CUrlOpener::Register(urls.get());
        doc = std::make_unique<CLoggingDoc>(env->settings, log);
        dialogs->pDoc = doc.get();
        doc->CreateWorkingDatabase();
        doc->RebuildAccountFilter();
        doc->AddView(&view);
        router.SetDocument(doc.get());
        Reset();
    }
    ~CCommandFixture()
    {
        CUrlOpener::Register(nullptr);
        CUiServices::Register(nullptr);
        CDialogFactory::Register(nullptr);
        doc.reset();
        dialogs.reset();
        env.reset();
    }

    // Forgets what set-up did: the log, the saves, the undo and redo
    // stacks, the views' updates and messages. The update flags are left in
    // a state no command makes, so that "as they were" is seen.
    void Reset()
    {
        dialogs->answer = CAnswer();
        dialogs->accountsAnswer.reset();
        dialogs->periodAnswer.reset();
        dialogs->noteAnswer.reset();
        dialogs->passwordAnswer.reset();
        dialogs->updateAnswer.reset();
        dialogs->editOptions = nullptr;
        ui->languages.clear();
        // Today, where a new project starts.
        doc->m_nYear = 2024;
        doc->m_nMonth = 11;
        doc->m_nDay = 15;
        log.events.clear();
        log.modalFlags.clear();
        doc->savedPaths.clear();
        doc->m_undoList.clear();
        doc->m_redoList.clear();
        view.updates.clear();
        env->messages.shown.clear();
        doc->m_updateViews.Clear();
        doc->m_updateViews.m_bMainView = 1;
        doc->m_updateViews.m_nHint = CUpdateViews::HintMonthChanged;
    }

    // The shown date, "yyyy-mm-dd".
    QString Position() const { return QString::asprintf("%04d-%02d-%02d", doc->m_nYear, doc->m_nMonth, doc->m_nDay); }

    CEventLog log;
    std::unique_ptr<CEnvironment> env;
    QString backups;
    std::unique_ptr<CScriptedCommands> dialogs;
    std::unique_ptr<CLoggingUiServices> ui;
    std::unique_ptr<CLoggingUrlOpener> urls;
    std::unique_ptr<CLoggingDoc> doc;
    CRecordingView view;
    CCommandRouter router;
};

// A fresh fixture for every row, except in the test functions named: their
// rows only read the project or put back what they change, and share one
// fixture, each row starting from Reset(). A fixture costs a new project.
class CFixtureHolder
{
public:
    explicit CFixtureHolder(QList<QByteArray> shared) : m_shared(std::move(shared)) {}
    void Init()
    {
        const QByteArray function(QTest::currentTestFunction());
        if (m_pFix && function == m_function && m_shared.contains(function)) {
            m_pFix->Reset();
            return;
        }
        m_pFix.reset();
        m_pFix = std::make_unique<CCommandFixture>();
        m_function = function;
    }
    void Release() { m_pFix.reset(); }
    CCommandFixture& operator*() const { return *m_pFix; }
    CCommandFixture* operator->() const { return m_pFix.get(); }

private:
    QList<QByteArray> m_shared;
    QByteArray m_function;
    std::unique_ptr<CCommandFixture> m_pFix;
};

} // namespace CommandTest
