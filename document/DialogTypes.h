#pragma once

// What the document hands each dialog it runs and what it reads back. The
// dialogs work in place on the document's lists through the pointers of a
// request and write every change to the database at once; a result carries
// what the dialog ended with. nModalResult is the dialog's answer (IDOK,
// IDCANCEL, or kDialogNotCreated when the dialog could not be created).
// Undo records come newest first, as the dialogs keep them.

#include "core/CSimpleDate.h"
#include "core/GdiTypes.h"
#include "document/CScheduledItem.h"
#include "model/CAccount.h"
#include "model/CAccountFilterEntry.h"
#include "model/CCategory.h"
#include "model/CMonth.h"
#include "model/CReportInfo.h"
#include "model/CShopingItem.h"
#include "model/CTransactionStamp.h"
#include "model/CUndoRecord.h"
#include "platform/CTime.h"
#include "platform/DialogResults.h"

#include <QString>

#include <array>
#include <functional>
#include <list>

class CBackupList;
class CDay;
class CLanguage;
class CManager;
class CProject;
class CProjectCalculator;
class CRateManager;
class CSettings;

using CUndoList = std::list<CUndoRecord>;

struct CDialogResult
{
    int nModalResult = kDialogNotCreated;
};

// Project statistics (dialog 166).
struct CProjectStatisticsRequest
{
    CProject* pProject = nullptr;
    CMonthList* pMonths = nullptr;
    CDay* pCurrentDay = nullptr;
    CSettings* pSettings = nullptr;
    // One chart point per that many days.
    int nChartStep = 1;
};

// The day's transactions (dialog 160).
struct CShowTransactionsRequest
{
    CDay* pDay = nullptr;
    CSettings* pSettings = nullptr;
    CAccountList* pAccounts = nullptr;
    CProject* pProject = nullptr;
    CCategoryList* pCategories = nullptr;
    double dOpeningBalance = 0.0;
    CMonthList* pMonths = nullptr;
    CAccountFilter* pAccountFilter = nullptr;
    CProjectCalculator* pCalculator = nullptr;
    CShopingList* pShopingList = nullptr;
    CManager* pManager = nullptr;
    // The day's opening balance as the main window shows it once the
    // balances have taken what changed since the dialog opened: the dialog
    // asks again whenever the manager's record of changes shows a change of
    // lines, accounts or categories (a line moved to an earlier day, a
    // category given another kind). Empty: the dialog has the balance engine
    // calculate the whole period again.
    std::function<double()> currentOpeningBalance;
};
struct CShowTransactionsResult : CDialogResult
{
    bool bChanged = false;
    CUndoList undoRecords;
    bool bCategoriesChanged = false;
};

// The category editor (dialog 167).
struct CCategoriesRequest
{
    CLanguage* pLanguage = nullptr;
    CProject* pProject = nullptr;
    CSettings* pSettings = nullptr;
    CCategoryList* pCategories = nullptr;
    CAccountList* pAccounts = nullptr;
    CMonthList* pMonths = nullptr;
    CManager* pManager = nullptr;
    CShopingList* pShopingList = nullptr;
    // Pick mode: a dialog's category button opens the editor to choose one;
    // the name given is selected first ("Parent:Child" for a subcategory).
    bool bPickMode = false;
    QString strSelectName;
};
struct CChangedWithUndoResult : CDialogResult
{
    bool bChanged = false;
    CUndoList undoRecords;
};
struct CCategoriesResult : CChangedWithUndoResult
{
    // Pick mode: the chosen category as a choice list shows it (empty when
    // none was chosen) and its type (0 income, 1 expense).
    QString strChosen;
    int nType = 0;
};

// The accounts overview (dialog 177).
struct CAccountsStateRequest
{
    CSettings* pSettings = nullptr;
    QString strTitle;
    CAccountList* pAccounts = nullptr;
    // The day the title names, whose balances are shown.
    CSimpleDate day;
};
struct CAccountsStateResult : CDialogResult
{
    // Its Manager button ends it with IDOK and sets this.
    bool bManagerRequest = false;
};

// The account manager (dialog 174).
struct CAccountsRequest
{
    CManager* pManager = nullptr;
    CProject* pProject = nullptr;
    CSettings* pSettings = nullptr;
    QString strTitle;
    CAccountList* pAccounts = nullptr;
    CProjectCalculator* pCalculator = nullptr;
    CMonthList* pMonths = nullptr;
    // Empty: none preselected.
    QString strAccountName;
};

// The category chart (dialog 178).
struct CCategoryChartRequest
{
    CSettings* pSettings = nullptr;
    CCategoryList* pCategories = nullptr;
    CMonthList* pMonths = nullptr;
    CAccountList* pAccounts = nullptr;
    CProject* pProject = nullptr;
    CAccountFilter* pAccountFilter = nullptr;
    int nDay = 1;
    int nMonth = 1;
    int nYear = 1;
    CProjectCalculator* pCalculator = nullptr;
    QString strTitle;
    QString strDateText;
    // 1: from a start date (initially the project's start) to the shown day;
    // 0: the shown day alone.
    int nMode = 1;
};

// Exchange rates and the currency list (dialog 231).
struct CExchangeRatesRequest
{
    CProject* pProject = nullptr;
    CSettings* pSettings = nullptr;
    CRateManager* pRateManager = nullptr;
    CAccountList* pAccounts = nullptr;
    CProjectCalculator* pCalculator = nullptr;
    CManager* pManager = nullptr;
    CMonthList* pMonths = nullptr;
    // The rate-update reminder's run: download every rate and close.
    bool bAutomatic = false;
};

// Reports (dialog 266).
struct CReportsRequest
{
    CSettings* pSettings = nullptr;
    CAccountList* pAccounts = nullptr;
    CCategoryList* pCategories = nullptr;
    CMonthList* pMonths = nullptr;
    CAccountFilter* pAccountFilter = nullptr;
    CProject* pProject = nullptr;
    CReportList* pReports = nullptr;
    CManager* pManager = nullptr;
};
struct CChangedResult : CDialogResult
{
    bool bChanged = false;
};

// Search and group editing (dialog 271).
struct CSearchRequest
{
    CProjectCalculator* pCalculator = nullptr;
    CAccountList* pAccounts = nullptr;
    CCategoryList* pCategories = nullptr;
    CMonthList* pMonths = nullptr;
    CProject* pProject = nullptr;
    CSettings* pSettings = nullptr;
    CManager* pManager = nullptr;
};

// Import (dialog 277).
struct CImportRequest
{
    CProject* pProject = nullptr;
    CAccountList* pAccounts = nullptr;
    CMonthList* pMonths = nullptr;
    CCategoryList* pCategories = nullptr;
    CSettings* pSettings = nullptr;
    CManager* pManager = nullptr;
    // Brought up to date before the account choice opens the accounts
    // dialog, which works with it.
    CProjectCalculator* pCalculator = nullptr;
};
struct CImportResult : CDialogResult
{
    // The import was made: its one undo record (none when it added nothing).
    bool bImported = false;
    CUndoList undoRecords;
    // The import failed or was stopped: the database holds nothing of it,
    // while the lists may still hold part of it.
    bool bRolledBack = false;
};

// Choosing the account that receives imported transactions (dialog 312).
// Its "..." opens the accounts dialog with the rest of the request.
struct CSelectAccountRequest
{
    CAccountList* pAccounts = nullptr;
    CMonthList* pMonths = nullptr;
    CManager* pManager = nullptr;
    CProject* pProject = nullptr;
    CSettings* pSettings = nullptr;
    CProjectCalculator* pCalculator = nullptr;
    // The account the file names and the project lacks, in a project of
    // several currencies: its records may go into an account of the
    // project instead of a new one. Empty when the question is for the
    // records that come before the file names any account.
    QString strFileAccount;
    // The three-letter code of that account's currency when the file says
    // it (only its accounts are offered); empty when the file does not.
    QString strCurrency;
};
struct CSelectAccountResult : CDialogResult
{
    // The chosen account's name; empty when none was chosen.
    QString strChosenName;
    // OK for this and every further account of the file the project lacks:
    // each is made new, in the base currency, without another question.
    bool bAllNew = false;
};

// Export (dialog 276); it writes its file itself.
struct CExportRequest
{
    CProject* pProject = nullptr;
    CAccountList* pAccounts = nullptr;
    CMonthList* pMonths = nullptr;
    CCategoryList* pCategories = nullptr;
};

// Support request (dialog 241).
struct CSupportRequest
{
    CCategoryList* pCategories = nullptr;
    // The proxy of the requests.
    const CSettings* pSettings = nullptr;
};

// Reminders (dialog 295).
struct CRemindersRequest
{
    CTransactionStampList* pReminders = nullptr;
    // Each stamp's transaction is found again by its id in these: the one it
    // was made with may have been deleted or moved since.
    CMonthList* pMonths = nullptr;
    CManager* pManager = nullptr;
};

// The shopping list (dialog 308).
struct CShoppingListRequest
{
    CManager* pManager = nullptr;
    CProject* pProject = nullptr;
    CShopingList* pShopingList = nullptr;
    CCategoryList* pCategories = nullptr;
    CSettings* pSettings = nullptr;
    CMonthList* pMonths = nullptr;
};
struct CShoppingListResult : CDialogResult
{
    bool bChanged = false;
    bool bCategoriesChanged = false;
};

// The project period (dialog 298).
struct CCalendarPeriodRequest
{
    CSettings* pSettings = nullptr;
    CProject* pProject = nullptr;
    // The project's accounts: a period they would need too many balances
    // over is refused.
    qint64 nAccountCount = 0;
};
struct CCalendarPeriodResult : CDialogResult
{
    // The first day of the start month at 00:00:00 and the last day of the
    // finish month at 23:59:59.
    CTime start;
    CTime finish;
};

// A new project (dialog 300).
struct CNewProjectRequest
{
    QString strProjectsFolder;
    QString strProposedName;
};
struct CNewProjectResult : CDialogResult
{
    QString strName;
    CTime start;
    CTime finish;
};

// The day note (dialog 265). Both of its buttons end it with IDCANCEL.
struct CNotesRequest
{
    QString strNote;
};
struct CNotesResult : CDialogResult
{
    QString strNote;
};

// Options (dialog 232): the pages edit the working copy only.
struct COptionsRequest
{
    CSettings* pWorkingCopy = nullptr;
};

// Renaming the project file (dialog 299); the dialog renames the file.
struct CRenameProjectRequest
{
    QString strProjectName;
    CProject* pProject = nullptr;
    QString strProjectPath;
    // Moves the project file to the name (cleaned as a file name) in its own
    // folder and gives the new path; empty, with the reason, when it could
    // not. bReplace lets it replace a file of that name.
    std::function<QString(const QString& name, bool bReplace, QString* pError)> renameFile;
};
struct CRenameProjectResult : CDialogResult
{
    QString strNewPath;
};

// Restoring a backup (dialog 293).
struct CRestoreBackupRequest
{
    CBackupList* pBackupList = nullptr;
};
struct CRestoreBackupResult : CDialogResult
{
    // The backup folder and the chosen item's file name.
    QString strChosenPath;
};

// Setting or changing the password (dialog 244). The new password is plain
// text: it is kept in memory only, never logged or shown.
struct CSetPasswordRequest
{
    QString strStoredDigest;
    QString strStoredHint;
};
struct CSetPasswordResult : CDialogResult
{
    QString strNewPassword;
    QString strHint;
};

// The password prompt (dialog 245): at most 30 characters.
struct CGetPasswordRequest
{
    QString strFilePath;
    // Shown only when not empty.
    QString strHint;
};
struct CGetPasswordResult : CDialogResult
{
    // The salted digest of what the user typed.
    QString strDigest;
    // What the user typed: older project files may carry a check made from
    // it directly. Never logged or shown.
    QString strTyped;
};

// The new-transaction sheet with its General and Frequency pages.
struct CNewTransactionResult;
struct CNewTransactionRequest
{
    QString strTitle;
    // General page.
    CAccountList* pAccounts = nullptr;
    CCategoryList* pCategories = nullptr;
    CMonthList* pMonths = nullptr;
    CSettings* pSettings = nullptr;
    CManager* pManager = nullptr;
    CShopingList* pShopingList = nullptr;
    CProject* pProject = nullptr;
    // Accounts are listed as "name (CODE)".
    bool bMultiCurrency = false;
    // Frequency page.
    CTime start;
    CTime endBy;
    // Asked when OK is pressed, with the values the pages collected; false
    // keeps the sheet open, as incomplete input does (an account text that
    // names no account). Empty: every input is accepted.
    std::function<bool(const CNewTransactionResult&)> acceptValues;
};
struct CNewTransactionResult : CDialogResult
{
    // General page: undo records of changes made from inside the page,
    // newest first; the collected control values; the categories-changed
    // flag is read after Cancel too.
    CUndoList undoRecords;
    QString strName;
    QString strAmount;
    QString strNotes;
    // 0 income, 1 expense, 2 transfer.
    int nType = 0;
    QString strAccount;
    QString strTargetAccount;
    int nCategoryId = -1;
    int nHour = 0;
    int nMinute = 0;
    int nSecond = 0;
    bool bApproved = false;
    bool bRemind = false;
    bool bCategoriesChanged = false;
    // Frequency page: the kind (0 once, 1 daily, 2 weekly, 3 monthly by day,
    // 4 monthly by weekday); intervals and the ordinal are positions + 1,
    // 0 until the page has been shown.
    int nKind = 0;
    int nDailyInterval = 0;
    // 0 every day, 1 working days.
    int nDayOrWorkday = 0;
    int nWeeklyInterval = 0;
    // Sunday first.
    std::array<bool, 7> weekdays{};
    QString strDayNumber;
    int nMonthlyByDayInterval = 0;
    int nOrdinal = 0;
    QString strWeekday;
    int nMonthlyByWeekdayInterval = 0;
    // 0 End By, 1 End After.
    int nEndChoice = 0;
    QString strCount;
    CTime start;
    CTime endBy;
};

// The verification sheet: due transactions and exceeded budgets. Both pages
// leave their undo records in the shared undo list.
struct CVerificationRequest
{
    // The sheet's title and the due page's tab title (with the item count).
    QString strTitle;
    QString strDuePageTitle;
    // 0 the due page, 1 the budget page.
    int nStartPage = 0;
    CScheduledItemList* pItems = nullptr;
    CMonthList* pMonths = nullptr;
    CAccountList* pAccounts = nullptr;
    CCategoryList* pCategories = nullptr;
    CProject* pProject = nullptr;
    CSettings* pSettings = nullptr;
    CManager* pManager = nullptr;
    CProjectCalculator* pCalculator = nullptr;
    CShopingList* pShopingList = nullptr;
    CAccountFilter* pAccountFilter = nullptr;
    CTime from;
    CTime to;
    int nYear = 1;
    int nMonth = 1;
    int nDay = 1;
    CUndoList* pSharedUndo = nullptr;
    CUndoList* pSharedRedo = nullptr;
};
struct CVerificationResult : CDialogResult
{
    bool bDueChanged = false;
    bool bBudgetChanged = false;
};

// Checking for and downloading an update (dialog 227).
struct CSoftwareUpdateRequest
{
    // The proxy of the update check.
    const CSettings* pSettings = nullptr;
};
struct CSoftwareUpdateResult : CDialogResult
{
    bool bInstallReady = false;
    QString strInstallerPath;
};

// The file dialogs: a project file to save to or to open.
struct CFileDialogRequest
{
    QString strProposedPath;
    QString strStartFolder;
    QString strDefaultExtension;
    // As the file dialog shows it, e.g. "Corvane Tovrin Files (*.tovrin)".
    QString strFilter;
};
struct CFileDialogResult : CDialogResult
{
    QString strPath;
};

// The colour dialog, open with the full palette.
struct CColorDialogRequest
{
    COLORREF crInitial = 0;
};
struct CColorDialogResult : CDialogResult
{
    COLORREF crChosen = 0;
};

// The font dialog: scalable screen fonts with their effects.
struct CFontDialogRequest
{
    LOGFONTW font = {};
};
struct CFontDialogResult : CDialogResult
{
    LOGFONTW font = {};
};
