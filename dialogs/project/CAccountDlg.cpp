/*
 * Lets the user add, change, delete and reorder the accounts of a project, each action taking
 * effect at once through m_pManager and not on closing. DoModal fills the controls by OnInitDialog
 * and then runs the dialog. The hidden id of the selected row leads LoadSelectedAccount to the
 * account whose values go into the fields, and m_nAccountId remembers which one is loaded, -1
 * standing for none. The handlers check the fields, make their manager calls inside RunAction,
 * refill the list from m_pAccounts and select a row again. Manager, project and account list have
 * to be set before DoModal.
 */
#include "dialogs/project/CAccountDlg.h"

#include "controls/CCvListCtrl.h"
#include "controls/CCvSmbButton.h"
#include "controls/CCvStatic.h"
#include "core/CLanguage.h"
#include "core/CUtilFuncs.h"
#include "core/StoredText.h"
#include "dialogs/project/ProjectDialogTools.h"
#include "model/CManager.h"
#include "model/CProject.h"
#include "platform/DialogResults.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <utility>

using namespace ProjectDialogTools;

namespace {

// Named turns these ids into object names, and a field's label has the field's id plus
// kLabelOffset, so changing an id here also changes which label text is looked up.
enum ControlId
{
    kList = 1052,
    kUp = 1059,
    kDown = 1058,
    kDelete = 1057,
    kName = 1056,
    kNumber = 1060,
    kType = 1028,
    kCurrency = 1173,
    kBank = 1061,
    kNotes = 1055,
    kChange = 1054,
    kNew = 1053,
    kClose = 2,
    kNameMark = 1140,
    kTypeMark = 1139,
    kLegendMark = 1161,
    kLegend = 1162,
};

// The account id travels in this hidden column as text; RowId reads it back, so the number has to
// match the column order in OnInitDialog and FillAccountList.
constexpr int kIdColumn = 1;
constexpr int kNameColumn = 2;
// Applied by TakeName when a name is stored; the name box itself accepts up to kMaxFieldLength
// characters.
constexpr int kMaxNameLength = 60;
constexpr int kMaxFieldLength = 256;
constexpr int kUpGlyph = 233;
constexpr int kDownGlyph = 234;

// The type box in its fixed order: (text, stored type).
constexpr std::pair<int, int> kTypes[] = {{100, CAccount::Bank},       {101, CAccount::Cash},
                                          {120, CAccount::Checking},   {121, CAccount::CreditCard},
                                          {122, CAccount::Saving},     {123, CAccount::Other}};

} // namespace

// Only builds and connects the widgets. Everything that depends on the project waits for
// OnInitDialog, as the data pointers are not passed in here.
CAccountDlg::CAccountDlg(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent)
    : CProjectDialog(kDialogId, kAcceleratorTable, pParent), m_pLanguage(pLanguage), m_pUtilFuncs(pUtilFuncs)
{
    BuildLayout();
}

CAccountDlg::~CAccountDlg() = default;

void CAccountDlg::BuildLayout()
{
    m_pList = MakeList(kList);
    m_pUp = MakeSymbolButton(kUp);
    m_pDown = MakeSymbolButton(kDown);
    m_pDelete = MakeSymbolButton(kDelete);

    m_pName = Named(new QLineEdit(this), kName);
    m_pNumber = Named(new QLineEdit(this), kNumber);
    m_pType = Named(new QComboBox(this), kType);
    m_pCurrency = Named(new QComboBox(this), kCurrency);
    m_pBank = Named(new QLineEdit(this), kBank);
    m_pNotes = Named(new QLineEdit(this), kNotes);
    m_pChange = MakeButton(this, kDialogId, kChange);
    m_pNew = MakeButton(this, kDialogId, kNew);
    m_pClose = MakeButton(this, kDialogId, kClose);
    m_pNameMark = MakeRequiredMark(this, kNameMark);
    m_pTypeMark = MakeRequiredMark(this, kTypeMark);
    m_pLegendMark = MakeRequiredMark(this, kLegendMark);

    // Label, field and its mark, in two columns of fields.
    auto* pFields = new QGridLayout;
    // Each column of fields takes three grid columns: label, field, mark. Column 0 therefore uses
    // 0 to 2 and column 1 uses 3 to 5, which is why the stretch below goes to grid columns 1 and
    // 4, the fields themselves.
    const auto addField = [&](int row, int column, QWidget* pField, int id, CCvStatic* pMark) {
        auto* pLabel = Named(new QLabel(Label(kDialogId, id + kLabelOffset), this), id + kLabelOffset);
        pLabel->setBuddy(pField);
        pFields->addWidget(pLabel, row, column * 3);
        pFields->addWidget(pField, row, column * 3 + 1);
        if (pMark)
            pFields->addWidget(pMark, row, column * 3 + 2);
    };
    addField(0, 0, m_pName, kName, m_pNameMark);
    addField(0, 1, m_pNumber, kNumber, nullptr);
    addField(1, 0, m_pType, kType, m_pTypeMark);
    addField(1, 1, m_pCurrency, kCurrency, nullptr);
    addField(2, 0, m_pBank, kBank, nullptr);
    addField(2, 1, m_pNotes, kNotes, nullptr);
    pFields->setColumnStretch(1, 1);
    pFields->setColumnStretch(4, 1);
    // Keeps room for the mark while it is hidden, so that the fields do not shift each time
    // UpdateControls shows or hides it.
    pFields->setColumnMinimumWidth(2, m_pNameMark->sizeHint().width());

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(ListWithButtons(m_pList, m_pUp, m_pDown, m_pDelete), 1);
    pLayout->addLayout(pFields);
    pLayout->addLayout(ButtonRow(m_pLegendMark, kLegend, {m_pChange, m_pNew, m_pClose}));

    // The connections come after all widgets exist, because filling the boxes in OnInitDialog
    // already sets off UpdateControls, which touches the marks, the buttons and the list.
    connect(m_pNew, &QPushButton::clicked, this, &CAccountDlg::OnNewAccount);
    connect(m_pChange, &QPushButton::clicked, this, &CAccountDlg::OnChangeAccount);
    connect(m_pDelete, &QPushButton::clicked, this, &CAccountDlg::OnDeleteAccount);
    connect(m_pUp, &QPushButton::clicked, this, &CAccountDlg::OnMoveUp);
    connect(m_pDown, &QPushButton::clicked, this, &CAccountDlg::OnMoveDown);
    connect(m_pClose, &QPushButton::clicked, this, &QDialog::reject);
    // A click on the row already selected changes no selection. Resetting the id gets past the
    // early return in LoadSelectedAccount, so such a click puts the stored values back into the
    // fields.
    connect(m_pList, &QTreeWidget::itemClicked, this, [this] {
        m_nAccountId = -1;
        LoadSelectedAccount();
    });
    connect(m_pList, &QTreeWidget::itemSelectionChanged, this, &CAccountDlg::LoadSelectedAccount);
    connect(m_pName, &QLineEdit::textChanged, this, &CAccountDlg::UpdateControls);
    connect(m_pType, &QComboBox::currentIndexChanged, this, &CAccountDlg::UpdateControls);
    connect(m_pCurrency, &QComboBox::currentIndexChanged, this, &CAccountDlg::UpdateControls);
}

// The currency and type boxes are filled before the list, since selecting a row looks up the
// account's type and currency among their entries.
bool CAccountDlg::OnInitDialog()
{
    m_pName->setMaxLength(kMaxFieldLength);
    m_pNumber->setMaxLength(kMaxFieldLength);
    m_pBank->setMaxLength(kMaxFieldLength);
    m_pNotes->setMaxLength(kMaxFieldLength);

    m_pCurrency->clear();
    if (m_pProject) {
        for (const CCurrencyItem& currency : m_pProject->m_currencies)
            m_pCurrency->addItem(currency.name);
    }
    SelectCurrency(nullptr);
    m_pType->clear();
    for (const auto& [text, type] : kTypes)
        m_pType->addItem(m_pLanguage->GetText(text), type);
    // A combo box selects its first entry by itself when it is filled. Clearing that leaves the
    // type open, so the user has to choose one before New is enabled.
    m_pType->setCurrentIndex(-1);

    m_pUp->SetSymbol(kUpGlyph);
    m_pDown->SetSymbol(kDownGlyph);

    m_pList->clear();
    // Dropping the old columns first keeps a second DoModal from adding five more to those already
    // there.
    m_pList->setColumnCount(0);
    m_pList->InsertColumn(0, QString(), 0, 0);
    m_pList->InsertColumn(1, m_pLanguage->GetText(89), 0, 0);
    m_pList->InsertColumn(2, m_pLanguage->GetText(170), 0, 130);
    m_pList->InsertColumn(3, m_pLanguage->GetText(64), 0, 80);
    m_pList->InsertColumn(4, m_pLanguage->GetText(160), 0, 137);
    // The first two columns are hidden: the id is kept, not shown.
    m_pList->setColumnHidden(0, true);
    m_pList->setColumnHidden(1, true);
    // Sum of the widths of the three visible columns, 130 + 80 + 137 = 347, and 4 more; it has to
    // follow when a column width above changes.
    m_pList->setMinimumWidth(130 + 80 + 137 + 4);
    FillAccountList();

    m_pChange->setEnabled(false);
    m_pNew->setEnabled(false);
    m_pDelete->setEnabled(false);
    m_pUp->setEnabled(false);
    m_pDown->setEnabled(false);
    // FillAccountList may already have selected the account named by m_strSelectName; the first
    // row is taken only when it has not.
    if (SelectedRow() < 0 && m_pList->GetItemCount() > 0) {
        m_pList->setFocus();
        SelectListRow(m_pList, 0);
    }
    // The selected row is loaded afresh, so that the buttons follow it.
    m_nAccountId = -1;
    LoadSelectedAccount();

    m_undo.SetExecutor(CDialogUndo::ManagerExecutor({.pManager = m_pManager,
                                                     .pMonths = m_pMonths,
                                                     .pAccounts = m_pAccounts,
                                                     .pProject = m_pProject,
                                                     .pSettings = m_pSettings}));
    // Undo and redo alter the account list behind the dialog, so the rows are rebuilt before the
    // fields are loaded from them.
    m_undo.SetRefresh([this] {
        FillAccountList();
        // The replay may have changed the shown account itself.
        m_nAccountId = -1;
        LoadSelectedAccount();
    });
    return true;
}

int CAccountDlg::DoModal()
{
    OnInitDialog();
    exec();
    // There is nothing to accept or discard on closing, as the actions have already been carried
    // out, so the result is the same however the dialog ends.
    return IDCANCEL;
}

// A stored type that is not in kTypes reads as text 123, the one for Other, so the list has no
// empty cell for it.
QString CAccountDlg::TypeText(int type) const
{
    for (const auto& [text, stored] : kTypes) {
        if (stored == type)
            return m_pLanguage->GetText(text);
    }
    return m_pLanguage->GetText(123);
}

bool CAccountDlg::HasType() const
{
    return m_pType->currentIndex() >= 0;
}

// The handlers refuse to go on without a type, so Other is only a fallback for a call made with
// nothing chosen.
int CAccountDlg::ChosenType() const
{
    return HasType() ? m_pType->currentData().toInt() : CAccount::Other;
}

// The pointer leads into m_pAccounts, so edits made through it change the project's own account.
// Callers have to expect null, which is also the answer when there is no list.
CAccount* CAccountDlg::FindAccount(int id) const
{
    return m_pAccounts ? m_pUtilFuncs->FindAccountById(id, *m_pAccounts) : nullptr;
}

int CAccountDlg::SelectedRow() const
{
    return m_pList->GetSelectedRow();
}

void CAccountDlg::SelectCurrency(const CAccount* pAccount)
{
    // Every account needs a currency of the project: with none to show,
    // the base currency is offered.
    const CCurrencyItem* pCurrency = pAccount ? pAccount->m_pCurrency : nullptr;
    int index = pCurrency ? m_pCurrency->findText(pCurrency->name) : -1;
    // Without a match, an existing choice in the box stays. The base currency, and after it the
    // first entry, are tried only when nothing is chosen; an empty box ends at -1, which keeps New
    // and Change disabled.
    if (index < 0 && m_pCurrency->currentIndex() >= 0)
        return;
    if (index < 0 && m_pProject && m_pProject->m_pBase)
        index = m_pCurrency->findText(m_pProject->m_pBase->name);
    if (index < 0 && m_pCurrency->count() > 0)
        index = 0;
    m_pCurrency->setCurrentIndex(index);
}

// Rewrites the rows in place in the order of m_pAccounts, then hands TrimList the number of
// accounts to cut the list to. Handlers that want another row selected do so after this call,
// since it may select the one named by m_strSelectName.
void CAccountDlg::FillAccountList()
{
    if (!m_pAccounts)
        return;
    int row = 0;
    int selectRow = -1;
    for (const CAccount& account : *m_pAccounts) {
        SetListRow(m_pList, row,
                   {{QString()},
                    {QString::number(account.m_nId)},
                    {account.m_strName},
                    {TypeText(account.m_nType)},
                    {account.m_pCurrency ? account.m_pCurrency->name : QString()}});
        // Only raised, not lowered: with accounts 3 and 7, deleting 7 leaves 7 here and the next
        // new account gets 8, so its id cannot clash with that of a deletion undone later.
        m_nMaxId = std::max(m_nMaxId, account.m_nId);
        if (!m_strSelectName.isEmpty() && account.m_strName == m_strSelectName)
            selectRow = row;
        ++row;
    }
    TrimList(m_pList, row);
    WidenColumns(m_pList);
    if (selectRow >= 0) {
        m_pList->setFocus();
        SelectListRow(m_pList, selectRow);
    }
}

void CAccountDlg::LoadSelectedAccount()
{
    const int row = SelectedRow();
    const int id = row >= 0 ? RowId(m_pList, row, kIdColumn) : 0;
    // The account is already in the fields. Leaving them alone keeps what the user has typed when
    // a refill selects the same row; callers that want the stored values set m_nAccountId to -1
    // first.
    if (id == m_nAccountId && row >= 0)
        return;
    if (row >= 0) {
        if (const CAccount* pAccount = FindAccount(id)) {
            m_nAccountId = id;
            m_pName->setText(pAccount->m_strName);
            m_pNotes->setText(pAccount->m_strDescription);
            m_pNumber->setText(pAccount->m_strNumber);
            m_pBank->setText(pAccount->m_strBankName);
            // Searching by text rather than by stored value lets a type outside kTypes land on the
            // entry for Other, as TypeText gives both the same text.
            m_pType->setCurrentIndex(m_pType->findText(TypeText(pAccount->m_nType)));
            SelectCurrency(pAccount);
        }
    }
    const bool selected = row >= 0;
    m_pDelete->setEnabled(selected);
    m_pUp->setEnabled(selected);
    m_pDown->setEnabled(selected);
    if (!selected) {
        m_nAccountId = -1;
        m_pName->clear();
        m_pNotes->clear();
    }
    UpdateControls();
}

// Runs on every change of name, type or currency. New needs all three, Change needs a selected row
// as well, and a name made of blanks alone counts as missing.
void CAccountDlg::UpdateControls()
{
    const bool blank = m_pUtilFuncs->RemoveBlanks(m_pName->text()).isEmpty();
    m_pNameMark->setVisible(blank);
    m_pTypeMark->setVisible(!HasType());
    const bool complete = !blank && HasType() && m_pCurrency->currentIndex() >= 0;
    m_pNew->setEnabled(complete);
    m_pChange->setEnabled(complete && SelectedRow() >= 0);
}

// Gives the name as it is to be stored and shows it in the box, so that the user sees what was
// cut. The cut comes before the trimming: two leading blanks and 60 letters are cut to 60
// characters and end as 58 letters.
QString CAccountDlg::TakeName()
{
    // Compared with the other names as it will be stored.
    const QString name = StoredText::OneLine(m_pName->text().left(kMaxNameLength)).trimmed();
    if (name != m_pName->text()) {
        // Keeps this correction from running UpdateControls in the middle of an action.
        const QSignalBlocker block(m_pName);
        m_pName->setText(name);
    }
    return name;
}

void CAccountDlg::OnNewAccount()
{
    // Set on the press itself, so an attempt that is refused below counts as a change too.
    m_bChanged = true;
    const QString name = TakeName();
    CCurrencyItem* pCurrency = m_pProject ? m_pProject->FindCurrencyByName(m_pCurrency->currentText()) : nullptr;
    // A new account without a currency could not be shown or converted.
    if (m_pUtilFuncs->RemoveBlanks(name).isEmpty() || !HasType() || !pCurrency || !m_pAccounts)
        return;
    // Names have to be unique, and the check uses the cleaned name, so one that differs from an
    // existing name only by blanks around it is refused as well.
    if (m_pUtilFuncs->FindAccountByName(name, *m_pAccounts)) {
        ShowRefusal(m_pLanguage->GetText(76) + name + m_pLanguage->GetText(77));
        return;
    }
    // One account more over the whole period must keep the project within
    // the bound its file is opened with.
    const QString refusal = m_pProject->AddAccountsRefusal(qint64(m_pAccounts->size()), 1);
    if (!refusal.isEmpty()) {
        ShowRefusal(refusal);
        return;
    }
    CAccount account;
    // The id is used up before the insertion; if that fails, the numbering keeps a gap and no id
    // is given twice.
    account.m_nId = ++m_nMaxId;
    account.m_strName = name;
    account.m_strDescription = m_pNotes->text();
    account.m_strNumber = m_pNumber->text();
    account.m_strBankName = m_pBank->text();
    account.m_pCurrency = pCurrency;
    account.m_strCurrencyCode = pCurrency->codeStr;
    account.m_nType = ChosenType();
    CUndoRecord record;
    if (!RunAction(m_pManager, [&] {
            m_pManager->InsertAccount(account, *m_pAccounts, *m_pProject, record.m_strUndo, record.m_strRedo, true);
        }))
        return;
    AddUndoRecord(record);
    FillAccountList();
    // Selecting the new row loads the account into the fields, so Enter now changes it instead of
    // adding another.
    SelectListRow(m_pList, m_pList->GetItemCount() - 1);
}

void CAccountDlg::OnChangeAccount()
{
    m_bChanged = true;
    if (m_nAccountId == -1 || !m_pAccounts)
        return;
    const QString name = TakeName();
    CCurrencyItem* pCurrency = m_pProject ? m_pProject->FindCurrencyByName(m_pCurrency->currentText()) : nullptr;
    if (m_pUtilFuncs->RemoveBlanks(name).isEmpty() || !HasType() || !pCurrency)
        return;
    const CAccount* pNamed = m_pUtilFuncs->FindAccountByName(name, *m_pAccounts);
    // The account's own name does not count as taken; otherwise changing only the type or the bank
    // would be refused.
    if (pNamed && pNamed->m_nId != m_nAccountId) {
        ShowRefusal(m_pLanguage->GetText(76) + name + m_pLanguage->GetText(77));
        return;
    }
    CAccount* pAccount = FindAccount(m_nAccountId);
    if (!pAccount)
        return;
    // Noted before the list is refilled; a change does not move the account, so the same row is
    // selected again afterwards.
    const int row = SelectedRow();
    CUndoRecord record;
    // Currency and fields go into the same pair of undo strings and so form one undo step.
    // UpdateAccountRow comes last, when the account holds all its new values.
    const bool done = RunAction(m_pManager, [&] {
        m_pManager->SetAccountCurrency(pAccount, pCurrency, m_pCalculator, *m_pMonths, record.m_strUndo,
                                       record.m_strRedo);
        m_pManager->EditAccount(pAccount, name, m_pNotes->text(), m_pBank->text(), m_pNumber->text(), ChosenType(),
                                record.m_strUndo, record.m_strRedo);
        m_pManager->UpdateAccountRow(pAccount);
    });
    // What went through before a failure is recorded all the same, so that
    // it can be undone.
    AddUndoRecord(record);
    FillAccountList();
    if (done)
        SelectListRow(m_pList, row);
}

void CAccountDlg::OnDeleteAccount()
{
    m_bChanged = true;
    if (m_nAccountId == -1 || !m_pAccounts)
        return;
    const int row = SelectedRow();
    CUndoRecord record;
    bool deleted = false;
    RunAction(m_pManager, [&] {
        if (CAccount* pAccount = FindAccount(m_nAccountId)) {
            // Any transaction that names the account keeps it, counted by
            // the balance engine or not: a row pointing at a gone account
            // would be lost on the next load.
            if (pAccount->m_dTransactionCount != 0 || (m_pMonths && CManager::AccountIsUsed(pAccount, *m_pMonths))) {
                ShowRefusal(m_pLanguage->GetText(78) + pAccount->m_strName + m_pLanguage->GetText(79));
            } else {
                m_pManager->DeleteAccount(m_nAccountId, *m_pAccounts, record.m_strUndo, record.m_strRedo);
                deleted = true;
            }
        }
        // Runs after the deletion so that the order is taken from the accounts that remain.
        m_pManager->SetAccountOrder(*m_pAccounts);
    });
    FillAccountList();
    // Keeps the selection near the gap. Deleting row 4 of five gives min(4, 3) = 3, the new last
    // row; deleting row 1 stays at 1, where the following account has moved up.
    if (deleted && row >= 0)
        SelectListRow(m_pList, std::min(row, m_pList->GetItemCount() - 1));
    m_pList->setFocus();
    AddUndoRecord(record);
    // Forces a fresh load, so that fields and buttons follow the row now selected, or are cleared
    // when no account is left.
    m_nAccountId = -1;
    LoadSelectedAccount();
}

// Moves the account one place in m_pAccounts itself and then has the manager take over the new
// order. No undo record is made for a move.
void CAccountDlg::MoveSelected(bool bUp)
{
    const int row = SelectedRow();
    const int id = RowId(m_pList, row, kIdColumn);
    if (!m_pAccounts || row < 0)
        return;
    auto it = std::find_if(m_pAccounts->begin(), m_pAccounts->end(), [id](const CAccount& a) { return a.m_nId == id; });
    if (it != m_pAccounts->end()) {
        // splice relinks the list nodes without copying, so pointers to accounts stay valid. Down
        // works by pulling the next account in front: moving B down in A, B, C puts C before B and
        // gives A, C, B.
        if (bUp && it != m_pAccounts->begin())
            m_pAccounts->splice(std::prev(it), *m_pAccounts, it);
        else if (!bUp && std::next(it) != m_pAccounts->end())
            m_pAccounts->splice(it, *m_pAccounts, std::next(it));
    }
    RunAction(m_pManager, [this] { m_pManager->SetAccountOrder(*m_pAccounts); });
    FillAccountList();
    // The selection travels with the account, and the bounds hold it at the first or last row when
    // there was no place left to move to.
    SelectListRow(m_pList, bUp ? std::max(row - 1, 0) : std::min(row + 1, m_pList->GetItemCount() - 1));
}

// With no account loaded, as in an empty list, Enter adds one; otherwise it changes the loaded
// one. Both handlers repeat the checks on the fields, since Enter does not depend on the buttons
// being enabled.
void CAccountDlg::OnEnter()
{
    if (m_nAccountId == -1)
        OnNewAccount();
    else
        OnChangeAccount();
}
