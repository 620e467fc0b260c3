#include "exchange/CDlgImport.h"

#include "core/CLanguage.h"
#include "core/CUtilFuncs.h"
#include "document/CDialogFactory.h"
#include "exchange/CCsvReader.h"
#include "exchange/CImportReport.h"
#include "exchange/CImportTarget.h"
#include "exchange/CQifReader.h"
#include "exchange/ExchangeIds.h"
#include "model/SQLite3Exception.h"
#include "platform/CMessageBox.h"
#include "platform/CRegistryStore.h"
#include "platform/DialogResults.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace ExchangeId;

CDlgImport::CDlgImport(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent)
    : CExchangeDialogBase(ImportDialog, pLanguage, pUtilFuncs, pParent)
{
    FinishLayout();
    m_nTransactions = m_nAccounts = m_nCategories = 1;
    connect(m_pOk, &QPushButton::clicked, this, &CDlgImport::OnImportOk);
    connect(m_pBrowse, &QToolButton::clicked, this, &CDlgImport::OnBrowse);
}

bool CDlgImport::OnInitDialog()
{
    m_pUtilFuncs->RegReadString(true, CRegistryStore::ProductKey(), QStringLiteral("1033"));
    m_strPath = m_pUtilFuncs->RegReadString(true, CRegistryStore::ProductKey(), QStringLiteral("1034"));
    SetPeriod(*m_pProject);
    ExchangePathAndRange(false);
    return true;
}

void CDlgImport::OnBrowse()
{
    ExchangePathAndRange(true);
    CFileDialogRequest request;
    request.strDefaultExtension = QStringLiteral("qif");
    request.strFilter = QStringLiteral("Quicken ( *.qif );;Excel ( *.csv );;All Files ( *.* )");
    const CFileDialogResult result = CDialogFactory::Current().RunOpenFileDialog(request);
    if (result.nModalResult == IDOK && !result.strPath.isEmpty())
        m_strPath = result.strPath;
    ExchangePathAndRange(false);
}

void CDlgImport::OnImportOk()
{
    ExchangePathAndRange(true);
    const QString lower = m_strPath.toLower();
    if (lower.size() < 4)
        return;
    bool read = true;
    if (lower.endsWith(QLatin1String(".csv")))
        read = ReadCsv();
    else if (lower.endsWith(QLatin1String(".qif")))
        read = ReadQif();
    if (!read)
        return;
    // Paths keep their case here: another case names another file.
    const QString folder = m_strPath.left(m_strPath.lastIndexOf(u'/') + 1);
    m_pUtilFuncs->RegWriteString(true, CRegistryStore::ProductKey(), QStringLiteral("1034"), m_strPath);
    m_pUtilFuncs->RegWriteString(true, CRegistryStore::ProductKey(), QStringLiteral("1033"), folder);
    accept();
}

CImportTarget CDlgImport::Target() const
{
    CImportTarget target;
    target.pManager = m_pManager;
    target.pProject = m_pProject;
    target.pAccounts = m_pAccounts;
    target.pCategories = m_pCategories;
    target.pMonths = m_pMonths;
    target.pSettings = m_pSettings;
    target.pCalculator = m_pCalculator;
    target.pUtilFuncs = m_pUtilFuncs;
    target.pLanguage = m_pLanguage;
    target.bTransactions = m_nTransactions != 0;
    target.bAccounts = m_nAccounts != 0;
    target.bCategories = m_nCategories != 0;
    target.bAllDates = m_nRangeChoice == 0;
    target.rangeStart = RangeStart();
    target.rangeEnd = RangeEnd();
    return target;
}

// A database failure ends the reading; what was read before it stays, and
// the document recomputes and saves it.
template <typename Reader> bool CDlgImport::ReadWith(Reader read)
{
    ExchangePathAndRange(true);
    m_bImported = true;
    const std::optional<QString> text = CImportTarget::ReadFileText(m_strPath);
    if (!text) {
        Refuse(CannotReadMessage, m_strPath);
        return false;
    }
    CImportTarget target = Target();
    CImportReport report;
    try {
        target.RunBatch([&] { report = read(target, *text); });
    } catch (const SQLite3Exception& e) {
        Refuse(ImportFailedMessage, QString::fromUtf8(e.errorMessage()));
        return true;
    }
    ShowReport(report);
    return true;
}

// A file that brought nothing (or a question the user cancelled) changes
// nothing, so the document neither recomputes nor saves.
void CDlgImport::ShowReport(const CImportReport& report)
{
    m_bImported = !report.IsEmpty();
    if (!report.bCancelled)
        CMessageBox::Message(report.Message(), m_pLanguage->GetText(ProductNameText),
                             report.IsEmpty() ? CMessageBox::IconExclamation : CMessageBox::IconInformation);
}

bool CDlgImport::ReadCsv()
{
    return ReadWith([](CImportTarget& target, const QString& text) {
        CCsvReader reader(target);
        reader.Read(text);
        return reader.Report();
    });
}

bool CDlgImport::ReadQif()
{
    return ReadWith([](CImportTarget& target, const QString& text) {
        CQifReader reader(target);
        reader.Read(text);
        return reader.Report();
    });
}

int CDlgImport::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}
