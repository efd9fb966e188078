// dyx-secret-service-peer: a Secret Service (org.freedesktop.secrets) on the session bus for the tests,
// with the quirks of the real ones. It keeps two collections, "login" (the default) and "other", in
// memory, speaks the plain and the dh-ietf1024-sha256-aes128-cbc-pkcs7 sessions, and prints
// {"event":"ready"} once it owns the name. Quirks, as --quirk=NAME or the command {"quirks":[…]}:
//   sign-byte        its public key goes out as 129 bytes, a zero sign byte in front
//   long-keys-only   refuses a client key shorter than 128 bytes
//   silent           never answers a method call
//   prompt-dismiss   every prompt is dismissed as soon as it is shown
//   prompt-hold      prompts wait for the command {"completePrompts":true} (or a Dismiss call)
//   prompt-vanish    the service leaves the bus when a prompt is shown
//   refuse-writes    CreateItem fails with AccessDenied
//   refuse-deletes   Item.Delete fails with AccessDenied
//   locked-hides     a search leaves out the items of a locked collection, as if there were none
//   unlock-after-search  right after a search that left items out, their collection is unlocked (the
//                    user unlocking it in the service's own window just then)
//   locked-search-waits  while the default collection is locked, a search is not answered (a password
//                    manager that shows its unlock window first); prints {"event":"search-held"}
//   confirm-access   an item counts as locked, in an open collection too, until an Unlock of it has
//                    been confirmed at its prompt (a password manager asking whether this program may
//                    read it)
// With --seed=TEXT the token item of the tray program holds TEXT before the name is taken. Other commands:
// {"seed":{"collection","attributes","secret"[,"modified"]}}, {"items":true} (answered with
// {"event":"items","items":[…]}), {"lock":"login"}, {"unlock":"login"} (the user unlocking it in the
// service's own window). Events: "prompt" when a prompt is shown, "dismissed" when the
// client dismisses one. It quits when stdin closes.

#include "PeerChannel.h"
#include "platform/secrets/Keychain.h"
#include "platform/secrets/SecretCipher.h"
#include "platform/secrets/SecretTypes.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>

using PeerChannel::printEvent;
using Attributes = SecretAttributes;

namespace {

const QString &root = SecretNames::path;
const QString &secretError = SecretNames::errorPrefix;

// Kept in m_items under its object path; collection is the bare name, such as "login", not a path.
struct Item
{
    QString collection;
    Attributes attributes;
    QByteArray secret;
    QString label;
    // Served as both the Modified and the Created property.
    quint64 modified = 0;
};

// Finished at most once: finishPrompt() removes it from the map, and a dismissed prompt never runs
// its work.
struct Prompt
{
    std::function<QVariant()> complete; // does the prompted work and gives its result
};

// One virtual object answers for the whole path tree: the service, its collections, items,
// sessions and prompts. handleMessage() picks the answer by path, and replies are sent by hand on
// the session bus. Locks and confirmations are looked up anew for each call, so a command from
// stdin takes effect with the next one.
class SecretServicePeer : public QDBusVirtualObject
{
public:
    explicit SecretServicePeer(const QStringList &quirks) : m_quirks(quirks.begin(), quirks.end()) {}

    // Replaces the whole set, so an empty list turns every quirk off. Locks, confirmations and
    // waiting prompts stay as they are.
    void setQuirks(const QStringList &quirks) { m_quirks = QSet<QString>(quirks.begin(), quirks.end()); }

    // A `modified` of 0 stands for now.
    QString seed(const QString &collection, const Attributes &attributes, const QByteArray &secret,
                 quint64 modified = 0)
    {
        // The first item seeded into "login" ends in /collection/login/1. Sessions and prompts
        // draw on the same counter, so no number comes twice.
        const QString path = root + QStringLiteral("/collection/") + collection + u'/' + QString::number(++m_lastId);
        // A given time leaves m_clock alone; otherwise the clock moves on by one, so each later
        // write looks newer than the last.
        m_items[path] = Item{collection, attributes, secret, QStringLiteral("seeded"), modified ? modified : ++m_clock};
        return path;
    }

    // Lists locked and unconfirmed items too, with their secrets in the open, so that a test can
    // look at the store without the client's means.
    QJsonArray items() const
    {
        QJsonArray list;
        for (const auto &[path, item] : m_items) {
            QJsonObject attributes;
            for (auto it = item.attributes.cbegin(); it != item.attributes.cend(); ++it)
                attributes[it.key()] = it.value();
            list.append(QJsonObject{{"path", path},
                                    {"collection", item.collection},
                                    {"attributes", attributes},
                                    {"secret", QString::fromUtf8(item.secret)}});
        }
        return list;
    }

    void lock(const QString &collection) { m_locked.insert(collection); }
    void unlock(const QString &collection) { m_locked.remove(collection); }

    // The list is copied and emptied before any prompt is finished, so a second command does not
    // meet the same prompts again.
    void completePrompts()
    {
        const QStringList waiting = m_shownPrompts;
        m_shownPrompts.clear();
        for (const QString &path : waiting)
            finishPrompt(path, false);
    }

    // No interface description is offered; calls are matched by their names in handleMessage().
    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &) override
    {
        // Returning true tells Qt that the message was dealt with, so it sends no error of its own
        // and the caller waits until its own timeout.
        if (m_quirks.contains("silent"))
            return true;
        const QString member = message.member();
        const QString path = message.path();
        // The order matters: an item's path passes both the property test and the plain item test,
        // so property calls must be sorted out first. A session path answers any call with an
        // empty reply and stays usable afterwards. A path that fits nothing gets UnknownObject.
        if (path == root)
            answerService(message, member);
        else if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties") && m_items.count(path))
            answerProperty(message);
        else if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties") && isCollection(path))
            answerCollectionProperty(message);
        else if (m_items.count(path))
            answerItem(message, member);
        else if (path.startsWith(root + QStringLiteral("/collection/")) && member == QLatin1String("CreateItem"))
            createItem(message);
        else if (m_prompts.count(path))
            answerPrompt(message, member);
        else if (m_sessions.count(path) || m_plainSessions.contains(path))
            reply(message, {});
        else
            fail(message, QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"));
        return true;
    }

private:
    static QDBusConnection bus() { return QDBusConnection::sessionBus(); }

    static void reply(const QDBusMessage &message, const QVariantList &arguments)
    {
        bus().send(message.createReply(arguments));
    }

    static void fail(const QDBusMessage &message, const QString &error)
    {
        bus().send(message.createErrorReply(error, QStringLiteral("refused by the test service")));
    }

    // Wrapping the typed list keeps the D-Bus type, an array of object paths, even when the list
    // is empty.
    static QVariant paths(const QList<QDBusObjectPath> &list) { return QVariant::fromValue(list); }

    QString collectionPath(const QString &name) const { return root + QStringLiteral("/collection/") + name; }

    static bool isCollection(const QString &path)
    {
        // Counting slashes tells a collection from its items:
        // /org/freedesktop/secrets/collection/login has five, and an item below it has six.
        return path.startsWith(root + QStringLiteral("/collection/")) && path.count(u'/') == 5;
    }

    // The path must be a known item, as at() throws on any other; callers look in m_items first.
    bool isLocked(const QString &itemPath) const { return m_locked.contains(m_items.at(itemPath).collection); }
    // Decides what a search lists as locked and whether GetSecret answers. Delete and the Locked
    // property look at the collection's lock alone.
    bool isHeldBack(const QString &itemPath) const
    {
        return isLocked(itemPath) || (m_quirks.contains("confirm-access") && !m_granted.contains(itemPath));
    }

    void answerService(const QDBusMessage &message, const QString &member)
    {
        const QVariantList arguments = message.arguments();
        // The SearchItems branch that merely prints an event must stand before the ordinary one. A
        // search held there gets no reply later either, not even after the collection is unlocked.
        if (member == QLatin1String("OpenSession"))
            openSession(message);
        else if (member == QLatin1String("ReadAlias"))
            reply(message,
                  {QVariant::fromValue(QDBusObjectPath(
                      arguments.value(0).toString() == "default" ? collectionPath("login") : SecretNames::noObject))});
        else if (member == QLatin1String("Get") && arguments.value(1).toString() == QLatin1String("Collections"))
            reply(message, {QVariant::fromValue(QDBusVariant(paths({QDBusObjectPath(collectionPath("login")),
                                                                    QDBusObjectPath(collectionPath("other"))})))});
        else if (member == QLatin1String("SearchItems") && m_locked.contains("login") &&
                 m_quirks.contains("locked-search-waits"))
            printEvent({{"event", "search-held"}});
        else if (member == QLatin1String("SearchItems")) {
            const auto wanted = qdbus_cast<Attributes>(arguments.value(0));
            QList<QDBusObjectPath> unlocked;
            QList<QDBusObjectPath> locked;
            QSet<QString> hidden;
            // An item matches when it has every wanted attribute with the same value; further
            // attributes on the item do not matter, and an empty request matches all items.
            for (const auto &[path, item] : m_items) {
                bool matches = true;
                for (auto it = wanted.cbegin(); it != wanted.cend() && matches; ++it)
                    matches = item.attributes.value(it.key()) == it.value();
                // Collections are noted as hidden only under locked-hides, so unlock-after-search
                // has an effect only together with that quirk.
                if (matches && isLocked(path) && m_quirks.contains("locked-hides"))
                    hidden.insert(item.collection);
                else if (matches)
                    (isHeldBack(path) ? locked : unlocked).append(QDBusObjectPath(path));
            }
            reply(message, {paths(unlocked), paths(locked)});
            // The reply is already sent, so the client holds a result without the hidden items
            // although their collection is open from now on.
            if (m_quirks.contains("unlock-after-search")) {
                for (const QString &collection : std::as_const(hidden))
                    unlock(collection);
            }
        } else if (member == QLatin1String("Unlock")) {
            const auto objects = qdbus_cast<QList<QDBusObjectPath>>(arguments.value(0));
            QStringList collections;
            QStringList heldBack;
            for (const QDBusObjectPath &object : objects) {
                const QString path = object.path();
                // Unlock takes items and collections alike: an item stands for its collection, and
                // for a collection path the last part is the name, "login" for /collection/login.
                const QString name = m_items.count(path) ? m_items.at(path).collection : path.section(u'/', -1);
                if (m_locked.contains(name))
                    collections.append(name);
                // An item in a locked collection lands in both lists, so one prompt opens the
                // collection and confirms the item.
                if (m_items.count(path) && isHeldBack(path))
                    heldBack.append(path);
            }
            // Nothing is held back, so all objects return as unlocked at once; the path "/" means
            // that no prompt is needed.
            if (collections.isEmpty() && heldBack.isEmpty()) {
                reply(message, {paths(objects), QVariant::fromValue(QDBusObjectPath("/"))});
                return;
            }
            // The work runs after this call has returned, so it captures copies. Until the prompt
            // completes, everything stays locked.
            const QString prompt = addPrompt([this, objects, collections, heldBack] {
                for (const QString &name : collections)
                    m_locked.remove(name);
                for (const QString &path : heldBack)
                    m_granted.insert(path);
                return paths(objects);
            });
            // Nothing is unlocked yet: the client gets an empty list and the path of the prompt it
            // has to show.
            reply(message, {paths({}), QVariant::fromValue(QDBusObjectPath(prompt))});
        } else {
            fail(message, QStringLiteral("org.freedesktop.DBus.Error.NotSupported"));
        }
    }

    void openSession(const QDBusMessage &message)
    {
        const QString algorithm = message.arguments().value(0).toString();
        // The number is used up even when the session is refused below, so session numbers may
        // have gaps.
        const QString path = root + QStringLiteral("/session/") + QString::number(++m_lastId);
        if (algorithm == QLatin1String("plain")) {
            m_plainSessions.insert(path);
            reply(message, {QVariant::fromValue(QDBusVariant(QString())), QVariant::fromValue(QDBusObjectPath(path))});
            return;
        }
        const QByteArray clientKey = qvariant_cast<QDBusVariant>(message.arguments().value(1)).variant().toByteArray();
        auto cipher = std::make_unique<SecretCipher>();
        // With long-keys-only a key of 127 bytes is refused and one of 128 goes on. agree() comes
        // last, so it runs only for the right algorithm and an accepted length.
        if (algorithm != QLatin1String("dh-ietf1024-sha256-aes128-cbc-pkcs7") ||
            (m_quirks.contains("long-keys-only") && clientKey.size() < 128) || !cipher->agree(clientKey)) {
            fail(message, QStringLiteral("org.freedesktop.DBus.Error.NotSupported"));
            return;
        }
        // Only the copy sent to the client gets the extra byte; the cipher keeps the key as it
        // was. The key has to be read before the cipher is moved into the map below.
        QByteArray ownKey = cipher->publicKey();
        if (m_quirks.contains("sign-byte"))
            ownKey.prepend('\0');
        m_sessions[path] = std::move(cipher);
        reply(message, {QVariant::fromValue(QDBusVariant(ownKey)), QVariant::fromValue(QDBusObjectPath(path))});
    }

    // Gives nothing for an unknown session, which createItem() turns into InvalidArgs. A plain
    // session hands the value over as it came.
    std::optional<QByteArray> openSecret(const WireSecret &secret) const
    {
        if (m_plainSessions.contains(secret.session.path()))
            return secret.value;
        const auto session = m_sessions.find(secret.session.path());
        if (session == m_sessions.end())
            return std::nullopt;
        return session->second->open({secret.parameters, secret.value});
    }

    // The counterpart for reading: a plain session sends the secret unchanged with empty
    // parameters, and an unknown one gives nothing, which becomes the NoSession error.
    std::optional<WireSecret> sealSecret(const QDBusObjectPath &session, const QByteArray &plain) const
    {
        if (m_plainSessions.contains(session.path()))
            return WireSecret{session, {}, plain, QStringLiteral("text/plain")};
        const auto found = m_sessions.find(session.path());
        if (found == m_sessions.end())
            return std::nullopt;
        const std::optional<SecretCipher::Sealed> sealed = found->second->seal(plain);
        return WireSecret{session, sealed->iv, sealed->data, QStringLiteral("text/plain")};
    }

    void createItem(const QDBusMessage &message)
    {
        // The collection is the last part of the called path. Refusal and lock are checked before
        // the secret is opened, so they win over a bad session.
        const QString collection = message.path().section(u'/', -1);
        if (m_quirks.contains("refuse-writes")) {
            fail(message, QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
            return;
        }
        if (m_locked.contains(collection)) {
            fail(message, secretError + QStringLiteral("IsLocked"));
            return;
        }
        const auto properties = qdbus_cast<QVariantMap>(message.arguments().value(0));
        const auto attributes =
            qdbus_cast<Attributes>(properties.value(SecretNames::itemInterface + QStringLiteral(".Attributes")));
        const std::optional<QByteArray> plain = openSecret(qdbus_cast<WireSecret>(message.arguments().value(1)));
        if (!plain) {
            fail(message, QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
            return;
        }
        QString path;
        for (const auto &[existing, item] : m_items) {
            // Replacing needs the caller's replace flag and the very same set of attributes,
            // unlike a search, where a part is enough. Without the flag, a second item with equal
            // attributes is added.
            if (item.collection == collection && item.attributes == attributes && message.arguments().value(2).toBool())
                path = existing;
        }
        // seed() already moves the clock once, so a new item moves it by two in all and a replaced
        // one by one.
        if (path.isEmpty())
            path = seed(collection, attributes, *plain);
        Item &item = m_items[path];
        item.secret = *plain;
        item.label = properties.value(SecretNames::itemInterface + QStringLiteral(".Label")).toString();
        item.modified = ++m_clock;
        // The "/" says that the item was created without a prompt.
        reply(message, {QVariant::fromValue(QDBusObjectPath(path)), QVariant::fromValue(QDBusObjectPath("/"))});
    }

    void answerItem(const QDBusMessage &message, const QString &member)
    {
        const QString path = message.path();
        if (member == QLatin1String("GetSecret")) {
            // A held back item must be unlocked first, which under confirm-access holds for an
            // open collection too.
            if (isHeldBack(path)) {
                fail(message, secretError + QStringLiteral("IsLocked"));
                return;
            }
            const auto session = qvariant_cast<QDBusObjectPath>(message.arguments().value(0));
            const std::optional<WireSecret> sealed = sealSecret(session, m_items.at(path).secret);
            if (sealed)
                reply(message, {QVariant::fromValue(*sealed)});
            else
                fail(message, secretError + QStringLiteral("NoSession"));
        } else if (member == QLatin1String("Delete")) {
            // The quirk is tested before the lock, so a locked item also fails with AccessDenied
            // while it is on.
            if (m_quirks.contains("refuse-deletes"))
                fail(message, QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
            else if (isLocked(path))
                fail(message, secretError + QStringLiteral("IsLocked"));
            else {
                // The path may stay behind in m_granted; it cannot confirm another item, because
                // numbers are not used again.
                m_items.erase(path);
                reply(message, {QVariant::fromValue(QDBusObjectPath("/"))});
            }
        } else {
            fail(message, QStringLiteral("org.freedesktop.DBus.Error.NotSupported"));
        }
    }

    void answerProperty(const QDBusMessage &message)
    {
        const Item &item = m_items.at(message.path());
        // The arguments are the interface and then the property; the interface is not looked at.
        const QString name = message.arguments().value(1).toString();
        QVariant value;
        if (name == QLatin1String("Modified") || name == QLatin1String("Created"))
            value = QVariant::fromValue(qulonglong(item.modified));
        else if (name == QLatin1String("Label"))
            value = item.label;
        else if (name == QLatin1String("Locked"))
            value = isLocked(message.path());
        // A name that matched no branch leaves the value invalid, which is how an unknown property
        // is told from one that is false or zero.
        if (!value.isValid()) {
            fail(message, QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"));
            return;
        }
        reply(message, {QVariant::fromValue(QDBusVariant(value))});
    }

    void answerCollectionProperty(const QDBusMessage &message)
    {
        if (message.arguments().value(1).toString() != QLatin1String("Locked")) {
            fail(message, QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"));
            return;
        }
        // The last part of the path is the collection's name, the form in which m_locked keeps it.
        const bool locked = m_locked.contains(message.path().section(u'/', -1));
        reply(message, {QVariant::fromValue(QDBusVariant(locked))});
    }

    // Only registers the work under a new path; nothing is shown until the client calls that path.
    QString addPrompt(std::function<QVariant()> complete)
    {
        const QString path = root + QStringLiteral("/prompt/") + QString::number(++m_lastId);
        m_prompts[path] = Prompt{std::move(complete)};
        return path;
    }

    void answerPrompt(const QDBusMessage &message, const QString &member)
    {
        const QString path = message.path();
        // The reply goes out before any Completed signal, so the client sees its call return
        // first.
        reply(message, {});
        if (member == QLatin1String("Dismiss")) {
            printEvent({{"event", "dismissed"}});
            // Taken off the waiting list here, because finishPrompt() does not touch that list.
            m_shownPrompts.removeAll(path);
            finishPrompt(path, true);
            return;
        }
        printEvent({{"event", "prompt"}});
        // If several prompt quirks are on, vanishing wins over dismissing and dismissing over
        // holding. Vanishing gives up only the bus name: the process runs on, still takes
        // commands, and sends no Completed signal here.
        if (m_quirks.contains("prompt-vanish")) {
            bus().unregisterService(SecretNames::service);
            printEvent({{"event", "vanished"}});
        } else if (m_quirks.contains("prompt-dismiss")) {
            finishPrompt(path, true);
        } else if (m_quirks.contains("prompt-hold")) {
            // Stays open until a completePrompts command or a Dismiss call finishes it.
            m_shownPrompts.append(path);
        } else {
            finishPrompt(path, false);
        }
    }

    void finishPrompt(const QString &path, bool dismissed)
    {
        // A prompt that is already finished is no longer in the map, so a second attempt sends no
        // second signal.
        const auto found = m_prompts.find(path);
        if (found == m_prompts.end())
            return;
        // The work must run before the erase, which destroys the function. A dismissed prompt
        // skips it, so its locks and missing confirmations stay.
        const QVariant result = dismissed ? QVariant(QString()) : found->second.complete();
        m_prompts.erase(found);
        QDBusMessage completed =
            QDBusMessage::createSignal(path, SecretNames::promptInterface, QStringLiteral("Completed"));
        completed.setArguments({dismissed, QVariant::fromValue(QDBusVariant(result))});
        bus().send(completed);
    }

    QSet<QString> m_quirks;
    // Ordered by path, which also fixes the order of items in search results and listings.
    std::map<QString, Item> m_items;
    std::map<QString, std::unique_ptr<SecretCipher>> m_sessions;
    // Plain sessions have no cipher, so their paths are kept apart from m_sessions.
    QSet<QString> m_plainSessions;
    std::map<QString, Prompt> m_prompts;
    // Holds just the prompts that prompt-hold keeps waiting; m_prompts also has those not shown
    // yet.
    QStringList m_shownPrompts;
    QSet<QString> m_locked;
    QSet<QString> m_granted; // items whose reading was confirmed
    // Shared by items, sessions and prompts and raised before each use, so the first number is 1.
    quint64 m_lastId = 0;
    // A counter rather than the real time, so the order of writes does not depend on how fast a
    // test runs.
    quint64 m_clock = 1'700'000'000;
};

QStringList toStrings(const QJsonArray &array)
{
    QStringList list;
    for (const QJsonValue &value : array)
        list.append(value.toString());
    return list;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The D-Bus types of the secrets must be registered before the first message that carries them
    // is read or sent.
    registerSecretTypes();
    QStringList quirks;
    QStringList seeds;
    for (const QString &argument : app.arguments()) {
        // The numbers cut off the prefixes, eight characters here and seven for the seed:
        // --quirk=silent leaves "silent".
        if (argument.startsWith(QLatin1String("--quirk=")))
            quirks.append(argument.mid(8));
        else if (argument.startsWith(QLatin1String("--seed=")))
            seeds.append(argument.mid(7));
    }
    SecretServicePeer service(quirks);
    // Done before the name is taken, so a client that sees the service appear already finds the
    // token. Each further --seed adds another item with the same attributes.
    for (const QString &seed : seeds) {
        service.seed(QStringLiteral("login"),
                     {{"service", Keychain::tokenService}, {"account", Keychain::tokenAccount}}, seed.toUtf8());
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object is registered before the name, so no call can reach the name while nothing
    // answers. SubPath sends calls for all paths below the root to the same object.
    if (!bus.registerVirtualObject(root, &service, QDBusConnection::SubPath) ||
        !bus.registerService(SecretNames::service)) {
        std::fputs("dyx-secret-service-peer: cannot own org.freedesktop.secrets\n", stderr);
        return 2;
    }
    // The first key that fits decides, so each command should carry one. For "items" and
    // "completePrompts" the key's presence counts, not its value. Each branch prints its event
    // after the work is done, so a test that waits for it can rely on the new state.
    PeerChannel::readCommands(&app, [&service](const QJsonObject &command) {
        if (command.contains("quirks")) {
            service.setQuirks(toStrings(command["quirks"].toArray()));
            printEvent({{"event", "quirks"}});
        } else if (command.contains("seed")) {
            const QJsonObject seed = command["seed"].toObject();
            Attributes attributes;
            const QJsonObject given = seed["attributes"].toObject();
            for (auto it = given.begin(); it != given.end(); ++it)
                attributes[it.key()] = it.value().toString();
            // A missing "modified" reads as 0, which seed() takes as now.
            printEvent(
                {{"event", "seeded"},
                 {"path", service.seed(seed["collection"].toString(), attributes, seed["secret"].toString().toUtf8(),
                                       quint64(seed["modified"].toInteger()))}});
        } else if (command.contains("items")) {
            printEvent({{"event", "items"}, {"items", service.items()}});
        } else if (command.contains("lock")) {
            service.lock(command["lock"].toString());
            printEvent({{"event", "locked"}});
        } else if (command.contains("unlock")) {
            service.unlock(command["unlock"].toString());
            printEvent({{"event", "unlocked"}});
        } else if (command.contains("completePrompts")) {
            service.completePrompts();
            printEvent({{"event", "completed"}});
        }
    });
    // Printed last, when the name is owned and commands can be read, so a test may begin as soon
    // as it arrives.
    printEvent({{"event", "ready"}});
    return app.exec();
}
