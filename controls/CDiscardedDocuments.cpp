#include "controls/CDiscardedDocuments.h"

#include <QCoreApplication>
#include <QTextDocument>
#include <QThread>

#include <malloc.h>

namespace {

// The thread that frees the documents the viewers let go of, and gives the
// memory back to the system after each: one for the process, ended with
// the application.
QThread* s_pDiscarding = nullptr;
// An object of that thread, to run the trimming there.
QObject* s_pTrimmer = nullptr;

QThread* DiscardingThread()
{
    if (!s_pDiscarding) {
        s_pDiscarding = new QThread;
        s_pDiscarding->setObjectName(QStringLiteral("discarding"));
        s_pTrimmer = new QObject;
        s_pTrimmer->moveToThread(s_pDiscarding);
        s_pDiscarding->start(QThread::LowPriority);
        qAddPostRoutine([] {
            s_pDiscarding->quit();
            s_pDiscarding->wait();
            delete s_pTrimmer;
            s_pTrimmer = nullptr;
            delete s_pDiscarding;
            s_pDiscarding = nullptr;
        });
    }
    return s_pDiscarding;
}

} // namespace

void CDiscardedDocuments::Discard(QTextDocument* doc, bool small)
{
    // A small one goes at once. Handing the memory of a small one back to
    // the system is not worth it either: trimming holds the allocator, and
    // the window with it, while it runs.
    constexpr int kSmall = 1 << 16;
    if (small || doc->characterCount() < kSmall) {
        delete doc;
        return;
    }
    // The freeing thread takes the document's timers along.
    QThread* thread = DiscardingThread();
    doc->disconnect();
    doc->setParent(nullptr);
    doc->moveToThread(thread);
    doc->deleteLater();
    // Once it is freed, its text included (which goes after its destroyed
    // signal), the memory goes back to the system.
    QMetaObject::invokeMethod(
        s_pTrimmer, [] { malloc_trim(0); }, Qt::QueuedConnection);
}

void CDiscardedDocuments::GiveBack()
{
    DiscardingThread();
    QMetaObject::invokeMethod(
        s_pTrimmer, [] { malloc_trim(0); }, Qt::QueuedConnection);
}

void CDiscardedDocuments::WaitForAll()
{
    // The freeing thread takes its work in order: once this has run there,
    // everything handed to it before has been done.
    if (s_pTrimmer)
        QMetaObject::invokeMethod(
            s_pTrimmer, [] {}, Qt::BlockingQueuedConnection);
}
