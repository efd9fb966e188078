/*
 * Queues coroutines by ticket number, letting one through at a time.
 */
#include "platform/secrets/Turns.h"

#include <QCoroSignal>
#include <QTimer>

QCoro::Task<> Turns::wait()
{
    const quint64 ticket = m_issued++;
    // The first caller gets ticket 0 and passes at once; ticket 1 sleeps until done() is called.
    // Each advance wakes all waiters, hence the loop.
    while (ticket != m_serving)
        co_await qCoro(this, &Turns::advanced);
}

void Turns::done()
{
    ++m_serving;
    // Deferred, so that waiters do not resume inside the caller, often a Turn's destructor.
    QTimer::singleShot(0, this, &Turns::advanced);
}
