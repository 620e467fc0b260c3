/*
 * Lets a person describe one transaction and keeps the sheet's OK button in step with what is
 * still missing. OnInitDialog fills the boxes from the owner's references; after that, handlers
 * read the controls into the members, change the members, write them back and update the marks.
 * Because WriteControls puts all of the exchanged members back, ReadControls has to run first or
 * newer input is overwritten. m_bWriting mutes the change handlers while code itself alters the
 * controls. CollectValues comes last and derives the ids, type and time the owner reads.
 */
#include "dialogs/transactions/CPageCNTGeneral.h"

#include "controls/CChoiceSearch.h"
#include "controls/CChoiceWidth.h"
#include "controls/CCvCalculatorCtrl.h"
#include "controls/CCvPlainTextEdit.h"
#include "controls/CRequiredMark.h"
#include "core/CLanguage.h"
#include "core/CLanguageResources.h"
#include "core/CNumberText.h"
#include "core/CSettings.h"
#include "core/CUtilFuncs.h"
#include "dialogs/transactions/CCVPropertySheet.h"
#include "dialogs/transactions/TransactionDialogParts.h"
#include "document/CDialogChoices.h"
#include "document/CDialogFactory.h"
#include "document/CDialogUndo.h"
#include "document/CNewTransactionRules.h"
#include "model/CManager.h"
#include "platform/CRegistryStore.h"
#include "platform/CTime.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <functional>

namespace {

// Text ids for CLanguage::GetText: the name a transfer can take, and the caption of the OK button.
constexpr int kTransferText = 61;
constexpr int kOkText = 179;
constexpr int kNameLimit = 60;
constexpr int kAmountLimit = 20;
// The origin account last used, kept for the next opening.
const QString kLastOriginValue = QStringLiteral("1000");
// The transaction type of each type index (Expense, Income, Transfer).
constexpr int kTypeOfIndex[3] = {1, 0, 2};
// Choice lists show this many characters at least, whatever their entries.
constexpr int kChoiceChars = 24;

// The name box of a project with very many names: its sorted entries are
// made when the person first opens the list or steps through it, not when
// the page opens.
class CNameBox : public QComboBox
{
public:
    using QComboBox::QComboBox;
    void SetFiller(std::function<QStringList()> filler) { m_filler = std::move(filler); }
    // Runs the filler at most once and leaves the box showing the text it showed before. Without a
    // filler, or after the first fill, it does nothing.
    void EnsureFilled()
    {
        if (!m_filler)
            return;
        const auto filler = std::move(m_filler);
        // A moved-from std::function has an unspecified state, so it is emptied explicitly; the
        // check above relies on that.
        m_filler = nullptr;
        // Filling changes the current entry and the text for a moment; unblocked, those signals
        // would run the page's OnInputChange.
        const QSignalBlocker blocker(this);
        // Saved because adding entries to an empty box makes the first one current and puts its
        // text in the edit.
        const QString typed = currentText();
        addItems(filler());
        // The entry of the name typed is the current one, so stepping down
        // goes on from there.
        setCurrentIndex(findText(typed, Qt::MatchExactly | Qt::MatchCaseSensitive));
        // A name the list lacks gives index -1, which empties the edit, so the typed text is put
        // back.
        setEditText(typed);
    }
    void showPopup() override
    {
        EnsureFilled();
        QComboBox::showPopup();
    }

protected:
    void keyPressEvent(QKeyEvent* pEvent) override
    {
        // Only keys that step through the list need its entries; filling it
        // sets the text anew, which would drop the selection that lets the
        // first letter typed replace the offered name.
        switch (pEvent->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_F4:
            EnsureFilled();
            break;
        default:
            break;
        }
        QComboBox::keyPressEvent(pEvent);
    }
    void wheelEvent(QWheelEvent* pEvent) override
    {
        // The wheel steps through the entries like the arrow keys, so they have to exist first.
        EnsureFilled();
        QComboBox::wheelEvent(pEvent);
    }

private:
    // Empty when no filler was set or when it has already been used.
    std::function<QStringList()> m_filler;
};

// Makes a box named after its control id. An editable one is a CNameBox, and the cast in
// OnInitDialog depends on that.
QComboBox* MakeChoiceBox(int nId, bool bEditable, QWidget* pParent)
{
    auto* pBox = bEditable ? new CNameBox(pParent) : new QComboBox(pParent);
    pBox->setObjectName(QString::number(nId));
    pBox->setEditable(bEditable);
    // The size hint follows the fixed number of characters, not the longest entry; widening for
    // long names is left to FitBoxes.
    pBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    pBox->setMinimumContentsLength(kChoiceChars);
    if (bEditable) {
        // What is typed stays as typed: no completion, nothing added.
        pBox->setCompleter(nullptr);
        pBox->setInsertPolicy(QComboBox::NoInsert);
    }
    return pBox;
}

// The settings the page reads amounts with; defaults when none are set.
const CSettings& SettingsOr(const CSettings* pSettings)
{
    // Static, so the reference returned outlives the call.
    static const CSettings defaults;
    return pSettings ? *pSettings : defaults;
}

// Selects the first entry with exactly this text. A text the box does not list leaves the
// selection as it was, so the member and the box can differ until the next ReadControls.
void SelectText(QComboBox* pBox, const QString& text)
{
    const int index = pBox->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        pBox->setCurrentIndex(index);
}

} // namespace

CPageCNTGeneral::CPageCNTGeneral(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent)
    : QWidget(pParent), m_pLanguage(pLanguage), m_pUtilFuncs(pUtilFuncs)
{
    setObjectName(QString::number(kDialogId));
    // The layout and the connections use the widgets made here, so this order is fixed. The boxes
    // stay without entries until OnInitDialog, since the owner sets the references after
    // construction.
    BuildControls();
    BuildLayout();
    ConnectControls();
}

CPageCNTGeneral::~CPageCNTGeneral() = default;

QString CPageCNTGeneral::Label(int nControlId) const
{
    return g_resources.GetDialogText(kDialogId, nControlId);
}

void CPageCNTGeneral::BuildControls()
{
    m_pName = MakeChoiceBox(IdName, true, this);
    m_pName->lineEdit()->setMaxLength(kNameLimit);
    // Mouse presses in an editable box go to its inner line edit, so the filter sits there and not
    // on the box.
    m_pName->lineEdit()->installEventFilter(this);
    m_pTypeGroup = new QButtonGroup(this);
    const int typeIds[3] = {IdExpense, IdIncome, IdTransfer};
    for (int i = 0; i < 3; ++i) {
        m_typeButtons[size_t(i)] = new QRadioButton(Label(typeIds[i]), this);
        m_typeButtons[size_t(i)]->setObjectName(QString::number(typeIds[i]));
        // The button's id in the group is the type index: ReadControls gets it from checkedId, and
        // the idClicked handler chooses by it.
        m_pTypeGroup->addButton(m_typeButtons[size_t(i)], i);
    }
    m_pCategory = MakeChoiceBox(IdCategory, false, this);
    CChoiceSearch::Install(m_pCategory);
    m_pChooseCategory = new QPushButton(Label(IdChooseCategory), this);
    m_pChooseCategory->setObjectName(QString::number(IdChooseCategory));
    m_pAmount = new QLineEdit(this);
    m_pAmount->setObjectName(QString::number(IdAmount));
    m_pCalculate = new QPushButton(Label(IdCalculate), this);
    m_pCalculate->setObjectName(QString::number(IdCalculate));
    m_pOrigin = MakeChoiceBox(IdOrigin, false, this);
    m_pTargetLabel = new QLabel(Label(IdTargetLabel), this);
    m_pTargetLabel->setObjectName(QString::number(IdTargetLabel));
    m_pTarget = MakeChoiceBox(IdTarget, false, this);
    // The target account belongs to transfers; OnTransfer enables it and OnTypeChange disables it
    // again.
    m_pTargetLabel->setEnabled(false);
    m_pTarget->setEnabled(false);
    m_pDefaultTime = new QRadioButton(Label(IdDefaultTime), this);
    m_pDefaultTime->setObjectName(QString::number(IdDefaultTime));
    // The second time button has no caption: the picker beside it says it.
    m_pCustomTime = new QRadioButton(this);
    m_pCustomTime->setObjectName(QString::number(IdCustomTime));
    m_pCustomTime->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A group of its own, apart from the type buttons: all five share the page as parent, and
    // choosing a time must not clear the type.
    auto* pTimeGroup = new QButtonGroup(this);
    pTimeGroup->addButton(m_pDefaultTime, 0);
    pTimeGroup->addButton(m_pCustomTime, 1);
    m_pTime = new QTimeEdit(this);
    m_pTime->setObjectName(QString::number(IdTime));
    m_pTime->setEnabled(false);
    m_pNotes = new CCvPlainTextEdit(this);
    m_pNotes->setObjectName(QString::number(IdNotes));
    m_pNotes->setTabChangesFocus(true);
    // Four text lines plus 12 pixels: a line spacing of 16 gives a height of 76.
    m_pNotes->setFixedHeight(m_pNotes->fontMetrics().lineSpacing() * 4 + 12);
    m_pApproved = new QCheckBox(Label(IdApproved), this);
    m_pApproved->setObjectName(QString::number(IdApproved));
    // The reminder box is part of the page but never shown: every new
    // transaction is made with its reminder flag clear.
    m_pRemind = new QCheckBox(Label(IdRemind), this);
    m_pRemind->setObjectName(QString::number(IdRemind));
    m_pRemind->hide();
    m_pMarkAmount = new CRequiredMark(IdMarkAmount, this);
    m_pMarkName = new CRequiredMark(IdMarkName, this);
    m_pMarkCategory = new CRequiredMark(IdMarkCategory, this);
    m_pMarkTarget = new CRequiredMark(IdMarkTarget, this);
    m_pMarkOrigin = new CRequiredMark(IdMarkOrigin, this);
}

// Lays the controls out in four columns: caption, field, button and required mark. Fields without
// a button span the second and third columns, and row is advanced by the last item placed in a
// row.
void CPageCNTGeneral::BuildLayout()
{
    const auto label = [this](int nId) {
        auto* pLabel = new QLabel(Label(nId), this);
        pLabel->setObjectName(QString::number(nId));
        return pLabel;
    };
    auto* pGrid = new QGridLayout;
    pGrid->setColumnStretch(1, 1);
    int row = 0;
    pGrid->addWidget(label(IdNameLabel), row, 0);
    pGrid->addWidget(m_pName, row, 1, 1, 2);
    pGrid->addWidget(m_pMarkName, row++, 3);

    auto* pTypes = new QHBoxLayout;
    for (QRadioButton* pButton : m_typeButtons)
        pTypes->addWidget(pButton);
    pTypes->addStretch(1);
    pGrid->addLayout(pTypes, row++, 1, 1, 2);

    pGrid->addWidget(label(IdCategoryLabel), row, 0);
    pGrid->addWidget(m_pCategory, row, 1);
    pGrid->addWidget(m_pChooseCategory, row, 2);
    pGrid->addWidget(m_pMarkCategory, row++, 3);

    pGrid->addWidget(label(IdAmountLabel), row, 0);
    pGrid->addWidget(m_pAmount, row, 1);
    pGrid->addWidget(m_pCalculate, row, 2);
    pGrid->addWidget(m_pMarkAmount, row++, 3);

    pGrid->addWidget(label(IdOriginLabel), row, 0);
    pGrid->addWidget(m_pOrigin, row, 1, 1, 2);
    pGrid->addWidget(m_pMarkOrigin, row++, 3);

    pGrid->addWidget(m_pTargetLabel, row, 0);
    pGrid->addWidget(m_pTarget, row, 1, 1, 2);
    pGrid->addWidget(m_pMarkTarget, row++, 3);

    auto* pTime = new QHBoxLayout;
    pTime->addWidget(m_pDefaultTime);
    pTime->addSpacing(12);
    pTime->addWidget(m_pCustomTime);
    pTime->addWidget(m_pTime);
    pTime->addStretch(1);
    pGrid->addWidget(label(IdTimeLabel), row, 0);
    pGrid->addLayout(pTime, row++, 1, 1, 2);

    pGrid->addWidget(label(IdNotesLabel), row, 0, Qt::AlignTop);
    pGrid->addWidget(m_pNotes, row++, 1, 1, 2);

    auto* pFlags = new QHBoxLayout;
    pFlags->addWidget(m_pApproved);
    pFlags->addWidget(m_pRemind);
    pFlags->addStretch(1);
    pGrid->addLayout(pFlags, row++, 1, 1, 2);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pGrid);
    pLayout->addStretch(1);
    pLayout->addLayout(CRequiredMark::MakeLegend(IdMarkLegend, IdLegendText, Label(IdLegendText), this));
}

void CPageCNTGeneral::ConnectControls()
{
    // idClicked and clicked answer the person's clicks, not setChecked, so WriteControls can check
    // a button without starting these handlers.
    connect(m_pTypeGroup, &QButtonGroup::idClicked, this, [this](int index) {
        if (index == 0)
            OnExpense();
        else if (index == 1)
            OnIncome();
        else
            OnTransfer();
    });
    connect(m_pDefaultTime, &QRadioButton::clicked, this, &CPageCNTGeneral::OnDefaultTime);
    connect(m_pCustomTime, &QRadioButton::clicked, this, &CPageCNTGeneral::OnCustomTime);
    connect(m_pCalculate, &QPushButton::clicked, this, &CPageCNTGeneral::OnCalculate);
    connect(m_pChooseCategory, &QPushButton::clicked, this, &CPageCNTGeneral::OnChooseCategory);
    // currentIndexChanged, editTextChanged and textChanged also fire when code changes a control,
    // so the handlers from here on return early while m_bWriting is set.
    connect(m_pOrigin, &QComboBox::currentIndexChanged, this, &CPageCNTGeneral::OnOriginAccountChange);
    connect(m_pTarget, &QComboBox::currentIndexChanged, this, &CPageCNTGeneral::OnTargetAccountChange);
    // Typing changes the text and picking changes the index; both are connected so that either one
    // updates the marks.
    connect(m_pName, &QComboBox::editTextChanged, this, &CPageCNTGeneral::OnInputChange);
    connect(m_pName, &QComboBox::currentIndexChanged, this, &CPageCNTGeneral::OnInputChange);
    connect(m_pCategory, &QComboBox::currentIndexChanged, this, &CPageCNTGeneral::OnInputChange);
    connect(m_pAmount, &QLineEdit::textChanged, this, &CPageCNTGeneral::OnInputChange);
}

bool CPageCNTGeneral::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    QLineEdit* pEdit = m_pName ? m_pName->lineEdit() : nullptr;
    if (pEdit && pWatched == pEdit && pEvent->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(pEvent)->button() == Qt::LeftButton) {
        // A click into the box takes its whole name, so that typing replaces
        // the name offered rather than adding to it: when the box comes into
        // focus, and while it still shows the offered name not yet selected.
        // A second click places the cursor as usual.
        const QString text = pEdit->text();
        // True while the box still shows the name put there at opening. With focus already in the
        // box, a click then selects the whole name unless it is all selected; once it is, or once
        // another name stands there, the click just places the cursor.
        const bool offered = !m_strInitialName.isEmpty() && text == m_strInitialName;
        if (!text.isEmpty() && (!pEdit->hasFocus() || (offered && pEdit->selectedText() != text))) {
            // The press itself places the cursor; the selection comes after it.
            QTimer::singleShot(0, pEdit, [pEdit] { pEdit->selectAll(); });
        }
    }
    // The base class does not consume the press, so the edit still handles it, and the deferred
    // selection follows.
    return QWidget::eventFilter(pWatched, pEvent);
}

// ------------------------------------------------------------ exchange

void CPageCNTGeneral::ReadControls()
{
    m_strName = m_pName->currentText();
    // checkedId is -1 when no button is checked; that reads as 0, Expense.
    m_nTypeIndex = std::max(0, m_pTypeGroup->checkedId());
    m_strCategory = m_pCategory->currentText();
    m_strAmount = m_pAmount->text();
    m_strAccount = m_pOrigin->currentText();
    m_strTargetAccount = m_pTarget->currentText();
    m_nTimeChoice = m_pCustomTime->isChecked() ? 1 : 0;
    m_time = m_pTime->time();
    m_strNotes = m_pNotes->toPlainText();
    m_bApproved = m_pApproved->isChecked();
    m_bRemind = m_pRemind->isChecked();
}

void CPageCNTGeneral::WriteControls()
{
    // The old value is restored at the end instead of false, because FillCategoryList and
    // OnInitDialog call this while they are writing themselves and must stay muted afterwards.
    const bool wasWriting = m_bWriting;
    m_bWriting = true;
    // Written only when different: setting the same text again would still move the cursor and
    // drop the selection while the person types. The amount and the notes are handled alike.
    if (m_pName->currentText() != m_strName)
        m_pName->setEditText(m_strName);
    // The clamp keeps an index outside 0 to 2 from reaching past the three buttons.
    m_typeButtons[size_t(std::clamp(m_nTypeIndex, 0, 2))]->setChecked(true);
    SelectText(m_pCategory, m_strCategory);
    if (m_pAmount->text() != m_strAmount)
        m_pAmount->setText(m_strAmount);
    SelectText(m_pOrigin, m_strAccount);
    SelectText(m_pTarget, m_strTargetAccount);
    (m_nTimeChoice == 1 ? m_pCustomTime : m_pDefaultTime)->setChecked(true);
    m_pTime->setTime(m_time);
    if (m_pNotes->toPlainText() != m_strNotes)
        m_pNotes->setPlainText(m_strNotes);
    m_pApproved->setChecked(m_bApproved);
    m_pRemind->setChecked(m_bRemind);
    m_bWriting = wasWriting;
}

// ------------------------------------------------------------- opening

void CPageCNTGeneral::OnInitDialog()
{
    // Set for the whole opening: the first entry added to a box already fires currentIndexChanged,
    // and a handler would then read half-filled controls over the members.
    m_bWriting = true;
    QString firstName;
    if (m_pMonths && m_pShopingList) {
        // The data manager keeps the first name of the document's lines:
        // opening the sheet does not walk them.
        firstName = m_pManager && m_pManager->KeepsNamesOf(*m_pMonths)
                        ? NewTransactionRules::FirstTransactionName(m_pManager->FirstTransactionName(*m_pMonths),
                                                                    *m_pShopingList)
                        : NewTransactionRules::FirstTransactionName(*m_pMonths, *m_pShopingList);
        // The filler keeps the two list pointers and runs when the list is first opened or stepped
        // through, so both lists must live as long as the page.
        static_cast<CNameBox*>(m_pName)->SetFiller([pMonths = m_pMonths, pShoping = m_pShopingList] {
            return NewTransactionRules::TransactionNames(*pMonths, *pShoping);
        });
    }
    FillCategoryList(false);
    FillAccountBoxes();
    // FillCategoryList has fitted the boxes once already, but the account boxes had no entries
    // then.
    FitBoxes();

    // The picker starts at the current time, although the default time stays chosen until the
    // person picks the other button.
    const CTime now = CTime::GetCurrentTime();
    m_time = QTime(now.GetHour(), now.GetMinute(), now.GetSecond());
    m_pTime->setDisplayFormat(PickerTimeFormat(m_pSettings));

    // window() is the sheet once the page has been added to one; for a page standing alone the
    // cast gives null and the caption is left out.
    if (auto* pSheet = qobject_cast<CCVPropertySheet*>(window()))
        pSheet->GetOkButton()->setText(m_pLanguage->GetText(kOkText));
    // The offered name is kept a second time so that eventFilter and OnTransfer can tell it from a
    // name the person typed.
    if (!firstName.isEmpty()) {
        m_strName = firstName;
        m_strInitialName = m_strName;
    }
    m_pAmount->setMaxLength(kAmountLimit);
    WriteControls();
    m_bWriting = false;
    // The handlers were muted during the fill, so the marks and the OK button get their first
    // state here.
    UpdateRequiredMarks();
}

// Fills both account boxes and chooses their first values in the members alone; the WriteControls
// in OnInitDialog makes the selection. It relies on its caller having set m_bWriting.
void CPageCNTGeneral::FillAccountBoxes()
{
    if (!m_pAccounts)
        return;
    const QStringList texts = DialogChoices::AccountTexts(*m_pAccounts, m_bMultiCurrency);
    // CollectValues stores the account's id here as text. An empty value becomes -1, meaning no
    // preference.
    const QString remembered = m_pUtilFuncs->RegReadString(true, CRegistryStore::ProductKey(), kLastOriginValue);
    const int preferredId = remembered.isEmpty() ? -1 : CNumberText::ToInt(QStringView(remembered));
    m_pOrigin->addItems(texts);
    m_pTarget->addItems(texts);

    // The remembered account when the box lists it, else the first listed.
    QString origin = texts.value(0);
    // Counts shown accounts only, as the texts are taken to hold one entry for each of those in
    // the same order. With the first account shown, the second hidden and the third shown, the
    // third is entry 1.
    int shown = 0;
    for (const CAccount& account : *m_pAccounts) {
        if (!account.m_bShown)
            continue;
        if (account.m_nId == preferredId)
            origin = texts.value(shown);
        ++shown;
    }
    m_strAccount = origin;
    // value(0) gives an empty text when no account is listed, where indexing would fail.
    m_strTargetAccount = texts.value(0);
}

// Rebuilds the list for m_nCategoryKind and selects the pending pick or the first entry. It ends
// in WriteControls, so callers need ReadControls beforehand, both for input not yet in the members
// and for a current m_nTypeIndex.
void CPageCNTGeneral::FillCategoryList(bool bDash)
{
    const bool wasWriting = m_bWriting;
    m_bWriting = true;
    m_pCategory->clear();
    // Entry 0 stands for no category and is present even without a category list, so the selection
    // below has something to fall back on.
    m_pCategory->addItem(bDash ? QStringLiteral("-") : QString());
    if (m_pCategories) {
        for (const DialogChoices::CCategoryChoice& choice :
             DialogChoices::CategoryChoices(*m_pCategories, m_nCategoryKind)) {
            if (choice.nId < 0)
                continue;
            // A category the project hides is not offered, nor its
            // subcategories.
            const CCategory* pCategory = m_pUtilFuncs->FindCategoryById(choice.nId, *m_pCategories);
            // For a subcategory the parent's flag decides and its own is not looked at; a top
            // category is judged by its own flag. An id that is not found hides nothing.
            const CCategory* pTop = pCategory && pCategory->m_pParent ? pCategory->m_pParent : pCategory;
            if (pTop && !pTop->m_bShown)
                continue;
            m_pCategory->addItem(choice.strText);
        }
    }
    // A pick counts only when its kind equals the type index. With Income (1), a pending kind of 1
    // and the text at entry 3, the result is 3; with Expense (0) it is -1, which selects entry 0
    // below.
    const int pending = m_strPendingCategory.isEmpty() || m_nPendingKind != m_nTypeIndex
                            ? -1
                            : m_pCategory->findText(m_strPendingCategory, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // One refill uses the pick up, whether or not it was selected.
    m_strPendingCategory.clear();
    m_pCategory->setCurrentIndex(std::max(0, pending));
    // Taken from the box before WriteControls, which would otherwise select the earlier category
    // again if the new list has it.
    m_strCategory = m_pCategory->currentText();
    WriteControls();
    FitBoxes();
    m_bWriting = wasWriting;
}

void CPageCNTGeneral::FitBoxes()
{
    // A long category or account name widens its box, as far as the screen
    // has room for the sheet; beyond that it shows whole in the box's list
    // and tooltip.
    CChoiceWidth::FitToScreen(this, {m_pCategory, m_pOrigin, m_pTarget});
}

// Gives -1 when there is no account list.
int CPageCNTGeneral::FindAccountId(const QString& text) const
{
    return m_pAccounts ? NewTransactionRules::FindAccountId(text, *m_pAccounts) : -1;
}

// Judges what the controls hold at this moment, so a changed member must be written to its control
// first or the read below discards it. OK is enabled only when none of the five marks shows.
void CPageCNTGeneral::UpdateRequiredMarks()
{
    ReadControls();
    NewTransactionRules::CPageInput input;
    input.nTypeIndex = m_nTypeIndex;
    input.strName = m_strName;
    input.strCategory = m_strCategory;
    input.strAmount = m_strAmount;
    input.strOrigin = m_strAccount;
    input.strTarget = m_strTargetAccount;
    const NewTransactionRules::CRequiredMarks marks =
        NewTransactionRules::RequiredMarks(input, SettingsOr(m_pSettings));
    m_pMarkTarget->setVisible(marks.bTarget);
    m_pMarkAmount->setVisible(marks.bAmount);
    m_pMarkName->setVisible(marks.bName);
    m_pMarkOrigin->setVisible(marks.bOrigin);
    m_pMarkCategory->setVisible(marks.bCategory);
    EnableOk(!marks.AnyShown());
}

void CPageCNTGeneral::EnableOk(bool bEnable)
{
    if (auto* pSheet = qobject_cast<CCVPropertySheet*>(window()))
        pSheet->GetOkButton()->setEnabled(bEnable);
}

// ------------------------------------------------------------ handlers

void CPageCNTGeneral::OnTypeChange(int nKind)
{
    // Brings the clicked type into m_nTypeIndex. Without it, FillCategoryList would write the old
    // index back and check the previous button again.
    ReadControls();
    m_pTargetLabel->setEnabled(false);
    m_pTarget->setEnabled(false);
    m_nCategoryKind = nKind;
    FillCategoryList(false);
    UpdateRequiredMarks();
}

void CPageCNTGeneral::OnExpense()
{
    // The category kinds are numbered unlike the type indexes: Expense is kind 1 but index 0,
    // Income is kind 0 but index 1.
    OnTypeChange(1);
}

void CPageCNTGeneral::OnIncome()
{
    OnTypeChange(0);
}

void CPageCNTGeneral::OnTransfer()
{
    ReadControls();
    m_pTargetLabel->setEnabled(true);
    m_pTarget->setEnabled(true);
    const QString transfer = m_pLanguage->GetText(kTransferText);
    // The rule weighs the present name against the transfer word and the name offered at opening,
    // and decides whether the word replaces it.
    if (NewTransactionRules::TakesTransferName(m_strName, transfer, m_strInitialName))
        m_strName = transfer;
    // Must precede the marks, whose ReadControls would otherwise put the old name back into
    // m_strName.
    WriteControls();
    UpdateRequiredMarks();
    // Kind 2 lists categories of every kind, and the first entry becomes a dash.
    m_nCategoryKind = 2;
    FillCategoryList(true);
}

void CPageCNTGeneral::OnDefaultTime()
{
    // The picker keeps its time while disabled; CollectValues ignores it as long as the default
    // time is chosen.
    m_pTime->setEnabled(false);
}

void CPageCNTGeneral::OnCustomTime()
{
    m_pTime->setEnabled(true);
}

void CPageCNTGeneral::OnCalculate()
{
    ReadControls();
    const CSettings& settings = SettingsOr(m_pSettings);
    // An amount that cannot be read starts the calculator at 0.
    const double value = DialogChoices::ReadAmount(m_strAmount, settings).value_or(0.0);
    CCvCalculatorCtrl calculator(this);
    calculator.SetValue(value);
    calculator.SetEntry(value, -1);
    // The calculator always ends with Cancel; its result register is the
    // answer.
    if (calculator.DoModal() == IDCANCEL)
        m_strAmount = m_pUtilFuncs->FormatNumber(calculator.m_dValue, settings.decimals);
    // The handlers are muted while the new amount is written, so the marks are updated separately
    // below.
    WriteControls();
    UpdateRequiredMarks();
}

void CPageCNTGeneral::OnChooseCategory()
{
    // The refill after the dialog writes the members back, so what has been typed so far is saved
    // first. A pick left from an earlier visit is dropped so that the refill cannot select it.
    ReadControls();
    m_strPendingCategory.clear();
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
    request.strSelectName = m_strCategory;
    const CCategoriesResult result = CDialogFactory::Current().RunCategories(request);

    // Refilled whatever the dialog's answer, since it works on the project's own category list and
    // may have changed it.
    FillCategoryList(false);
    if (result.nModalResult == IDCANCEL) {
        CDialogUndo::HandOver(result.undoRecords, [this](const CUndoRecord& record) {
            // Records without commands are left out; the others go to the front of the page's
            // list.
            if (record.HasCommands())
                m_undoList.push_front(record);
        });
        // The pick waits for the category list of its own kind: it is
        // selected now when this list shows it, else by the next refill of
        // its kind.
        m_strPendingCategory = result.strChosen;
        const int id = m_pCategories ? NewTransactionRules::CategoryIdFromText(result.strChosen, *m_pCategories) : -1;
        const CCategory* pChosen = m_pCategories ? m_pUtilFuncs->FindCategoryById(id, *m_pCategories) : nullptr;
        // The chosen category's own type is preferred; the type the dialog reports serves when the
        // text leads to no category.
        const int type = pChosen ? pChosen->GetType() : result.nType;
        // Translates to the type index used by FillCategoryList: Expense gives 0, any other type
        // 1.
        m_nPendingKind = type == CCategory::Expense ? 0 : 1;
        SelectText(m_pCategory, m_strPendingCategory);
        // Read back from the box because a pick this list does not show leaves the selection
        // unchanged.
        m_strCategory = m_pCategory->currentText();
        WriteControls();
    }
    // Set but not cleared here, so a later visit without changes does not hide an earlier one that
    // made some.
    if (result.bChanged)
        m_bCategoriesChanged = true;
    UpdateRequiredMarks();
}

void CPageCNTGeneral::OnOriginAccountChange()
{
    if (m_bWriting)
        return;
    ReadControls();
    // Only a transfer may take its name from an account change, and the rule then decides by the
    // name now in the box.
    if (m_nTypeIndex == 2 &&
        NewTransactionRules::TakesTransferNameOnAccountChange(m_strName, m_pLanguage->GetText(kTransferText)))
        m_strName = m_pLanguage->GetText(kTransferText);
    WriteControls();
    UpdateRequiredMarks();
}

void CPageCNTGeneral::OnTargetAccountChange()
{
    // Both account boxes follow the same naming rule and need the same update of the marks.
    OnOriginAccountChange();
}

void CPageCNTGeneral::OnInputChange()
{
    if (m_bWriting)
        return;
    ReadControls();
    UpdateRequiredMarks();
}

// ---------------------------------------------------------- collecting

void CPageCNTGeneral::CollectValues(bool bRemember)
{
    // Reads and derives without changing a control, so it can run for an OK attempt and again
    // after the sheet has ended.
    ReadControls();
    // Stays -1 when the text matches no account; stored like that, it reads as no preference at
    // the next opening.
    const int originId = FindAccountId(m_strAccount);
    if (bRemember)
        m_pUtilFuncs->RegWriteString(true, CRegistryStore::ProductKey(), kLastOriginValue, QString::number(originId));
    m_nCategoryId = m_pCategories ? NewTransactionRules::CategoryIdFromText(m_strCategory, *m_pCategories) : -1;
    // With the picker chosen, 14:30:05 gives 14, 30 and 5; with the default time the result is
    // 9:00:00 whatever the picker shows.
    if (m_nTimeChoice == 1) {
        m_nHour = m_time.hour();
        m_nMinute = m_time.minute();
        m_nSecond = m_time.second();
    } else {
        m_nHour = 9;
        m_nMinute = 0;
        m_nSecond = 0;
    }
    // Index 0 (Expense) becomes type 1, index 1 (Income) type 0, and index 2 (Transfer) stays 2;
    // the clamp keeps the lookup inside the table.
    m_nType = kTypeOfIndex[std::clamp(m_nTypeIndex, 0, 2)];
}
