#include "dialogs/transactions/CCVPropertySheet.h"

#include "core/CLanguage.h"
#include "core/CLanguageResources.h"
#include "platform/DialogResults.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QTabWidget>

namespace {
constexpr int kOkText = 179;
} // namespace

CCVPropertySheet::CCVPropertySheet(const QString& caption, QWidget* pParent, int nSelectPage)
    : QDialog(pParent), m_pTabs(new QTabWidget(this)), m_pOk(new QPushButton(g_language.GetText(kOkText), this)),
      m_pCancel(new QPushButton(g_resources.GetDialogText(kDialogId, IDCANCEL), this)), m_nSelectPage(nSelectPage)
{
    setWindowTitle(caption);
    m_pTabs->setObjectName(QString::number(kTabControlId));
    m_pOk->setObjectName(QString::number(IDOK));
    m_pCancel->setObjectName(QString::number(IDCANCEL));
    m_pOk->setDefault(true);
    connect(m_pOk, &QPushButton::clicked, this, &CCVPropertySheet::OnOk);
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* pButtons = new QHBoxLayout;
    pButtons->addStretch(1);
    pButtons->addWidget(m_pOk);
    pButtons->addWidget(m_pCancel);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pTabs, 1);
    pLayout->addLayout(pButtons);
    // The sheet is as large as its largest page needs and keeps that size.
    pLayout->setSizeConstraint(QLayout::SetFixedSize);
}

void CCVPropertySheet::AddPage(QWidget* pPage, const QString& title)
{
    m_pTabs->addTab(pPage, title);
    if (m_pTabs->count() == m_nSelectPage + 1)
        m_pTabs->setCurrentIndex(m_nSelectPage);
}

void CCVPropertySheet::SetTitle(const QString& title)
{
    setWindowTitle(title);
}

void CCVPropertySheet::SetActivePage(int nPage)
{
    if (nPage >= 0 && nPage < m_pTabs->count())
        m_pTabs->setCurrentIndex(nPage);
}

int CCVPropertySheet::GetActiveIndex() const
{
    return m_pTabs->currentIndex();
}

void CCVPropertySheet::OnOk()
{
    if (!m_okHandler || m_okHandler())
        accept();
}

int CCVPropertySheet::DoModal()
{
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}
