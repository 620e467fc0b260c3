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

bool CTovrinDoc::WriteProjectFileNow(const QString& path, QString& error)
{
    WaitForRunningSaves();
    // A background report still queued is older than this save.
    m_projectFile.ForgetNewestSave();
    if (!HasOpenProject())
        return true;
    const QString previous = m_strProjectPath;
    m_strProjectPath = path;
    bool bSnapshotTaken = false;
    // The user chose this file in the save dialog, which asked before a
    // file there is written over.
    const CSaveResult result = WriteProjectNow(bSnapshotTaken, true);
    error = result.strError;
    m_strProjectPath = previous;
    return result.bOk;
}

namespace {

// The items are unpacked into a folder of their own first: their stored
// names may be those of the working files in use right now. Empty when it
// cannot be made.
QString NewStagingFolder(const QString& workFolder)
{
    if (workFolder.isEmpty())
        return QString();
    const QString staging =
        QDir(workFolder)
            .filePath(QStringLiteral(".open-") + QString::number(QRandomGenerator::global()->generate64(), 16));
    return QDir().mkpath(staging) ? staging : QString();
}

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

// A file's size and the time of its last change, which tell whether it
// changed.
std::pair<qint64, qint64> FileStamp(const QString& path)
{
    const QFileInfo info(path);
    return {info.size(), info.lastModified().toMSecsSinceEpoch()};
}

} // namespace

// A project file read on a thread of its own into a staging folder, without
// a password prompt (a file that asks for one comes back cancelled).
class CTovrinDoc::CEarlyUnpack
{
public:
    CEarlyUnpack(const QString& path, const QString& staging)
        : m_strPath(path), m_strStaging(staging), m_stamp(FileStamp(path)),
          m_read(std::async(std::launch::async,
                            [path, staging] { return CProjectContainer::Read(path, staging, CPasswordPrompt()); }))
    {
    }
    ~CEarlyUnpack()
    {
        if (m_read.valid())
            m_read.wait();
        if (!m_bTaken)
            QDir(m_strStaging).removeRecursively();
    }
    CEarlyUnpack(const CEarlyUnpack&) = delete;
    CEarlyUnpack& operator=(const CEarlyUnpack&) = delete;

    const QString& Path() const { return m_strPath; }
    bool IsRunning() const
    {
        return !m_bTaken && m_read.valid() && m_read.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
    }

    bool Take(const QString& path, CReadResult& read, QString& staging)
    {
        const CReadResult result = m_read.get();
        if (path != m_strPath || result.status != CReadResult::Ok || FileStamp(path) != m_stamp)
            return false;
        m_bTaken = true;
        read = result;
        staging = m_strStaging;
        return true;
    }

private:
    const QString m_strPath;
    const QString m_strStaging;
    const std::pair<qint64, qint64> m_stamp;
    std::future<CReadResult> m_read;
    bool m_bTaken = false;
};

std::shared_ptr<CTovrinDoc::CEarlyUnpack> CTovrinDoc::s_pStartUnpack;

void CTovrinDoc::StartUnpackingEarly(QString path)
{
    s_pStartUnpack.reset();
    if (path.isEmpty())
        path = g_utilFuncs.RegReadString(true, CRegistryStore::ProductKey(), QString::fromLatin1(s_lastProjectValue));
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    const QString workFolder = WorkFolderPath(g_utilFuncs);
    if (workFolder.isEmpty() || !QDir().mkpath(workFolder))
        return;
    const QString staging = NewStagingFolder(workFolder);
    if (!staging.isEmpty())
        s_pStartUnpack = std::make_shared<CEarlyUnpack>(path, staging);
}

void CTovrinDoc::StartUnpacking(const QString& path)
{
    m_pEarlyUnpack.reset();
    // What the start began for this same file is taken over; any other
    // file's is dropped with its staging folder.
    if (std::shared_ptr<CEarlyUnpack> pStarted = std::exchange(s_pStartUnpack, nullptr)) {
        if (pStarted->Path() == path) {
            m_pEarlyUnpack = std::move(pStarted);
            return;
        }
    }
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    const QString staging = NewStagingFolder(GetWorkFolder());
    if (!staging.isEmpty())
        m_pEarlyUnpack = std::make_shared<CEarlyUnpack>(path, staging);
}

bool CTovrinDoc::IsUnpacking() const
{
    return m_pEarlyUnpack && m_pEarlyUnpack->IsRunning();
}

bool CTovrinDoc::TakeEarlyUnpack(const QString& path, CReadResult& read, QString& staging)
{
    const std::shared_ptr<CEarlyUnpack> pUnpack = std::move(m_pEarlyUnpack);
    return pUnpack && pUnpack->Take(path, read, staging);
}

bool CTovrinDoc::ReadProjectContainer(const QString& path, CUnpackedProject& unpacked)
{
    WaitForRunningSaves();
    const QString workFolder = GetWorkFolder();
    if (workFolder.isEmpty()) {
        ShowExclamation(EngineTexts::Get(EngineTexts::NoWorkFolder));
        return false;
    }
    CReadResult read;
    QString staging;
    if (!TakeEarlyUnpack(path, read, staging)) {
        staging = NewStagingFolder(workFolder);
        if (staging.isEmpty()) {
            ShowExclamation(EngineTexts::Get(EngineTexts::NoWorkFolder));
            return false;
        }
        read = CProjectContainer::Read(path, staging, PasswordPrompt());
    }

    if (read.status != CReadResult::Ok) {
        QDir(staging).removeRecursively();
        if (read.status == CReadResult::Cancelled) {
            m_bLoadNotCancelled = 0;
            // Nothing was touched; only a document without a project forgets
            // the file as its last project.
            if (!HasOpenProject())
                m_pUtilFuncs->RegWriteString(true, CRegistryStore::ProductKey(),
                                             QString::fromLatin1(s_lastProjectValue), QString());
        } else {
            ShowExclamation(EngineTexts::Get(EngineTexts::OpenDamaged).arg(path, read.strError));
        }
        return false;
    }

    // The checks of a few rows; those that walk the whole database run
    // while the project loads (LoadUnpackedProject).
    QString damage;
    if (!CheckUnpackedProject(read.strDatabasePath, read.strRateStorePath, damage, &unpacked.bRatesReplaced)) {
        QDir(staging).removeRecursively();
        ShowExclamation(EngineTexts::Get(EngineTexts::OpenDamaged).arg(path, damage));
        return false;
    }

    // Working names of our own: the stored names are outside input.
    unpacked.strWorkName = MakeWorkName(CTime::GetCurrentTime());
    unpacked.strRateStorePath = QDir(workFolder).filePath(unpacked.strWorkName);
    unpacked.strDatabasePath = QDir(workFolder).filePath(unpacked.strWorkName + QLatin1Char('d'));
    const bool placed = std::rename(QFile::encodeName(read.strRateStorePath).constData(),
                                    QFile::encodeName(unpacked.strRateStorePath).constData()) == 0 &&
                        std::rename(QFile::encodeName(read.strDatabasePath).constData(),
                                    QFile::encodeName(unpacked.strDatabasePath).constData()) == 0;
    QDir(staging).removeRecursively();
    if (!placed) {
        QFile::remove(unpacked.strRateStorePath);
        ShowExclamation(EngineTexts::Get(EngineTexts::OpenFilesFailed).arg(path));
        return false;
    }
    unpacked.strPasswordDigest = read.strPasswordDigest;
    unpacked.strHint = read.strHint;
    return true;
}
