#pragma once

#include <functional>

// What the project-file tests of the document share: a dialog factory that
// answers the file, password, new-project, rename and restore dialogs as
// scripted and records what it was asked, a dump of every table, and file
// operations that fail or block on demand.

#include "ContainerTestTools.h"
#include "DocumentTestTools.h"

#include "document/projectfile/CSaveFileOps.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace FilesTest {

using namespace DocumentTest;

class CScriptedFiles : public CDialogFactory
{
public:
    CGetPasswordResult RunGetPassword(const CGetPasswordRequest& request) override
    {
        passwordHints << request.strHint;
        passwordFiles << request.strFilePath;
        CGetPasswordResult result;
        if (typedPasswords.isEmpty()) {
            result.nModalResult = IDCANCEL;
            return result;
        }
        const std::optional<QString> typed = typedPasswords.takeFirst();
        result.nModalResult = typed ? IDOK : IDCANCEL;
        if (typed)
            result.strDigest = CTovrinDoc::DigestOfTypedPassword(*typed);
        return result;
    }
    CFileDialogResult RunSaveFileDialog(const CFileDialogRequest& request) override
    {
        saveRequests << request;
        CFileDialogResult result;
        result.nModalResult = saveAnswer.isEmpty() ? IDCANCEL : IDOK;
        result.strPath = saveAnswer;
        saveAnswer = laterSaveAnswers.isEmpty() ? QString() : laterSaveAnswers.takeFirst();
        return result;
    }
    CFileDialogResult RunOpenFileDialog(const CFileDialogRequest& request) override
    {
        openRequests << request;
        CFileDialogResult result;
        result.nModalResult = openAnswer.isEmpty() ? IDCANCEL : IDOK;
        result.strPath = openAnswer;
        return result;
    }
    CRenameProjectResult RunRenameProject(const CRenameProjectRequest& request) override
    {
        renameRequests << request.strProjectPath;
        CRenameProjectResult result;
        result.nModalResult = IDCANCEL;
        // The dialog renames the file itself and ends with OK when it could.
        if (pDoc && !renameTo.isEmpty()) {
            result.strNewPath = pDoc->RenameProjectFile(renameTo, &renameError);
            if (!result.strNewPath.isEmpty())
                result.nModalResult = IDOK;
            if (afterRename)
                afterRename();
        }
        return result;
    }
    CRestoreBackupResult RunRestoreBackup(const CRestoreBackupRequest&) override
    {
        CRestoreBackupResult result;
        result.nModalResult = restorePath.isEmpty() ? IDCANCEL : IDOK;
        result.strChosenPath = restorePath;
        return result;
    }
    CNewProjectResult RunNewProject(const CNewProjectRequest& request) override
    {
        newProjectRequests << request.strProposedName;
        CNewProjectResult result = newProjectAnswer;
        return result;
    }

    // Each entry is one prompt's answer: a typed password, or nothing for
    // Cancel. Prompts beyond the list are cancelled.
    QList<std::optional<QString>> typedPasswords;
    QStringList passwordHints;
    QStringList passwordFiles;
    QList<CFileDialogRequest> saveRequests;
    QString saveAnswer;
    // The answers of the save dialogs after the one saveAnswer gives.
    QStringList laterSaveAnswers;
    QList<CFileDialogRequest> openRequests;
    QString openAnswer;
    CTovrinDoc* pDoc = nullptr;
    QString renameTo;
    // Runs in the dialog once it has renamed the file, before it closes.
    std::function<void()> afterRename;
    QString renameError;
    QStringList renameRequests;
    QString restorePath;
    CNewProjectResult newProjectAnswer;
    QStringList newProjectRequests;
};

// Every row of every table, in a fixed order, as text.
inline QStringList DumpTables(CTovrinDoc& doc)
{
    QStringList dump;
    SQLite3DB& db = doc.m_manager.GetDatabase();
    const QStringList tables = Column(doc, "select name from sqlite_master where type = 'table' order by name");
    for (const QString& table : tables) {
        dump << QStringLiteral("== ") + table;
        SQLite3Table rows = db.QueryTable(("select * from \"" + table.toUtf8() + "\" order by 1, 2").constData());
        QStringList lines;
        for (int row = 0; row < rows.RowCount(); ++row) {
            rows.SelectRow(row);
            QStringList fields;
            for (int column = 0; column < rows.ColumnCount(); ++column) {
                const char* text = rows.FieldText(column);
                fields << (text ? QString::fromUtf8(text) : QStringLiteral("<null>"));
            }
            lines << fields.join(QLatin1Char('|'));
        }
        lines.sort();
        dump << lines;
    }
    return dump;
}

// The bytes the rate store holds now.
inline QByteArray RateBytes(CTovrinDoc& doc, const QString& folder)
{
    const QString copy = QDir(folder).filePath(QStringLiteral("rates-copy.bin"));
    QFile::remove(copy);
    if (!doc.m_rateManager.SaveCopyTo(copy))
        return QByteArray("<closed>");
    const QByteArray bytes = ContainerTest::ReadAll(copy);
    QFile::remove(copy);
    return bytes;
}

// Waits, spinning the event loop so queued save reports arrive, until no
// save runs; then lets the reports that were queued last run too.
inline bool SettleSaves(CTovrinDoc& doc, int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (doc.GetRunningSaves() > 0) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return true;
}

// Fails one chosen step with an errno value, or holds a save at a step
// (every Write, or the giving of the old file's mode) until released.
class CFaultyOps : public CSaveFileOps
{
public:
    enum EStep
    {
        None,
        WriteStep,
        SyncStep,
        RenameStep,
        FolderSyncStep,
        // The new file written whole and given the old one's owner and
        // attributes, its mode still to come.
        ModeStep
    };
    int Write(int fd, const char* data, qint64 size) override
    {
        PauseAt(WriteStep);
        if (failAt == WriteStep)
            return nError;
        return CSaveFileOps::Write(fd, data, size);
    }
    int SetMode(int fd, mode_t mode) override
    {
        PauseAt(ModeStep);
        if (failAt == ModeStep)
            return nError;
        return CSaveFileOps::SetMode(fd, mode);
    }
    int SyncAndClose(int fd) override
    {
        if (failAt == SyncStep) {
            CSaveFileOps::SyncAndClose(fd);
            return nError;
        }
        return CSaveFileOps::SyncAndClose(fd);
    }
    int Rename(const QString& from, const QString& to) override
    {
        if (failAt == RenameStep)
            return nError;
        return CSaveFileOps::Rename(from, to);
    }
    int SyncFolder(const QString& folder) override
    {
        const int result = CSaveFileOps::SyncFolder(folder);
        return failAt == FolderSyncStep ? int(nError) : result;
    }
    void Hold()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        bHold = true;
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        bHold = false;
        m_changed.notify_all();
    }
    // Waits until a save is held at the step Hold holds it at.
    bool WaitForWriter(int timeoutMs = 30000)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return nWrites > 0; });
    }

    std::atomic<EStep> failAt{None};
    std::atomic<int> nError{0};
    // Where Hold holds a save: in Write, or at ModeStep.
    std::atomic<EStep> holdAt{WriteStep};

private:
    // A save at the step Hold holds it at waits until Release.
    void PauseAt(EStep step)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (holdAt != step)
            return;
        ++nWrites;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return !bHold; });
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool bHold = false;
    int nWrites = 0;
};

inline void SetRegistry(const char* value, const QString& text)
{
    CRegistryStore::Global().Write(CRegistryStore::ProductKey(), QString::fromLatin1(value), text);
}

inline QString ReadRegistry(const char* value)
{
    return CRegistryStore::Global().Read(CRegistryStore::ProductKey(), QString::fromLatin1(value)).value_or(QString());
}

// Changes the project in the database and the rate store.
inline void Change(CTovrinDoc& doc, const QString& name, float rate = 1.25f)
{
    doc.m_manager.GetDatabase().Execute("update accounts set name = ? where id = 1", SQLite3Params{name.toUtf8()});
    doc.m_rateManager.SetRate(rate, 15, 11, 2024, 48);
}

inline QString FirstAccountName(CTovrinDoc& doc)
{
    return Column(doc, "select name from accounts where id = 1").value(0);
}

// The common set-up of the file tests: a fresh environment, a backup folder
// set in "1041", no last project, and the scripted file dialogs registered.
inline void SetUp(std::unique_ptr<CEnvironment>& env, std::unique_ptr<CScriptedFiles>& dialogs, QString& backups)
{
    env = std::make_unique<CEnvironment>();
    backups = QDir(env->dir.path()).filePath(QStringLiteral("backups"));
    QDir().mkpath(backups);
    SetRegistry("1041", backups);
    SetRegistry("1002", QString());
    dialogs = std::make_unique<CScriptedFiles>();
    CDialogFactory::Register(dialogs.get());
}

inline void TearDown(std::unique_ptr<CEnvironment>& env, std::unique_ptr<CScriptedFiles>& dialogs)
{
    CDialogFactory::Register(nullptr);
    dialogs.reset();
    env.reset();
}

} // namespace FilesTest
