#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <concepts>

// Starts a coroutine as a separate task: queued on the event loop so it runs after the current call
// returns, and only if `owner` still exists then. Once begun, the coroutine runs to its end unawaited;
// our coroutines report failures as values, so nothing is lost by not awaiting them.
template <typename Owner, typename Start>
    requires std::derived_from<Owner, QObject> && std::invocable<Start, Owner &>
void startDetached(Owner *owner, Start start)
{
    QTimer::singleShot(0, owner, [owner, start] { [[maybe_unused]] QCoro::Task<> task = start(*owner); });
}
