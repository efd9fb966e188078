#include "websignin/WebProfileQueue.h"

#include <QProcess>

void WebProfileQueue::startNext()
{
    while (m_holders == 0 && !m_waiting.isEmpty()) {
        const Waiting next = m_waiting.takeFirst();
        if (next.context)
            next.start();
    }
}

void WebProfileQueue::whenFree(QObject *context, std::function<void()> start)
{
    m_waiting.append({context, std::move(start)});
    startNext();
}

void WebProfileQueue::hold(QProcess *helper)
{
    ++m_holders;
    // A helper closing in the background may outlive the queue: the connection goes with it.
    connect(helper, &QObject::destroyed, this, [this] {
        --m_holders;
        startNext();
    });
}
