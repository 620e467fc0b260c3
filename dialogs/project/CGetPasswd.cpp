/*
 * Asks for the password of a project file and returns it both as typed and as a digest. Run sets
 * the path and hint before DoModal, because OnInitDialog builds the display from them.
 * OnPasswordChanged keeps OK disabled while the field is empty, and OnOK fills the two password
 * members that Run copies out after IDOK.
 */
#include "dialogs/project/CGetPasswd.h"

#include "controls/CCvStatic.h"
#include "controls/CResourceBitmap.h"
#include "dialogs/project/ProjectDlgParts.h"
#include "document/CTovrinDoc.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace ProjectDlg;

namespace {
} // namespace

CGetPasswd::CGetPasswd(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent)
    : CProjectCommandDialog(pLanguage, pUtilFuncs, kDialogId, pParent)
{
    auto* pPicture = Named(new QLabel(this), kPicture);
    CResourceBitmap bitmap;
    // If the bitmap does not load, the label stays empty and the prompt works without it.
    if (bitmap.LoadById(kPicture) && bitmap.m_pBitmap)
        pPicture->setPixmap(QPixmap::fromImage(*bitmap.m_pBitmap));
    m_pFileName = Named(new CCvStatic(this), kFileName);
    m_pPassword = Named(new QLineEdit(this), kPassword);
    m_pPassword->setEchoMode(QLineEdit::Password);
    m_pPassword->setMinimumWidth(200);
    m_pHintLabel = Labelled<QLabel>(this, kDialogId, kHintLabel);
    m_pHintLabel->hide();
    m_pHint = Named(new CCvStatic(this), kHintText);
    m_pOk = Labelled<QPushButton>(this, kDialogId, kOk);
    m_pOk->setDefault(true);
    // The field starts empty and textChanged has not fired yet, so the matching state is set by
    // hand.
    m_pOk->setEnabled(false);
    auto* pCancel = Labelled<QPushButton>(this, kDialogId, kCancel);

    auto* pGrid = new QGridLayout;
    pGrid->addWidget(Labelled<QLabel>(this, kDialogId, kFileLabel), 0, 0);
    pGrid->addWidget(m_pFileName, 0, 1);
    pGrid->addWidget(Labelled<QLabel>(this, kDialogId, kPasswordLabel), 1, 0);
    pGrid->addWidget(m_pPassword, 1, 1);
    pGrid->addWidget(m_pHintLabel, 2, 0);
    pGrid->addWidget(m_pHint, 2, 1);
    pGrid->setColumnStretch(1, 1);
    auto* pTop = new QHBoxLayout;
    pTop->addWidget(pPicture, 0, Qt::AlignTop);
    pTop->addSpacing(12);
    pTop->addLayout(pGrid, 1);
    auto* pButtons = ButtonRow({m_pOk, pCancel});
    auto* pLayout = new QVBoxLayout(this);
    // The picture stands at (15, 20) of the client area.
    pLayout->setContentsMargins(15, 20, 11, 11);
    pLayout->addLayout(pTop);
    pLayout->addLayout(pButtons);
    connect(m_pPassword, &QLineEdit::textChanged, this, [this] { OnPasswordChanged(); });
    connect(m_pOk, &QPushButton::clicked, this, &CGetPasswd::OnOK);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);
}

CGetPasswordResult CGetPasswd::Run(const CGetPasswordRequest& request)
{
    CGetPasswd dialog(&g_language, &g_utilFuncs);
    dialog.m_strFilePath = request.strFilePath;
    dialog.m_strHint = request.strHint;
    CGetPasswordResult result;
    result.nModalResult = dialog.DoModal();
    // After a cancel both strings of the result stay unset, so the caller must look at
    // nModalResult first.
    if (result.nModalResult == IDOK) {
        // Despite its name, m_strPassword holds the digest; the plain text is in
        // m_strTypedPassword.
        result.strDigest = dialog.m_strPassword;
        result.strTyped = dialog.m_strTypedPassword;
    }
    return result;
}

bool CGetPasswd::OnInitDialog()
{
    // The same limit as in CDlgSetPasswd, so a password that could be set there can also be typed
    // here.
    m_pPassword->setMaxLength(kPasswordLimit);
    m_pFileName->m_crText = RGB(0, 0, 0);
    m_pFileName->SetTextBold(true);
    // Shows the last part of the path: "/data/plan.db" appears as "plan.db".
    m_pFileName->setText(QFileInfo(m_strFilePath).fileName());
    if (!m_strHint.isEmpty()) {
        m_pHint->m_crText = RGB(0, 0, 0);
        m_pHint->SetTextSize(7);
        m_pHint->SetTextBold(true);
        m_pHint->setText(m_strHint);
    }
    // A hint without its label reads as a stray line of the dialog.
    m_pHintLabel->setVisible(!m_strHint.isEmpty());
    return true;
}

void CGetPasswd::OnPasswordChanged()
{
    // The text is not trimmed, so a password of blanks can be entered.
    m_pOk->setEnabled(!m_pPassword->text().isEmpty());
}

void CGetPasswd::OnOK()
{
    m_strTypedPassword = m_pPassword->text();
    // CDlgSetPasswd::OnOK checks the old password with this same function; the two must stay in
    // step for digests to be comparable.
    m_strPassword = CTovrinDoc::DigestOfTypedPassword(m_strTypedPassword);
    accept();
}
