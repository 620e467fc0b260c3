/*
 * Shows the budget overruns held by the project calculator as rows, explains the marked one, and
 * lets the user edit or acknowledge it. Each row carries its transaction id as text; Edit and
 * Ignore read that id back from the marked row and look the overrun up again, so the page keeps no
 * overrun pointer between events. After an edit, undo or redo the calculator runs again, the list
 * is refilled and the description follows the row then marked. The owner's references and shared
 * undo lists have to be in place before the first show, because the page is filled at that point.
 */
#include "dialogs/transactions/CDlgVerifyBudget.h"

#include "controls/CCvListCtrl.h"
#include "controls/CDialogAccelerators.h"
#include "core/CLanguage.h"
#include "core/CLanguageResources.h"
#include "core/CSettings.h"
#include "core/CUtilFuncs.h"
#include "core/EngineTexts.h"
#include "dialogs/DialogParts.h"
#include "dialogs/project/ProjectDialogTools.h"
#include "dialogs/transactions/CVerificationSheet.h"
#include "document/CDialogFactory.h"
#include "document/COverrunRows.h"
#include "model/CManager.h"
#include "model/CProjectCalculator.h"
#include "model/SQLite3Exception.h"
#include "platform/CMessageBox.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>
#include <utility>

namespace {

// Both captions belong to the one Ignore button: the first shows for a current overrun, the second
// for an acknowledged one.
constexpr int kIgnoreText = 299;
constexpr int kDontIgnoreText = 300;
// The description holds two sentences, each of which may wrap once.
constexpr int kDescriptionLines = 4;

QString BudgetCheckLabel(int nControl)
{
    return g_resources.GetDialogText(CDlgVerifyBudget::kDialogId, nControl);
}

// Compares addresses, not contents, so it is true only for a pointer into this very list; a copy
// of an overrun would not be found.
bool Holds(const CBudgetErrorList& list, const CBudgetError* pOverrun)
{
    return std::any_of(list.begin(), list.end(), [pOverrun](const CBudgetError& e) { return &e == pOverrun; });
}

} // namespace

// The undo helper exists from the start, so the methods that dereference it work even when
// SetSharedLists was not called.
CDlgVerifyBudget::CDlgVerifyBudget(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent)
    : QWidget(pParent), m_pLanguage(pLanguage), m_pUtilFuncs(pUtilFuncs), m_pUndo(std::make_unique<CDialogUndo>())
{
    setObjectName(QString::number(kDialogId));
    setWindowTitle(BudgetCheckLabel(0));
    BuildLayout();
    m_pAccelerators = new CDialogAccelerators(this, kDialogId, [this](int nCommand) { return OnCommand(nCommand); });
}

// QWidget's destructor deletes the child widgets after this class's members are gone. Their
// connections are cut here because a signal sent during that teardown, such as a change of the
// list's current item, would run a handler on destroyed members.
CDlgVerifyBudget::~CDlgVerifyBudget()
{
    delete m_pAccelerators;
    for (QObject* pChild : findChildren<QObject*>())
        QObject::disconnect(pChild, nullptr, this, nullptr);
}

void CDlgVerifyBudget::BuildLayout()
{
    m_pList = Named(new CCvListCtrl(this), IdList);
    m_pList->setMinimumHeight(200);
    m_pDescriptionGroup = Named(new QGroupBox(BudgetCheckLabel(IdDescriptionGroup), this), IdDescriptionGroup);
    m_pDescription = Named(new QLabel(m_pDescriptionGroup), IdDescription);
    m_pDescription->setWordWrap(true);
    m_pDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Without a fixed format QLabel guesses it from the content, and text with angle brackets
    // could be taken for markup.
    m_pDescription->setTextFormat(Qt::PlainText);
    m_pDescription->setMinimumHeight(m_pDescription->fontMetrics().lineSpacing() * kDescriptionLines);
    m_pEdit = Named(new QPushButton(BudgetCheckLabel(IdEdit), m_pDescriptionGroup), IdEdit);
    m_pIgnore = Named(new QPushButton(BudgetCheckLabel(IdIgnore), m_pDescriptionGroup), IdIgnore);
    m_pAutoCheck = Named(new QCheckBox(BudgetCheckLabel(IdAutoCheck), this), IdAutoCheck);
    // Push buttons in a dialog are auto-default, so Enter could otherwise press Edit or Ignore.
    for (QPushButton* pButton : {m_pEdit, m_pIgnore})
        pButton->setAutoDefault(false);

    auto* pButtons = new QVBoxLayout;
    pButtons->addWidget(m_pEdit);
    pButtons->addWidget(m_pIgnore);
    pButtons->addStretch(1);
    auto* pGroupLayout = new QHBoxLayout(m_pDescriptionGroup);
    pGroupLayout->addWidget(m_pDescription, 1);
    pGroupLayout->addLayout(pButtons);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pList, 1);
    pLayout->addWidget(m_pDescriptionGroup);
    pLayout->addWidget(m_pAutoCheck);

    connect(m_pEdit, &QPushButton::clicked, this, &CDlgVerifyBudget::OnEdit);
    connect(m_pIgnore, &QPushButton::clicked, this, &CDlgVerifyBudget::OnIgnore);
    // The clicked signal reports user clicks but not setChecked, so loading the box from code does
    // not write the setting back.
    connect(m_pAutoCheck, &QCheckBox::clicked, this, &CDlgVerifyBudget::OnAutoCheck);
    // MarkRow and FillList clear m_bInitialised while they move the current row, which mutes this
    // handler until the final row is settled.
    connect(m_pList, &QTreeWidget::currentItemChanged, this, [this] {
        if (m_bInitialised)
            ShowDescription();
    });
    // A click on the row that is already current changes no current item, so this connection is
    // what refreshes the description then.
    connect(m_pList, &QTreeWidget::itemClicked, this, &CDlgVerifyBudget::ShowDescription);
}

// Replaces the helper as a whole, together with any refresh callback set on it. OnInitDialog
// installs that callback, so a later call here would leave undo and redo without a refresh of the
// page.
void CDlgVerifyBudget::SetSharedLists(CUndoList* pUndoList, CUndoList* pRedoList,
                                      const CDialogUndo::CReplayLists& replay)
{
    m_pUndo = std::make_unique<CDialogUndo>(pUndoList, pRedoList);
    m_pUndo->SetReplayLists(replay);
}

bool CDlgVerifyBudget::OnInitDialog()
{
    if (m_bInitialised)
        return true;
    // Nothing has been changed yet at this point, so after a failure the next showEvent can simply
    // try again.
    if (!m_pCalculator || !m_pSettings || !m_pMonths || !m_pProject || !m_pManager)
        return false;
    // The order matters: the check renews the overruns, the list is built from them, and the
    // description depends on the row the list ends up marking.
    m_pUndo->SetRefresh([this] {
        Recheck();
        FillList();
        ShowDescription();
        if (m_afterReplay)
            m_afterReplay();
    });

    // The button is wide enough for each text it may show.
    const QString shown = m_pIgnore->text();
    // The size hint follows the current caption, so each text is set in turn and measured. With
    // hints of 60, 95 and 70 the minimum width becomes 95, and the button does not resize when
    // ShowDescription swaps captions.
    int wide = 0;
    for (const QString& text : {m_pLanguage->GetText(kDontIgnoreText), m_pLanguage->GetText(kIgnoreText), shown}) {
        m_pIgnore->setText(text);
        wide = std::max(wide, m_pIgnore->sizeHint().width());
    }
    m_pIgnore->setText(shown);
    m_pIgnore->setMinimumWidth(wide);

    InsertVerificationColumns(*m_pList, *m_pLanguage, *m_pUtilFuncs);
    FillList();
    if (m_pList->GetItemCount() > 0)
        MarkRow(0);
    ShowDescription();
    // Loaded after ShowDescription, whose ReadControls copies the box into this member; set any
    // earlier, the stored setting would be overwritten by the box's initial state.
    m_nAutoCheck = m_pSettings->autoCheckBudget ? 1 : 0;
    WriteControls();
    m_bInitialised = true;
    return true;
}

void CDlgVerifyBudget::ReadControls()
{
    m_nAutoCheck = m_pAutoCheck->isChecked() ? 1 : 0;
}

void CDlgVerifyBudget::WriteControls()
{
    const QSignalBlocker blocker(m_pAutoCheck);
    m_pAutoCheck->setChecked(m_nAutoCheck != 0);
    // QString::replace works in place, so a copy is converted and the member keeps its "\r\n".
    QString shown = m_strDescription;
    m_pDescription->setText(shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void CDlgVerifyBudget::showEvent(QShowEvent* pEvent)
{
    QWidget::showEvent(pEvent);
    // The page is filled when it is first shown, as a property page is made
    // when its tab is first chosen. Later the page of due transactions may
    // have deleted or moved transactions of this page while it was hidden.
    if (!m_bInitialised) {
        OnInitDialog();
        return;
    }
    FillList();
    ShowDescription();
}

// ------------------------------------------------------------------ list

int CDlgVerifyBudget::MarkedRow() const
{
    QTreeWidgetItem* pItem = m_pList->currentItem();
    return pItem ? m_pList->indexOfTopLevelItem(pItem) : -1;
}

// Reads the id back from the text FillList wrote; a missing or non-numeric text gives -1.
int CDlgVerifyBudget::RowId(int nRow) const
{
    bool ok = false;
    const int id = m_pList->GetItemText(nRow, ColId).toInt(&ok);
    return ok ? id : -1;
}

// Marks a row without triggering the description, so callers that need it refreshed call
// ShowDescription themselves. A row past the end has no item and leaves the mark as it is. The
// flag is restored rather than set to true, because this also runs during OnInitDialog.
void CDlgVerifyBudget::MarkRow(int nRow)
{
    QTreeWidgetItem* pItem = m_pList->topLevelItem(nRow);
    if (!pItem)
        return;
    const bool wasInitialised = m_bInitialised;
    m_bInitialised = false;
    m_pList->setCurrentItem(pItem);
    m_bInitialised = wasInitialised;
    m_pList->scrollToItem(pItem);
}

void CDlgVerifyBudget::FillList()
{
    if (!m_pCalculator || !m_pMonths || !m_pManager || !m_pSettings)
        return;
    // The mark is remembered both by position and by id, since clearing the rows loses it and the
    // rebuilt rows may come in another order.
    const int oldMark = MarkedRow();
    const QString oldId = oldMark >= 0 ? m_pList->GetItemText(oldMark, ColId) : QString();
    const bool wasInitialised = m_bInitialised;
    // Rebuilding the rows moves the current row; only the row marked at the
    // end counts.
    m_bInitialised = false;
    m_pList->setUpdatesEnabled(false);
    m_pList->RemoveAllItems();

    const std::vector<OverrunRows::CRow> rows =
        OverrunRows::BuildRows(*m_pCalculator, *m_pMonths, *m_pManager, m_from, m_to, *m_pSettings, *m_pUtilFuncs);
    int found = -1;
    for (int i = 0; i < int(rows.size()); ++i) {
        const OverrunRows::CRow& row = rows[size_t(i)];
        const QString idText = QString::asprintf("%d", row.nId);
        m_pList->InsertItemEx(i, QString(), -1, row.crText);
        m_pList->AddSubItemText(i, ColId, idText, row.crText);
        m_pList->AddSubItemText(i, ColName, row.strName, row.crText);
        m_pList->AddSubItemText(i, ColDate, row.strDate, row.crText);
        m_pList->AddSubItemText(i, ColAmount, row.strAmount, row.crAmount);
        // The first row with the old id wins, should the id occur twice.
        if (found < 0 && !oldId.isEmpty() && idText == oldId)
            found = i;
    }
    m_pList->setUpdatesEnabled(true);
    m_pList->viewport()->update();
    m_bInitialised = wasInitialised;

    // When the old id is gone, its position is used. With ids 7, 8, 9 and 8 marked at row 1,
    // removing 8 marks 9, which moved up to row 1. Had 9 been marked and removed, row 2 would no
    // longer exist and nothing would be marked.
    const int mark = found >= 0 ? found : oldMark;
    if (mark >= 0)
        MarkRow(mark);
}

CBudgetError* CDlgVerifyBudget::FindOverrun(int nTransactionId)
{
    return m_pCalculator ? OverrunRows::FindOverrun(*m_pCalculator, nTransactionId) : nullptr;
}

// Rebuilds the sentence, the Ignore caption and the enabled state of both buttons from the marked
// row. With no row, no matching overrun or no transaction behind it, the text is emptied and both
// buttons are disabled.
void CDlgVerifyBudget::ShowDescription()
{
    // WriteControls below sets the check box from m_nAutoCheck too, so the user's current choice
    // is read first and survives the refresh.
    ReadControls();
    const int row = MarkedRow();
    CBudgetError* pOverrun = row >= 0 ? FindOverrun(RowId(row)) : nullptr;
    const CTransaction* pT = pOverrun ? OverrunRows::Resolve(*pOverrun, *m_pMonths, *m_pManager) : nullptr;
    if (pOverrun && pT) {
        m_strDescription =
            OverrunRows::Description(*pOverrun, *pT, *m_pProject, *m_pSettings, *m_pUtilFuncs, *m_pLanguage);
        const bool acknowledged = Holds(m_pCalculator->m_acknowledgedOverruns, pOverrun);
        m_pIgnore->setText(m_pLanguage->GetText(acknowledged ? kDontIgnoreText : kIgnoreText));
    } else {
        // The line the description spoke of may just have been deleted: no
        // sentence and no button may stand for it.
        m_strDescription.clear();
    }
    m_pEdit->setEnabled(pOverrun && pT);
    m_pIgnore->setEnabled(pOverrun && pT);
    WriteControls();
}

// --------------------------------------------------------------- actions

void CDlgVerifyBudget::RunAction(const std::function<void()>& action)
{
    // A failed action may have stopped before its own refresh, so the page is rebuilt from the
    // current data.
    if (!ProjectDialogTools::RunAction(m_pManager, action)) {
        FillList();
        ShowDescription();
    }
}

// Moves the marked overrun between the calculator's current and acknowledged lists. No recheck is
// needed, as no transaction changes.
void CDlgVerifyBudget::OnIgnore()
{
    const int row = MarkedRow();
    if (row < 0 || !m_pCalculator || !m_pManager)
        return;
    const int id = RowId(row);
    CBudgetError* pOverrun = FindOverrun(id);
    if (!pOverrun)
        return;
    // A current overrun is acknowledged, an acknowledged one made current.
    const bool acknowledge = !Holds(m_pCalculator->m_acknowledgedOverruns, pOverrun);
    // The direction is settled before the lists change; inside the action the overrun is addressed
    // by id, not by the pointer found earlier.
    RunAction([&] {
        CUndoRecord record;
        m_pManager->SetBudgetError(id, acknowledge, m_pCalculator->m_newOverruns, m_pCalculator->m_acknowledgedOverruns,
                                   record.m_strUndo, record.m_strRedo);
        ShowDescription();
        // The refill may place the overrun at another row; FillList finds it by id, so the mark
        // moves along with it.
        FillList();
        // An empty undo text means there is nothing to take back, so no record is added.
        if (!record.m_strUndo.isEmpty())
            AddUndoRecord(record);
    });
}

// Runs the transaction list for the overrun's day. The overrun pointer is not used after that
// dialog returns, because the edit and the recheck may change the lists it points into.
void CDlgVerifyBudget::OnEdit()
{
    const int row = MarkedRow();
    CBudgetError* pOverrun = row >= 0 ? FindOverrun(RowId(row)) : nullptr;
    if (!pOverrun || !OverrunRows::Resolve(*pOverrun, *m_pMonths, *m_pManager) || !pOverrun->m_pDay)
        return;
    CShowTransactionsRequest request;
    request.pDay = pOverrun->m_pDay;
    request.pSettings = m_pSettings;
    request.pAccounts = m_pAccounts;
    request.pProject = m_pProject;
    request.pCategories = m_pCategories;
    // The overrun's day may lie in a month whose totals wait for its
    // balances.
    if (m_pCalculator)
        m_pCalculator->CompleteDayTotals();
    // Read only after CompleteDayTotals, or the dialog could start from an opening balance not yet
    // worked out.
    request.dOpeningBalance = pOverrun->m_pDay->m_dOpeningBalance;
    request.pMonths = m_pMonths;
    request.pAccountFilter = m_pAccountFilter;
    request.pCalculator = m_pCalculator;
    request.pShopingList = m_pShopingList;
    request.pManager = m_pManager;
    const CShowTransactionsResult result = CDialogFactory::Current().RunShowTransactions(request);

    if (result.bChanged) {
        CDialogUndo::HandOver(result.undoRecords, [this](const CUndoRecord& record) { AddUndoRecord(record); });
        Recheck();
        m_bChanged = true;
    }
    // Done even without a reported change, so the page matches the data whenever the dialog
    // closes.
    FillList();
    ShowDescription();
}

void CDlgVerifyBudget::Recheck()
{
    if (!m_pCalculator)
        return;
    // The check's closing notice is for the month view, which the document
    // redraws after the sheet; the page has no use for it.
    m_pCalculator->Recalculate(false);
    m_pCalculator->Start(CProjectCalculator::CFinishedNotice(), m_pMonths, 0);
}

// The choice goes into the settings object at the click, without waiting for the sheet to close.
void CDlgVerifyBudget::OnAutoCheck()
{
    ReadControls();
    if (m_pSettings)
        m_pSettings->autoCheckBudget = m_nAutoCheck;
}

// ------------------------------------------------------------- undo/redo

void CDlgVerifyBudget::AddUndoRecord(const CUndoRecord& record)
{
    m_pUndo->AddUndoRecord(record);
}

void CDlgVerifyBudget::OnUndo()
{
    m_pUndo->OnUndo();
}

void CDlgVerifyBudget::OnRedo()
{
    m_pUndo->OnRedo();
}

// Returns true only for the two commands it carries out, so the caller can tell that another one
// was not handled.
bool CDlgVerifyBudget::OnCommand(int nCommand)
{
    switch (nCommand) {
    case CmdUndo:
        OnUndo();
        return true;
    case CmdRedo:
        OnRedo();
        return true;
    default:
        return false;
    }
}
