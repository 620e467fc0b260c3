#pragma once

#include "document/CBackupList.h"
#include "document/projectfile/CProjectFile.h"
#include "document/CUpdateViews.h"
#include "document/DialogTypes.h"
#include "model/CAccount.h"
#include "model/CAccountFilterEntry.h"
#include "model/CCategory.h"
#include "model/CManager.h"
#include "model/CMonth.h"
#include "model/CProjectCalculator.h"
#include "model/CRateManager.h"
#include "model/CReportInfo.h"
#include "model/CShopingItem.h"
#include "model/CTransactionStamp.h"
#include "model/CUndoRecord.h"
#include "platform/CDocumentBase.h"

#include <QString>

#include <array>
#include <atomic>
#include <initializer_list>
#include <memory>
#include <mutex>

class CChangedDays;
class COlderProject;
class COlderProjectConverter;
class CProject;
struct CReadResult;
class CSaveFileOps;
class CSaveWorker;
class CUndoPacker;
struct CSaveRequest;
struct CSaveResult;
class QObject;
class CSeriesRule;
class CSettings;
class CUtilFuncs;
class SQLite3Exception;

// The document of the open project and the hub through which every view,
// dialog and command reaches it: the lists of the project, the data manager
// with the open database, the balance engine, the rate store, the calendar
// position, the undo and redo stacks and the view-update flags. It lives from
// start-up to exit and switches from project to project without being
// recreated.
//
// Everything runs on the user-interface thread. Every command handler runs
// behind a guard: a database failure is reported in a message box, an
// interrupted batch is rolled back and the lists are loaded again, and the
// program goes on.
class CTovrinDoc : public CDocumentBase
{
public:
    // The folder "Corvane" in the private temporary folder: the working
    // files of the open project.
    static constexpr const char* kWorkFolderName = "Corvane";
    static constexpr const char* kShippedRateStore = "Resources/default.dat";
    static constexpr const char* kShippedRateStoreName = "default.dat";
    static constexpr const char* kProjectExtension = ".tovrin";
    // The base of a new project whose default currency is not in the seed.
    static constexpr const char* kFallbackBaseCurrency = "USD";
    // How often a new project's rate store is copied and opened before the
    // project goes on with a store of its own.
    static constexpr int kRateStoreAttempts = 10;

    // The settings are the application's; not owned.
    explicit CTovrinDoc(CSettings& settings);
    ~CTovrinDoc() override;

    // ------------------------------------------------------------ lifecycle
    CManager& GetManager() { return m_manager; }
    QString GetProjectPath() const { return m_strProjectPath; }
    // Stores the path, names the project after the file (".tovrin" removed)
    // and sets the title.
    void SetProjectPath(const QString& path);
    // Whatever the text, the title is the project's name.
    void SetTitle(const QString& text) override;
    virtual void RefreshViews();
    // Empties the in-memory project (undo and redo included) before a load
    // or a new project.
    virtual void ResetDocumentData();
    virtual void ClearAccountFilter();
    virtual void ClearMonths();
    virtual void ClearReports();
    virtual void RebuildAccountFilter();
    virtual void SetBaseCurrency(const QString& code);
    // Fills the lists, which must be empty, from the open database in the
    // loaders' order, and leaves the calendar position inside the period.
    // The undo and redo stacks stay.
    void LoadProjectData();
    // Empties the lists and loads them again from the open database, keeping
    // the undo and redo stacks and the reminders; the balances are computed
    // afresh.
    void ReloadProjectData();
    // The reminders again, each at its transaction of the lists loaded now.
    void KeepReminders(CTransactionStampList reminders);

    // ------------------------------------------------- calendar position
    virtual void GoToday();
    // A month of 13 is January of the next year, 0 December of the year
    // before; the first day is selected.
    virtual void SetCurrentMonth(int month, int year);
    // The day is not checked: callers pass a day of the shown month.
    virtual void SetCurrentDay(int day);
    // Null outside the project period.
    virtual CDay* GetCurrentDay();
    virtual CDay* GetDay(int year, int month, int day);
    virtual void Recalculate();
    // Recalculate, taking the totals from the months' kept shares when they
    // are current.
    void RecalculateUnlessCurrent();
    virtual bool SortCurrentMonth();
    virtual CMonth* GetCurrentMonth();
    virtual CMonth* HasPreviousMonth(int month, int year);
    virtual CMonth* HasNextMonth(int month, int year);
    virtual void OnNextMonth();
    virtual void OnPreviousMonth();
    virtual void OnFilePrint();
    virtual void OnFilePrintPreview();
    virtual void OnFirstDayOfMonth();
    virtual void OnProjectStartMonth();
    virtual void OnLastDayOfMonth();
    virtual void OnProjectEndMonth();
    void OnPreviousWeek();
    void OnNextWeek();
    void OnNextDay();
    void OnPreviousDay();
    // The closing balances of the shown month, then a run of the engine.
    void RecalculateVisibleRange();
    // After transactions were added, deleted, moved or changed on days from
    // first to last only: every balance, day figure, category total and
    // transaction count as the full recalculation leaves them, from the
    // first changed month on when the engine can, else whole; then the
    // shown month's closing balances.
    void RecalculateChangedDays(const CSimpleDate& first, const CSimpleDate& last);
    // The same after any other change: the day stores and every balance
    // calculated afresh, then the shown month's closing balances.
    void RecalculateAfterChange();
    // After a dialog that may have changed lines on any day: from the first
    // day whose rows the watch saw written (as RecalculateChangedDays); with
    // no such day, the totals as the full recalculation leaves them and the
    // shown month's closing balances; whole when the watch cannot tell.
    void RecalculateChangedSince(const CChangedDays& watch);
    // UpdateAllViews after a change that leaves the project's data as the
    // panes last showed them (another day selected, a pressed line let go):
    // the month grid then repaints only the cells whose look changed.
    void UpdateSelection();
    bool IsSelectionUpdate() const { return m_bSelectionUpdate; }
    // True while the panes are updated after an undo or redo that only took
    // transactions from days and placed them on days, under the same
    // account filter: what the panes show of accounts, categories and
    // settings is as they last showed it, and the month grid repaints only
    // the cells whose look changed.
    bool IsTransactionsUpdate() const { return m_bTransactionsUpdate; }

    // -------------------------------------------------------- undo/redo
    // False (and nothing kept) for a record without undo commands; otherwise
    // a copy goes on the undo stack and the redo stack is emptied.
    // A kept record with a long text has it packed on a worker thread.
    bool AddUndoRecord(const CUndoRecord& record);
    void Undo();
    void Redo();
    // Blocks until the packings of kept records have ended and swaps their
    // packed forms in (what a queued call does otherwise once each ends).
    void FinishUndoPacking();

    // ----------------------------------------- new transactions and series
    // Runs the new-transaction sheet; on OK creates the transaction or the
    // series and saves.
    virtual void OnNewTransaction();
    // The create operations place copies of the template on the days of the
    // month list, comparing dates by year, month and day only, and push one
    // undo record; they neither save nor run the balance engine. A count
    // above 0 ends a series after that many occurrences, otherwise it ends
    // after the end date (inclusive). Weekday flags are Sunday first.
    virtual void CreateTransactionOnce(CTransaction* pTemplate, const CTime& start, const CTime& end, bool remind,
                                       int count);
    virtual void CreateTransactionDaily(CTransaction* pTemplate, const CTime& start, const CTime& end,
                                        const std::array<bool, 7>& weekdays, int interval, bool remind, int count);
    virtual void CreateTransactionWeekly(CTransaction* pTemplate, const CTime& start, const CTime& end,
                                         const std::array<bool, 7>& weekdays, int interval, bool remind, int count);
    virtual void CreateTransactionMonthlyByDay(CTransaction* pTemplate, const CTime& start, const CTime& end,
                                               int dayNumber, int interval, bool remind, int count);
    // The repeat rule and range of a series as the create operations take
    // them; kind 1 daily .. 4 monthly by weekday.
    struct CSeriesRequest
    {
        int nKind = 0;
        CTime start;
        CTime end;
        int nCount = -1;
        std::array<bool, 7> weekdays{true, true, true, true, true, true, true};
        int nInterval = 1;
        int nDayNumber = 1;
        int nWeekday = 0;
        int nOrdinal = 1;
    };
    // weekday 0 Sunday .. 6 Saturday; ordinal 1 First .. 4 Fourth, 5 Last.
    virtual void CreateTransactionMonthlyByWeekday(CTransaction* pTemplate, const CTime& start, const CTime& end,
                                                   int weekday, int ordinal, int interval, bool remind, int count);

    // ---------------------------------------- due transactions and budgets
    // The most items the due page lists.
    static constexpr int kMaxScheduledItems = 100;
    // Collects the unchecked transactions due between from (CTime 0: the
    // project's start) and the earlier of now and to (CTime 0: the project's
    // finish) and shows the verification sheet when anything asked for was
    // found; start page -1 lets the check choose. The text is not used. The
    // settings file is written after every check.
    virtual void CheckScheduledTransactions(int startPage, const CTime& from, const CTime& to, const QString& text,
                                            bool checkDue, bool checkNewOverruns, bool checkAcknowledgedOverruns,
                                            bool messageWhenNothingFound);
    void ShowVerificationSheet(int startPage, const CTime& from, const CTime& to, CScheduledItemList& items);
    virtual void OnVerifyTransactions();
    // Writes the settings file and switches to the settings' language.
    virtual void SaveConfig();
    // Switches the interface to the language the settings name, if any.
    void SwitchToSettingsLanguage();
    // The registry value "1002": the project the next start opens.
    void WriteLastProject(const QString& path) const;
    QString ReadLastProject() const;

    // ------------------------------------------------------ dialog commands
    // The commands of the main window that run a dialog, in one shape: the
    // modal flag set, the dialog run through the dialog factory on the
    // document's own lists, then, as far as its outcome allows, its undo
    // records taken oldest first, the balances recomputed, the project
    // saved and the panes told what to redraw.
    void OnProjectStatistics();
    void OnShowTransactions();
    void OnShowTransactionsPopup();
    void OnCategories();
    void OnAccountsState();
    void OnAccounts();
    // The account manager with that account preselected (empty: none).
    void ShowAccountsDialog(const QString& accountName);
    void OnCategoryChart();
    void OnCategoryChartPopup();
    void OnExchangeRates();
    void OnCurrencyList();
    // The rate-update reminder: the currency list in automatic mode, which
    // downloads every rate of the project and closes by itself. Nothing in
    // the program calls it yet.
    void CheckRateUpdate();
    void OnReports();
    void OnSearch();
    void OnImport();
    void OnExport();
    void OnSupport();
    void OnReminders();
    void OnShoppingList();
    // Deletes every transaction of the shown day, without asking: Undo
    // brings them back.
    void OnDeleteTransactions();
    // Shows the one pop-up calculator window, which the application owns.
    void OnCalculator();
    // One point of the statistics chart per that many days of the period.
    static int ChartStep(const CTime& start, const CTime& finish);

    // The project period, the password, the day note, the options, the help
    // file, the web pages and the update check.
    void OnSetCalendarPeriod();
    void OnSetPassword();
    void OnNoPassword();
    void OnNote();
    void OnOptions();
    void OnHelp();
    void OnWebHome();
    void OnWebTwitter();
    void OnWebFacebook();
    void OnCheckForUpdates();

    // ------------------------------------------------- new-project seed
    virtual void CreateDefaultCurrencies();
    virtual void CreateDefaultAccount();
    virtual void CreateDefaultCategories();
    virtual void CreateDefaultReports();
    // A fresh default project in new working files, saved under a new name
    // in the projects folder (never over the project that was open).
    virtual void CreateWorkingDatabase();
    // Called right after the default currencies are inserted; nothing by
    // default.
    virtual void OnDefaultCurrenciesCreated();

    // -------------------------------------------------------------- saving
    // Marks a backup as due and resolves the project path: a given path
    // becomes the project path, an empty project path becomes the projects
    // folder's file named after the project (refused with a message when no
    // projects folder is set). Then takes the snapshots of this moment and
    // hands them to the save worker; returns without waiting for the write.
    virtual void SaveProject(const QString& path);
    // The projects folder (remembered value "1009").
    QString GetProjectsFolder() const;
    // The work folder, created when missing; empty when the private
    // temporary folder cannot be used.
    QString GetWorkFolder() const;

    // ------------------------------------------------------ project files
    // Opening, creating, saving, closing and renaming the project file, the
    // background saves and the automatic backups. Every operation that
    // touches the working files or the project file waits for running saves
    // first; an open that fails or is cancelled never leaves the path of the
    // project that was open before on another project.
    //
    // Opens a project file of any format. False when nothing was opened:
    // the project that was open stays open and keeps its path, unless the
    // open had already let go of it (then no project is open and the caller
    // makes one new project). A file another running program holds open is
    // left to it: refused with a message naming who has it.
    bool OpenProjectFile(const QString& path);
    // The first damage the whole open check finds in a working database
    // (pages, tables, settings, references and every column's values);
    // empty when it is sound. A transaction table of twice nStretchRows row
    // numbers or more is walked in stretches of at least that many on
    // several threads (0: in one walk); the answer is the same either way.
    static constexpr qint64 kCheckStretchRows = 8192;
    static QString DatabaseDamageOf(const QString& databasePath, qint64 nStretchRows = kCheckStretchRows);
    // A new project in new working files, saved at the path or, with an
    // empty path, under a free default name in the projects folder.
    void CreateProjectFile(const QString& path);
    // Records the project as the last project ("1002"); an empty path stands
    // for the projects folder's file named after the project.
    void AfterOpenProject(const QString& path);
    // Leaves the open project (a backup when one is due) and opens the
    // command-line file or the last project, else makes a new project.
    bool OnNewDocument();
    void SaveProjectAs();
    void SaveOrSaveAs();
    // Waits for the running saves, then saves on the calling thread.
    void OnCloseDocument();
    void OnFileOpen();
    // A file the program itself loads (the recent-file list): no longer
    // tied to the last restored copy, recorded as the last project when it
    // opens; after a failed open that let go of the project, a new one.
    // False when the file did not open.
    bool OpenFromFramework(const QString& path);
    // Starts unpacking the project file on a thread of its own for the open
    // that follows (the start opens it while the window is being made). The
    // open takes what was unpacked only when it opens that same file,
    // unchanged, and it needed no password; otherwise it reads the file
    // itself.
    void StartUnpacking(const QString& path);
    // Starts unpacking the project file before the program has made
    // anything else (main() calls it first thing, while the libraries, the
    // window system and the settings are still to come); the first
    // document's StartUnpacking takes what it unpacked when it names the same
    // file, and drops it otherwise. The last project kept in the settings
    // store when the path is empty.
    static void StartUnpackingEarly(QString path);
    // True while what StartUnpacking began is still being unpacked: the
    // open would wait for it.
    bool IsUnpacking() const;
    void OnFileSave();
    void OnFileNew();
    void OnRenameProject();
    void OnRestoreBackup();
    // The files of a project file unpacked into the work folder under
    // working names of their own, beside those of the open project.
    struct CUnpackedProject
    {
        QString strWorkName;
        QString strDatabasePath;
        QString strRateStorePath;
        QString strPasswordDigest;
        QString strHint;
        // The file's rate store was no store and was replaced by the shipped
        // one.
        bool bRatesReplaced = false;
    };
    // Reads a ".tovrin" container into new working files, asking for the
    // password through the dialog factory, and checks what can be checked
    // of a few rows. The open project is not touched. False, with the
    // reason told, when cancelled, damaged or the files cannot be placed.
    bool ReadProjectContainer(const QString& path, CUnpackedProject& unpacked);
    // The worker's report of a save that ran, on the user-interface thread
    // (the worker queues it). A failure of the newest save is shown and the
    // user is asked for another file, which is then saved.
    void OnSaveFinished(const CSaveResult& result);
    // The report that arrived while an import ran, dealt with now that it
    // has ended (a save the import made since supersedes it).
    void ReportDeferredSave();
    // A save on the calling thread once the running ones have ended; on
    // failure the user is asked for another file. True when saved.
    // bWriteOver: the user said to write over another program's file there.
    bool SaveNow(bool bWriteOver = false);
    // Before the open project is let go of for another one: waits for the
    // running saves, and when the newest background save of this project
    // failed and its report has not been dealt with, runs the failed-save
    // path now (message, another file, save there); on Cancel the user is
    // told that the last changes are not in the file. Closing and exit need
    // none of this: their own direct save covers a failed one.
    void SettleFailedSave();
    // The file operations the saves use (tests inject failures); null
    // gives back the system's. Waits for running saves.
    void SetSaveFileOps(std::shared_ptr<CSaveFileOps> pOps);
    // Saves started and not yet ended, background and direct.
    int GetRunningSaves() const;
    // The digest a password dialog keeps of what the user typed.
    static QString DigestOfTypedPassword(const QString& typed);
    // The file name Save As proposes for a project name: ":*?" become
    // blanks, "'", '"', "/", "\" and "|" go, the rest is trimmed, an empty
    // result becomes text 99; ".tovrin" is appended.
    static QString ProposedFileName(const QString& projectName);
    // The name as a file name: ":*?" become blanks, "'", '"', "/", "\" and
    // "|" go, the rest is trimmed; may be empty.
    static QString CleanProjectName(const QString& name);
    // Whether the files named after the project fit the file system: its
    // file and, longer, its backups' (the name, the moment and
    // ".tovrin.backup"). A longer name makes a project that cannot be
    // saved, or whose backups silently fail.
    static bool ProjectNameFitsFiles(const QString& name);
    // Renames the project file to the cleaned-up name in its own folder
    // (the rename dialog calls it). Returns the new path; empty with a
    // reason when the name is empty, the target exists or the rename fails.
    // With bReplace a file of the new name is replaced in one step; a
    // failed move is tried once more a second later, then reported with
    // text 304.
    QString RenameProjectFile(const QString& newName, QString* pError = nullptr, bool bReplace = false);
    // Where a restored copy of a backup of the project goes in the folder:
    // "<name> (Backup).tovrin", else "<name> (Backup N).tovrin" from 2 on; a
    // copy left by the previous restore is replaced, not kept.
    QString MakeRestoreCopyPath(const QString& projectsFolder, const QString& projectName);
    // Copies the chosen backup to a new project file and opens it. False
    // when the backup is gone, no projects folder is set or the open failed.
    bool RestoreBackupFile(const QString& backupPath);

    CBackupList m_backupList;

    // ------------------------------------------------ older project files
    // Converts a project file of an earlier version ("[ZQF-3.0]" to
    // "[ZQF-3.3]") into a current project held by the document, saved under
    // the projects folder. The file is read whole and checked first: an
    // unknown marker, a damaged file and a cancelled password prompt change
    // nothing and return false. A failure during the conversion leaves no
    // project open and no path (the caller makes one new project, as after
    // any failed open) and returns false. The older file is never changed; when the converted project
    // takes its place, a backup copy is made first.
    virtual bool LoadProject(const QString& path);
    // The version readers; called by LoadProject only.
    virtual bool LoadProject30(COlderProject& older, const QString& path);
    virtual bool LoadProject31(COlderProject& older, const QString& path);
    virtual bool LoadProject32(COlderProject& older, const QString& path);
    virtual bool LoadProject33(COlderProject& older, const QString& path);

    // The month view's end-of-calculation notice (empty until the month view
    // is shown).
    void SetMonthView(CProjectCalculator::CFinishedNotice notice) { m_hMonthView = std::move(notice); }

    // ------------------------------------------------------------- members
    // Read and set by the views, the dialogs and the project file layer.
    int m_bBackupDue = 0;
    int m_bReplaying = 0;
    CUndoList m_undoList;
    CUndoList m_redoList;
    CShopingList m_shopingList;
    CManager m_manager;
    CTime m_newProjectStart;
    CTime m_newProjectFinish;
    QString m_strNewProjectName;
    QString m_strWorkName;
    CProjectCalculator m_calculator;
    quint8 m_bLoadNotCancelled = 1;
    quint8 m_bSavingThroughFramework = 0;
    CAccountFilter m_accountFilter;
    CTransactionStampList m_reminders;
    CUpdateViews m_updateViews;
    CUtilFuncs* m_pUtilFuncs = nullptr;
    QString m_strInstallFolder;
    std::unique_ptr<CMonthList> m_pMonths;
    CCategoryList m_categories;
    CAccountList m_accounts;
    CSettings* m_pSettings = nullptr;
    CReportList m_reports;
    std::unique_ptr<CProject> m_pProject;
    int m_nYear = 1;
    int m_nMonth = 1;
    int m_nDay = 1;
    int m_nTodayYear = 1;
    int m_nTodayMonth = 1;
    int m_nTodayDay = 1;
    CProjectCalculator::CFinishedNotice m_hMonthView;
    qint16 m_nDragMode = 0;
    // Set while UpdateSelection runs the views' update.
    bool m_bSelectionUpdate = false;
    bool m_bTransactionsUpdate = false;
    CRateManager m_rateManager;
    quint8 m_bModalOpen = 0;
    // While an import runs: its worker writes the database and the lists,
    // which nothing else may read or save meanwhile.
    bool m_bImporting = false;
    // 0 none, 1 print, 2 print preview.
    int m_nPrintMode = 0;
    QString m_strProjectPath;
    QString m_restoredCopyPath;

    // Runs work behind the command guard: a database failure is reported
    // and the lists are loaded again. False after such a failure.
    bool RunGuarded(const CHandler& work);

protected:
    // The guard around every command handler.
    void RunHandler(int id, const CHandler& handler) override;
    // Rolls back a batch the failure interrupted, loads the lists again (as
    // memory may hold what the database lost) and tells the user.
    void ReportDatabaseFailure(const SQLite3Exception& error, const QString& what);

private:
    // The conversion of older project files works on the document's lists.
    friend class COlderProjectConverter;
    // The lists of ResetDocumentData, in its order, without the undo and
    // redo stacks.
    void ClearProjectLists();
    void MapCommands();
    // Maps each command id to the member that handles it.
    void MapHandlers(std::initializer_list<std::pair<int, void (CTovrinDoc::*)()>> handlers);
    // The commands of the main window beyond the calendar, undo and new
    // transactions: the file, dialog, help and web commands.
    void MapWindowCommands();
    // Keeps m_bModalOpen set while a dialog command runs, after-steps
    // included, and gives back the value it found (a command that runs
    // another one leaves the flag set for its own remaining steps).
    class CModalScope
    {
    public:
        explicit CModalScope(quint8& flag) : m_flag(flag), m_previous(flag) { m_flag = 1; }
        ~CModalScope() { m_flag = m_previous; }
        CModalScope(const CModalScope&) = delete;
        CModalScope& operator=(const CModalScope&) = delete;

    private:
        quint8& m_flag;
        quint8 m_previous;
    };
    // A dialog keeps its undo records newest first; they go on the undo list
    // oldest first.
    void TakeUndoRecords(const CUndoList& records);
    // Every pane redraws as after a change of data, the accounts panel with
    // its list rebuilt.
    void UpdateAllViewsAccountsChanged();
    void RunCategoryChart(const QString& title, int mode);
    CExchangeRatesRequest MakeExchangeRatesRequest();
    void RunCurrencyList(bool bAutomatic);
    // Where the shown date goes when the period changes.
    void KeepPositionInPeriod();
    // The shared part of Undo and Redo: replays the front record of from
    // with its undo (or redo) text and moves it to the front of to.
    void Replay(CUndoList& from, CUndoList& to, bool undo);
    void RecomputeAfterReplay();
    // Hands the front record of the undo list to the packer when it is long.
    void PackFrontRecordWhenLong();
    // Swaps the ended packings into the records that are still kept; left
    // for later while a replay runs.
    void TakePackedUndoRecords();
    void WaitForRunningSaves() const;
    QString WorkFolderPath() const;
    // This run's work folder, as the toolbox's private temporary folder
    // gives it.
    static QString WorkFolderPath(CUtilFuncs& utilFuncs);
    // Working files are deleted only inside the work folder.
    bool IsInWorkFolder(const QString& path) const;
    void DeleteWorkingDatabase();
    // Copies the shipped store into the work folder and opens it there.
    void OpenNewWorkingRateStore(const QString& workFolder, const CTime& now);
    QString MakeWorkName(const CTime& now) const;
    // New transactions: the accounts the sheet's texts name (null when a
    // text names none; the target only for a transfer), the walk of a
    // series, and one occurrence of it.
    bool FindSheetAccounts(const CNewTransactionResult& values, bool multiCurrency, CAccount** ppAccount,
                           CAccount** ppTarget);
    void CreateFromSheet(const CNewTransactionResult& values, bool multiCurrency);
    CSeriesRequest SeriesOfSheet(const CNewTransactionResult& values) const;
    bool SheetSeriesMakesOccurrences(const CNewTransactionResult& values);
    void WalkSeries(const CTransaction& templ, const CTime& start, const CTime& end, bool remind, int count,
                    CSeriesRule& rule);
    bool CreateOccurrence(CDay& day, const CTransaction& templ, CUndoRecord& record, bool remind, int& parentId);
    QString ShippedRateStorePath() const;
    QString DefaultProjectPath() const;
    void SetPositionAndToday(const CTime& now);

    // ------------------------------------------------------ project files
    void InitProjectFiles();
    bool HasOpenProject() const;
    // Takes the snapshots of this moment on the calling thread.
    bool BuildSaveRequest(CSaveRequest& request, QString& error);
    // Asks for another file after a failed save; false when cancelled.
    bool AskForSaveFile(const QString& error);
    // Lets the user choose another file for the project, which becomes the
    // project path; false when cancelled or when the file chosen is the
    // avoided one (empty: none).
    bool ChooseAnotherFile(const QString& avoided);
    // Makes a due backup of the project that is being left.
    void BackupIfDue();
    void ReportNoProjectsFolder() const;
    // Applies what CreateProjectFile and the New Project dialog chose (the
    // path, the period, the name) to the project just reset.
    void ApplyNewProjectChoices();
    // The file operations of saves, renames and copies: the injected ones,
    // else the system's.
    CSaveFileOps& FileOps();
    // Claims the lock of the file at the path for an open or a Save As
    // that may still fail (bHold: holds it at once, before a save writes
    // it), asking the user where the project file asks and telling what it
    // tells. False, with the message naming who has it open, when another
    // running program holds the file (it is left to that one) or the user
    // said No.
    bool ClaimFile(const QString& path, bool bHold = false);
    // Holds the lock of the project path before a save writes it; false
    // (with the message) when another program holds that file.
    bool LockProjectPath();
    // A save stopped before a file another program put in the project
    // file's place since it was opened or saved here: the user says whether
    // to write over it (Yes), or keeps it and chooses another file for the
    // project (Elsewhere, now the project path, held), or keeps it (No).
    enum class EWriteOver
    {
        No,
        Yes,
        Elsewhere
    };
    EWriteOver AskWriteOver(const QString& path, const QString& when);
    // Starts the background save of the project path (bWriteOver: over
    // whatever file is there).
    void StartBackgroundSave(bool bWriteOver);
    // Writes the project file at the path, claimed for Save As, on this
    // thread, without asking for another file; the project path is not
    // changed. Done (the claim kept) or Failed with the message.
    CFileOutcome WriteProjectFileAs(const QString& path);
    // Snapshots and writes the project file at the project path on this
    // thread. bSnapshotTaken tells a failed snapshot from a failed write.
    CSaveResult WriteProjectNow(bool& bSnapshotTaken, bool bWriteOver);
    // The project file as opened once its lock is taken.
    bool OpenLockedProjectFile(const QString& path);
    // The project file: its lock, identity, saves and renames.
    CProjectFile m_projectFile;
    QString m_strCreatePath;
    // Made at the first long record; ended before the document goes.
    std::unique_ptr<CUndoPacker> m_pUndoPacker;
    // Checks the files unpacked from a project file before the open project
    // is let go of: the database must be a whole project database with its
    // settings row and a period that can be used. A rate store that is not
    // one is replaced by a copy of the shipped store (*pbRatesReplaced set).
    // False with the damage named.
    // The checks that walk the whole database are left out: the open runs
    // them with StartDeferredOpenCheck while the project loads.
    bool CheckUnpackedProject(const QString& databasePath, const QString& rateStorePath, QString& damage,
                              bool* pbRatesReplaced) const;
    // A project loads while its database is checked through: the check runs
    // on threads of its own from the start, and the open is refused as
    // before when the finish names a damage.
    class CDeferredOpenCheck;
    void StartDeferredOpenCheck(const QString& databasePath);
    QString FinishDeferredOpenCheck();
    std::shared_ptr<CDeferredOpenCheck> m_pDeferredCheck;

    // The lists a load fills, wherever they are held.
    struct CProjectLists
    {
        CCurrencyList& currencies;
        CProject& project;
        CMonthList& months;
        CAccountList& accounts;
        CCategoryList& categories;
        CReportList& reports;
        CBudgetErrorList& acknowledgedOverruns;
        CBudgetErrorList& newOverruns;
        CShopingList& shopingList;
    };
    // Fills the lists, which must be empty, from the manager's database in
    // the loaders' order.
    static void LoadProjectLists(CManager& manager, const CProjectLists& lists);
    // The shown date stays when it lies within the period; otherwise it goes
    // to the period's nearer end.
    void KeepShownDateInPeriod();
    // A project loaded beside the open one, which stays whole until the new
    // one has passed every check (CTovrinDoc_Load.cpp).
    class CLoadedProject;
    // Loads the unpacked files and, when the whole check finds them sound,
    // lets go of the open project for them. False when the open failed: the
    // reason is told and the project that was open stays as it was, unless
    // the failure came after it was let go of (then none is open).
    bool LoadUnpackedProject(const QString& path, const CUnpackedProject& unpacked, const CTime& now);
    // Lets go of the open project and its working files and takes the
    // loaded one in its place.
    void TakeLoadedProject(CLoadedProject& loaded, const CUnpackedProject& unpacked);
    // The calendar position and the balances of the project just taken; the
    // failure, empty when there was none.
    QString FinishLoading(const CTime& now);
    // Lets go of a project taken and then found unusable, with its working
    // files.
    void DropHalfLoadedProject();
    quint64 m_nSnapshotSerial = 0;

    // What the toolbox formatted with before this document; given back when
    // the document goes.
    CSettings* m_pPreviousToolboxSettings = nullptr;
};
