/*
 * Sends D-Bus calls to the Secret Service and waits for each answer that matters, so the public
 * functions return finished results. Where the service wants the user's consent it hands back a
 * prompt path, which is run in a nested event loop; other code of the program can therefore run
 * before the function returns. Reading or storing a secret opens a session for that one operation,
 * agrees on a key, seals or opens the value with it and closes the session on return. Failures and
 * dismissed prompts alike end as an empty list, an absent value or false.
 */
#include "platform/SecretService.h"

#include "platform/SecretCipher.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QEventLoop>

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

// The (oayays) structure a secret travels in.
struct WireSecret {
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

} // namespace

Q_DECLARE_METATYPE(WireSecret)

namespace {

QDBusArgument &operator<<(QDBusArgument &argument, const WireSecret &secret)
{
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, WireSecret &secret)
{
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

// Every use of the connection goes through here, so the types are registered before the first
// message that carries them; the static makes that happen once.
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

// Each argument becomes a QVariant of its exact C++ type, and the D-Bus signature follows from
// that, so strings must be passed as QString. The call is only sent here; waiting is up to the
// caller.
template <typename... Args>
QDBusPendingCall call(const QString &path, const QString &interface, const QString &method, Args &&...arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(serviceName, path, interface, method);
    message.setArguments({QVariant::fromValue(std::forward<Args>(arguments))...});
    return bus().asyncCall(message);
}

// Blocks without running the event loop. A reply whose types differ from the template's is invalid
// too, so after true the arguments can be read as declared.
template <typename Reply>
bool finished(Reply &reply)
{
    reply.waitForFinished();
    return reply.isValid();
}

bool isNoObject(const QDBusObjectPath &path)
{
    return path.path() == noObject;
}

// Shows the service's prompt (an unlock or confirmation dialog of its own) and waits for the user,
// keeping the program's events flowing meanwhile. The result is what the prompted call would have
// returned; absent when the user dismissed it or the service went away.
class Prompt : public QObject
{
    Q_OBJECT

public:
    static std::optional<QDBusVariant> run(const QDBusObjectPath &prompt)
    {
        // The path "/" means no prompt is needed. An empty variant is returned rather than
        // nothing, so that callers testing for a value see success.
        if (isNoObject(prompt))
            return QDBusVariant();
        Prompt waiter;
        QDBusServiceWatcher serviceGone(serviceName, bus(), QDBusServiceWatcher::WatchForUnregistration);
        connect(&serviceGone, &QDBusServiceWatcher::serviceUnregistered, &waiter.m_loop, &QEventLoop::quit);
        // Subscribed before the prompt is shown, so that a quick Completed is not missed.
        if (!bus().connect(serviceName, prompt.path(), promptInterface, QStringLiteral("Completed"), &waiter,
                           SLOT(completed(bool, QDBusVariant))))
            return std::nullopt;
        QDBusPendingReply<> shown = call(prompt.path(), promptInterface, QStringLiteral("Prompt"), QString());
        if (!finished(shown))
            return std::nullopt;
        // Quitting a loop that has not started has no effect, so a completion handled earlier must
        // be caught by the flag or exec() would go on waiting.
        if (!waiter.m_completed)
            waiter.m_loop.exec();
        // Still absent when the loop ended because the service left the bus.
        return waiter.m_result;
    }

private slots:
    void completed(bool dismissed, const QDBusVariant &result)
    {
        m_completed = true;
        if (!dismissed)
            m_result = result;
        m_loop.quit();
    }

private:
    QEventLoop m_loop;
    bool m_completed = false;
    std::optional<QDBusVariant> m_result;
};

// Returns the objects now unlocked: from the reply itself when no prompt is needed, otherwise from
// the prompt's result. A dismissed prompt gives an empty list.
QList<QDBusObjectPath> unlock(const QList<QDBusObjectPath> &objects)
{
    if (objects.isEmpty())
        return {};
    QDBusPendingReply<QList<QDBusObjectPath>, QDBusObjectPath> reply =
        call(servicePath, serviceInterface, QStringLiteral("Unlock"), objects);
    if (!finished(reply))
        return {};
    if (isNoObject(reply.argumentAt<1>()))
        return reply.argumentAt<0>();
    const std::optional<QDBusVariant> prompted = Prompt::run(reply.argumentAt<1>());
    return prompted ? qdbus_cast<QList<QDBusObjectPath>>(prompted->variant()) : QList<QDBusObjectPath>();
}

// An encrypted session, closed when it goes.
class Session
{
public:
    static std::optional<Session> open()
    {
        Session session;
        QDBusPendingReply<QDBusVariant, QDBusObjectPath> reply =
            call(servicePath, serviceInterface, QStringLiteral("OpenSession"),
                 QStringLiteral("dh-ietf1024-sha256-aes128-cbc-pkcs7"), QDBusVariant(session.m_cipher.publicKey()));
        if (!finished(reply))
            return std::nullopt;
        // Set before the key agreement, so that the destructor closes the service's session even
        // if the agreement fails.
        session.m_path = reply.argumentAt<1>();
        if (!session.m_cipher.agree(reply.argumentAt<0>().variant().toByteArray()))
            return std::nullopt;
        return session;
    }

    // Emptying the source's path leaves one owner of the session. Otherwise the local object in
    // open() would close it on being moved into the returned optional.
    Session(Session &&other) noexcept
        : m_cipher(std::move(other.m_cipher)), m_path(std::exchange(other.m_path, QDBusObjectPath()))
    {
    }
    Session &operator=(Session &&) = delete;
    ~Session()
    {
        // An empty path means never opened or moved from. The close is sent without waiting for
        // its answer.
        if (!m_path.path().isEmpty())
            call(m_path.path(), sessionInterface, QStringLiteral("Close"));
    }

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
        // The key belongs to this session alone, so a secret that names another one is refused
        // before decryption.
        if (secret.session != m_path)
            return std::nullopt;
        return m_cipher.open({secret.parameters, secret.value});
    }

private:
    Session() = default;

    SecretCipher m_cipher;
    QDBusObjectPath m_path;
};

// Returns an empty path on failure or dismissal, which storeItem checks for.
QDBusObjectPath defaultCollection()
{
    QDBusPendingReply<QDBusObjectPath> alias =
        call(servicePath, serviceInterface, QStringLiteral("ReadAlias"), QStringLiteral("default"));
    if (!finished(alias))
        return {};
    if (!isNoObject(alias.value()))
        return alias.value();
    const QVariantMap properties{{collectionInterface + QStringLiteral(".Label"), QStringLiteral("默认密钥环")}};
    QDBusPendingReply<QDBusObjectPath, QDBusObjectPath> made =
        call(servicePath, serviceInterface, QStringLiteral("CreateCollection"), properties, QStringLiteral("default"));
    if (!finished(made))
        return {};
    // The reply carries either the finished collection or a prompt; in the second case the new
    // path arrives as the prompt's result.
    if (isNoObject(made.argumentAt<1>()))
        return made.argumentAt<0>();
    const std::optional<QDBusVariant> prompted = Prompt::run(made.argumentAt<1>());
    return prompted ? qvariant_cast<QDBusObjectPath>(prompted->variant()) : QDBusObjectPath();
}

} // namespace

QList<QDBusObjectPath> SecretService::findItems(const Attributes &attributes)
{
    QDBusPendingReply<QList<QDBusObjectPath>, QList<QDBusObjectPath>> reply =
        call(servicePath, serviceInterface, QStringLiteral("SearchItems"), attributes);
    if (!finished(reply))
        return {};
    // Matches that were already unlocked are returned even if the user declines to unlock the
    // others.
    return reply.argumentAt<0>() + unlock(reply.argumentAt<1>());
}

std::optional<QByteArray> SecretService::secret(const QDBusObjectPath &item)
{
    const std::optional<Session> session = Session::open();
    if (!session)
        return std::nullopt;
    // The service encrypts the secret for the session named here, so that session must stay open
    // until the reply has been read.
    QDBusPendingReply<WireSecret> reply = call(item.path(), itemInterface, QStringLiteral("GetSecret"), session->path());
    if (!finished(reply))
        return std::nullopt;
    return session->open(reply.value());
}

bool SecretService::storeItem(const QString &label, const Attributes &attributes, const QByteArray &secret,
                              const QString &contentType)
{
    const QDBusObjectPath collection = defaultCollection();
    // Unlocking comes before the session is opened, so no session is held while the user answers a
    // prompt. An empty list means the collection stayed locked.
    if (collection.path().isEmpty() || isNoObject(collection) || unlock({collection}).isEmpty())
        return false;
    const std::optional<Session> session = Session::open();
    const std::optional<WireSecret> sealed = session ? session->seal(secret, contentType) : std::nullopt;
    if (!sealed)
        return false;
    const QVariantMap properties{{itemInterface + QStringLiteral(".Label"), label},
                                 {itemInterface + QStringLiteral(".Attributes"), QVariant::fromValue(attributes)}};
    QDBusPendingReply<QDBusObjectPath, QDBusObjectPath> reply =
        call(collection.path(), collectionInterface, QStringLiteral("CreateItem"), properties, *sealed, true);
    // A valid reply is not yet success: the service may still ask the user. Without a prompt this
    // is true at once, and a dismissal makes it false.
    return finished(reply) && Prompt::run(reply.argumentAt<1>()).has_value();
}

bool SecretService::deleteItem(const QDBusObjectPath &item)
{
    QDBusPendingReply<QDBusObjectPath> reply = call(item.path(), itemInterface, QStringLiteral("Delete"));
    return finished(reply) && Prompt::run(reply.value()).has_value();
}

#include "SecretService.moc"
