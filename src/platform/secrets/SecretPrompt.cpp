/*
 * Drives one of the service's prompts from start to end as a coroutine. A local watcher subscribes
 * first, then the prompt is asked to show itself, and the coroutine sleeps until the watcher
 * settles on one outcome, which is mapped to a result or a failure. The watcher lives in the
 * coroutine's frame, so its signal connections and timer end with the call. The calls object is
 * held by reference and must outlive the wait.
 */
#include "platform/secrets/SecretPrompt.h"

#include "platform/secrets/SecretTypes.h"

#include <QCoroSignal>
#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QTimer>

namespace SecretService {

namespace {

// Waits for the end of one of the service's prompts: its Completed signal, the service leaving the bus,
// or the time limit.
class PromptWatch : public QObject
{
    Q_OBJECT

public:
    // Waiting is the one state that can still change; the first event to arrive decides the rest.
    enum class Outcome { Waiting, Completed, Dismissed, ServiceGone, TimeUp };

    PromptWatch(const QDBusObjectPath &prompt, std::chrono::milliseconds limit)
        : m_serviceGone(SecretNames::service, QDBusConnection::sessionBus(),
                        QDBusServiceWatcher::WatchForUnregistration)
    {
        connect(&m_serviceGone, &QDBusServiceWatcher::serviceUnregistered, this,
                [this] { finish(Outcome::ServiceGone); });
        // The slot is looked up by its signature at run time, so renaming it or changing its
        // parameters still compiles but makes this connect return false, and runPrompt then
        // refuses every prompt.
        m_listening = QDBusConnection::sessionBus().connect(SecretNames::service, prompt.path(),
                                                            SecretNames::promptInterface, QStringLiteral("Completed"),
                                                            this, SLOT(completed(bool, QDBusVariant)));
        m_limit.setSingleShot(true);
        connect(&m_limit, &QTimer::timeout, this, [this] { finish(Outcome::TimeUp); });
        // The limit runs from here, so the time the Prompt call itself takes counts against it.
        m_limit.start(limit);
    }

    bool isListening() const { return m_listening; }
    Outcome outcome() const { return m_outcome; }
    const QDBusVariant &result() const { return m_result; }

signals:
    void finished();

private slots:
    void completed(bool dismissed, const QDBusVariant &result)
    {
        m_result = result;
        finish(dismissed ? Outcome::Dismissed : Outcome::Completed);
    }

private:
    void finish(Outcome outcome)
    {
        // Keeps the first outcome: a service that leaves the bus just after completing the prompt
        // does not turn a success into ServiceGone, and finished is emitted once.
        if (m_outcome != Outcome::Waiting)
            return;
        m_outcome = outcome;
        m_limit.stop();
        emit finished();
    }

    QDBusServiceWatcher m_serviceGone;
    QTimer m_limit;
    bool m_listening = false;
    Outcome m_outcome = Outcome::Waiting;
    QDBusVariant m_result;
};

} // namespace

QCoro::Task<Result<QDBusVariant, Failure>> runPrompt(const SecretCalls &calls, QDBusObjectPath prompt,
                                                     Failure whenLeftOpen)
{
    // No prompt was needed, so this succeeds at once with an empty variant; callers that need a
    // value must check for this case themselves.
    if (isNoObject(prompt))
        co_return QDBusVariant();
    // Subscribed before Prompt is sent, since a quick service could emit Completed before its
    // reply is handled.
    PromptWatch watch(prompt, calls.limits().prompt);
    if (!watch.isListening())
        co_return Failure::Refused;
    const Result<QDBusMessage, Failure> shown = co_await calls.send(
        methodCall(prompt.path(), SecretNames::promptInterface, QStringLiteral("Prompt"), QString()), QString());
    if (!shown.ok())
        co_return shown.error();
    // The prompt may have ended while the reply was awaited. Its finished signal is then already
    // spent, and waiting for it would never return.
    if (watch.outcome() == PromptWatch::Outcome::Waiting)
        co_await qCoro(&watch, &PromptWatch::finished);
    switch (watch.outcome()) {
    case PromptWatch::Outcome::Completed:
        co_return watch.result();
    case PromptWatch::Outcome::ServiceGone:
        co_return Failure::NoService;
    case PromptWatch::Outcome::TimeUp:
        // Posted without awaiting a reply, as the outcome is already settled.
        calls.post(methodCall(prompt.path(), SecretNames::promptInterface, QStringLiteral("Dismiss")));
        co_return whenLeftOpen;
    case PromptWatch::Outcome::Dismissed:
    case PromptWatch::Outcome::Waiting:
        break;
    }
    co_return Failure::Declined;
}

} // namespace SecretService

#include "SecretPrompt.moc"
