/*
 * Sends a single GET or POST from a worker thread and reports the answer by signal. Run publishes
 * its stack-built client through SetCurrent, so Cancel can abort it under the mutex from another
 * thread. RunBehindWait wraps this in a modal wait dialog and turns the signal into a return
 * value.
 */
#include "online/CServiceQuery.h"

#include "online/CHttpClient.h"

#include "controls/CDlgWait.h"

#include <QThread>

CServiceQuery::CServiceQuery(CInput input) : m_input(std::move(input)) {}

CServiceQuery::~CServiceQuery()
{
    Cancel();
    Wait();
}

void CServiceQuery::Start()
{
    if (m_pThread)
        return;
    m_pThread.reset(QThread::create([this] { Run(); }));
    m_pThread->start();
}

void CServiceQuery::Cancel()
{
    m_bCancel.store(true);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pCurrent)
        m_pCurrent->Abort();
}

void CServiceQuery::Wait()
{
    if (m_pThread)
        m_pThread->wait();
}

void CServiceQuery::SetCurrent(CHttpClient* pClient)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pCurrent = pClient;
    if (pClient && m_bCancel.load())
        pClient->Abort();
}

void CServiceQuery::Run()
{
    emit Started();
    QString answer;
    if (!m_input.strUrl.isEmpty() && !m_bCancel.load()) {
        CHttpClient client(m_input.strAgent);
        client.ApplyProxySettings(m_input.proxy);
        client.SetTotalLimit(m_input.nLimitMs);
        SetCurrent(&client);
        QString error;
        answer = m_input.bPost ? client.Post(m_input.strUrl, m_input.strForm, error)
                               : client.Get(m_input.strUrl, error);
        SetCurrent(nullptr);
    }
    // A cancel that comes after the answer was read still empties it, so no part of it is
    // reported.
    if (m_bCancel.load())
        answer.clear();
    emit Answered(answer);
}

std::optional<QString> CServiceQuery::RunBehindWait(CInput input, const QString& text, QWidget* pParent)
{
    CDlgWait wait(pParent);
    // No steps to count: the bar only shows that work goes on.
    wait.SetRange(0);
    wait.SetText(text);
    CServiceQuery query(std::move(input));
    std::optional<QString> answer;
    // The wait dialog is the receiver, so the lambda runs on the dialog's thread and may touch its
    // locals.
    connect(&query, &CServiceQuery::Answered, &wait, [&wait, &answer, &query](const QString& received) {
        if (query.IsCancelled())
            return;
        answer = received;
        wait.accept();
    });
    connect(&wait, &CDlgWait::Shown, &query, &CServiceQuery::Start);
    // A request that failed still ends in accept with an empty text; only a cancelled wait leaves
    // the result without a value.
    wait.exec();
    // The worker is gone before the dialog is; an answer still queued for
    // the dialog goes with it.
    query.Cancel();
    query.Wait();
    return answer;
}
