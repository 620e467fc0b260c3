/*
 * Assembles the verification sheet from a request and sizes the columns for its lists. The
 * constructor hands both pages the request's lists, manager and undo and redo lists, so an action
 * on one page can be undone from the other. The pages fill themselves only when first shown, so
 * the wiring has to be complete before the sheet runs. Changes are reported through flags the
 * pages keep, which are read after the modal run and while the sheet still exists.
 */
#include "dialogs/transactions/CVerificationSheet.h"

#include "controls/CCvListCtrl.h"
#include "core/CLanguage.h"
#include "core/CUtilFuncs.h"
#include "dialogs/DialogParts.h"
#include "dialogs/transactions/CCVPropertySheet.h"
#include "dialogs/transactions/CDlgVerifyBudget.h"
#include "dialogs/transactions/CScheduledTransactions.h"
#include "dialogs/transactions/TransactionDialogParts.h"
#include "platform/DialogResults.h"

#include <QHeaderView>
#include <QStyle>
#include <QTabWidget>

#include <algorithm>

namespace {

struct CHeading
{
    int nText;
    int nWidth;
};
// Heading text numbers (-1: none) and widths in pixels.
constexpr CHeading kColumns[] = {{-1, 20}, {-1, 0}, {90, 160}, {62, 180}, {51, 80}};

} // namespace

void InsertVerificationColumns(CCvListCtrl& list, const CLanguage& language, const CUtilFuncs& utilFuncs)
{
    // Dropping the old columns first lets a repeated call start afresh instead of appending five
    // more.
    list.setColumnCount(0);
    // Without a zero minimum the header would widen the hidden id column to its own smallest
    // section size.
    list.header()->setMinimumSectionSize(0);
    const QFontMetrics metrics(list.font());
    const QFontMetrics headingMetrics(list.header()->font());
    // The widest long date: every weekday and every month once, in a year
    // of four digits and on a day of two.
    int dateWidth = 0;
    // Seven consecutive days cover each weekday, so the loops measure 12 * 7 = 84 dates in the
    // list's own font.
    for (int month = 1; month <= 12; ++month)
        for (int day = 20; day <= 26; ++day)
            dateWidth = std::max(dateWidth, metrics.horizontalAdvance(utilFuncs.FormatLongDate(month, day, 2024)));
    int listWidth = 0;
    for (int col = 0; col < int(std::size(kColumns)); ++col) {
        const CHeading& column = kColumns[col];
        const QString heading = column.nText >= 0 ? language.GetText(column.nText) : QString();
        int width = column.nWidth;
        // A width of 0 marks the hidden column and is left alone; the others only grow. A heading
        // 170 pixels wide in the name column gives max(160, 170 + 16) = 186.
        if (width > 0)
            width = std::max(width, headingMetrics.horizontalAdvance(heading) + kCellPadding);
        // The date column must also hold its cells: a longest date of 190 pixels gives 206 instead
        // of 180.
        if (col == 3)
            width = std::max(width, dateWidth + kCellPadding);
        list.InsertColumn(col, heading, col == 4 ? 1 : 0, width);
        listWidth += width;
    }
    // Fixed keeps the user from dragging the hidden id column open. The column must already exist
    // when its mode is set.
    list.header()->setSectionResizeMode(1, QHeaderView::Fixed);
    // Leaves room for the frame on both sides and a vertical scroll bar beside the columns;
    // unwidened, these take 20 + 0 + 160 + 180 + 80 = 440 pixels.
    list.setMinimumWidth(listWidth + 2 * list.frameWidth() +
                         list.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &list));
}

CVerificationSheet::CVerificationSheet(const CVerificationRequest& request)
    : m_request(request),
      m_pSheet(std::make_unique<CCVPropertySheet>(g_language.GetText(kNewText), nullptr, request.nStartPage)),
      m_pDue(new CScheduledTransactions(&g_language, &g_utilFuncs)),
      m_pBudget(new CDlgVerifyBudget(&g_language, &g_utilFuncs))
{
    m_pSheet->SetTitle(request.strTitle);

    // Both pages replay their shared records over the request's lists.
    const CDialogUndo::CReplayLists replay{.pManager = request.pManager,
                                           .pMonths = request.pMonths,
                                           .pAccounts = request.pAccounts,
                                           .pCategories = request.pCategories,
                                           .pProject = request.pProject,
                                           .pSettings = request.pSettings,
                                           .pCalculator = request.pCalculator};

    CScheduledTransactions& due = *m_pDue;
    due.m_pItems = request.pItems;
    due.m_pMonths = request.pMonths;
    due.m_pProject = request.pProject;
    due.m_pSettings = request.pSettings;
    due.m_pCalculator = request.pCalculator;
    due.m_pAccounts = request.pAccounts;
    due.m_pCategories = request.pCategories;
    due.SetManager(request.pManager);
    due.SetSharedLists(request.pSharedUndo, request.pSharedRedo, replay);
    // Must precede AddPage, which takes the tab's first text from this title. With an empty
    // request title the count stays switched off.
    if (!request.strDuePageTitle.isEmpty()) {
        due.m_strTitle = request.strDuePageTitle;
        due.m_bCountInTitle = true;
    }

    CDlgVerifyBudget& budget = *m_pBudget;
    budget.SetCalculator(request.pCalculator);
    budget.m_pSettings = request.pSettings;
    budget.m_from = request.from;
    budget.m_to = request.to;
    budget.m_pShopingList = request.pShopingList;
    budget.m_pAccounts = request.pAccounts;
    budget.m_pCategories = request.pCategories;
    budget.m_pAccountFilter = request.pAccountFilter;
    budget.m_pMonths = request.pMonths;
    budget.m_pProject = request.pProject;
    budget.SetManager(request.pManager);
    budget.SetSharedLists(request.pSharedUndo, request.pSharedRedo, replay);
    // An undo on the over-budget page may give the due page its rows back.
    budget.SetAfterReplay([this] { m_pDue->RefreshAfterReplay(); });

    // Each page fills itself when it is first shown.
    m_pSheet->AddPage(m_pDue, due.m_strTitle);
    m_pSheet->AddPage(m_pBudget, budget.windowTitle());
    // The tab says how many due rows are left after every action, undo and
    // redo.
    QObject::connect(m_pDue, &QWidget::windowTitleChanged, m_pSheet.get(), [this](const QString& title) {
        // The tab is looked up by its page, so the update does not depend on the page order. The
        // sheet is the connection's context, which ends the connection when the sheet is
        // destroyed.
        QTabWidget* pTabs = m_pSheet->GetTabControl();
        pTabs->setTabText(pTabs->indexOf(m_pDue), title);
    });
    // Selected only after both pages are added, so that the index has a page to refer to.
    m_pSheet->SetActivePage(request.nStartPage);
    m_pSheet->SetOkHandler([this] { return OnOk(); });
}

// Defined here because the unique_ptr needs the complete CCVPropertySheet to delete it, and the
// header only declares that class.
CVerificationSheet::~CVerificationSheet() = default;

bool CVerificationSheet::OnOk()
{
    m_pDue->OnOK();
    return true;
}

// The change flags are independent of the answer: Apply followed by Cancel still reports a change,
// so the owner must not judge by nModalResult alone.
CVerificationResult CVerificationSheet::Result(int nModalResult) const
{
    CVerificationResult result;
    result.nModalResult = nModalResult;
    result.bDueChanged = m_pDue->m_bChanged;
    result.bBudgetChanged = m_pBudget->m_bChanged;
    return result;
}

CVerificationResult CVerificationSheet::Run()
{
    return Result(m_pSheet->DoModal());
}

CVerificationResult RunVerificationSheet(const CVerificationRequest& request)
{
    // A request lacking one of these six gets a default result and no sheet is built.
    if (!request.pItems || !request.pMonths || !request.pProject || !request.pSettings || !request.pManager ||
        !request.pCalculator)
        return CVerificationResult();
    CVerificationSheet sheet(request);
    return sheet.Run();
}
