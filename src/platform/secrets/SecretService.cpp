#include "platform/secrets/SecretService.h"

#include "platform/secrets/SecretCipher.h"
#include "platform/secrets/SecretWire.h"

#include <QCoroDBusPendingCall>
#include <QCoroSignal>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QPointer>
#include <QTimer>

#include <optional>
#include <utility>

namespace {

const QString serviceName = QStringLiteral("org.freedesktop.secrets");
const QString servicePath = QStringLiteral("/org/freedesktop/secrets");
const QString serviceInterface = QStringLiteral("org.freedesktop.Secret.Service");
const QString collectionInterface = QStringLiteral("org.freedesktop.Secret.Collection");
const QString itemInterface = QStringLiteral("org.freedesktop.Secret.Item");
const QString promptInterface = QStringLiteral("org.freedesktop.Secret.Prompt");
const QString sessionInterface = QStringLiteral("org.freedesktop.Secret.Session");
const QString noObject = QStringLiteral("/");

SecretService::Limits currentLimits;

using SecretService::Answer;
using SecretService::Failure;

QDBusConnection bus()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<WireSecret>();
        qDBusRegisterMetaType<SecretService::Attributes>();
        return true;
    }();
    Q_UNUSED(registered);
    return QDBusConnection::sessionBus();
}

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
    if (name == QLatin1String("org.freedesktop.Secret.Error.IsLocked"))
        return Failure::Locked;
    return Failure::Refused;
}

template <typename... Args>
QDBusMessage methodCall(const QString &path, const QString &interface, const QString &method, Args &&...arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(serviceName, path, interface, method);
    message.setArguments({QVariant::fromValue(std::forward<Args>(arguments))...});
    return message;
}

// The reply when it came in time and has the expected signature; the service is not trusted to send
// what it should.
QCoro::Task<Answer<QDBusMessage>> send(QDBusMessage message, QString signature)
{
    const QDBusPendingCall pending = bus().asyncCall(message, int(currentLimits.call.count()));
    const QDBusMessage reply = co_await pending;
    if (reply.type() != QDBusMessage::ReplyMessage)
        co_return failureOf(reply);
    if (reply.signature() != signature)
        co_return Failure::Refused;
    co_return reply;
}

template <typename T>
T argument(const QDBusMessage &reply, int index)
{
    return qdbus_cast<T>(reply.arguments().value(index));
}

bool isNoObject(const QDBusObjectPath &path)
{
    return path.path() == noObject;
}

// Waits for the end of one of the service's prompts: its Completed signal, the service leaving the bus,
// or the time limit.
class PromptWatch : public QObject
{
    Q_OBJECT

public:
    enum class Outcome { Waiting, Completed, Dismissed, ServiceGone, TimeUp };

    explicit PromptWatch(const QDBusObjectPath &prompt)
        : m_serviceGone(serviceName, bus(), QDBusServiceWatcher::WatchForUnregistration)
    {
        connect(&m_serviceGone, &QDBusServiceWatcher::serviceUnregistered, this,
                [this] { finish(Outcome::ServiceGone); });
        m_listening = bus().connect(serviceName, prompt.path(), promptInterface, QStringLiteral("Completed"), this,
                                    SLOT(completed(bool, QDBusVariant)));
        m_limit.setSingleShot(true);
        connect(&m_limit, &QTimer::timeout, this, [this] { finish(Outcome::TimeUp); });
        m_limit.start(currentLimits.prompt);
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

// Shows the service's prompt and waits for the user without blocking. The result is what the prompted
// call would have returned. A prompt the user dismissed fails as Declined; one left open past the limit
// is dismissed here, so that no dialog stays behind, and fails as `whenLeftOpen`.
QCoro::Task<Answer<QDBusVariant>> runPrompt(QDBusObjectPath prompt, Failure whenLeftOpen)
{
    if (isNoObject(prompt))
        co_return QDBusVariant();
    PromptWatch watch(prompt);
    if (!watch.isListening())
        co_return Failure::Refused;
    const Answer<QDBusMessage> shown =
        co_await send(methodCall(prompt.path(), promptInterface, QStringLiteral("Prompt"), QString()), QString());
    if (!shown.ok())
        co_return shown.failure();
    if (watch.outcome() == PromptWatch::Outcome::Waiting)
        co_await qCoro(&watch, &PromptWatch::finished);
    switch (watch.outcome()) {
    case PromptWatch::Outcome::Completed:
        co_return watch.result();
    case PromptWatch::Outcome::ServiceGone:
        co_return Failure::NoService;
    case PromptWatch::Outcome::TimeUp:
        bus().asyncCall(methodCall(prompt.path(), promptInterface, QStringLiteral("Dismiss")),
                        int(currentLimits.call.count()));
        co_return whenLeftOpen;
    case PromptWatch::Outcome::Dismissed:
    case PromptWatch::Outcome::Waiting:
        break;
    }
    co_return Failure::Declined;
}

QCoro::Task<Answer<QList<QDBusObjectPath>>> unlock(QList<QDBusObjectPath> objects)
{
    const Answer<QDBusMessage> reply = co_await send(
        methodCall(servicePath, serviceInterface, QStringLiteral("Unlock"), objects), QStringLiteral("aoo"));
    if (!reply.ok())
        co_return reply.failure();
    const auto prompt = argument<QDBusObjectPath>(reply.value(), 1);
    if (isNoObject(prompt))
        co_return argument<QList<QDBusObjectPath>>(reply.value(), 0);
    const Answer<QDBusVariant> prompted = co_await runPrompt(prompt, Failure::Locked);
    if (!prompted.ok())
        co_return prompted.failure();
    co_return qdbus_cast<QList<QDBusObjectPath>>(prompted.value().variant());
}

// An encrypted session, closed when it goes.
class Session
{
public:
    static QCoro::Task<Answer<Session>> open()
    {
        Session session;
        const Answer<QDBusMessage> reply =
            co_await send(methodCall(servicePath, serviceInterface, QStringLiteral("OpenSession"),
                                     QStringLiteral("dh-ietf1024-sha256-aes128-cbc-pkcs7"),
                                     QDBusVariant(session.m_cipher.publicKey())),
                          QStringLiteral("vo"));
        if (!reply.ok())
            co_return reply.failure();
        session.m_path = argument<QDBusObjectPath>(reply.value(), 1);
        const QVariant peerKey = argument<QDBusVariant>(reply.value(), 0).variant();
        if (peerKey.metaType() != QMetaType::fromType<QByteArray>() || !session.m_cipher.agree(peerKey.toByteArray()))
            co_return Failure::Refused;
        co_return session;
    }

    Session(Session &&other) noexcept
        : m_cipher(std::move(other.m_cipher)), m_path(std::exchange(other.m_path, QDBusObjectPath()))
    {
    }
    Session &operator=(Session &&other) noexcept
    {
        if (this != &other) {
            close();
            m_cipher = std::move(other.m_cipher);
            m_path = std::exchange(other.m_path, QDBusObjectPath());
        }
        return *this;
    }
    ~Session() { close(); }

    QDBusObjectPath path() const { return m_path; }

    std::optional<WireSecret> seal(const QByteArray &plain, const QString &contentType) const
    {
        const std::optional<SecretCipher::Sealed> sealed = m_cipher.seal(plain);
        if (!sealed)
            return std::nullopt;
        return WireSecret{m_path, sealed->iv, sealed->data, contentType};
    }

    std::optional<QByteArray> open(const WireSecret &secret) const
    {
        if (secret.session != m_path)
            return std::nullopt;
        return m_cipher.open({secret.parameters, secret.value});
    }

private:
    Session() = default;

    void close()
    {
        if (!m_path.path().isEmpty() && !isNoObject(m_path))
            bus().asyncCall(methodCall(m_path.path(), sessionInterface, QStringLiteral("Close")),
                            int(currentLimits.call.count()));
    }

    SecretCipher m_cipher;
    QDBusObjectPath m_path;
};

// Some services botch a session now and then (a key they cannot agree on): a second, fresh session
// is worth one try. A service that is absent or silent is not asked twice.
bool worthAnotherSession(Failure failure)
{
    return failure == Failure::Refused;
}

// The collection behind the "default" alias; no object when there is none.
QCoro::Task<Answer<QDBusObjectPath>> defaultAlias()
{
    const Answer<QDBusMessage> alias =
        co_await send(methodCall(servicePath, serviceInterface, QStringLiteral("ReadAlias"), QStringLiteral("default")),
                      QStringLiteral("o"));
    if (!alias.ok())
        co_return alias.failure();
    co_return argument<QDBusObjectPath>(alias.value(), 0);
}

QCoro::Task<Answer<QVariant>> property(QDBusObjectPath object, QString interface, QString name)
{
    const Answer<QDBusMessage> reply =
        co_await send(methodCall(object.path(), QStringLiteral("org.freedesktop.DBus.Properties"),
                                 QStringLiteral("Get"), interface, name),
                      QStringLiteral("v"));
    if (!reply.ok())
        co_return reply.failure();
    co_return argument<QDBusVariant>(reply.value(), 0).variant();
}

QCoro::Task<Answer<QDBusObjectPath>> defaultCollection()
{
    const Answer<QDBusObjectPath> alias = co_await defaultAlias();
    if (!alias.ok() || !isNoObject(alias.value()))
        co_return alias;
    const QVariantMap properties{{collectionInterface + QStringLiteral(".Label"), QStringLiteral("默认密钥环")}};
    const Answer<QDBusMessage> made =
        co_await send(methodCall(servicePath, serviceInterface, QStringLiteral("CreateCollection"), properties,
                                 QStringLiteral("default")),
                      QStringLiteral("oo"));
    if (!made.ok())
        co_return made.failure();
    if (const auto prompt = argument<QDBusObjectPath>(made.value(), 1); !isNoObject(prompt)) {
        const Answer<QDBusVariant> prompted = co_await runPrompt(prompt, Failure::Refused);
        if (!prompted.ok())
            co_return prompted.failure();
        const auto collection = qdbus_cast<QDBusObjectPath>(prompted.value().variant());
        co_return collection.path().isEmpty() || isNoObject(collection) ? Answer<QDBusObjectPath>(Failure::Refused)
                                                                        : Answer<QDBusObjectPath>(collection);
    }
    co_return argument<QDBusObjectPath>(made.value(), 0);
}

// The items whose collection is open: a service that lists them as locked only holds them back until
// the user lets this program read them. An item's object lives under its collection's.
QCoro::Task<QList<QDBusObjectPath>> inOpenCollections(QList<QDBusObjectPath> items)
{
    QList<QDBusObjectPath> open;
    for (const QDBusObjectPath &item : items) {
        const QString collection = item.path().section(u'/', 0, -2);
        const Answer<QVariant> locked =
            co_await property(QDBusObjectPath(collection), collectionInterface, QStringLiteral("Locked"));
        if (locked.ok() && locked.value().metaType() == QMetaType::fromType<bool>() && !locked.value().toBool())
            open.append(item);
    }
    co_return open;
}

// Whether the service has collections and every one of them is locked.
QCoro::Task<Answer<bool>> everyCollectionLocked()
{
    const Answer<QVariant> collections =
        co_await property(QDBusObjectPath(servicePath), serviceInterface, QStringLiteral("Collections"));
    if (!collections.ok())
        co_return collections.failure();
    if (collections.value().metaType() != QMetaType::fromType<QDBusArgument>() ||
        collections.value().value<QDBusArgument>().currentSignature() != QLatin1String("ao"))
        co_return Failure::Refused;
    const auto paths = qdbus_cast<QList<QDBusObjectPath>>(collections.value());
    for (const QDBusObjectPath &collection : paths) {
        const Answer<QVariant> locked = co_await property(collection, collectionInterface, QStringLiteral("Locked"));
        if (!locked.ok())
            co_return locked.failure();
        if (locked.value().metaType() != QMetaType::fromType<bool>())
            co_return Failure::Refused;
        if (!locked.value().toBool())
            co_return false;
    }
    co_return !paths.isEmpty();
}

} // namespace

SecretService::Limits SecretService::limits()
{
    return currentLimits;
}

void SecretService::setLimits(const Limits &limits)
{
    currentLimits = limits;
}

void SecretService::watchForService(QObject *context, std::function<void()> appeared)
{
    auto *watcher = new QDBusServiceWatcher(serviceName, bus(), QDBusServiceWatcher::WatchForRegistration, context);
    QObject::connect(watcher, &QDBusServiceWatcher::serviceRegistered, context, [appeared] { appeared(); });
}

QCoro::Task<Answer<QList<QDBusObjectPath>>> SecretService::findItems(Attributes attributes, Prompting prompting)
{
    // Some services unlock before they search: the search shows their own unlock dialog and waits for
    // it. A search that must not unlock is therefore not made while everything is locked; a service
    // that cannot tell is searched as before.
    if (prompting != Prompting::Allowed) {
        const Answer<bool> allLocked = co_await everyCollectionLocked();
        if (!allLocked.ok() && allLocked.failure() != Failure::Refused)
            co_return allLocked.failure();
        if (allLocked.ok() && allLocked.value())
            co_return Failure::Locked;
    }
    const Answer<QDBusMessage> reply = co_await send(
        methodCall(servicePath, serviceInterface, QStringLiteral("SearchItems"), attributes), QStringLiteral("aoao"));
    if (!reply.ok())
        co_return reply.failure();
    const auto unlocked = argument<QList<QDBusObjectPath>>(reply.value(), 0);
    const auto locked = argument<QList<QDBusObjectPath>>(reply.value(), 1);
    if (locked.isEmpty())
        co_return unlocked;
    QList<QDBusObjectPath> openable;
    if (prompting == Prompting::Allowed)
        openable = locked;
    else if (prompting == Prompting::AccessOnly)
        openable = co_await inOpenCollections(locked);
    if (openable.isEmpty())
        co_return unlocked.isEmpty() ? Answer<QList<QDBusObjectPath>>(Failure::Locked) : unlocked;
    const Answer<QList<QDBusObjectPath>> opened = co_await unlock(openable);
    if (!opened.ok() || opened.value().isEmpty())
        co_return unlocked.isEmpty() ? Answer<QList<QDBusObjectPath>>(opened.ok() ? Failure::Locked : opened.failure())
                                     : unlocked;
    co_return unlocked + opened.value();
}

QCoro::Task<Answer<QByteArray>> SecretService::secret(QDBusObjectPath item)
{
    Failure failure = Failure::Refused;
    for (int attempt = 0; attempt < 2; ++attempt) {
        Answer<Session> session = co_await Session::open();
        if (!session.ok()) {
            failure = session.failure();
            if (!worthAnotherSession(failure))
                break;
            continue;
        }
        const Answer<QDBusMessage> reply =
            co_await send(methodCall(item.path(), itemInterface, QStringLiteral("GetSecret"), session.value().path()),
                          QStringLiteral("(oayays)"));
        if (!reply.ok())
            co_return reply.failure();
        if (std::optional<QByteArray> plain = session.value().open(argument<WireSecret>(reply.value(), 0)))
            co_return *plain;
    }
    co_return failure;
}

QCoro::Task<Answer<quint64>> SecretService::modified(QDBusObjectPath item)
{
    const Answer<QVariant> value = co_await property(item, itemInterface, QStringLiteral("Modified"));
    if (!value.ok())
        co_return value.failure();
    if (value.value().metaType() != QMetaType::fromType<qulonglong>())
        co_return Failure::Refused;
    co_return value.value().toULongLong();
}

QCoro::Task<Answer<bool>> SecretService::defaultCollectionLocked()
{
    const Answer<QDBusObjectPath> collection = co_await defaultAlias();
    if (!collection.ok())
        co_return collection.failure();
    if (isNoObject(collection.value()))
        co_return false;
    const Answer<QVariant> locked =
        co_await property(collection.value(), collectionInterface, QStringLiteral("Locked"));
    if (!locked.ok())
        co_return locked.failure();
    if (locked.value().metaType() != QMetaType::fromType<bool>())
        co_return Failure::Refused;
    co_return locked.value().toBool();
}

QCoro::Task<Answer<QDBusObjectPath>> SecretService::unlockDefaultCollection()
{
    const Answer<QDBusObjectPath> collection = co_await defaultCollection();
    if (!collection.ok())
        co_return collection.failure();
    const QList<QDBusObjectPath> toUnlock{collection.value()};
    const Answer<QList<QDBusObjectPath>> unlocked = co_await unlock(toUnlock);
    if (!unlocked.ok())
        co_return unlocked.failure();
    if (!unlocked.value().contains(collection.value()))
        co_return Failure::Locked;
    co_return collection;
}

QCoro::Task<Answer<QDBusObjectPath>> SecretService::storeItem(QString label, Attributes attributes, QByteArray secret,
                                                              QString contentType)
{
    const Answer<QDBusObjectPath> collection = co_await unlockDefaultCollection();
    if (!collection.ok())
        co_return collection.failure();
    const QVariantMap properties{{itemInterface + QStringLiteral(".Label"), label},
                                 {itemInterface + QStringLiteral(".Attributes"), QVariant::fromValue(attributes)}};
    Failure failure = Failure::Refused;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const Answer<Session> session = co_await Session::open();
        if (!session.ok()) {
            failure = session.failure();
            if (!worthAnotherSession(failure))
                break;
            continue;
        }
        const std::optional<WireSecret> sealed = session.value().seal(secret, contentType);
        if (!sealed)
            break;
        const Answer<QDBusMessage> reply =
            co_await send(methodCall(collection.value().path(), collectionInterface, QStringLiteral("CreateItem"),
                                     properties, *sealed, true),
                          QStringLiteral("oo"));
        if (!reply.ok())
            co_return reply.failure();
        if (const auto prompt = argument<QDBusObjectPath>(reply.value(), 1); !isNoObject(prompt)) {
            const Answer<QDBusVariant> prompted = co_await runPrompt(prompt, Failure::Refused);
            if (!prompted.ok())
                co_return prompted.failure();
            co_return qdbus_cast<QDBusObjectPath>(prompted.value().variant());
        }
        co_return argument<QDBusObjectPath>(reply.value(), 0);
    }
    co_return failure;
}

QCoro::Task<Answer<SecretService::Done>> SecretService::deleteItem(QDBusObjectPath item)
{
    const Answer<QDBusMessage> reply =
        co_await send(methodCall(item.path(), itemInterface, QStringLiteral("Delete")), QStringLiteral("o"));
    if (!reply.ok())
        co_return reply.failure();
    const Answer<QDBusVariant> prompted =
        co_await runPrompt(argument<QDBusObjectPath>(reply.value(), 0), Failure::Refused);
    if (!prompted.ok())
        co_return prompted.failure();
    co_return Done{};
}

#include "SecretService.moc"
