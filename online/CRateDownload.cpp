/*
 * Asks the web service for one rate after another on a worker thread. Start launches Run, which
 * makes a new CHttpClient for each request, publishes it through SetCurrent while the request runs
 * and adds each rate that parses to m_rates. One mutex guards the client pointer and the rates,
 * because Cancel and TakeRates are called from outside the worker.
 */
#include "online/CRateDownload.h"

#include "online/CHttpClient.h"
#include "online/CWebService.h"

#include <QThread>

CRateDownload::CRateDownload(CUtilFuncs& toolbox, CInput input) : m_toolbox(toolbox), m_input(std::move(input)) {}

CRateDownload::~CRateDownload()
{
    Cancel();
    Wait();
}

void CRateDownload::Start()
{
    if (m_pThread)
        return;
    m_pThread.reset(QThread::create([this] { Run(); }));
    m_pThread->start();
}

void CRateDownload::Cancel()
{
    // The flag is set before the lock is taken. SetCurrent reads it under the same lock after
    // publishing a client, so a cancel that finds no client here is seen there.
    m_bCancel.store(true);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pCurrent)
        m_pCurrent->Abort();
}

void CRateDownload::Wait()
{
    if (m_pThread)
        m_pThread->wait();
}

std::vector<CRateDownload::CRate> CRateDownload::TakeRates()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<CRate> rates;
    rates.swap(m_rates);
    return rates;
}

void CRateDownload::SetCurrent(CHttpClient* pClient)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pCurrent = pClient;
    if (pClient && m_bCancel.load())
        pClient->Abort();
}

void CRateDownload::Run()
{
    int nDone = 0;
    for (const CCurrency& currency : m_input.currencies) {
        if (m_bCancel.load())
            break;
        if (m_input.bBaseIsUsd && currency.codeStr == u"USD") {
            emit Progressed(++nDone);
            continue;
        }
        emit Downloading(currency.name);
        QString answer;
        if (!m_input.strBaseUrl.isEmpty()) {
            CHttpClient client{QLatin1String(CWebService::kAgentCurrency)};
            client.ApplyProxySettings(m_input.proxy);
            client.SetTotalLimit(m_input.nLimitMs);
            SetCurrent(&client);
            QString error;
            answer = client.Get(CWebService::RateUrl(m_toolbox, m_input.strBaseUrl, currency.codeStr, m_input.day),
                                error);
            // Withdrawn before the client goes out of scope, so Cancel cannot reach a destroyed
            // object.
            SetCurrent(nullptr);
        }
        if (const std::optional<float> rate = CWebService::ParseRate(answer)) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_rates.push_back({currency.nCode, *rate});
        }
        // A currency that gave no rate counts as done too.
        emit Progressed(++nDone);
    }
    emit Finished();
}
