/*
 * Turns a request into a modal sheet, and the state of its two pages into one plain result. The
 * constructor hands the request's references to the pages before opening them. Values then gathers
 * both pages on two paths: from OnOk, so the owner can accept or refuse while the sheet runs, and
 * from Run once it has ended. Gathering must therefore stay repeatable.
 */
#include "dialogs/transactions/CNewTransactionSheet.h"

#include "core/CLanguage.h"
#include "core/CLanguageResources.h"
#include "core/CUtilFuncs.h"
#include "dialogs/DialogParts.h"
#include "dialogs/transactions/CCVPropertySheet.h"
#include "dialogs/transactions/CPageCNTGeneral.h"
#include "dialogs/transactions/CPageCNTRepeat.h"

namespace {
} // namespace

CNewTransactionSheet::CNewTransactionSheet(const CNewTransactionRequest& request)
    : m_request(request), m_pSheet(std::make_unique<CCVPropertySheet>(g_language.GetText(kNewText), nullptr, 0)),
      m_pGeneral(new CPageCNTGeneral(&g_language, &g_utilFuncs)),
      m_pRepeat(new CPageCNTRepeat(&g_language, &g_utilFuncs))
{
    m_pSheet->SetTitle(request.strTitle);
    m_pGeneral->m_pCategories = request.pCategories;
    m_pGeneral->m_pAccounts = request.pAccounts;
    m_pGeneral->m_pMonths = request.pMonths;
    m_pGeneral->m_pSettings = request.pSettings;
    m_pGeneral->m_pManager = request.pManager;
    m_pGeneral->m_pShopingList = request.pShopingList;
    m_pGeneral->m_pProject = request.pProject;
    m_pGeneral->m_bMultiCurrency = request.bMultiCurrency;
    m_pRepeat->m_pProject = request.pProject;
    m_pRepeat->m_start = request.start;
    m_pRepeat->m_end = request.endBy;
    m_pSheet->AddPage(m_pGeneral, g_resources.GetDialogText(CPageCNTGeneral::kDialogId, 0));
    m_pSheet->AddPage(m_pRepeat, g_resources.GetDialogText(CPageCNTRepeat::kDialogId, 0));
    // Opening comes after the references are set and the pages added: the General page fills its
    // boxes from those references and reaches the sheet's OK button through window().
    m_pGeneral->OnInitDialog();
    m_pRepeat->OnInitDialog();
    m_pSheet->SetOkHandler([this] { return OnOk(); });
}

// Defaulted here, where CCVPropertySheet is a complete type, as the unique_ptr's deleter needs.
CNewTransactionSheet::~CNewTransactionSheet() = default;

CNewTransactionResult CNewTransactionSheet::Values(bool bRemember)
{
    CNewTransactionResult result;
    CPageCNTGeneral& general = *m_pGeneral;
    // Derives the category id, type and time of day from the controls, so it must precede the
    // copying.
    general.CollectValues(bRemember);
    // Copied, not moved: a call from OnOk must leave the records for the later one from Run.
    result.undoRecords = general.m_undoList;
    result.strName = general.m_strName;
    result.strAmount = general.m_strAmount;
    result.strNotes = general.m_strNotes;
    result.nType = general.m_nType;
    result.strAccount = general.m_strAccount;
    result.strTargetAccount = general.m_strTargetAccount;
    result.nCategoryId = general.m_nCategoryId;
    result.nHour = general.m_nHour;
    result.nMinute = general.m_nMinute;
    result.nSecond = general.m_nSecond;
    result.bApproved = general.m_bApproved;
    result.bRemind = general.m_bRemind;
    result.bCategoriesChanged = general.m_bCategoriesChanged;

    // A Frequency page that was never shown keeps the values it was made
    // with: a single transaction.
    CPageCNTRepeat& repeat = *m_pRepeat;
    if (repeat.WasShown())
        repeat.OnDestroy();
    result.nKind = repeat.m_nKind;
    result.nDailyInterval = repeat.m_nEveryDays;
    result.nDayOrWorkday = repeat.m_nDayChoice;
    result.nWeeklyInterval = repeat.m_nEveryWeeks;
    result.weekdays = repeat.m_weekdays;
    result.strDayNumber = repeat.m_strDayNumber;
    result.nMonthlyByDayInterval = repeat.m_nEveryMonthsByDay;
    result.nOrdinal = repeat.m_nOrdinal;
    result.strWeekday = repeat.m_strWeekday;
    result.nMonthlyByWeekdayInterval = repeat.m_nEveryMonthsByWeekday;
    result.nEndChoice = repeat.m_nEndChoice;
    result.strCount = repeat.m_strCount;
    result.start = repeat.m_start;
    result.endBy = repeat.m_end;
    return result;
}

bool CNewTransactionSheet::OnOk()
{
    // A refused range ends here, before the owner is asked. Values(false) then keeps an attempt
    // the owner may still refuse from storing the origin account.
    if (!m_pRepeat->CheckRange())
        return false;
    return !m_request.acceptValues || m_request.acceptValues(Values(false));
}

CNewTransactionResult CNewTransactionSheet::Run()
{
    const int answer = m_pSheet->DoModal();
    // Gathered whatever the answer, so undo records and the changed flag of the categories dialog
    // reach the owner after a cancel too; the origin account is stored on IDOK alone.
    CNewTransactionResult result = Values(answer == IDOK);
    result.nModalResult = answer;
    return result;
}

CNewTransactionResult RunNewTransactionSheet(const CNewTransactionRequest& request)
{
    CNewTransactionSheet sheet(request);
    return sheet.Run();
}
