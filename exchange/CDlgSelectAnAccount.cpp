/*
 * Asks which of the project's accounts to use, with an extra choice of making all accounts new
 * when the question concerns an account named in a file. The constructor builds every widget but
 * hides the parts for that second case; OnInitDialog reads m_request and shows them if needed, so
 * the request must be filled before DoModal. The answer is left in m_strChosenName and m_bAllNew,
 * to be read after IDOK. Editing the accounts from here changes the list the request points to,
 * and the choices are then filled again.
 */
#include "exchange/CDlgSelectAnAccount.h"

#include "core/CLanguage.h"
#include "core/CLanguageResources.h"
#include "document/CDialogFactory.h"
#include "exchange/ExchangeIds.h"
#include "model/CProject.h"
#include "model/CProjectCalculator.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using namespace ExchangeId;

CDlgSelectAnAccount::CDlgSelectAnAccount(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent)
    : QDialog(pParent), m_pLanguage(pLanguage), m_pUtilFuncs(pUtilFuncs)
{
    // Texts are looked up by dialog and control id; id 0 gives the window title.
    const auto label = [](int id) { return g_resources.GetDialogText(SelectAccountDialog, id); };
    // Object names are the ids as decimal text, here and on the controls below, so findChild can
    // reach a widget by its id.
    setObjectName(QString::number(SelectAccountDialog));
    setWindowTitle(label(0));
    auto* pPrompt = new QLabel(label(PromptLabel), this);
    pPrompt->setObjectName(QString::number(PromptLabel));
    // What the file says of an account the project lacks; filled at opening.
    m_pFileAccount = new QLabel(this);
    m_pFileAccount->setObjectName(QString::number(FileAccountLabel));
    m_pFileAccount->setWordWrap(true);
    m_pFileAccount->hide();
    m_pAccountList = new QComboBox(this);
    m_pAccountList->setObjectName(QString::number(ExchangeId::AccountList));
    // Keeps room for about 24 characters even when the list is empty or its names are short.
    m_pAccountList->setMinimumContentsLength(24);
    auto* pEdit = new QToolButton(this);
    pEdit->setText(label(EditAccountsButton));
    pEdit->setObjectName(QString::number(EditAccountsButton));
    auto* pOk = new QPushButton(label(OkButton), this);
    pOk->setObjectName(QString::number(OkButton));
    pOk->setDefault(true);
    // Shown with the text of the base currency when the question is about
    // an account the file names.
    m_pAllNew = new QPushButton(this);
    m_pAllNew->setObjectName(QString::number(AllNewButton));
    m_pAllNew->hide();
    auto* pCancel = new QPushButton(label(CancelButton), this);
    pCancel->setObjectName(QString::number(CancelButton));
    connect(pOk, &QPushButton::clicked, this, &CDlgSelectAnAccount::OnSelectOk);
    connect(pCancel, &QPushButton::clicked, this, &CDlgSelectAnAccount::OnSelectCancel);
    connect(m_pAllNew, &QPushButton::clicked, this, &CDlgSelectAnAccount::OnAllNew);
    connect(pEdit, &QToolButton::clicked, this, &CDlgSelectAnAccount::OnEditAccounts);

    auto* pChoice = new QHBoxLayout;
    pChoice->addWidget(m_pAccountList, 1);
    pChoice->addWidget(pEdit);
    auto* pLine = new QFrame(this);
    pLine->setFrameShape(QFrame::HLine);
    pLine->setFrameShadow(QFrame::Sunken);
    auto* pButtons = new QHBoxLayout;
    // The stretch after this button keeps it at the left edge and pushes OK and Cancel to the
    // right.
    pButtons->addWidget(m_pAllNew);
    pButtons->addStretch(1);
    pButtons->addWidget(pOk);
    pButtons->addWidget(pCancel);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pFileAccount);
    pLayout->addWidget(pPrompt);
    pLayout->addLayout(pChoice);
    pLayout->addWidget(pLine);
    pLayout->addLayout(pButtons);
    // The dialog always takes the size its layout asks for. It therefore grows by itself when
    // OnInitDialog shows the hidden label and button, and cannot be resized by hand.
    pLayout->setSizeConstraint(QLayout::SetFixedSize);
}

bool CDlgSelectAnAccount::OnInitDialog()
{
    // Without a file account the label and the button for new accounts stay hidden, leaving the
    // prompt and the list.
    if (!m_request.strFileAccount.isEmpty()) {
        const auto label = [](int id) { return g_resources.GetDialogText(SelectAccountDialog, id); };
        const CProject* pProject = m_request.pProject;
        // Project and base currency may both be null; the texts then get an empty code.
        const QString base = pProject && pProject->m_pBase ? pProject->m_pBase->codeStr : QString();
        QString text = label(FileAccountLabel).arg(m_request.strFileAccount);
        text += u' ';
        // An empty strCurrency means the file gives no currency, so the text names the base
        // currency instead. The button's text below follows the same test.
        text += m_request.strCurrency.isEmpty() ? label(NoCurrencyLabel).arg(base)
                                                : label(CurrencyLabel).arg(m_request.strCurrency);
        m_pFileAccount->setText(text);
        // Wide enough for the text to wrap into a few lines, not one word
        // a line.
        m_pFileAccount->setMinimumWidth(fontMetrics().averageCharWidth() * 48);
        m_pFileAccount->show();
        // A file that says each account's currency has its new accounts made
        // in those; one that says none, in the base currency.
        m_pAllNew->setText(m_request.strCurrency.isEmpty() ? label(AllNewButton).arg(base)
                                                           : label(AllNewInFileCurrenciesButton));
        m_pAllNew->show();
    }
    FillAccounts();
    return true;
}

void CDlgSelectAnAccount::FillAccounts()
{
    // Also called after the accounts were edited, so the old rows go first.
    m_pAccountList->clear();
    const bool several = m_request.pProject && m_request.pProject->HasSeveralCurrencies();
    if (m_request.pAccounts)
        for (const CAccount& account : *m_request.pAccounts) {
            // Only accounts of the currency the file's amounts are in.
            if (!m_request.strCurrency.isEmpty() && account.GetCurrencyCodeText() != m_request.strCurrency)
                continue;
            // The row may show more than the name: with several currencies "Savings" reads
            // "Savings (EUR)". The bare name is kept as item data, which is what OnSelectOk
            // returns. Both values go into one arg call, so a "%2" inside an account name is not
            // replaced.
            m_pAccountList->addItem(
                several ? QStringLiteral("%1 (%2)").arg(account.m_strName, account.GetCurrencyCodeText())
                        : account.m_strName,
                account.m_strName);
        }
    // Has to follow the loop, since a combo box selects the first row added to an empty list by
    // itself. With no row selected, an account is only returned if the user picked one.
    m_pAccountList->setCurrentIndex(-1);
}

void CDlgSelectAnAccount::OnSelectOk()
{
    const int index = m_pAccountList->currentIndex();
    // OK without a choice is accepted too: the caller then gets IDOK with an empty name and must
    // handle it.
    m_strChosenName = index < 0 ? QString() : m_pAccountList->itemData(index).toString();
    accept();
}

void CDlgSelectAnAccount::OnAllNew()
{
    // The name is emptied so that a name left from before cannot be taken for the answer beside
    // m_bAllNew.
    m_strChosenName.clear();
    m_bAllNew = true;
    accept();
}

void CDlgSelectAnAccount::OnSelectCancel()
{
    reject();
}

void CDlgSelectAnAccount::OnEditAccounts()
{
    // Recalculated before the accounts dialog opens on the same list; without a calculator this
    // step is skipped.
    if (m_request.pCalculator)
        m_request.pCalculator->Recalculate(true);
    CAccountsRequest request;
    request.pManager = m_request.pManager;
    request.pProject = m_request.pProject;
    request.pSettings = m_request.pSettings;
    request.strTitle = m_pLanguage->GetText(AccountsText);
    request.pAccounts = m_request.pAccounts;
    request.pCalculator = m_request.pCalculator;
    request.pMonths = m_request.pMonths;
    const CChangedWithUndoResult result = CDialogFactory::Current().RunAccounts(request);
    // Refilling brings in new or renamed accounts but drops the current selection, so it is done
    // only after a change. The currency filter applies again: an account added in another currency
    // than the file's does not appear.
    if (result.bChanged)
        FillAccounts();
}

int CDlgSelectAnAccount::DoModal()
{
    // Fills the dialog from m_request before it is shown; a request set later has no effect on the
    // texts.
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}
