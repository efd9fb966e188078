// dyx-status-watcher-peer: a status-item watcher (org.kde.StatusNotifierWatcher) on the session bus for
// the tests. Prints {"event":"ready"}, then {"event":"registered","service":…} for each item, and
// reports the item's label signals. Commands on stdin, one JSON object a line:
// {"get":"Property"} → {"event":"property","name":…,"value":…}; {"activate":[x,y]} → calls Activate.
// It quits when stdin closes.

#include "PeerChannel.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {

const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString itemPath = QStringLiteral("/StatusNotifierItem");

} // namespace

using PeerChannel::printEvent;

class Watcher : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")

public:
    QString item() const { return m_item; }

public slots:
    void RegisterStatusNotifierItem(const QString &service)
    {
        m_item = service.startsWith(QLatin1Char('/')) ? message().service() : service;
        QDBusConnection bus = connection();
        bus.connect(m_item, itemPath, itemInterface, QStringLiteral("XAyatanaNewLabel"), this,
                    SLOT(labelChanged(QString, QString)));
        bus.connect(m_item, itemPath, itemInterface, QStringLiteral("NewTitle"), this, SLOT(titleChanged()));
        printEvent({{"event", "registered"}, {"service", m_item}});
    }

    void RegisterStatusNotifierHost(const QString &) {}

    void labelChanged(const QString &label, const QString &guide)
    {
        printEvent({{"event", "label"}, {"label", label}, {"guide", guide}});
    }

    void titleChanged() { printEvent({{"event", "title"}}); }

private:
    QString m_item;
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Watcher watcher;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"))) {
        std::fputs("dyx-status-watcher-peer: cannot own org.kde.StatusNotifierWatcher\n", stderr);
        return 2;
    }
    PeerChannel::readCommands(&app, [&](const QJsonObject &command) {
        if (command.contains("get")) {
            const QString name = command.value("get").toString();
            QDBusMessage get = QDBusMessage::createMethodCall(
                watcher.item(), itemPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                QStringLiteral("Get"));
            get.setArguments({itemInterface, name});
            const QDBusMessage reply = bus.call(get, QDBus::Block, 3000);
            const QVariant value = reply.arguments().value(0).value<QDBusVariant>().variant();
            // Structures arrive unmarshalled; their D-Bus signature is what a panel relies on.
            const QString signature = value.canConvert<QDBusArgument>()
                                          ? value.value<QDBusArgument>().currentSignature()
                                          : QString();
            printEvent(
                {{"event", "property"},
                 {"name", name},
                 {"signature", signature},
                 {"value", value.canConvert<QString>() ? QJsonValue(value.toString()) : QJsonValue()}});
        } else if (command.contains("activate")) {
            QDBusMessage activate = QDBusMessage::createMethodCall(watcher.item(), itemPath, itemInterface,
                                                                   QStringLiteral("Activate"));
            activate.setArguments(
                {command.value("activate")[0].toInt(), command.value("activate")[1].toInt()});
            bus.call(activate, QDBus::Block, 3000);
            printEvent({{"event", "activated"}});
        }
    });
    printEvent({{"event", "ready"}});
    return app.exec();
}

#include "StatusWatcherPeer.moc"
