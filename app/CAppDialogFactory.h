#pragma once

#include "document/CDialogFactory.h"

class QFileDialog;

// The program's dialogs. The file dialogs are the desktop's; every dialog
// whose window is not built yet answers as one that could not be created
// (the base's answer), so its command runs only its unconditional steps.
class CAppDialogFactory : public CDialogFactory
{
public:
    CDialogResult RunProjectStatistics(const CProjectStatisticsRequest& request) override;
    CShowTransactionsResult RunShowTransactions(const CShowTransactionsRequest& request) override;
    CCategoriesResult RunCategories(const CCategoriesRequest& request) override;
    CAccountsStateResult RunAccountsState(const CAccountsStateRequest& request) override;
    CChangedWithUndoResult RunAccounts(const CAccountsRequest& request) override;
    CDialogResult RunCategoryChart(const CCategoryChartRequest& request) override;
    CChangedWithUndoResult RunExchangeRates(const CExchangeRatesRequest& request) override;
    CChangedResult RunReports(const CReportsRequest& request) override;
    CChangedWithUndoResult RunSearch(const CSearchRequest& request) override;
    CImportResult RunImport(const CImportRequest& request) override;
    CSelectAccountResult RunSelectAccount(const CSelectAccountRequest& request) override;
    CDialogResult RunExport(const CExportRequest& request) override;
    CDialogResult RunSupport(const CSupportRequest& request) override;
    CDialogResult RunReminders(const CRemindersRequest& request) override;
    CShoppingListResult RunShoppingList(const CShoppingListRequest& request) override;
    CCalendarPeriodResult RunCalendarPeriod(const CCalendarPeriodRequest& request) override;
    CNewProjectResult RunNewProject(const CNewProjectRequest& request) override;
    CNotesResult RunNotes(const CNotesRequest& request) override;
    CDialogResult RunOptions(const COptionsRequest& request) override;
    CRenameProjectResult RunRenameProject(const CRenameProjectRequest& request) override;
    CRestoreBackupResult RunRestoreBackup(const CRestoreBackupRequest& request) override;
    CSetPasswordResult RunSetPassword(const CSetPasswordRequest& request) override;
    CGetPasswordResult RunGetPassword(const CGetPasswordRequest& request) override;
    CNewTransactionResult RunNewTransaction(const CNewTransactionRequest& request) override;
    CVerificationResult RunVerification(const CVerificationRequest& request) override;
    CSoftwareUpdateResult RunSoftwareUpdate(const CSoftwareUpdateRequest& request) override;
    CFileDialogResult RunSaveFileDialog(const CFileDialogRequest& request) override;
    CFileDialogResult RunOpenFileDialog(const CFileDialogRequest& request) override;
    CColorDialogResult RunColorDialog(const CColorDialogRequest& request) override;
    CFontDialogResult RunFontDialog(const CFontDialogRequest& request) override;
    // Lets the file dialog's size, type and date columns show their texts
    // whole once a folder is read.
    static void FitFileColumns(QFileDialog& dialog);
};
