#pragma once

// Helpers shared by the project-file tests: file bytes, outside tools and a
// container built byte by byte, independently of the code under test.

#include "document/projectfile/CProjectContainer.h"
#include "document/projectfile/CSaveFileOps.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QtEndian>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>

namespace ContainerTest {

// The salts as chosen once for the program; files written with them must
// stay readable, so these texts never change.
inline const QByteArray kPrefix("Qv7#tR2!mK9@pL4$wX6^zB1&");
inline const QByteArray kSuffix("&nH3*jD8(sF5)gT0_yC2+eW");

inline QString Md5Hex(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

inline QString Salted(const QString& text)
{
    return Md5Hex(kPrefix + text.toUtf8() + kSuffix);
}

inline QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

inline bool WriteFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

inline QByteArray RandomBytes(int size, quint32 seed)
{
    QRandomGenerator gen(seed);
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char(gen.bounded(256));
    return data;
}

inline QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

inline int Run(const QString& program, const QStringList& args, QByteArray* pOut = nullptr)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    if (pOut)
        *pOut = process.readAllStandardOutput();
    return process.exitCode();
}

inline QByteArray Le32(quint32 value)
{
    char buffer[4];
    qToLittleEndian(value, buffer);
    return QByteArray(buffer, 4);
}

inline quint32 Le32At(const QByteArray& bytes, qsizetype pos)
{
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | uchar(bytes.at(pos + i));
    return value;
}

inline QByteArray Utf16Le(const QString& text)
{
    QByteArray bytes;
    for (QChar unit : text) {
        char buffer[2];
        qToLittleEndian(quint16(unit.unicode()), buffer);
        bytes.append(buffer, 2);
    }
    return bytes;
}

// A container made by hand from a zip part and a header text.
inline QByteArray MakeContainer(const QByteArray& zipPart, const QString& headerText)
{
    return QByteArray("[ZQ04]") + Le32(quint32(zipPart.size())) + Le32(quint32(headerText.size())) +
           Utf16Le(headerText) + zipPart;
}

// A folder layout for one save: the project's folder, the work folder and a
// folder for the database snapshots.
struct CSaveSetup
{
    QString root;
    QString project;
    QString work;
    QString snapshots;
    int nSnapshot = 0;

    explicit CSaveSetup(const QString& rootFolder) : root(rootFolder)
    {
        QDir dir(root);
        dir.mkpath("plans");
        dir.mkpath("work");
        dir.mkpath("snapshots");
        project = dir.filePath("plans/Home.tovrin");
        work = dir.filePath("work");
        snapshots = dir.filePath("snapshots");
    }

    CSaveRequest Request(const QByteArray& database, const QByteArray& rates, const QString& digest = QString(),
                         const QString& hint = QString())
    {
        CSaveRequest request;
        request.strProjectPath = project;
        request.strWorkFolder = work;
        request.strDatabaseSnapshot = QDir(snapshots).filePath(QString("snap%1.db").arg(++nSnapshot));
        WriteFile(request.strDatabaseSnapshot, database);
        request.rateStore = rates;
        request.strDatabaseItem = CProjectContainer::DatabaseItemName(work, "working.db");
        request.strRateStoreItem = CProjectContainer::RateStoreItemName(work, "working.rts");
        request.strPasswordDigest = digest;
        request.strHint = hint;
        return request;
    }
};

// Reads a saved project back into a fresh work folder; empty texts when it
// cannot be read.
struct CReadBack
{
    QByteArray database;
    QByteArray rates;
    CReadResult result;
};

inline CReadBack ReadBack(const QString& path, const QString& workFolder, const QString& digest)
{
    QDir().mkpath(workFolder);
    CPasswordPrompt prompt;
    prompt.askDigest = [digest](const QString&, const QString&) { return std::optional<QString>(digest); };
    CReadBack back;
    back.result = CProjectContainer::Read(path, workFolder, prompt);
    if (back.result.status == CReadResult::Ok) {
        back.database = ReadAll(back.result.strDatabasePath);
        back.rates = ReadAll(back.result.strRateStorePath);
    }
    return back;
}

// The real file operations, with one step made to fail or to wait. Records
// whether the temporary file existed when a step failed.
class CFaultyOps : public CSaveFileOps
{
public:
    enum EStep
    {
        None,
        WriteStep,
        SyncStep,
        RenameStep
    };
    EStep failAt = None;
    int nFailOnWriteCall = 2;
    int nError = ENOSPC;
    int nWriteCalls = 0;
    QString strCreated;
    bool bTempExistedAtFailure = false;
    int nLastWriteError = 0;

    int CreateNew(const QString& strPath, mode_t nMode, int& nFd) override
    {
        strCreated = strPath;
        return CSaveFileOps::CreateNew(strPath, nMode, nFd);
    }
    int Write(int nFd, const char* pData, qint64 nSize) override
    {
        if (failAt == WriteStep && ++nWriteCalls == nFailOnWriteCall)
            return Failed();
        nLastWriteError = CSaveFileOps::Write(nFd, pData, nSize);
        return nLastWriteError;
    }
    int SyncAndClose(int nFd) override
    {
        if (failAt == SyncStep) {
            CSaveFileOps::Abandon(nFd);
            return Failed();
        }
        return CSaveFileOps::SyncAndClose(nFd);
    }
    int Rename(const QString& strFrom, const QString& strTo) override
    {
        if (failAt == RenameStep)
            return Failed();
        return CSaveFileOps::Rename(strFrom, strTo);
    }

private:
    int Failed()
    {
        bTempExistedAtFailure = !strCreated.isEmpty() && QFile::exists(strCreated);
        return nError;
    }
};

// Lowers the largest file this process may write for as long as it lives; a
// write past it fails with EFBIG, for root too.
class CFileSizeLimit
{
public:
    explicit CFileSizeLimit(rlim_t limit)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = m_old;
        lowered.rlim_cur = limit;
        m_bOk = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~CFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool IsSet() const { return m_bOk; }

private:
    rlimit m_old;
    void (*m_oldHandler)(int);
    bool m_bOk = false;
};

} // namespace ContainerTest
