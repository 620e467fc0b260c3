// Writing and reading the project file: the snapshots a save takes on the
// user-interface thread, the background save and its report, the direct save
// at close, and the reading of a container into new working files.

#include "document/CTovrinDoc.h"

#include "core/CLanguage.h"
#include "core/CUtilFuncs.h"
#include "core/EngineTexts.h"
#include "document/CDatabaseSnapshot.h"
#include "document/CDialogFactory.h"
#include "document/CFileDialogFolders.h"
#include "document/CProjectPassword.h"
#include "document/CommandIds.h"
#include "document/ShowExclamation.h"
#include "document/projectfile/CProjectContainer.h"
#include "document/projectfile/CProjectLock.h"
#include "document/projectfile/CSaveFileOps.h"
#include "document/projectfile/CSaveWorker.h"
#include "model/CProject.h"
#include "model/SQLite3Exception.h"
#include "platform/CMessageBox.h"
#include "platform/CRegistryStore.h"
#include "platform/CRunFolder.h"
#include "platform/CUiServices.h"

#include <QDir>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QMetaObject>
#include <QObject>
#include <QRandomGenerator>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <utility>

namespace {

constexpr int kWrongPasswordText = 172;
constexpr int kFilterText = 133;
const char s_lastProjectValue[] = "1002";

const char kSaveFolderName[] = "CorvaneSaves";

QString SaveFilter()
{
    return g_language.GetText(kFilterText) + QStringLiteral(" (*.tovrin)");
}

} // namespace

void CTovrinDoc::InitProjectFiles()
{
    m_projectFile.SetReport([this](const CSaveResult& result) { OnSaveFinished(result); });
    m_backupList.m_pSettings = m_pSettings;
    m_backupList.Scan();
    // What runs that were killed left in the private temporary folder goes
    // before this run adds its own.
    CRunFolder::SweepStaleRuns(m_pUtilFuncs->GetSpecialFolder(3));
}

bool CTovrinDoc::HasOpenProject() const
{
    return const_cast<CManager&>(m_manager).GetDatabase().IsOpen();
}

int CTovrinDoc::GetRunningSaves() const
{
    return m_projectFile.RunningSaves();
}

void CTovrinDoc::SetSaveFileOps(std::shared_ptr<CSaveFileOps> pOps)
{
    CSaveFileOps* pRaw = pOps.get();
    m_projectFile.SetFileOps(std::move(pOps));
    m_backupList.m_pFileOps = pRaw;
}

CSaveFileOps& CTovrinDoc::FileOps()
{
    return m_projectFile.FileOps();
}

QString CTovrinDoc::DigestOfTypedPassword(const QString& typed)
{
    return CProjectPassword::PasswordDigest(typed);
}

void CTovrinDoc::ReportNoProjectsFolder() const
{
    ShowExclamation(EngineTexts::Get(EngineTexts::NoProjectsFolderSave));
}

void CTovrinDoc::SaveProject(const QString& path)
{
    m_bBackupDue = 1;
    if (!path.isEmpty())
        SetProjectPath(path);
    StartBackgroundSave(false);
}

void CTovrinDoc::StartBackgroundSave(bool bWriteOver)
{
    // Without a projects folder the path stays empty: a name is never
    // joined onto an empty folder.
    if (m_strProjectPath.isEmpty())
        m_strProjectPath = DefaultProjectPath();
    if (m_strProjectPath.isEmpty()) {
        ReportNoProjectsFolder();
        return;
    }
    if (!HasOpenProject())
        return;
    // A file another running program has open is never written over; one
    // another program put in its place is found by the save itself, just
    // before it would write over it, and reported back here.
    if (!LockProjectPath())
        return;

    CSaveRequest request;
    QString error;
    if (!BuildSaveRequest(request, error)) {
        ShowExclamation(EngineTexts::Get(EngineTexts::SnapshotFailed).arg(error));
        return;
    }
    request.bWriteOver = bWriteOver;
    m_projectFile.StartSave(std::move(request));
}

CTovrinDoc::EWriteOver CTovrinDoc::AskWriteOver(const QString& path, const QString& when)
{
    if (CMessageBox::Message(EngineTexts::Get(EngineTexts::FileReplacedBehind).arg(path, when),
                             g_language.GetText(CLanguage::kProductNameText), CMessageBox::IconQuestion,
                             CMessageBox::ButtonsYesNo) == IDYES)
        return EWriteOver::Yes;
    // The file stays as the other program left it; the project may go to
    // a file of its own.
    return ChooseAnotherFile(path) ? EWriteOver::Elsewhere : EWriteOver::No;
}

bool CTovrinDoc::BuildSaveRequest(CSaveRequest& request, QString& error)
{
    const QString workFolder = GetWorkFolder();
    if (workFolder.isEmpty()) {
        error = EngineTexts::Get(EngineTexts::NoWorkFolder);
        return false;
    }
    // The snapshots and the zip part are built beside the work folder, in
    // the same private temporary folder, so the working files stay alone in
    // theirs. Per-save names: a save still running keeps its own snapshot
    // while the next one is taken.
    const QString saveFolder = QDir(QFileInfo(workFolder).absolutePath()).filePath(QLatin1String(kSaveFolderName));
    if (!QDir().mkpath(saveFolder)) {
        error = EngineTexts::Get(EngineTexts::NoWorkFolder);
        return false;
    }
    const QString base = QDir(saveFolder)
                             .filePath(m_strWorkName + QLatin1Char('.') + QString::number(++m_nSnapshotSerial) +
                                       QLatin1Char('.') + QString::number(QRandomGenerator::global()->generate(), 16));
    // The rates are the store's image of this moment: it shares the bytes,
    // and a later change of a rate copies them first.
    request.rateStore = m_rateManager.GetImage();
    if (request.rateStore.isEmpty()) {
        error = EngineTexts::Get(EngineTexts::RateFileNotCopied);
        return false;
    }
    // The database is read on the worker from a read transaction begun now;
    // only a database that cannot be read that way (a transaction is open,
    // or the log mode is refused) is copied here and now.
    request.strDatabaseSnapshot = base + QStringLiteral(".~db");
    sqlite3* pDb = m_manager.GetDatabase().Handle();
    QString readError;
    if (CDatabaseSnapshot::UseWriteAheadLog(pDb) && sqlite3_get_autocommit(pDb))
        request.pDatabase = CDatabaseSnapshot::Begin(m_manager.GetDatabasePath(), readError);
    if (!request.pDatabase && !CDatabaseSnapshot::Copy(pDb, request.strDatabaseSnapshot, error))
        return false;

    request.strProjectPath = m_strProjectPath;
    request.strWorkFolder = saveFolder;
    request.strDatabaseItem =
        CProjectContainer::DatabaseItemName(workFolder, QFileInfo(m_manager.GetDatabasePath()).fileName());
    request.strRateStoreItem =
        CProjectContainer::RateStoreItemName(workFolder, QFileInfo(m_rateManager.GetPath()).fileName());
    request.strPasswordDigest = m_pProject->m_strPassword;
    request.strHint = m_pProject->m_strHint;
    return true;
}

void CTovrinDoc::OnSaveFinished(const CSaveResult& result)
{
    // The report may arrive while an import's worker writes the database
    // (its dialog runs the window's events): the message, the file dialog
    // and the save they lead to wait until the import has ended.
    if (m_bImporting) {
        m_projectFile.DeferReport(result);
        return;
    }
    if (result.bOk && !result.strNote.isEmpty())
        ShowExclamation(result.strNote);
    // A newer save, a direct save or another project has taken over since:
    // that one reports for itself.
    if (result.bOk || result.nTicket != m_projectFile.NewestSave() || result.strProjectPath != m_strProjectPath)
        return;
    m_projectFile.ForgetNewestSave();
    m_projectFile.ClearFailedSave(result.nTicket);
    if (result.bReplacedBehind) {
        const EWriteOver answer = AskWriteOver(result.strProjectPath, result.strReplacedWhen);
        if (answer != EWriteOver::No)
            StartBackgroundSave(answer == EWriteOver::Yes);
        return;
    }
    if (AskForSaveFile(result.strError))
        SaveProject(QString());
}

void CTovrinDoc::ReportDeferredSave()
{
    if (const std::unique_ptr<CSaveResult> pResult = m_projectFile.TakeDeferredReport())
        OnSaveFinished(*pResult);
}

void CTovrinDoc::SettleFailedSave()
{
    WaitForRunningSaves();
    const CProjectFile::CFailedSave failed = m_projectFile.TakeFailedSave();
    // Only the newest save of the project still open has something to lose;
    // its queued report is superseded by what happens here.
    if (failed.nTicket == 0 || failed.nTicket != m_projectFile.NewestSave() || failed.strPath != m_strProjectPath ||
        !HasOpenProject())
        return;
    m_projectFile.ForgetNewestSave();
    if (failed.bReplacedBehind) {
        const EWriteOver answer = AskWriteOver(failed.strPath, failed.strWhen);
        if (answer != EWriteOver::No && SaveNow(answer == EWriteOver::Yes))
            return;
    } else if (AskForSaveFile(failed.strError) && SaveNow()) {
        return;
    }
    ShowExclamation(EngineTexts::Get(EngineTexts::ChangesNotSaved).arg(failed.strPath));
}

bool CTovrinDoc::AskForSaveFile(const QString& error)
{
    ShowExclamation(EngineTexts::Get(EngineTexts::SaveFailed).arg(m_strProjectPath, error));
    return ChooseAnotherFile(QString());
}

bool CTovrinDoc::ChooseAnotherFile(const QString& avoided)
{
    CFileDialogRequest request;
    request.strProposedPath = m_strProjectPath;
    request.strStartFolder =
        CFileDialogFolders::StartFolder(*m_pUtilFuncs, CFileDialogFolders::Projects, GetProjectsFolder());
    request.strDefaultExtension = QStringLiteral("tovrin");
    request.strFilter = SaveFilter();
    CFileDialogResult answer;
    for (;;) {
        answer = CDialogFactory::Current().RunSaveFileDialog(request);
        if (answer.nModalResult != IDOK || answer.strPath.isEmpty() ||
            (!avoided.isEmpty() && CProjectLock::ResolvedPath(answer.strPath) == CProjectLock::ResolvedPath(avoided)))
            return false;
        // A file another program has open is left to it (that is said), and
        // the project keeps its path: the work is still to be saved, so the
        // user chooses again rather than meet the same refusal at every
        // later save, and at close lose it.
        if (ClaimFile(answer.strPath, true))
            break;
    }
    CFileDialogFolders::Remember(*m_pUtilFuncs, CFileDialogFolders::Projects, answer.strPath);
    SetProjectPath(answer.strPath);
    SetPathName(answer.strPath);
    return true;
}

bool CTovrinDoc::SaveNow(bool bWriteOver)
{
    WaitForRunningSaves();
    // A background report still queued is older than this save.
    m_projectFile.ForgetNewestSave();
    if (!HasOpenProject())
        return false;
    for (;;) {
        if (m_strProjectPath.isEmpty())
            m_strProjectPath = DefaultProjectPath();
        if (m_strProjectPath.isEmpty()) {
            ReportNoProjectsFolder();
            return false;
        }
        if (!LockProjectPath())
            return false;
        bool bSnapshotTaken = false;
        const CSaveResult result = WriteProjectNow(bSnapshotTaken, std::exchange(bWriteOver, false));
        if (result.bOk)
            return true;
        if (!bSnapshotTaken) {
            ShowExclamation(EngineTexts::Get(EngineTexts::SnapshotFailed).arg(result.strError));
            return false;
        }
        if (result.bReplacedBehind) {
            const EWriteOver answer = AskWriteOver(m_strProjectPath, result.strReplacedWhen);
            if (answer == EWriteOver::No)
                return false;
            bWriteOver = answer == EWriteOver::Yes;
            continue;
        }
        if (!AskForSaveFile(result.strError))
            return false;
    }
}

CSaveResult CTovrinDoc::WriteProjectNow(bool& bSnapshotTaken, bool bWriteOver)
{
    bSnapshotTaken = false;
    CSaveRequest request;
    CSaveResult result;
    if (!BuildSaveRequest(request, result.strError))
        return result;
    request.bWriteOver = bWriteOver;
    result = m_projectFile.SaveDirect(std::move(request), bSnapshotTaken);
    if (result.bOk && !result.strNote.isEmpty())
        ShowExclamation(result.strNote);
    return result;
}

namespace {

// Asks for a protected project's password through the dialog factory.
CPasswordPrompt PasswordPrompt()
{
    CPasswordPrompt prompt;
    prompt.askDigest = [](const QString& file, const QString& hint) -> std::optional<QString> {
        CUiServices::Current().HideSplash();
        CGetPasswordRequest request;
        request.strFilePath = file;
        request.strHint = hint;
        const CGetPasswordResult answer = CDialogFactory::Current().RunGetPassword(request);
        if (answer.nModalResult != IDOK)
            return std::nullopt;
        return answer.strDigest;
    };
    prompt.wrongPassword = [] { ShowExclamation(g_language.GetText(kWrongPasswordText)); };
    return prompt;
}

} // namespace

void CTovrinDoc::StartUnpackingEarly(QString path)
{
    if (path.isEmpty())
        path = g_utilFuncs.RegReadString(true, CRegistryStore::ProductKey(), QString::fromLatin1(s_lastProjectValue));
    const QString workFolder = path.isEmpty() || !QFileInfo(path).isFile() ? QString() : WorkFolderPath(g_utilFuncs);
    if (workFolder.isEmpty() || !QDir().mkpath(workFolder)) {
        CProjectFile::StartUnpackingEarly(QString(), QString());
        return;
    }
    CProjectFile::StartUnpackingEarly(path, workFolder);
}

void CTovrinDoc::StartUnpacking(const QString& path)
{
    m_projectFile.StartUnpacking(path, path.isEmpty() || !QFileInfo(path).isFile() ? QString() : GetWorkFolder());
}

bool CTovrinDoc::IsUnpacking() const
{
    return m_projectFile.IsUnpacking();
}

bool CTovrinDoc::ReadProjectContainer(const QString& path, CUnpackedProject& unpacked)
{
    // The checks of a few rows; those that walk the whole database run
    // while the project loads (LoadUnpackedProject).
    const auto check = [this](const QString& database, const QString& rates, bool* pbRatesReplaced) {
        QString damage;
        CheckUnpackedProject(database, rates, damage, pbRatesReplaced);
        return damage;
    };
    unpacked.strWorkName = MakeWorkName(CTime::GetCurrentTime());
    CProjectFile::COpenedFiles files;
    const CFileOutcome outcome =
        m_projectFile.ReadContainer(path, GetWorkFolder(), unpacked.strWorkName, PasswordPrompt(), check, files);
    if (outcome.kind == CFileOutcome::Cancelled) {
        m_bLoadNotCancelled = 0;
        // Nothing was touched; only a document without a project forgets
        // the file as its last project.
        if (!HasOpenProject())
            m_pUtilFuncs->RegWriteString(true, CRegistryStore::ProductKey(), QString::fromLatin1(s_lastProjectValue),
                                         QString());
        return false;
    }
    if (!outcome.IsDone()) {
        ShowExclamation(outcome.strText);
        return false;
    }
    unpacked.strDatabasePath = files.strDatabasePath;
    unpacked.strRateStorePath = files.strRateStorePath;
    unpacked.strPasswordDigest = files.strPasswordDigest;
    unpacked.strHint = files.strHint;
    unpacked.bRatesReplaced = files.bRatesReplaced;
    return true;
}
