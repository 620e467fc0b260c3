#include "controls/CDlgWait.h"

#include "core/CLanguageResources.h"
#include "platform/DialogResults.h"

#include <QBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {
// The text line's width: room for "Downloading: " and a long currency name.
constexpr int kTextMinimumWidth = 300;
} // namespace

CDlgWait::CDlgWait(QWidget* pParent) : QDialog(pParent)
{
    setObjectName(QString::number(kDialogId));
    setWindowTitle(g_resources.GetDialogText(kDialogId, 0));
    m_pProgress = new QProgressBar(this);
    m_pProgress->setObjectName(QString::number(kProgressId));
    m_pProgress->setTextVisible(false);
    m_pText = new QLabel(this);
    m_pText->setObjectName(QString::number(kTextId));
    m_pText->setMinimumWidth(kTextMinimumWidth);
    m_pCancel = new QPushButton(g_resources.GetDialogText(kDialogId, kCancelId), this);
    m_pCancel->setObjectName(QString::number(kCancelId));
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* pButtons = new QHBoxLayout;
    pButtons->addStretch(1);
    pButtons->addWidget(m_pCancel);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pText);
    pLayout->addWidget(m_pProgress);
    pLayout->addLayout(pButtons);
    pLayout->setSizeConstraint(QLayout::SetFixedSize);
}

CDlgWait::~CDlgWait() = default;

int CDlgWait::DoModal()
{
    exec();
    return IDCANCEL;
}

bool CDlgWait::RunWork(const std::function<void(const std::atomic<bool>& cancel)>& work, const QString& text,
                       QWidget* pParent)
{
    return RunWork([&work](const std::atomic<bool>& cancel, const CProgress&) { work(cancel); }, text, pParent);
}

bool CDlgWait::RunWork(const std::function<void(const std::atomic<bool>& cancel, const CProgress& progress)>& work,
                       const QString& text, QWidget* pParent)
{
    CDlgWait wait(pParent);
    // No steps to count: the bar only shows that work goes on.
    wait.SetRange(0);
    wait.SetText(text);
    wait.m_bHoldOnCancel = true;
    std::atomic<bool> cancel{false};
    // A thread of Qt's own, so the text layout and printing the work does
    // find the event dispatcher they ask for.
    std::unique_ptr<QThread> worker;
    connect(&wait, &CDlgWait::CancelAsked, &wait, [&cancel] { cancel = true; });
    connect(&wait, &CDlgWait::Shown, &wait, [&] {
        worker.reset(QThread::create([&] {
            // Shown by the dialog's own loop, which runs until the work ends.
            const CProgress progress = [&wait](int position, int maximum, const QString& said) {
                QMetaObject::invokeMethod(
                    &wait,
                    [&wait, position, maximum, said] {
                        wait.SetRange(maximum);
                        wait.SetPosition(position);
                        wait.SetText(said);
                    },
                    Qt::QueuedConnection);
            };
            work(cancel, progress);
            // The dialog waits in its own loop for this call, so it is
            // still there when it comes.
            QMetaObject::invokeMethod(
                &wait, [&wait] { wait.accept(); }, Qt::QueuedConnection);
        }));
        worker->start();
    });
    wait.exec();
    if (worker)
        worker->wait();
    return !cancel.load();
}

void CDlgWait::reject()
{
    if (!m_bHoldOnCancel) {
        QDialog::reject();
        return;
    }
    if (m_bCancelAsked)
        return;
    m_bCancelAsked = true;
    m_pCancel->setEnabled(false);
    emit CancelAsked();
}

void CDlgWait::SetRange(int nMaximum)
{
    m_pProgress->setRange(0, nMaximum);
}

void CDlgWait::SetPosition(int nPosition)
{
    m_pProgress->setValue(nPosition);
}

void CDlgWait::SetText(const QString& text)
{
    m_pText->setText(text);
}

void CDlgWait::showEvent(QShowEvent* pEvent)
{
    QDialog::showEvent(pEvent);
    if (m_bReady)
        return;
    m_bReady = true;
    // After the show has been handled, so the dialog is up when work begins.
    QTimer::singleShot(0, this, &CDlgWait::Shown);
}
