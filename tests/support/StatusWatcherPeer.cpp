// dyx-status-watcher-peer: a status-item watcher (org.kde.StatusNotifierWatcher) on the session bus for
// the tests. Prints {"event":"ready"}, then {"event":"registered","service":…} for each item, and
// reports the item's label and icon signals. Commands on stdin, one JSON object a line:
// {"get":"Property"} → {"event":"property","name":…,"value":…}; {"activate":[x,y],"method":…} → calls
// Activate, SecondaryActivate or XAyatanaSecondaryActivate (with a timestamp instead of the position);
// {"menu":"layout"} → {"event":"menu","entries":[{"id":…,"label":…,"enabled":…,"separator":…,
// "toggleType":…,"toggleState":… (-1 when absent)}, …]};
// {"click":id} → sends the menu a "clicked" event for the entry; {"drop":true} → drops the item
// (StatusNotifierItemUnregistered with its name and path, as panels send it) → {"event":"dropped"}.
// The menu's signals are reported as {"event":"menuLayout"} and, as a panel applies them, {"event":
// "menuUpdate","signature":…,"entries":{"<id>":{"<property>":value, or null when removed, …}, …}}.
// It quits when stdin closes.

#include "PeerChannel.h"
#include "platform/statusitem/StatusItemTypes.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {

using StatusItemNames::itemInterface;
using StatusItemNames::itemPath;
using StatusItemNames::menuInterface;

// Reads one property through the standard Properties interface. A failed call or one without an
// answer in 3 seconds has no QDBusVariant as its first argument, so the result is an invalid
// QVariant instead of an error. The call blocks without running this process's event loop, so the
// item's own process must be free to answer.
QVariant itemProperty(QDBusConnection &bus, const QString &item, const QString &name)
{
    QDBusMessage get = QDBusMessage::createMethodCall(item, itemPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get.setArguments({itemInterface, name});
    const QDBusMessage reply = bus.call(get, QDBus::Block, 3000);
    return reply.arguments().value(0).value<QDBusVariant>().variant();
}

// Asks the item for its Menu property on each use instead of remembering it, so a menu that moves
// to another path is still found. This costs one more blocking call. The path is empty when the
// property cannot be read.
QString menuPath(QDBusConnection &bus, const QString &item)
{
    return qdbus_cast<QDBusObjectPath>(itemProperty(bus, item, QStringLiteral("Menu"))).path();
}

// The menu as a panel reads it: GetLayout of the root, each child a variant of (ia{sv}av).
QJsonArray menuEntries(QDBusConnection &bus, const QString &item)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(item, menuPath(bus, item), menuInterface, QStringLiteral("GetLayout"));
    // Parent 0 is the root, depth -1 asks for the whole tree, and the empty name list asks for
    // every property.
    call.setArguments({0, -1, QStringList()});
    const QDBusMessage reply = bus.call(call, QDBus::Block, 3000);
    QJsonArray entries;
    // A good reply has two arguments, the revision and the root node. An error or a timeout ends
    // here with an empty array.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2)
        return entries;
    const QDBusArgument root = reply.arguments().at(1).value<QDBusArgument>();
    int rootId = 0;
    QVariantMap rootProperties;
    // QDBusArgument is read like a cursor, so the begin, read and end calls must follow the order
    // of the signature: the id, the property map, then the array of children.
    root.beginStructure();
    root >> rootId >> rootProperties;
    root.beginArray();
    while (!root.atEnd()) {
        QDBusVariant child;
        root >> child;
        // Each child is wrapped in a variant and has its own argument to read, separate from the
        // position in the root's array.
        const QDBusArgument node = child.variant().value<QDBusArgument>();
        int id = 0;
        QVariantMap properties;
        node.beginStructure();
        node >> id >> properties;
        // The child's own children are passed over unread, so the result lists the top level of
        // the menu and leaves out submenu entries.
        node.beginArray();
        node.endArray();
        node.endStructure();
        // Properties that the menu omits get defaults here. An entry with just the label "Quit"
        // comes out enabled, not a separator, with an empty toggleType and toggleState -1.
        entries.append(QJsonObject{{"id", id},
                                   {"label", properties.value("label").toString()},
                                   {"enabled", properties.value("enabled", true).toBool()},
                                   {"separator", properties.value("type").toString() == "separator"},
                                   {"toggleType", properties.value("toggle-type").toString()},
                                   {"toggleState", properties.value("toggle-state", -1).toInt()}});
    }
    root.endArray();
    root.endStructure();
    return entries;
}

} // namespace

using PeerChannel::printEvent;

// The object exported on the bus: its public slots can be called as D-Bus methods, and the same
// object receives the item's signals and prints them as events. QDBusContext gives a slot the
// calling message and connection, which are valid only while a call from D-Bus is being handled.
class Watcher : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")

public:
    QString item() const { return m_item; }

public slots:
    void RegisterStatusNotifierItem(const QString &service)
    {
        // An item may register with an object path instead of a bus name, and the sender's unique
        // name is then used. If :1.42 registers "/Item", m_item becomes ":1.42"; if it registers
        // "org.example.Item", that name is kept as given.
        m_item = service.startsWith(QLatin1Char('/')) ? message().service() : service;
        QDBusConnection bus = connection();
        bus.connect(m_item, itemPath, itemInterface, QStringLiteral("XAyatanaNewLabel"), this,
                    SLOT(labelChanged(QString, QString)));
        bus.connect(m_item, itemPath, itemInterface, QStringLiteral("NewTitle"), this, SLOT(titleChanged()));
        bus.connect(m_item, itemPath, itemInterface, QStringLiteral("NewIcon"), this, SLOT(iconChanged()));
        // On whichever path the item has its menu: asking for the path here would wait on a test that need
        // not be serving its event loop.
        bus.connect(m_item, {}, menuInterface, QStringLiteral("LayoutUpdated"), this, SLOT(menuLayoutUpdated()));
        // The slot takes the whole message, so it can report the signature as it arrived and
        // unpack the nested arrays by hand.
        bus.connect(m_item, {}, menuInterface, QStringLiteral("ItemsPropertiesUpdated"), this,
                    SLOT(menuPropertiesUpdated(QDBusMessage)));
        // Printed after the connects, so a test that waits for this event before changing the item
        // has its signals already subscribed to.
        printEvent({{"event", "registered"}, {"service", m_item}});
    }

    void RegisterStatusNotifierHost(const QString &) {}

    void labelChanged(const QString &label, const QString &guide)
    {
        printEvent({{"event", "label"}, {"label", label}, {"guide", guide}});
    }

    void titleChanged() { printEvent({{"event", "title"}}); }
    void iconChanged() { printEvent({{"event", "icon"}}); }
    void menuLayoutUpdated() { printEvent({{"event", "menuLayout"}}); }

    // a(ia{sv}) updatedProps, a(ias) removedProps
    void menuPropertiesUpdated(const QDBusMessage &signal)
    {
        QJsonObject entries;
        // Merges a change into what is already gathered for that id. QJsonObject::value returns a
        // copy, so the entry has to be inserted again after the change. If entry 3 gets the label
        // "Off" and loses "enabled", the result is "3":{"label":"Off","enabled":null}.
        const auto apply = [&](int id, const auto &change) {
            QJsonObject entry = entries.value(QString::number(id)).toObject();
            change(entry);
            entries.insert(QString::number(id), entry);
        };
        const QDBusArgument updated = signal.arguments().value(0).value<QDBusArgument>();
        updated.beginArray();
        while (!updated.atEnd()) {
            int id = 0;
            QVariantMap properties;
            updated.beginStructure();
            updated >> id >> properties;
            updated.endStructure();
            apply(id, [&](QJsonObject &entry) {
                for (auto property = properties.cbegin(); property != properties.cend(); ++property)
                    entry.insert(property.key(), QJsonValue::fromVariant(property.value()));
            });
        }
        updated.endArray();
        // Removals are applied after updates, so a property named in both lists ends as null.
        const QDBusArgument removed = signal.arguments().value(1).value<QDBusArgument>();
        removed.beginArray();
        while (!removed.atEnd()) {
            int id = 0;
            QStringList names;
            removed.beginStructure();
            removed >> id >> names;
            removed.endStructure();
            apply(id, [&](QJsonObject &entry) {
                // Null marks a removed property, while a property that did not change is absent
                // from the entry.
                for (const QString &name : names)
                    entry.insert(name, QJsonValue::Null);
            });
        }
        removed.endArray();
        printEvent({{"event", "menuUpdate"}, {"signature", signal.signature()}, {"entries", entries}});
    }

signals:
    // Emitting this sends it out on the bus, because main registers the object with
    // ExportAllSignals.
    void StatusNotifierItemUnregistered(const QString &item);

private:
    // Empty until an item registers, and replaced by each later registration, so commands go to
    // the latest item.
    QString m_item;
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Watcher watcher;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object is exported before the name is claimed, so a client that sees the name appear
    // finds the object there. A name that is already owned makes registerService fail, and the
    // process exits with 2.
    if (!bus.registerObject(StatusItemNames::watcherPath, &watcher,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) ||
        !bus.registerService(StatusItemNames::watcherService)) {
        std::fputs("dyx-status-watcher-peer: cannot own org.kde.StatusNotifierWatcher\n", stderr);
        return 2;
    }
    // The first matching key picks the branch, and a command that matches none prints nothing. The
    // handler holds references to locals of main, which stay alive while app.exec() runs.
    PeerChannel::readCommands(&app, [&](const QJsonObject &command) {
        if (command.contains("get")) {
            const QString name = command.value("get").toString();
            const QVariant value = itemProperty(bus, watcher.item(), name);
            // Structures arrive unmarshalled; their D-Bus signature is what a panel relies on.
            const QString signature =
                value.canConvert<QDBusArgument>() ? value.value<QDBusArgument>().currentSignature() : QString();
            // A value that does not convert to a string is reported as null, so for a structure
            // the signature carries the information.
            printEvent({{"event", "property"},
                        {"name", name},
                        {"signature", signature},
                        {"value", value.canConvert<QString>() ? QJsonValue(value.toString()) : QJsonValue()}});
        } else if (command.value("menu") == "layout") {
            printEvent({{"event", "menu"}, {"entries", menuEntries(bus, watcher.item())}});
        } else if (command.contains("click")) {
            QDBusMessage event = QDBusMessage::createMethodCall(watcher.item(), menuPath(bus, watcher.item()),
                                                                menuInterface, QStringLiteral("Event"));
            // The argument types must match the menu's Event method: entry id, event name, a
            // variant with data, and an unsigned timestamp, hence 0u.
            event.setArguments(
                {command.value("click").toInt(), QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
            bus.call(event, QDBus::Block, 3000);
            // Printed once the call has returned, whether with a reply, an error or after 3
            // seconds, so it does not prove that the item accepted the click.
            printEvent({{"event", "clicked"}});
        } else if (command.contains("drop")) {
            // The watcher keeps m_item and its signal connections, so later commands still reach
            // the dropped item.
            emit watcher.StatusNotifierItemUnregistered(watcher.item() + itemPath);
            printEvent({{"event", "dropped"}});
        } else if (command.contains("activate")) {
            const QString method = command.value("method").toString();
            if (const QString token = command.value("token").toString(); !token.isEmpty()) {
                QDBusMessage provide = QDBusMessage::createMethodCall(watcher.item(), itemPath, itemInterface,
                                                                      QStringLiteral("ProvideXdgActivationToken"));
                provide.setArguments({token});
                // Blocking here makes sure the item has answered the token call, or 3 seconds have
                // passed, before the activation is sent.
                bus.call(provide, QDBus::Block, 3000);
            }
            QDBusMessage activate = QDBusMessage::createMethodCall(watcher.item(), itemPath, itemInterface, method);
            // This method takes one unsigned number, the current time in seconds; the others take
            // x and y as two ints, read from the command's array.
            if (method == QLatin1String("XAyatanaSecondaryActivate"))
                activate.setArguments({uint(QDateTime::currentSecsSinceEpoch())});
            else
                activate.setArguments({command.value("activate")[0].toInt(), command.value("activate")[1].toInt()});
            bus.call(activate, QDBus::Block, 3000);
            printEvent({{"event", "activated"}});
        }
    });
    // Comes last, when the name is owned and the command handler is installed, so a test may send
    // commands as soon as it reads this.
    printEvent({{"event", "ready"}});
    return app.exec();
}

#include "StatusWatcherPeer.moc"
