/*
 * Lists scheduled transactions with tick boxes and approves, moves or deletes the ticked ones. The
 * owner must set the item, month, project, settings and manager pointers before the page is first
 * shown, because OnInitDialog refuses to run without them. The ticks live in the items'
 * m_bSelected; FillList copies them to the rows and OnListCheckChanged carries a click back.
 * OnApply picks the action, which runs as one batch, adds one undo record and refills the list.
 * ReadControls and WriteControls keep the button members and the widgets in step.
 */
#include "dialogs/transactions/CScheduledTransactions.h"

#include "controls/CCvListCtrl.h"
#include "controls/CDialogAccelerators.h"
#include "controls/CRequiredMark.h"
#include "core/CLanguage.h"
#include "core/CLanguageResources.h"
#include "core/CSettings.h"
#include "core/CSimpleDate.h"
#include "core/CUtilFuncs.h"
#include "core/EngineTexts.h"
#include "dialogs/DialogParts.h"
#include "dialogs/project/ProjectDialogTools.h"
#include "dialogs/transactions/CVerificationSheet.h"
#include "dialogs/transactions/TransactionDialogParts.h"
#include "document/CScheduledRows.h"
#include "model/CManager.h"
#include "model/CProject.h"
#include "model/CProjectCalculator.h"
#include "model/SQLite3Exception.h"
#include "platform/CMessageBox.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include <algorithm>
#include <utility>

namespace {

// The bare title; FillList adds the number of rows to it when m_bCountInTitle is set.
constexpr int kScheduledTitleText = 125;

QString ScheduledLabel(int nControl)
{
    return g_resources.GetDialogText(CScheduledTransactions::kDialogId, nControl);
}

} // namespace

CScheduledTransactions::CScheduledTransactions(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent)
    : QWidget(pParent), m_pLanguage(pLanguage), m_pUtilFuncs(pUtilFuncs), m_pUndo(std::make_unique<CDialogUndo>())
{
    setObjectName(QString::number(kDialogId));
    m_strTitle = m_pLanguage->GetText(kScheduledTitleText);
    BuildLayout();
    m_pAccelerators = new CDialogAccelerators(this, kDialogId, [this](int nCommand) { return OnCommand(nCommand); });
}

CScheduledTransactions::~CScheduledTransactions()
{
    // Goes first, while the page its callback calls into is still whole.
    delete m_pAccelerators;
    // The child widgets are destroyed by the QWidget base, after this class's own members are
    // gone. A signal sent at that point, such as a selection change, would otherwise reach a slot
    // that uses them.
    for (QObject* pChild : findChildren<QObject*>())
        QObject::disconnect(pChild, nullptr, this, nullptr);
}

void CScheduledTransactions::BuildLayout()
{
    m_pList = Named(new CCvListCtrl(this), IdList);
    m_pList->setMinimumHeight(200);
    m_pSelectAll = Named(new QCheckBox(ScheduledLabel(IdSelectAll), this), IdSelectAll);
    m_pApprove = Named(new QRadioButton(ScheduledLabel(IdApprove), this), IdApprove);
    m_pSetNewDate = Named(new QRadioButton(ScheduledLabel(IdSetNewDate), this), IdSetNewDate);
    m_pDelete = Named(new QRadioButton(ScheduledLabel(IdDelete), this), IdDelete);
    auto* pActions = new QButtonGroup(this);
    // The group ids are the action values; ReadControls does not use them but asks each button in
    // turn.
    pActions->addButton(m_pApprove, ActionApprove);
    pActions->addButton(m_pSetNewDate, ActionSetNewDate);
    pActions->addButton(m_pDelete, ActionDelete);
    m_pApprove->setChecked(true);
    m_pDate = Named(new QDateEdit(this), IdDate);
    m_pDate->setCalendarPopup(true);
    m_pMarker = new CRequiredMark(IdMarker, this);
    m_pApply = Named(new QPushButton(ScheduledLabel(IdApply), this), IdApply);
    // Keeps Enter in a surrounding dialog from pressing Apply by accident.
    m_pApply->setAutoDefault(false);
    m_pAutoCheck = Named(new QCheckBox(ScheduledLabel(IdAutoCheck), this), IdAutoCheck);

    auto* pActionRow = new QHBoxLayout;
    pActionRow->addWidget(m_pApprove);
    pActionRow->addSpacing(12);
    pActionRow->addWidget(m_pSetNewDate);
    pActionRow->addWidget(m_pDate);
    pActionRow->addWidget(m_pMarker);
    pActionRow->addSpacing(12);
    pActionRow->addWidget(m_pDelete);
    pActionRow->addStretch(1);
    pActionRow->addWidget(m_pApply);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pList, 1);
    pLayout->addWidget(m_pSelectAll);
    pLayout->addLayout(pActionRow);
    pLayout->addSpacing(6);
    pLayout->addWidget(m_pAutoCheck);

    // The buttons use clicked, which setChecked does not send, so code may set them without
    // starting an action. The date's signal below is different: it also follows a setDate from
    // code.
    connect(m_pApprove, &QRadioButton::clicked, this, &CScheduledTransactions::OnApprove);
    connect(m_pSetNewDate, &QRadioButton::clicked, this, &CScheduledTransactions::OnSetNewDate);
    connect(m_pDelete, &QRadioButton::clicked, this, &CScheduledTransactions::OnDelete);
    connect(m_pApply, &QPushButton::clicked, this, &CScheduledTransactions::OnApply);
    connect(m_pSelectAll, &QCheckBox::clicked, this, &CScheduledTransactions::OnSelectAll);
    connect(m_pAutoCheck, &QCheckBox::clicked, this, &CScheduledTransactions::OnAutoCheck);
    connect(m_pDate, &QDateEdit::dateChanged, this, &CScheduledTransactions::OnDateChange);
    connect(m_pList, &QTreeWidget::itemSelectionChanged, this, &CScheduledTransactions::OnListItemChanging);
    connect(m_pList, &QTreeWidget::itemClicked, this, &CScheduledTransactions::OnListClick);
    connect(m_pList, &CCvListCtrl::ListCheckChanged, this, &CScheduledTransactions::OnListCheckChanged);
}

void CScheduledTransactions::SetSharedLists(CUndoList* pUndoList, CUndoList* pRedoList,
                                            const CDialogUndo::CReplayLists& replay)
{
    // Replaces the undo object made in the constructor. OnInitDialog installs the refresh callback
    // on whichever object is present then, so this must be called before it, or the new object
    // would have no callback.
    m_pUndo = std::make_unique<CDialogUndo>(pUndoList, pRedoList);
    m_pUndo->SetReplayLists(replay);
}

bool CScheduledTransactions::OnInitDialog()
{
    // Repeated calls are harmless: the columns and the callback are set up once.
    if (m_bInitialised)
        return true;
    // A false result leaves m_bInitialised unset, so the next showEvent tries again. m_pCalculator
    // is not asked for, since MoveSelected can do without it.
    if (!m_pItems || !m_pMonths || !m_pProject || !m_pSettings || !m_pManager)
        return false;
    m_pUndo->SetRefresh([this] { RefreshAfterReplay(); });

    m_pList->EnableCheckBoxes();
    InsertVerificationColumns(*m_pList, *m_pLanguage, *m_pUtilFuncs);

    EnableNewDate(false);
    {
        // Only a person's choice of date is a change of date.
        const QSignalBlocker blocker(m_pDate);
        m_pDate->setDisplayFormat(m_pSettings->GetLocaleLongDatePattern());
        m_pDate->setDateRange(ToQDate(CSimpleDate(m_pProject->m_start)), ToQDate(CSimpleDate(m_pProject->m_finish)));
        m_pDate->setDate(ToQDate(CSimpleDate()));
    }
    // Comes after the format and the range, because it measures texts made from both.
    FitDateToLongestDate();

    FillList();
    WriteControls();
    m_pList->setFocus();
    // Selecting a row can run UpdateButtons, which recomputes m_nSelectAll from the items. That is
    // why the value 1 is set only after this step.
    if (m_pList->GetItemCount() > 0)
        m_pList->setCurrentItem(m_pList->topLevelItem(0));

    setWindowTitle(m_strTitle);

    // OnSelectAll starts by reading the box, so the 1 has to be written to the widget first; set
    // in the member alone it would be overwritten with the old state. The result is that the page
    // opens with every item selected.
    m_nSelectAll = 1;
    WriteControls();
    OnSelectAll();
    // Set after OnSelectAll for the same reason: its ReadControls would replace the value from the
    // settings with that of the untouched box. It is written to the widget at once, before
    // UpdateButtons reads again.
    m_nAutoCheck = m_pSettings->autoCheckTransactions ? 1 : 0;
    WriteControls();
    // The buttons follow the rows from the start: nothing to act on, nothing
    // to press.
    UpdateButtons();
    // Set last: until now OnSelectAll leaves out its own UpdateButtons, and RefreshAfterReplay
    // leaves the list alone.
    m_bInitialised = true;
    return true;
}

void CScheduledTransactions::ReadControls()
{
    // If none of the three is checked, m_nAction keeps its former value.
    if (m_pApprove->isChecked())
        m_nAction = ActionApprove;
    else if (m_pSetNewDate->isChecked())
        m_nAction = ActionSetNewDate;
    else if (m_pDelete->isChecked())
        m_nAction = ActionDelete;
    m_nSelectAll = m_pSelectAll->isChecked() ? 1 : 0;
    m_nAutoCheck = m_pAutoCheck->isChecked() ? 1 : 0;
}

void CScheduledTransactions::WriteControls()
{
    const QSignalBlocker blockApprove(m_pApprove);
    const QSignalBlocker blockSetNewDate(m_pSetNewDate);
    const QSignalBlocker blockDelete(m_pDelete);
    const QSignalBlocker blockSelectAll(m_pSelectAll);
    const QSignalBlocker blockAutoCheck(m_pAutoCheck);
    // Indexed by m_nAction, so the order here must follow that of the action values. The range
    // test below keeps any other value from reading outside the array.
    QRadioButton* const actions[] = {m_pApprove, m_pSetNewDate, m_pDelete};
    if (m_nAction >= ActionApprove && m_nAction <= ActionDelete)
        actions[m_nAction]->setChecked(true);
    m_pSelectAll->setChecked(m_nSelectAll != 0);
    m_pAutoCheck->setChecked(m_nAutoCheck != 0);
}

void CScheduledTransactions::showEvent(QShowEvent* pEvent)
{
    QWidget::showEvent(pEvent);
    // The page is filled when it is first shown, as a property page is made
    // when its tab is first chosen. Later the over-budget page's transaction
    // list may have changed or removed transactions of this page while it
    // was hidden.
    if (!m_bInitialised)
        OnInitDialog();
    else
        FillList();
}

// ------------------------------------------------------------------ list

void CScheduledTransactions::FillList()
{
    if (!m_pItems || !m_pSettings)
        return;
    // Has to precede BuildRows, which works from the same items.
    ScheduledRows::DropLostLinks(*m_pItems);
    const std::vector<ScheduledRows::CRow> rows = ScheduledRows::BuildRows(*m_pItems, *m_pSettings, *m_pUtilFuncs);

    // While this is set, OnListCheckChanged and OnListItemChanging ignore the list's signals.
    // Without it, ticks set here could be written back into the items halfway through the fill.
    m_bFilling = true;
    m_pList->setUpdatesEnabled(false);
    // Rows are rewritten in place rather than cleared and rebuilt. Going from 5 rows to 3 rewrites
    // 0 to 2 and then removes 4 and 3; going from 3 to 5 rewrites three and inserts two.
    for (int i = 0; i < int(rows.size()); ++i) {
        const ScheduledRows::CRow& row = rows[size_t(i)];
        // In column order. The id must stay a plain number, since OnListCheckChanged parses it
        // back to find the item.
        const std::pair<QString, COLORREF> cells[ColumnCount] = {
            {QString(), 0},   {QString::asprintf("%d", row.nId), 0}, {row.strName, 0},
            {row.strDate, 0}, {row.strAmount, row.crAmount},
        };
        if (i < m_pList->GetItemCount()) {
            for (int col = 0; col < ColumnCount; ++col)
                m_pList->UpdateItemText(i, col, cells[col].first, cells[col].second);
        } else {
            m_pList->InsertItemEx(i, cells[0].first, -1, cells[0].second);
            for (int col = 1; col < ColumnCount; ++col)
                m_pList->AddSubItemText(i, col, cells[col].first, cells[col].second);
        }
        m_pList->SetCheck(i, row.bSelected);
    }
    // Removes from the end, so the indexes of the remaining rows do not shift.
    while (m_pList->GetItemCount() > int(rows.size()))
        m_pList->RemoveItem(m_pList->GetItemCount() - 1);
    m_pList->setUpdatesEnabled(true);
    m_pList->viewport()->update();
    m_bFilling = false;
    WriteControls();
    // Three rows add " (3)" to the title text. The title is built anew from the language text, so
    // counts do not pile up.
    if (m_bCountInTitle) {
        m_strTitle =
            m_pLanguage->GetText(kScheduledTitleText) + QStringLiteral(" (") + QString::number(rows.size()) + u')';
        setWindowTitle(m_strTitle);
    }
}

void CScheduledTransactions::FitDateToLongestDate()
{
    // The picker is as wide as the texts of its first and last date need;
    // a date of another weekday and month may be longer by far ("Wednesday,
    // September 24" against "Friday, May 1").
    const QLocale locale = m_pDate->locale();
    const QString format = m_pDate->displayFormat();
    const QFontMetrics metrics(m_pDate->font());
    const auto width = [&](const QDate& date) {
        return metrics.horizontalAdvance(locale.toString(date, format) + u' ');
    };
    const int shown = std::max(width(m_pDate->minimumDate()), width(m_pDate->maximumDate()));
    // Every weekday in every month, on days of two digits, in a year of four.
    int longest = shown;
    for (int month = 1; month <= 12; ++month)
        for (int day = 20; day <= 26; ++day)
            longest = std::max(longest, width(QDate(2024, month, day)));
    // The size hint already contains the width called shown, so only the difference is added: with
    // a hint of 150, shown 120 and longest 180, the minimum becomes 210. As longest starts at
    // shown, the picker never gets narrower than its hint.
    m_pDate->setMinimumWidth(m_pDate->sizeHint().width() + longest - shown);
}

void CScheduledTransactions::OnListCheckChanged(int nRow)
{
    if (m_bFilling || !m_pItems)
        return;
    bool ok = false;
    // The row is matched to its item by transaction id and not by position, so the two orders need
    // not agree. Items without a transaction are skipped, and an id that does not parse changes no
    // item.
    const int id = m_pList->GetItemText(nRow, ColId).toInt(&ok);
    if (ok) {
        for (CScheduledItem& item : *m_pItems) {
            if (item.m_pTransaction && item.m_pTransaction->m_nId == id) {
                item.m_bSelected = m_pList->GetCheck(nRow) == 1;
                break;
            }
        }
    }
    UpdateButtons();
}

void CScheduledTransactions::OnListClick()
{
    UpdateButtons();
}

void CScheduledTransactions::OnListItemChanging()
{
    if (!m_bFilling)
        UpdateButtons();
}

void CScheduledTransactions::UpdateButtons()
{
    if (!m_pItems)
        return;
    // Reads first because WriteControls at the end writes all button members back; stale members
    // would undo the user's latest choice of action or automatic check.
    ReadControls();
    bool anyChecked = false;
    // The action buttons depend on the rows' ticks, and one ticked row is enough to end the
    // search.
    for (int row = 0; row < m_pList->GetItemCount() && !anyChecked; ++row)
        anyChecked = m_pList->GetCheck(row) == 1;
    m_pApply->setEnabled(anyChecked);
    m_pApprove->setEnabled(anyChecked);
    m_pSetNewDate->setEnabled(anyChecked);
    m_pDelete->setEnabled(anyChecked);
    // Select All follows the items instead: two of three selected clears the box. With no items
    // the value stays true and the box stays ticked.
    bool allSelected = true;
    for (const CScheduledItem& item : *m_pItems)
        allSelected = allSelected && item.m_bSelected;
    m_nSelectAll = allSelected ? 1 : 0;
    WriteControls();
}

void CScheduledTransactions::OnSelectAll()
{
    if (!m_pItems)
        return;
    ReadControls();
    // Only the items are changed here; FillList then brings the ticks of the rows into line with
    // them.
    for (CScheduledItem& item : *m_pItems)
        item.m_bSelected = m_nSelectAll != 0;
    FillList();
    WriteControls();
    // The buttons follow the rows' boxes.
    if (m_bInitialised)
        UpdateButtons();
}

// ---------------------------------------------------------------- action

void CScheduledTransactions::EnableNewDate(bool bEnable)
{
    m_pDate->setEnabled(bEnable);
    m_pMarker->setVisible(bEnable);
}

void CScheduledTransactions::OnApprove()
{
    EnableNewDate(false);
    // ValidateNewDate may have left Apply disabled over a bad date, which has no bearing on
    // approving. OnDelete does this for the same reason.
    m_pApply->setEnabled(true);
}

void CScheduledTransactions::OnDelete()
{
    EnableNewDate(false);
    m_pApply->setEnabled(true);
}

void CScheduledTransactions::OnSetNewDate()
{
    // This shows the marker in any case, and ValidateNewDate then hides it if the date is already
    // valid. The other way round, a valid date would be marked.
    EnableNewDate(true);
    ValidateNewDate();
}

void CScheduledTransactions::OnDateChange()
{
    ValidateNewDate();
}

void CScheduledTransactions::ValidateNewDate()
{
    if (!m_pProject)
        return;
    ReadControls();
    const QDate chosen = m_pDate->date();
    const bool valid =
        ScheduledRows::IsValidNewDate(CSimpleDate(chosen.year(), chosen.month(), chosen.day()), *m_pProject);
    // Marker and Apply are opposites: a date that IsValidNewDate turns down shows the marker and
    // blocks the button.
    m_pMarker->setVisible(!valid);
    m_pApply->setEnabled(valid);
}

void CScheduledTransactions::OnApply()
{
    ReadControls();
    switch (m_nAction) {
    case ActionApprove:
        ApproveSelected();
        break;
    case ActionSetNewDate:
        MoveSelected();
        break;
    case ActionDelete:
        DeleteSelected();
        break;
    default:
        break;
    }
    // Set after each press of Apply, even when the action returned early or was refused. It
    // records that Apply was used, not that a transaction changed.
    m_bChanged = true;
}

void CScheduledTransactions::RunAction(const std::function<void()>& action)
{
    // A refused action has put its lines back, some perhaps at new
    // addresses: the rows find them by id again.
    if (!ProjectDialogTools::RunAction(m_pManager, action))
        RefreshAfterReplay();
}

void CScheduledTransactions::ApproveSelected()
{
    if (!m_pItems || !m_pManager)
        return;
    RunAction([this] {
        CUndoRecord record;
        // The batch fills the record by reference, so the record can be stored only afterwards. If
        // the batch is left by an exception, the next two lines are skipped and no undo step is
        // added for it.
        m_pUndo->RunBatch(*m_pManager, record, [&] { ScheduledRows::ApproveSelected(*m_pItems, *m_pManager, record); });
        AddUndoRecord(record);
        FillList();
    });
}

void CScheduledTransactions::DeleteSelected()
{
    // Needs the months as well as the items, unlike approving, because they are handed on to the
    // deletion.
    if (!m_pItems || !m_pManager || !m_pMonths)
        return;
    RunAction([this] {
        CUndoRecord record;
        m_pUndo->RunBatch(*m_pManager, record,
                          [&] { ScheduledRows::DeleteSelected(*m_pItems, *m_pMonths, *m_pManager, record); });
        AddUndoRecord(record);
        FillList();
    });
}

void CScheduledTransactions::MoveSelected()
{
    if (!m_pItems || !m_pManager || !m_pMonths)
        return;
    const QDate chosen = m_pDate->date();
    // The day is looked up before the batch begins; if the months hold no such day, nothing is
    // changed and no undo record is made.
    CDay* pTarget = m_pManager->FindDay(CSimpleDate(chosen.year(), chosen.month(), chosen.day()), *m_pMonths);
    if (!pTarget)
        return;
    RunAction([this, pTarget] {
        // Overruns of a moved transaction follow it to its new day.
        CBudgetErrorList spareFound;
        // Used when there is no calculator, so MoveSelected on the rows has lists to work on. What
        // it puts into them is dropped at the end of this action.
        CBudgetErrorList spareAcknowledged;
        CUndoRecord record;
        m_pUndo->RunBatch(*m_pManager, record, [&] {
            ScheduledRows::MoveSelected(
                *m_pItems, *pTarget, *m_pMonths, *m_pManager, m_pCalculator ? m_pCalculator->m_newOverruns : spareFound,
                m_pCalculator ? m_pCalculator->m_acknowledgedOverruns : spareAcknowledged, record);
        });
        AddUndoRecord(record);
        FillList();
    });
}

void CScheduledTransactions::OnAutoCheck()
{
    ReadControls();
    // Stored on the click itself, without waiting for OK.
    if (m_pSettings)
        m_pSettings->autoCheckTransactions = m_nAutoCheck;
}

void CScheduledTransactions::OnOK()
{
    // The actions were already carried out by Apply, so the setting is all that is left to store.
    OnAutoCheck();
}

// ------------------------------------------------------------- undo/redo

void CScheduledTransactions::AddUndoRecord(const CUndoRecord& record)
{
    m_pUndo->AddUndoRecord(record);
}

void CScheduledTransactions::RefreshAfterReplay()
{
    if (m_pItems && m_pMonths) {
        // Links are dropped before they are restored, so that RestoreLinks does not start from
        // pointers to transactions that the replay has removed.
        ScheduledRows::DropLostLinks(*m_pItems);
        ScheduledRows::RestoreLinks(*m_pItems, *m_pMonths);
    }
    // Before OnInitDialog has finished, the list may have no columns to fill, and the first
    // showing fills it anyway.
    if (m_bInitialised)
        FillList();
}

void CScheduledTransactions::OnUndo()
{
    // No refresh here or in OnRedo: both count on the callback given to SetRefresh.
    m_pUndo->OnUndo();
}

void CScheduledTransactions::OnRedo()
{
    m_pUndo->OnRedo();
}

bool CScheduledTransactions::OnCommand(int nCommand)
{
    switch (nCommand) {
    case CmdUndo:
        OnUndo();
        return true;
    case CmdRedo:
        OnRedo();
        return true;
    default:
        // Tells the accelerators that the command was not handled here.
        return false;
    }
}
