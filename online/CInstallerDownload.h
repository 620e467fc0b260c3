#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

class CUpdateAuthenticity;
class QNetworkReply;
class QThread;

// The download of an update installer on a worker thread of its own: the
// file the update check names is fetched with the system's own proxy, block
// by block, into "Corvane Tovrin-<version>.exe" in the download folder,
// then its signature (the same address + ".sig") beside it, and the pair is
// put to the authenticity test. A file that fails the test, a partial file
// and the file of a cancelled download are deleted. The installer is a
// program for another system and nothing here ever starts it.
//
// The worker touches no window: it reports through queued signals. Cancel
// aborts the transfer at once; Wait joins the thread; the destructor does
// both.
class CInstallerDownload : public QObject
{
    Q_OBJECT
public:
    struct CInput
    {
        QString strLink;
        // Four numbers joined by points; anything else writes no file.
        QString strVersion;
        // The installer's size in megabytes as the update check gave it.
        QString strSize;
        // The download folder; empty writes no file.
        QString strFolder;
        // Not owned; outlives the download.
        CUpdateAuthenticity* pAuthenticity = nullptr;
    };

    enum EResult
    {
        Complete = 0,
        Aborted = 1,
        // The installer file could not be made (no folder, no valid version,
        // a write that failed).
        CannotCreate = 2,
        // The transfer failed; the message says why.
        Failed = 3,
        // The installer failed the authenticity test.
        Refused = 4,
    };

    explicit CInstallerDownload(CInput input);
    ~CInstallerDownload() override;

    void Start();
    void Cancel();
    void Wait();

    // The file the installer is written to; empty when no file can be made
    // and after any result but Complete.
    QString InstallerPath() const;

    // "<folder>/Corvane Tovrin-<version>.exe"; empty for an empty folder or
    // a version that is not four numbers joined by points.
    static QString MakeInstallerPath(const QString& folder, const QString& version);
    // The size text in bytes (megabytes × 1024 × 1024); 0 when it is no
    // number above zero.
    static qint64 ExpectedBytes(const QString& sizeText);
    // received × 100 / expected, at most 100; -1 (no known end) for an
    // expected size of 0 or less.
    static int ProgressPercent(qint64 received, qint64 expected);

    static constexpr qint64 kBlockSize = 16384;
    // A signature file is 64 bytes; a longer answer is no signature.
    static constexpr qint64 kMaxSignatureSize = 1024;

signals:
    // The service answered and the installer file is open.
    void Connected();
    // Bytes written so far and the progress in percent (-1: no known end).
    void Received(qint64 total, int percent);
    // The download ended; the message goes with Failed.
    void Finished(int result, const QString& message);

private:
    void Run();
    int Download(const QString& path, QString& message);
    // The body of a short GET (the signature); false when none came.
    bool FetchSmall(class QNetworkAccessManager& manager, const QString& url, QByteArray& body);
    // Waits on this thread until the reply ends or Cancel aborts it.
    void WaitFor(QNetworkReply* pReply);

    const CInput m_input;
    std::unique_ptr<QThread> m_pThread;
    std::atomic<bool> m_bCancel{false};
    mutable std::mutex m_mutex;
    QNetworkReply* m_pReply = nullptr;
    QString m_strPath;
};
