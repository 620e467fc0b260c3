/*
 * Joins four settings pages into one dialog, with a tree that picks the page shown in a stack. Run
 * hands over the settings to edit, OnInitDialog passes that same pointer to each page and lets it
 * load, and OnOK lets each page store its controls. The tree's entries are made in the order
 * General, International, Backup, Network, and OnOK finds the Network entry by its position.
 * Cancel ends the dialog without calling Apply on a page.
 */
#include "dialogs/project/CDlgOptions.h"

#include "dialogs/project/CDlgOptBackup.h"
#include "dialogs/project/CDlgOptGeneral.h"
#include "dialogs/project/CDlgOptInternational.h"
#include "dialogs/project/CDlgOptionNetwork.h"
#include "dialogs/project/ProjectDlgParts.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>

#include <algorithm>

using namespace ProjectDlg;

namespace {
// Ids of the language's texts. They label the tree's entries and also tell OnSelectionChanged
// which entry was chosen.
constexpr int kGeneralText = 164;
constexpr int kInternationalText = 165;
constexpr int kBackupText = 332;
constexpr int kNetworkText = 225;
constexpr int kTreeWidth = 140;
// Room for the item's own margins and focus frame.
constexpr int kTreeTextMargin = 16;
} // namespace

CDlgOptions::CDlgOptions(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent)
    : CProjectCommandDialog(pLanguage, pUtilFuncs, kDialogId, pParent)
{
    m_pTree = Named(new QTreeWidget(this), kTree);
    m_pTree->setHeaderHidden(true);
    m_pTree->setRootIsDecorated(false);
    m_pTree->setMinimumWidth(kTreeWidth);
    m_pTree->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_pStack = new QStackedWidget(this);
    m_pGeneral = new CDlgOptGeneral(pLanguage, pUtilFuncs, m_pStack);
    m_pInternational = new CDlgOptInternational(pLanguage, pUtilFuncs, m_pStack);
    m_pBackup = new CDlgOptBackup(pLanguage, pUtilFuncs, m_pStack);
    m_pNetwork = new CDlgOptionNetwork(pLanguage, pUtilFuncs, m_pStack);
    for (COptionsPage* pPage : {static_cast<COptionsPage*>(m_pGeneral), static_cast<COptionsPage*>(m_pInternational),
                                static_cast<COptionsPage*>(m_pBackup), static_cast<COptionsPage*>(m_pNetwork)}) {
        pPage->setFocusPolicy(Qt::TabFocus);
        m_pStack->addWidget(pPage);
    }
    auto* pOk = Labelled<QPushButton>(this, kDialogId, kOk);
    auto* pCancel = Labelled<QPushButton>(this, kDialogId, kCancel);
    // Enter belongs to the page it is pressed in.
    pOk->setAutoDefault(false);
    pCancel->setAutoDefault(false);

    auto* pMiddle = new QHBoxLayout;
    pMiddle->addWidget(m_pTree);
    pMiddle->addWidget(m_pStack, 1);
    auto* pButtons = ButtonRow({pOk, pCancel});
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pMiddle, 1);
    pLayout->addLayout(pButtons);
    connect(pOk, &QPushButton::clicked, this, &CDlgOptions::OnOK);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Tree changes made by code arrive here too, so clearing and refilling the tree in
    // OnInitDialog also passes through OnSelectionChanged.
    connect(m_pTree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* pNew, QTreeWidgetItem* pOld) {
                if (pNew != pOld)
                    OnSelectionChanged(pNew);
            });
}

CDlgOptions::~CDlgOptions() = default;

// Without a working copy the dialog is not opened and the result is kDialogNotCreated, because the
// pages read and write through that pointer.
CDialogResult CDlgOptions::Run(const COptionsRequest& request)
{
    CDlgOptions dialog(&g_language, &g_utilFuncs);
    dialog.m_pSettings = request.pWorkingCopy;
    CDialogResult result;
    result.nModalResult = request.pWorkingCopy ? dialog.DoModal() : kDialogNotCreated;
    return result;
}

bool CDlgOptions::OnInitDialog()
{
    m_pTree->clear();
    int widest = 0;
    for (int text : {kGeneralText, kInternationalText, kBackupText, kNetworkText}) {
        m_pTree->addTopLevelItem(new QTreeWidgetItem(QStringList(m_pLanguage->GetText(text))));
        // The widest label sets the tree's minimum width, but never below kTreeWidth. With a frame
        // of 1, a label of 150 gives 150 + 2 + 16 = 168, while one of 100 gives 118 and the width
        // stays 140.
        widest = std::max(widest, m_pTree->fontMetrics().horizontalAdvance(m_pLanguage->GetText(text)));
    }
    // The entries are shown whole in every language.
    m_pTree->setMinimumWidth(std::max(kTreeWidth, widest + 2 * m_pTree->frameWidth() + kTreeTextMargin));
    for (COptionsPage* pPage : {static_cast<COptionsPage*>(m_pGeneral), static_cast<COptionsPage*>(m_pInternational),
                                static_cast<COptionsPage*>(m_pBackup), static_cast<COptionsPage*>(m_pNetwork)}) {
        // The pointer has to be set before the page's OnInitDialog, which fills the controls from
        // it.
        pPage->m_pSettings = m_pSettings;
        pPage->OnInitDialog();
    }
    m_pTree->setCurrentItem(m_pTree->topLevelItem(0));
    ShowPage(m_pGeneral);
    return true;
}

void CDlgOptions::ShowPage(COptionsPage* pPage)
{
    m_pStack->setCurrentWidget(pPage);
}

COptionsPage* CDlgOptions::CurrentPage() const
{
    // The cast holds because the constructor puts nothing but COptionsPage objects into the stack;
    // a widget of another type added there would break it.
    return static_cast<COptionsPage*>(m_pStack->currentWidget());
}

void CDlgOptions::OnSelectionChanged(QTreeWidgetItem* pItem)
{
    // The current item becomes null when the tree is emptied; the page shown then stays.
    if (!pItem)
        return;
    const QString text = pItem->text(0);
    // Entries are recognised by their text, so the four labels must differ in every language: the
    // first match wins, and a text that matches none leaves the page as it is.
    if (text == m_pLanguage->GetText(kGeneralText))
        ShowPage(m_pGeneral);
    else if (text == m_pLanguage->GetText(kInternationalText))
        ShowPage(m_pInternational);
    else if (text == m_pLanguage->GetText(kBackupText))
        ShowPage(m_pBackup);
    else if (text == m_pLanguage->GetText(kNetworkText))
        ShowPage(m_pNetwork);
}

void CDlgOptions::OnOK()
{
    // The port is tested before the first Apply, so a refused OK stores nothing from any page and
    // the dialog stays open.
    if (!m_pNetwork->PortIsValid()) {
        m_pTree->setCurrentItem(m_pTree->topLevelItem(3));
        ShowPage(m_pNetwork);
        // This repeats the test to show the message and move the focus, and comes after ShowPage
        // so that the port edit is visible by then.
        m_pNetwork->CheckPort();
        return;
    }
    m_pGeneral->Apply();
    m_pInternational->Apply();
    m_pNetwork->Apply();
    m_pBackup->Apply();
    accept();
}
