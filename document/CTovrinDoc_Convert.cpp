// Conversion of project files of earlier versions ("[ZQF-3.0]" to
// "[ZQF-3.3]") into a current project. The file is read whole and checked
// by COlderProjectReader before the document is touched; then its records
// are written into a new working database and the document's lists the way
// the edits of a current project would write them, and the result is saved
// as a current project. The conversion's change records are not kept: it
// cannot be undone.

#include "document/CTovrinDoc.h"

#include "core/CLanguage.h"
#include "core/CSettings.h"
#include "core/CUtilFuncs.h"
#include "core/EngineTexts.h"
#include "document/CDialogFactory.h"
#include "document/COlderProject.h"
#include "document/COlderProjectReader.h"
#include "document/CProjectPassword.h"
#include "document/ShowExclamation.h"
#include "document/projectfile/CSaveFileOps.h"
#include "model/CArchiveException.h"
#include "model/CProject.h"
#include "model/SQLite3Exception.h"
#include "platform/CMessageBox.h"
#include "platform/CUiServices.h"
#include "platform/CZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cmath>
#include <exception>
#include <new>
#include <stdexcept>

namespace {

constexpr int kWrongPasswordText = 172;
constexpr int kOpeningBalanceText = 229;
constexpr int kStartupIncomeText = 230;
constexpr int kStartupExpensesText = 231;


// An older file's backup copy lies beside it under this extension, so it is
// never taken for a project and never replaced.
const char s_backupExtension[] = ".old";

// Ends a conversion that cannot go on; the document falls back to a fresh
// project.
class CConversionError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

bool IsSameFile(const QString& a, const QString& b)
{
    const QFileInfo infoA(a);
    const QFileInfo infoB(b);
    if (!infoA.exists() || !infoB.exists())
        return false;
    return infoA.canonicalFilePath() == infoB.canonicalFilePath();
}

} // namespace

// Carries one conversion through the document's lists. Friend of the
// document: it uses the document's working-file helpers.
class COlderProjectConverter
{
public:
    COlderProjectConverter(CTovrinDoc& doc, COlderProject& older, QString path)
        : m_doc(doc), m_older(older), m_strPath(std::move(path))
    {
    }

    bool Run();

private:
    bool AskPassword();
    QString ChooseProjectPath(const QString& folder) const;
    void KeepOlderFileSafe();
    void Convert();
    void ConvertCurrencies();
    void ConvertCategories();
    void ConvertAccounts();
    void ConvertMonths();
    void ConvertOpeningBalances();
    void ConvertOverruns();
    void ConvertReports();
    void ConvertRateStore();
    void UnpackRateStore(const QString& workFolder);
    void Finish();
    void ReleaseRateStore(const QString& workFolder);
    void Abandon(const QString& reason);

    CTovrinDoc& m_doc;
    COlderProject& m_older;
    QString m_strPath;
    // The project's password digest after the prompt; empty for none.
    QString m_strNewPassword;
    QString m_strProjectName;
    QString m_strProjectPath;
    CTime m_now;
    // The commands the conversion's steps collect; never kept.
    QString m_strUndo;
    QString m_strRedo;
};

// ------------------------------------------------------------ the document

bool CTovrinDoc::LoadProject(const QString& path)
{
    m_bLoadNotCancelled = 1;

    // The whole file is read and checked before anything of the open
    // project is let go of: a file of another kind, or one that ends early,
    // leaves the document as it was.
    COlderProject older;
    COlderProjectReader reader;
    if (!reader.ReadFile(path, older)) {
        m_bLoadNotCancelled = 0;
        ShowExclamation(reader.GetErrorMessage());
        return false;
    }

    switch (older.GetMinor()) {
    case 0:
        LoadProject30(older, path);
        break;
    case 1:
        LoadProject31(older, path);
        break;
    case 2:
        LoadProject32(older, path);
        break;
    case 3:
        LoadProject33(older, path);
        break;
    default:
        m_bLoadNotCancelled = 0;
        break;
    }
    return m_bLoadNotCancelled != 0;
}

// The four versions differ only in what their files hold (transaction
// layout, reports, overruns), which the reader has already sorted out.
bool CTovrinDoc::LoadProject30(COlderProject& older, const QString& path)
{
    return COlderProjectConverter(*this, older, path).Run();
}

bool CTovrinDoc::LoadProject31(COlderProject& older, const QString& path)
{
    return COlderProjectConverter(*this, older, path).Run();
}

bool CTovrinDoc::LoadProject32(COlderProject& older, const QString& path)
{
    return COlderProjectConverter(*this, older, path).Run();
}

bool CTovrinDoc::LoadProject33(COlderProject& older, const QString& path)
{
    return COlderProjectConverter(*this, older, path).Run();
}

// ------------------------------------------------------------ the converter

bool COlderProjectConverter::Run()
{
    const QString folder = m_doc.GetProjectsFolder();
    if (folder.isEmpty()) {
        m_doc.m_bLoadNotCancelled = 0;
        ShowExclamation(EngineTexts::Get(EngineTexts::NoProjectsFolderConvert));
        return false;
    }
    if (!AskPassword()) {
        // Nothing of the open project has changed, so it stays the last
        // project; without one the file is not offered again at the next
        // start.
        if (!m_doc.HasOpenProject())
            m_doc.WriteLastProject(QString());
        m_doc.m_bLoadNotCancelled = 0;
        return false;
    }
    m_strProjectPath = ChooseProjectPath(folder);
    m_strProjectName = QFileInfo(m_strProjectPath).completeBaseName();

    try {
        Convert();
        Finish();
    } catch (const CConversionError& error) {
        Abandon(QString::fromUtf8(error.what()));
        return false;
    } catch (const SQLite3Exception& error) {
        Abandon(QString::fromUtf8(error.errorMessage()));
        return false;
    } catch (const std::bad_alloc&) {
        Abandon(EngineTexts::Get(EngineTexts::OutOfMemory));
        return false;
    } catch (const std::exception& error) {
        Abandon(QString::fromUtf8(error.what()));
        return false;
    }
    return true;
}

bool COlderProjectConverter::AskPassword()
{
    m_strNewPassword.clear();
    if (!m_older.IsPasswordProtected())
        return true;
    const QString& check = m_older.GetPasswordText();
    CGetPasswordRequest request;
    request.strFilePath = m_strPath;
    for (;;) {
        CUiServices::Current().HideSplash();
        const CGetPasswordResult result = CDialogFactory::Current().RunGetPassword(request);
        if (result.nModalResult != IDOK)
            return false;
        m_strNewPassword = result.strTyped.isEmpty() ? QString() : CProjectPassword::PasswordDigest(result.strTyped);
        if (COlderProjectReader::IsPasswordAccepted(check, result.strTyped))
            return true;
        CMessageBox::Message(g_language.GetText(kWrongPasswordText), g_language.GetText(CLanguage::kProductNameText),
                             CMessageBox::IconExclamation);
        // From the second prompt on the hint helps.
        request.strHint = m_older.m_pProject->m_strHint;
    }
}

// The file name less every ".tovrin", in the projects folder. A project of
// that name that is not the older file itself is never replaced: the
// converted project takes the first free name "<name> 2", "<name> 3", ...
QString COlderProjectConverter::ChooseProjectPath(const QString& folder) const
{
    QString name = QFileInfo(m_strPath).fileName();
    name.remove(QLatin1String(CTovrinDoc::kProjectExtension));
    if (name.isEmpty())
        name = g_language.GetText(99);
    const QDir dir(folder);
    const QString target = dir.filePath(name + QLatin1String(CTovrinDoc::kProjectExtension));
    if (!QFileInfo::exists(target) || IsSameFile(target, m_strPath))
        return target;
    for (int n = 2;; ++n) {
        const QString candidate =
            dir.filePath(name + QLatin1Char(' ') + QString::number(n) + QLatin1String(CTovrinDoc::kProjectExtension));
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

// When the converted project is saved over the older file, a copy of the
// older file is kept beside it first: the conversion drops what the current
// format has no place for. Without a copy the project takes a free name.
void COlderProjectConverter::KeepOlderFileSafe()
{
    if (!IsSameFile(m_strProjectPath, m_strPath))
        return;
    const QString base = m_strPath + QLatin1String(s_backupExtension);
    QString backup = base;
    for (int n = 2; QFileInfo::exists(backup); ++n)
        backup = base + QString::number(n);
    // The copy must be on the disk before the save replaces the older file.
    if (QFile::copy(m_strPath, backup) && CSaveFileOps().SyncPlaced(backup) == 0)
        return;
    QFile::remove(backup);
    const QString folder = QFileInfo(m_strProjectPath).absolutePath();
    const QString name = m_strProjectName;
    for (int n = 2;; ++n) {
        const QString candidate = QDir(folder).filePath(name + QLatin1Char(' ') + QString::number(n) +
                                                        QLatin1String(CTovrinDoc::kProjectExtension));
        if (!QFileInfo::exists(candidate)) {
            m_strProjectPath = candidate;
            m_strProjectName = QFileInfo(candidate).completeBaseName();
            return;
        }
    }
}

void COlderProjectConverter::Convert()
{
    const QString workFolder = m_doc.GetWorkFolder();
    if (workFolder.isEmpty())
        throw CConversionError(EngineTexts::Get(EngineTexts::NoWorkFolderConvert).toStdString());

    // From here on the document holds no project but the one being built:
    // the previous project's path goes first, so that nothing half-built
    // can ever be saved over it.
    m_doc.WaitForRunningSaves();
    m_doc.BackupIfDue();
    m_doc.m_strProjectPath.clear();
    m_doc.SetPathName(QString());
    m_doc.ResetDocumentData();

    CProject& project = *m_doc.m_pProject;
    const CProject& header = *m_older.m_pProject;
    project.Reset(m_doc.GetProjectsFolder(), &g_language);
    project.m_strName = m_strProjectName;
    project.m_start = header.m_start;
    project.m_finish = header.m_finish;
    project.m_dAmountA = header.m_dAmountA;
    project.m_dAmountB = header.m_dAmountB;
    project.m_strHint = header.m_strHint;
    project.m_strPassword.clear();

    m_now = CTime::GetCurrentTime();
    m_doc.DeleteWorkingDatabase();
    const QString databasePath = QDir(workFolder).filePath(m_doc.MakeWorkName(m_now) + QLatin1Char('d'));
    QFile::remove(databasePath);
    m_doc.m_manager.CreateDatabase(databasePath);

    ConvertCurrencies();
    ConvertCategories();
    ConvertAccounts();
    ConvertMonths();
    if (COlderProject::ConvertsOpeningBalances(m_older.GetMinor()))
        ConvertOpeningBalances();
    ConvertOverruns();
    ConvertReports();
    // The prompt's digest is the project's password; a stored check that
    // no prompt confirmed is not a password digest and is not kept.
    project.m_strPassword = m_strNewPassword;
    ConvertRateStore();
    m_doc.m_manager.SaveProjectSettings(project);
}

// The table "currency" and the settings' list get every known currency; the
// project holds the file's currencies. The base is the file's base code:
// from the file's list, else from the known currencies, else the settings'
// default currency, so every account has a currency to fall back to.
void COlderProjectConverter::ConvertCurrencies()
{
    CProject& project = *m_doc.m_pProject;
    project.m_currencies.clear();
    project.m_pBase = nullptr;
    if (m_doc.m_pSettings->currencyItems.empty())
        m_doc.CreateDefaultCurrencies();
    CCurrencyItem fallback;
    const bool hasFallback = project.m_pBase != nullptr;
    if (hasFallback)
        fallback = *project.m_pBase;
    project.m_pBase = nullptr;
    project.m_currencies = m_older.m_pProject->m_currencies;

    QString baseCode = m_older.m_pProject->m_strOlderBaseCode;
    if (!project.FindCurrencyByCode(baseCode)) {
        CCurrencyItem* pKnown = nullptr;
        for (CCurrencyItem& item : m_doc.m_pSettings->currencyItems) {
            if (item.codeStr == baseCode) {
                pKnown = &item;
                break;
            }
        }
        if (pKnown) {
            project.m_currencies.push_back(*pKnown);
        } else if (hasFallback) {
            baseCode = fallback.codeStr;
            if (!project.FindCurrencyByCode(baseCode))
                project.m_currencies.push_back(fallback);
        }
    }
    for (CCurrencyItem& item : project.m_currencies) {
        item.inProject = true;
        item.isBase = item.codeStr == baseCode;
    }
    m_doc.SetBaseCurrency(baseCode);
    project.m_strOlderBaseCode.clear();
    for (const CCurrencyItem& item : project.m_currencies)
        m_doc.m_pSettings->UpdateCurrencyItem(item.codeStr, 1, item.symbol);
}

// Every category with its subcategories, in file order. Ids are the rows'
// keys: a category whose id came earlier in the file is left out (lookups
// by id find the first one anyway).
void COlderProjectConverter::ConvertCategories()
{
    CManager& manager = m_doc.m_manager;
    manager.ClearCategoryList(m_doc.m_categories);
    QSet<int> ids;
    for (const CCategory& loaded : m_older.m_categories) {
        if (ids.contains(loaded.m_nId))
            continue;
        ids.insert(loaded.m_nId);
        CCategory category(loaded);
        category.m_subcategories.clear();
        category.m_pParent = nullptr;
        manager.InsertCategory(category, m_doc.m_categories, m_strUndo, m_strRedo, true);
        CCategory* pParent = nullptr;
        for (CCategory& top : m_doc.m_categories)
            if (top.m_nId == loaded.m_nId)
                pParent = &top;
        if (!pParent)
            continue;
        pParent->m_subcategories.clear();
        for (const CCategory& loadedSub : loaded.m_subcategories) {
            if (ids.contains(loadedSub.m_nId))
                continue;
            ids.insert(loadedSub.m_nId);
            CCategory sub(loadedSub);
            sub.m_subcategories.clear();
            pParent->AttachSubcategory(&sub);
            manager.InsertCategory(sub, pParent->m_subcategories, m_strUndo, m_strRedo, true);
        }
    }
}

// An account's currency is the project's currency of its code, else the
// base currency, whose code it then takes. An id that came earlier in the
// file is left out.
void COlderProjectConverter::ConvertAccounts()
{
    CManager& manager = m_doc.m_manager;
    CProject& project = *m_doc.m_pProject;
    manager.ClearAccountList(m_doc.m_accounts);
    QSet<int> ids;
    for (const CAccount& loaded : m_older.m_accounts) {
        if (ids.contains(loaded.m_nId))
            continue;
        ids.insert(loaded.m_nId);
        CAccount account(loaded);
        account.m_pCurrency = project.FindCurrencyByCode(account.m_strCurrencyCode);
        if (!account.m_pCurrency && project.m_pBase) {
            account.m_pCurrency = project.m_pBase;
            account.m_strCurrencyCode = project.m_pBase->codeStr;
        }
        account.CreateDayBalances(project.m_start, project.m_finish);
        manager.InsertAccount(account, m_doc.m_accounts, project, m_strUndo, m_strRedo, true);
    }
}

// The month list is the file's months with the file's days (notes and day
// values kept in memory). Every transaction is stored like a new one: its
// id when above 0 and not yet taken, else the next free one. One whose
// account is unknown cannot be booked and is left out; an unknown category
// or target account becomes none.
void COlderProjectConverter::ConvertMonths()
{
    CManager& manager = m_doc.m_manager;
    CMonthList& months = *m_doc.m_pMonths;
    m_doc.ClearMonths();
    QSet<int> ids;
    for (const CMonth& loadedMonth : m_older.m_months) {
        CMonth& month = months.emplace_back(loadedMonth);
        for (CDay& day : month.m_days)
            day.m_transactions.clear();
        auto day = month.m_days.begin();
        for (const CDay& loadedDay : loadedMonth.m_days) {
            for (const CTransaction& loaded : loadedDay.m_transactions) {
                CTransaction transaction(loaded);
                transaction.m_pCategory = manager.FindCategoryById(loaded.m_nCategoryId, m_doc.m_categories);
                transaction.SetAccount(manager.FindAccountById(loaded.m_nAccountId, m_doc.m_accounts));
                transaction.SetTargetAccount(manager.FindAccountById(loaded.m_nTargetAccountId, m_doc.m_accounts));
                if (!transaction.GetAccount())
                    continue;
                if (transaction.m_nId <= 0 || ids.contains(transaction.m_nId))
                    transaction.m_nId = 0;
                QString undo;
                QString redo;
                const int id = manager.AddTransactionToDay(&*day, &transaction, &months, undo, redo, true);
                if (id > 0)
                    ids.insert(id);
            }
            ++day;
        }
    }
}

// An account's opening balance becomes an "Opening Balance" transaction on
// the project's first day, in the startup category of its direction: the
// account rows have no balance column, so it would otherwise be lost.
void COlderProjectConverter::ConvertOpeningBalances()
{
    CManager& manager = m_doc.m_manager;
    CProject& project = *m_doc.m_pProject;
    for (CAccount& account : m_doc.m_accounts) {
        const double balance = account.m_dOpeningBalance;
        if (balance == 0.0)
            continue;
        CDay* pDay = manager.FindDay(project.m_start, *m_doc.m_pMonths);
        if (!pDay)
            continue;
        const bool income = balance > 0.0;
        const QString path = g_language.GetText(income ? kStartupIncomeText : kStartupExpensesText);
        const int type = income ? CTransaction::Income : CTransaction::Expense;
        CCategory* pCategory = manager.FindCategoryByPath(path, m_doc.m_categories);
        if (!pCategory) {
            manager.AddCategoryByPath(path, type, m_doc.m_categories, m_strUndo, m_strRedo, true);
            pCategory = manager.FindCategoryByPath(path, m_doc.m_categories);
        }
        const CSimpleDate& date = pDay->GetDate();
        QString undo;
        QString redo;
        manager.InsertTransaction(pDay, CTime(date.GetYear(), date.GetMonth(), date.GetDay(), 9, 0, 0),
                                  g_language.GetText(kOpeningBalanceText), type, &account, pCategory, nullptr,
                                  std::fabs(balance), QString(), true, QString(), m_doc.m_pMonths.get(), 0, undo, redo,
                                  true);
        account.m_dOpeningBalance = 0.0;
    }
}

// Acknowledged overruns stay in memory for this session, attached to the
// transaction they name by its fields; those that name none are dropped.
void COlderProjectConverter::ConvertOverruns()
{
    CManager& manager = m_doc.m_manager;
    for (const COlderProject::COverrun& overrun : m_older.m_overruns) {
        const CSimpleDate& d = overrun.m_date;
        const CTime date(d.GetYear(), d.GetMonth(), d.GetDay(), 0, 0, 0);
        const CTime time(d.GetYear(), d.GetMonth(), d.GetDay(), overrun.m_time.m_nHour, overrun.m_time.m_nMinute,
                         overrun.m_time.m_nSecond);
        CTransaction* pTransaction = manager.FindMatchingTransaction(
            *m_doc.m_pMonths, overrun.m_strName, overrun.m_nType, overrun.m_dAmount, date, time, overrun.m_nAccountId,
            CManager::AnyValue, overrun.m_nCategoryId);
        CDay* pDay = pTransaction ? manager.FindDay(date, *m_doc.m_pMonths) : nullptr;
        if (!pDay)
            continue;
        m_doc.m_calculator.m_acknowledgedOverruns.emplace_back(pTransaction, pDay, pTransaction->m_pCategory,
                                                               overrun.m_dLimit, overrun.m_dSpent, 1);
    }
}

// The built-in reports, and for every report the user made (owner not 0) a
// report of its name with fixed settings.
void COlderProjectConverter::ConvertReports()
{
    m_doc.ClearReports();
    m_doc.CreateDefaultReports();
    for (const CReportInfo& report : m_older.m_reports) {
        if (report.m_nReportOwner == 0)
            continue;
        m_doc.m_manager.AddReport(m_strUndo, m_strRedo, m_doc.m_reports, report.m_strName, 0, 0, m_now, m_now, nullptr,
                                  nullptr, 1, true, true, true, true);
    }
}

void COlderProjectConverter::ReleaseRateStore(const QString& workFolder)
{
    const QString previous = m_doc.m_rateManager.GetPath();
    m_doc.m_rateManager.Close();
    if (QFileInfo(previous).fileName() != QLatin1String(CTovrinDoc::kShippedRateStoreName) &&
        m_doc.IsInWorkFolder(previous))
        QFile::remove(QDir(workFolder).filePath(QFileInfo(previous).fileName()));
}

// The file's own rate store when it carries one, else a copy of the shipped
// store.
void COlderProjectConverter::ConvertRateStore()
{
    const QString workFolder = m_doc.GetWorkFolder();
    if (workFolder.isEmpty())
        throw CConversionError(EngineTexts::Get(EngineTexts::NoWorkFolderConvert).toStdString());
    m_doc.m_strWorkName = m_doc.MakeWorkName(m_now);
    if (m_older.HasRateStore())
        UnpackRateStore(workFolder);
    else
        m_doc.OpenNewWorkingRateStore(workFolder, m_now);
    if (!m_doc.m_rateManager.IsOpen())
        throw CConversionError(EngineTexts::Get(EngineTexts::NoRateStoreConvert).toStdString());
}

// The embedded zip archive goes to a temporary file in the work folder; its
// first member becomes the store under the new working name, whatever name
// it was stored under, so no member name can reach another working file.
void COlderProjectConverter::UnpackRateStore(const QString& workFolder)
{
    const QString archivePath = QDir(workFolder).filePath(m_doc.m_strWorkName + QStringLiteral(".tmp"));
    struct CRemoveOnExit
    {
        QString path;
        ~CRemoveOnExit() { QFile::remove(path); }
    } removeArchive{archivePath};

    QFile file(archivePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(m_older.m_rateStore) != m_older.m_rateStore.size() || !file.flush()) {
        throw CConversionError(EngineTexts::Get(EngineTexts::BadRateArchive).arg(file.errorString()).toStdString());
    }
    file.close();

    ReleaseRateStore(workFolder);
    CZipArchive zip;
    CZipEntry entry;
    QString unpacked;
    if (zip.OpenZip(archivePath, QByteArray()) && zip.GetZipItem(0, entry))
        unpacked = zip.UnzipItem(0, workFolder, m_doc.m_strWorkName);
    const QString error = zip.GetLastError();
    zip.CloseZip();
    if (unpacked.isEmpty())
        throw CConversionError(EngineTexts::Get(EngineTexts::BadRateArchive).arg(error).toStdString());
    m_doc.m_rateManager.Open(unpacked);
}

// What an open does once the project is in memory: path and name, the
// calendar position, balances and title; then the project is saved in the
// current format.
void COlderProjectConverter::Finish()
{
    CTovrinDoc& doc = m_doc;
    KeepOlderFileSafe();
    doc.SetProjectPath(m_strProjectPath);
    doc.SetPathName(m_strProjectPath);
    doc.m_manager.LoadReports(doc.m_reports);

    const CProject& project = *doc.m_pProject;
    const CTime start(project.m_start.GetYear(), project.m_start.GetMonth(), project.m_start.GetDay(), 0, 0, 0);
    const CTime finish(project.m_finish.GetYear(), project.m_finish.GetMonth(), project.m_finish.GetDay(), 23, 59, 59);
    const CMonthList& months = *doc.m_pMonths;
    if ((start <= m_now && m_now <= finish) || months.empty()) {
        doc.m_nYear = m_now.GetYear();
        doc.m_nMonth = m_now.GetMonth();
        doc.m_nDay = m_now.GetDay();
    } else {
        const CMonth& month = m_now > finish ? months.back() : months.front();
        doc.m_nYear = month.m_nYear;
        doc.m_nMonth = month.m_nMonth;
        doc.m_nDay = 1;
    }
    doc.m_nTodayYear = m_now.GetYear();
    doc.m_nTodayMonth = m_now.GetMonth();
    doc.m_nTodayDay = m_now.GetDay();

    doc.RebuildAccountFilter();
    doc.m_updateViews.SetAll();
    doc.m_updateViews.m_bPanelAccounts = 1;
    doc.m_updateViews.m_nAccountsChanged = 1;
    doc.m_updateViews.m_nHint = CUpdateViews::HintProjectLoaded;
    doc.UpdateAllViews(nullptr, 0);
    doc.SortCurrentMonth();

    CProjectCalculator& calculator = doc.m_calculator;
    calculator.Attach(doc.m_pMonths.get(), &doc.m_accounts, &doc.m_categories, doc.m_pProject.get(),
                      &doc.m_accountFilter);
    calculator.Recalculate(true);
    const int lastDay = doc.m_pUtilFuncs->GetDaysInMonth(doc.m_nYear, doc.m_nMonth);
    calculator.FillDayClosingBalances(CTime(doc.m_nYear, doc.m_nMonth, 1, 0, 0, 0),
                                      CTime(doc.m_nYear, doc.m_nMonth, lastDay, 0, 0, 0), *doc.m_pMonths,
                                      doc.m_accountFilter);
    calculator.Start(doc.m_hMonthView, doc.m_pMonths.get(), 1);
    doc.SetTitle(project.m_strName);

    // The converted project is the last project from now on: naming the
    // older file would convert it again at every start.
    doc.WriteLastProject(m_strProjectPath);
    doc.m_bBackupDue = 0;
    doc.SaveProject(QString());
}

// A conversion that failed part-way leaves nothing of itself: its working
// files go, no project is open and no path is kept (so nothing can be
// saved over the previous project or the older file), and the older file is
// not offered again at the next start. The caller then makes one new
// project, as after any open that failed.
void COlderProjectConverter::Abandon(const QString& reason)
{
    CTovrinDoc& doc = m_doc;
    doc.m_bLoadNotCancelled = 0;
    doc.WriteLastProject(QString());
    doc.m_strProjectPath.clear();
    doc.SetPathName(QString());
    doc.ResetDocumentData();
    doc.m_pProject->m_strName.clear();
    doc.SetTitle(QString());
    const QString store = doc.m_rateManager.GetPath();
    doc.m_rateManager.Close();
    if (doc.IsInWorkFolder(store) && QFileInfo(store).fileName() != QLatin1String(CTovrinDoc::kShippedRateStoreName))
        QFile::remove(store);
    doc.DeleteWorkingDatabase();
    ShowExclamation(EngineTexts::Get(EngineTexts::ConversionFailed).arg(QFileInfo(m_strPath).fileName()) +
                    QStringLiteral("\n\n") + reason);
}
