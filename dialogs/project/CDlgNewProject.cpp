/*
 * Collects a name and a period for a new project and hands them back through Run. OnInitDialog
 * sets the opening period and shows the default name as a placeholder; each change of the name
 * runs OnNameChanged, which blocks OK while the file name made from it is taken. OnOK checks the
 * period and the name's length before it writes any member, so a refused attempt or a cancel
 * leaves the opening period in place.
 */
#include "dialogs/project/CDlgNewProject.h"

#include "controls/CCvStatic.h"
#include "core/EngineTexts.h"
#include "dialogs/project/CDlgCalendarPeriod.h"
#include "dialogs/project/ProjectDlgParts.h"
#include "document/CTovrinDoc.h"

#include <QBoxLayout>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace ProjectDlg;

namespace {
constexpr int kNameLimit = 255;
} // namespace

CDlgNewProject::CDlgNewProject(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent)
    : CProjectCommandDialog(pLanguage, pUtilFuncs, kDialogId, pParent)
{
    m_pName = Named(new QLineEdit(this), kName);
    m_pStart = CDlgCalendarPeriod::MakeMonthPicker(this, kStartPicker, true);
    m_pFinish = CDlgCalendarPeriod::MakeMonthPicker(this, kFinishPicker, true);
    m_pWarning = Labelled<CCvStatic>(this, kDialogId, kWarning);
    m_pOk = Labelled<QPushButton>(this, kDialogId, kOk);
    m_pOk->setDefault(true);
    auto* pCancel = Labelled<QPushButton>(this, kDialogId, kCancel);

    auto* pNameRow = new QFormLayout;
    pNameRow->addRow(Labelled<QLabel>(this, kDialogId, kNameLabel), m_pName);
    auto* pPeriod = Labelled<QGroupBox>(this, kDialogId, kPeriodGroup);
    auto* pForm = new QFormLayout(pPeriod);
    pForm->addRow(Labelled<QLabel>(this, kDialogId, kStartLabel), m_pStart);
    pForm->addRow(Labelled<QLabel>(this, kDialogId, kFinishLabel), m_pFinish);
    auto* pButtons = ButtonRow({m_pOk, pCancel});
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pNameRow);
    pLayout->addWidget(m_pWarning);
    pLayout->addWidget(pPeriod);
    pLayout->addLayout(pButtons);

    // The signal's text is dropped; OnNameChanged reads the edit itself.
    connect(m_pName, &QLineEdit::textChanged, this, [this] { OnNameChanged(); });
    connect(m_pOk, &QPushButton::clicked, this, &CDlgNewProject::OnOK);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);
}

CNewProjectResult CDlgNewProject::Run(const CNewProjectRequest& request)
{
    CDlgNewProject dialog(&g_language, &g_utilFuncs);
    dialog.m_strDefaultName = request.strProposedName;
    dialog.m_strProjectsFolder = request.strProjectsFolder;
    CNewProjectResult result;
    result.nModalResult = dialog.DoModal();
    // After a cancel the name is the proposed one, while the period below is the one OnInitDialog
    // chose.
    result.strName = result.nModalResult == IDOK ? dialog.m_strName : request.strProposedName;
    result.start = dialog.m_start;
    result.finish = dialog.m_finish;
    return result;
}

bool CDlgNewProject::OnInitDialog()
{
    m_pWarning->m_crText = RGB(220, 0, 0);
    m_pWarning->SetTextBold(true);
    m_pWarning->hide();
    // From this month to the end of the year, or of the next one late in
    // the year.
    const CTime now = CTime::GetCurrentTime();
    m_start = CTime(now.GetYear(), now.GetMonth(), 1, 0, 0, 0);
    // Opened in October 2024 the period ends on 31 December 2024; opened in November 2024 it ends
    // on 31 December 2025, so a new project covers at least three months.
    const int lastYear = now.GetMonth() >= 11 ? now.GetYear() + 1 : now.GetYear();
    m_finish = CTime(lastYear, 12, 31, 23, 59, 59);
    m_pStart->setDate(ToDateTime(m_start).date());
    m_pFinish->setDate(ToDateTime(m_finish).date());
    m_pName->setMaxLength(kNameLimit);
    // The default name is only a hint, not text in the edit: typing replaces it without deleting
    // anything, and OnOK has to put it in when the edit is empty.
    m_pName->setPlaceholderText(m_strDefaultName);
    m_pName->clear();
    return true;
}

void CDlgNewProject::OnNameChanged()
{
    // Without a projects folder there is nothing to compare with, and no name is refused here.
    const QString typed = m_pName->text();
    // The file the document would make of the name (an empty edit takes
    // the default name, which is free).
    const bool clash = !typed.isEmpty() && !m_strProjectsFolder.isEmpty() &&
                       QFileInfo::exists(QDir(m_strProjectsFolder).filePath(CTovrinDoc::ProposedFileName(typed)));
    m_pWarning->setVisible(clash);
    // Warning and button change together, so OK can be pressed again as soon as the name is free.
    m_pOk->setEnabled(!clash);
}

void CDlgNewProject::OnOK()
{
    // The day and time of the opening stay unless a day was picked.
    const CTime start = ToTime(m_pStart->date(), m_start.GetHour(), m_start.GetMinute(), m_start.GetSecond());
    // The date comes from the picker and the time of day from the opening value, so the finish
    // keeps 23:59:59. Reading the time from m_finish works on a second attempt too, because a
    // refused one has not changed it.
    const CTime finish = ToTime(m_pFinish->date(), m_finish.GetHour(), m_finish.GetMinute(), m_finish.GetSecond());
    if (start > finish) {
        Message(m_pLanguage->GetText(kStartAfterFinishText), CMessageBox::IconExclamation);
        return;
    }
    // A name pasted in whole would make a project that cannot be saved
    // after the open one has closed.
    if (!CTovrinDoc::ProjectNameFitsFiles(m_pName->text())) {
        Message(EngineTexts::Get(EngineTexts::ProjectNameTooLong), CMessageBox::IconExclamation);
        return;
    }
    // Both checks have passed; from here on the members hold what Run returns.
    m_start = start;
    m_finish = finish;
    m_strName = m_pName->text();
    if (m_strName.isEmpty())
        m_strName = m_strDefaultName;
    accept();
}
