/*
 * Turns calls to the Secret Service into results that hold either a checked reply or a failure.
 * Awaited calls pass through send, which tests the reply's type and signature, so that callers can
 * take arguments out by position; property reads are built on it. A posted message skips all this,
 * and its outcome is lost.
 */
#include "platform/secrets/SecretCalls.h"

#include <QCoroDBusPendingCall>
#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QDBusVariant>

namespace SecretService {

namespace {

// Errors are told apart by name; any name not listed here ends as Refused.
Failure failureOf(const QDBusMessage &error)
{
    const QString name = error.errorName();
    if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") ||
        name == QLatin1String("org.freedesktop.DBus.Error.Disconnected"))
        return Failure::NoService;
    if (name == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
        name == QLatin1String("org.freedesktop.DBus.Error.Timeout"))
        return Failure::TimedOut;
    if (name == SecretNames::lockedError)
        return Failure::Locked;
    return Failure::Refused;
}

} // namespace

SecretCalls::SecretCalls(Limits limits) : m_limits(limits)
{
    registerSecretTypes();
}

QCoro::Task<Result<QDBusMessage, Failure>> SecretCalls::send(QDBusMessage message, QString signature) const
{
    const QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(message, int(m_limits.call.count()));
    const QDBusMessage reply = co_await pending;
    // A timeout or a lost connection also arrives as an error message, made by QtDBus itself, so
    // it takes this path too.
    if (reply.type() != QDBusMessage::ReplyMessage)
        co_return failureOf(reply);
    // The match is exact: where "aoo" is expected, a reply of "ao" is refused here, before anyone
    // reads its missing second argument.
    if (reply.signature() != signature)
        co_return Failure::Refused;
    co_return reply;
}

void SecretCalls::post(const QDBusMessage &message) const
{
    // Dropping the pending call does not cancel it; the message is still sent.
    QDBusConnection::sessionBus().asyncCall(message, int(m_limits.call.count()));
}

QCoro::Task<Result<QVariant, Failure>> SecretCalls::property(QDBusObjectPath object, QString interface,
                                                             QString name) const
{
    const Result<QDBusMessage, Failure> reply =
        co_await send(methodCall(object.path(), QStringLiteral("org.freedesktop.DBus.Properties"),
                                 QStringLiteral("Get"), interface, name),
                      QStringLiteral("v"));
    if (!reply.ok())
        co_return reply.error();
    // The signature "v" says nothing about the type inside the variant, so the caller has to check
    // that.
    co_return argument<QDBusVariant>(reply.value(), 0).variant();
}

bool isNoObject(const QDBusObjectPath &path)
{
    return path.path() == SecretNames::noObject;
}

} // namespace SecretService
