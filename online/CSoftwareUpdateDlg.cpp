/*
 * Runs the whole update conversation in one modal dialog: it checks for a newer version, offers
 * it, downloads the installer and closes with IDOK. The check starts before the dialog's event
 * loop, and its answer passes through OnCheckAnswered to OnUpdateStatus, which picks the view to
 * show. The download button starts the second worker, whose result returns to OnUpdateStatus the
 * same way. m_bIdle decides what Cancel means: with work running it stops the worker, otherwise it
 * closes the dialog. Both workers are stopped before the dialog ends.
 */
#include "online/CSoftwareUpdateDlg.h"

#include "controls/CCvHyperLink.h"
#include "controls/CCvStatic.h"
#include "core/CLanguage.h"
#include "core/CLanguageResources.h"
#include "core/CUtilFuncs.h"
#include "document/CUpdateAuthenticity.h"
#include "online/CInstallerDownload.h"
#include "online/CServiceQuery.h"
#include "online/CWebService.h"
#include "online/DownloadTexts.h"
#include "platform/CRegistryStore.h"
#include "platform/DialogResults.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {

// Ids for CLanguage::GetText. The captions of the controls come from the dialog resources instead.
constexpr int kTextError = 45;
constexpr int kTextConnecting = 103;
constexpr int kTextConnected = 104;
constexpr int kTextCheckTitle = 105;
constexpr int kTextLookingUp = 106;
constexpr int kTextChecked = 107;
constexpr int kTextUserAbort = 108;
constexpr int kTextStartingInstall = 109;
constexpr int kTextClose = 110;
constexpr int kTextManualLink = 111;
constexpr int kTextCheckComplete = 112;
constexpr int kTextNoNewVersion = 113;
constexpr int kTextDownload = 114;
constexpr int kTextNewVersion = 115;
constexpr int kTextFileSize = 116;
constexpr int kTextCannotCreate = 118;
// The remembered download folder ("Software Update").
constexpr const char* kDownloadFolderValue = "1010";
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr int kInfoSizeNewVersion = 13;
constexpr int kInfoSizeError = 8;
// Room for the longest status line of any language.
constexpr int kStatusLineWidth = 400;

// The info line of dialog 227: a static whose long texts (an error message)
// wrap at the dialog's width instead of widening it.
class CWrappingStatic : public CCvStatic
{
public:
    explicit CWrappingStatic(const QString& text, QWidget* pParent) : CCvStatic(text, pParent)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setWordWrap(true);
    }
    // The wanted width is that of the unwrapped text up to kWrapWidth, and the height follows from
    // it: a text 900 pixels wide asks for 380 and several rows, one of 200 keeps 200.
    QSize sizeHint() const override
    {
        const QSize natural = CCvStatic::sizeHint();
        const int width = qMin(natural.width(), kWrapWidth);
        return QSize(width, heightForWidth(width));
    }
    QSize minimumSizeHint() const override
    {
        return QSize(qMin(CCvStatic::sizeHint().width(), kWrapWidth), heightForWidth(kWrapWidth));
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // An empty text is measured as one blank, so the control keeps the height of a row.
        const QString shown = text().isEmpty() ? QStringLiteral(" ") : text();
        return QFontMetrics(TextFont()).boundingRect(QRect(0, 0, width - 2, 100000), Qt::TextWordWrap, shown).height() +
               2;
    }

private:
    static constexpr int kWrapWidth = 380;
};

QString Lines(int count)
{
    return QStringLiteral("\r\n").repeated(count);
}

// Qt breaks lines at line feeds alone.
QString Shown(QString text)
{
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

} // namespace

CSoftwareUpdateDlg::CSoftwareUpdateDlg(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent)
    : QDialog(pParent), m_pLanguage(pLanguage), m_pUtil(pUtilFuncs)
{
    setObjectName(QString::number(kDialogId));
    BuildControls();
}

CSoftwareUpdateDlg::~CSoftwareUpdateDlg()
{
    // done has normally stopped the workers by now; this covers a dialog destroyed without it. A
    // second call finds null pointers and does nothing.
    StopWorkers();
}

QString CSoftwareUpdateDlg::Text(int nId) const
{
    return m_pLanguage->GetText(nId);
}

void CSoftwareUpdateDlg::BuildControls()
{
    // Captions are looked up by control id; id 0 gives the window title.
    const auto text = [](int id) { return g_resources.GetDialogText(kDialogId, id); };
    setWindowTitle(text(0));
    m_pTitle = new CCvStatic(text(IdTitle), this);
    m_pTitle->setObjectName(QString::number(IdTitle));
    m_pStatus = new QLabel(text(IdStatus), this);
    m_pStatus->setObjectName(QString::number(IdStatus));
    m_pStatus->setWordWrap(true);
    m_pStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pProgress = new QProgressBar(this);
    m_pProgress->setObjectName(QString::number(IdProgress));
    m_pProgress->setTextVisible(false);
    m_pInfo = new CWrappingStatic(text(IdInfo), this);
    m_pInfo->setObjectName(QString::number(IdInfo));
    m_pLinkLabel = new QLabel(text(IdLinkLabel), this);
    m_pLinkLabel->setObjectName(QString::number(IdLinkLabel));
    m_pLinkLabel->setWordWrap(true);
    m_pLink = new CCvHyperLink(this);
    m_pLink->setObjectName(QString::number(IdLink));
    m_pLink->m_bUrlMode = true;
    m_pDownloadButton = new QPushButton(text(IdDownload), this);
    m_pDownloadButton->setObjectName(QString::number(IdDownload));
    m_pDownloadButton->setDefault(true);
    m_pCancel = new QPushButton(text(IdCancel), this);
    m_pCancel->setObjectName(QString::number(IdCancel));
    // Without this the button would take over the Enter key from the download button when it gets
    // the focus.
    m_pCancel->setAutoDefault(false);

    // The title on a white band across the top, the state of the check or
    // the download below it, then the offer or the error, the link to the
    // download page and the buttons.
    auto* pButtons = new QHBoxLayout;
    pButtons->addStretch(1);
    pButtons->addWidget(m_pDownloadButton);
    pButtons->addWidget(m_pCancel);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pTitle);
    pLayout->addWidget(m_pStatus);
    pLayout->addWidget(m_pProgress);
    pLayout->addWidget(m_pInfo);
    pLayout->addStretch(1);
    pLayout->addWidget(m_pLinkLabel);
    pLayout->addWidget(m_pLink);
    pLayout->addLayout(pButtons);
    setMinimumWidth(kStatusLineWidth);

    connect(m_pDownloadButton, &QPushButton::clicked, this, [this] { OnDownload(); });
    connect(m_pCancel, &QPushButton::clicked, this, [this] { OnCancel(); });
}

int CSoftwareUpdateDlg::DoModal()
{
    // The views read their texts through these pointers, so without them the dialog is not run at
    // all.
    if (!m_pLanguage || !m_pUtil)
        return kDialogNotCreated;
    // The worker starts before exec, but its signals are queued to this thread and wait for the
    // event loop.
    OnInitDialog();
    return exec();
}

bool CSoftwareUpdateDlg::OnInitDialog()
{
    // From here until the check ends, Cancel stops the check instead of closing the dialog.
    m_bIdle = false;
    m_pProgress->setRange(0, 100);
    m_pProgress->setValue(0);
    SetStatus(Text(kTextConnecting));

    m_pTitle->SetTextBold(true);
    m_pTitle->m_crText = kBlack;
    m_pTitle->m_crBack = kWhite;
    SetTitle(Text(kTextCheckTitle));

    m_pInfo->SetTextBold(true);
    m_pInfo->m_crText = kBlack;
    m_pInfo->SetWindowText(QString());
    m_pInfo->hide();
    m_pLink->SetWindowText(m_setup.strDownloadPage);
    m_pLink->m_strUrl = m_setup.strDownloadPage;
    m_pLink->hide();
    m_pLinkLabel->hide();
    m_pDownloadButton->hide();

    const QString base = CWebService::BaseUrl(*m_pUtil);
    CServiceQuery::CInput input;
    input.strAgent = QLatin1String(CWebService::kAgentUpdate);
    // Without a base address the query sends nothing and answers with an empty text, so this case
    // takes the same path as a service that did not reply.
    input.strUrl = base.isEmpty() ? QString() : CWebService::UpdateCheckUrl(base);
    input.proxy = m_setup.proxy;
    m_pCheck = std::make_unique<CServiceQuery>(input);
    connect(m_pCheck.get(), &CServiceQuery::Started, this, [this] { SetStatus(Text(kTextLookingUp)); });
    connect(m_pCheck.get(), &CServiceQuery::Answered, this, &CSoftwareUpdateDlg::OnCheckAnswered);
    m_pCheck->Start();
    return true;
}

void CSoftwareUpdateDlg::SetStatus(const QString& text)
{
    m_pStatus->setText(Shown(text));
}

void CSoftwareUpdateDlg::SetTitle(const QString& text)
{
    m_pTitle->SetWindowText(text);
    m_pTitle->repaint();
}

void CSoftwareUpdateDlg::OnCheckAnswered(const QString& answer)
{
    // A report still queued when the dialog ended.
    if (!m_pCheck)
        return;
    // Tested before parsing, because a cancelled query also answers with an empty text and could
    // not be told from a failed request.
    if (m_pCheck->IsCancelled()) {
        OnUpdateStatus(KindError, Text(kTextUserAbort));
        return;
    }
    SetStatus(Text(kTextChecked));
    const CWebService::CUpdateOffer offer = CWebService::ParseUpdateCheck(answer);
    m_strLink = offer.link;
    m_pProgress->setValue(100);
    // Only a version text names an offer: it becomes part of a file name.
    if (CWebService::OffersUpdate(offer, m_setup.strVersion))
        OnUpdateStatus(KindNewVersion, offer.version + u'|' + offer.size + u'|' + offer.link);
    else
        OnUpdateStatus(KindNoUpdate, QString());
}

// Both workers' outcomes end here. Each known kind leaves the dialog idle, so the next Cancel
// closes it; for KindError it is ShowError that sets the flag. The return value is always 0.
long CSoftwareUpdateDlg::OnUpdateStatus(int nKind, const QString& text)
{
    switch (nKind) {
    case KindError:
        ShowError(text);
        break;
    case KindNewVersion:
        m_bIdle = true;
        ShowNewVersion(text);
        break;
    case KindNoUpdate:
        m_bIdle = true;
        ShowNoUpdate();
        break;
    case KindInstallerComplete:
        m_bIdle = true;
        m_bDownloaded = true;
        m_pProgress->hide();
        SetTitle(Text(kTextStartingInstall));
        SetStatus(Text(kTextStartingInstall));
        // The delay leaves the message readable. The dialog is already idle, so Cancel can close
        // it meanwhile; the visibility test then keeps the timer from ending it a second time, and
        // the timer is dropped if the dialog is destroyed.
        QTimer::singleShot(m_setup.nInstallDelayMs, this, [this] {
            if (isVisible())
                done(IDOK);
        });
        break;
    default:
        break;
    }
    return 0;
}

void CSoftwareUpdateDlg::ShowNoUpdate()
{
    SetTitle(Text(kTextCheckComplete));
    m_pProgress->hide();
    SetStatus(Text(kTextNoNewVersion));
    m_bIdle = true;
    m_pCancel->setText(Text(kTextClose));
}

void CSoftwareUpdateDlg::ShowNewVersion(const QString& text)
{
    SetTitle(Text(kTextCheckComplete));
    m_pProgress->hide();
    const qsizetype first = text.indexOf(u'|');
    const qsizetype second = first < 0 ? -1 : text.indexOf(u'|', first + 1);
    m_strVersion = first < 0 ? text : text.left(first);
    m_strSize = first < 0 ? QString() : text.mid(first + 1, second < 0 ? -1 : second - first - 1);
    // This replaces the link stored by OnCheckAnswered, and OnDownload uses it. Bars within the
    // link are removed.
    m_strLink = second < 0 ? QString() : text.mid(second + 1).remove(u'|');
    SetStatus(Text(kTextNewVersion) + Lines(3) + QStringLiteral("   ") + Text(kTextFileSize) + u':' + m_strSize +
              QStringLiteral(" Mb"));
    m_pLinkLabel->setText(Text(kTextManualLink));
    m_pLinkLabel->show();
    m_pInfo->SetTextSize(kInfoSizeNewVersion);
    m_pInfo->SetWindowText(Shown(QStringLiteral("\r\n Corvane Tovrin ") + m_strVersion));
    m_pInfo->show();
    m_pLink->show();
    m_pDownloadButton->show();
    m_pDownloadButton->setFocus();
}

// The final view for a cancelled check and for each download that did not complete. The message
// goes to the info line, which wraps it, and the status line is hidden. The link stays as the way
// to fetch the file by hand, while the download button goes, since OnDownload would not start a
// second transfer.
void CSoftwareUpdateDlg::ShowError(const QString& error)
{
    SetTitle(Text(kTextError));
    m_pProgress->hide();
    SetStatus(Lines(5));
    m_pLinkLabel->setText(Text(kTextManualLink));
    m_pLinkLabel->show();
    m_pLink->show();
    m_pDownloadButton->hide();
    m_bIdle = true;
    m_pCancel->setText(Text(kTextClose));
    m_pStatus->hide();
    m_pInfo->SetTextSize(kInfoSizeError);
    m_pInfo->SetWindowText(Shown(QStringLiteral("\r\n") + error));
    m_pInfo->show();
    m_pInfo->repaint();
}

void CSoftwareUpdateDlg::OnDownload()
{
    // The download object is kept after it ends, so a dialog makes one download at most.
    if (m_pDownload)
        return;
    // Cancel now aborts the transfer instead of closing the dialog.
    m_bIdle = false;
    SetTitle(Text(kTextDownloading));
    m_pLinkLabel->hide();
    m_pLink->hide();
    m_pDownloadButton->hide();
    m_pProgress->setRange(0, 100);
    m_pProgress->setValue(0);
    m_pProgress->show();

    CInstallerDownload::CInput input;
    input.strLink = m_strLink;
    input.strVersion = m_strVersion;
    input.strSize = m_strSize;
    // An empty folder is not caught here: the download then ends with CannotCreate and the user
    // sees that error.
    input.strFolder = m_pUtil->RegReadString(true, CRegistryStore::ProductKey(), QLatin1String(kDownloadFolderValue));
    // The worker does not own this object, so one passed in the setup must outlive the download.
    input.pAuthenticity = m_setup.pAuthenticity ? m_setup.pAuthenticity : &CUpdateAuthenticity::Current();
    m_pDownload = std::make_unique<CInstallerDownload>(input);
    // The lambdas below hold their own copy, as they run after this method has returned.
    const QString downloadLine = Lines(3) + Text(kTextDownload) + QStringLiteral(": ");
    connect(m_pDownload.get(), &CInstallerDownload::Connected, this, [this, downloadLine] {
        SetStatus(Text(kTextConnected));
        SetStatus(downloadLine + u'0');
    });
    connect(m_pDownload.get(), &CInstallerDownload::Received, this, [this, downloadLine](qint64 total, int percent) {
        // Bytes are shown in units of 1024: 1536000 bytes read "1500 Kb".
        SetStatus(downloadLine + QString::asprintf("%.0f Kb", double(total) / 1024.0));
        // Without a known end the bar only shows that the download runs.
        if (percent < 0) {
            m_pProgress->setRange(0, 0);
        } else {
            // The range is set again each time because an earlier report without a known end may
            // have left the bar in its busy state.
            m_pProgress->setRange(0, 100);
            m_pProgress->setValue(percent);
        }
    });
    connect(m_pDownload.get(), &CInstallerDownload::Finished, this, &CSoftwareUpdateDlg::OnDownloadFinished);
    // Started only after the signals are connected, so no report is missed.
    m_pDownload->Start();
}

void CSoftwareUpdateDlg::OnDownloadFinished(int nResult, const QString& message)
{
    if (!m_pDownload)
        return;
    switch (nResult) {
    case CInstallerDownload::Complete:
        SetStatus(Lines(3) + Text(kTextDownload) + QStringLiteral(": Ok"));
        m_pProgress->setRange(0, 100);
        m_pProgress->setValue(100);
        // Copied now, because done destroys the download object and the path it holds.
        m_strInstallerPath = m_pDownload->InstallerPath();
        OnUpdateStatus(KindInstallerComplete, QString());
        break;
    case CInstallerDownload::Aborted:
        m_strInstallerPath.clear();
        OnUpdateStatus(KindError, Text(kTextUserAbort));
        break;
    case CInstallerDownload::CannotCreate:
        OnUpdateStatus(KindError, Text(kTextCannotCreate));
        break;
    case CInstallerDownload::Refused:
        OnUpdateStatus(KindError, g_resources.GetDialogText(kDialogId, IdRefusedText));
        break;
    default:
        // Covers Failed, the result whose message says why the transfer broke off.
        OnUpdateStatus(KindError, message);
        break;
    }
}

void CSoftwareUpdateDlg::OnCancel()
{
    // While work runs, the first Cancel only asks the worker to stop, and the dialog stays open to
    // show the abort message. The flag is set at once below, so a second Cancel closes the dialog
    // even if that report has not arrived.
    if (m_bIdle) {
        done(IDCANCEL);
        return;
    }
    // The running worker stops at once and reports "User abort.".
    m_bIdle = true;
    if (m_pCheck)
        m_pCheck->Cancel();
    if (m_pDownload)
        m_pDownload->Cancel();
}

void CSoftwareUpdateDlg::reject()
{
    // Escape and the window's close button arrive here, so they too abort running work first
    // instead of closing the dialog over it.
    OnCancel();
}

void CSoftwareUpdateDlg::StopWorkers()
{
    // Their reports still queued for the dialog go nowhere.
    for (QObject* pWorker : {static_cast<QObject*>(m_pCheck.get()), static_cast<QObject*>(m_pDownload.get())}) {
        if (pWorker)
            disconnect(pWorker, nullptr, this, nullptr);
    }
    // Both are cancelled before either is destroyed: the destructors join the threads, and a
    // transfer still running would hold up this one.
    if (m_pCheck)
        m_pCheck->Cancel();
    if (m_pDownload)
        m_pDownload->Cancel();
    // The null pointers are also what OnCheckAnswered and OnDownloadFinished test, to ignore a
    // report that was posted before the disconnect.
    m_pCheck.reset();
    m_pDownload.reset();
}

void CSoftwareUpdateDlg::done(int nResult)
{
    // The workers are joined before exec returns, so none outlives the modal call. This can block
    // briefly until an aborted request has ended.
    StopWorkers();
    QDialog::done(nResult);
}

CSoftwareUpdateResult RunSoftwareUpdateDialog(const CSoftwareUpdateRequest& request, const QString& version,
                                              const QString& downloadPage)
{
    // With no active window the dialog has no parent and stands alone.
    CSoftwareUpdateDlg dialog(&g_language, &g_utilFuncs, QApplication::activeWindow());
    CSoftwareUpdateDlg::CSetup setup;
    setup.strVersion = version;
    setup.strDownloadPage = downloadPage;
    if (request.pSettings)
        setup.proxy = request.pSettings->GetProxySettings();
    dialog.SetSetup(setup);
    CSoftwareUpdateResult result;
    // Blocks until the dialog has closed. The values below are filled in whatever the modal
    // result, and are copied out before the dialog is destroyed.
    result.nModalResult = dialog.DoModal();
    result.bInstallReady = dialog.IsDownloaded();
    result.strInstallerPath = dialog.InstallerPath();
    return result;
}
