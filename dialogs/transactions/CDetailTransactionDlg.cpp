/*
 * Runs the modal dialog that lists one day's transactions and edits the selected one in the fields
 * below the list. The caller's request supplies the day and the project data as pointers; edits go
 * through the manager straight into that data, and the result hands back the undo records and the
 * change flags. Selecting a row loads its transaction into the editor and takes a snapshot of what
 * each box then shows; a later Change compares the boxes with the snapshot and writes only those
 * that differ. Edits run inside RunAction and collect undo records, and those that alter rows then
 * recalculate the day and refill the list. SetRequest has to come before DoModal, since
 * OnInitDialog refuses to open without the data.
 */
#include "dialogs/transactions/CDetailTransactionDlg.h"

#include "controls/CChoiceSearch.h"
#include "controls/CChoiceWidth.h"
#include "controls/CCvCalculatorCtrl.h"
#include "controls/CCvListCtrl.h"
#include "controls/CCvPlainTextEdit.h"
#include "controls/CCvSmbButton.h"
#include "controls/CCvStatic.h"
#include "controls/CDateTimeFit.h"
#include "controls/CDialogAccelerators.h"
#include "controls/CRequiredMark.h"
#include "core/CLanguage.h"
#include "core/CLanguageResources.h"
#include "core/CSettings.h"
#include "core/CUtilFuncs.h"
#include "core/EngineTexts.h"
#include "dialogs/DialogParts.h"
#include "dialogs/project/NoteText.h"
#include "dialogs/project/ProjectDialogTools.h"
#include "dialogs/transactions/TransactionDialogParts.h"
#include "document/CDialogChoices.h"
#include "document/CDialogFactory.h"
#include "document/CTransactionListRows.h"
#include "model/CClipboardText.h"
#include "model/CManager.h"
#include "model/CProject.h"
#include "model/CProjectCalculator.h"
#include "model/SQLite3Exception.h"
#include "platform/CMessageBox.h"

#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimeEdit>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// Text numbers for CLanguage::GetText: the caption of the refusal messages and the word the window
// title starts with.
constexpr int kWarningText = 46;
constexpr int kTransactionsText = 138;
constexpr int kStoredNameLength = 60;
// The category box's entry for no category.
const QString kNoCategoryText = QStringLiteral("-");
// Other entries of the box can carry -1 as well, so the code tests this id together with the "-"
// text.
constexpr int kNoCategoryId = -1;

// Column headings (text numbers), widths in pixels and alignment (1 right).
constexpr CColumn kColumns[CDetailTransactionDlg::ColumnCount] = {
    {102, 24, 0}, {89, 0, 0},  {170, 141, 0}, {55, 100, 0}, {54, 100, 0},
    {50, 140, 0}, {52, 60, 1}, {51, 85, 1},   {53, 95, 1},
};

// Control number 0 stands for the caption of the dialog itself.
QString DetailLabel(int nControl)
{
    return g_resources.GetDialogText(CDetailTransactionDlg::IdDialog, nControl);
}

// The red "*" beside a field that still lacks its value. It keeps its place
// while hidden, so the fields do not move when it comes and goes.
// The settings' time patterns write the day half "tt" (or "t"); a time
// edit writes it "AP".
QString TimeEditFormat(const QString& pattern)
{
    // "h:mm tt" becomes "h:mm AP", while "HH:mm" passes through unchanged.
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        // A t between quotes is literal text and is copied with its quotes. A doubled quote
        // switches the state twice and so leaves it as it was.
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u't') {
            // The whole run of t's is taken at once, so "t" and "tt" both give a single "AP".
            while (i + 1 < pattern.size() && pattern.at(i + 1) == u't')
                ++i;
            out += QStringLiteral("AP");
            continue;
        }
        out += c;
    }
    // An empty pattern would leave the time edit with nothing to show, so it falls back to a
    // 24-hour form.
    return out.isEmpty() ? QStringLiteral("HH:mm") : out;
}

// An account box finds an account by its name: the entry of that name, or
// the one that carries its currency code after it.
void SelectAccount(QComboBox* pBox, const QString& name)
{
    // The tries go from strict to loose, so "Cash" picks an entry "Cash" first, then "Cash (EUR)",
    // and only then something like "cash box".
    int index = pBox->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        index = pBox->findText(name + QStringLiteral(" ("), Qt::MatchStartsWith | Qt::MatchCaseSensitive);
    if (index < 0)
        index = pBox->findText(name, Qt::MatchStartsWith);
    // A name that matches nothing leaves the box on the entry it had.
    if (index >= 0)
        pBox->setCurrentIndex(index);
}

// An exact match only; a text the box does not offer leaves the current choice alone, which
// callers rely on when a category may be missing from the list.
void SelectText(QComboBox* pBox, const QString& text)
{
    const int index = pBox->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        pBox->setCurrentIndex(index);
}

} // namespace

// Creates the controls still empty. The data arrives with SetRequest and is put into them by
// OnInitDialog.
CDetailTransactionDlg::CDetailTransactionDlg(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent)
    : QDialog(pParent), m_pLanguage(pLanguage), m_pUtilFuncs(pUtilFuncs)
{
    setObjectName(QString::number(IdDialog));
    setWindowTitle(DetailLabel(0));
    BuildLayout();
    // Lets the undo list bring the dialog up to date: Refresh recalculates the day, refills the
    // list and reloads the editor.
    m_undo.SetRefresh([this] { Refresh(); });
    // OnCommand's return value tells whether the key was used here; false leaves it to the focused
    // field.
    m_pAccelerators = new CDialogAccelerators(this, IdDialog, [this](int nCommand) { return OnCommand(nCommand); });
}

CDetailTransactionDlg::~CDetailTransactionDlg()
{
    // The controls go after this part of the dialog: whatever they signal
    // while they are taken down must not reach its handlers.
    delete m_pAccelerators;
    // findChildren goes down through grandchildren too, so controls nested in other controls are
    // cut off as well.
    for (QObject* pChild : findChildren<QObject*>())
        QObject::disconnect(pChild, nullptr, this, nullptr);
}

// The signals are connected at the end, once the controls and layouts exist, so nothing set up
// here can run a handler that reaches for a control not yet made.
void CDetailTransactionDlg::BuildLayout()
{
    m_pList = Named(new CCvListCtrl(this), IdList);
    m_pList->setMinimumHeight(180);
    m_pDelete = Named(new CCvSmbButton(this), IdDelete);
    // The delete button is made square, with its preferred height as the side.
    const int side = m_pDelete->sizeHint().height();
    m_pDelete->setFixedSize(side, side);

    auto label = [this](int nId) { return Named(new QLabel(DetailLabel(nId), this), nId); };
    m_pName = Named(new QLineEdit(this), IdName);
    m_pExpense = Named(new QRadioButton(DetailLabel(IdExpense), this), IdExpense);
    m_pIncome = Named(new QRadioButton(DetailLabel(IdIncome), this), IdIncome);
    m_pTransfer = Named(new QRadioButton(DetailLabel(IdTransfer), this), IdTransfer);
    // The group keeps exactly one of the three checked. TypeIndex relies on that: it tests two of
    // them and takes the third for granted.
    auto* pTypes = new QButtonGroup(this);
    pTypes->addButton(m_pExpense);
    pTypes->addButton(m_pIncome);
    pTypes->addButton(m_pTransfer);
    m_pExpense->setChecked(true);
    m_pCategory = Named(new QComboBox(this), IdCategory);
    CChoiceSearch::Install(m_pCategory);
    // The boxes are never narrower than 18 characters (FitBoxes).
    m_pCategory->setMinimumContentsLength(18);
    // A glyph, the same in every language.
    m_pChooseCategory = Named(new QPushButton(QStringLiteral("…"), this), IdChooseCategory);
    // Room for the glyph and 24 pixels around it, so the button does not take width from the
    // category box.
    m_pChooseCategory->setMaximumWidth(m_pChooseCategory->fontMetrics().horizontalAdvance(QStringLiteral("…")) + 24);
    m_pAmount = Named(new QLineEdit(this), IdAmount);
    m_pCalculate = Named(new QPushButton(DetailLabel(IdCalculate), this), IdCalculate);
    m_pOrigin = Named(new QComboBox(this), IdOrigin);
    m_pTarget = Named(new QComboBox(this), IdTarget);
    for (QComboBox* pBox : {m_pOrigin, m_pTarget})
        pBox->setMinimumContentsLength(18);
    m_pTargetLabel = label(IdTargetLabel);
    m_pDate = Named(new QDateEdit(this), IdDate);
    m_pDate->setCalendarPopup(true);
    m_pTime = Named(new QTimeEdit(this), IdTime);
    m_pNotes = Named(new CCvPlainTextEdit(this), IdNotes);
    // Tab moves on to the next control instead of putting a tab character into the notes.
    m_pNotes->setTabChangesFocus(true);
    // Three lines of text and 12 pixels for the frame and margins: a line spacing of 16 gives a
    // height of 60.
    m_pNotes->setFixedHeight(m_pNotes->fontMetrics().lineSpacing() * 3 + 12);
    m_pChange = Named(new QPushButton(DetailLabel(IdChange), this), IdChange);
    m_pNew = Named(new QPushButton(DetailLabel(IdNew), this), IdNew);
    m_pClose = Named(new QPushButton(DetailLabel(IdClose), this), IdClose);
    m_pMarkName = ProjectDialogTools::MakeRequiredMark(this, IdMarkName);
    m_pMarkCategory = ProjectDialogTools::MakeRequiredMark(this, IdMarkCategory);
    m_pMarkAmount = ProjectDialogTools::MakeRequiredMark(this, IdMarkAmount);
    m_pMarkTarget = ProjectDialogTools::MakeRequiredMark(this, IdMarkTarget);
    m_pMarkOrigin = ProjectDialogTools::MakeRequiredMark(this, IdMarkOrigin);
    // UpdateButtons never switches the legend's mark, so it needs no member, unlike the five
    // above.
    CCvStatic* pLegendMark = ProjectDialogTools::MakeRequiredMark(this, IdMarkLegend);

    auto* pTop = new QHBoxLayout;
    pTop->addWidget(m_pList, 1);
    pTop->addWidget(m_pDelete, 0, Qt::AlignTop);

    // What a transaction is on the left, where it goes and when on the right.
    auto* pLeft = new QGridLayout;
    pLeft->addWidget(label(IdNameLabel), 0, 0);
    pLeft->addWidget(m_pName, 0, 1, 1, 2);
    pLeft->addWidget(m_pMarkName, 0, 3);
    auto* pTypeRow = new QHBoxLayout;
    pTypeRow->addWidget(m_pExpense);
    pTypeRow->addWidget(m_pIncome);
    pTypeRow->addWidget(m_pTransfer);
    pTypeRow->addStretch(1);
    pLeft->addWidget(label(IdTypeLabel), 1, 0);
    pLeft->addLayout(pTypeRow, 1, 1, 1, 2);
    pLeft->addWidget(label(IdCategoryLabel), 2, 0);
    pLeft->addWidget(m_pCategory, 2, 1);
    pLeft->addWidget(m_pChooseCategory, 2, 2);
    pLeft->addWidget(m_pMarkCategory, 2, 3);
    pLeft->addWidget(label(IdAmountLabel), 3, 0);
    pLeft->addWidget(m_pAmount, 3, 1);
    pLeft->addWidget(m_pCalculate, 3, 2);
    pLeft->addWidget(m_pMarkAmount, 3, 3);
    // The spare width goes to the column of the fields; the labels, small buttons and marks keep
    // their size.
    pLeft->setColumnStretch(1, 1);

    auto* pRight = new QGridLayout;
    pRight->addWidget(label(IdOriginLabel), 0, 0);
    pRight->addWidget(m_pOrigin, 0, 1);
    pRight->addWidget(m_pMarkOrigin, 0, 2);
    pRight->addWidget(m_pTargetLabel, 1, 0);
    pRight->addWidget(m_pTarget, 1, 1);
    pRight->addWidget(m_pMarkTarget, 1, 2);
    auto* pWhen = new QHBoxLayout;
    pWhen->addWidget(m_pDate, 1);
    pWhen->addWidget(m_pTime);
    pRight->addWidget(label(IdDateLabel), 2, 0);
    pRight->addLayout(pWhen, 2, 1);
    pRight->addWidget(label(IdNotesLabel), 3, 0, Qt::AlignTop);
    pRight->addWidget(m_pNotes, 3, 1);
    pRight->setColumnStretch(1, 1);

    auto* pEditor = new QHBoxLayout;
    pEditor->addLayout(pLeft, 1);
    pEditor->addSpacing(12);
    pEditor->addLayout(pRight, 1);

    auto* pButtons = new QHBoxLayout;
    pButtons->addWidget(pLegendMark);
    pButtons->addWidget(Named(new QLabel(DetailLabel(IdRequiredLegend), this), IdRequiredLegend));
    pButtons->addStretch(1);
    pButtons->addWidget(m_pChange);
    pButtons->addWidget(m_pNew);
    pButtons->addWidget(m_pClose);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pTop, 1);
    pLayout->addLayout(pEditor);
    pLayout->addLayout(pButtons);

    connect(m_pChange, &QPushButton::clicked, this, &CDetailTransactionDlg::OnChange);
    connect(m_pNew, &QPushButton::clicked, this, &CDetailTransactionDlg::OnNew);
    connect(m_pClose, &QPushButton::clicked, this, &CDetailTransactionDlg::OnClose);
    connect(m_pDelete, &QPushButton::clicked, this, &CDetailTransactionDlg::OnDeleteTransaction);
    connect(m_pCalculate, &QPushButton::clicked, this, &CDetailTransactionDlg::OnCalculate);
    connect(m_pChooseCategory, &QPushButton::clicked, this, &CDetailTransactionDlg::OnChooseCategory);
    // These use clicked, not toggled, because setChecked emits no clicked. SetTypeIndex can
    // therefore set the type while a row is loaded without running OnTypeButton in the middle of
    // the load.
    connect(m_pExpense, &QRadioButton::clicked, this, &CDetailTransactionDlg::OnExpense);
    connect(m_pIncome, &QRadioButton::clicked, this, &CDetailTransactionDlg::OnIncome);
    connect(m_pTransfer, &QRadioButton::clicked, this, &CDetailTransactionDlg::OnTransfer);
    // textChanged and currentIndexChanged also come when code fills the fields, so UpdateButtons
    // runs several times during a load, on half-filled fields too. It has to stay a function that
    // only reads the fields and sets buttons, marks and m_bChangeAllowed.
    connect(m_pName, &QLineEdit::textChanged, this, &CDetailTransactionDlg::UpdateButtons);
    connect(m_pAmount, &QLineEdit::textChanged, this, &CDetailTransactionDlg::UpdateButtons);
    connect(m_pCategory, &QComboBox::currentIndexChanged, this, &CDetailTransactionDlg::UpdateButtons);
    connect(m_pOrigin, &QComboBox::currentIndexChanged, this, &CDetailTransactionDlg::UpdateButtons);
    connect(m_pTarget, &QComboBox::currentIndexChanged, this, &CDetailTransactionDlg::UpdateButtons);
    // Both signals are needed: a click on the row already selected changes no selection, yet
    // reloads the row.
    connect(m_pList, &QTreeWidget::itemClicked, this, &CDetailTransactionDlg::OnListClick);
    connect(m_pList, &QTreeWidget::itemSelectionChanged, this, &CDetailTransactionDlg::OnListItemChanging);
    connect(m_pList, &CCvListCtrl::ListCheckChanged, this, &CDetailTransactionDlg::ApplyCheckBoxes);
    // The Delete key is caught on the list alone, so that in the text fields it still erases text.
    m_pList->installEventFilter(this);
    // Enter belongs to the Change of the selected transaction, not to
    // whichever button a dialog would make its default.
    for (QPushButton* pButton : findChildren<QPushButton*>())
        pButton->setAutoDefault(false);
}

// Has to run before DoModal. The pointers are borrowed and edits are written through them, so what
// they point to must outlive the dialog.
void CDetailTransactionDlg::SetRequest(const CShowTransactionsRequest& request)
{
    m_pDay = request.pDay;
    m_pSettings = request.pSettings;
    m_pAccounts = request.pAccounts;
    m_pProject = request.pProject;
    m_pCategories = request.pCategories;
    m_dOpeningBalance = request.dOpeningBalance;
    m_currentOpeningBalance = request.currentOpeningBalance;
    // Records the state for which the given opening balance holds; TakeOpeningBalance asks later
    // whether figures have changed since.
    if (request.pManager)
        m_valuesMark = request.pManager->Changes().Mark();
    m_pMonths = request.pMonths;
    m_pAccountFilter = request.pAccountFilter;
    m_pCalculator = request.pCalculator;
    m_pShopingList = request.pShopingList;
    SetManager(request.pManager);
    // The list's replay keeps the balance engine's overrun lists out, as
    // its moves in the dialog do when the engine is not given.
    m_undo.SetReplayLists({.pManager = request.pManager,
                           .pMonths = request.pMonths,
                           .pAccounts = request.pAccounts,
                           .pCategories = request.pCategories,
                           .pProject = request.pProject,
                           .pSettings = request.pSettings});
}

// Meant to be read after DoModal. A change made in the categories dialog sets both flags, a change
// to transactions only bChanged.
CShowTransactionsResult CDetailTransactionDlg::GetResult() const
{
    CShowTransactionsResult result;
    result.nModalResult = m_nModalResult;
    result.bChanged = m_bChanged;
    result.undoRecords = m_undo.UndoList();
    result.bCategoriesChanged = m_bCategoriesChanged;
    return result;
}

// Fills the controls from the request, or returns false when a needed pointer is missing. The
// calculator, the account filter and the shopping list may be null. The order matters: loading the
// first row looks up its category and accounts in the boxes, so these are filled before a row is
// selected.
bool CDetailTransactionDlg::OnInitDialog()
{
    if (!m_pDay || !m_pSettings || !m_pAccounts || !m_pProject || !m_pCategories || !m_pMonths || !m_pManager)
        return false;
    // Later code dereferences the filter without a test, so a filter of the dialog's own stands in
    // when none was given.
    if (!m_pAccountFilter)
        m_pAccountFilter = &m_spareFilter;
    m_bSeveralCurrencies = m_pProject->HasSeveralCurrencies();

    m_pList->EnableCheckBoxes();
    m_pList->setColumnCount(0);
    // Without this the header would force a least width on the id column, which is 0 pixels wide
    // and only carries the number RowId reads.
    m_pList->header()->setMinimumSectionSize(0);
    // The columns keep their widths unless the interface font needs more
    // for the heading or a time of day; the list shows every column.
    const QFontMetrics metrics(m_pList->font());
    const QFontMetrics headingMetrics(m_pList->header()->font());
    int listWidth = 0;
    for (int col = 0; col < ColumnCount; ++col) {
        const CColumn& column = kColumns[col];
        const QString heading = m_pLanguage->GetText(column.nText);
        int width = column.nWidth;
        // A width of 0 means a hidden column, which its heading must not widen.
        if (width > 0)
            width = std::max(width, headingMetrics.horizontalAdvance(heading) + kCellPadding);
        // 23:59 serves as the sample of a long time of day. If it needs 70 pixels with its
        // padding, the column opens at 70 instead of 60.
        if (col == ColTime)
            width = std::max(width, metrics.horizontalAdvance(m_pUtilFuncs->FormatTime(23, 59, -1)) + kCellPadding);
        m_pList->InsertColumn(col, heading, column.nFormat, width);
        // Kept as the base from which FitColumnsToTexts works out the least widths on each fill.
        m_openingWidths[size_t(col)] = width;
        listWidth += width;
    }
    m_pList->header()->setSectionResizeMode(ColId, QHeaderView::Fixed);
    // What the list needs besides its columns: the frame on both sides and the vertical scroll
    // bar, counted even while the bar is hidden. A frame of 1 and a bar of 17 make 19.
    m_nListChrome =
        2 * m_pList->frameWidth() + m_pList->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_pList);
    m_pList->setMinimumWidth(listWidth + m_nListChrome);
    m_bCheckBoxHandling = true;

    EnableTarget(false);
    // A previous kind that differs from the current one makes FillCategoryList build the list;
    // with equal kinds it returns at once.
    m_nPrevKind = -1;
    FillCategoryList();
    FillList();

    m_pTime->setDisplayFormat(TimeEditFormat(m_pSettings->GetLocaleShortTimePattern()));
    m_pDate->setDisplayFormat(m_pSettings->GetLocaleLongDatePattern());
    // The range is set before the date because the edit keeps its date within the range it has at
    // that moment.
    m_pDate->setDateRange(ToQDate(CSimpleDate(m_pProject->m_start)), ToQDate(CSimpleDate(m_pProject->m_finish)));
    m_pDate->setDate(ToQDate(m_pDay->GetDate()));
    // The fitting measures the texts, so it follows the formats.
    FitToLongestText(m_pDate);
    FitToLongestText(m_pTime);

    const QStringList accounts = DialogChoices::AccountTexts(*m_pAccounts, m_bSeveralCurrencies);
    // In the account list's order, as the new-transaction sheet offers them.
    m_pOrigin->addItems(accounts);
    m_pTarget->addItems(accounts);
    FitBoxes();
    if (!m_pAccounts->empty())
        SelectAccount(m_pOrigin, m_pAccounts->front().m_strName);
    if (!accounts.isEmpty())
        SelectText(m_pTarget, accounts.front());

    const CSimpleDate& date = m_pDay->GetDate();
    setWindowTitle(m_pLanguage->GetText(kTransactionsText) + QStringLiteral(": ") +
                   m_pUtilFuncs->FormatLongDateNoWeekday(date.GetMonth(), date.GetDay(), date.GetYear()));

    // UpdateButtons sets New and Change but never Delete, which follows the selection in
    // LoadSelectedTransaction.
    m_pNew->setEnabled(false);
    m_pChange->setEnabled(false);
    m_pDelete->setEnabled(false);
    UpdateButtons();
    m_nKind = 1;

    m_pList->setFocus();
    // On a day without transactions this clears the selection. The explicit load after it is
    // needed because an unchanged selection sends no signal, and the editor must still get its
    // empty state.
    SelectRow(0);
    LoadSelectedTransaction();
    m_pName->setMaxLength(kMaxNameLength);
    return true;
}

// The result of exec is not used: OnClose stores the code in m_nModalResult before it ends the
// loop. Without its data the dialog is never shown and kDialogNotCreated comes back.
int CDetailTransactionDlg::DoModal()
{
    if (!OnInitDialog())
        return kDialogNotCreated;
    exec();
    return m_nModalResult;
}

// ------------------------------------------------------------------ list

void CDetailTransactionDlg::FillList()
{
    // Rows are rewritten in place, missing ones appended and surplus ones removed from the end:
    // going from 5 rows to 3 rewrites three and drops two. The selection therefore stays with the
    // row position, not with the transaction, and callers that want the same transaction again
    // look it up by id.
    if (!m_pDay)
        return;
    // Comes first because BuildRows works out the running totals from the opening balance.
    TakeOpeningBalance();
    // Filling sets ticks and can move the selection. With these two flags OnListItemChanging does
    // not reload the editor halfway, and ApplyCheckBoxes does not write half-filled ticks back to
    // the day.
    m_bFilling = true;
    m_bCheckBoxHandling = false;
    m_pList->setUpdatesEnabled(false);
    // Rows come out in the order the day holds its transactions, so the sort precedes BuildRows.
    m_pDay->SortTransactions();
    const std::vector<TransactionListRows::CRow> rows = TransactionListRows::BuildRows(
        *m_pDay, m_dOpeningBalance, *m_pAccountFilter, m_pProject, *m_pSettings, *m_pUtilFuncs);

    for (int i = 0; i < int(rows.size()); ++i) {
        const TransactionListRows::CRow& row = rows[size_t(i)];
        // The position in this array is the column number, so the cells must stay in the order of
        // kColumns. The first cell has no text, only the check box.
        const std::pair<QString, COLORREF> cells[ColumnCount] = {
            {QString(), row.crRow},      {QString::number(row.nId), row.crRow},
            {row.strName, row.crRow},    {row.strOrigin, row.crRow},
            {row.strTarget, row.crRow},  {row.strCategory, row.crRow},
            {row.strTime, row.crRow},    {row.strAmount, row.crAmount},
            {row.strTotal, row.crTotal},
        };
        if (i < m_pList->GetItemCount()) {
            for (int col = 0; col < ColumnCount; ++col)
                m_pList->UpdateItemText(i, col, cells[col].first, cells[col].second);
        } else {
            m_pList->InsertItemEx(i, cells[0].first, -1, cells[0].second);
            for (int col = 1; col < ColumnCount; ++col)
                m_pList->AddSubItemText(i, col, cells[col].first, cells[col].second);
        }
        m_pList->SetCheck(i, row.bChecked);
    }
    // Removing from the end leaves the numbers of the remaining rows unchanged.
    while (m_pList->GetItemCount() > int(rows.size()))
        m_pList->RemoveItem(m_pList->GetItemCount() - 1);
    FitColumnsToTexts();

    m_pList->setUpdatesEnabled(true);
    m_pList->viewport()->update();
    m_bCheckBoxHandling = true;
    m_bFilling = false;
}

void CDetailTransactionDlg::FitColumnsToTexts()
{
    // The numbers are never cut: the time, amount and total columns grow
    // to their widest text (totals in the millions), and the list with
    // them. The texts a person typed keep their columns and show whole in
    // a tooltip.
    // The least width is worked out anew each time from the opening widths
    // and the texts, never from the columns as a person dragged them, so
    // that narrowing a column and seeing it widened back leaves the least
    // width where the texts put it.
    std::array<int, ColumnCount> least = m_openingWidths;
    const int rowHeight = m_pList->FirstRowHeight();
    for (int col : {int(ColTime), int(ColAmount), int(ColTotal)}) {
        int& needed = least[size_t(col)];
        for (int row = 0; row < m_pList->GetItemCount(); ++row)
            needed = std::max(needed, m_pList->WidthToShowText(row, col, rowHeight));
        // Columns only grow here. With a text that needs 110 pixels, a column of 95 is set to 110,
        // while one dragged out to 140 stays.
        if (needed > m_pList->columnWidth(col))
            m_pList->setColumnWidth(col, needed);
    }
    // The least width of the list is the sum of the least column widths and the chrome. It falls
    // again when a long amount goes away, since the sum starts from the opening widths.
    int leastWidth = m_nListChrome;
    for (int width : least)
        leastWidth += width;
    if (leastWidth != m_pList->minimumWidth())
        m_pList->setMinimumWidth(leastWidth);
    for (int row = 0; row < m_pList->GetItemCount(); ++row) {
        QTreeWidgetItem* pItem = m_pList->topLevelItem(row);
        // The tooltip shows only for a text that is cut. The empty string in the other case
        // matters, as a reused row may still hold the tooltip of the transaction it showed before.
        for (int col : {int(ColName), int(ColOrigin), int(ColTarget), int(ColCategory)})
            pItem->setToolTip(col, m_pList->WidthToShowText(row, col, rowHeight) > m_pList->columnWidth(col)
                                       ? m_pList->GetItemText(row, col)
                                       : QString());
    }
}

int CDetailTransactionDlg::SelectedRow() const
{
    // Callers take a negative row as no selection.
    return m_pList->GetSelectedRow();
}

int CDetailTransactionDlg::RowId(int nRow) const
{
    // The id is read back from the text of the hidden id column; a row that does not exist or
    // holds no number gives -1.
    bool ok = false;
    const int id = m_pList->GetItemText(nRow, ColId).toInt(&ok);
    return ok ? id : -1;
}

int CDetailTransactionDlg::RowOfId(int nId) const
{
    // Sorting can put a transaction in another row, so its place is searched by id after each
    // refill; -1 means it is not in the list.
    for (int row = 0; row < m_pList->GetItemCount(); ++row)
        if (RowId(row) == nId)
            return row;
    return -1;
}

void CDetailTransactionDlg::SelectRow(int nRow)
{
    // A negative row, or one past the end, clears the selection. A new current item changes the
    // selection, which loads that row through OnListItemChanging.
    QTreeWidgetItem* pItem = nRow >= 0 ? m_pList->topLevelItem(nRow) : nullptr;
    if (!pItem) {
        m_pList->clearSelection();
        return;
    }
    m_pList->setCurrentItem(pItem);
    m_pList->scrollToItem(pItem);
}

// Loads the row even if it was selected already, so a click on it puts the stored values back over
// anything typed but not yet changed.
void CDetailTransactionDlg::OnListClick()
{
    LoadSelectedTransaction();
}

// Selection changes during a refill are skipped, because the rows are then half old and half new.
// Otherwise the new row is loaded and the ticks are brought to the day.
void CDetailTransactionDlg::OnListItemChanging()
{
    if (m_bFilling)
        return;
    LoadSelectedTransaction();
    ApplyCheckBoxes();
}

// Returning true uses up the key, so the list does not act on it as well.
bool CDetailTransactionDlg::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == m_pList && pEvent->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(pEvent)->key() == Qt::Key_Delete) {
        OnDeleteTransaction();
        return true;
    }
    return QDialog::eventFilter(pWatched, pEvent);
}

// ---------------------------------------------------------------- editor

int CDetailTransactionDlg::TypeIndex() const
{
    // The index is the position of the button: 0 expense, 1 income, 2 transfer. It is not the
    // value stored in a transaction; TransactionType translates it.
    if (m_pIncome->isChecked())
        return 1;
    if (m_pTransfer->isChecked())
        return 2;
    return 0;
}

// The reverse of TypeIndex; an index other than 1 or 2 selects expense. It does not run
// OnTypeButton, so the caller sees to the target box and the category list.
void CDetailTransactionDlg::SetTypeIndex(int nIndex)
{
    (nIndex == 1 ? m_pIncome : nIndex == 2 ? m_pTransfer : m_pExpense)->setChecked(true);
}

int CDetailTransactionDlg::TransactionType() const
{
    static const int types[] = {CTransaction::Expense, CTransaction::Income, CTransaction::Transfer};
    return types[TypeIndex()];
}

void CDetailTransactionDlg::EnableTarget(bool bEnable)
{
    m_pTarget->setEnabled(bEnable);
    m_pTargetLabel->setEnabled(bEnable);
}

CTransaction* CDetailTransactionDlg::EditorTransaction() const
{
    // The transaction is looked up by id each time instead of being kept as a pointer, since a
    // delete, an undo or a move can take it out of the day. The id stays set after the selection
    // is cleared, so callers check the selected row as well.
    return m_pDay ? m_pDay->FindTransaction(m_nEditorId) : nullptr;
}

QString CDetailTransactionDlg::FindAccountName(int accountId) const
{
    for (const CAccount& account : *m_pAccounts)
        if (account.m_nId == accountId)
            return account.m_strName;
    // An account that does not exist shows as "-", also for a transaction without a target.
    return QStringLiteral("-");
}

void CDetailTransactionDlg::FillCategoryList()
{
    // The list depends on the kind, so it stays as it is while the kind stays. A caller that needs
    // a fresh list sets m_nPrevKind to -1 first.
    if (m_nKind == m_nPrevKind || !m_pCategories)
        return;
    // A category hidden in the project is not offered, nor are its
    // subcategories.
    std::set<int> hidden;
    for (const CCategory& category : *m_pCategories) {
        if (category.m_bShown)
            continue;
        // A hidden category 4 with subcategories 7 and 8 puts 4, 7 and 8 into the set, whatever
        // the subcategories say of themselves.
        hidden.insert(category.m_nId);
        for (const CCategory& sub : category.m_subcategories)
            hidden.insert(sub.m_nId);
    }
    m_pCategory->clear();
    // Entries with the id -1 stand for no single category and are kept whatever is hidden.
    for (const DialogChoices::CCategoryChoice& choice : DialogChoices::CategoryChoices(*m_pCategories, m_nKind))
        if (choice.nId == -1 || !hidden.count(choice.nId))
            m_pCategory->addItem(choice.strText, choice.nId);
    // An empty list leaves no choice; the empty text then makes UpdateButtons show the category
    // mark and block New and Change.
    m_pCategory->setCurrentIndex(m_pCategory->count() > 0 ? 0 : -1);
    FitBoxes();
}

void CDetailTransactionDlg::FitBoxes()
{
    // The layout would squeeze a box to its 18 characters at the dialog's
    // size; it keeps the widest entry it has had instead, so the box does
    // not shrink when the kind changes its list, as far as the screen has
    // room for the whole dialog.
    CChoiceWidth::FitToScreen(this, {m_pCategory, m_pOrigin, m_pTarget});
}

void CDetailTransactionDlg::DropNoCategoryEntry(int nKind)
{
    // A transfer's list has a "-" of its own.
    if (nKind == CTransaction::Transfer)
        return;
    // Going backwards keeps the positions still to be visited valid after a removal.
    for (int i = m_pCategory->count() - 1; i >= 0; --i)
        if (m_pCategory->itemData(i).toInt() == kNoCategoryId && m_pCategory->itemText(i) == kNoCategoryText)
            m_pCategory->removeItem(i);
}

bool CDetailTransactionDlg::NoCategoryChosen() const
{
    // The "-" of a transfer is an ordinary choice and does not count. For the other types it
    // blocks New but not Change.
    return TypeIndex() != 2 && m_pCategory->currentIndex() >= 0 &&
           m_pCategory->currentData().toInt() == kNoCategoryId && m_pCategory->currentText() == kNoCategoryText;
}

void CDetailTransactionDlg::ShowCategoryOf(const CTransaction& transaction)
{
    // The "-" an earlier row without a category added goes again.
    DropNoCategoryEntry(transaction.m_nType);
    // A category the box does not offer, such as a hidden one, leaves the box on another entry.
    // The snapshot is taken after this, so as long as neither the category nor the type is
    // touched, Change leaves the line's own category alone.
    if (transaction.m_pCategory) {
        SelectText(m_pCategory, DialogChoices::CategoryChoiceText(*transaction.m_pCategory));
        return;
    }
    // A transaction without a category (imports make them) shows "-", and a
    // Change leaves it without one.
    int index = m_pCategory->findData(kNoCategoryId);
    // An entry with the id -1 but another text is not the "-" wanted here, so one is put in at the
    // top.
    if (index < 0 || m_pCategory->itemText(index) != kNoCategoryText) {
        m_pCategory->insertItem(0, kNoCategoryText, kNoCategoryId);
        index = 0;
    }
    m_pCategory->setCurrentIndex(index);
}

// Copies the selected transaction into the editor and records what the boxes then show. The
// category list is filled for the right kind before the category is looked up in it, and the
// snapshot comes after all boxes are set. With no row selected the name and amount are emptied,
// and Change and Delete go off.
void CDetailTransactionDlg::LoadSelectedTransaction()
{
    if (!m_pDay)
        return;
    const int row = SelectedRow();
    m_nSelectedId = row >= 0 ? RowId(row) : -1;
    if (CTransaction* pT = row >= 0 ? m_pDay->FindTransaction(m_nSelectedId) : nullptr) {
        // Keeping the old kind lets FillCategoryList see whether the list must change: moving from
        // one expense to another does not rebuild it.
        m_nPrevKind = m_nKind;
        // A line with a category counts as its category's kind, which the
        // categories dialog may have changed since the line was entered:
        // the editor shows that kind, so its category box can show the
        // line's category rather than another of the line's old kind.
        m_nKind = pT->IsTransfer() ? CTransaction::Transfer
                  : pT->IsIncome() ? CTransaction::Income
                                   : CTransaction::Expense;
        FillCategoryList();
        m_nEditorId = pT->m_nId;
        m_pName->setText(pT->m_strName);
        // setText also clears the field's modified flag, so from here on the flag tells whether a
        // person has typed in it.
        m_pAmount->setText(m_pUtilFuncs->FormatNumber(pT->GetAmount(), -1));
        // The exact value and its rounded text are kept side by side; ReadAmount goes back to the
        // exact one while the text is untouched.
        m_dAmountStored = pT->GetAmount();
        m_strAmountShown = m_pAmount->text();
        const CSimpleTime& time = pT->GetTime();
        m_pTime->setTime(QTime(time.GetHour(), time.GetMinute(), time.GetSecond()));
        ShowCategoryOf(*pT);
        m_pNotes->setPlainText(pT->m_strDescription);
        // QPlainTextEdit can hand the text back with other line breaks than it was given. The
        // stored and the shown form are both kept, so that this difference is not taken for an
        // edit.
        m_strNotesStored = pT->m_strDescription;
        m_strNotesShown = m_pNotes->toPlainText();
        if (pT->GetAccount())
            SelectAccount(m_pOrigin, pT->GetAccount()->m_strName);
        // For a transaction without a target the name is "-", which normally matches no account
        // and leaves the box as it was.
        SelectAccount(m_pTarget, FindAccountName(pT->m_nTargetAccountId));
        m_pDate->setDate(ToQDate(m_pDay->GetDate()));
        SetTypeIndex(m_nKind == CTransaction::Expense ? 0 : m_nKind == CTransaction::Income ? 1 : 2);
        // Taken from the boxes, not from the transaction: where a box could not show the stored
        // value, the comparison must start from what the person saw.
        m_shown = {TypeIndex(),          m_pCategory->currentText(), m_pName->text(),
                   m_pOrigin->currentText(), m_pTarget->currentText(), m_pTime->time()};
    }
    if (row < 0) {
        // Back to the state with no line loaded, in which Touched counts every box as the person's
        // own.
        m_shown = CShown();
        m_pChange->setEnabled(false);
        m_pDelete->setEnabled(false);
        m_pName->clear();
        m_pAmount->clear();
        // A null string, not just an empty one: ReadAmount and Touched test isNull to tell that
        // the field holds no amount loaded from a line.
        m_strAmountShown = QString();
        // With no row there is nothing to keep without a category.
        DropNoCategoryEntry(m_nKind);
    } else {
        m_pDelete->setEnabled(true);
    }
    // Setting the type from code sends no clicked signal, so the target box is switched here.
    EnableTarget(TypeIndex() == 2);
    m_pDay->SortTransactions();
    UpdateButtons();
}

void CDetailTransactionDlg::UpdateButtons()
{
    // Cleared first, so that the early return cannot leave an earlier permission standing for
    // Enter, which does not go through the button.
    m_bChangeAllowed = false;
    if (!m_pSettings || !m_pUtilFuncs)
        return;
    const bool amountValid = DialogChoices::ReadAmountText(m_pAmount->text(), *m_pSettings).has_value();
    // A name made of blanks alone counts as missing.
    const bool nameValid = !m_pUtilFuncs->RemoveBlanks(m_pName->text()).isEmpty();
    const bool originValid = !m_pOrigin->currentText().isEmpty();
    const bool categoryValid = !m_pCategory->currentText().isEmpty();
    const bool transfer = TypeIndex() == 2;
    const bool sameAccounts = m_pOrigin->currentText() == m_pTarget->currentText();
    const bool rowSelected = SelectedRow() >= 0;

    bool allowNew = false;
    // New and Change share these conditions and differ in two points: New also needs a category,
    // and Change also needs a selected row. A transfer between an account and itself is refused
    // for both.
    if (amountValid && nameValid && originValid && categoryValid && !(transfer && sameAccounts)) {
        allowNew = !NoCategoryChosen();
        m_bChangeAllowed = rowSelected;
    }
    m_pNew->setEnabled(allowNew);
    m_pChange->setEnabled(m_bChangeAllowed);

    m_pMarkName->setVisible(!nameValid);
    m_pMarkAmount->setVisible(!amountValid);
    // Equal accounts are marked at the target only, and the mark goes as soon as either box
    // changes.
    m_pMarkTarget->setVisible(transfer && sameAccounts);
    m_pMarkOrigin->setVisible(!originValid);
    m_pMarkCategory->setVisible(!categoryValid);
}

void CDetailTransactionDlg::OnTypeButton(int nKind)
{
    // By the time this runs the radio button has switched, so TypeIndex already gives the new
    // type.
    EnableTarget(TypeIndex() == 2);
    UpdateButtons();
    // The old kind has to be saved before the new one replaces it. A click on the type already
    // chosen makes both equal, and the category box then keeps its list and choice.
    m_nPrevKind = m_nKind;
    m_nKind = nKind;
    FillCategoryList();
    // Called again because the refilled category box may be empty or stand on another entry.
    UpdateButtons();
}

void CDetailTransactionDlg::OnExpense()
{
    OnTypeButton(CTransaction::Expense);
}

void CDetailTransactionDlg::OnIncome()
{
    OnTypeButton(CTransaction::Income);
}

void CDetailTransactionDlg::OnTransfer()
{
    OnTypeButton(CTransaction::Transfer);
}

bool CDetailTransactionDlg::RunCalculator(double dValue, double& dResult)
{
    CCvCalculatorCtrl calculator(this);
    calculator.SetValue(dValue);
    calculator.SetEntry(dValue, -1);
    if (calculator.DoModal() != IDCANCEL)
        return false;
    dResult = calculator.m_dValue;
    return true;
}

void CDetailTransactionDlg::OnCalculate()
{
    double result = 0.0;
    // A text that is no amount opens the calculator at 0.
    if (RunCalculator(DialogChoices::ReadAmount(m_pAmount->text(), *m_pSettings).value_or(0.0), result)) {
        m_pAmount->setText(m_pUtilFuncs->FormatNumber(result, -1));
        // setText has cleared the modified flag, so the null string takes over the task of marking
        // the amount as the person's. Without it the calculated value could pass for one loaded
        // from the line.
        m_strAmountShown = QString();
    }
    UpdateButtons();
}

void CDetailTransactionDlg::OnChooseCategory()
{
    CCategoriesRequest request;
    request.pLanguage = m_pLanguage;
    request.pProject = m_pProject;
    request.pSettings = m_pSettings;
    request.pCategories = m_pCategories;
    request.pAccounts = m_pAccounts;
    request.pMonths = m_pMonths;
    request.pManager = m_pManager;
    request.pShopingList = m_pShopingList;
    request.bPickMode = true;
    // The category shown at present is handed over to be preselected.
    request.strSelectName = m_pCategory->currentText();
    const CCategoriesResult result = CDialogFactory::Current().RunCategories(request);

    // The categories dialog always ends with the cancel code; a dialog that
    // could not be opened changed nothing.
    if (result.nModalResult == IDCANCEL) {
        // The categories dialog's undo records join this dialog's own, so they can be undone here
        // and reach the caller in GetResult.
        CDialogUndo::HandOver(result.undoRecords, [this](const CUndoRecord& record) { AddUndoRecord(record); });
        // The categories dialog may have renamed the line's category, given
        // it another kind or taken it under another parent: the list and
        // the editor show the line as it is now, with what the person had
        // typed or chosen in the editor kept.
        RecalculateDay();
        FillList();
        ReloadEditorKeepingEdits();
        // Comes last so that the category picked wins over the one kept from the editor. As it
        // then differs from the snapshot, the next Change writes it.
        SelectText(m_pCategory, result.strChosen);
    }
    if (result.bChanged) {
        // The caller gets this flag separately because its views of the categories may need
        // renewing, not just the day.
        m_bCategoriesChanged = true;
        m_bChanged = true;
    }
    UpdateButtons();
}

// --------------------------------------------------------------- actions

void CDetailTransactionDlg::RunAction(const std::function<void()>& action)
{
    // When the shared RunAction reports false, the list and the editor are rebuilt from the day,
    // so they do not go on showing an edit that was not completed.
    if (!ProjectDialogTools::RunAction(m_pManager, action))
        Refresh();
}

void CDetailTransactionDlg::RecalculateDay()
{
    if (m_pDay)
        m_pDay->Recalculate(*m_pAccounts, *m_pCategories, *m_pAccountFilter, m_pProject);
}

void CDetailTransactionDlg::Refresh()
{
    // The figures are worked out before the rows that show them. The reload at the end discards
    // whatever was typed in the editor; ReloadEditorKeepingEdits is the variant that keeps it.
    RecalculateDay();
    FillList();
    LoadSelectedTransaction();
}

void CDetailTransactionDlg::TakeOpeningBalance()
{
    // FillList calls this on each refill, so it returns early unless figures have changed since
    // the last mark.
    if (!m_pManager || !m_pManager->Changes().FiguresChangedSince(m_valuesMark))
        return;
    // The caller's function comes first, the engine second; with neither, the balance given in the
    // request stays in use.
    if (m_currentOpeningBalance) {
        m_dOpeningBalance = m_currentOpeningBalance();
    } else if (m_pCalculator && m_pDay) {
        // No caller that keeps the balances up to date: the engine's full
        // pass, which the main window's figures come from too.
        m_pCalculator->Recalculate(true);
        m_pCalculator->CompleteDayTotals();
        m_dOpeningBalance = m_pDay->m_dOpeningBalance;
    }
    // The new mark is set after the balance was fetched, so changes noted during the engine's pass
    // do not make the next refill fetch it again.
    m_valuesMark = m_pManager->Changes().Mark();
}

CDetailTransactionDlg::CTouched CDetailTransactionDlg::Touched() const
{
    // Compares each box with the snapshot LoadSelectedTransaction took. OnChange uses the answer
    // to choose what to write, ReloadEditorKeepingEdits to choose what to put back.
    CTouched touched;
    // With no line loaded every box is the person's.
    const bool loaded = m_shown.nTypeIndex >= 0;
    touched.bType = !loaded || TypeIndex() != m_shown.nTypeIndex;
    touched.bCategory = !loaded || m_pCategory->currentText() != m_shown.category;
    touched.bName = !loaded || m_pName->text() != m_shown.name;
    touched.bOrigin = !loaded || m_pOrigin->currentText() != m_shown.origin;
    touched.bTarget = !loaded || m_pTarget->currentText() != m_shown.target;
    touched.bTime = !loaded || m_pTime->time() != m_shown.time;
    // Any of three signs will do: no loaded amount, typing in the field, or another text. Typing
    // 12 over a shown 12 counts as touched, so a stored 12.25 then becomes 12.
    touched.bAmount =
        m_strAmountShown.isNull() || m_pAmount->isModified() || m_pAmount->text() != m_strAmountShown;
    touched.bNotes = !loaded || m_pNotes->toPlainText() != m_strNotesShown;
    return touched;
}

void CDetailTransactionDlg::ReloadEditorKeepingEdits()
{
    // The flags and the contents are read before the reload, which overwrites both the boxes and
    // the snapshot.
    const CTouched touched = Touched();
    const int typeIndex = TypeIndex();
    const QString category = m_pCategory->currentText();
    const QString name = m_pName->text();
    const QString amount = m_pAmount->text();
    const QString origin = m_pOrigin->currentText();
    const QString target = m_pTarget->currentText();
    const QTime time = m_pTime->time();
    const QString notes = m_pNotes->toPlainText();
    // The category box is filled anew: its categories may have other names
    // or kinds now.
    m_nPrevKind = -1;
    FillCategoryList();
    LoadSelectedTransaction();
    // The type is restored before the category because OnTypeButton refills the category box. It
    // is called by hand, as SetTypeIndex does not trigger it.
    if (touched.bType && TypeIndex() != typeIndex) {
        SetTypeIndex(typeIndex);
        OnTypeButton(typeIndex == 1 ? CTransaction::Income
                     : typeIndex == 2 ? CTransaction::Transfer
                                      : CTransaction::Expense);
    }
    // A restored type has reset the category box to its first entry, so the category is put back
    // in that case too.
    if (touched.bCategory || touched.bType)
        SelectText(m_pCategory, category);
    if (touched.bName)
        m_pName->setText(name);
    if (touched.bAmount) {
        m_pAmount->setText(amount);
        // Marks the restored amount as the person's, since setText cleared the modified flag.
        m_strAmountShown = QString();
    }
    if (touched.bOrigin)
        SelectText(m_pOrigin, origin);
    if (touched.bTarget)
        SelectText(m_pTarget, target);
    if (touched.bTime)
        m_pTime->setTime(time);
    if (touched.bNotes)
        m_pNotes->setPlainText(notes);
    EnableTarget(TypeIndex() == 2);
    UpdateButtons();
}

// Serves to find the day and to check the period, so the seconds are left at 0. The time written
// to a transaction is read from the time box, seconds included.
CTime CDetailTransactionDlg::ChosenMoment() const
{
    const QDate date = m_pDate->date();
    const QTime time = m_pTime->time();
    return CTime(date.year(), date.month(), date.day(), time.hour(), time.minute(), 0);
}

CAccount* CDetailTransactionDlg::FindAccountOfText(const QString& text) const
{
    // With several currencies the entries carry a currency code after the name, so the text is
    // turned back into the plain name before the search.
    return m_pManager->FindAccountByName(DialogChoices::AccountName(text, m_bSeveralCurrencies), *m_pAccounts);
}

CCategory* CDetailTransactionDlg::FindCategoryOfText(const QString& text, int nType) const
{
    // The text alone does not decide: outside transfers the entry must carry the id for no
    // category too, so that a real category named "-" is still looked up.
    if (text == kNoCategoryText && (nType == CTransaction::Transfer || m_pCategory->currentData() == kNoCategoryId))
        return nullptr;
    return m_pManager->FindCategoryByPath(text, *m_pCategories);
}

std::optional<double> CDetailTransactionDlg::ReadAmount() const
{
    if (!m_pSettings)
        return std::nullopt;
    // The field shows the amount with the settings' decimals: left as
    // shown (not typed in), it stands for the amount as stored, which a
    // change of the name alone must not round (12.25 written back as 12
    // with no decimals).
    if (!m_strAmountShown.isNull() && !m_pAmount->isModified() && m_pAmount->text() == m_strAmountShown)
        return std::fabs(m_dAmountStored);
    // Empty means that the text cannot be read. A sign is dropped: "-5" gives 5, since the
    // direction lies in the transaction's type.
    const std::optional<double> amount = DialogChoices::ReadAmount(m_pAmount->text(), *m_pSettings);
    if (!amount)
        return std::nullopt;
    return std::fabs(*amount);
}

// True means the message was shown and the caller must stop. OnNew and OnChange dereference
// ReadAmount without a test of their own and depend on this call.
bool CDetailTransactionDlg::RefuseUnreadableAmount() const
{
    if (ReadAmount())
        return false;
    CMessageBox::Message(DialogChoices::AmountRefusalText(m_pAmount->text()), m_pLanguage->GetText(kWarningText),
                         CMessageBox::IconExclamation);
    return true;
}

QString CDetailTransactionDlg::EditedNotes() const
{
    // Both forms from the load are passed on, so notes nobody edited can be stored exactly as they
    // were.
    return NoteText::Stored(m_pNotes->toPlainText(), m_strNotesShown, m_strNotesStored);
}

void CDetailTransactionDlg::OnNew()
{
    if (!m_pDay || NoCategoryChosen() || RefuseUnreadableAmount())
        return;
    RunAction([this] {
        const int type = TransactionType();
        const CTime moment = ChosenMoment();
        // Checked before anything is built, so a refused date changes nothing and leaves the
        // editor as typed.
        if (!TransactionListRows::IsInPeriod(*m_pProject, CSimpleDate(moment))) {
            CMessageBox::Message(
                TransactionListRows::PeriodRefusalText(*m_pProject, *m_pLanguage, *m_pUtilFuncs, false),
                m_pLanguage->GetText(kWarningText), CMessageBox::IconExclamation);
            return;
        }
        CTransaction transaction;
        CCategory* pCategory = FindCategoryOfText(m_pCategory->currentText(), type);
        transaction.m_pCategory = pCategory;
        transaction.m_nCategoryId = pCategory ? pCategory->m_nId : -1;
        transaction.SetAccount(FindAccountOfText(m_pOrigin->currentText()));
        // Only a transfer takes the target box into account; the box keeps an entry while
        // disabled, and that must not reach an expense or income.
        transaction.SetTargetAccount(type == CTransaction::Transfer ? FindAccountOfText(m_pTarget->currentText())
                                                                    : nullptr);
        transaction.SetAmount(*ReadAmount());
        // Leading blanks go; the stored name holds at most 60 characters.
        const QString typed = m_pName->text();
        qsizetype first = 0;
        while (first < typed.size() && typed.at(first).isSpace())
            ++first;
        // "  Rent May" is stored as "Rent May"; blanks inside or at the end stay, and the cut to
        // 60 comes after the leading ones are gone.
        transaction.m_strName = typed.mid(first).left(kStoredNameLength);
        transaction.m_nType = type;
        transaction.m_strDescription = EditedNotes();
        const QTime time = m_pTime->time();
        transaction.SetTime(time.hour(), time.minute(), time.second());

        // The date box may name another day than the one listed, so the transaction goes to the
        // day found for it; without such a day nothing is added.
        CDay* pTarget = m_pManager->FindDay(CSimpleDate(moment), *m_pMonths);
        if (!pTarget)
            return;
        CUndoRecord record;
        const int id =
            m_pManager->AddTransactionToDay(pTarget, &transaction, m_pMonths, record.m_strUndo, record.m_strRedo, true);
        AddUndoRecord(record);
        m_bChanged = true;

        RecalculateDay();
        FillList();
        // A transaction added to another day is not in this list, so the selection is cleared in
        // that case.
        SelectRow(pTarget == m_pDay && id >= 0 ? RowOfId(id) : -1);
    });
}

void CDetailTransactionDlg::OnOkCommand()
{
    OnChange();
}

// Writes the touched boxes to the loaded transaction, moves it if the date asks for that, and then
// selects it again. The Change button and Enter both end up here, hence the test of
// m_bChangeAllowed, which a disabled button does not enforce for the key.
void CDetailTransactionDlg::OnChange()
{
    // Enter on a row whose amount text is no amount says why nothing
    // changes.
    if (!m_pDay || (SelectedRow() >= 0 && RefuseUnreadableAmount()) || !m_bChangeAllowed)
        return;
    RunAction([this] {
        m_bChanged = true;
        const int type = TransactionType();
        CUndoRecord record;
        QString& undo = record.m_strUndo;
        QString& redo = record.m_strRedo;
        if (CTransaction* pT = EditorTransaction()) {
            const CTime moment = ChosenMoment();
            const bool inPeriod = TransactionListRows::IsInPeriod(*m_pProject, CSimpleDate(moment));
            // A date outside the period gives no target day: the move is left out while the field
            // edits still go ahead.
            CDay* pTargetDay = inPeriod ? m_pManager->FindDay(CSimpleDate(moment), *m_pMonths) : nullptr;
            // The field edits and the move are one batch: a refused row
            // leaves the line as it was, in the file and in the list.
            // Only the boxes the person changed are written: one left as it
            // was filled never changes the line, whatever changed the line
            // since.
            const CTouched touched = Touched();
            // All steps are given the same undo and redo texts, so the whole Change becomes one
            // record and is undone in one step.
            m_undo.RunBatch(*m_pManager, record, [&] {
                CAccount* pOrigin = FindAccountOfText(m_pOrigin->currentText());
                CAccount* pTarget =
                    type == CTransaction::Transfer ? FindAccountOfText(m_pTarget->currentText()) : nullptr;
                // The editor shows the kind of the category, which may differ from the stored
                // type. A line stored as expense whose category has become income shows Income;
                // choosing Expense counts as touched, yet the stored type already fits and is not
                // written.
                if (touched.bType && type != pT->m_nType)
                    m_pManager->SetType(m_pDay, pT, type, *m_pMonths, undo, redo, pTarget);
                if (touched.bOrigin)
                    m_pManager->SetAccount(pT, pOrigin, *m_pMonths, undo, redo);
                // A new type decides about the target too: pTarget is null for anything but a
                // transfer, so turning a transfer into an expense takes its target away.
                if (touched.bType || touched.bTarget)
                    m_pManager->SetTargetAccount(pT, pTarget, *m_pMonths, undo, redo);
                // Changing the type refilled the category box, so the entry it shows now is
                // written even if nobody chose it.
                if (touched.bType || touched.bCategory)
                    m_pManager->SetCategory(FindCategoryOfText(m_pCategory->currentText(), type), pT, undo, redo);
                if (touched.bAmount)
                    m_pManager->SetAmount(*ReadAmount(), pT, m_pDay, m_pProject, undo, redo);
                if (touched.bName)
                    m_pManager->SetName(pT, m_pName->text().trimmed(), undo, redo);
                if (touched.bNotes)
                    m_pManager->SetDescription(pT, EditedNotes(), undo, redo);
                const QTime time = m_pTime->time();
                if (touched.bTime)
                    m_pManager->SetTime(pT, CSimpleTime(time.hour(), time.minute(), time.second()), undo, redo);
                // The move comes last because SetType and SetAmount above are given m_pDay as the
                // transaction's day.
                if (pTargetDay) {
                    // MoveTransaction takes two overrun lists. Without the engine, the dialog's
                    // own spare lists are passed, and the balance engine learns nothing of them.
                    CProjectCalculator* pCalculator = m_pCalculator;
                    m_pManager->MoveTransaction(
                        pT, *m_pMonths, m_pDay, pTargetDay, pCalculator ? pCalculator->m_newOverruns : m_spareFound,
                        pCalculator ? pCalculator->m_acknowledgedOverruns : m_spareAcknowledged, undo, redo);
                }
            });
            if (!inPeriod) {
                CMessageBox::Message(
                    TransactionListRows::PeriodRefusalText(*m_pProject, *m_pLanguage, *m_pUtilFuncs, true),
                    m_pLanguage->GetText(kWarningText), CMessageBox::IconExclamation);
                // The field edits are written and stay undoable; the list
                // shows them at once rather than the values before.
                AddUndoRecord(record);
                RecalculateDay();
                FillList();
                return;
            }
            AddUndoRecord(record);
            // The transaction may have come to this day or have a new time, so the day is put in
            // order again.
            if (pTargetDay)
                pTargetDay->SortTransactions();
        }
        const int previous = m_nSelectedId;
        FillList();
        // The refill may have placed the transaction in another row. If it moved to another day
        // the last row is selected instead, and with an empty list the -1 clears the selection.
        const int row = RowOfId(previous);
        SelectRow(row >= 0 ? row : m_pList->GetItemCount() - 1);
        LoadSelectedTransaction();
        RecalculateDay();
    });
}

// Shared by Delete and Cut. It expects to run inside RunAction and with m_pDay set.
void CDetailTransactionDlg::DeleteRowTransaction(int nRow)
{
    const int id = RowId(nRow);
    if (!m_pDay->FindTransaction(id))
        return;
    CUndoRecord record;
    m_pManager->DeleteTransaction(m_pDay, id, record.m_strUndo, record.m_strRedo);
    AddUndoRecord(record);
    RecalculateDay();
    FillList();
    // The next transaction moves up into the freed row and gets selected: after deleting row 1 of
    // 5, row 1 again. Deleting the last row, 4, selects row 3, and deleting the only one gives -1
    // and clears the selection.
    SelectRow(std::min(nRow, m_pList->GetItemCount() - 1));
    // Loaded explicitly, because the same row number can now hold another transaction without the
    // selection having changed.
    LoadSelectedTransaction();
}

void CDetailTransactionDlg::OnDeleteTransaction()
{
    if (!m_pDay)
        return;
    m_bChanged = true;
    const int row = SelectedRow();
    if (row < 0 || !m_pDay->FindTransaction(RowId(row)))
        return;
    RunAction([this, row] { DeleteRowTransaction(row); });
}

// Goes through all rows and writes the ticks that differ from the day. It runs after a tick, after
// a selection change and on closing; a run with nothing to do writes nothing.
void CDetailTransactionDlg::ApplyCheckBoxes()
{
    if (!m_bCheckBoxHandling || !m_pDay || !m_pManager)
        return;
    RunAction([this] {
        for (int row = 0; row < m_pList->GetItemCount(); ++row) {
            CTransaction* pT = m_pDay->FindTransaction(RowId(row));
            const bool checked = m_pList->GetCheck(row) == 1;
            if (!pT || pT->m_bChecked == checked)
                continue;
            // Each changed tick gets a record of its own, so ticks are undone one by one.
            CUndoRecord record;
            m_pManager->SetChecked(pT, checked, record.m_strUndo, record.m_strRedo);
            AddUndoRecord(record);
            m_bChanged = true;
        }
    });
}

void CDetailTransactionDlg::OnClose()
{
    // The last chance to write ticks that have not reached the day yet.
    ApplyCheckBoxes();
    // Cancel is the normal end of this dialog and discards nothing: the edits were written as they
    // were made, and the caller learns of them from GetResult.
    m_nModalResult = IDCANCEL;
    QDialog::done(IDCANCEL);
}

// QDialog would close here. This dialog applies the Change and stays open.
void CDetailTransactionDlg::accept()
{
    OnOkCommand();
}

// Escape and the window's close box arrive here through QDialog, so they write the ticks and set
// the result just as the Close button does.
void CDetailTransactionDlg::reject()
{
    OnClose();
}

void CDetailTransactionDlg::keyPressEvent(QKeyEvent* pEvent)
{
    const bool enter = pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter;
    // Enter on the number pad carries the keypad modifier and is let through; with Ctrl, Shift or
    // Alt the key goes to QDialog.
    if (enter && !(pEvent->modifiers() & ~Qt::KeypadModifier)) {
        // A focused button takes Enter itself; anywhere else Enter changes
        // the selected transaction and the dialog stays open.
        if (auto* pButton = qobject_cast<QPushButton*>(focusWidget()))
            pButton->click();
        else
            OnOkCommand();
        pEvent->accept();
        return;
    }
    QDialog::keyPressEvent(pEvent);
}

// ------------------------------------------------------------- clipboard

bool CDetailTransactionDlg::OnCopy()
{
    // Needed besides the lookup below, since the editor's id outlives the selection and would
    // otherwise copy a transaction no longer chosen.
    if (SelectedRow() < 0)
        return false;
    CTransaction* pT = EditorTransaction();
    QClipboard* pClipboard = QGuiApplication::clipboard();
    if (!pT || !pClipboard)
        return false;
    // The clipboard text always holds a list, here of one transaction, the form OnPaste reads.
    const QString text = CClipboardText::WriteClipboardJson(CTransactionList{*pT});
    pClipboard->setText(text);
    // Another program may hold the clipboard: the text is read back.
    return pClipboard->text() == text;
}

void CDetailTransactionDlg::OnCut()
{
    const int row = SelectedRow();
    // The transaction goes only once it is safe on the clipboard.
    if (row < 0 || !OnCopy())
        return;
    m_bChanged = true;
    RunAction([this, row] { DeleteRowTransaction(row); });
}

void CDetailTransactionDlg::OnPaste()
{
    if (!m_pDay)
        return;
    m_bChanged = true;
    QClipboard* pClipboard = QGuiApplication::clipboard();
    const QString text = pClipboard ? pClipboard->text() : QString();
    RunAction([&] {
        // Outside input: the reader bounds and checks every element and
        // leaves out what this project cannot hold.
        CTransactionList pasted;
        // An empty clipboard, or a text the reader does not accept, adds nothing and no undo
        // record.
        if (text.isEmpty() || !CClipboardText::Read(text, *m_pAccounts, *m_pCategories, pasted))
            return;
        CUndoRecord record;
        // The pasted transactions share one record, so pasting three is undone in one step. All of
        // them go to the listed day.
        m_undo.RunBatch(*m_pManager, record, [&] {
            for (const CTransaction& transaction : pasted)
                m_pManager->AddTransactionToDay(m_pDay, &transaction, m_pMonths, record.m_strUndo, record.m_strRedo,
                                                true);
        });
        AddUndoRecord(record);
    });
    RecalculateDay();
    FillList();
}

// ------------------------------------------------------------- undo/redo

void CDetailTransactionDlg::AddUndoRecord(const CUndoRecord& record)
{
    m_undo.AddUndoRecord(record);
}

void CDetailTransactionDlg::OnUndo()
{
    m_undo.OnUndo();
}

void CDetailTransactionDlg::OnRedo()
{
    m_undo.OnRedo();
}

// Returns whether the command was used; false passes the key on to the focused control.
bool CDetailTransactionDlg::OnCommand(int nCommand)
{
    // In the name, amount and notes fields the keys cut, copy, paste and
    // undo text, as in every text field; transactions are cut, copied and
    // pasted only from the list.
    QWidget* pFocus = focusWidget();
    if (qobject_cast<QLineEdit*>(pFocus) || qobject_cast<QPlainTextEdit*>(pFocus))
        return false;
    // Undo and redo work from the list, the boxes and the buttons alike, but the clipboard
    // commands act on the selected transaction and so need the focus in the list.
    const bool clipboard = nCommand == CmdCopy || nCommand == CmdCut || nCommand == CmdPaste;
    if (clipboard && pFocus != m_pList)
        return false;
    switch (nCommand) {
    case CmdUndo:
        OnUndo();
        return true;
    case CmdRedo:
        OnRedo();
        return true;
    case CmdCopy:
        OnCopy();
        return true;
    case CmdCut:
        OnCut();
        return true;
    case CmdPaste:
        OnPaste();
        return true;
    default:
        return false;
    }
}

// The way in for callers. The dialog lives only for this call, so the result is copied out before
// it goes, also when it could not be opened.
CShowTransactionsResult RunDetailTransactionDialog(const CShowTransactionsRequest& request)
{
    CDetailTransactionDlg dialog(&g_language, &g_utilFuncs);
    dialog.SetRequest(request);
    dialog.DoModal();
    return dialog.GetResult();
}
