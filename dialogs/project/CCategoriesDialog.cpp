#include "dialogs/project/CCategoriesDialog.h"

#include "controls/CCvListCtrl.h"
#include "controls/CCvSmbButton.h"
#include "controls/CCvStatic.h"
#include "core/CAmountText.h"
#include "core/CLanguage.h"
#include "core/CSettings.h"
#include "core/CUtilFuncs.h"
#include "core/StoredText.h"
#include "dialogs/project/ProjectDialogTools.h"
#include "document/CDialogChoices.h"
#include "model/CManager.h"
#include "model/CProject.h"
#include "model/SQLite3Exception.h"
#include "platform/DialogResults.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>
#include <cmath>
#include <map>

using namespace ProjectDialogTools;

namespace {

enum ControlId
{
    kList = 1029,
    kUp = 1059,
    kDown = 1058,
    kDelete = 1047,
    kName = 1000,
    kExpense = 1121,
    kIncome = 1003,
    kSubcategory = 1004,
    kParent = 1028,
    kBudgetNone = 1049,
    kBudgetAverage = 1051,
    kBudgetMonthly = 1052,
    kAverage = 1006,
    kFirstMonthLabel = 1189,
    kChange = 1048,
    kNew = 1046,
    kClose = 2,
    kNameMark = 1170,
    kParentMark = 1171,
    kLegendMark = 1162,
    kLegend = 1225,
    // The group box around the budget radios.
    kBudgetGroup = kBudgetNone + kLabelOffset,
};

// The month fields, January to December.
constexpr int kMonthEdits[12] = {1016, 1001, 1002, 1017, 1018, 1005, 1007, 1008, 1009, 1010, 1011, 1012};

constexpr int kIdColumn = 0;
constexpr int kMaxNameLength = 128;
constexpr int kMaxAmountLength = 25;
constexpr int kUpGlyph = 233;
constexpr int kDownGlyph = 234;
const QString kSubcategoryPrefix = QStringLiteral("  -  ");

} // namespace

const QString CCategoriesDialog::kForbiddenCharacters = QStringLiteral("[]:|^");

CCategoriesDialog::CCategoriesDialog(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent)
    : CProjectDialog(kDialogId, kAcceleratorTable, pParent), m_pLanguage(pLanguage), m_pUtilFuncs(pUtilFuncs)
{
    BuildLayout();
}

CCategoriesDialog::~CCategoriesDialog() = default;

void CCategoriesDialog::BuildLayout()
{
    m_pList = MakeList(kList);
    m_pUp = MakeSymbolButton(kUp);
    m_pDown = MakeSymbolButton(kDown);
    m_pDelete = MakeSymbolButton(kDelete);

    m_pName = Named(new QLineEdit(this), kName);
    m_pNameMark = MakeRequiredMark(this, kNameMark);
    auto* pNameLabel = Named(new QLabel(Label(kDialogId, kName + kLabelOffset), this), kName + kLabelOffset);
    pNameLabel->setBuddy(m_pName);

    m_pTypeGroup = new QButtonGroup(this);
    auto* pTypeRow = new QHBoxLayout;
    for (const auto& [id, choice] : {std::pair{kExpense, ExpenseType}, std::pair{kIncome, IncomeType},
                                     std::pair{kSubcategory, SubcategoryType}}) {
        auto* pRadio = Named(new QRadioButton(Label(kDialogId, id), this), id);
        m_pTypeGroup->addButton(pRadio, choice);
        pTypeRow->addWidget(pRadio);
    }
    m_pParent = Named(new QComboBox(this), kParent);
    m_pParent->setMinimumContentsLength(12);
    m_pParentMark = MakeRequiredMark(this, kParentMark);
    pTypeRow->addWidget(m_pParent, 1);
    pTypeRow->addWidget(m_pParentMark);

    auto* pEditor = new QGridLayout;
    pEditor->addWidget(pNameLabel, 0, 0);
    pEditor->addWidget(m_pName, 0, 1);
    pEditor->addWidget(m_pNameMark, 0, 2);
    pEditor->addLayout(pTypeRow, 1, 0, 1, 3);
    pEditor->setColumnStretch(1, 1);

    auto* pBudget = Named(new QGroupBox(Label(kDialogId, kBudgetGroup), this), kBudgetGroup);
    m_pBudgetGroup = new QButtonGroup(this);
    auto* pBudgetRow = new QHBoxLayout;
    for (const auto& [id, mode] : {std::pair{kBudgetNone, int(CCategory::NoBudget)},
                                   std::pair{kBudgetAverage, int(CCategory::SameEveryMonth)},
                                   std::pair{kBudgetMonthly, int(CCategory::PerMonth)}}) {
        auto* pRadio = Named(new QRadioButton(Label(kDialogId, id), pBudget), id);
        m_pBudgetGroup->addButton(pRadio, mode);
        pBudgetRow->addWidget(pRadio);
        if (id == kBudgetAverage) {
            m_pAverage = Named(new QLineEdit(pBudget), kAverage);
            pBudgetRow->addWidget(m_pAverage);
        }
    }
    pBudgetRow->addStretch(1);
    // The months in four columns of three.
    auto* pMonthGrid = new QGridLayout;
    for (int month = 0; month < 12; ++month) {
        m_monthLabels[size_t(month)] = Named(new QLabel(pBudget), kFirstMonthLabel + month);
        m_months[size_t(month)] = Named(new QLineEdit(pBudget), kMonthEdits[month]);
        m_monthLabels[size_t(month)]->setBuddy(m_months[size_t(month)]);
        const int row = month % 3;
        const int column = (month / 3) * 2;
        pMonthGrid->addWidget(m_monthLabels[size_t(month)], row, column);
        pMonthGrid->addWidget(m_months[size_t(month)], row, column + 1);
        pMonthGrid->setColumnStretch(column + 1, 1);
    }
    auto* pBudgetLayout = new QVBoxLayout(pBudget);
    pBudgetLayout->addLayout(pBudgetRow);
    pBudgetLayout->addLayout(pMonthGrid);

    m_pChange = MakeButton(this, kDialogId, kChange);
    m_pNew = MakeButton(this, kDialogId, kNew);
    m_pClose = MakeButton(this, kDialogId, kClose);
    m_pLegendMark = MakeRequiredMark(this, kLegendMark);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(ListWithButtons(m_pList, m_pUp, m_pDown, m_pDelete), 1);
    pLayout->addLayout(pEditor);
    pLayout->addWidget(pBudget);
    pLayout->addLayout(ButtonRow(m_pLegendMark, kLegend, {m_pChange, m_pNew, m_pClose}));

    connect(m_pNew, &QPushButton::clicked, this, &CCategoriesDialog::OnNewCategory);
    connect(m_pChange, &QPushButton::clicked, this, &CCategoriesDialog::OnChangeCategory);
    connect(m_pDelete, &QPushButton::clicked, this, &CCategoriesDialog::OnDeleteCategory);
    connect(m_pUp, &QPushButton::clicked, this, &CCategoriesDialog::OnMoveUp);
    connect(m_pDown, &QPushButton::clicked, this, &CCategoriesDialog::OnMoveDown);
    connect(m_pClose, &QPushButton::clicked, this, &CCategoriesDialog::OnClose);
    connect(m_pList, &QTreeWidget::itemSelectionChanged, this, &CCategoriesDialog::LoadSelectedCategory);
    // A click on the row already selected changes no selection, yet takes
    // back whatever was typed into its fields.
    connect(m_pList, &QTreeWidget::itemClicked, this, &CCategoriesDialog::LoadSelectedCategory);
    connect(m_pList, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (m_bPickMode)
            OnClose();
    });
    connect(m_pName, &QLineEdit::textChanged, this, &CCategoriesDialog::UpdateControls);
    connect(m_pTypeGroup, &QButtonGroup::idClicked, this, &CCategoriesDialog::OnTypeChosen);
    connect(m_pParent, &QComboBox::currentIndexChanged, this, &CCategoriesDialog::UpdateControls);
    connect(m_pBudgetGroup, &QButtonGroup::idClicked, this, &CCategoriesDialog::OnBudgetChosen);
}

bool CCategoriesDialog::OnInitDialog()
{
    m_pList->clear();
    m_pList->setColumnCount(0);
    m_pList->InsertColumn(0, m_pLanguage->GetText(93), 0, 0);
    m_pList->InsertColumn(1, m_pLanguage->GetText(50), 0, 210);
    m_pList->InsertColumn(2, m_pLanguage->GetText(64), 0, 80);
    m_pList->InsertColumn(3, m_pLanguage->GetText(217), 1, 67);
    m_pList->setColumnHidden(kIdColumn, true);
    m_pList->setMinimumWidth(210 + 80 + 67 + 4);
    m_pList->setMinimumHeight(180);

    m_pName->setMaxLength(kMaxNameLength);
    m_pAverage->setMaxLength(kMaxAmountLength);
    const QString zero = m_pUtilFuncs->FormatNumber(0, -1);
    m_pAverage->setText(zero);
    for (int month = 0; month < 12; ++month) {
        m_monthLabels[size_t(month)]->setText(m_pLanguage->GetText(month) + QLatin1Char(':'));
        m_months[size_t(month)]->setMaxLength(kMaxAmountLength);
        m_months[size_t(month)]->setText(zero);
    }
    m_pUp->SetSymbol(kUpGlyph);
    m_pDown->SetSymbol(kDownGlyph);
    m_pTypeGroup->button(ExpenseType)->setChecked(true);
    m_pBudgetGroup->button(CCategory::NoBudget)->setChecked(true);

    NumberOrder();
    m_pDelete->setEnabled(false);
    m_pNew->setEnabled(false);
    m_pChange->setEnabled(false);
    m_pUp->setEnabled(false);
    m_pDown->setEnabled(false);
    FillCategoryList();
    FillParentBox();
    LoadSelectedCategory();

    CDialogUndo::Executor replay = CDialogUndo::ManagerExecutor({.pManager = m_pManager,
                                                                 .pMonths = m_pMonths,
                                                                 .pAccounts = m_pAccounts,
                                                                 .pCategories = m_pCategories,
                                                                 .pProject = m_pProject,
                                                                 .pSettings = m_pSettings,
                                                                 .pLanguage = m_pLanguage});
    m_undo.SetExecutor([this, replay](const CUndoCommand& command) {
        if (m_idsBeforeReplay.empty())
            m_idsBeforeReplay = CategoryIds();
        replay(command);
    });
    m_undo.SetRefresh([this] {
        const int id = SelectedId();
        if (m_pShopingList)
            RunAction(m_pManager, [this] { m_pManager->WriteShopingCategoryTexts(*m_pShopingList); });
        SortAfterReplay(m_idsBeforeReplay);
        m_idsBeforeReplay.clear();
        RefreshCategoryList();
        FillParentBox();
        SelectRowOf(id);
        LoadSelectedCategory();
    });
    // Letters typed as the dialog opens choose in the list.
    m_pList->setFocus();
    return true;
}

int CCategoriesDialog::DoModal()
{
    OnInitDialog();
    exec();
    return IDCANCEL;
}

QString CCategoriesDialog::BudgetText(const CCategory& category) const
{
    const QString symbol = m_pProject ? m_pProject->GetBaseCurrencySymbol() : QString();
    if (category.m_nBudgetMode == CCategory::SameEveryMonth)
        return m_pUtilFuncs->FormatCurrency(category.GetMonthBudget(1), symbol, -1);
    if (category.m_nBudgetMode == CCategory::PerMonth) {
        double sum = 0.0;
        for (int month = 1; month <= 12; ++month)
            sum += category.GetMonthBudget(month);
        return QLatin1Char('~') + m_pUtilFuncs->FormatCurrency(sum / 12.0, symbol, -1);
    }
    return QStringLiteral("-");
}

void CCategoriesDialog::FillRows(bool bInPlace)
{
    if (!bInPlace)
        m_pList->RemoveAllItems();
    if (!m_pCategories)
        return;
    const COLORREF income = m_pSettings ? m_pSettings->positiveTextColor : 0;
    const COLORREF expense = m_pSettings ? m_pSettings->negativeTextColor : 0;
    int row = 0;
    for (const CCategory& top : *m_pCategories) {
        const COLORREF colour = top.m_nType == CCategory::Income ? income : expense;
        const QString type = m_pLanguage->GetText(top.m_nType == CCategory::Income ? 57 : 59);
        SetListRow(m_pList, row++,
                   {{QString::number(top.m_nId)}, {top.m_strName}, {type, colour}, {BudgetText(top), colour}});
        for (const CCategory& sub : top.m_subcategories)
            SetListRow(m_pList, row++,
                       {{QString::number(sub.m_nId)},
                        {kSubcategoryPrefix + sub.m_strName},
                        {m_pLanguage->GetText(174), colour},
                        {BudgetText(sub), colour}});
    }
    TrimList(m_pList, row);
    WidenColumns(m_pList);
    m_pList->viewport()->update();
}

void CCategoriesDialog::FillCategoryList()
{
    {
        const QSignalBlocker block(m_pList);
        FillRows(false);
    }
    // The row to select: a top-level category by its name, a subcategory as
    // "Parent : Child" or "Parent:Child"; the last match wins.
    int selectRow = 0;
    const QString wanted = m_strSelectName.trimmed();
    if (!wanted.isEmpty() && m_pCategories) {
        int row = 0;
        for (const CCategory& top : *m_pCategories) {
            if (top.m_strName == wanted)
                selectRow = row;
            ++row;
            for (const CCategory& sub : top.m_subcategories) {
                if (top.m_strName + QStringLiteral(" : ") + sub.m_strName == wanted ||
                    top.m_strName + QLatin1Char(':') + sub.m_strName == wanted)
                    selectRow = row;
                ++row;
            }
        }
    }
    m_strSelectName.clear();
    SelectListRow(m_pList, m_pList->GetItemCount() > 0 ? selectRow : -1);
    LoadSelectedCategory();
}

void CCategoriesDialog::RefreshCategoryList()
{
    const int id = SelectedId();
    {
        const QSignalBlocker block(m_pList);
        FillRows(true);
    }
    if (id >= 0 && SelectedId() != id)
        SelectRowOf(id);
}

int CCategoriesDialog::FindCategoryRow(int id) const
{
    for (int row = 0; row < m_pList->GetItemCount(); ++row) {
        if (RowId(m_pList, row, kIdColumn) == id)
            return row;
    }
    return -1;
}

void CCategoriesDialog::SelectRowOf(int id)
{
    const int row = FindCategoryRow(id);
    if (row >= 0)
        SelectListRow(m_pList, row);
}

void CCategoriesDialog::FillParentBox()
{
    const QSignalBlocker block(m_pParent);
    m_pParent->clear();
    if (m_pCategories) {
        for (const CCategory& top : *m_pCategories)
            m_pParent->addItem(top.m_strName);
    }
    m_pParent->setCurrentIndex(m_pParent->count() > 0 ? 0 : -1);
}

int CCategoriesDialog::SelectedRow() const
{
    return m_pList->GetSelectedRow();
}

int CCategoriesDialog::SelectedId() const
{
    return RowId(m_pList, SelectedRow(), kIdColumn);
}

CCategory* CCategoriesDialog::FindCategory(int id) const
{
    return m_pCategories && id >= 0 ? m_pUtilFuncs->FindCategoryById(id, *m_pCategories) : nullptr;
}

CCategory* CCategoriesDialog::FindTopLevel(const QString& name) const
{
    if (!m_pCategories)
        return nullptr;
    for (CCategory& top : *m_pCategories) {
        if (top.m_strName == name)
            return &top;
    }
    return nullptr;
}

void CCategoriesDialog::LoadSelectedCategory()
{
    const QString zero = m_pUtilFuncs->FormatNumber(0, -1);
    const CCategory* pCategory = FindCategory(SelectedId());
    if (pCategory) {
        m_pName->setText(pCategory->m_strName);
        m_pAverage->setText(zero);
        for (QLineEdit* pMonth : m_months)
            pMonth->setText(zero);
        if (pCategory->m_pParent) {
            m_pTypeGroup->button(SubcategoryType)->setChecked(true);
            const QSignalBlocker block(m_pParent);
            m_pParent->setCurrentIndex(m_pParent->findText(pCategory->m_pParent->m_strName));
        } else {
            m_pTypeGroup->button(pCategory->m_nType == CCategory::Income ? IncomeType : ExpenseType)->setChecked(true);
        }
        // A mode none of the three buttons stands for shows as none.
        const int stored = pCategory->m_nBudgetMode;
        const int mode = stored >= CCategory::NoBudget && stored <= CCategory::PerMonth ? stored : CCategory::NoBudget;
        m_pBudgetGroup->button(mode)->setChecked(true);
        if (mode == CCategory::SameEveryMonth)
            m_pAverage->setText(m_pUtilFuncs->FormatNumber(pCategory->GetMonthBudget(1), -1));
        else if (mode == CCategory::PerMonth)
            for (int month = 0; month < 12; ++month)
                m_months[size_t(month)]->setText(m_pUtilFuncs->FormatNumber(pCategory->GetMonthBudget(month + 1), -1));
    }
    const bool selected = SelectedRow() >= 0;
    m_pDelete->setEnabled(selected);
    m_pUp->setEnabled(selected);
    m_pDown->setEnabled(selected);
    OnBudgetChosen();
    UpdateControls();
}

void CCategoriesDialog::UpdateControls()
{
    const bool subcategory = m_pTypeGroup->checkedId() == SubcategoryType;
    m_pParent->setEnabled(subcategory);
    const bool noName = EnteredName().isEmpty();
    const bool noParent = subcategory && m_pParent->currentText().isEmpty();
    m_pNameMark->setVisible(noName);
    m_pParentMark->setVisible(noParent);
    m_pNew->setEnabled(!noName && !noParent);
    m_pChange->setEnabled(!noName && !noParent);
}

void CCategoriesDialog::OnTypeChosen()
{
    UpdateControls();
}

void CCategoriesDialog::OnBudgetChosen()
{
    const int mode = BudgetMode();
    m_pAverage->setEnabled(mode == CCategory::SameEveryMonth);
    for (int month = 0; month < 12; ++month) {
        m_months[size_t(month)]->setEnabled(mode == CCategory::PerMonth);
        m_monthLabels[size_t(month)]->setEnabled(mode == CCategory::PerMonth);
    }
}

int CCategoriesDialog::BudgetMode() const
{
    return std::max(m_pBudgetGroup->checkedId(), 0);
}

double CCategoriesDialog::ReadAmount(const QLineEdit* pEdit) const
{
    // A budget is never negative; an empty field counts as 0, and a field
    // that is no amount never gets this far (RefuseUnreadableBudgets).
    return std::fabs(ReadBudget(pEdit).value_or(0.0));
}

std::optional<double> CCategoriesDialog::ReadBudget(const QLineEdit* pEdit) const
{
    if (pEdit->text().trimmed().isEmpty())
        return 0.0;
    return m_pSettings ? DialogChoices::ReadAmount(pEdit->text(), *m_pSettings) : CAmountText::Read(pEdit->text());
}

bool CCategoriesDialog::RefuseUnreadableBudgets(int mode) const
{
    std::vector<const QLineEdit*> edits;
    if (mode == CCategory::SameEveryMonth)
        edits.push_back(m_pAverage);
    else if (mode == CCategory::PerMonth)
        edits.assign(m_months.begin(), m_months.end());
    for (const QLineEdit* pEdit : edits) {
        if (!ReadBudget(pEdit)) {
            ShowRefusal(DialogChoices::AmountRefusalText(pEdit->text()));
            return true;
        }
    }
    return false;
}

std::array<double, 12> CCategoriesDialog::Budgets(int mode) const
{
    std::array<double, 12> budgets;
    budgets.fill(-1.0);
    if (mode == CCategory::SameEveryMonth)
        budgets[0] = ReadAmount(m_pAverage);
    else if (mode == CCategory::PerMonth)
        for (size_t month = 0; month < 12; ++month)
            budgets[month] = ReadAmount(m_months[month]);
    return budgets;
}

QString CCategoriesDialog::EnteredName() const
{
    // Blanks at either end would make names that look alike yet differ;
    // the name is compared as it will be stored.
    return StoredText::OneLine(m_pName->text()).trimmed();
}

bool CCategoriesDialog::RefuseName(const QString& name) const
{
    for (const QChar c : kForbiddenCharacters) {
        if (name.contains(c)) {
            ShowRefusal(m_pLanguage->GetText(175) + QLatin1Char(' ') + kForbiddenCharacters + QStringLiteral("\r\n") +
                        m_pLanguage->GetText(176));
            return true;
        }
    }
    return false;
}

void CCategoriesDialog::NumberOrder()
{
    if (!m_pCategories)
        return;
    int order = 0;
    for (CCategory& top : *m_pCategories) {
        top.m_nOrderInList = ++order;
        for (CCategory& sub : top.m_subcategories)
            sub.m_nOrderInList = ++order;
    }
}

void CCategoriesDialog::StoreOrder()
{
    m_pManager->SetCategoryOrder(*m_pCategories);
    NumberOrder();
}

std::set<int> CCategoriesDialog::CategoryIds() const
{
    std::set<int> ids;
    if (!m_pCategories)
        return ids;
    for (const CCategory& top : *m_pCategories) {
        ids.insert(top.m_nId);
        for (const CCategory& sub : top.m_subcategories)
            ids.insert(sub.m_nId);
    }
    return ids;
}

void CCategoriesDialog::SortAfterReplay(const std::set<int>& idsBefore)
{
    if (!m_pCategories)
        return;
    // Categories that stayed keep the order memory shows; one that came
    // back stands where its order value, its place when it went, puts it.
    std::map<const CCategory*, double> keys;
    int place = 0;
    const auto key = [&](const CCategory& c) {
        keys[&c] = idsBefore.count(c.m_nId) ? double(++place) : c.m_nOrderInList - 0.5;
    };
    for (const CCategory& top : *m_pCategories) {
        key(top);
        for (const CCategory& sub : top.m_subcategories)
            key(sub);
    }
    const auto byKey = [&](const CCategory& a, const CCategory& b) { return keys[&a] < keys[&b]; };
    m_pCategories->sort(byKey);
    for (CCategory& top : *m_pCategories)
        top.m_subcategories.sort(byKey);
    RunAction(m_pManager, [this] { StoreOrder(); });
}

void CCategoriesDialog::OnNewCategory()
{
    m_bChanged = true;
    const QString name = EnteredName();
    if (name.isEmpty() || RefuseName(name) || !m_pCategories || RefuseUnreadableBudgets(BudgetMode()))
        return;
    const int type = m_pTypeGroup->checkedId();
    CUndoRecord record;
    int newId = -1;
    bool refused = false;
    RunAction(m_pManager, [&] {
        if (type != SubcategoryType && FindTopLevel(name)) {
            ShowRefusal(m_pLanguage->GetText(80) + name + m_pLanguage->GetText(81));
            refused = true;
            return;
        }
        CCategory category;
        category.m_strName = name;
        category.m_nId = std::max(m_pUtilFuncs->GetMaxCategoryIdInList(*m_pCategories), 0) + 1;
        category.m_nOrderInList = m_pManager->GetMaxCategoryOrder() + 1;
        category.m_nBudgetMode = qint16(BudgetMode());
        const std::array<double, 12> budgets = Budgets(category.m_nBudgetMode);
        if (category.m_nBudgetMode == CCategory::SameEveryMonth)
            category.m_budgets.push_back(budgets[0]);
        else if (category.m_nBudgetMode == CCategory::PerMonth)
            category.m_budgets.assign(budgets.begin(), budgets.end());
        if (type != SubcategoryType) {
            category.m_nType = type == IncomeType ? CCategory::Income : CCategory::Expense;
            // A failed insert throws; its answer says nothing.
            m_pManager->InsertCategory(category, *m_pCategories, record.m_strUndo, record.m_strRedo, true);
            newId = category.m_nId;
            return;
        }
        CCategory* pParent = FindTopLevel(m_pParent->currentText());
        const bool taken = pParent && pParent->HasSubcategoryNamed(name);
        if (taken)
            ShowRefusal(m_pLanguage->GetText(80) + pParent->m_strName + QStringLiteral(" : ") + name +
                        m_pLanguage->GetText(81));
        if (!pParent || taken) {
            refused = true;
            return;
        }
        pParent->AttachSubcategory(&category);
        m_pManager->InsertCategory(category, pParent->m_subcategories, record.m_strUndo, record.m_strRedo, true);
        newId = category.m_nId;
    });
    AddUndoRecordAndRefresh(record, newId, refused);
}

void CCategoriesDialog::AddUndoRecordAndRefresh(const CUndoRecord& record, int id, bool bRefused)
{
    // A refused action still ends the redo chain; the fields keep what was
    // typed, so that only the name needs mending before the next try.
    AddUndoRecord(record);
    if (bRefused)
        return;
    RunAction(m_pManager, [this] { StoreOrder(); });
    RefreshCategoryList();
    FillParentBox();
    if (id >= 0)
        SelectRowOf(id);
    LoadSelectedCategory();
}

bool CCategoriesDialog::RefuseSiblingName(const CCategory& parent, const QString& name, int id) const
{
    if (!parent.HasOtherSubcategoryNamed(name, id))
        return false;
    ShowRefusal(m_pLanguage->GetText(80) + parent.m_strName + QStringLiteral(" : ") + name + m_pLanguage->GetText(81));
    return true;
}

void CCategoriesDialog::OnChangeCategory()
{
    m_bChanged = true;
    const QString name = EnteredName();
    if (name.isEmpty() || RefuseName(name) || !m_pCategories || RefuseUnreadableBudgets(BudgetMode()))
        return;
    const int type = m_pTypeGroup->checkedId();
    const int id = SelectedId();
    CCategory* pCategory = FindCategory(id);
    CUndoRecord record;
    bool refused = false;
    RunAction(m_pManager, [&] {
        if (type != SubcategoryType) {
            const CCategory* pNamed = FindTopLevel(name);
            if (pNamed && pNamed->m_nId != id) {
                ShowRefusal(m_pLanguage->GetText(80) + name + m_pLanguage->GetText(81));
                refused = true;
                return;
            }
        }
        if (!pCategory)
            return;
        const QString parentText = type == SubcategoryType ? m_pParent->currentText() : QStringLiteral(" ");
        if (type == SubcategoryType) {
            const CCategory* pParent = FindTopLevel(parentText);
            if (pParent && pParent != pCategory && RefuseSiblingName(*pParent, name, id)) {
                refused = true;
                return;
            }
            // A top-level category brings its subcategories along: any of
            // them whose name the new parent holds already refuses the whole
            // move before the first one goes.
            if (pParent && pParent != pCategory && !pCategory->m_pParent)
                for (const CCategory& sub : pCategory->m_subcategories)
                    if (RefuseSiblingName(*pParent, sub.m_strName, sub.m_nId)) {
                        refused = true;
                        return;
                    }
        }
        m_pManager->RenameCategory(pCategory, name, record.m_strUndo, record.m_strRedo);
        m_pManager->SetCategoryBudgets(pCategory, BudgetMode(), Budgets(BudgetMode()), record.m_strUndo,
                                       record.m_strRedo);
        const int newType = type == SubcategoryType ? 2 : type == IncomeType ? CCategory::Income : CCategory::Expense;
        const qsizetype undoBefore = record.m_strUndo.size();
        const qsizetype redoBefore = record.m_strRedo.size();
        try {
            m_pManager->RunInTransaction([&] {
                m_pManager->SetCategoryParentAndType(*m_pCategories, id, parentText, newType, m_pLanguage,
                                                     record.m_strUndo, record.m_strRedo);
            });
        } catch (const SQLite3Exception&) {
            // A top-level category's subcategories go first, each changed
            // in memory once its rows were written; the rollback of the
            // refused move takes those rows back. Memory takes the places
            // the file keeps, and the record keeps no command of the move.
            try {
                m_pManager->RollbackOpenTransaction();
            } catch (const SQLite3Exception&) {
                // The database may have ended the transaction itself.
            }
            record.m_strUndo.remove(0, record.m_strUndo.size() - undoBefore);
            record.m_strRedo.truncate(redoBefore);
            m_pManager->ReloadCategoryPlaces(*m_pCategories);
            throw;
        }
        if (m_pShopingList)
            m_pManager->WriteShopingCategoryTexts(*m_pShopingList);
    });
    AddUndoRecordAndRefresh(record, pCategory ? id : -1, refused);
    if (!refused)
        m_pList->setFocus();
}

void CCategoriesDialog::OnDeleteCategory()
{
    m_bChanged = true;
    const int row = SelectedRow();
    CCategory* pCategory = FindCategory(SelectedId());
    if (!pCategory || !m_pMonths)
        return;
    const int id = pCategory->m_nId;
    CCategory* pParent = pCategory->m_pParent;
    const QString shownName =
        pParent ? pParent->m_strName + QStringLiteral(" : ") + pCategory->m_strName : pCategory->m_strName;
    // The tests count the subcategories' transactions and shopping items
    // with a top-level category's own.
    if (m_pUtilFuncs->IsCategoryUsedByTransactions(id, *m_pMonths)) {
        ShowRefusal(m_pLanguage->GetText(82) + shownName + m_pLanguage->GetText(83));
        return;
    }
    if (m_pShopingList && m_pUtilFuncs->IsCategoryInList(id, *m_pShopingList)) {
        ShowRefusal(m_pLanguage->GetText(310) + shownName + m_pLanguage->GetText(311));
        return;
    }
    CUndoRecord record;
    RunAction(m_pManager, [&] {
        m_pManager->DeleteCategory(id, pParent ? pParent->m_subcategories : *m_pCategories, record.m_strUndo,
                                   record.m_strRedo);
    });
    AddUndoRecord(record);
    RunAction(m_pManager, [this] { StoreOrder(); });
    {
        const QSignalBlocker block(m_pList);
        FillRows(true);
    }
    SelectListRow(m_pList, std::min(row, m_pList->GetItemCount() - 1));
    FillParentBox();
    LoadSelectedCategory();
}

void CCategoriesDialog::MoveSelected(bool bUp)
{
    const int id = SelectedId();
    if (id < 0 || !m_pCategories)
        return;
    CUndoRecord record;
    RunAction(m_pManager, [&] {
        m_pManager->MoveCategoryUpDown(*m_pCategories, id, bUp ? 1 : 0, record.m_strUndo, record.m_strRedo);
        NumberOrder();
    });
    RefreshCategoryList();
    const int row = FindCategoryRow(id);
    SelectListRow(m_pList, row >= 0 ? row : bUp ? 0 : m_pList->GetItemCount() - 1);
    LoadSelectedCategory();
    AddUndoRecord(record);
}

void CCategoriesDialog::OnEnter()
{
    if (EnteredName().isEmpty())
        return;
    if (SelectedRow() < 0)
        OnNewCategory();
    else
        OnChangeCategory();
}

void CCategoriesDialog::OnClose()
{
    if (const CCategory* pCategory = FindCategory(SelectedId())) {
        m_strChosen = DialogChoices::CategoryChoiceText(*pCategory);
        m_nChosenType = pCategory->m_nType;
    }
    QDialog::reject();
}

void CCategoriesDialog::reject()
{
    OnClose();
}
