/*
 * Implements the item operations as coroutines that send their D-Bus calls through the client's
 * one shared m_calls. Calls that may need the user hand back a prompt path, which goes through
 * runPrompt before the result counts. Reading and storing each open a session of their own, which
 * is closed when the coroutine leaves its scope. Storing first makes sure the default collection
 * is there and unlocked, then seals the secret and creates the item.
 */
#include "platform/secrets/SecretService.h"

#include "platform/secrets/SecretCollections.h"
#include "platform/secrets/SecretPrompt.h"
#include "platform/secrets/SecretSession.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QVariantMap>

#include <optional>

namespace SecretService {

// The watcher is a child of the context, which is also the receiver, so both the watching and the
// stored callback end with it. Only registrations from now on are reported; a service already on
// the bus does not trigger the callback.
void watchForService(QObject *context, std::function<void()> appeared)
{
    auto *watcher = new QDBusServiceWatcher(SecretNames::service, QDBusConnection::sessionBus(),
                                            QDBusServiceWatcher::WatchForRegistration, context);
    QObject::connect(watcher, &QDBusServiceWatcher::serviceRegistered, context, [appeared] { appeared(); });
}

Client::Client(Limits limits) : m_calls(limits) {}

QCoro::Task<Result<QList<QDBusObjectPath>, Failure>> Client::findItems(Attributes attributes, Prompting prompting) const
{
    // Some services unlock before they search: the search shows their own unlock dialog and waits for
    // it. A search that must not unlock is therefore not made while everything is locked; a service
    // that cannot tell is searched as before.
    if (prompting != Prompting::Allowed) {
        const Result<bool, Failure> allLocked = co_await everyCollectionLocked(m_calls);
        // Refused is the answer of a service that cannot tell, so the search goes on; other
        // failures, such as an absent service, end it here.
        if (!allLocked.ok() && allLocked.error() != Failure::Refused)
            co_return allLocked.error();
        if (allLocked.ok() && allLocked.value())
            co_return Failure::Locked;
    }
    const Result<QDBusMessage, Failure> reply = co_await m_calls.send(
        methodCall(SecretNames::path, SecretNames::serviceInterface, QStringLiteral("SearchItems"), attributes),
        QStringLiteral("aoao"));
    if (!reply.ok())
        co_return reply.error();
    // The reply holds two lists: items ready to use, then locked ones.
    const auto unlocked = argument<QList<QDBusObjectPath>>(reply.value(), 0);
    const auto locked = argument<QList<QDBusObjectPath>>(reply.value(), 1);
    if (locked.isEmpty())
        co_return unlocked;
    // Stays empty for Prompting::Never, so locked items are then never passed to unlock.
    QList<QDBusObjectPath> openable;
    if (prompting == Prompting::Allowed)
        openable = locked;
    else if (prompting == Prompting::AccessOnly)
        openable = co_await inOpenCollections(m_calls, locked);
    if (openable.isEmpty()) {
        // With two unlocked and three locked items, the two are returned and the locked ones left
        // out without a failure; with none unlocked, the caller learns that matches exist but are
        // locked.
        if (unlocked.isEmpty())
            co_return Failure::Locked;
        co_return unlocked;
    }
    const Result<QList<QDBusObjectPath>, Failure> opened = co_await unlock(m_calls, openable);
    // A failed or declined unlock costs only the locked items. Its error surfaces just when there
    // is nothing else to return, and an unlock that succeeded with an empty list then counts as
    // Locked.
    if (!opened.ok() || opened.value().isEmpty()) {
        if (unlocked.isEmpty())
            co_return opened.ok() ? Failure::Locked : opened.error();
        co_return unlocked;
    }
    co_return unlocked + opened.value();
}

// Only a secret that fails to open leads to a second round; a failed session or GetSecret call
// returns at once. As SecretSession::open may itself try twice, one call here can ask for up to
// four sessions.
QCoro::Task<Result<QByteArray, Failure>> Client::secret(QDBusObjectPath item) const
{
    // A secret that does not open in its session (a key the service botched) is asked for in a fresh one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const Result<SecretSession, Failure> session = co_await SecretSession::open(m_calls);
        if (!session.ok())
            co_return session.error();
        // The session's path tells the service which key to encrypt with, so the reply can be
        // opened by this session alone.
        const Result<QDBusMessage, Failure> reply = co_await m_calls.send(
            methodCall(item.path(), SecretNames::itemInterface, QStringLiteral("GetSecret"), session.value().path()),
            QStringLiteral("(oayays)"));
        if (!reply.ok())
            co_return reply.error();
        if (std::optional<QByteArray> plain = session.value().open(argument<WireSecret>(reply.value(), 0)))
            co_return *plain;
    }
    co_return Failure::Refused;
}

QCoro::Task<Result<quint64, Failure>> Client::modified(QDBusObjectPath item) const
{
    const Result<QVariant, Failure> value =
        co_await m_calls.property(item, SecretNames::itemInterface, QStringLiteral("Modified"));
    if (!value.ok())
        co_return value.error();
    // The type is checked first because toULongLong gives 0 for a value it cannot convert, which
    // would pass for a real time.
    if (value.value().metaType() != QMetaType::fromType<qulonglong>())
        co_return Failure::Refused;
    co_return value.value().toULongLong();
}

// Only looks: it neither creates a collection nor unlocks one, unlike unlockDefaultCollection.
QCoro::Task<Result<bool, Failure>> Client::defaultCollectionLocked() const
{
    const Result<QDBusObjectPath, Failure> collection = co_await defaultAlias(m_calls);
    if (!collection.ok())
        co_return collection.error();
    if (isNoObject(collection.value()))
        co_return false;
    co_return co_await collectionLocked(m_calls, collection.value());
}

QCoro::Task<Result<QDBusObjectPath, Failure>> Client::unlockDefaultCollection() const
{
    const Result<QDBusObjectPath, Failure> collection = co_await defaultCollection(m_calls);
    if (!collection.ok())
        co_return collection.error();
    const QList<QDBusObjectPath> toUnlock{collection.value()};
    const Result<QList<QDBusObjectPath>, Failure> unlocked = co_await unlock(m_calls, toUnlock);
    if (!unlocked.ok())
        co_return unlocked.error();
    // An unlock can succeed without covering this collection, so its presence in the list decides,
    // not the call's success.
    if (!unlocked.value().contains(collection.value()))
        co_return Failure::Locked;
    co_return collection;
}

// The session is opened after the unlock, so none is held open while the user answers that prompt.
// It has to stay alive until CreateItem has been answered, since the service needs its key to
// decrypt the secret.
QCoro::Task<Result<QDBusObjectPath, Failure>> Client::storeItem(QString label, Attributes attributes, QByteArray secret,
                                                                QString contentType) const
{
    const Result<QDBusObjectPath, Failure> collection = co_await unlockDefaultCollection();
    if (!collection.ok())
        co_return collection.error();
    // The property names carry the item interface as a prefix, giving
    // org.freedesktop.Secret.Item.Label. The attributes are wrapped explicitly because a QVariant
    // takes a QMap of strings only through fromValue.
    const QVariantMap properties{
        {SecretNames::itemInterface + QStringLiteral(".Label"), label},
        {SecretNames::itemInterface + QStringLiteral(".Attributes"), QVariant::fromValue(attributes)}};
    const Result<SecretSession, Failure> session = co_await SecretSession::open(m_calls);
    if (!session.ok())
        co_return session.error();
    const std::optional<WireSecret> sealed = session.value().seal(secret, contentType);
    if (!sealed)
        co_return Failure::Refused;
    // The final true asks the service to replace an item with the same attributes rather than add
    // a second one.
    const Result<QDBusMessage, Failure> reply =
        co_await m_calls.send(methodCall(collection.value().path(), SecretNames::collectionInterface,
                                         QStringLiteral("CreateItem"), properties, *sealed, true),
                              QStringLiteral("oo"));
    if (!reply.ok())
        co_return reply.error();
    // The reply carries the item, then a prompt. When there is a prompt, the item does not exist
    // until it completes, so the path comes from the prompt's result instead.
    if (const auto prompt = argument<QDBusObjectPath>(reply.value(), 1); !isNoObject(prompt)) {
        const Result<QDBusVariant, Failure> prompted = co_await runPrompt(m_calls, prompt, Failure::Refused);
        if (!prompted.ok())
            co_return prompted.error();
        co_return qdbus_cast<QDBusObjectPath>(prompted.value().variant());
    }
    co_return argument<QDBusObjectPath>(reply.value(), 0);
}

QCoro::Task<Result<Done, Failure>> Client::deleteItem(QDBusObjectPath item) const
{
    const Result<QDBusMessage, Failure> reply = co_await m_calls.send(
        methodCall(item.path(), SecretNames::itemInterface, QStringLiteral("Delete")), QStringLiteral("o"));
    if (!reply.ok())
        co_return reply.error();
    // Without a prompt the item is already gone and runPrompt succeeds at once; otherwise the
    // deletion counts only once the user has confirmed it.
    const Result<QDBusVariant, Failure> prompted =
        co_await runPrompt(m_calls, argument<QDBusObjectPath>(reply.value(), 0), Failure::Refused);
    if (!prompted.ok())
        co_return prompted.error();
    co_return Done{};
}

} // namespace SecretService
