/*
 * Shows a read-only list of transactions with reminders and always ends as cancelled.
 * RunRemindersDialog sets the three data pointers, then DoModal fills the list and runs the
 * dialog. ReminderRows turns the stamps into ready texts, and OnInitDialog only places them in
 * columns. The order of kColumns and the column numbers used in OnInitDialog must agree.
 */
#include "dialogs/project/CDlgReminds.h"

#include "controls/CCvListCtrl.h"
#include "core/CLanguage.h"
#include "core/CLanguageResources.h"
#include "core/CUtilFuncs.h"
#include "document/CReminderRows.h"
#include "platform/DialogResults.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QPushButton>

namespace {

// One list column: the dialog text used as its heading and its width in pixels, where 0 keeps the
// column out of sight.
struct CColumn
{
    int nHeadingId;
    int nWidth;
};
// The id column is there but never seen.
constexpr CColumn kColumns[] = {
    {CDlgReminds::IdHeadingId, 0},     {CDlgReminds::IdHeadingDate, 100},   {CDlgReminds::IdHeadingTime, 100},
    {CDlgReminds::IdHeadingName, 200}, {CDlgReminds::IdHeadingAmount, 100},
};

} // namespace

CDlgReminds::CDlgReminds(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent)
    : QDialog(pParent), m_pLanguage(pLanguage), m_pUtilFuncs(pUtilFuncs), m_pList(new CCvListCtrl(this))
{
    setObjectName(QString::number(kDialogId));
    setWindowTitle(g_resources.GetDialogText(kDialogId, 0));
    m_pList->setObjectName(QString::number(IdList));
    // The button's template has it, and it does nothing.
    auto* pX = new QPushButton(g_resources.GetDialogText(kDialogId, IdX), this);
    pX->setObjectName(QString::number(IdX));
    // An auto-default button becomes the default while it has the focus, which would take Enter
    // away from Close.
    pX->setAutoDefault(false);
    auto* pClose = new QPushButton(g_resources.GetDialogText(kDialogId, IdClose), this);
    pClose->setObjectName(QString::number(IdClose));
    pClose->setDefault(true);
    connect(pClose, &QPushButton::clicked, this, &QDialog::reject);

    int column = 0;
    int listWidth = 0;
    for (const CColumn& c : kColumns) {
        m_pList->InsertColumn(column++, g_resources.GetDialogText(kDialogId, c.nHeadingId), 0, c.nWidth);
        listWidth += c.nWidth;
    }
    // The columns add up to 0 + 100 + 100 + 200 + 100 = 500, so the list is at least 520 wide plus
    // its frame on both sides.
    m_pList->setMinimumSize(listWidth + m_pList->frameWidth() * 2 + 20, 200);

    auto* pButtons = new QHBoxLayout;
    pButtons->addWidget(pX);
    pButtons->addStretch(1);
    pButtons->addWidget(pClose);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pList, 1);
    pLayout->addLayout(pButtons);
}

void CDlgReminds::OnInitDialog()
{
    // Emptying comes before the pointer test, so a repeated call does not double the rows and a
    // missing pointer leaves an empty list rather than old rows.
    m_pList->RemoveAllItems();
    if (!m_pReminders || !m_pMonths || !m_pManager)
        return;
    int row = 0;
    // Rows are added at the end in the order ReminderRows gives them; no sorting is done here.
    for (const CReminderRow& reminder : ReminderRows(*m_pReminders, *m_pMonths, *m_pManager, *m_pUtilFuncs)) {
        m_pList->InsertItemEx(row, reminder.strId);
        m_pList->AddSubItemText(row, 1, reminder.strDate);
        m_pList->AddSubItemText(row, 2, reminder.strTime);
        m_pList->AddSubItemText(row, 3, reminder.strName);
        m_pList->AddSubItemText(row, 4, reminder.strAmount);
        ++row;
    }
}

int CDlgReminds::DoModal()
{
    OnInitDialog();
    exec();
    // The result of exec is dropped, since there is nothing to confirm: the caller gets IDCANCEL
    // however the dialog was closed.
    return IDCANCEL;
}

CDialogResult RunRemindersDialog(const CRemindersRequest& request)
{
    CDlgReminds dialog(&g_language, &g_utilFuncs);
    // The pointers must be set before DoModal, which fills the list from them before it shows the
    // dialog.
    dialog.m_pReminders = request.pReminders;
    dialog.m_pMonths = request.pMonths;
    dialog.m_pManager = request.pManager;
    CDialogResult result;
    result.nModalResult = dialog.DoModal();
    return result;
}
