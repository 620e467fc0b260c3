/*
 * Lets the user pick one backup copy and returns its full path; nothing is restored here. FillList
 * puts each copy's file name in a hidden first column, with its date and project name in the
 * visible ones. OnRestore reads that hidden text back from the selected row and joins it to the
 * backup folder. Run passes the path on only when the dialog ended with OK.
 */
#include "dialogs/project/CDlgRestoreBackup.h"

#include "controls/CCvListCtrl.h"
#include "core/CUtilFuncs.h"
#include "dialogs/project/ProjectDlgParts.h"
#include "document/CBackupList.h"

#include <QBoxLayout>
#include <QDir>
#include <QPushButton>

using namespace ProjectDlg;

namespace {
constexpr int kDateText = 62;
constexpr int kPlanText = 227;
} // namespace

CDlgRestoreBackup::CDlgRestoreBackup(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent)
    : CProjectCommandDialog(pLanguage, pUtilFuncs, kDialogId, pParent)
{
    m_pList = Named(new CCvListCtrl(this), kList);
    // The two visible columns, 160 and 195 wide as in OnInitDialog, plus 8 make 363; a change of
    // the column widths belongs here too.
    m_pList->setMinimumSize(160 + 195 + 8, 200);
    m_pRestore = Labelled<QPushButton>(this, kDialogId, kRestore);
    m_pRestore->setDefault(true);
    auto* pClose = Labelled<QPushButton>(this, kDialogId, kClose);
    auto* pButtons = ButtonRow({m_pRestore, pClose});
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pList, 1);
    pLayout->addLayout(pButtons);
    connect(m_pRestore, &QPushButton::clicked, this, &CDlgRestoreBackup::OnRestore);
    connect(pClose, &QPushButton::clicked, this, &QDialog::reject);
    // A double click does the same as the Restore button, and OnRestore makes its own test for a
    // selected row because this way does not depend on the button being enabled.
    connect(m_pList, &QTreeWidget::itemDoubleClicked, this, [this] { OnRestore(); });
    connect(m_pList, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
}

CRestoreBackupResult CDlgRestoreBackup::Run(const CRestoreBackupRequest& request)
{
    CDlgRestoreBackup dialog(&g_language, &g_utilFuncs);
    dialog.m_pBackupList = request.pBackupList;
    CRestoreBackupResult result;
    result.nModalResult = dialog.DoModal();
    if (result.nModalResult == IDOK)
        result.strChosenPath = dialog.m_strChosenPath;
    return result;
}

bool CDlgRestoreBackup::OnInitDialog()
{
    // Columns are added once only, so running this again refills the rows without doubling the
    // headings.
    if (m_pList->columnCount() == 0) {
        // The column of width 0 holds the file name, which OnRestore needs to build the path.
        m_pList->InsertColumn(0, QString(), 0, 0);
        m_pList->InsertColumn(1, m_pLanguage->GetText(kDateText), 0, 160);
        m_pList->InsertColumn(2, m_pLanguage->GetText(kPlanText), 0, 195);
    }
    FillList();
    return true;
}

void CDlgRestoreBackup::FillList()
{
    // Painting is held back while the rows change, and must be switched on again below on every
    // way out.
    m_pList->setUpdatesEnabled(false);
    m_pList->RemoveAllItems();
    if (m_pBackupList) {
        // The list runs from the oldest copy; each goes on top.
        for (const CBackupItem& item : m_pBackupList->m_items) {
            // Inserting at row 0 turns the order round: copies A, B, C, oldest first, end as C, B,
            // A. The new row is thus always row 0, where the texts below go.
            m_pList->InsertItemEx(0, item.m_fileName);
            const CSimpleDate& d = item.m_date;
            const CSimpleTime& t = item.m_time;
            m_pList->AddSubItemText(0, 1,
                                    m_pUtilFuncs->FormatShortDate(d.GetMonth(), d.GetDay(), d.GetYear()) +
                                        QLatin1Char(' ') +
                                        m_pUtilFuncs->FormatTime(t.GetHour(), t.GetMinute(), t.GetSecond()));
            m_pList->AddSubItemText(0, 2, item.m_projectName);
        }
    }
    m_pList->setUpdatesEnabled(true);
    // Called directly so that Restore is right even if emptying the list sent no selection signal.
    UpdateButtons();
}

void CDlgRestoreBackup::UpdateButtons()
{
    // A negative row means that nothing is selected.
    m_pRestore->setEnabled(m_pList->GetSelectedRow() >= 0);
}

void CDlgRestoreBackup::OnRestore()
{
    const int row = m_pList->GetSelectedRow();
    // The folder is asked for at the moment of choosing. An empty one has to be refused below,
    // because QDir takes an empty path as the working directory.
    const QString folder = m_pBackupList ? m_pBackupList->GetBackupFolder() : QString();
    // Without a chosen copy, or a folder to find it in, there is nothing to restore.
    if (row < 0 || folder.isEmpty())
        return;
    m_strChosenPath = QDir(folder).filePath(m_pList->GetItemText(row, 0));
    accept();
}
