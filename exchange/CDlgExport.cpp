/*
 * Runs the export from the choice of a file to the bytes on disk. DoModal fills the controls
 * through OnInitDialog, then OnExportOk picks the writer by the path's ending. Both writers take
 * the same CExportOptions snapshot and hand back a complete byte array, which WriteFile stores and
 * checks. The controls and the members are two copies of the same state: UpdateData(true) brings
 * the controls into the members before these are used, UpdateData(false) shows the members again.
 * The project and the list pointers must be set before DoModal.
 */
#include "exchange/CDlgExport.h"

#include "core/CCvTextFile.h"
#include "core/CLanguage.h"
#include "core/CUtilFuncs.h"
#include "document/CDialogFactory.h"
#include "exchange/CCsvWriter.h"
#include "exchange/CQifWriter.h"
#include "exchange/ExchangeIds.h"
#include "model/CProject.h"
#include "platform/CRegistryStore.h"
#include "platform/CMessageBox.h"
#include "platform/DialogResults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace ExchangeId;

namespace {

QString ReadValue(CUtilFuncs& util, const char* name)
{
    return util.RegReadString(true, CRegistryStore::ProductKey(), QLatin1String(name));
}

void WriteValue(CUtilFuncs& util, const char* name, const QString& text)
{
    util.RegWriteString(true, CRegistryStore::ProductKey(), QLatin1String(name), text);
}

// Only the file name is cleaned: the folders are the user's own.
QString CleanPath(const QString& path)
{
    // Without a slash lastIndexOf gives -1, so the name starts at 0 and the folder part is empty.
    // "/a:b/c:d?.qif" becomes "/a:b/cd.qif".
    const qsizetype slash = path.lastIndexOf(u'/');
    QString name = path.mid(slash + 1);
    name.remove(u':');
    name.remove(u'*');
    name.remove(u'?');
    return path.left(slash + 1) + name;
}

} // namespace

CDlgExport::CDlgExport(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent)
    : CExchangeDialogBase(ExportDialog, pLanguage, pUtilFuncs, pParent)
{
    // The combo is made here because only the export asks for an account; its row is added before
    // FinishLayout.
    m_pAccountCombo = new QComboBox(this);
    m_pAccountCombo->setObjectName(QString::number(ExchangeId::AccountCombo));
    AddRow(AccountLabel, m_pAccountCombo);
    FinishLayout();
    connect(m_pOk, &QPushButton::clicked, this, &CDlgExport::OnExportOk);
    connect(m_pBrowse, &QToolButton::clicked, this, &CDlgExport::OnBrowse);
}

QString CDlgExport::CleanFileName(const QString& name, bool colonAsDash)
{
    // "Plan: 1/2?" becomes "Plan- 1-2" with colonAsDash and "Plan 1-2" without. Slashes are
    // replaced too, so pass a bare name here, never a whole path.
    QString clean = name;
    if (colonAsDash)
        clean.replace(u':', u'-');
    else
        clean.remove(u':');
    clean.remove(u'*');
    clean.remove(u'?');
    clean.replace(u'\\', u'-');
    clean.replace(u'/', u'-');
    return clean;
}

bool CDlgExport::OnInitDialog()
{
    CUtilFuncs& util = *m_pUtilFuncs;
    ReadValue(util, "1031");
    QString path = ReadValue(util, "1032");
    // Nothing remembered yet: a default is built from the data folder and the project's name, and
    // stored at once, so the next opening finds it.
    if (path.isEmpty()) {
        // Never "/My Plans/..." at the root when the data folder is unknown.
        QString dataFolder = ReadValue(util, "1008");
        if (dataFolder.isEmpty())
            dataFolder = util.GetSpecialFolder(1);
        path = dataFolder + QStringLiteral("/My Plans/") + CleanFileName(m_pProject->m_strName, false) +
               QStringLiteral(".qif");
        WriteValue(util, "1031", dataFolder);
        WriteValue(util, "1032", path);
    }
    // Only the path shown is cleaned; the stored value stays as it was read or written above.
    m_strPath = CleanPath(path);

    // Row 0 stands for all accounts and account i is at row i + 1. OnBrowse relies on this when it
    // tests for an index above 0. Clearing first keeps a second opening from doubling the rows.
    m_pAccountCombo->clear();
    m_pAccountCombo->addItem(CExportOptions::AllAccountsChoice(*m_pLanguage));
    for (const CAccount& account : *m_pAccounts)
        m_pAccountCombo->addItem(account.m_strName);
    m_pAccountCombo->setCurrentIndex(0);
    m_nTransactions = m_nAccounts = m_nCategories = 1;
    // 0 means all dates: Options() turns it into bAllDates.
    m_nRangeChoice = 0;
    SetPeriod(*m_pProject);
    UpdateData(false);
    return true;
}

void CDlgExport::UpdateData(bool save)
{
    ExchangePathAndRange(save);
}

void CDlgExport::OnBrowse()
{
    // What was typed is taken over first; otherwise the UpdateData(false) at the end, which also
    // runs after a cancelled file dialog, would put the old values back.
    UpdateData(true);
    QString suggestion = m_pProject->m_strName;
    // With all accounts chosen, or a name that is not found, the project's name remains the
    // suggestion.
    if (m_pAccountCombo->currentIndex() > 0) {
        if (const CAccount* pAccount = m_pUtilFuncs->FindAccountByName(m_pAccountCombo->currentText(), *m_pAccounts))
            suggestion = pAccount->m_strName;
    }
    CFileDialogRequest request;
    request.strProposedPath = CleanFileName(suggestion, true);
    request.strStartFolder = BrowseStartFolder();
    request.strDefaultExtension = QStringLiteral("qif");
    request.strFilter = QStringLiteral("Quicken ( *.qif );;Excel ( *.csv );;All Files ( *.* )");
    const CFileDialogResult result = CDialogFactory::Current().RunSaveFileDialog(request);
    if (result.nModalResult == IDOK && !result.strPath.isEmpty()) {
        m_strPath = result.strPath;
        RememberBrowsedFolder();
    }
    UpdateData(false);
}

void CDlgExport::OnExportOk()
{
    UpdateData(true);
    // The ending takes four characters, so five is the shortest path with a name before it:
    // "a.qif" passes, ".qif" alone does not.
    if (m_strPath.size() < 5)
        return;
    const QString ending = m_strPath.right(4);
    bool written = false;
    if (ending == QLatin1String(".qif")) {
        // The path is remembered before the writing, so it is kept even if that fails; the folder
        // is stored by WriteFile only after success.
        WriteValue(*m_pUtilFuncs, "1032", m_strPath);
        written = WriteQif();
    } else if (ending == QLatin1String(".csv")) {
        WriteValue(*m_pUtilFuncs, "1032", m_strPath);
        written = WriteCsv();
    }
    // The dialog stays open with its entries, so another path can be tried. Failures to write were
    // already reported by WriteFile.
    if (!written)
        return;
    // A person who exported is told where the file went, whichever kind.
    CMessageBox::Message(Label(ExportWrittenMessage).arg(QDir::toNativeSeparators(m_strPath)),
                         m_pLanguage->GetText(ProductNameText), CMessageBox::IconInformation);
    accept();
}

CExportOptions CDlgExport::Options() const
{
    // The options borrow the dialog's pointers, while flags, dates and the account choice are
    // taken as they stand now. Call UpdateData(true) first, as WriteQif and WriteCsv do.
    CExportOptions options;
    options.pProject = m_pProject;
    options.pAccounts = m_pAccounts;
    options.pCategories = m_pCategories;
    options.pMonths = m_pMonths;
    options.pUtilFuncs = m_pUtilFuncs;
    options.pLanguage = m_pLanguage;
    options.bTransactions = m_nTransactions != 0;
    options.bAccounts = m_nAccounts != 0;
    options.bCategories = m_nCategories != 0;
    // The choice travels as the row's text; for row 0 that is the text AllAccountsChoice gave when
    // the list was filled.
    options.strAccountChoice = m_pAccountCombo->currentText();
    options.bAllDates = m_nRangeChoice == 0;
    options.rangeStart = RangeStart();
    options.rangeEnd = RangeEnd();
    return options;
}

bool CDlgExport::WriteQif()
{
    // Repeated here because this method is public and can be called without OnExportOk.
    UpdateData(true);
    const CExportOptions options = Options();
    return WriteFile(CQifWriter(options).Write());
}

bool CDlgExport::WriteCsv()
{
    UpdateData(true);
    // CCsvWriter keeps a reference to the options, so they need a named object that outlives the
    // writer.
    const CExportOptions options = Options();
    return WriteFile(CCsvWriter(options).Write());
}

// The file is checked after it is closed: a full disk or a file size limit
// shows as a file shorter than its text.
bool CDlgExport::WriteFile(const QByteArray& bytes)
{
    CCvTextFile file;
    if (!file.Open(m_strPath, CCvTextFile::modeCreate | CCvTextFile::modeWrite)) {
        Refuse(CannotWriteMessage, m_strPath);
        return false;
    }
    file.WriteAnsiBytes(bytes);
    file.Close();
    // The comparison holds only while the bytes are written unchanged; any conversion of line ends
    // would make a complete file look cut short.
    if (QFileInfo(m_strPath).size() != bytes.size()) {
        Refuse(CannotWriteMessage, m_strPath);
        return false;
    }
    const qsizetype slash = m_strPath.lastIndexOf(u'/');
    // "/home/plans/x.qif" stores "/home/plans", without the last slash; a bare file name stores an
    // empty folder.
    WriteValue(*m_pUtilFuncs, "1031", slash < 0 ? QString() : m_strPath.left(slash));
    return true;
}

int CDlgExport::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}
