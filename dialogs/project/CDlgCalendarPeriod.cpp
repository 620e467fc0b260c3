/*
 * Asks for a first and a last month and turns them into a period of whole months. Run copies the
 * request into a dialog on the stack, shows it and reads the result back. OnInitDialog seeds the
 * two pickers from the project, and OnOK stores m_start and m_finish only after its checks have
 * passed, so they hold a usable period only after IDOK.
 */
#include "dialogs/project/CDlgCalendarPeriod.h"

#include "core/CUtilFuncs.h"
#include "dialogs/project/ProjectDlgParts.h"
#include "model/CProject.h"

#include <QBoxLayout>
#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

using namespace ProjectDlg;

namespace {
} // namespace

CDlgCalendarPeriod::CDlgCalendarPeriod(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent)
    : CProjectCommandDialog(pLanguage, pUtilFuncs, kDialogId, pParent)
{
    m_pStart = MakeMonthPicker(this, kStartPicker, false);
    m_pFinish = MakeMonthPicker(this, kFinishPicker, false);
    auto* pOk = Labelled<QPushButton>(this, kDialogId, kOk);
    pOk->setDefault(true);
    auto* pCancel = Labelled<QPushButton>(this, kDialogId, kCancel);
    auto* pForm = new QFormLayout;
    pForm->addRow(Labelled<QLabel>(this, kDialogId, kStartLabel), m_pStart);
    pForm->addRow(Labelled<QLabel>(this, kDialogId, kFinishLabel), m_pFinish);
    auto* pButtons = ButtonRow({pOk, pCancel});
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pForm);
    pLayout->addLayout(pButtons);
    connect(pOk, &QPushButton::clicked, this, &CDlgCalendarPeriod::OnOK);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// CDlgNewProject builds its pickers here too, with the drop-down calendar. The day is not
// displayed but is still part of the date held, so each caller decides what it means.
QDateEdit* CDlgCalendarPeriod::MakeMonthPicker(QWidget* pParent, int nId, bool bCalendar)
{
    auto* pPicker = Named(new QDateEdit(pParent), nId);
    pPicker->setDisplayFormat(QStringLiteral("MMMM yyyy"));
    pPicker->setDateRange(QDate(1971, 1, 1), QDate(2030, 12, 31));
    pPicker->setCalendarPopup(bCalendar);
    return pPicker;
}

CCalendarPeriodResult CDlgCalendarPeriod::Run(const CCalendarPeriodRequest& request)
{
    CDlgCalendarPeriod dialog(&g_language, &g_utilFuncs);
    dialog.m_pSettings = request.pSettings;
    dialog.m_pProject = request.pProject;
    dialog.m_nAccountCount = request.nAccountCount;
    CCalendarPeriodResult result;
    result.nModalResult = dialog.DoModal();
    if (result.nModalResult == IDOK) {
        result.start = dialog.m_start;
        result.finish = dialog.m_finish;
    } else if (request.pProject) {
        // After a cancel the caller gets the project's present period; without a project both
        // times stay as constructed.
        result.start = request.pProject->m_start;
        result.finish = request.pProject->m_finish;
    }
    return result;
}

bool CDlgCalendarPeriod::OnInitDialog()
{
    if (m_pProject) {
        const CTime& start = m_pProject->m_start;
        const CTime& finish = m_pProject->m_finish;
        // Only year and month are carried over: a finish of 31 March is held as 1 March, and OnOK
        // works out the month's last day again.
        m_pStart->setDate(QDate(start.GetYear(), start.GetMonth(), 1));
        m_pFinish->setDate(QDate(finish.GetYear(), finish.GetMonth(), 1));
    }
    return true;
}

void CDlgCalendarPeriod::OnOK()
{
    const QDate first = m_pStart->date();
    const QDate last = m_pFinish->date();
    const CTime start(first.year(), first.month(), 1, 0, 0, 0);
    // February 2024 gives 29 February, 23:59:59. One month picked twice is therefore a valid
    // period, since its start lies before its finish.
    const CTime finish(last.year(), last.month(), m_pUtilFuncs->GetDaysInMonth(last.year(), last.month()), 23, 59, 59);
    if (start > finish) {
        Message(m_pLanguage->GetText(kStartAfterFinishText), CMessageBox::IconExclamation);
        return;
    }
    // An empty text means the period is accepted. Otherwise the text is shown and the dialog stays
    // open with the pickers unchanged.
    const QString refusal = CProject::GrowthRefusal(m_nAccountCount, start, finish);
    if (!refusal.isEmpty()) {
        Message(refusal, CMessageBox::IconExclamation);
        return;
    }
    m_start = start;
    m_finish = finish;
    accept();
}
