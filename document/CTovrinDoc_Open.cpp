// How the document arrives at an open project and leaves it: opening,
// creating, Save As, closing, renaming, and restoring a backup copy. The
// document always ends with a project open, and a project it has let go of
// is never written over by the next one.

#include "document/CTovrinDoc.h"

#include "core/CLanguage.h"
#include "core/CUtilFuncs.h"
#include "core/EngineTexts.h"
#include "document/CDialogFactory.h"
#include "document/CFileDialogFolders.h"
#include "document/CProjectContainer.h"
#include "document/CSaveFileOps.h"
#include "model/CProject.h"
#include "model/SQLite3Exception.h"
#include "platform/CHeapSteps.h"
#include "platform/CMessageBox.h"
#include "platform/CRegistryStore.h"
#include "platform/CRunFolder.h"
#include "platform/CUiServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>

#include <new>

namespace {

constexpr int kProductNameText = 177;
constexpr int kUntitledText = 99;
constexpr int kFilterText = 133;
constexpr int kBackupText = 228;
constexpr int kCannotDeleteText = 304;
const char s_lastProjectValue[] = "1002";

void ShowExclamation(const QString& text)
{
    CMessageBox::Message(text, g_language.GetText(kProductNameText), CMessageBox::IconExclamation);
}

QString NameOfProjectFile(const QString& path)
{
    QString name = QFileInfo(path).fileName();
    if (name.endsWith(QLatin1String(CTovrinDoc::kProjectExtension)))
        name.chop(int(qstrlen(CTovrinDoc::kProjectExtension)));
    return name;
}

QString FileFilter()
{
    return g_language.GetText(kFilterText) + QStringLiteral(" (*.tovrin)");
}

} // namespace

void CTovrinDoc::WriteLastProject(const QString& path) const
{
    m_pUtilFuncs->RegWriteString(true, CRegistryStore::ProductKey(), QString::fromLatin1(s_lastProjectValue), path);
}

QString CTovrinDoc::ReadLastProject() const
{
    return m_pUtilFuncs->RegReadString(true, CRegistryStore::ProductKey(), QString::fromLatin1(s_lastProjectValue));
}

// The characters a file name must not carry: some become blanks, some go.
QString CTovrinDoc::CleanProjectName(const QString& name)
{
    QString clean = name;
    for (const QChar c : {QLatin1Char(':'), QLatin1Char('*'), QLatin1Char('?')})
        clean.replace(c, QLatin1Char(' '));
    for (const QChar c : {QLatin1Char('\''), QLatin1Char('"'), QLatin1Char('/'), QLatin1Char('\\'), QLatin1Char('|')})
        clean.remove(c);
    return clean.trimmed();
}

QString CTovrinDoc::ProposedFileName(const QString& projectName)
{
    QString clean = CleanProjectName(projectName);
    if (clean.isEmpty())
        clean = g_language.GetText(kUntitledText);
    return clean + QLatin1String(kProjectExtension);
}

void CTovrinDoc::BackupIfDue()
{
    if (!m_bBackupDue || !m_pProject)
        return;
    // The copy must be of a whole file, not of one a save is replacing.
    WaitForRunningSaves();
    m_backupList.CreateBackup(m_pProject->m_strName, m_strProjectPath);
    m_bBackupDue = 0;
}

bool CTovrinDoc::LockCandidate(const QString& path, std::unique_ptr<CProjectLock>& candidate)
{
    candidate.reset();
    if (path.isEmpty())
        return true;
    const QString resolved = CProjectLock::ResolvedPath(path);
    const auto holds = [&resolved](const CProjectLock* pLock) { return pLock && pLock->HeldPath() == resolved; };
    if (holds(m_pOpeningLock))
        return true;
    if (holds(m_pProjectLock.get())) {
        // A save since the lock was taken has put a new file in place: the
        // lock moves to it.
        m_pProjectLock->Take(path);
        return true;
    }
    auto pLock = std::make_unique<CProjectLock>();
    CLockHolder holder;
    switch (pLock->Take(path, &holder)) {
    case CProjectLock::Taken:
        candidate = std::move(pLock);
        return true;
    case CProjectLock::NotPossible:
        // No lock file can be made (read-only media, another user's stale
        // one in a shared folder): the file itself is locked, which not
        // every program meets, so the user decides. A folder that is not
        // there holds no file yet; the save there reports it.
        if (!QFileInfo(QFileInfo(resolved).absolutePath()).isDir() ||
            CMessageBox::Message(EngineTexts::Get(EngineTexts::ProjectLockFileNotMade)
                                     .arg(path, CProjectLock::LockPathFor(path), pLock->Reason()),
                                 g_language.GetText(kProductNameText), CMessageBox::IconQuestion,
                                 CMessageBox::ButtonsYesNo) == IDYES) {
            candidate = std::move(pLock);
            return true;
        }
        return false;
    case CProjectLock::HolderUnknown:
        // Only the user can tell whether that program still runs: a lock
        // left by a program on another machine, or in a folder without file
        // locks, would otherwise keep the file closed for ever.
        if (CMessageBox::Message(EngineTexts::Get(EngineTexts::ProjectHolderUnknown)
                                     .arg(path, holder.strProgram, holder.strHost, holder.strUser, holder.strSince),
                                 g_language.GetText(kProductNameText), CMessageBox::IconQuestion,
                                 CMessageBox::ButtonsYesNo) != IDYES)
            return false;
        // A lock file the user may not replace (another user's in a shared
        // folder) leaves the file's own lock, which is all there is then.
        if (const CProjectLock::EResult taken = pLock->Take(path, &holder, true);
            taken == CProjectLock::Taken || taken == CProjectLock::NotPossible) {
            candidate = std::move(pLock);
            return true;
        }
        break;
    case CProjectLock::HeldByOther:
        break;
    }
    ShowExclamation(
        EngineTexts::Get(EngineTexts::ProjectInUse).arg(path, holder.strProgram, holder.strHost, holder.strUser));
    return false;
}

void CTovrinDoc::KeepLock(std::unique_ptr<CProjectLock> candidate)
{
    if (candidate)
        m_pProjectLock = std::move(candidate);
}

bool CTovrinDoc::LockProjectPath()
{
    std::unique_ptr<CProjectLock> candidate;
    if (!LockCandidate(m_strProjectPath, candidate))
        return false;
    KeepLock(std::move(candidate));
    return true;
}

bool CTovrinDoc::OpenProjectFile(const QString& path)
{
    // The lock comes first: the file another program has open is never
    // read, and the project open here stays.
    std::unique_ptr<CProjectLock> candidate;
    if (!LockCandidate(path, candidate))
        return false;
    // An empty file or an older one becomes a project that is saved while
    // it opens: that save finds the file's lock already taken.
    m_pOpeningLock = candidate.get();
    const bool opened = OpenLockedProjectFile(path);
    m_pOpeningLock = nullptr;
    if (!opened)
        return false;
    // An older file converts into a project file of another name, which
    // its first save locks.
    if (QFileInfo(GetProjectPath()).absoluteFilePath() == QFileInfo(path).absoluteFilePath())
        KeepLock(std::move(candidate));
    return true;
}

bool CTovrinDoc::OpenLockedProjectFile(const QString& path)
{
    SettleFailedSave();
    // A save through a link leaves its temporary files beside the file the
    // link names.
    CRunFolder::SweepProjectFolder(QFileInfo(CProjectLock::ResolvedPath(path)).absolutePath(),
                                   m_pUtilFuncs->GetSpecialFolder(3));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowExclamation(EngineTexts::Get(EngineTexts::CannotOpenFile).arg(path));
        return false;
    }
    if (file.size() == 0) {
        file.close();
        CreateProjectFile(path);
        SetProjectPath(path);
        SetPathName(path);
        return HasOpenProject();
    }
    const QByteArray marker = file.read(CProjectContainer::kMarkerSize);
    file.close();
    // The heaps grow in large steps while the project loads, and in the
    // allocator's own after it.
    const CHeapSteps::CLoading loading;
    // The project being left gets its backup before its files go.
    BackupIfDue();
    if (marker != QByteArray(CProjectContainer::kMarker, CProjectContainer::kMarkerSize)) {
        try {
            return LoadProject(path);
        } catch (const std::bad_alloc&) {
            // The reader runs before anything is let go of; the conversion
            // itself ends in a fresh project on any failure.
            m_bLoadNotCancelled = 0;
            ShowExclamation(EngineTexts::Get(EngineTexts::LoadFailed).arg(path, EngineTexts::Get(EngineTexts::OutOfMemory)));
            return false;
        }
    }

    const CTime now = CTime::GetCurrentTime();
    CUnpackedProject unpacked;
    if (!ReadProjectContainer(path, unpacked))
        return false;
    return LoadUnpackedProject(path, unpacked, now);
}

void CTovrinDoc::CreateProjectFile(const QString& path)
{
    SettleFailedSave();
    BackupIfDue();
    m_strCreatePath = path;
    CreateWorkingDatabase();
    m_strCreatePath.clear();
    m_bBackupDue = 0;
    SetTitle(QString());
}

void CTovrinDoc::ApplyNewProjectChoices()
{
    if (!m_strCreatePath.isEmpty()) {
        m_pProject->m_strName = NameOfProjectFile(m_strCreatePath);
        m_strProjectPath = m_strCreatePath;
        SetPathName(m_strCreatePath);
    }
    if (m_newProjectStart.GetTime() != 0 && m_newProjectFinish.GetTime() != 0) {
        m_pProject->m_start = m_newProjectStart;
        m_pProject->m_finish = m_newProjectFinish;
        m_newProjectStart = CTime();
        m_newProjectFinish = CTime();
    }
    if (!m_strNewProjectName.isEmpty()) {
        // The name becomes a file name: cleaned like Save As, and never the
        // name of a project file that is already there.
        QString name = CleanProjectName(m_strNewProjectName);
        if (name.isEmpty())
            name = g_language.GetText(kUntitledText);
        const QString folder = GetProjectsFolder();
        if (!folder.isEmpty()) {
            const QString base = name;
            for (int n = 2; QFileInfo::exists(QDir(folder).filePath(name + QLatin1String(kProjectExtension))); ++n)
                name = base + QLatin1Char(' ') + QString::number(n);
            m_strProjectPath = QDir(folder).filePath(name + QLatin1String(kProjectExtension));
        }
        m_pProject->m_strName = name;
        m_strNewProjectName.clear();
    }
}

void CTovrinDoc::AfterOpenProject(const QString& path)
{
    WriteLastProject(path.isEmpty() ? DefaultProjectPath() : path);
}

bool CTovrinDoc::OnNewDocument()
{
    SettleFailedSave();
    BackupIfDue();
    m_restoredCopyPath.clear();

    bool opened = false;
    const QString commandLineFile = CUiServices::Current().TakeCommandLineFile();
    const QString candidate = commandLineFile.isEmpty() ? ReadLastProject() : commandLineFile;
    // An older file converts into a project of its own: remember that one,
    // or every start would convert the older file again.
    if (!candidate.isEmpty() && QFileInfo(candidate).isFile() && OpenProjectFile(candidate)) {
        AfterOpenProject(GetProjectPath());
        opened = true;
    }
    // One new project, whatever failed on the way.
    if (!opened) {
        CreateProjectFile(QString());
        AfterOpenProject(QString());
    }

    m_updateViews.SetAll();
    UpdateAllViews(nullptr, 0);
    m_updateViews.Clear();
    m_updateViews.m_bPanelTopView = 1;
    UpdateAllViews(nullptr, 0);
    return true;
}

void CTovrinDoc::SaveProjectAs()
{
    m_bModalOpen = 1;
    m_bSavingThroughFramework = 1;
    const QString folder =
        CFileDialogFolders::StartFolder(*m_pUtilFuncs, CFileDialogFolders::Projects, GetProjectsFolder());
    CFileDialogRequest request;
    request.strProposedPath = QDir(folder).filePath(ProposedFileName(m_pProject->m_strName));
    request.strStartFolder = folder;
    request.strDefaultExtension = QStringLiteral("tovrin");
    request.strFilter = FileFilter();
    const CFileDialogResult answer = CDialogFactory::Current().RunSaveFileDialog(request);
    // The document takes the new file's name and path only once the file is
    // written: a file that cannot be made leaves it with its own, and a file
    // another program has open is left to it.
    std::unique_ptr<CProjectLock> lock;
    QString error;
    if (answer.nModalResult == IDOK && !answer.strPath.isEmpty() && LockCandidate(answer.strPath, lock)) {
        if (!WriteProjectFileNow(answer.strPath, error)) {
            ShowExclamation(EngineTexts::Get(EngineTexts::SnapshotFailed).arg(error));
            m_bModalOpen = 0;
            m_bSavingThroughFramework = 0;
            return;
        }
        KeepLock(std::move(lock));
        CFileDialogFolders::Remember(*m_pUtilFuncs, CFileDialogFolders::Projects, answer.strPath);
        SetPathName(answer.strPath);
        m_bBackupDue = 1;
        SetProjectPath(answer.strPath);
        QString name = QFileInfo(answer.strPath).fileName();
        if (name.size() >= 8 && name.endsWith(QLatin1String(kProjectExtension)))
            name.chop(int(qstrlen(kProjectExtension)));
        m_pProject->m_strName = name;
        SetTitle(QString());
    }
    m_bModalOpen = 0;
    m_bSavingThroughFramework = 0;
}

void CTovrinDoc::SaveOrSaveAs()
{
    m_bModalOpen = 1;
    m_bSavingThroughFramework = 1;
    if (GetPathName().isEmpty()) {
        SaveProjectAs();
    } else {
        SaveProject(QString());
        QString& name = m_pProject->m_strName;
        if (name.size() > 7 && name.endsWith(QLatin1String(kProjectExtension)))
            name.chop(int(qstrlen(kProjectExtension)));
    }
    SetTitle(QString());
    m_bModalOpen = 0;
    m_bSavingThroughFramework = 0;
}

void CTovrinDoc::OnCloseDocument()
{
    WaitForRunningSaves();
    if (HasOpenProject())
        SaveNow();
}

void CTovrinDoc::OnFileSave()
{
    SaveProject(GetProjectPath());
}

void CTovrinDoc::OnFileOpen()
{
    m_bModalOpen = 1;
    m_bSavingThroughFramework = 1;
    const QString folder =
        CFileDialogFolders::StartFolder(*m_pUtilFuncs, CFileDialogFolders::Projects, GetProjectsFolder());
    CFileDialogRequest request;
    request.strProposedPath = QStringLiteral("*.tovrin");
    request.strStartFolder = folder;
    request.strDefaultExtension = QStringLiteral("tovrin");
    request.strFilter = FileFilter();
    const CFileDialogResult answer = CDialogFactory::Current().RunOpenFileDialog(request);
    if (answer.nModalResult == IDOK && !answer.strPath.isEmpty()) {
        CFileDialogFolders::Remember(*m_pUtilFuncs, CFileDialogFolders::Projects, answer.strPath);
        m_restoredCopyPath.clear();
        if (OpenProjectFile(answer.strPath)) {
            AfterOpenProject(GetProjectPath());
        } else if (!HasOpenProject()) {
            CreateProjectFile(QString());
            AfterOpenProject(QString());
        }
        m_updateViews.SetAll();
        UpdateAllViews(nullptr, 0);
    }
    m_bModalOpen = 0;
    m_bSavingThroughFramework = 0;
}

bool CTovrinDoc::OpenFromFramework(const QString& path)
{
    // Another project is loaded: the next restore must not take the last
    // restored copy, edited since, for its own to replace.
    m_restoredCopyPath.clear();
    if (QFileInfo(path).isFile() && OpenProjectFile(path)) {
        AfterOpenProject(GetProjectPath());
        return true;
    }
    if (!HasOpenProject()) {
        CreateProjectFile(QString());
        AfterOpenProject(QString());
    }
    return false;
}

void CTovrinDoc::OnFileNew()
{
    CNewProjectRequest request;
    request.strProjectsFolder = GetProjectsFolder();
    request.strProposedName = m_pProject->MakeUniqueName(request.strProjectsFolder, &g_language);
    const CNewProjectResult answer = CDialogFactory::Current().RunNewProject(request);
    if (answer.nModalResult != IDOK)
        return;
    m_newProjectStart = answer.start;
    m_newProjectFinish = answer.finish;
    m_strNewProjectName = answer.strName;
    WriteLastProject(QString());
    OnNewDocument();
}

QString CTovrinDoc::RenameProjectFile(const QString& newName, QString* pError, bool bReplace)
{
    auto fail = [pError](const QString& error) {
        if (pError)
            *pError = error;
        return QString();
    };
    WaitForRunningSaves();
    if (m_strProjectPath.isEmpty())
        return fail(EngineTexts::Get(EngineTexts::RenameNoFile));
    const QString name = CleanProjectName(newName);
    if (name.isEmpty())
        return fail(EngineTexts::Get(EngineTexts::RenameEmptyName));
    const QString target =
        QDir(QFileInfo(m_strProjectPath).absolutePath()).filePath(name + QLatin1String(kProjectExtension));
    if (target == m_strProjectPath)
        return target;
    const bool targetExists = QFileInfo::exists(target);
    if (targetExists && !bReplace)
        return fail(EngineTexts::Get(EngineTexts::RenameTargetExists).arg(QFileInfo(target).fileName()));
    // A file another running program has open is not replaced: that
    // program would save over it again. The new name's lock is kept from
    // here on, so no other program takes the file between the rename and
    // the document's taking the new path.
    auto pTargetLock = std::make_unique<CProjectLock>();
    CLockHolder holder;
    switch (pTargetLock->Take(target, &holder)) {
    case CProjectLock::Taken:
        break;
    case CProjectLock::HeldByOther:
    case CProjectLock::HolderUnknown:
        return fail(
            EngineTexts::Get(EngineTexts::ProjectInUse).arg(target, holder.strProgram, holder.strHost, holder.strUser));
    case CProjectLock::NotPossible:
        return fail(EngineTexts::Get(EngineTexts::ProjectLockNotTaken).arg(target, pTargetLock->Reason()));
    }
    m_pRenameLock.reset();
    const auto keepLock = [&](const QString& result) {
        if (!result.isEmpty()) {
            // The file under its new name: the lock of the project file
            // itself goes with it.
            pTargetLock->Take(result);
            m_pRenameLock = std::move(pTargetLock);
        }
        return result;
    };
    CSaveFileOps& ops = FileOps();
    // The new name counts once the folder that holds it is on the disk;
    // until then a power cut brings the old name back, so the file goes
    // back to it and the rename is reported.
    auto flushed = [&]() -> QString {
        const int error = ops.SyncFolder(QFileInfo(target).absolutePath());
        if (error == 0)
            return target;
        ops.Rename(target, m_strProjectPath);
        return fail(EngineTexts::Get(EngineTexts::RenameFailedBecause).arg(qt_error_string(error)));
    };
    if (!targetExists || !bReplace) {
        // A project not saved yet has no file: the next save writes the new one.
        if (!QFileInfo::exists(m_strProjectPath))
            return keepLock(target);
        if (!QFile::rename(m_strProjectPath, target))
            return fail(EngineTexts::Get(EngineTexts::RenameFailed));
        return keepLock(flushed());
    }
    // The move replaces the other file in one step, so a move that fails
    // leaves both files as they were.
    auto move = [&] {
        if (QFileInfo::exists(m_strProjectPath))
            return ops.Rename(m_strProjectPath, target) == 0;
        return QFileInfo(target).isFile() && ops.Remove(target) == 0;
    };
    const bool moved = QFileInfo::exists(m_strProjectPath);
    if (!move()) {
        QThread::sleep(1);
        if (!move())
            return fail(QString(g_language.GetText(kCannotDeleteText)).replace(QLatin1String("%s"), target));
    }
    return keepLock(moved ? flushed() : target);
}

void CTovrinDoc::OnRenameProject()
{
    WaitForRunningSaves();
    CRenameProjectRequest request;
    request.strProjectName = m_pProject->m_strName;
    request.pProject = m_pProject.get();
    request.strProjectPath = m_strProjectPath;
    request.renameFile = [this](const QString& name, bool bReplace, QString* pError) {
        return RenameProjectFile(name, pError, bReplace);
    };
    const CRenameProjectResult answer = CDialogFactory::Current().RunRenameProject(request);
    if (answer.nModalResult != IDOK || answer.strNewPath.isEmpty()) {
        m_pRenameLock.reset();
        return;
    }
    SetProjectPath(answer.strNewPath);
    SetPathName(answer.strNewPath);
    SetTitle(QString());
    // The lock the rename took; a dialog that renamed otherwise gets the
    // lock now, and a failure to take it is reported.
    if (m_pRenameLock && m_pRenameLock->HeldPath() == CProjectLock::ResolvedPath(m_strProjectPath))
        KeepLock(std::move(m_pRenameLock));
    else
        LockProjectPath();
    m_pRenameLock.reset();
    AfterOpenProject(m_strProjectPath);
}

QString CTovrinDoc::MakeRestoreCopyPath(const QString& projectsFolder, const QString& projectName)
{
    const QString word = g_language.GetText(kBackupText);
    const QDir folder(projectsFolder);
    // An existing file is never replaced: it may be the copy the user has been
    // working in since the last restore.
    QString candidate = folder.filePath(projectName + QStringLiteral(" (") + word + QStringLiteral(").tovrin"));
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = folder.filePath(QStringLiteral("%1 (%2 %3).tovrin").arg(projectName, word).arg(n));
    m_restoredCopyPath = candidate;
    return candidate;
}

bool CTovrinDoc::RestoreBackupFile(const QString& backupPath)
{
    if (!QFileInfo(backupPath).isFile())
        return false;
    SettleFailedSave();
    const QString projectsFolder = GetProjectsFolder();
    if (projectsFolder.isEmpty()) {
        ShowExclamation(EngineTexts::Get(EngineTexts::NoProjectsFolderRestore));
        return false;
    }
    // The chosen backup is taken first: the due backup's pruning may delete
    // the very file the user chose when it is the project's oldest.
    const QString workFolder = GetWorkFolder();
    const QString taken = workFolder.isEmpty()
                              ? QString()
                              : QDir(workFolder)
                                    .filePath(QStringLiteral(".restore-") +
                                              QString::number(QRandomGenerator::global()->generate64(), 16));
    struct CRemoveOnExit
    {
        QString path;
        ~CRemoveOnExit()
        {
            if (!path.isEmpty())
                QFile::remove(path);
        }
    } removeTaken{taken};
    if (taken.isEmpty() || !QFile::copy(backupPath, taken)) {
        ShowExclamation(EngineTexts::Get(EngineTexts::RestoreFailed).arg(workFolder));
        return false;
    }
    const QString name = m_backupList.GetProjectName(QFileInfo(backupPath).fileName());
    BackupIfDue();
    const QString copy = MakeRestoreCopyPath(projectsFolder, name);
    if (!QFile::copy(taken, copy)) {
        ShowExclamation(EngineTexts::Get(EngineTexts::RestoreFailed).arg(copy));
        return false;
    }
    // The copy is opened as the project only once it and its name are on
    // the disk: else a power cut takes the restored project away.
    if (const int error = FileOps().SyncPlaced(copy)) {
        QFile::remove(copy);
        ShowExclamation(EngineTexts::Get(EngineTexts::RestoreFailedBecause).arg(copy, qt_error_string(error)));
        return false;
    }
    if (OpenProjectFile(copy)) {
        AfterOpenProject(copy);
        m_updateViews.SetAll();
        UpdateAllViews(nullptr, 0);
        return true;
    }
    if (!HasOpenProject()) {
        CreateProjectFile(QString());
        AfterOpenProject(QString());
    }
    return false;
}

void CTovrinDoc::OnRestoreBackup()
{
    CRestoreBackupRequest request;
    request.pBackupList = &m_backupList;
    const CRestoreBackupResult answer = CDialogFactory::Current().RunRestoreBackup(request);
    if (answer.nModalResult != IDOK)
        return;
    RestoreBackupFile(answer.strChosenPath);
}
