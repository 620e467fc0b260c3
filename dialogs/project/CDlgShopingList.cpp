/*
 * Edits the shopping list through one set of fields below a list control. New, Change, Delete and
 * the ticks follow one path: the manager alters the entry inside RunAction and fills an undo
 * record, then FillList rebuilds the rows. m_nSelectedId carries the selection across a rebuild by
 * entry id, since row numbers shift when entries are hidden or removed. The caller must set the
 * pointers before DoModal, because OnInitDialog passes them to the undo executor, and reads the
 * change flags afterwards.
 */
#include "dialogs/project/CDlgShopingList.h"

#include "controls/CChoiceSearch.h"
#include "controls/CCvCalculatorCtrl.h"
#include "controls/CCvListCtrl.h"
#include "controls/CCvSmbButton.h"
#include "controls/CCvStatic.h"
#include "core/CAmountText.h"
#include "core/CLanguage.h"
#include "core/CSettings.h"
#include "core/CUtilFuncs.h"
#include "dialogs/project/ProjectDialogTools.h"
#include "document/CDialogChoices.h"
#include "document/CDialogFactory.h"
#include "model/CManager.h"
#include "platform/DialogResults.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>

using namespace ProjectDialogTools;

namespace {

// A caption's id is its field's id plus kLabelOffset, as BuildLayout computes it.
enum ControlId
{
    kList = 1029,
    kHideChecked = 1050,
    kDelete = 1032,
    kName = 1000,
    kCategory = 1028,
    kPick = 1037,
    kPrice = 1002,
    kCalculate = 1038,
    kLow = 1003,
    kNormal = 1004,
    kHigh = 1005,
    kShop = 1006,
    kComments = 1007,
    kChange = 1035,
    kNew = 1036,
    kClose = 2,
    kNameMark = 1101,
    kLegendMark = 1100,
    kLegend = 1226,
};

// This hidden column holds the entry's id, the link from a row back to its entry.
constexpr int kIdColumn = 1;
// Texts 306 "Low", 307 "Normal", 308 "High" by priority.
constexpr int kPriorityTexts[3] = {306, 307, 308};

} // namespace

CDlgShopingList::CDlgShopingList(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent)
    : CProjectDialog(kDialogId, kAcceleratorTable, pParent), m_pLanguage(pLanguage), m_pUtilFuncs(pUtilFuncs)
{
    BuildLayout();
}

CDlgShopingList::~CDlgShopingList() = default;

void CDlgShopingList::BuildLayout()
{
    m_pList = MakeList(kList);
    m_pList->EnableCheckBoxes();
    m_pHideChecked = Named(new QCheckBox(Label(kDialogId, kHideChecked), this), kHideChecked);
    m_pDelete = MakeSymbolButton(kDelete);

    m_pName = Named(new QLineEdit(this), kName);
    m_pNameMark = MakeRequiredMark(this, kNameMark);
    m_pCategory = Named(new QComboBox(this), kCategory);
    CChoiceSearch::Install(m_pCategory);
    m_pCategory->setMinimumContentsLength(16);
    m_pPick = Named(new QPushButton(QStringLiteral("…"), this), kPick);
    // Otherwise Qt could let Enter press this button, while Enter here is meant for OnChange.
    m_pPick->setAutoDefault(false);
    m_pPrice = Named(new QLineEdit(this), kPrice);
    m_pCalculate = MakeButton(this, kDialogId, kCalculate);
    m_pPriority = new QButtonGroup(this);
    auto* pPriorityRow = new QHBoxLayout;
    for (const int id : {kLow, kNormal, kHigh}) {
        auto* pRadio = Named(new QRadioButton(Label(kDialogId, id), this), id);
        // The button ids become the priorities themselves: kHigh gives 1005 - 1003 = 2. The three
        // control ids must therefore stay consecutive.
        m_pPriority->addButton(pRadio, id - kLow);
        pPriorityRow->addWidget(pRadio);
    }
    pPriorityRow->addStretch(1);
    m_pShop = Named(new QLineEdit(this), kShop);
    m_pComments = Named(new QLineEdit(this), kComments);

    auto* pTop = new QHBoxLayout;
    pTop->addWidget(m_pHideChecked);
    pTop->addStretch(1);
    pTop->addWidget(m_pDelete);

    auto* pFields = new QGridLayout;
    int row = 0;
    // Captures row by reference, so it must be called before the row++ in the last widget of the
    // same line.
    const auto label = [&](int id, QWidget* pBuddy) {
        auto* pLabel = Named(new QLabel(Label(kDialogId, id + kLabelOffset), this), id + kLabelOffset);
        if (pBuddy)
            pLabel->setBuddy(pBuddy);
        pFields->addWidget(pLabel, row, 0);
    };
    label(kName, m_pName);
    pFields->addWidget(m_pName, row, 1);
    pFields->addWidget(m_pNameMark, row++, 2);
    label(kCategory, m_pCategory);
    pFields->addWidget(m_pCategory, row, 1);
    pFields->addWidget(m_pPick, row++, 2);
    label(kPrice, m_pPrice);
    pFields->addWidget(m_pPrice, row, 1);
    pFields->addWidget(m_pCalculate, row++, 2);
    // The caption covers three radio buttons, so it has no single buddy.
    label(kLow, nullptr);
    pFields->addLayout(pPriorityRow, row++, 1, 1, 2);
    label(kShop, m_pShop);
    pFields->addWidget(m_pShop, row++, 1, 1, 2);
    label(kComments, m_pComments);
    pFields->addWidget(m_pComments, row++, 1, 1, 2);
    pFields->setColumnStretch(1, 1);

    m_pChange = MakeButton(this, kDialogId, kChange);
    m_pNew = MakeButton(this, kDialogId, kNew);
    m_pClose = MakeButton(this, kDialogId, kClose);
    m_pLegendMark = MakeRequiredMark(this, kLegendMark);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pList, 1);
    pLayout->addLayout(pTop);
    pLayout->addLayout(pFields);
    pLayout->addLayout(ButtonRow(m_pLegendMark, kLegend, {m_pChange, m_pNew, m_pClose}));

    connect(m_pNew, &QPushButton::clicked, this, &CDlgShopingList::OnNew);
    connect(m_pChange, &QPushButton::clicked, this, &CDlgShopingList::OnChange);
    connect(m_pDelete, &QPushButton::clicked, this, &CDlgShopingList::OnDelete);
    connect(m_pCalculate, &QPushButton::clicked, this, &CDlgShopingList::OnCalculate);
    connect(m_pPick, &QPushButton::clicked, this, &CDlgShopingList::OnPickCategory);
    connect(m_pHideChecked, &QCheckBox::clicked, this, &CDlgShopingList::OnHideChecked);
    connect(m_pClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pList, &CCvListCtrl::ListCheckChanged, this, &CDlgShopingList::OnListCheckChanged);
    // FillList blocks the list's signals, so a rebuild does not reach ShowSelected this way.
    connect(m_pList, &QTreeWidget::itemSelectionChanged, this, [this] { ShowSelected(); });
    // The name is the one required field, so no other edit needs to refresh the buttons.
    connect(m_pName, &QLineEdit::textChanged, this, &CDlgShopingList::UpdateButtons);
}

bool CDlgShopingList::OnInitDialog()
{
    m_pList->clear();
    m_pList->setColumnCount(0);
    // The column order must match the cells FillList passes to SetListRow: tick, id, name,
    // priority, category, price, shop, comments.
    m_pList->InsertColumn(0, m_pLanguage->GetText(102), 2, 24);
    m_pList->InsertColumn(1, m_pLanguage->GetText(89), 0, 0);
    m_pList->InsertColumn(2, m_pLanguage->GetText(170), 0, 191);
    m_pList->InsertColumn(3, m_pLanguage->GetText(309), 0, 60);
    m_pList->InsertColumn(4, m_pLanguage->GetText(50), 0, 150);
    m_pList->InsertColumn(5, m_pLanguage->GetText(51), 1, 70);
    m_pList->InsertColumn(6, m_pLanguage->GetText(305), 0, 85);
    m_pList->InsertColumn(7, m_pLanguage->GetText(63), 0, 65);
    m_pList->setColumnHidden(kIdColumn, true);
    // The widths of the seven visible columns plus 4, which makes 649.
    m_pList->setMinimumWidth(24 + 191 + 60 + 150 + 70 + 85 + 65 + 4);
    m_bReady = true;
    // Gives an empty list a valid priority for the first new entry.
    m_pPriority->button(0)->setChecked(true);

    // The categories come first, because ShowSelected looks up the entry's category among the
    // items of the box.
    FillCategories();
    FillList();
    if (m_pList->GetItemCount() > 0) {
        SelectListRow(m_pList, 0);
        ShowSelected();
    }
    UpdateButtons();

    m_undo.SetExecutor(CDialogUndo::ManagerExecutor(
        {.pManager = m_pManager, .pCategories = m_pCategories, .pShopingList = m_pShopingList}));
    m_undo.SetRefresh([this] {
        // The replayed entry may still be the selected one, so the reload is forced; otherwise the
        // fields would keep the values from before the replay.
        FillList();
        ShowSelected(true);
    });
    return true;
}

int CDlgShopingList::DoModal()
{
    OnInitDialog();
    exec();
    // The result carries no information, as the edits have already been made; the caller looks at
    // m_bChanged and m_bCategoriesChanged.
    return IDCANCEL;
}

void CDlgShopingList::FillCategories()
{
    m_pCategory->clear();
    if (!m_pCategories)
        return;
    for (const DialogChoices::CCategoryChoice& choice : DialogChoices::CategoryChoices(*m_pCategories, 2))
        m_pCategory->addItem(choice.strText);
    if (!m_pCategories->empty())
        m_bChanged = true;
    if (m_pCategories->empty())
        m_pCategory->setCurrentIndex(0);
    else
        SelectCategoryNamed(m_pCategories->back().m_strName, 1);
}

void CDlgShopingList::SelectCategoryNamed(const QString& text, int nFrom)
{
    // From the entry given to the end, then from the top. Entries are
    // compared whole, without the indent of a subcategory: "Car" is not
    // "Car insurance".
    const QString wanted = text.trimmed();
    const int count = m_pCategory->count();
    // With four entries and nFrom 1 the order is 1, 2, 3, 0. An empty box never enters the loop,
    // so the modulo cannot divide by zero, and without a match the current choice stays.
    for (int i = 0; i < count; ++i) {
        const int index = (nFrom + i) % count;
        if (m_pCategory->itemText(index).trimmed() == wanted) {
            m_pCategory->setCurrentIndex(index);
            return;
        }
    }
}

void CDlgShopingList::FillList()
{
    // Makes OnListCheckChanged ignore the ticks set below, which are not the user's.
    m_bReady = false;
    // Counts shown entries only, so hidden ones leave no gaps; its final value is the row count
    // given to TrimList.
    int row = 0;
    int selectRow = -1;
    if (m_pShopingList) {
        const COLORREF normal = m_pSettings ? m_pSettings->defaultTextColor : 0;
        const COLORREF grey = m_pSettings ? m_pSettings->extraTextColor : RGB(128, 128, 128);
        // Without this, selecting a row below would run ShowSelected and replace what the user has
        // in the fields.
        const QSignalBlocker block(m_pList);
        for (const CShopingItem& item : *m_pShopingList) {
            if (m_bHideChecked && item.IsChecked())
                continue;
            const COLORREF colour = item.IsChecked() ? grey : normal;
            // Keeps the index inside kPriorityTexts: a stored 5 is shown as 2, "High".
            const int priority = std::clamp(item.m_nPriority, 0, 2);
            SetListRow(m_pList, row,
                       {{QString(), colour},
                        {QString::number(item.m_nId), colour},
                        {item.m_strName, colour},
                        {m_pLanguage->GetText(kPriorityTexts[priority]), colour},
                        {m_pUtilFuncs->GetCategoryDisplayName(item.m_pCategory), colour},
                        {item.m_strPrice, colour},
                        {item.m_strShop, colour},
                        {item.m_strComments, colour}});
            m_pList->SetCheck(row, item.IsChecked());
            if (item.m_nId == m_nSelectedId)
                selectRow = row;
            ++row;
        }
        TrimList(m_pList, row);
        WidenColumns(m_pList);
        if (selectRow >= 0)
            SelectListRow(m_pList, selectRow);
        else
            m_pList->clearSelection();
    }
    // The selected entry is gone or hidden, for example because it was just ticked while ticked
    // entries are hidden. Forgetting its id lets a later ShowSelected load that entry again.
    if (selectRow < 0)
        m_nSelectedId = -1;
    m_pList->viewport()->update();
    m_bReady = true;
    UpdateButtons();
}

int CDlgShopingList::MarkedRow() const
{
    return m_pList->GetSelectedRow();
}

void CDlgShopingList::ShowSelected(bool bForce)
{
    const int id = RowId(m_pList, MarkedRow(), kIdColumn);
    // The selection signal and a direct call can both arrive for one row; returning here keeps the
    // second from overwriting text typed since.
    if (id == m_nSelectedId && !bForce)
        return;
    m_nSelectedId = id;
    // When no entry is found, the fields keep their contents, which can then serve for a new
    // entry.
    if (const CShopingItem* pItem = m_pShopingList ? m_pManager->FindShopingItem(*m_pShopingList, id) : nullptr) {
        m_pName->setText(pItem->m_strName);
        // button() gives null for a number outside 0 to 2, and the radio buttons then stay as they
        // are.
        if (QAbstractButton* pRadio = m_pPriority->button(pItem->m_nPriority))
            pRadio->setChecked(true);
        m_pShop->setText(pItem->m_strShop);
        m_pComments->setText(pItem->m_strComments);
        m_pPrice->setText(pItem->m_strPrice);
        SelectCategoryNamed(m_pUtilFuncs->GetCategoryDisplayName(pItem->m_pCategory), 0);
    }
    UpdateButtons();
}

void CDlgShopingList::UpdateButtons()
{
    // A name made of blanks alone counts as missing. Change depends on the name only; OnChange
    // itself finds out whether an entry is marked.
    const bool named = !m_pUtilFuncs->RemoveBlanks(m_pName->text()).isEmpty();
    m_pNameMark->setVisible(!named);
    m_pChange->setEnabled(named);
    m_pNew->setEnabled(named);
}

QString CDlgShopingList::CategoryText() const
{
    // The text may carry the indent of a subcategory, so OnNew and OnChange trim it before passing
    // it on.
    return m_pCategory->currentIndex() >= 0 ? m_pCategory->currentText() : QStringLiteral("-");
}

int CDlgShopingList::Priority() const
{
    // checkedId() is -1 when no button is checked, which becomes 0, "Low".
    return std::max(m_pPriority->checkedId(), 0);
}

bool CDlgShopingList::PriceIsTaken() const
{
    // The price stays free text; a plain number in it is an amount, held
    // to the bound every amount of the project keeps.
    if (CAmountText::IsFreeTextInBounds(m_pPrice->text()))
        return true;
    ShowRefusal(DialogChoices::AmountRefusalText(m_pPrice->text()));
    return false;
}

void CDlgShopingList::OnNew()
{
    // The price is tested last, so its refusal is not shown when there is no list to add to.
    if (!m_pShopingList || !m_pCategories || !PriceIsTaken())
        return;
    CUndoRecord record;
    int id = -1;
    // If the action fails, no record is kept and the list is not rebuilt.
    if (!RunAction(m_pManager, [&] {
            id = m_pManager->AddShopingItem(*m_pShopingList, *m_pCategories, m_pName->text(),
                                            CategoryText().trimmed(), Priority(), m_pPrice->text(), m_pShop->text(),
                                            m_pComments->text(), record.m_strUndo, record.m_strRedo, true);
        }))
        return;
    // Set before FillList, which then selects the new row. The fields are not reloaded and keep
    // what was entered.
    m_nSelectedId = id;
    m_bChanged = true;
    AddUndoRecord(record);
    FillList();
}

void CDlgShopingList::OnChange()
{
    // Taken from the marked row again, so that FillList selects the edited entry after the
    // rebuild.
    m_nSelectedId = RowId(m_pList, MarkedRow(), kIdColumn);
    CShopingItem* pItem = m_pShopingList ? m_pManager->FindShopingItem(*m_pShopingList, m_nSelectedId) : nullptr;
    if (!pItem || !PriceIsTaken())
        return;
    CUndoRecord record;
    RunAction(m_pManager, [&] {
        m_pManager->EditShopingItem(*m_pShopingList, *m_pCategories, pItem, m_pName->text(),
                                    CategoryText().trimmed(), Priority(), m_pPrice->text(), m_pShop->text(),
                                    m_pComments->text(), record.m_strUndo, record.m_strRedo);
    });
    AddUndoRecord(record);
    m_bChanged = true;
    FillList();
}

void CDlgShopingList::OnDelete()
{
    const int row = MarkedRow();
    if (row < 0 || !m_pShopingList)
        return;
    CUndoRecord record;
    RunAction(m_pManager, [&] {
        m_pManager->DeleteShopingItem(*m_pShopingList, RowId(m_pList, row, kIdColumn), record.m_strUndo,
                                      record.m_strRedo);
    });
    AddUndoRecord(record);
    m_bChanged = true;
    FillList();
    // The mark stays at the same position or moves to the new last row. Deleting row 4 of rows 0
    // to 4 leaves four, so min(4, 3) = 3; deleting the only entry gives min(0, -1) = -1.
    SelectListRow(m_pList, std::min(row, m_pList->GetItemCount() - 1));
    ShowSelected();
    UpdateButtons();
}

void CDlgShopingList::OnListCheckChanged()
{
    if (!m_bReady || !m_pShopingList)
        return;
    // Writes the tick of each row back to its entry, with a record of its own per entry found.
    for (int row = 0; row < m_pList->GetItemCount(); ++row) {
        CShopingItem* pItem = m_pManager->FindShopingItem(*m_pShopingList, RowId(m_pList, row, kIdColumn));
        if (!pItem)
            continue;
        CUndoRecord record;
        RunAction(m_pManager, [&] {
            m_pManager->SetShopingItemChecked(*m_pShopingList, pItem, m_pList->GetCheck(row) == 1, record.m_strUndo,
                                              record.m_strRedo);
        });
        m_bChanged = true;
        AddUndoRecord(record);
    }
    // Rebuilt only after the loop: a newly ticked entry may vanish from the list, and the row
    // numbers would shift under the loop. It also applies the grey or normal colour.
    FillList();
}

void CDlgShopingList::OnHideChecked()
{
    // A matter of display alone: FillList skips the ticked entries, the model is untouched and
    // there is nothing to undo.
    m_bHideChecked = m_pHideChecked->isChecked();
    FillList();
}

double CDlgShopingList::PriceValue() const
{
    if (!m_pSettings)
        return 0.0;
    // The price is a free text; only the calculator reads it as an amount,
    // from 0 when it is none.
    return DialogChoices::ReadAmount(m_pPrice->text(), *m_pSettings).value_or(0.0);
}

std::optional<double> CDlgShopingList::RunCalculator(double dValue)
{
    CCvCalculatorCtrl calculator(this);
    calculator.SetValue(dValue);
    calculator.SetEntry(dValue, -1);
    // IDCANCEL is the result that brings a value here; anything else counts as no value and leaves
    // the price alone.
    if (calculator.DoModal() != IDCANCEL)
        return std::nullopt;
    return calculator.m_dValue;
}

void CDlgShopingList::OnCalculate()
{
    // Tests whether there is a result, not whether it is nonzero, so a calculated 0 is written
    // too.
    if (const std::optional<double> result = RunCalculator(PriceValue()))
        m_pPrice->setText(m_pUtilFuncs->FormatNumber(*result, -1));
    UpdateButtons();
}

void CDlgShopingList::OnPickCategory()
{
    // The category dialog gets pointers to the same lists this dialog shows, so its edits are
    // visible here as soon as it returns.
    CCategoriesRequest request;
    request.pLanguage = m_pLanguage;
    request.pProject = m_pProject;
    request.pSettings = m_pSettings;
    request.pCategories = m_pCategories;
    request.pMonths = m_pMonths;
    request.pManager = m_pManager;
    request.pShopingList = m_pShopingList;
    request.bPickMode = true;
    request.strSelectName = CategoryText();
    const CCategoriesResult result = CDialogFactory::Current().RunCategories(request);
    if (result.nModalResult == IDCANCEL) {
        // Its undo records join this dialog's own, so category edits can be undone from here as
        // well.
        CDialogUndo::HandOver(result.undoRecords, [this](const CUndoRecord& record) { AddUndoRecord(record); });
        // The rows show category names, which may have changed, so they are rebuilt along with the
        // box.
        FillList();
        FillCategories();
        // FillCategories has just reset the choice to its default, so the picked category must be
        // selected after it.
        if (!result.strChosen.isEmpty())
            SelectCategoryNamed(result.strChosen, 0);
    }
    // Stands outside the test above, so a change is reported whatever the dialog returned.
    if (result.bChanged) {
        m_bCategoriesChanged = true;
        m_bChanged = true;
    }
}
