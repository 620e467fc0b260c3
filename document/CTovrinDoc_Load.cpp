// Loading a project file that has been unpacked: the project is loaded
// beside the open one while its database is checked through on threads of
// its own, and takes the open project's place only once it has passed.
// Until then the open project, its working files and its undo history are
// not touched, so a file found damaged leaves it exactly as it was.

#include "document/CTovrinDoc.h"
#include "document/ShowExclamation.h"

#include "core/CLanguage.h"
#include "core/CSettings.h"
#include "core/EngineTexts.h"
#include "model/CProject.h"
#include "model/SQLite3Exception.h"
#include "platform/CMessageBox.h"

#include <QFile>
#include <QFileInfo>

#include <new>

// The lists, the project record, the rate store and the database of a
// project being loaded, with a data manager of their own. Transfers are
// booked with this project's rates, through a calculator that only names
// the project to the manager.
class CTovrinDoc::CLoadedProject
{
public:
    CLoadedProject(CUtilFuncs* pUtilFuncs, const CTovrinDoc::CUnpackedProject& unpacked)
        : m_unpacked(unpacked), m_project(&g_language)
    {
        m_project.SetRateManager(&m_rates);
        m_calculator.Attach(&m_months, &m_accounts, &m_categories, &m_project, nullptr);
        m_manager.SetUtilFuncs(pUtilFuncs);
        m_manager.SetCalculator(&m_calculator);
    }
    ~CLoadedProject() { Discard(); }
    CLoadedProject(const CLoadedProject&) = delete;
    CLoadedProject& operator=(const CLoadedProject&) = delete;

    // Opens the database, and the rate store, which is read meanwhile
    // (RatesOpened tells whether it opened); false when the database cannot
    // be.
    bool Open()
    {
        m_rates.OpenInBackground(m_unpacked.strRateStorePath);
        try {
            m_manager.SetDatabasePath(m_unpacked.strDatabasePath);
            m_manager.GetDatabase().Open(QFile::encodeName(m_unpacked.strDatabasePath).constData());
            // The working database is a scratch copy: what keeps the project
            // is the project file, which a save writes, syncs and renames
            // into place. A commit therefore never waits for the disk; after
            // a crash the copy is left behind and the project opens again
            // from its file.
            m_manager.GetDatabase().Execute("PRAGMA synchronous=OFF");
        } catch (const SQLite3Exception&) {
            return false;
        }
        return true;
    }

    // Brings the database up to the current layout, which writes to it (a
    // saved project is always marked for the upgrade). The failure, empty
    // when there was none.
    QString Upgrade()
    {
        return Failure([this] { m_manager.UpgradeDatabase(); });
    }

    // Fills the lists. The failure, empty when there was none.
    QString Load()
    {
        return Failure([this] {
            LoadProjectLists(m_manager, {m_currencies, m_project, m_months, m_accounts, m_categories, m_reports,
                                         m_acknowledgedOverruns, m_newOverruns, m_shopingList});
        });
    }

    bool RatesOpened() const { return m_rates.IsOpen(); }

    // What the step threw, as the failure of the open; empty when it ran.
    template <class TStep> static QString Failure(TStep step)
    {
        try {
            step();
        } catch (const SQLite3Exception& error) {
            return QString::fromUtf8(error.errorMessage());
        } catch (const std::bad_alloc&) {
            // A file that asks for more than there is fails like a damaged
            // one rather than ending the program.
            return EngineTexts::Get(EngineTexts::OutOfMemory);
        }
        return QString();
    }

    // Closes and deletes the working files, unless the document took them.
    void Discard()
    {
        if (m_bTaken)
            return;
        m_bTaken = true;
        m_rates.Close();
        m_manager.GetDatabase().Close();
        QFile::remove(m_unpacked.strRateStorePath);
        QFile::remove(m_unpacked.strDatabasePath);
    }

    const CTovrinDoc::CUnpackedProject& m_unpacked;
    CCurrencyList m_currencies;
    CProject m_project;
    CRateManager m_rates;
    CMonthList m_months;
    CAccountList m_accounts;
    CCategoryList m_categories;
    CReportList m_reports;
    CBudgetErrorList m_acknowledgedOverruns;
    CBudgetErrorList m_newOverruns;
    CShopingList m_shopingList;
    CProjectCalculator m_calculator;
    CManager m_manager;
    bool m_bTaken = false;
};

bool CTovrinDoc::LoadUnpackedProject(const QString& path, const CUnpackedProject& unpacked, const CTime& now)
{
    CLoadedProject loaded(m_pUtilFuncs, unpacked);
    const auto filesFailed = [&] {
        loaded.Discard();
        m_bLoadNotCancelled = 0;
        // The project that is open stays the last project.
        if (!HasOpenProject())
            WriteLastProject(QString());
        ShowExclamation(EngineTexts::Get(EngineTexts::OpenFilesFailed).arg(path));
        return false;
    };
    if (!loaded.Open())
        return filesFailed();
    // The upgrade writes before the check's threads read: a write must wait
    // until no connection reads the file, which for the check of a large
    // project would be most of its pages.
    QString loadError = loaded.Upgrade();
    StartDeferredOpenCheck(unpacked.strDatabasePath);
    if (loadError.isEmpty())
        loadError = loaded.Load();
    // The rate store was read while the database loaded; one that did not
    // open fails the open as if it had been opened first, whatever else.
    if (!loaded.RatesOpened()) {
        FinishDeferredOpenCheck();
        return filesFailed();
    }
    // With no project open there is nothing to keep: the loaded one is taken
    // at once and its balances are computed while the check goes on.
    const bool takenEarly = !HasOpenProject() && loadError.isEmpty();
    QString error;
    if (takenEarly) {
        TakeLoadedProject(loaded, unpacked);
        error = FinishLoading(now);
    }
    // A damage the deferred check finds is what the open fails of, whatever
    // the load made of the damaged file.
    const QString damage = FinishDeferredOpenCheck();
    if (!damage.isEmpty()) {
        if (takenEarly)
            DropHalfLoadedProject();
        loaded.Discard();
        ShowExclamation(EngineTexts::Get(EngineTexts::OpenDamaged).arg(path, damage));
        return false;
    }
    if (unpacked.bRatesReplaced)
        ShowExclamation(EngineTexts::Get(EngineTexts::RatesReplaced).arg(path));
    if (!loadError.isEmpty()) {
        loaded.Discard();
        if (!HasOpenProject())
            WriteLastProject(QString());
        ShowExclamation(EngineTexts::Get(EngineTexts::LoadFailed).arg(path, loadError));
        return false;
    }
    if (!takenEarly) {
        TakeLoadedProject(loaded, unpacked);
        error = FinishLoading(now);
    }
    if (!error.isEmpty()) {
        DropHalfLoadedProject();
        WriteLastProject(QString());
        ShowExclamation(EngineTexts::Get(EngineTexts::LoadFailed).arg(path, error));
        return false;
    }
    m_bBackupDue = 0;
    SetProjectPath(path);
    SetPathName(path);
    m_updateViews.SetAll();
    return true;
}

QString CTovrinDoc::FinishLoading(const CTime& now)
{
    try {
        SetPositionAndToday(now);
        KeepShownDateInPeriod();
        RebuildAccountFilter();
        // The pass over the shown accounts, as every later calculation
        // makes it: the figures of the open are those an edit leaves, and
        // the months' shares it keeps let the first edit calculate only the
        // months it changed.
        m_calculator.Recalculate(true);
        RecalculateVisibleRange();
        // The first undo that looks lines up would build the index of the
        // whole project on the window's thread.
        m_manager.PrepareKeptDayIndex();
    } catch (const SQLite3Exception& failure) {
        return QString::fromUtf8(failure.errorMessage());
    } catch (const std::bad_alloc&) {
        return EngineTexts::Get(EngineTexts::OutOfMemory);
    }
    return QString();
}

void CTovrinDoc::DropHalfLoadedProject()
{
    // A half-loaded project must not stay: its next save would write it
    // somewhere. The caller makes a new project instead.
    ResetDocumentData();
    const QString store = m_rateManager.GetPath();
    m_rateManager.Close();
    if (IsInWorkFolder(store) && QFileInfo(store).fileName() != QLatin1String(kShippedRateStoreName))
        QFile::remove(store);
    DeleteWorkingDatabase();
}

void CTovrinDoc::TakeLoadedProject(CLoadedProject& loaded, const CUnpackedProject& unpacked)
{
    // From here the previous project is let go of.
    const QString previousStore = m_rateManager.GetPath();
    m_rateManager.Close();
    if (QFileInfo(previousStore).fileName() != QLatin1String(kShippedRateStoreName) && IsInWorkFolder(previousStore))
        QFile::remove(previousStore);
    DeleteWorkingDatabase();
    // Its path must never carry what comes next.
    m_strProjectPath.clear();
    SetPathName(QString());
    ResetDocumentData();

    // The loaded files and lists change hands as they are: every record
    // stays where the load made it, and what points at it stays true.
    m_strWorkName = unpacked.strWorkName;
    m_rateManager.Swap(loaded.m_rates);
    m_manager.GetDatabase().Swap(loaded.m_manager.GetDatabase());
    m_manager.SetDatabasePath(unpacked.strDatabasePath);
    loaded.m_bTaken = true;
    m_pSettings->currencyItems.swap(loaded.m_currencies);
    m_pMonths->swap(loaded.m_months);
    m_manager.NoteMonthsReplaced();
    // Every other list is replaced too: whatever held a record of the old
    // ones lets it go.
    for (const CModelChanges::EKind kind :
         {CModelChanges::Accounts, CModelChanges::Categories, CModelChanges::Reports, CModelChanges::Overruns,
          CModelChanges::ShopingItems, CModelChanges::Currencies})
        m_manager.NoteChange(kind);
    m_accounts.swap(loaded.m_accounts);
    m_categories.swap(loaded.m_categories);
    m_reports.swap(loaded.m_reports);
    m_calculator.m_acknowledgedOverruns.swap(loaded.m_acknowledgedOverruns);
    m_calculator.m_newOverruns.swap(loaded.m_newOverruns);
    m_shopingList.swap(loaded.m_shopingList);
    CProject& project = *m_pProject;
    project.m_start = loaded.m_project.m_start;
    project.m_finish = loaded.m_project.m_finish;
    project.m_currencies.swap(loaded.m_project.m_currencies);
    project.m_pBase = loaded.m_project.m_pBase;
    project.m_strPassword = unpacked.strPasswordDigest;
    project.m_strHint = unpacked.strHint;
}
