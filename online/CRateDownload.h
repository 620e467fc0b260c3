#pragma once

#include "core/CSettings.h"
#include "online/CHttpClient.h"
#include "platform/CTime.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class CUtilFuncs;
class QThread;

// The rate download of "Update Selected": one worker thread goes through the
// project's currencies in order and asks the web service for each one's
// rate on the day. It touches no window and no project data: it reports
// through queued signals, and the rates it got wait in TakeRates for the
// user-interface thread to store. Cancel aborts the request in progress and
// stops before the next currency; Wait joins the thread. The destructor does
// both.
class CRateDownload : public QObject
{
    Q_OBJECT
public:
    struct CCurrency
    {
        QString codeStr;
        int nCode = -1;
        QString name;
    };
    struct CRate
    {
        int nCode = -1;
        float rate = 0.0f;
    };
    struct CInput
    {
        // Empty: every request fails as with no answer.
        QString strBaseUrl;
        CProxySettings proxy;
        // Each request's total limit (milliseconds).
        int nLimitMs = CHttpClient::kDefaultTotalLimitMs;
        CTime day;
        std::vector<CCurrency> currencies;
        // With base "USD" the dollar (whose rate is always 1) is skipped.
        bool bBaseIsUsd = false;
    };

    // The toolbox outlives the download.
    CRateDownload(CUtilFuncs& toolbox, CInput input);
    ~CRateDownload() override;

    void Start();
    void Cancel();
    void Wait();
    bool IsCancelled() const { return m_bCancel.load(); }

    // The rates received since the last call, in the order they came.
    std::vector<CRate> TakeRates();

signals:
    // Before the request for the currency.
    void Downloading(const QString& name);
    // The number of currencies done.
    void Progressed(int nDone);
    // The worker has gone through the currencies or seen Cancel.
    void Finished();

private:
    void Run();
    void SetCurrent(CHttpClient* pClient);

    CUtilFuncs& m_toolbox;
    const CInput m_input;
    std::unique_ptr<QThread> m_pThread;
    std::atomic<bool> m_bCancel{false};
    std::mutex m_mutex;
    CHttpClient* m_pCurrent = nullptr;
    std::vector<CRate> m_rates;
};
