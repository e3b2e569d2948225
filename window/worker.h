#ifndef WORKER_H
#define WORKER_H

#include <QObject>
#include <QQueue>

#include <functional>

class QThread;

// Runs pieces of work one at a time, each on a thread of its own, so that
// the window stays responsive; what a piece of work leads to is done back
// on this object's thread. Work queued while another runs waits its turn.
class Worker : public QObject
{
    Q_OBJECT

public:
    explicit Worker(QObject *parent = nullptr);
    // Waits for the running work; queued work is dropped.
    ~Worker() override;

    // Queues work; when it has run, then runs on this object's thread.
    void run(std::function<void()> work, std::function<void()> then);
    bool isBusy() const { return thread || !queue.isEmpty(); }

signals:
    void started(); // a piece of work begins
    void idle();    // the last queued piece of work is done

private:
    struct Job
    {
        std::function<void()> work;
        std::function<void()> then;
    };

    void startNext();

    QQueue<Job> queue;
    QThread *thread = nullptr;
};

#endif // WORKER_H
