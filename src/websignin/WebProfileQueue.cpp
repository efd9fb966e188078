/*
 * Keeps waiting starts in order and runs them while no helper holds the profile. The queue is
 * shared by the whole process and has no lock.
 */
#include "websignin/WebProfileQueue.h"

#include <QList>
#include <QPointer>
#include <QProcess>

namespace {

struct Waiting
{
    QPointer<QObject> context;
    std::function<void()> start;
};

struct Queue
{
    int holders = 0;
    QList<Waiting> waiting;
};

Queue &queue()
{
    static Queue instance;
    return instance;
}

void startNext()
{
    Queue &q = queue();
    // A start that holds a helper ends the loop; one that does nothing lets the next have its
    // turn.
    while (q.holders == 0 && !q.waiting.isEmpty()) {
        // Removed before it runs, so a nested call cannot start it again.
        const Waiting next = q.waiting.takeFirst();
        if (next.context)
            next.start();
    }
}

} // namespace

namespace WebProfileQueue {

void whenFree(QObject *context, std::function<void()> start)
{
    queue().waiting.append({context, std::move(start)});
    startNext();
}

void hold(QProcess *helper)
{
    ++queue().holders;
    QObject::connect(helper, &QObject::destroyed, [] {
        --queue().holders;
        startNext();
    });
}

} // namespace WebProfileQueue
