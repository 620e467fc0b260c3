/*
 * Runs the support form: it tests the connection, shows a system report and posts the user's
 * message to the web service. DoModal prepares the window through OnInitDialog, which starts the
 * test and builds the report, and then enters the event loop. The test's answer arrives in
 * OnConnectionTested, which settles the status line and whether Send stays usable. OnSend collects
 * the fields and posts them behind the wait dialog. Version and proxy have to be set before
 * DoModal, because the report and the test read them there, and done stops the test before the
 * loop ends.
 */
#include "online/CDlgSupport.h"

#include "controls/CCvPlainTextEdit.h"
#include "controls/CCvStatic.h"
#include "controls/CDlgWait.h"
#include "core/CLanguage.h"
#include "core/CLanguageResources.h"
#include "core/CLocaleInfo.h"
#include "core/CUtilFuncs.h"
#include "model/CCategory.h"
#include "online/CHttpClient.h"
#include "online/CServiceQuery.h"
#include "online/CSystemReport.h"
#include "online/CWebService.h"
#include "platform/DialogResults.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

constexpr COLORREF kCheckingColour = RGB(128, 128, 128);
constexpr COLORREF kConnectedColour = RGB(0, 180, 0);
constexpr COLORREF kNotConnectedColour = RGB(150, 0, 0);
constexpr COLORREF kStatusBackColour = RGB(255, 255, 255);
constexpr int kStatusTextSize = 9;
// Room for a message of a few lines beside the report.
constexpr int kMessageRoomWidth = 520;

} // namespace

CDlgSupport::CDlgSupport(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent)
    : QDialog(pParent), m_pLanguage(pLanguage), m_pUtil(pUtilFuncs)
{
    // The dialog and its controls carry their numeric ids as object names, so findChild with
    // "1000" reaches the name box.
    setObjectName(QString::number(kDialogId));
    BuildControls();
}

CDlgSupport::~CDlgSupport()
{
    StopConnectionTest();
}

void CDlgSupport::BuildControls()
{
    const auto text = [](int id) { return g_resources.GetDialogText(kDialogId, id); };
    // Returns the plain QWidget, so each caller casts back to the type it has just created; the
    // static_cast holds only while the two types on one line agree.
    const auto name = [](QWidget* pWidget, int id) {
        pWidget->setObjectName(QString::number(id));
        return pWidget;
    };
    setWindowTitle(text(0));
    m_pStatus = static_cast<CCvStatic*>(name(new CCvStatic(this), IdStatus));
    m_pName = static_cast<QLineEdit*>(name(new QLineEdit(this), IdName));
    m_pEmail = static_cast<QLineEdit*>(name(new QLineEdit(this), IdEmail));
    m_pSubject = static_cast<QLineEdit*>(name(new QLineEdit(this), IdSubject));
    m_pMessage = static_cast<QPlainTextEdit*>(name(new CCvPlainTextEdit(this), IdMessage));
    m_pSystemInformation = static_cast<QPlainTextEdit*>(name(new CCvPlainTextEdit(this), IdSystemInformation));
    m_pSystemInformation->setReadOnly(true);
    m_pImprove = static_cast<QCheckBox*>(name(new QCheckBox(text(IdImprove), this), IdImprove));
    m_pSend = static_cast<QPushButton*>(name(new QPushButton(text(IdSend), this), IdSend));
    m_pClose = static_cast<QPushButton*>(name(new QPushButton(text(IdClose), this), IdClose));
    // Return in a one-line field presses Send. Close gives up autoDefault because QDialog would
    // otherwise make it the default button while it has the focus.
    m_pSend->setDefault(true);
    m_pClose->setAutoDefault(false);

    auto* pForm = new QFormLayout;
    pForm->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    const auto row = [&](int labelId, QWidget* pField) {
        auto* pLabel = static_cast<QLabel*>(name(new QLabel(text(labelId), this), labelId));
        // The buddy lets a mnemonic in the label's text move the focus to the field.
        pLabel->setBuddy(pField);
        pForm->addRow(pLabel, pField);
    };
    row(IdNameLabel, m_pName);
    row(IdEmailLabel, m_pEmail);
    row(IdSubjectLabel, m_pSubject);
    row(IdMessageLabel, m_pMessage);
    row(IdSystemInformationLabel, m_pSystemInformation);

    auto* pButtons = new QHBoxLayout;
    pButtons->addStretch(1);
    pButtons->addWidget(m_pSend);
    pButtons->addWidget(m_pClose);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pStatus);
    pLayout->addLayout(pForm, 1);
    pLayout->addWidget(m_pImprove);
    pLayout->addLayout(pButtons);
    setMinimumWidth(kMessageRoomWidth);

    connect(m_pSend, &QPushButton::clicked, this, [this] { OnSend(); });
    connect(m_pClose, &QPushButton::clicked, this, &CDlgSupport::reject);
    // A multi-line box has no limit of its own.
    connect(m_pMessage, &QPlainTextEdit::textChanged, this, [this] {
        const QString message = m_pMessage->toPlainText();
        if (message.size() <= kMessageLimit)
            return;
        // Pasting 20005 characters keeps the first 20000. setPlainText raises textChanged again,
        // but the nested call finds the length within the limit and returns. It also puts the
        // cursor at the start, hence the move to the end.
        m_pMessage->setPlainText(message.left(kMessageLimit));
        m_pMessage->moveCursor(QTextCursor::End);
    });
}

int CDlgSupport::DoModal()
{
    // Tested first because OnInitDialog dereferences m_pUtil and OnSend dereferences both
    // pointers.
    if (!m_pLanguage || !m_pUtil)
        return kDialogNotCreated;
    OnInitDialog();
    return exec();
}

bool CDlgSupport::OnInitDialog()
{
    m_pStatus->m_crText = kCheckingColour;
    m_pStatus->SetTextBold(true);
    m_pStatus->SetWindowText(QString::fromUtf8(kChecking));
    m_pStatus->m_crBack = kStatusBackColour;
    m_pStatus->SetTextSize(kStatusTextSize);
    m_pName->setMaxLength(kNameLimit);
    m_pEmail->setMaxLength(kEmailLimit);
    m_pSubject->setMaxLength(kSubjectLimit);
    // Comes after the checking text and colour are set, so that the result of the test replaces
    // them and not the other way round.
    StartConnectionTest();
    FillSystemReport();
    return true;
}

void CDlgSupport::StartConnectionTest()
{
    const QString base = CWebService::BaseUrl(*m_pUtil);
    CServiceQuery::CInput input;
    input.strAgent = QLatin1String(CWebService::kAgentConnection);
    // Without a base address the test is still started, with an empty URL, so there is no separate
    // path for that case here.
    input.strUrl = base.isEmpty() ? QString() : CWebService::ConnectionTestUrl(base);
    input.proxy = m_proxy;
    input.nLimitMs = m_nRequestLimitMs;
    m_pConnectionTest = std::make_unique<CServiceQuery>(input);
    // Connected before Start, so that no answer can come before there is a receiver.
    connect(m_pConnectionTest.get(), &CServiceQuery::Answered, this, &CDlgSupport::OnConnectionTested);
    m_pConnectionTest->Start();
}

void CDlgSupport::OnConnectionTested(const QString& answer)
{
    // A report still queued when the dialog ended.
    if (!m_pConnectionTest)
        return;
    if (CWebService::IsConnected(answer)) {
        m_pStatus->m_crText = kConnectedColour;
        m_pStatus->SetWindowText(QLatin1String(kConnected));
    } else {
        m_pStatus->m_crText = kNotConnectedColour;
        m_pStatus->SetWindowText(QLatin1String(kNotConnected));
        // Send is only ever switched off here; a successful test leaves it as it was.
        m_pSend->setEnabled(false);
    }
    // The colour is a plain field assignment, so the repaint is asked for explicitly.
    m_pStatus->update();
}

void CDlgSupport::FillSystemReport()
{
    m_strSystemInformation =
        CSystemReport::Build(*m_pUtil, CSystemReport::ReadMachine(*m_pUtil), CLocaleInfo::UserDefault(), m_strVersion);
    // replace changes the string in place, so the box gets a copy with bare line feeds while
    // m_strSystemInformation keeps its CR LF pairs. OnSend posts the member, not the text of the
    // box.
    QString shown = m_strSystemInformation;
    m_pSystemInformation->setPlainText(shown.replace(QLatin1String("\r\n"), QLatin1String("\n")));
}

QString CDlgSupport::MakeCategoryReport(const CCategoryList* pCategories, bool bChecked)
{
    if (!bChecked)
        return QStringLiteral("No");
    // Category "R&D" with subcategories "A" and "B", followed by "Misc" with none, gives
    // "YesCTG:[R{amp;}D::A;R{amp;}D::B;Misc;]". A null or empty list gives "YesCTG:[]".
    QString report = QStringLiteral("YesCTG:[");
    if (pCategories) {
        for (const CCategory& category : *pCategories) {
            if (category.m_subcategories.empty()) {
                report += category.m_strName + u';';
                continue;
            }
            for (const CCategory& subcategory : category.m_subcategories)
                report += category.m_strName + QStringLiteral("::") + subcategory.m_strName + u';';
        }
    }
    report += u']';
    // Done last and over the whole text, so category and subcategory names are both covered.
    return report.replace(u'&', QStringLiteral("{amp;}"));
}

void CDlgSupport::OnSend()
{
    CWebService::CSupportFields fields;
    fields.name = m_pName->text();
    fields.email = m_pEmail->text();
    fields.subject = m_pSubject->text();
    fields.message = m_pMessage->toPlainText();
    fields.systemInformation = m_strSystemInformation;
    // The two-argument arg fills both places in one pass, so a "%2" inside the product name would
    // stay as it is.
    fields.productAndVersion =
        QStringLiteral("%1 - %2").arg(m_pLanguage->GetText(CLanguage::kProductNameText), m_strVersion);
    fields.categoryReport = MakeCategoryReport(m_pCategories, m_pImprove->isChecked());
    const QString base = CWebService::BaseUrl(*m_pUtil);
    if (!base.isEmpty()) {
        CServiceQuery::CInput input;
        input.strAgent = QLatin1String(CWebService::kAgentSupport);
        input.strUrl = CWebService::ServiceUrl(base);
        input.bPost = true;
        input.strForm = CWebService::SupportForm(*m_pUtil, fields);
        input.proxy = m_proxy;
        input.nLimitMs = m_nRequestLimitMs;
        // The answer is not looked at; after Cancel the message stays here
        // to be sent again or closed.
        if (!CServiceQuery::RunBehindWait(std::move(input), QString(), this))
            return;
    }
    done(IDOK);
}

void CDlgSupport::StopConnectionTest()
{
    if (!m_pConnectionTest)
        return;
    // Disconnecting does not take back a call already queued to this dialog; the null test in
    // OnConnectionTested catches that one once the pointer is reset. Running this twice, from done
    // and then from the destructor, does nothing the second time.
    disconnect(m_pConnectionTest.get(), nullptr, this, nullptr);
    m_pConnectionTest.reset();
}

void CDlgSupport::reject()
{
    // QDialog's own reject would end with Rejected, which is 0; going through done gives the
    // caller IDCANCEL and stops the test as well.
    done(IDCANCEL);
}

void CDlgSupport::done(int nResult)
{
    // Stopped before QDialog::done lets exec return, so the test does not outlive the modal loop.
    StopConnectionTest();
    QDialog::done(nResult);
}

CDialogResult RunSupportDialog(const CSupportRequest& request, const QString& version)
{
    CDlgSupport dialog(&g_language, &g_utilFuncs, QApplication::activeWindow());
    // The setters run before DoModal, which reads version and proxy at once. The categories are
    // only pointed to and must live until the dialog ends, since OnSend reads them. Without
    // settings the proxy keeps its default value.
    dialog.SetCategories(request.pCategories);
    dialog.SetVersion(version);
    if (request.pSettings)
        dialog.SetProxy(request.pSettings->GetProxySettings());
    CDialogResult result;
    result.nModalResult = dialog.DoModal();
    return result;
}
