#pragma once

#include "core/CSettings.h"
#include "online/CHttpClient.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

class QWidget;

class QThread;

// One request to the web service on a worker thread of its own, for a
// dialog that must stay responsive meanwhile (the update check, the
// connection test, a single rate, the support request). The worker touches
// no window: it reports through queued signals. Cancel aborts the request
// at once; Wait joins the thread; the destructor does both, so the owner
// may go at any time.
class CServiceQuery : public QObject
{
    Q_OBJECT
public:
    struct CInput
    {
        QString strAgent;
        // Empty: nothing is sent and the answer is empty.
        QString strUrl;
        CProxySettings proxy;
        // Set: a form POST with this body instead of a GET.
        bool bPost = false;
        QString strForm;
        // The request's total limit (milliseconds).
        int nLimitMs = CHttpClient::kDefaultTotalLimitMs;
    };

    explicit CServiceQuery(CInput input);
    ~CServiceQuery() override;

    // Sends one request from a worker while the wait dialog shows the text
    // and a busy bar, so the window stays answering and Cancel ends the
    // request at once. The answer as CHttpClient reads it; nothing after
    // Cancel.
    static std::optional<QString> RunBehindWait(CInput input, const QString& text, QWidget* pParent = nullptr);

    void Start();
    void Cancel();
    void Wait();
    bool IsCancelled() const { return m_bCancel.load(); }

signals:
    // The request is about to go out.
    void Started();
    // The answer as CHttpClient::Get and Post read it: empty when none came, and
    // after Cancel.
    void Answered(const QString& answer);

private:
    void Run();
    void SetCurrent(CHttpClient* pClient);

    const CInput m_input;
    std::unique_ptr<QThread> m_pThread;
    std::atomic<bool> m_bCancel{false};
    std::mutex m_mutex;
    CHttpClient* m_pCurrent = nullptr;
};
