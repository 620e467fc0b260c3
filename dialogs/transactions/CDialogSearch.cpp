/*
 * Searches a project's transactions by name, period, type, amount, accounts and categories, and
 * deletes or edits the found lines as a group. The caller hands over its lists with SetRequest,
 * runs DoModal and then takes the changes and undo records with GetResult. RunSearch turns the
 * controls into criteria, keeps the matches in m_found and shows them as rows, whose hidden id
 * column leads back to the transactions. Deleting, group editing, undo and redo each end in a new
 * search, because they may change which lines match. The list of names is rebuilt lazily, when
 * m_bNamesChanged says that the project's names may differ.
 */
#include "dialogs/transactions/CDialogSearch.h"

#include "controls/CCvListCtrl.h"
#include "controls/CCvSmbButton.h"
#include "controls/CCvStatic.h"
#include "controls/CDialogAccelerators.h"
#include "controls/CThreeStateBox.h"
#include "controls/ControlColors.h"
#include "core/CLanguage.h"
#include "core/CLanguageResources.h"
#include "core/CLocaleInfo.h"
#include "core/CSettings.h"
#include "core/CUtilFuncs.h"
#include "core/EngineTexts.h"
#include "dialogs/DialogParts.h"
#include "dialogs/project/ProjectDialogTools.h"
#include "dialogs/transactions/CCVPropertySheet.h"
#include "dialogs/transactions/CGEditGeneralDialog.h"
#include "dialogs/transactions/CGEditMoveDialog.h"
#include "dialogs/transactions/TransactionDialogParts.h"
#include "document/CDialogChoices.h"
#include "model/CManager.h"
#include "model/CProject.h"
#include "model/SQLite3Exception.h"
#include "platform/CMessageBox.h"
#include "resources/pictures/CPictures.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// This text carries a %d, which is replaced by the number of found lines.
constexpr int kFoundText = 219;
constexpr int kEditingText = 216;
constexpr int kTransferText = 61;
constexpr int kAccountText = 48;
constexpr int kCategoryText = 50;
constexpr int kApprovedBitmap = 224;
constexpr int kImageSize = 16;
// The pencil of "Wingdings 2": the group edit.
constexpr int kGroupEditSymbol = 33;

// Heading text, width and format of the result columns, in the order of the dialog's column
// numbers, because FillResults writes its cells by those numbers. Text 0 gives an empty heading.
// Width 0 hides the id column, whose text is still read to find a row's transaction.
constexpr CColumn kResultColumns[CDialogSearch::ColumnCount] = {
    {102, 23, 0}, {0, 0, 0}, {62, 70, 0}, {90, 105, 0}, {64, 40, 0}, {51, 70, 1}, {48, 70, 0}, {50, 85, 0},
};

// Takes a control's caption from the dialog's resources; number 0 gives the window title.
QString SearchLabel(int nControl)
{
    return g_resources.GetDialogText(CDialogSearch::kDialogId, nControl);
}

// The name box: its list is brought up to date just before it drops down,
// so a change of the project does not sort every name again at once.
class CNameBox : public QComboBox
{
public:
    // The callback is kept for the box's whole life, so whatever it captures must live at least as
    // long as the box.
    CNameBox(QWidget* pParent, std::function<void()> beforePopup)
        : QComboBox(pParent), m_beforePopup(std::move(beforePopup))
    {
    }
    void showPopup() override
    {
        // The callback comes first, because the base class lays out the drop-down from the entries
        // the model holds at that moment.
        m_beforePopup();
        QComboBox::showPopup();
    }

private:
    std::function<void()> m_beforePopup;
};

// 0 none, 1 all, 2 some: the select-all values.
Qt::CheckState StateOfValue(int nValue)
{
    return nValue == 1 ? Qt::Checked : nValue == 2 ? Qt::PartiallyChecked : Qt::Unchecked;
}
int ValueOfState(Qt::CheckState state)
{
    // The inverse of StateOfValue, so a value turned into a state and back is unchanged.
    return state == Qt::Checked ? 1 : state == Qt::PartiallyChecked ? 2 : 0;
}

// The approved mark of bitmap 224, white as the mask colour.
std::vector<QPixmap> ApprovedImages()
{
    // The format has an alpha channel, without which the white pixels could not be made
    // transparent below.
    const QImage strip = LoadPicture(kApprovedBitmap).convertToFormat(QImage::Format_ARGB32);
    std::vector<QPixmap> images;
    // Cuts the strip into square images from the left and drops a remainder narrower than one
    // image: a strip 40 wide gives two, at 0 and 16. An empty picture gives none.
    for (int x = 0; x + kImageSize <= strip.width(); x += kImageSize) {
        QImage image = strip.copy(x, 0, kImageSize, kImageSize);
        // Only the colour bits are compared, so white counts as the mask whatever its alpha is;
        // writing 0 makes the pixel fully transparent.
        for (int py = 0; py < image.height(); ++py)
            for (int px = 0; px < image.width(); ++px)
                if ((image.pixel(px, py) & 0xFFFFFF) == 0xFFFFFF)
                    image.setPixel(px, py, 0);
        images.push_back(QPixmap::fromImage(image));
    }
    return images;
}

// The widths are at least the given ones and as wide as the heading or, from
// the contents, the widest value a column can show (dates, types, amounts).
void InsertColumns(CCvListCtrl* pList, const CColumn* pColumns, int nCount, CLanguage& language,
                   const std::vector<int>& contentWidths = {})
{
    // Columns of an earlier call go first, so that calling this again does not append a second
    // set.
    pList->setColumnCount(0);
    // Without this the header would widen the hidden id column to the style's smallest section
    // size.
    pList->header()->setMinimumSectionSize(0);
    const QFontMetrics metrics(pList->header()->font());
    int total = 0;
    for (int col = 0; col < nCount; ++col) {
        const QString heading = pColumns[col].nText ? language.GetText(pColumns[col].nText) : QString();
        int width = pColumns[col].nWidth;
        // A width of 0 means hidden and stays 0. Otherwise the heading may only widen the column:
        // a width of 70 under a heading 90 wide becomes 90 plus the padding.
        if (width > 0)
            width = std::max(width, metrics.horizontalAdvance(heading) + kCellPadding);
        // The content widths may be missing or shorter than the columns; a column without one
        // keeps the width found so far.
        if (width > 0 && size_t(col) < contentWidths.size())
            width = std::max(width, contentWidths[size_t(col)] + kCellPadding);
        pList->InsertColumn(col, heading, pColumns[col].nFormat, width);
        total += width;
    }
    // Column 1 holds the id in all three lists of this dialog. Fixing it keeps a person from
    // dragging the hidden column open.
    pList->header()->setSectionResizeMode(1, QHeaderView::Fixed);
    // Room for the columns, the frame on both sides and a vertical scroll bar, so the bar does not
    // cover part of the last column when it appears.
    pList->setMinimumWidth(total + 2 * pList->frameWidth() +
                           pList->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, pList));
}

} // namespace

CDialogSearch::CDialogSearch(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent)
    : QDialog(pParent), m_pLanguage(pLanguage), m_pUtilFuncs(pUtilFuncs)
{
    setObjectName(QString::number(kDialogId));
    setWindowTitle(SearchLabel(0));
    BuildLayout();
    // An undo or redo can change names as well as lines, so the name list is marked stale and the
    // search repeated. The rows on show come from m_found, which points at the transactions
    // themselves and must not outlast such a change.
    m_undo.SetRefresh([this] {
        m_bNamesChanged = true;
        RunSearch();
    });
    m_pAccelerators = new CDialogAccelerators(this, kDialogId, [this](int nCommand) { return OnCommand(nCommand); });
}

CDialogSearch::~CDialogSearch()
{
    // The controls go after this part of the dialog: whatever they signal
    // while they are taken down must not reach its handlers.
    delete m_pAccelerators;
    for (QObject* pChild : findChildren<QObject*>())
        QObject::disconnect(pChild, nullptr, this, nullptr);
}

// Creates the controls under their numbers, arranges them and connects them. It fills no list,
// since the constructor runs it before SetRequest has delivered any.
void CDialogSearch::BuildLayout()
{
    m_pNameSwitch = Named(new QCheckBox(SearchLabel(IdNameSwitch), this), IdNameSwitch);
    m_pPeriodSwitch = Named(new QCheckBox(SearchLabel(IdPeriodSwitch), this), IdPeriodSwitch);
    m_pTypeSwitch = Named(new QCheckBox(SearchLabel(IdTypeSwitch), this), IdTypeSwitch);
    m_pAmountSwitch = Named(new QCheckBox(SearchLabel(IdAmountSwitch), this), IdAmountSwitch);
    // The box asks for its names when it drops down; FillNameList returns at once while they are
    // up to date.
    m_pName = Named(new CNameBox(this, [this] { FillNameList(); }), IdName);
    m_pName->setEditable(true);
    // A string list model of its own lets FillNameList replace all names in one call.
    m_pNames = new QStringListModel(m_pName);
    m_pName->setModel(m_pNames);
    // Otherwise Enter in the box would add the typed text to the names as if a transaction had it.
    m_pName->setInsertPolicy(QComboBox::NoInsert);
    // Making the box editable gave it a completer, so this has to come after setEditable. Without
    // a completer a typed part of a name stays as typed instead of being completed to a stored
    // one.
    m_pName->setCompleter(nullptr);
    // The width follows from a fixed number of characters. The other policies would measure the
    // entries, which is slow with many names and lets one long name widen the dialog.
    m_pName->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_pName->setMinimumContentsLength(24);
    m_pFrom = Named(new QDateEdit(this), IdFrom);
    m_pTo = Named(new QDateEdit(this), IdTo);
    for (QDateEdit* pDate : {m_pFrom, m_pTo}) {
        pDate->setCalendarPopup(true);
        pDate->setDisplayFormat(CLocaleInfo::UserDefault().Get(CLocaleInfo::SShortDate));
    }
    m_pDash = Named(new QLabel(SearchLabel(IdDash), this), IdDash);
    m_pIncome = Named(new QCheckBox(SearchLabel(IdIncome), this), IdIncome);
    m_pExpense = Named(new QCheckBox(SearchLabel(IdExpense), this), IdExpense);
    m_pTransfer = Named(new QCheckBox(SearchLabel(IdTransfer), this), IdTransfer);
    m_pComparison = Named(new QComboBox(this), IdComparison);
    // Sorted, as the list shows them.
    m_pComparison->addItems({QStringLiteral("<"), QStringLiteral("="), QStringLiteral(">")});
    m_pAmount = Named(new QLineEdit(this), IdAmount);
    m_pAmount->setMaxLength(kMaxAmountLength);
    m_pAccountList = Named(new CCvListCtrl(this), IdAccounts);
    m_pCategoryList = Named(new CCvListCtrl(this), IdCategories);
    m_pAllAccounts = Named(new CThreeStateBox(SearchLabel(IdAllAccounts), this), IdAllAccounts);
    m_pAllCategories = Named(new CThreeStateBox(SearchLabel(IdAllCategories), this), IdAllCategories);
    m_pSearch = Named(new QPushButton(SearchLabel(IdSearch), this), IdSearch);
    m_pResults = Named(new CCvListCtrl(this), IdResults);
    // Several rows can be selected at once, because deleting and group editing work on the whole
    // selection.
    m_pResults->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pResults->setMinimumHeight(200);
    m_pCount = Named(new CCvStatic(this), IdCount);
    m_pCount->SetTextBold(true);
    m_pCount->m_crBack = ToColorRef(palette().color(QPalette::Button));
    m_pGroupEdit = Named(new CCvSmbButton(this), IdGroupEdit);
    // The symbol number stands for a pencil only in this font, so family and symbol must be
    // changed together.
    QFont symbolFont = m_pGroupEdit->font();
    symbolFont.setFamily(QStringLiteral("Wingdings 2"));
    m_pGroupEdit->m_nSymbol = kGroupEditSymbol;
    m_pGroupEdit->SetFontFrom(symbolFont);
    m_pDelete = Named(new CCvSmbButton(this), IdDelete);
    // Both buttons become squares with the delete button's natural height as their side.
    const int side = m_pDelete->sizeHint().height();
    for (CCvSmbButton* pButton : {m_pGroupEdit, m_pDelete})
        pButton->setFixedSize(side, side);
    m_pClose = Named(new QPushButton(SearchLabel(IdClose), this), IdClose);

    // One row per criterion: the switch in column 0 and the fields it enables in column 1, which
    // takes the spare width.
    auto* pCriteria = new QGridLayout;
    pCriteria->addWidget(m_pNameSwitch, 0, 0);
    pCriteria->addWidget(m_pName, 0, 1);
    auto* pPeriod = new QHBoxLayout;
    pPeriod->addWidget(m_pFrom);
    pPeriod->addWidget(m_pDash);
    pPeriod->addWidget(m_pTo);
    pPeriod->addStretch(1);
    pCriteria->addWidget(m_pPeriodSwitch, 1, 0);
    pCriteria->addLayout(pPeriod, 1, 1);
    auto* pTypes = new QHBoxLayout;
    pTypes->addWidget(m_pIncome);
    pTypes->addWidget(m_pExpense);
    pTypes->addWidget(m_pTransfer);
    pTypes->addStretch(1);
    pCriteria->addWidget(m_pTypeSwitch, 2, 0);
    pCriteria->addLayout(pTypes, 2, 1);
    auto* pAmount = new QHBoxLayout;
    pAmount->addWidget(m_pComparison);
    pAmount->addWidget(m_pAmount);
    pAmount->addStretch(1);
    pCriteria->addWidget(m_pAmountSwitch, 3, 0);
    pCriteria->addLayout(pAmount, 3, 1);
    pCriteria->setColumnStretch(1, 1);

    // Puts a list and its select-all box into one titled group; the list takes the height that is
    // left.
    auto group = [this](int nId, CCvListCtrl* pList, QCheckBox* pAll) {
        auto* pGroup = Named(new QGroupBox(SearchLabel(nId), this), nId);
        auto* pBox = new QVBoxLayout(pGroup);
        pList->setMinimumHeight(110);
        pBox->addWidget(pList, 1);
        pBox->addWidget(pAll);
        return pGroup;
    };
    auto* pChoices = new QHBoxLayout;
    pChoices->addWidget(group(IdAccountsGroup, m_pAccountList, m_pAllAccounts), 1);
    pChoices->addWidget(group(IdCategoriesGroup, m_pCategoryList, m_pAllCategories), 1);

    auto* pSearchRow = new QHBoxLayout;
    pSearchRow->addStretch(1);
    pSearchRow->addWidget(m_pSearch);

    auto* pSide = new QVBoxLayout;
    pSide->addWidget(m_pGroupEdit);
    pSide->addWidget(m_pDelete);
    pSide->addStretch(1);
    auto* pResults = new QHBoxLayout;
    pResults->addWidget(m_pResults, 1);
    pResults->addLayout(pSide);

    auto* pBottom = new QHBoxLayout;
    pBottom->addWidget(m_pCount, 1);
    pBottom->addWidget(m_pClose);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pCriteria);
    pLayout->addLayout(pChoices);
    pLayout->addLayout(pSearchRow);
    pLayout->addLayout(pResults, 1);
    pLayout->addLayout(pBottom);

    for (QCheckBox* pSwitch : {m_pNameSwitch, m_pPeriodSwitch, m_pTypeSwitch, m_pAmountSwitch})
        connect(pSwitch, &QCheckBox::clicked, this, &CDialogSearch::UpdateCriteria);
    // The clicked signal comes from a person's click and not from setCheckState.
    // OnListCheckChanged can therefore set these boxes without CheckAll overwriting the rows in
    // return.
    connect(m_pAllAccounts, &QCheckBox::clicked, this, &CDialogSearch::CheckAllAccounts);
    connect(m_pAllCategories, &QCheckBox::clicked, this, &CDialogSearch::CheckAllCategories);
    // Both lists share one handler, which works out both select-all boxes again instead of asking
    // which list changed.
    connect(m_pAccountList, &CCvListCtrl::ListCheckChanged, this, &CDialogSearch::OnListCheckChanged);
    connect(m_pCategoryList, &CCvListCtrl::ListCheckChanged, this, &CDialogSearch::OnListCheckChanged);
    connect(m_pSearch, &QPushButton::clicked, this, &CDialogSearch::RunSearch);
    connect(m_pResults, &QTreeWidget::itemSelectionChanged, this, &CDialogSearch::UpdateButtons);
    connect(m_pResults, &QTreeWidget::itemClicked, this, &CDialogSearch::UpdateButtons);
    connect(m_pResults, &QTreeWidget::itemDoubleClicked, this, &CDialogSearch::OnGroupEdit);
    connect(m_pGroupEdit, &QPushButton::clicked, this, &CDialogSearch::OnGroupEdit);
    connect(m_pDelete, &QPushButton::clicked, this, [this] {
        // With the focus here the Delete key still works after a click, since OnCommand accepts
        // this button as well as the results.
        m_pDelete->setFocus();
        OnDeleteSelected();
    });
    connect(m_pClose, &QPushButton::clicked, this, &CDialogSearch::reject);
    // Enter runs the search wherever the focus is (the accelerator table);
    // no button takes it as a default.
    for (QPushButton* pButton : findChildren<QPushButton*>())
        pButton->setAutoDefault(false);
}

// To be called before DoModal, as OnInitDialog needs these lists. The dialog only borrows them, so
// they must outlive it.
void CDialogSearch::SetRequest(const CSearchRequest& request)
{
    m_pCalculator = request.pCalculator;
    m_pAccounts = request.pAccounts;
    m_pCategories = request.pCategories;
    m_pMonths = request.pMonths;
    m_pProject = request.pProject;
    m_pSettings = request.pSettings;
    SetManager(request.pManager);
    // Undo and redo replay their commands on the same lists the search walks, so the repeated
    // search sees the replayed state.
    m_undo.SetReplayLists({.pManager = request.pManager,
                           .pMonths = request.pMonths,
                           .pAccounts = request.pAccounts,
                           .pCategories = request.pCategories,
                           .pProject = request.pProject,
                           .pSettings = request.pSettings,
                           .pCalculator = request.pCalculator});
}

// Meant for after the dialog has closed: by then the undo list holds what was done and not undone
// while it was open.
CChangedWithUndoResult CDialogSearch::GetResult() const
{
    CChangedWithUndoResult result;
    result.nModalResult = m_nModalResult;
    result.bChanged = m_bChanged;
    result.undoRecords = m_undo.UndoList();
    return result;
}

bool CDialogSearch::OnInitDialog()
{
    // Without its lists or the data manager the dialog cannot open. The calculator is not required
    // here.
    if (!m_pAccounts || !m_pCategories || !m_pMonths || !m_pProject || !m_pSettings || !m_pManager)
        return false;
    // Puts the first filling of the name list off until the dialog has been painted, so a large
    // project does not delay its appearance.
    m_bNamesAfterPaint = true;
    // The range comes before the dates, because a date edit moves a date outside its range to the
    // nearest end. The period then starts as the whole project.
    for (QDateEdit* pDate : {m_pFrom, m_pTo})
        pDate->setDateRange(ToQDate(m_pProject->m_start), ToQDate(m_pProject->m_finish));
    m_pFrom->setDate(ToQDate(m_pProject->m_start));
    m_pTo->setDate(ToQDate(m_pProject->m_finish));

    // As in the results, column 1 is the hidden id that CheckedIds reads, and only the name has a
    // real width.
    const CColumn choiceColumns[2][3] = {
        {{102, 26, 0}, {0, 0, 0}, {kAccountText, 250, 0}},
        {{102, 26, 0}, {0, 0, 0}, {kCategoryText, 250, 0}},
    };
    InsertColumns(m_pAccountList, choiceColumns[0], 3, *m_pLanguage);
    InsertColumns(m_pCategoryList, choiceColumns[1], 3, *m_pLanguage);
    const QFontMetrics cells(m_pResults->font());
    std::vector<int> widths(ColumnCount, 0);
    // The widths are measured on sample values and not on the found lines, so the columns stay the
    // same from one search to the next.
    widths[ColDate] = cells.horizontalAdvance(m_pUtilFuncs->FormatShortDate(12, 28, 2025));
    // The type column has to hold the longest of the three words in the current language.
    for (int text : {kIncomeText, kExpenseText, kTransferText})
        widths[ColType] = std::max(widths[ColType], cells.horizontalAdvance(m_pLanguage->GetText(text)));
    // The sample is negative, because expenses are shown with a minus sign, and uses the project's
    // own currency symbol and decimals.
    widths[ColAmount] = cells.horizontalAdvance(
        m_pUtilFuncs->FormatCurrency(-88888.88, m_pSettings->GetCurrencySymbol(), m_pSettings->decimals));
    InsertColumns(m_pResults, kResultColumns, ColumnCount, *m_pLanguage, widths);
    // The category, last, takes the room the list has left.
    m_pResults->header()->setStretchLastSection(true);
    FillChoiceLists();
    m_pAccountList->EnableCheckBoxes();
    m_pCategoryList->EnableCheckBoxes();
    m_pResults->SetImageList(ApprovedImages());

    // Setting the state sends no clicked signal, so the rows are checked by the two calls below.
    // These must follow FillChoiceLists, since CheckAll only reaches rows that exist.
    m_pAllAccounts->setCheckState(Qt::Checked);
    m_pAllCategories->setCheckState(Qt::Checked);
    CheckAllAccounts();
    CheckAllCategories();

    m_pIncome->setChecked(true);
    m_pExpense->setChecked(true);
    m_pTransfer->setChecked(true);
    // No search runs on opening; the count reads 0 until the first one.
    m_pCount->SetWindowText(
        QString(m_pLanguage->GetText(kFoundText)).replace(QStringLiteral("%d"), QStringLiteral("0")));
    m_pComparison->setCurrentIndex(m_pComparison->findText(QStringLiteral("=")));
    // The four switches start unchecked, so this disables the fields of all four criteria until
    // one is switched on.
    UpdateCriteria();
    UpdateButtons();
    return true;
}

// The value of exec is not used: reject stores the result in m_nModalResult, which GetResult hands
// on too.
int CDialogSearch::DoModal()
{
    if (!OnInitDialog())
        return kDialogNotCreated;
    exec();
    return m_nModalResult;
}

// Fills both choice lists, with the id in column 1 and the name in column 2. The id identifies a
// row, so two accounts or subcategories of the same name stay apart.
void CDialogSearch::FillChoiceLists()
{
    int row = 0;
    for (const CAccount& account : *m_pAccounts) {
        m_pAccountList->InsertItemEx(row, QString());
        m_pAccountList->AddSubItemText(row, 1, QString::number(account.m_nId));
        m_pAccountList->AddSubItemText(row, 2, account.m_strName);
        ++row;
    }
    row = 0;
    // The first row stands before the real categories with the id -1; while it is checked,
    // CheckedIds returns -1 among the category ids.
    m_pCategoryList->InsertItemEx(row, QString());
    m_pCategoryList->AddSubItemText(row, 1, QStringLiteral("-1"));
    m_pCategoryList->AddSubItemText(row, 2, QStringLiteral("-"));
    ++row;
    for (const CCategory& category : *m_pCategories) {
        m_pCategoryList->InsertItemEx(row, QString());
        m_pCategoryList->AddSubItemText(row, 1, QString::number(category.m_nId));
        m_pCategoryList->AddSubItemText(row, 2, category.m_strName);
        ++row;
        // Subcategories follow their parent as rows of their own, each with its own check box. If
        // the first category has two of them, it takes row 1, they take rows 2 and 3, and the next
        // category starts at row 4.
        for (const CCategory& sub : category.m_subcategories) {
            m_pCategoryList->InsertItemEx(row, QString());
            m_pCategoryList->AddSubItemText(row, 1, QString::number(sub.m_nId));
            m_pCategoryList->AddSubItemText(row, 2, QStringLiteral("  -  ") + sub.m_strName);
            ++row;
        }
    }
}

void CDialogSearch::FillNameList()
{
    // Only a change of the project can change its names; a search alone
    // leaves the list as it is.
    if (!m_bNamesChanged)
        return;
    // Cleared before the work, so the second of the two callers, the drop-down and the timer after
    // the first paint, finds nothing left to do.
    m_bNamesChanged = false;
    QStringList names;
    for (const CMonth& month : *m_pMonths)
        for (const CDay& day : month.m_days)
            for (const CTransaction& t : day.m_transactions)
                names << t.m_strName;
    // Sorting has to come first, because unique only removes equal neighbours: Rent, Food, Rent
    // becomes Food, Rent, Rent and then Food, Rent. Names that differ only in case both stay.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    // Handed over whole: a project holds many thousands of names, which a
    // box fills far slower one by one.
    const QString typed = m_pName->currentText();
    m_pNames->setStringList(names);
    // Replacing the model's contents can change the text in the edit field, so what the person had
    // typed is put back.
    m_pName->setEditText(typed);
}

// Disabling a field does not clear it; its value is there again when the switch is turned back on.
void CDialogSearch::UpdateCriteria()
{
    m_pName->setEnabled(m_pNameSwitch->isChecked());
    for (QWidget* pWidget : std::initializer_list<QWidget*>{m_pFrom, m_pDash, m_pTo})
        pWidget->setEnabled(m_pPeriodSwitch->isChecked());
    for (QWidget* pWidget : std::initializer_list<QWidget*>{m_pIncome, m_pExpense, m_pTransfer})
        pWidget->setEnabled(m_pTypeSwitch->isChecked());
    m_pAmount->setEnabled(m_pAmountSwitch->isChecked());
    m_pComparison->setEnabled(m_pAmountSwitch->isChecked());
}

// ------------------------------------------------------------ choice lists

std::vector<int> CDialogSearch::CheckedIds(const CCvListCtrl* pList)
{
    // The ids come in row order. Unchecked rows are left out, so a list with nothing checked gives
    // an empty vector.
    std::vector<int> ids;
    for (int row = 0; row < pList->GetItemCount(); ++row)
        if (pList->GetCheck(row) == 1)
            ids.push_back(pList->GetItemText(row, 1).toInt());
    return ids;
}

// Two of three rows checked give 2, all three give 1. An empty list gives 0, the same as one with
// no row checked.
int CDialogSearch::SelectAllValue(const CCvListCtrl* pList)
{
    bool anyChecked = false;
    bool anyUnchecked = false;
    for (int row = 0; row < pList->GetItemCount(); ++row)
        (pList->GetCheck(row) == 1 ? anyChecked : anyUnchecked) = true;
    if (anyChecked && anyUnchecked)
        return 2;
    return anyChecked ? 1 : 0;
}

void CDialogSearch::CheckAll(CCvListCtrl* pList, QCheckBox* pBox)
{
    // While this is false OnListCheckChanged returns at once. Otherwise a change to one row could
    // reset the select-all box to partial while the others are still being set.
    m_bCheckHandling = false;
    const int value = ValueOfState(pBox->checkState());
    // The partial state says nothing about single rows, so it leaves them as they are.
    if (value == 0 || value == 1)
        for (int row = 0; row < pList->GetItemCount(); ++row)
            pList->SetCheck(row, value == 1);
    m_bCheckHandling = true;
}

void CDialogSearch::CheckAllAccounts()
{
    CheckAll(m_pAccountList, m_pAllAccounts);
}

void CDialogSearch::CheckAllCategories()
{
    CheckAll(m_pCategoryList, m_pAllCategories);
}

void CDialogSearch::OnListCheckChanged()
{
    if (!m_bCheckHandling)
        return;
    // Held false while the boxes are set, so that nothing this sets off can enter the handler
    // again.
    m_bCheckHandling = false;
    m_pAllAccounts->setCheckState(StateOfValue(SelectAllValue(m_pAccountList)));
    m_pAllCategories->setCheckState(StateOfValue(SelectAllValue(m_pCategoryList)));
    m_bCheckHandling = true;
    UpdateButtons();
}

// ---------------------------------------------------------------- search

CSearchCriteria CDialogSearch::ReadCriteria() const
{
    CSearchCriteria criteria;
    criteria.bName = m_pNameSwitch->isChecked();
    criteria.bPeriod = m_pPeriodSwitch->isChecked();
    criteria.bType = m_pTypeSwitch->isChecked();
    criteria.bAmount = m_pAmountSwitch->isChecked();
    // The name is searched in the form CapitalLetters gives it. With the switch off it stays
    // empty, whatever the box shows.
    criteria.strName = criteria.bName ? TransactionSearch::CapitalLetters(m_pName->currentText()) : QString();
    const QDate from = m_pFrom->date();
    const QDate to = m_pTo->date();
    // Both ends are midnight at the start of their day, so the second one names the last day and
    // not its final moment.
    criteria.from = CTime(from.year(), from.month(), from.day(), 0, 0, 0);
    criteria.to = CTime(to.year(), to.month(), to.day(), 0, 0, 0);
    criteria.bIncome = m_pIncome->isChecked();
    criteria.bExpense = m_pExpense->isChecked();
    criteria.bTransfer = m_pTransfer->isChecked();
    // The sign itself is the criterion, so the entries of the box must remain exactly these signs.
    criteria.strComparison = m_pComparison->currentText();
    const std::optional<double> amount =
        m_pSettings ? DialogChoices::ReadAmount(m_pAmount->text(), *m_pSettings) : std::nullopt;
    // The sign is dropped: typing -12.5 searches for 12.5. Text that is no amount gives 0, which
    // RunSearch prevents from being searched for by refusing it first.
    criteria.dAmount = amount ? std::fabs(*amount) : 0.0;
    criteria.accountIds = CheckedIds(m_pAccountList);
    criteria.categoryIds = CheckedIds(m_pCategoryList);
    return criteria;
}

void CDialogSearch::RunSearch()
{
    if (!m_pMonths)
        return;
    // An amount to compare with that is no amount is refused: it never
    // searches for 0.
    if (m_pAmountSwitch->isChecked() && m_pSettings && !DialogChoices::ReadAmount(m_pAmount->text(), *m_pSettings)) {
        CMessageBox::Message(DialogChoices::AmountRefusalText(m_pAmount->text()),
                             m_pLanguage->GetText(CLanguage::kProductNameText), CMessageBox::IconExclamation);
        return;
    }
    // The matches and their rows are emptied together, because OnGroupEdit looks up the ids of the
    // rows in m_found.
    m_found.clear();
    m_pResults->RemoveAllItems();
    const CSearchCriteria criteria = ReadCriteria();
    m_accountIds = criteria.accountIds;
    m_categoryIds = criteria.categoryIds;
    m_found = TransactionSearch::Find(*m_pMonths, criteria);
    FillResults();
    m_pCount->SetWindowText(
        QString(m_pLanguage->GetText(kFoundText)).replace(QStringLiteral("%d"), QString::number(m_found.size())));
    // Shows the name in the form that was searched for. With the name switch off that is an empty
    // text, which clears the box.
    m_pName->setEditText(criteria.strName);
}

void CDialogSearch::FillResults()
{
    // Painting is held back until all rows are in, so a long result is drawn once.
    m_pResults->setUpdatesEnabled(false);
    m_pResults->RemoveAllItems();
    const int digits = m_pSettings ? m_pSettings->decimals : 2;
    int row = 0;
    for (const CFoundItem& item : m_found) {
        const CTransaction& t = *item.pTransaction;
        // Image 0 is the approved mark, and -1 leaves the row without an image.
        m_pResults->InsertItemEx(row, QString(), t.m_bChecked ? 0 : -1);
        // Whatever is neither income nor expense is labelled as a transfer.
        const int typeText = t.IsIncome() ? kIncomeText : t.IsExpense() ? kExpenseText : kTransferText;
        // The sign is for display only: an expense of 12.5 reads as -12.5, while incomes and
        // transfers keep theirs.
        const double amount = t.m_nType == CTransaction::Expense ? -t.GetAmount() : t.GetAmount();
        QString category;
        // A subcategory is shown behind its parent, as in Food::Bakery, and a main category by its
        // name alone. Without a category the cell stays empty.
        if (t.m_pCategory)
            category = t.m_pCategory->m_pParent
                           ? t.m_pCategory->m_pParent->m_strName + QStringLiteral("::") + t.m_pCategory->m_strName
                           : t.m_pCategory->m_strName;
        const QString cells[ColumnCount] = {
            QString(),
            QString::number(t.m_nId),
            m_pUtilFuncs->FormatShortDate(item.nMonth, item.nDay, item.nYear),
            t.m_strName,
            m_pLanguage->GetText(typeText),
            m_pUtilFuncs->FormatCurrency(amount, t.GetCurrencySymbol(), digits),
            t.GetAccount() ? t.GetAccount()->m_strName : QString(),
            category,
        };
        // Starts at 1, because column 0 was made with the row and carries only the image.
        for (int col = 1; col < ColumnCount; ++col)
            m_pResults->AddSubItemText(row, col, cells[col]);
        ++row;
    }
    // The new rows are not selected, so both action buttons have to be disabled again.
    UpdateButtons();
    m_pResults->setUpdatesEnabled(true);
    m_pResults->viewport()->update();
}

// The rows come from top to bottom, whatever the order they were selected in.
std::vector<int> CDialogSearch::SelectedRows() const
{
    std::vector<int> rows;
    for (int row = 0; row < m_pResults->GetItemCount(); ++row)
        if (CCvListCtrl::IsRowSelected(m_pResults, row))
            rows.push_back(row);
    return rows;
}

void CDialogSearch::UpdateButtons()
{
    const bool any = !m_pResults->selectedItems().isEmpty();
    m_pGroupEdit->setEnabled(any);
    m_pDelete->setEnabled(any);
}

void CDialogSearch::OnSelectAllResults()
{
    m_pResults->selectAll();
    m_pResults->setFocus();
    UpdateButtons();
}

// The mark is a row position, not a transaction. After row 3 is deleted, row 3 is the line that
// followed it; after the last row is deleted there is none at that position, and nothing is
// selected. -1 means there was no current row.
void CDialogSearch::SelectAfterChange(int nMark)
{
    QTreeWidgetItem* pItem = nMark >= 0 ? m_pResults->topLevelItem(nMark) : nullptr;
    if (!pItem)
        return;
    m_pResults->setCurrentItem(pItem);
    m_pResults->scrollToItem(pItem);
    UpdateButtons();
}

// --------------------------------------------------------------- actions

void CDialogSearch::RunAction(const std::function<void()>& action)
{
    // If the action fails, the search is repeated so that the rows show what memory holds now.
    // After a success the action's own caller does this.
    if (!ProjectDialogTools::RunAction(m_pManager, action))
        RunSearch();
}

void CDialogSearch::OnDeleteSelected()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty() || !m_pManager)
        return;
    QTreeWidgetItem* pCurrent = m_pResults->currentItem();
    // Taken now, because the search after the deletion replaces the rows.
    const int mark = pCurrent ? m_pResults->indexOfTopLevelItem(pCurrent) : -1;
    m_bChanged = true;
    RunAction([&] {
        CUndoRecord record;
        // The commands of all rows collect in one record, so a single undo brings the whole
        // selection back. The ids can be read from the rows inside the batch, as the list is not
        // refilled until it has ended.
        m_undo.RunBatch(*m_pManager, record, [&] {
            for (int row : rows)
                m_pManager->DeleteTransactionById(*m_pMonths, m_pResults->GetItemText(row, ColId).toInt(),
                                                  record.m_strUndo, record.m_strRedo);
        });
        // Reached only when the batch has ended without an exception, so a failed deletion leaves
        // no record behind.
        AddUndoRecord(record);
        m_bNamesChanged = true;
        RunSearch();
        SelectAfterChange(mark);
    });
}

void CDialogSearch::OnGroupEdit()
{
    if (!m_pManager)
        return;
    // The selected rows' items, from top to bottom.
    CFoundItems items;
    // The row's id, not its position, finds the item, so this does not depend on rows and m_found
    // having the same order.
    for (int row : SelectedRows()) {
        const int id = m_pResults->GetItemText(row, ColId).toInt();
        const auto it = std::find_if(m_found.begin(), m_found.end(), [id](const CFoundItem& f) { return f.nId == id; });
        if (it != m_found.end())
            items.push_back(*it);
    }
    QTreeWidgetItem* pCurrent = m_pResults->currentItem();
    const int mark = pCurrent ? m_pResults->indexOfTopLevelItem(pCurrent) : -1;

    CCVPropertySheet sheet(m_pLanguage->GetText(kNewText), this, 0);
    sheet.SetTitle(m_pLanguage->GetText(kEditingText));
    auto* pGeneral = new CGEditGeneralDialog(m_pLanguage, m_pUtilFuncs);
    // The pages get their lists and the approved state before their OnInitDialog runs further
    // down.
    pGeneral->m_pSettings = m_pSettings;
    pGeneral->m_pAccounts = m_pAccounts;
    pGeneral->m_pCategories = m_pCategories;
    pGeneral->m_nApproved = GroupEdit::ApprovedState(items);
    auto* pMove = new CGEditMoveDialog(m_pLanguage, m_pUtilFuncs);
    pMove->m_pProject = m_pProject;
    sheet.AddPage(pGeneral, g_resources.GetDialogText(CGEditGeneralDialog::kDialogId, 0));
    sheet.AddPage(pMove, g_resources.GetDialogText(CGEditMoveDialog::kDialogId, 0));
    pGeneral->OnInitDialog();
    pMove->OnInitDialog();
    // An Amount that is no amount keeps the sheet open with a message.
    sheet.SetOkHandler([this, pGeneral, pMove] {
        // The pages' OnOK comes first, because the check below and the copying after the sheet has
        // closed both read the pages' members. An empty amount passes the check.
        pGeneral->OnOK();
        pMove->OnOK();
        if (!pGeneral->m_strAmount.isEmpty() && m_pSettings &&
            !DialogChoices::ReadAmount(pGeneral->m_strAmount, *m_pSettings)) {
            CMessageBox::Message(DialogChoices::AmountRefusalText(pGeneral->m_strAmount),
                                 m_pLanguage->GetText(CLanguage::kProductNameText), CMessageBox::IconExclamation);
            return false;
        }
        return true;
    });
    const int answer = sheet.DoModal();

    if (answer != IDOK) {
        // Nothing was written; a new action still ends the redo chain.
        AddUndoRecord(CUndoRecord());
        RunSearch();
        SelectAfterChange(mark);
        return;
    }
    // The input is copied out of the pages into plain values, so ApplyGroupEdit does not depend on
    // the sheet.
    CGroupEditValues values;
    values.strName = pGeneral->m_strName;
    values.strAmount = pGeneral->m_strAmount;
    values.strNotes = pGeneral->m_strNotes;
    values.strCategory = pGeneral->m_strCategory;
    values.strSubcategory = pGeneral->m_strSubcategory;
    values.strOrigin = pGeneral->m_strOrigin;
    values.strTarget = pGeneral->m_strTarget;
    values.nApproved = pGeneral->m_nApproved;
    // Only time option 1 changes the time; with another option the hour, minute and second are
    // copied but the flag is false.
    values.bChangeTime = pGeneral->m_nTimeOption == 1;
    values.nHour = pGeneral->m_nHour;
    values.nMinute = pGeneral->m_nMinute;
    values.nSecond = pGeneral->m_nSecond;
    values.nMove = pMove->m_nOption;
    values.nWeekday = pMove->m_nWeekday;
    values.bDayOff = pMove->m_bDayOff;
    values.date = pMove->m_date;
    values.nDays = pMove->m_nDays;
    values.bForward = pMove->m_bForward;
    ApplyGroupEdit(values, items);
    // The rows were rebuilt by the search in ApplyGroupEdit. The mark selects the same position,
    // which may now hold another transaction.
    SelectAfterChange(mark);
}

void CDialogSearch::ApplyGroupEdit(const CGroupEditValues& values, CFoundItems& items)
{
    m_bChanged = true;
    CGroupEditLists lists;
    lists.pManager = m_pManager;
    lists.pUtilFuncs = m_pUtilFuncs;
    lists.pMonths = m_pMonths;
    lists.pAccounts = m_pAccounts;
    lists.pCategories = m_pCategories;
    lists.pProject = m_pProject;
    lists.pCalculator = m_pCalculator;
    lists.pSettings = m_pSettings;
    CUndoRecord record;
    bool applied = false;
    RunAction([&] {
        // One batch: all of it is written, or none, in the file and in the
        // lines.
        m_undo.RunBatch(*m_pManager, record,
                        [&] { GroupEdit::Apply(lists, values, items, record.m_strUndo, record.m_strRedo); });
        // Stays false when the batch throws, because the exception skips this line.
        applied = true;
    });
    // A refused batch was taken back whole; its commands are no record.
    AddUndoRecord(applied ? record : CUndoRecord());
    // An edit can rename transactions, so the name list must be collected again before it is next
    // shown.
    m_bNamesChanged = true;
    RunSearch();
}

// ------------------------------------------------------------- undo/redo

void CDialogSearch::AddUndoRecord(const CUndoRecord& record)
{
    m_undo.AddUndoRecord(record);
}

// Nothing has to be refreshed here or in OnRedo, as the constructor gave m_undo a callback that
// repeats the search.
void CDialogSearch::OnUndo()
{
    m_undo.OnUndo();
}

void CDialogSearch::OnRedo()
{
    m_undo.OnRedo();
}

// Handles the accelerator keys. True means the key is used up; false leaves it to the focused
// control, so Delete in the name box still removes a character.
bool CDialogSearch::OnCommand(int nCommand)
{
    switch (nCommand) {
    case CmdUndo:
        OnUndo();
        return true;
    case CmdRedo:
        OnRedo();
        return true;
    case CmdSelectAll:
        OnSelectAllResults();
        return true;
    case IdSearch:
        RunSearch();
        return true;
    case IdClose:
        reject();
        return true;
    case IdDelete: {
        // Anywhere but in the results the key is the focused control's own.
        QWidget* pFocus = focusWidget();
        // Widgets inside the list count as the list. With no focused widget the test fails as
        // well, and nothing is deleted.
        if (pFocus != m_pResults && pFocus != m_pDelete && !m_pResults->isAncestorOf(pFocus))
            return false;
        OnDeleteSelected();
        return true;
    }
    default:
        return false;
    }
}

void CDialogSearch::keyPressEvent(QKeyEvent* pEvent)
{
    const bool enter = pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter;
    if (enter) {
        // Enter is taken here and not passed on, so the base class cannot press a button with it.
        // Other keys, such as Escape, keep their usual effect.
        RunSearch();
        pEvent->accept();
        return;
    }
    QDialog::keyPressEvent(pEvent);
}

void CDialogSearch::paintEvent(QPaintEvent* pEvent)
{
    QDialog::paintEvent(pEvent);
    if (!m_bNamesAfterPaint)
        return;
    // Cleared at once, so that later paints do not start the timer again.
    m_bNamesAfterPaint = false;
    // The timer runs once this paint has been handed to the window system.
    QTimer::singleShot(0, this, [this] { FillNameList(); });
}

// The Close button, the close command and Escape all end here. The code is cancel even after
// changes: these are already written and stay, and the caller learns of them from bChanged and the
// undo records.
void CDialogSearch::reject()
{
    m_nModalResult = IDCANCEL;
    QDialog::done(IDCANCEL);
}

// If the dialog cannot open, DoModal returns without showing it and the result carries no undo
// records.
CChangedWithUndoResult RunSearchDialog(const CSearchRequest& request)
{
    CDialogSearch dialog(&g_language, &g_utilFuncs);
    dialog.SetRequest(request);
    dialog.DoModal();
    return dialog.GetResult();
}
