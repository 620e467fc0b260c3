/*
 * Supplies the fallback answer for each dialog and holds the one factory in use. A caller takes
 * the factory from Current and passes a request to a Run method; a registered subclass answers
 * through its overrides, and whatever it leaves out is answered here. Methods either return a
 * default-built result or also copy request values into it, so a caller that stores such an output
 * regardless writes back what it passed in.
 */
#include "document/CDialogFactory.h"

#include "model/CProject.h"

#include <atomic>

namespace {
CDialogFactory s_default;
// Null means that nothing is registered and s_default answers.
std::atomic<CDialogFactory*> s_pRegistered{nullptr};
} // namespace

CDialogFactory::~CDialogFactory() = default;

CDialogResult CDialogFactory::RunProjectStatistics(const CProjectStatisticsRequest&)
{
    // The empty braces give the result type's own default values, so changing those defaults
    // changes the answer of each method written this way.
    return {};
}

CShowTransactionsResult CDialogFactory::RunShowTransactions(const CShowTransactionsRequest&)
{
    return {};
}

CCategoriesResult CDialogFactory::RunCategories(const CCategoriesRequest&)
{
    return {};
}

CAccountsStateResult CDialogFactory::RunAccountsState(const CAccountsStateRequest&)
{
    return {};
}

CChangedWithUndoResult CDialogFactory::RunAccounts(const CAccountsRequest&)
{
    return {};
}

CDialogResult CDialogFactory::RunCategoryChart(const CCategoryChartRequest&)
{
    return {};
}

CChangedWithUndoResult CDialogFactory::RunExchangeRates(const CExchangeRatesRequest&)
{
    return {};
}

CChangedResult CDialogFactory::RunReports(const CReportsRequest&)
{
    return {};
}

CChangedWithUndoResult CDialogFactory::RunSearch(const CSearchRequest&)
{
    return {};
}

CImportResult CDialogFactory::RunImport(const CImportRequest&)
{
    return {};
}

CSelectAccountResult CDialogFactory::RunSelectAccount(const CSelectAccountRequest&)
{
    return {};
}

CDialogResult CDialogFactory::RunExport(const CExportRequest&)
{
    return {};
}

CDialogResult CDialogFactory::RunSupport(const CSupportRequest&)
{
    return {};
}

CDialogResult CDialogFactory::RunReminders(const CRemindersRequest&)
{
    return {};
}

CShoppingListResult CDialogFactory::RunShoppingList(const CShoppingListRequest&)
{
    return {};
}

CCalendarPeriodResult CDialogFactory::RunCalendarPeriod(const CCalendarPeriodRequest& request)
{
    CCalendarPeriodResult result;
    // Without a project the period keeps the result's default dates.
    if (request.pProject) {
        result.start = request.pProject->m_start;
        result.finish = request.pProject->m_finish;
    }
    return result;
}

CNewProjectResult CDialogFactory::RunNewProject(const CNewProjectRequest& request)
{
    CNewProjectResult result;
    result.strName = request.strProposedName;
    return result;
}

CNotesResult CDialogFactory::RunNotes(const CNotesRequest& request)
{
    CNotesResult result;
    result.strNote = request.strNote;
    return result;
}

CDialogResult CDialogFactory::RunOptions(const COptionsRequest&)
{
    return {};
}

CRenameProjectResult CDialogFactory::RunRenameProject(const CRenameProjectRequest& request)
{
    CRenameProjectResult result;
    // The new path equals the old one, so comparing the two shows no rename.
    result.strNewPath = request.strProjectPath;
    return result;
}

CRestoreBackupResult CDialogFactory::RunRestoreBackup(const CRestoreBackupRequest&)
{
    return {};
}

CSetPasswordResult CDialogFactory::RunSetPassword(const CSetPasswordRequest& request)
{
    CSetPasswordResult result;
    // The stored hint is handed back so that writing the result does not blank it.
    result.strHint = request.strStoredHint;
    return result;
}

CGetPasswordResult CDialogFactory::RunGetPassword(const CGetPasswordRequest&)
{
    return {};
}

CNewTransactionResult CDialogFactory::RunNewTransaction(const CNewTransactionRequest& request)
{
    CNewTransactionResult result;
    result.start = request.start;
    result.endBy = request.endBy;
    return result;
}

CVerificationResult CDialogFactory::RunVerification(const CVerificationRequest&)
{
    return {};
}

CSoftwareUpdateResult CDialogFactory::RunSoftwareUpdate(const CSoftwareUpdateRequest&)
{
    return {};
}

CFileDialogResult CDialogFactory::RunSaveFileDialog(const CFileDialogRequest& request)
{
    CFileDialogResult result;
    // A filled path does not mean that a file was chosen; only the modal result tells that.
    result.strPath = request.strProposedPath;
    return result;
}

CFileDialogResult CDialogFactory::RunOpenFileDialog(const CFileDialogRequest& request)
{
    CFileDialogResult result;
    result.strPath = request.strProposedPath;
    return result;
}

CColorDialogResult CDialogFactory::RunColorDialog(const CColorDialogRequest& request)
{
    CColorDialogResult result;
    result.crChosen = request.crInitial;
    return result;
}

CFontDialogResult CDialogFactory::RunFontDialog(const CFontDialogRequest& request)
{
    CFontDialogResult result;
    result.font = request.font;
    return result;
}

// The factory must outlive its registration, since only the pointer is kept. References obtained
// earlier from Current still lead to the previous factory.
void CDialogFactory::Register(CDialogFactory* pFactory)
{
    s_pRegistered.store(pFactory);
}

CDialogFactory& CDialogFactory::Current()
{
    // One load serves both the null test and the dereference, so a Register call in between cannot
    // turn a tested pointer into null.
    CDialogFactory* pRegistered = s_pRegistered.load();
    return pRegistered ? *pRegistered : s_default;
}
