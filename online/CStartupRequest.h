#pragma once

#include "core/CSettings.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

class CHttpClient;
class CUtilFuncs;
class QThread;

// The request the program sends at every start: it tells the web service
// which version runs on which processor and learns whether a newer version
// exists. Where an outside updater could install one (never on this system,
// whose toolbox says so), the announced archive is downloaded into the
// private temporary folder and, only once its signature checks out against
// the maker's key, remembered in "update" for the next start.
//
// It runs on a worker thread of its own; Stop (or the destructor) aborts the
// request in progress and waits for the thread.
class CStartupRequest
{
public:
    struct CInput
    {
        // The service's base address (CWebService::BaseUrl); empty: nothing
        // is sent.
        QString strBaseUrl;
        QString strVersion;
        CProxySettings proxy;
    };

    // The toolbox outlives the request.
    explicit CStartupRequest(CUtilFuncs& toolbox);
    ~CStartupRequest();
    CStartupRequest(const CStartupRequest&) = delete;
    CStartupRequest& operator=(const CStartupRequest&) = delete;

    // The key that signs update archives; the built-in one by default.
    void SetPublicKey(const QByteArray& key) { m_publicKey = key; }

    // Starts the worker; without a base address no thread starts.
    void Start(const CInput& input);
    void Stop();
    bool IsRunning() const;

    // The request itself, on the calling thread.
    void Run(const CInput& input);

    // The folder in the private temporary folder and the names in it.
    static constexpr const char* kFolderName = "Corvane Tovrin";
    static constexpr const char* kArchiveName = "update.zip";
    static constexpr const char* kPartName = "update.zip.~tmp";
    // The remembered value that names a verified archive.
    static constexpr const char* kUpdateValue = "update";

private:
    // Makes the client known to Stop while it works.
    void SetCurrent(CHttpClient* pClient);

    CUtilFuncs& m_toolbox;
    QByteArray m_publicKey;
    std::unique_ptr<QThread> m_pThread;
    std::atomic<bool> m_bStop{false};
    std::mutex m_currentMutex;
    CHttpClient* m_pCurrent = nullptr;
};
