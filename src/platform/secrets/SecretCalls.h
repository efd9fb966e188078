#pragma once

#include "platform/Result.h"
#include "platform/secrets/SecretTypes.h"

#include <QCoroTask>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QString>
#include <QVariant>

#include <chrono>
#include <utility>

namespace SecretService {

// Why the service did not do what was asked.
enum class Failure {
    NoService, // nothing serves org.freedesktop.secrets, or it went away
    Locked,    // the items stay locked: the unlock was left open too long, or not to be asked
    Declined,  // the user dismissed the service's dialog (an unlock, or a program's access to an item)
    TimedOut,  // no answer in time
    Refused,   // the service answered with an error, or with something that is not a valid answer
};

struct Limits
{
    std::chrono::milliseconds call{5000};     // a call that shows nothing to the user
    std::chrono::milliseconds prompt{120000}; // a dialog of the service, before it is dismissed
};

// Method calls to the Secret Service on the session bus, each within the call limit.
class SecretCalls
{
public:
    explicit SecretCalls(Limits limits);

    const Limits &limits() const { return m_limits; }
    // The reply when it came in time and has the expected signature; the service is not trusted to send
    // what it should.
    QCoro::Task<Result<QDBusMessage, Failure>> send(QDBusMessage message, QString signature) const;
    // Without waiting for the answer: a Close or a Dismiss that nothing hangs on.
    void post(const QDBusMessage &message) const;
    QCoro::Task<Result<QVariant, Failure>> property(QDBusObjectPath object, QString interface, QString name) const;

private:
    Limits m_limits;
};

template <typename... Args>
QDBusMessage methodCall(const QString &path, const QString &interface, const QString &method, Args &&...arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(SecretNames::service, path, interface, method);
    message.setArguments({QVariant::fromValue(std::forward<Args>(arguments))...});
    return message;
}

template <typename T>
T argument(const QDBusMessage &reply, int index)
{
    return qdbus_cast<T>(reply.arguments().value(index));
}

bool isNoObject(const QDBusObjectPath &path);

} // namespace SecretService
