#include "document/CTovrinDoc.h"

#include "core/CLanguage.h"
#include "core/CSettings.h"
#include "core/CSimpleDate.h"
#include "core/CUtilFuncs.h"
#include "core/EngineTexts.h"
#include "document/projectfile/CSaveWorker.h"
#include "document/CUndoPacker.h"
#include "document/CommandIds.h"
#include "model/CManagerNotifier.h"
#include "model/CProject.h"
#include "model/SQLite3Exception.h"
#include "platform/CMessageBox.h"
#include "platform/CUiServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <sqlite3.h>

#include <chrono>
#include <thread>

namespace {

// The languages the settings may name, with the index the application's
// language switch takes. Codes are compared exactly.
struct CLanguageCode
{
    const char* code;
    int index;
};
const CLanguageCode s_languageCodes[] = {
    {"en", 0}, {"de", 1}, {"pt-br", 2}, {"es", 3}, {"ru", 4},
};

} // namespace

void CTovrinDoc::SwitchToSettingsLanguage()
{
    for (const CLanguageCode& language : s_languageCodes) {
        if (m_pSettings->language == QLatin1String(language.code)) {
            CUiServices::Current().SetLanguage(language.index);
            return;
        }
    }
}

namespace {

// Tells the user of the data manager's refusals.
class CMessageBoxNotifier : public CManagerNotifier
{
public:
    void ShowExclamation(const QString& caption, const QString& text) override
    {
        CMessageBox::Message(text, caption, CMessageBox::IconExclamation);
    }
};
CMessageBoxNotifier s_notifier;

} // namespace

CTovrinDoc::CTovrinDoc(CSettings& settings)
{
    m_pMonths = std::make_unique<CMonthList>();
    // Undo and redo find their lines through an index kept with the months.
    m_manager.KeepDayIndexOf(m_pMonths.get());
    m_pSettings = &settings;

    m_pProject = std::make_unique<CProject>(&g_language);
    m_pUtilFuncs = &g_utilFuncs;
    m_strInstallFolder = settings.GetInstallFolder();
    m_pProject->SetRateManager(&m_rateManager);

    // The shipped store is opened only where it exists: opening a missing
    // store would create one in the program folder. Another instance
    // holding the store cannot keep it from opening here, so there is no
    // other program's window to close. It is read only when asked: a start
    // that opens a project, or makes a new one from a copy of the file,
    // never reads a rate of it, and its 8 MB would take the time of the
    // project's unpacking.
    const QString shipped = ShippedRateStorePath();
    if (!shipped.isEmpty() && QFileInfo(shipped).isFile())
        m_rateManager.OpenWhenAsked(shipped);

    if (m_strInstallFolder.isEmpty())
        m_strInstallFolder = QDir::currentPath();

    m_pPreviousToolboxSettings = m_pUtilFuncs->m_pSettings;
    m_pUtilFuncs->m_pSettings = &settings;

    SwitchToSettingsLanguage();

    m_calculator.Attach(m_pMonths.get(), &m_accounts, &m_categories, m_pProject.get(), &m_accountFilter);
    // Every change of the project is stored at once: the database's change
    // count tells the budget check whether anything changed since its last
    // walk. A change of memory that left no row (lines taken back after a
    // refused batch, a list replaced by a load) is in the data manager's
    // change record, which counts too.
    m_calculator.SetStoredChangeCounter([this]() -> qint64 {
        sqlite3* pDb = m_manager.GetDatabase().Handle();
        return pDb ? qint64(sqlite3_total_changes64(pDb)) + qint64(m_manager.Changes().Total()) : -1;
    });
    m_manager.SetCalculator(&m_calculator);
    m_calculator.SetChangeRecord(&m_manager.Changes());
    m_manager.SetAccountUsers(&m_accountFilter);
    m_manager.SetCategoryUsers(m_pMonths.get(), &m_shopingList);
    m_manager.SetUtilFuncs(m_pUtilFuncs);
    m_manager.SetNotifier(&s_notifier);

    MapCommands();
    InitProjectFiles();
}

CTovrinDoc::~CTovrinDoc()
{
    // Its queued calls name this document.
    m_pUndoPacker.reset();
    WaitForRunningSaves();
    // The project on disk gets the last state, then its backup when one is
    // due; the worker ends before the working files go.
    if (HasOpenProject())
        SaveNow();
    BackupIfDue();
    m_projectFile.Close();
    CUiServices::Current().DestroyCalculator();
    ResetDocumentData();
    m_pProject.reset();

    // The shipped store is recognised by its name and never deleted; every
    // other store is a working copy of this document.
    const QString storePath = m_rateManager.GetPath();
    m_rateManager.Close();
    if (QFileInfo(storePath).fileName() != QLatin1String(kShippedRateStoreName) && IsInWorkFolder(storePath))
        QFile::remove(storePath);

    DeleteWorkingDatabase();
    if (m_pUtilFuncs->m_pSettings == m_pSettings)
        m_pUtilFuncs->m_pSettings = m_pPreviousToolboxSettings;
}

void CTovrinDoc::WaitForRunningSaves() const
{
    m_projectFile.WaitForSaves();
}

void CTovrinDoc::DeleteWorkingDatabase()
{
    m_manager.GetDatabase().Close();
    const QString path = m_manager.GetDatabasePath();
    if (IsInWorkFolder(path)) {
        QFile::remove(path);
        // The log files of write-ahead-log mode, should a closing have left
        // them behind.
        QFile::remove(path + QLatin1String("-wal"));
        QFile::remove(path + QLatin1String("-shm"));
    }
}

void CTovrinDoc::SetProjectPath(const QString& path)
{
    m_strProjectPath = path;
    QString name = QFileInfo(path).fileName();
    if (name.endsWith(QLatin1String(kProjectExtension)))
        name.chop(int(qstrlen(kProjectExtension)));
    m_pProject->m_strName = name;
    SetTitle(name);
}

void CTovrinDoc::SetTitle(const QString&)
{
    CDocumentBase::SetTitle(m_pProject ? m_pProject->m_strName : QString());
}

void CTovrinDoc::RefreshViews()
{
    m_updateViews.Clear();
    m_updateViews.m_bMainView = 1;
    m_updateViews.m_bPanelAccounts = 1;
    m_updateViews.m_bSummaryView = 1;
    RecalculateVisibleRange();
    UpdateAllViews(nullptr, 0);
}

void CTovrinDoc::ClearAccountFilter()
{
    m_accountFilter.clear();
}

void CTovrinDoc::ClearMonths()
{
    m_manager.NoteMonthsReplaced();
    m_pMonths->clear();
}

void CTovrinDoc::ClearReports()
{
    m_reports.clear();
}

void CTovrinDoc::ResetDocumentData()
{
    ClearProjectLists();
    // Their commands name records of the project being left.
    m_undoList.clear();
    m_redoList.clear();
    if (m_pUndoPacker)
        m_pUndoPacker->DropWaiting();
    DeleteContents();
    SetTitle(QString());
}

void CTovrinDoc::RebuildAccountFilter()
{
    ClearAccountFilter();
    for (CAccount& account : m_accounts)
        m_accountFilter.emplace_back(&account, account.m_bShown);
}

void CTovrinDoc::SetBaseCurrency(const QString& code)
{
    for (CCurrencyItem& item : m_pSettings->currencyItems)
        item.isBase = item.codeStr == code;
    m_pProject->SetBaseCurrency(code);
}

void CTovrinDoc::LoadProjectLists(CManager& manager, const CProjectLists& lists)
{
    manager.LoadCurrencies(lists.currencies);
    manager.LoadProjectSettings(lists.project, lists.currencies);
    manager.BuildMonths(lists.project.m_start, lists.project.m_finish, lists.months);
    manager.LoadAccounts(lists.accounts, lists.project);
    manager.LoadCategories(lists.categories);
    manager.LoadTransactions(lists.months, lists.accounts, lists.categories);
    manager.LoadReports(lists.reports);
    manager.LoadBudgetErrors(lists.months, lists.acknowledgedOverruns, lists.newOverruns);
    manager.LoadNotes(lists.months);
    manager.LoadShopingList(lists.shopingList, lists.categories);
}

void CTovrinDoc::LoadProjectData()
{
    LoadProjectLists(m_manager, {m_pSettings->currencyItems, *m_pProject, *m_pMonths, m_accounts, m_categories,
                                 m_reports, m_calculator.m_acknowledgedOverruns, m_calculator.m_newOverruns,
                                 m_shopingList});
    KeepShownDateInPeriod();
}

void CTovrinDoc::KeepShownDateInPeriod()
{
    // The shown date stays when it lies within the period, compared by day.
    // A date before the start goes to the first day of the start month, one
    // after the finish to the first day of the finish month, even when that
    // month holds the date itself.
    const auto dayOf = [](const CTime& time) { return CSimpleDate(time).GetPacked(); };
    const qint32 shown = CSimpleDate(m_nYear, m_nMonth, m_nDay).GetPacked();
    const bool beforeStart = shown < dayOf(m_pProject->m_start);
    if (!beforeStart && shown <= dayOf(m_pProject->m_finish) && GetDay(m_nYear, m_nMonth, m_nDay))
        return;
    const CTime& end = beforeStart ? m_pProject->m_start : m_pProject->m_finish;
    m_nYear = end.GetYear();
    m_nMonth = end.GetMonth();
    m_nDay = 1;
}

// ----------------------------------------------------------------- commands

void CTovrinDoc::MapHandlers(std::initializer_list<std::pair<int, void (CTovrinDoc::*)()>> handlers)
{
    for (const auto& [id, handler] : handlers)
        MapCommand(id, [this, handler = handler] { (this->*handler)(); });
}

void CTovrinDoc::MapCommands()
{
    MapHandlers({
        {CommandId::NextMonth, &CTovrinDoc::OnNextMonth},
        {CommandId::PreviousMonth, &CTovrinDoc::OnPreviousMonth},
        {CommandId::FilePrint, &CTovrinDoc::OnFilePrint},
        {CommandId::FilePrintPreview, &CTovrinDoc::OnFilePrintPreview},
        {CommandId::FirstDayOfMonth, &CTovrinDoc::OnFirstDayOfMonth},
        {CommandId::ProjectStartMonth, &CTovrinDoc::OnProjectStartMonth},
        {CommandId::LastDayOfMonth, &CTovrinDoc::OnLastDayOfMonth},
        {CommandId::ProjectEndMonth, &CTovrinDoc::OnProjectEndMonth},
        {CommandId::PreviousWeek, &CTovrinDoc::OnPreviousWeek},
        {CommandId::NextWeek, &CTovrinDoc::OnNextWeek},
        {CommandId::NextDay, &CTovrinDoc::OnNextDay},
        {CommandId::PreviousDay, &CTovrinDoc::OnPreviousDay},
        {CommandId::Undo, &CTovrinDoc::Undo},
        {CommandId::Redo, &CTovrinDoc::Redo},
        {CommandId::NewTransaction, &CTovrinDoc::OnNewTransaction},
        {CommandId::NewTransactionPopup, &CTovrinDoc::OnNewTransaction},
        {CommandId::NewTransactionLanguageMenu, &CTovrinDoc::OnNewTransaction},
        {CommandId::VerifyTransactions, &CTovrinDoc::OnVerifyTransactions},
    });
    MapCommand(CommandId::DoesNothing, [] {});
    MapWindowCommands();
}

void CTovrinDoc::RunHandler(int, const CHandler& handler)
{
    RunGuarded(handler);
}

bool CTovrinDoc::RunGuarded(const CHandler& work)
{
    try {
        work();
    } catch (const SQLite3Exception& error) {
        ReportDatabaseFailure(error, EngineTexts::Get(EngineTexts::DatabaseFailure));
        return false;
    }
    return true;
}

void CTovrinDoc::ReportDatabaseFailure(const SQLite3Exception& error, const QString& what)
{
    QString text = what + QStringLiteral("\n\n") + QString::fromUtf8(error.errorMessage());
    // A batch the failure interrupted is rolled back, also one a dialog began
    // with its own "begin transaction" (the data manager rolls back only its
    // own batches), so the database is as before the command. Memory may
    // already hold part of it, so the lists are loaded again; the undo and
    // redo stacks stay.
    try {
        m_manager.RollbackOpenTransaction();
    } catch (const SQLite3Exception&) {
        // SQLite may have ended the transaction itself.
    }
    try {
        ReloadProjectData();
    } catch (const SQLite3Exception& reloadError) {
        text += QStringLiteral("\n\n") + EngineTexts::Get(EngineTexts::ReloadFailure) + QStringLiteral("\n") +
                QString::fromUtf8(reloadError.errorMessage());
    }
    UpdateAllViewsAccountsChanged();
    m_bModalOpen = 0;
    CMessageBox::Message(text, g_language.GetText(CLanguage::kProductNameText), CMessageBox::IconExclamation);
}

void CTovrinDoc::ClearProjectLists()
{
    ClearAccountFilter();
    m_pSettings->ClearCurrencyItems();
    m_manager.ClearAccountList(m_accounts);
    m_manager.ClearCategoryList(m_categories);
    ClearMonths();
    ClearReports();
    m_calculator.WaitWhileBusy();
    m_calculator.m_newOverruns.clear();
    m_calculator.m_acknowledgedOverruns.clear();
    m_reminders.clear();
    m_shopingList.clear();
}

void CTovrinDoc::KeepReminders(CTransactionStampList reminders)
{
    if (reminders.empty())
        return;
    QHash<int, CTransaction*> byId;
    for (const CTransactionStamp& stamp : reminders)
        byId.insert(stamp.m_nTransactionId, nullptr);
    for (CMonth& month : *m_pMonths)
        for (CDay& day : month.m_days)
            for (CTransaction& transaction : day.m_transactions) {
                auto it = byId.find(transaction.m_nId);
                if (it != byId.end())
                    it.value() = &transaction;
            }
    for (CTransactionStamp& stamp : reminders)
        stamp.m_pTransaction = byId.value(stamp.m_nTransactionId);
    reminders.remove_if([](const CTransactionStamp& stamp) { return !stamp.m_pTransaction; });
    m_reminders = std::move(reminders);
}

void CTovrinDoc::ReloadProjectData()
{
    // The reminders are kept in memory only, nowhere to load them from: they
    // outlast the reload, pointing at the transactions loaded anew, and one
    // whose transaction is gone goes with it.
    CTransactionStampList reminders;
    reminders.splice(reminders.end(), m_reminders);
    ClearProjectLists();
    LoadProjectData();
    KeepReminders(std::move(reminders));
    RebuildAccountFilter();
    // As an open calculates: over the shown accounts.
    m_calculator.Recalculate(true);
    RecalculateVisibleRange();
}
