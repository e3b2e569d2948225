/*
 * Runs queued jobs in order, one thread at a time: thread is set from startNext until the finished
 * handler clears it, and run starts a job only when it is null.
 */
#include "window/worker.h"

#include <QThread>

Worker::Worker(QObject *parent)
    : QObject(parent)
{
}

Worker::~Worker()
{
    if (thread)
        thread->wait();
}

void Worker::run(std::function<void()> work, std::function<void()> then)
{
    queue.enqueue(Job{ std::move(work), std::move(then) });
    if (!thread)
        startNext();
}

void Worker::startNext()
{
    Job job = queue.dequeue();
    thread = QThread::create(std::move(job.work));
    thread->setParent(this);
    // Queued: finished comes from the worker thread.
    connect(thread, &QThread::finished, this, [this, then = std::move(job.then)] {
        // finished is emitted just before the thread ends, so its end is awaited before deletion.
        thread->wait();
        thread->deleteLater();
        // Cleared before then(), so that a run() inside it can start a job.
        thread = nullptr;
        then();
        if (thread) // then() queued work of its own, which has started
            return;
        if (queue.isEmpty())
            emit idle();
        else
            startNext();
    });
    emit started();
    thread->start();
}
