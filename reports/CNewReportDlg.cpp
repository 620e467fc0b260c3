#include "reports/CNewReportDlg.h"

#include "core/CLanguage.h"
#include "core/CLanguageResources.h"
#include "core/CUtilFuncs.h"
#include "model/CManager.h"
#include "platform/CMessageBox.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kEnterNameText = 222;
constexpr int kNameTakenText = 223;
// A static text that names a control has the control's id plus this.
constexpr int kLabelOffset = 10000;

QString Label(int controlId)
{
    return g_resources.GetDialogText(CNewReportDlg::kDialogId, controlId);
}

} // namespace

CNewReportDlg::CNewReportDlg(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent)
    : QDialog(pParent), m_pLanguage(pLanguage), m_pUtilFuncs(pUtilFuncs)
{
    setObjectName(QString::number(kDialogId));
    setWindowTitle(Label(0));
    m_pName = new QLineEdit(this);
    m_pName->setObjectName(QString::number(kNameEdit));
    m_pName->setMinimumWidth(m_pName->fontMetrics().averageCharWidth() * 40);
    auto* pLabel = new QLabel(Label(kNameEdit + kLabelOffset), this);
    pLabel->setObjectName(QString::number(kNameEdit + kLabelOffset));
    pLabel->setBuddy(m_pName);

    auto* pOk = new QPushButton(Label(1), this);
    pOk->setObjectName(QStringLiteral("1"));
    pOk->setDefault(true);
    auto* pCancel = new QPushButton(Label(2), this);
    pCancel->setObjectName(QStringLiteral("2"));
    auto* pButtons = new QDialogButtonBox(this);
    pButtons->addButton(pOk, QDialogButtonBox::AcceptRole);
    pButtons->addButton(pCancel, QDialogButtonBox::RejectRole);
    connect(pOk, &QPushButton::clicked, this, &CNewReportDlg::OnBnClickedOk);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* pRow = new QHBoxLayout;
    pRow->addWidget(pLabel);
    pRow->addWidget(m_pName, 1);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pRow);
    pLayout->addWidget(pButtons);
}

bool CNewReportDlg::OnInitDialog()
{
    m_pName->setMaxLength(kMaxNameLength);
    m_pName->setText(m_strName);
    m_pName->setFocus();
    return true;
}

QString CNewReportDlg::StoredName(const QString& typed, const CUtilFuncs* pUtilFuncs)
{
    QString name = typed;
    name.replace(u' ', QStringLiteral("{sp;}"));
    if (pUtilFuncs)
        name = pUtilFuncs->RemoveBlanks(name);
    name.replace(QStringLiteral("{sp;}"), QStringLiteral(" "));
    return name;
}

void CNewReportDlg::OnBnClickedOk()
{
    // Judged as it will be kept: a pasted tab alone would make a definition
    // without a name, which the report box can neither show nor delete, and
    // a name with a tab after it would make a second one of a name taken.
    const QString name = StoredName(m_pName->text(), m_pUtilFuncs);
    const QString caption = m_pLanguage->GetText(CLanguage::kProductNameText);
    if (name.isEmpty()) {
        CMessageBox::Message(m_pLanguage->GetText(kEnterNameText), caption, CMessageBox::IconExclamation);
        return;
    }
    if (m_pReports && m_pManager && m_pManager->FindReportByName(*m_pReports, name)) {
        // Text 223 holds the name's place as "%s".
        QString text = m_pLanguage->GetText(kNameTakenText);
        text.replace(QStringLiteral("%s"), name);
        CMessageBox::Message(text, caption, CMessageBox::IconExclamation);
        return;
    }
    m_strName = name;
    accept();
}
