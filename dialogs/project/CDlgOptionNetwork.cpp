/*
 * Edits the proxy settings on one page of the options. The edits and their labels sit in two
 * parallel arrays in the fixed order address, port, user name, password, which the limits, the
 * layout, loading and storing index directly. OnInitDialog copies the settings into the controls
 * and Apply copies them back, so m_pSettings has to be set before either runs. The port check is
 * separate from Apply, which stores whatever the controls hold; the caller tests the port first.
 */
#include "dialogs/project/CDlgOptionNetwork.h"

#include "controls/CCvStatic.h"
#include "core/CSettings.h"
#include "dialogs/project/ProjectDlgParts.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace ProjectDlg;

namespace {
// Address, port, user name, password.
constexpr int kLimits[4] = {20, 7, 128, 128};
constexpr int kFirstPort = 1;
constexpr int kLastPort = 65535;
} // namespace

CDlgOptionNetwork::CDlgOptionNetwork(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent)
    : COptionsPage(pLanguage, pUtilFuncs, kDialogId, pParent)
{
    m_pUseProxy = Labelled<QCheckBox>(this, kDialogId, kUseProxy);
    m_pAuthentication = Labelled<QCheckBox>(this, kDialogId, kAuthentication);
    const int edits[4] = {kAddress, kPort, kUserName, kPassword};
    const int labels[4] = {kAddressLabel, kPortLabel, kUserNameLabel, kPasswordLabel};
    for (int i = 0; i < 4; ++i) {
        m_pEdits[i] = Named(new QLineEdit(this), edits[i]);
        // The port edit takes seven characters though 65535 needs five, so a number past the range
        // can be typed and is caught only by PortIsValid.
        m_pEdits[i]->setMaxLength(kLimits[i]);
        m_pLabels[i] = Labelled<QLabel>(this, kDialogId, labels[i]);
    }
    m_pEdits[3]->setEchoMode(QLineEdit::Password);
    m_pEdits[1]->setMaximumWidth(80);
    auto* pProxy = new QGridLayout;
    pProxy->addWidget(m_pLabels[0], 0, 0);
    pProxy->addWidget(m_pEdits[0], 0, 1);
    pProxy->addWidget(m_pLabels[1], 0, 2);
    pProxy->addWidget(m_pEdits[1], 0, 3);
    pProxy->setColumnStretch(1, 1);
    auto* pLogin = new QGridLayout;
    pLogin->addWidget(m_pLabels[2], 0, 0);
    pLogin->addWidget(m_pEdits[2], 0, 1);
    pLogin->addWidget(m_pLabels[3], 1, 0);
    pLogin->addWidget(m_pEdits[3], 1, 1);
    auto* pDefaults = Labelled<QPushButton>(this, kDialogId, kRestoreDefaults);
    pDefaults->setAutoDefault(false);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(m_pTitle);
    pLayout->addWidget(m_pUseProxy);
    pLayout->addLayout(pProxy);
    pLayout->addWidget(m_pAuthentication);
    pLayout->addLayout(pLogin);
    pLayout->addStretch(1);
    pLayout->addWidget(pDefaults, 0, Qt::AlignRight);
    // clicked is sent for the user's clicks but not for setChecked, which is why OnInitDialog has
    // to call EnableControls itself.
    connect(m_pUseProxy, &QCheckBox::clicked, this, &CDlgOptionNetwork::EnableControls);
    connect(m_pAuthentication, &QCheckBox::clicked, this, &CDlgOptionNetwork::EnableControls);
    connect(pDefaults, &QPushButton::clicked, this, &CDlgOptionNetwork::OnRestoreDefaults);
}

void CDlgOptionNetwork::OnInitDialog()
{
    m_pUseProxy->setChecked(m_pSettings->useProxy);
    m_pAuthentication->setChecked(m_pSettings->proxyUseAuthentication);
    m_pEdits[0]->setText(m_pSettings->proxyAddr);
    m_pEdits[1]->setText(QString::number(m_pSettings->proxyPort));
    m_pEdits[2]->setText(m_pSettings->proxyUserName);
    m_pEdits[3]->setText(m_pSettings->proxyPassword);
    EnableControls();
}

void CDlgOptionNetwork::EnableControls()
{
    const bool proxy = m_pUseProxy->isChecked();
    const bool login = proxy && m_pAuthentication->isChecked();
    for (int i = 0; i < 4; ++i) {
        // Address and port (0 and 1) follow the proxy box; user name and password (2 and 3) need
        // both boxes ticked.
        m_pLabels[i]->setEnabled(i < 2 ? proxy : login);
        m_pEdits[i]->setEnabled(i < 2 ? proxy : login);
    }
    // The box keeps its tick while disabled, and Apply stores that tick even with the proxy off.
    m_pAuthentication->setEnabled(proxy);
}

bool CDlgOptionNetwork::PortIsValid() const
{
    // With the proxy off any port passes. With it on, 1 and 65535 pass while 0 and 65536 do not.
    const int port = ReadDecimal(m_pEdits[1]->text());
    return !m_pUseProxy->isChecked() || (port >= kFirstPort && port <= kLastPort);
}

bool CDlgOptionNetwork::CheckPort()
{
    if (PortIsValid())
        return true;
    Message(g_resources.GetDialogText(kDialogId, kPortRangeMessage), CMessageBox::IconExclamation);
    // The focus and the selection let the user type over the wrong port at once. The page must
    // already be the one shown for this to be seen.
    m_pEdits[1]->setFocus();
    m_pEdits[1]->selectAll();
    return false;
}

void CDlgOptionNetwork::Apply()
{
    m_pSettings->proxyAddr = m_pEdits[0]->text();
    m_pSettings->proxyPort = ReadDecimal(m_pEdits[1]->text());
    m_pSettings->proxyUserName = m_pEdits[2]->text();
    m_pSettings->proxyPassword = m_pEdits[3]->text();
    m_pSettings->useProxy = m_pUseProxy->isChecked();
    m_pSettings->proxyUseAuthentication = m_pAuthentication->isChecked();
}

void CDlgOptionNetwork::OnRestoreDefaults()
{
    // The defaults go straight into the settings without waiting for Apply, and reloading the
    // controls drops what was typed on this page.
    m_pSettings->SetNetworkDefaults();
    OnInitDialog();
}
