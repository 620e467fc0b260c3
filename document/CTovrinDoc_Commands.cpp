// The command table of the main window and the commands that run one dialog
// each. Every dialog works in place on the document's lists and has written
// its changes to the database when it returns; what the document does
// afterwards depends on the dialog's outcome and is fixed per command. A
// dialog that could not be created answers with neither OK nor Cancel and
// with every flag clear, so only the unconditional steps run.

#include "document/CTovrinDoc.h"

#include "core/CLanguage.h"
#include "core/CUtilFuncs.h"
#include "document/CDialogFactory.h"
#include "document/CommandIds.h"
#include "model/CChangedDays.h"
#include "model/CProject.h"
#include "platform/CUiServices.h"

#include <QScopeGuard>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kAccountsText = 49;
constexpr int kCategoryChartText = 224;
constexpr int kCalculatorText = 226;
constexpr qint64 kSecondsPerDay = 86400;
// The statistics chart shows at most about this many points.
constexpr double kMostChartPoints = 500.0;

} // namespace

void CTovrinDoc::MapWindowCommands()
{
    MapHandlers({
        {CommandId::ProjectStatistics, &CTovrinDoc::OnProjectStatistics},
        {CommandId::SetCalendarPeriod, &CTovrinDoc::OnSetCalendarPeriod},
        {CommandId::ShowTransactions, &CTovrinDoc::OnShowTransactions},
        {CommandId::ShowTransactionsPopup, &CTovrinDoc::OnShowTransactionsPopup},
        {CommandId::DeleteTransactions, &CTovrinDoc::OnDeleteTransactions},
        {CommandId::Calculator, &CTovrinDoc::OnCalculator},
        {CommandId::Categories, &CTovrinDoc::OnCategories},
        {CommandId::Help, &CTovrinDoc::OnHelp},
        {CommandId::AccountsState, &CTovrinDoc::OnAccountsState},
        {CommandId::CategoryChart, &CTovrinDoc::OnCategoryChart},
        {CommandId::Accounts, &CTovrinDoc::OnAccounts},
        {CommandId::ExchangeRates, &CTovrinDoc::OnExchangeRates},
        {CommandId::WebHome, &CTovrinDoc::OnWebHome},
        {CommandId::Reports, &CTovrinDoc::OnReports},
        {CommandId::CheckForUpdates, &CTovrinDoc::OnCheckForUpdates},
        {CommandId::CategoryChartPopup, &CTovrinDoc::OnCategoryChartPopup},
        {CommandId::Options, &CTovrinDoc::OnOptions},
        {CommandId::Support, &CTovrinDoc::OnSupport},
        {CommandId::CurrencyList, &CTovrinDoc::OnCurrencyList},
        {CommandId::NoPassword, &CTovrinDoc::OnNoPassword},
        {CommandId::SetPassword, &CTovrinDoc::OnSetPassword},
        {CommandId::Note, &CTovrinDoc::OnNote},
        {CommandId::Search, &CTovrinDoc::OnSearch},
        {CommandId::Export, &CTovrinDoc::OnExport},
        {CommandId::Import, &CTovrinDoc::OnImport},
        {CommandId::RestoreBackup, &CTovrinDoc::OnRestoreBackup},
        {CommandId::Reminders, &CTovrinDoc::OnReminders},
        {CommandId::RenameProject, &CTovrinDoc::OnRenameProject},
        {CommandId::ShoppingList, &CTovrinDoc::OnShoppingList},
        {CommandId::FileSave, &CTovrinDoc::OnFileSave},
        {CommandId::WebTwitter, &CTovrinDoc::OnWebTwitter},
        {CommandId::WebFacebook, &CTovrinDoc::OnWebFacebook},
        {CommandId::FileNew, &CTovrinDoc::OnFileNew},
        {CommandId::FileOpen, &CTovrinDoc::OnFileOpen},
    });
}

void CTovrinDoc::TakeUndoRecords(const CUndoList& records)
{
    for (auto it = records.rbegin(); it != records.rend(); ++it)
        AddUndoRecord(*it);
}

void CTovrinDoc::UpdateAllViewsAccountsChanged()
{
    m_updateViews.SetAll();
    m_updateViews.m_nAccountsChanged = 1;
    m_updateViews.m_nHint = CUpdateViews::HintDataChanged;
    UpdateAllViews(nullptr, 0);
}

int CTovrinDoc::ChartStep(const CTime& start, const CTime& finish)
{
    const qint64 days = (finish.GetTime() - start.GetTime()) / kSecondsPerDay;
    // A period shorter than a day would ask for a point every 0 days.
    return std::max(1, int(std::ceil(double(days) / kMostChartPoints)));
}

void CTovrinDoc::OnProjectStatistics()
{
    CModalScope modal(m_bModalOpen);
    m_calculator.Recalculate(false);

    CProjectStatisticsRequest request;
    request.pProject = m_pProject.get();
    request.pMonths = m_pMonths.get();
    request.pCurrentDay = GetCurrentDay();
    request.pSettings = m_pSettings;
    request.nChartStep = ChartStep(m_pProject->m_start, m_pProject->m_finish);
    CDialogFactory::Current().RunProjectStatistics(request);

    RecalculateVisibleRange();
}

void CTovrinDoc::OnShowTransactions()
{
    CDay* pDay = GetCurrentDay();
    // The position always lies in the period; without a day there is
    // nothing to show.
    if (!pDay)
        return;
    CModalScope modal(m_bModalOpen);

    CShowTransactionsRequest request;
    request.pDay = pDay;
    request.pSettings = m_pSettings;
    request.pAccounts = &m_accounts;
    request.pProject = m_pProject.get();
    request.pCategories = &m_categories;
    request.dOpeningBalance = pDay->m_dOpeningBalance;
    request.pMonths = m_pMonths.get();
    request.pAccountFilter = &m_accountFilter;
    request.pCalculator = &m_calculator;
    request.pShopingList = &m_shopingList;
    request.pManager = &m_manager;
    // Its date box moves transactions to any day of the period: the rows it
    // writes tell the days it changed.
    const CChangedDays watch(m_manager, *m_pMonths, m_accounts);
    // A line moved to or from an earlier day, or a category given another
    // kind, moves the day's opening balance: the list takes it as the main
    // window will show it, from what the watch saw so far.
    request.currentOpeningBalance = [this, pDay, &watch] {
        RecalculateChangedSince(watch);
        m_calculator.CompleteDayTotals();
        return pDay->m_dOpeningBalance;
    };
    const CShowTransactionsResult result = CDialogFactory::Current().RunShowTransactions(request);

    if (result.bChanged) {
        TakeUndoRecords(result.undoRecords);
        pDay->SortTransactions();
        RecalculateChangedSince(watch);
        SaveProject(QString());
    }
    m_updateViews.SetAll();
    UpdateAllViews(nullptr, 0);
}

void CTovrinDoc::OnShowTransactionsPopup()
{
    OnShowTransactions();
}

void CTovrinDoc::OnCategories()
{
    CModalScope modal(m_bModalOpen);
    CCategoriesRequest request;
    request.pLanguage = &g_language;
    request.pProject = m_pProject.get();
    request.pSettings = m_pSettings;
    request.pCategories = &m_categories;
    request.pAccounts = &m_accounts;
    request.pMonths = m_pMonths.get();
    request.pManager = &m_manager;
    request.pShopingList = &m_shopingList;
    const CChangedWithUndoResult result = CDialogFactory::Current().RunCategories(request);

    if (result.bChanged) {
        TakeUndoRecords(result.undoRecords);
        RecalculateAfterChange();
        SaveProject(QString());
    }
    UpdateAllViews(nullptr, 0);
}

void CTovrinDoc::OnAccountsState()
{
    CModalScope modal(m_bModalOpen);
    CAccountsStateRequest request;
    request.pSettings = m_pSettings;
    request.strTitle = g_language.GetText(kAccountsText) + QStringLiteral(": ") +
                       m_pUtilFuncs->FormatLongDate(m_nMonth, m_nDay, m_nYear);
    request.pAccounts = &m_accounts;
    request.day = CSimpleDate(m_nYear, m_nMonth, m_nDay);
    const CAccountsStateResult result = CDialogFactory::Current().RunAccountsState(request);

    // Its Manager button asks for the account manager.
    if (result.nModalResult == IDOK && result.bManagerRequest) {
        OnAccounts();
        Recalculate();
        SaveProject(QString());
    }
}

void CTovrinDoc::OnAccounts()
{
    ShowAccountsDialog(QString());
}

void CTovrinDoc::ShowAccountsDialog(const QString& accountName)
{
    CModalScope modal(m_bModalOpen);
    RecalculateUnlessCurrent();

    CAccountsRequest request;
    request.pManager = &m_manager;
    request.pProject = m_pProject.get();
    request.pSettings = m_pSettings;
    request.strTitle = g_language.GetText(kAccountsText);
    request.pAccounts = &m_accounts;
    request.pCalculator = &m_calculator;
    request.pMonths = m_pMonths.get();
    request.strAccountName = accountName;
    const CChangedWithUndoResult result = CDialogFactory::Current().RunAccounts(request);

    // The filter is rebuilt first whatever happened: it points at the
    // accounts, and the dialog may have deleted one (the engine reads the
    // filter) or shown or hidden accounts without other changes.
    RebuildAccountFilter();
    if (result.bChanged) {
        TakeUndoRecords(result.undoRecords);
        m_calculator.Recalculate(true);
        m_calculator.RecalculateMonthToDay(m_nYear, m_nMonth, m_nDay);
        m_calculator.Start(m_hMonthView, m_pMonths.get(), 0);
        SaveProject(QString());
    }
    RecalculateVisibleRange();
    UpdateAllViewsAccountsChanged();
}

void CTovrinDoc::OnCategoryChart()
{
    const CTime& start = m_pProject->m_start;
    RunCategoryChart(g_language.GetText(kCategoryChartText) + QStringLiteral(": ") +
                         m_pUtilFuncs->FormatShortDate(start.GetMonth(), start.GetDay(), start.GetYear()) +
                         QStringLiteral(" - ") + m_pUtilFuncs->FormatShortDate(m_nMonth, m_nDay, m_nYear),
                     1);
}

void CTovrinDoc::OnCategoryChartPopup()
{
    RunCategoryChart(g_language.GetText(kCategoryChartText) + QStringLiteral(": ") +
                         m_pUtilFuncs->FormatLongDate(m_nMonth, m_nDay, m_nYear),
                     0);
}

void CTovrinDoc::RunCategoryChart(const QString& title, int mode)
{
    CModalScope modal(m_bModalOpen);
    // The chart counts its range on a copy of the project: the document's
    // balances need no recalculation, before or after.
    CCategoryChartRequest request;
    request.pSettings = m_pSettings;
    request.pCategories = &m_categories;
    request.pMonths = m_pMonths.get();
    request.pAccounts = &m_accounts;
    request.pProject = m_pProject.get();
    request.pAccountFilter = &m_accountFilter;
    request.nDay = m_nDay;
    request.nMonth = m_nMonth;
    request.nYear = m_nYear;
    request.pCalculator = &m_calculator;
    request.strTitle = title;
    request.strDateText = m_pUtilFuncs->FormatShortDate(m_nMonth, m_nDay, m_nYear);
    request.nMode = mode;
    CDialogFactory::Current().RunCategoryChart(request);

    UpdateAllViews(nullptr, 0);
}

CExchangeRatesRequest CTovrinDoc::MakeExchangeRatesRequest()
{
    CExchangeRatesRequest request;
    request.pProject = m_pProject.get();
    request.pSettings = m_pSettings;
    request.pRateManager = &m_rateManager;
    request.pAccounts = &m_accounts;
    request.pCalculator = &m_calculator;
    request.pManager = &m_manager;
    request.pMonths = m_pMonths.get();
    return request;
}

void CTovrinDoc::OnExchangeRates()
{
    // Only a language file's menu offers this form, which takes nothing back.
    CDialogFactory::Current().RunExchangeRates(MakeExchangeRatesRequest());
}

void CTovrinDoc::OnCurrencyList()
{
    RunCurrencyList(false);
}

void CTovrinDoc::CheckRateUpdate()
{
    RunCurrencyList(true);
}

void CTovrinDoc::RunCurrencyList(bool bAutomatic)
{
    CModalScope modal(m_bModalOpen);
    CExchangeRatesRequest request = MakeExchangeRatesRequest();
    request.bAutomatic = bAutomatic;
    const CChangedWithUndoResult result = CDialogFactory::Current().RunExchangeRates(request);
    if (result.bChanged) {
        TakeUndoRecords(result.undoRecords);
        // New rates convert every day of the period anew.
        RecalculateAfterChange();
        SaveProject(QString());
    }
    m_updateViews.SetAll();
    UpdateAllViews(nullptr, 0);
}

void CTovrinDoc::OnReports()
{
    CModalScope modal(m_bModalOpen);
    CReportsRequest request;
    request.pSettings = m_pSettings;
    request.pAccounts = &m_accounts;
    request.pCategories = &m_categories;
    request.pMonths = m_pMonths.get();
    request.pAccountFilter = &m_accountFilter;
    request.pProject = m_pProject.get();
    request.pReports = &m_reports;
    request.pManager = &m_manager;
    // The report definitions' undo list lives only while the dialog is
    // open; a saved or deleted definition is saved here.
    if (CDialogFactory::Current().RunReports(request).bChanged)
        SaveProject(QString());
    RecalculateVisibleRange();
}

void CTovrinDoc::OnSearch()
{
    CModalScope modal(m_bModalOpen);
    CSearchRequest request;
    request.pCalculator = &m_calculator;
    request.pAccounts = &m_accounts;
    request.pCategories = &m_categories;
    request.pMonths = m_pMonths.get();
    request.pProject = m_pProject.get();
    request.pSettings = m_pSettings;
    request.pManager = &m_manager;
    // A group edit or a line's editor may change and move lines anywhere.
    const CChangedDays watch(m_manager, *m_pMonths, m_accounts);
    const CChangedWithUndoResult result = CDialogFactory::Current().RunSearch(request);

    if (result.bChanged) {
        TakeUndoRecords(result.undoRecords);
        RecalculateChangedSince(watch);
        SaveProject(QString());
    }
    m_updateViews.SetAll();
    UpdateAllViews(nullptr, 0);
}

void CTovrinDoc::OnImport()
{
    CModalScope modal(m_bModalOpen);
    CImportRequest request;
    request.pProject = m_pProject.get();
    request.pAccounts = &m_accounts;
    request.pMonths = m_pMonths.get();
    request.pCategories = &m_categories;
    request.pSettings = m_pSettings;
    request.pManager = &m_manager;
    request.pCalculator = &m_calculator;
    // The import changes the lists on a worker thread: the engine's own
    // workers must have ended.
    m_calculator.WaitWhileBusy();
    // It writes every row of the file and recalculates everything after:
    // no watch of changed days needs its rows.
    CChangedDays::LetGoOfTriggers(m_manager);
    const CImportResult result = [&] {
        m_bImporting = true;
        const auto done = qScopeGuard([this] { m_bImporting = false; });
        return CDialogFactory::Current().RunImport(request);
    }();
    if (result.bRolledBack) {
        // The database holds nothing of the import, the lists may hold part
        // of it: they are loaded again, and nothing is saved.
        ReloadProjectData();
    } else if (result.bImported) {
        // The whole import is one step of Undo.
        TakeUndoRecords(result.undoRecords);
        RebuildAccountFilter();
        m_calculator.Recalculate(true);
        m_calculator.RecalculateMonthToDay(m_nYear, m_nMonth, m_nDay);
        RecalculateVisibleRange();
        SaveProject(QString());
    }
    UpdateAllViewsAccountsChanged();
    ReportDeferredSave();
}

void CTovrinDoc::OnExport()
{
    CExportRequest request;
    request.pProject = m_pProject.get();
    request.pAccounts = &m_accounts;
    request.pMonths = m_pMonths.get();
    request.pCategories = &m_categories;
    CDialogFactory::Current().RunExport(request);
}

void CTovrinDoc::OnSupport()
{
    CSupportRequest request;
    request.pCategories = &m_categories;
    request.pSettings = m_pSettings;
    CDialogFactory::Current().RunSupport(request);
}

void CTovrinDoc::OnReminders()
{
    CRemindersRequest request;
    request.pReminders = &m_reminders;
    request.pMonths = m_pMonths.get();
    request.pManager = &m_manager;
    CDialogFactory::Current().RunReminders(request);
}

void CTovrinDoc::OnShoppingList()
{
    CShoppingListRequest request;
    request.pManager = &m_manager;
    request.pProject = m_pProject.get();
    request.pShopingList = &m_shopingList;
    request.pCategories = &m_categories;
    request.pSettings = m_pSettings;
    request.pMonths = m_pMonths.get();
    // The shopping list's edits cannot be undone at project level.
    const CShoppingListResult result = CDialogFactory::Current().RunShoppingList(request);
    if (!result.bChanged)
        return;
    if (result.bCategoriesChanged)
        RecalculateAfterChange();
    SaveProject(QString());
}

void CTovrinDoc::OnDeleteTransactions()
{
    CModalScope modal(m_bModalOpen);
    CUndoRecord record;
    CDay* pDay = GetCurrentDay();
    if (pDay)
        m_manager.DeleteDayTransactions(pDay, record.m_strUndo, record.m_strRedo);
    AddUndoRecord(record);
    SaveProject(QString());
    if (pDay)
        RecalculateChangedDays(pDay->GetDate(), pDay->GetDate());
    else
        RecalculateVisibleRange();
    m_updateViews.SetAll();
    UpdateAllViews(nullptr, 0);
}

void CTovrinDoc::OnCalculator()
{
    CUiServices::Current().ShowCalculator(g_language.GetText(kCalculatorText));
}
