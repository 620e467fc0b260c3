/*
 * Asks for a new project password and hint and checks them before handing them back. Run copies
 * the stored digest and hint into a dialog, shows it modally and turns its members into the
 * result. While the user types, UpdateRequired decides which marks show and whether OK can be
 * pressed; OnOK then makes the checks that need complete input. An empty stored digest means there
 * is no old password to ask for.
 */
#include "dialogs/project/CDlgSetPasswd.h"

#include "controls/CCvStatic.h"
#include "dialogs/project/ProjectDlgParts.h"
#include "document/CTovrinDoc.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace ProjectDlg;

namespace {
constexpr int kWrongPasswordText = 172;
constexpr int kConfirmDiffersText = 173;
constexpr int kHintLimit = 60;
} // namespace

CDlgSetPasswd::CDlgSetPasswd(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent)
    : CProjectCommandDialog(pLanguage, pUtilFuncs, kDialogId, pParent)
{
    // The arrays run in parallel: index 0 is the old password, 1 the new one, 2 the confirmation
    // and 3 the hint. The other methods address m_pEdits and m_pMarks by these numbers, so the
    // order must stay.
    const int edits[4] = {kOldPassword, kNewPassword, kConfirm, kHint};
    const int labels[4] = {kOldLabel, kNewLabel, kConfirmLabel, kHintLabel};
    const int marks[4] = {kOldMark, kNewMark, kConfirmMark, kLegendMark};
    auto* pGrid = new QGridLayout;
    for (int i = 0; i < 4; ++i) {
        m_pEdits[i] = Named(new QLineEdit(this), edits[i]);
        m_pEdits[i]->setMinimumWidth(180);
        m_pMarks[i] = Labelled<CCvStatic>(this, kDialogId, marks[i]);
        pGrid->addWidget(Labelled<QLabel>(this, kDialogId, labels[i]), i, 0);
        pGrid->addWidget(m_pEdits[i], i, 1);
        // The hint is optional and shown in clear. Its slot in m_pMarks holds the legend's mark,
        // which goes into the button row instead of the grid.
        if (i < 3) {
            m_pEdits[i]->setEchoMode(QLineEdit::Password);
            pGrid->addWidget(m_pMarks[i], i, 2);
        }
    }
    // Layouts skip hidden widgets, so without a minimum width the edits would shift as the marks
    // come and go.
    pGrid->setColumnMinimumWidth(2, 12);
    auto* pLegend = new QHBoxLayout;
    pLegend->setSpacing(0);
    pLegend->addWidget(m_pMarks[3]);
    pLegend->addWidget(Labelled<QLabel>(this, kDialogId, kLegendLabel));
    pLegend->addStretch(1);
    m_pOk = Labelled<QPushButton>(this, kDialogId, kOk);
    m_pOk->setDefault(true);
    auto* pCancel = Labelled<QPushButton>(this, kDialogId, kCancel);
    auto* pButtons = new QHBoxLayout;
    pButtons->addLayout(pLegend, 1);
    pButtons->addWidget(m_pOk);
    pButtons->addWidget(pCancel);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pGrid);
    pLayout->addLayout(pButtons);
    for (int i = 0; i < 3; ++i)
        connect(m_pEdits[i], &QLineEdit::textChanged, this, [this] { UpdateRequired(); });
    connect(m_pOk, &QPushButton::clicked, this, &CDlgSetPasswd::OnOK);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);
}

CSetPasswordResult CDlgSetPasswd::Run(const CSetPasswordRequest& request)
{
    CDlgSetPasswd dialog(&g_language, &g_utilFuncs);
    dialog.m_strStoredDigest = request.strStoredDigest;
    dialog.m_strHint = request.strStoredHint;
    CSetPasswordResult result;
    result.nModalResult = dialog.DoModal();
    // After a cancel the stored hint goes back unchanged and the new password stays empty.
    result.strHint = result.nModalResult == IDOK ? dialog.m_strHint : request.strStoredHint;
    if (result.nModalResult == IDOK)
        result.strNewPassword = dialog.m_strNewPassword;
    return result;
}

bool CDlgSetPasswd::OnInitDialog()
{
    for (CCvStatic* pMark : m_pMarks) {
        pMark->m_crText = RGB(220, 0, 0);
        pMark->SetTextSize(11);
        pMark->SetTextBold(true);
    }
    for (int i = 0; i < 3; ++i)
        m_pEdits[i]->setMaxLength(kPasswordLimit);
    m_pEdits[3]->setMaxLength(kHintLimit);
    m_pEdits[3]->setText(m_strHint);
    // Nothing has been typed yet, so no textChanged has set the marks and OK; this call gives them
    // their first state.
    UpdateRequired();
    m_pEdits[0]->setEnabled(!m_strStoredDigest.isEmpty());
    return true;
}

void CDlgSetPasswd::UpdateRequired()
{
    // Without a stored digest the old password is never missing, so two filled fields are enough
    // for OK.
    const bool missing[3] = {!m_strStoredDigest.isEmpty() && m_pEdits[0]->text().isEmpty(),
                             m_pEdits[1]->text().isEmpty(), m_pEdits[2]->text().isEmpty()};
    for (int i = 0; i < 3; ++i)
        m_pMarks[i]->setVisible(missing[i]);
    m_pOk->setEnabled(!missing[0] && !missing[1] && !missing[2]);
}

void CDlgSetPasswd::OnOK()
{
    const QString oldDigest = CTovrinDoc::DigestOfTypedPassword(m_pEdits[0]->text());
    // Digests are compared, as the stored password is not known in plain text.
    if (!m_strStoredDigest.isEmpty() && oldDigest != m_strStoredDigest) {
        Message(m_pLanguage->GetText(kWrongPasswordText), CMessageBox::IconExclamation);
        m_pEdits[0]->setFocus();
        m_pEdits[0]->selectAll();
        return;
    }
    if (m_pEdits[1]->text() != m_pEdits[2]->text()) {
        Message(m_pLanguage->GetText(kConfirmDiffersText), CMessageBox::IconExclamation);
        return;
    }
    // Reached after both checks, so a refused attempt leaves the members as they were.
    m_strNewPassword = m_pEdits[1]->text();
    m_strHint = m_pEdits[3]->text();
    accept();
}
