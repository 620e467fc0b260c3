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
#include "document/ShowExclamation.h"
#include "document/projectfile/CProjectContainer.h"
#include "document/projectfile/CProjectLock.h"
#include "document/projectfile/CSaveFileOps.h"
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

#include <new>

namespace {

constexpr int kUntitledText = 99;
constexpr int kFilterText = 133;
constexpr int kBackupText = 228;
constexpr int kCannotDeleteText = 304;
const char s_lastProjectValue[] = "1002";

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

bool CTovrinDoc::ProjectNameFitsFiles(const QString& name)
{
    // The bytes a file name may have on the file systems the projects
    // folder lies on.
    constexpr qsizetype kMaxFileNameBytes = 255;
    QString clean = CleanProjectName(name);
    if (clean.isEmpty())
        clean = g_language.GetText(kUntitledText);
    const QString backup = CBackupList::MakeBackupFileName(clean, 2000, 12, 31, 23, 59, 59);
    return QFile::encodeName(backup).size() <= kMaxFileNameBytes;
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

bool CTovrinDoc::ClaimFile(const QString& path, bool bHold)
{
    const auto claim = [&](bool bTakeOver) {
        return bHold ? m_projectFile.Hold(path, bTakeOver) : m_projectFile.Claim(path, bTakeOver);
    };
    CFileOutcome outcome = claim(false);
    if (outcome.kind == CFileOutcome::Question) {
        if (CMessageBox::Message(outcome.strText, g_language.GetText(CLanguage::kProductNameText),
                                 CMessageBox::IconQuestion, CMessageBox::ButtonsYesNo) != IDYES)
            return false;
        outcome = claim(true);
    }
    if (!outcome.IsDone()) {
        ShowExclamation(outcome.strText);
        return false;
    }
    if (!outcome.strNote.isEmpty())
        ShowExclamation(outcome.strNote);
    return true;
}

bool CTovrinDoc::LockProjectPath()
{
    return ClaimFile(m_strProjectPath, true);
}

bool CTovrinDoc::OpenProjectFile(const QString& path)
{
    // The lock comes first: the file another program has open is never
    // read, and the project open here stays.
    if (!ClaimFile(path))
        return false;
    // An empty file or an older one becomes a project that is saved while
    // it opens: that save finds the file's lock claimed already.
    const bool opened = OpenLockedProjectFile(path);
    // An older file converts into a project file of another name, which
    // its first save locks.
    if (opened && QFileInfo(GetProjectPath()).absoluteFilePath() == QFileInfo(path).absoluteFilePath())
        m_projectFile.KeepOpened(path);
    m_projectFile.DropClaim();
    return opened;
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
    const bool opened = LoadUnpackedProject(path, unpacked, now);
    CHeapSteps::GiveBackFreePagesSoon();
    return opened;
}

void CTovrinDoc::CreateProjectFile(const QString& path)
{
    SettleFailedSave();
    BackupIfDue();
    m_projectFile.ForgetIdentity();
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
    if (answer.nModalResult == IDOK && !answer.strPath.isEmpty() && ClaimFile(answer.strPath)) {
        const CFileOutcome outcome = WriteProjectFileAs(answer.strPath);
        if (!outcome.IsDone()) {
            ShowExclamation(outcome.strText);
            m_bModalOpen = 0;
            m_bSavingThroughFramework = 0;
            return;
        }
        if (!outcome.strNote.isEmpty())
            ShowExclamation(outcome.strNote);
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

CFileOutcome CTovrinDoc::WriteProjectFileAs(const QString& path)
{
    WaitForRunningSaves();
    // A background report still queued is older than this save.
    m_projectFile.ForgetNewestSave();
    // Nothing to write: the path is the project's all the same.
    if (!HasOpenProject()) {
        m_projectFile.KeepClaim(path);
        m_projectFile.DropClaim();
        return CFileOutcome();
    }
    CSaveRequest request;
    QString error;
    if (!BuildSaveRequest(request, error)) {
        m_projectFile.DropClaim();
        CFileOutcome failed;
        failed.kind = CFileOutcome::Failed;
        failed.strText = EngineTexts::Get(EngineTexts::SnapshotFailed).arg(error);
        return failed;
    }
    return m_projectFile.SaveAs(path, std::move(request));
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
    if (!QFileInfo(path).isFile()) {
        // Gone since, or its folder shut to this user: the entry then
        // leaves the list, and the user learns why it did nothing.
        ShowExclamation(EngineTexts::Get(EngineTexts::CannotOpenFile).arg(path));
    } else if (OpenProjectFile(path)) {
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
    const CFileOutcome outcome = m_projectFile.Rename(m_strProjectPath, target, bReplace,
                                                      g_language.GetText(kCannotDeleteText));
    return outcome.IsDone() ? outcome.strPath : fail(outcome.strText);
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
        m_projectFile.DropClaim();
        return;
    }
    SetProjectPath(answer.strNewPath);
    SetPathName(answer.strNewPath);
    SetTitle(QString());
    // The lock the rename took; a dialog that renamed otherwise gets the
    // lock now, and a failure to take it is reported.
    if (!m_projectFile.KeepClaim(m_strProjectPath))
        LockProjectPath();
    m_projectFile.DropClaim();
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
