#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <concepts>

// A QObject whose detached tasks may leave it mid-way (busy, waiting) when they end by an exception;
// it is then told, so it can leave that state.
template <typename Owner>
concept RecoversFromDetachedFailure = std::derived_from<Owner, QObject> && requires(Owner &owner)
{
    owner.recoverFromFailure();
};

namespace DetachedTaskDetail {

// Parameters, not captures: a coroutine's frame keeps its parameters alive, a lambda's captures not.
template <typename Owner, typename Start>
QCoro::Task<> runGuarded(QPointer<Owner> owner, Start start)
{
    try {
        co_await start(*owner);
    } catch (...) {
        // An exception would otherwise vanish with the unawaited task and leave the owner stuck.
        if (owner)
            owner->recoverFromFailure();
    }
}

} // namespace DetachedTaskDetail

// Starts a coroutine as a separate task: queued on the event loop so it runs after the current call
// returns, and only if `owner` still exists then. Once begun, the coroutine runs to its end unawaited;
// our coroutines report failures as values, and whatever escapes them anyway reaches
// `owner.recoverFromFailure()`.
template <typename Owner, typename Start>
    requires RecoversFromDetachedFailure<Owner> && std::invocable<Start, Owner &>
void startDetached(Owner *owner, Start start)
{
    QTimer::singleShot(0, owner, [owner, start] {
        [[maybe_unused]] QCoro::Task<> task = DetachedTaskDetail::runGuarded(QPointer<Owner>(owner), start);
    });
}
