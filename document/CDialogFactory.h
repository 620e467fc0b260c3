#pragma once

#include "document/DialogTypes.h"

// Runs the dialogs the document needs, one method per dialog, each with the
// request the document hands over and the result it reads back. The dialog
// subsystems register a factory that builds the real dialogs; tests register
// one that answers as scripted.
//
// This base answers every dialog as one that could not be created: the modal
// result is kDialogNotCreated (never IDOK or IDCANCEL), every flag is false,
// no undo record comes back and every output equals its input, so a handler
// runs only its unconditional steps and nothing is lost.
class CDialogFactory
{
public:
    CDialogFactory() = default;
    virtual ~CDialogFactory();
    CDialogFactory(const CDialogFactory&) = delete;
    CDialogFactory& operator=(const CDialogFactory&) = delete;

    virtual CDialogResult RunProjectStatistics(const CProjectStatisticsRequest& request);
    virtual CShowTransactionsResult RunShowTransactions(const CShowTransactionsRequest& request);
    virtual CCategoriesResult RunCategories(const CCategoriesRequest& request);
    virtual CAccountsStateResult RunAccountsState(const CAccountsStateRequest& request);
    virtual CChangedWithUndoResult RunAccounts(const CAccountsRequest& request);
    virtual CDialogResult RunCategoryChart(const CCategoryChartRequest& request);
    virtual CChangedWithUndoResult RunExchangeRates(const CExchangeRatesRequest& request);
    virtual CChangedResult RunReports(const CReportsRequest& request);
    virtual CChangedWithUndoResult RunSearch(const CSearchRequest& request);
    virtual CImportResult RunImport(const CImportRequest& request);
    virtual CSelectAccountResult RunSelectAccount(const CSelectAccountRequest& request);
    virtual CDialogResult RunExport(const CExportRequest& request);
    virtual CDialogResult RunSupport(const CSupportRequest& request);
    virtual CDialogResult RunReminders(const CRemindersRequest& request);
    virtual CShoppingListResult RunShoppingList(const CShoppingListRequest& request);
    virtual CCalendarPeriodResult RunCalendarPeriod(const CCalendarPeriodRequest& request);
    virtual CNewProjectResult RunNewProject(const CNewProjectRequest& request);
    virtual CNotesResult RunNotes(const CNotesRequest& request);
    virtual CDialogResult RunOptions(const COptionsRequest& request);
    virtual CRenameProjectResult RunRenameProject(const CRenameProjectRequest& request);
    virtual CRestoreBackupResult RunRestoreBackup(const CRestoreBackupRequest& request);
    virtual CSetPasswordResult RunSetPassword(const CSetPasswordRequest& request);
    virtual CGetPasswordResult RunGetPassword(const CGetPasswordRequest& request);
    virtual CNewTransactionResult RunNewTransaction(const CNewTransactionRequest& request);
    virtual CVerificationResult RunVerification(const CVerificationRequest& request);
    virtual CSoftwareUpdateResult RunSoftwareUpdate(const CSoftwareUpdateRequest& request);
    virtual CFileDialogResult RunSaveFileDialog(const CFileDialogRequest& request);
    virtual CFileDialogResult RunOpenFileDialog(const CFileDialogRequest& request);
    virtual CColorDialogResult RunColorDialog(const CColorDialogRequest& request);
    virtual CFontDialogResult RunFontDialog(const CFontDialogRequest& request);

    // Not owned; null goes back to this base. User-interface thread only.
    static void Register(CDialogFactory* pFactory);
    static CDialogFactory& Current();
};
