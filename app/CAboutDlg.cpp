#include "app/CAboutDlg.h"

#include "app/AppIds.h"
#include "app/CTovrinApp.h"
#include "core/CLanguage.h"
#include "core/CLanguageResources.h"
#include "core/CUtilFuncs.h"
#include "platform/CUrlOpener.h"
#include "resources/pictures/CPictures.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QUrl>

namespace {
// The button's width in the box's layout (50 dialog units).
constexpr int kOkWidth = 75;
} // namespace

CAboutDlg::CAboutDlg(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent)
    : QDialog(pParent), m_pLanguage(pLanguage), m_pUtilFuncs(pUtilFuncs)
{
    setObjectName(QString::number(AppId::AboutDialog));
    // The box is the picture's size whatever the language: a longer line of
    // the maker wraps rather than widen the box past its background.
    const QImage picture = LoadPicture(AppId::AboutPicture);
    setFixedSize(picture.size());

    m_pMakerLine = new QLabel(g_resources.GetDialogText(AppId::AboutDialog, AppId::AboutMakerLine), this);
    m_pMakerLine->setObjectName(QString::number(AppId::AboutMakerLine));
    m_pMakerLine->setWordWrap(true);
    m_pLink = new QLabel(this);
    m_pLink->setObjectName(QString::number(AppId::AboutLink));
    m_pLink->setCursor(Qt::PointingHandCursor);
    m_pLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    m_pOk = new QPushButton(g_resources.GetDialogText(AppId::AboutDialog, AppId::OkButton), this);
    m_pOk->setObjectName(QString::number(AppId::OkButton));
    m_pOk->setDefault(true);
    connect(m_pOk, &QPushButton::clicked, this, &QDialog::accept);
    // A click on the link opens the address on the desktop; the box stays.
    connect(m_pLink, &QLabel::linkActivated, this, [](const QString& link) { CUrlOpener::OpenUrl(QUrl(link)); });

    // The picture fills the box; the text, the link and OK sit along its
    // bottom edge.
    auto* pTexts = new QVBoxLayout;
    pTexts->setSpacing(2);
    pTexts->addWidget(m_pMakerLine);
    pTexts->addWidget(m_pLink);
    // OK is as narrow as the box's layout has it, so that the web address
    // beside it is shown whole.
    m_pOk->setFixedWidth(kOkWidth);
    auto* pBottom = new QHBoxLayout;
    pBottom->setSpacing(4);
    pBottom->addLayout(pTexts, 1);
    pBottom->addWidget(m_pOk, 0, Qt::AlignBottom);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(7, 8, 8, 8);
    pLayout->addStretch(1);
    pLayout->addLayout(pBottom);
}

bool CAboutDlg::OnInitDialog()
{
    const QString version = m_pUtilFuncs->AnsiToWide(QByteArray(CTovrinApp::kVersion));
    setWindowTitle(QStringLiteral("%1 - %2").arg(m_pLanguage->GetText(CLanguage::kProductNameText), version));
    const QString address = CTovrinApp::WebAddress();
    m_pLink->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(address.toHtmlEscaped(), address.toHtmlEscaped()));
    m_pOk->setFocus();
    return true;
}

int CAboutDlg::DoModal()
{
    OnInitDialog();
    return exec();
}

void CAboutDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.drawImage(QPoint(0, 0), LoadPicture(AppId::AboutPicture));
}
