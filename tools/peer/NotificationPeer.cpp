// dyx-notification-peer: a notification server on the session bus, for the tests and the demo. It prints
// {"event":"ready"} once it owns org.freedesktop.Notifications, then one {"event":"notify",…} line per
// Notify call. With --fail every call is answered with an error. It quits when stdin closes.

#include "PeerChannel.h"
#include "platform/notifications/NotificationNames.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QJsonObject>

#include <cstdio>

using PeerChannel::printEvent;

// Answers desktop notification calls over D-Bus and turns what arrives into JSON lines that the
// starting process can check. The public slots are the D-Bus methods; each first consults
// refuseIfFailing(), which in failing mode replies with an error itself. Only Notify prints an
// event, and nothing is displayed.
class NotificationServer : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    explicit NotificationServer(bool failing) : m_failing(failing) {}

public slots:
    QStringList GetCapabilities()
    {
        refuseIfFailing();
        return {QStringLiteral("body"), QStringLiteral("sound")};
    }

    // QtDBus sends the return value first and then the reference parameters in order, so the
    // signature fixes the reply's layout: name, vendor, version, spec version.
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion)
    {
        refuseIfFailing();
        vendor = QStringLiteral("dyx tests");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("dyx-notification-peer");
    }

    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int expireTimeout)
    {
        // Returning here keeps a refused call from printing an event or using up an id.
        if (refuseIfFailing())
            return 0;
        // Two new notifications get 1 and 2; one replacing 1 gets 1 again and leaves the counter
        // alone, so the next new one gets 3.
        const uint id = replacesId != 0 ? replacesId : ++m_lastId;
        printEvent({{"event", "notify"},
                    {"appName", appName},
                    {"replacesId", qint64(replacesId)},
                    {"id", qint64(id)},
                    {"appIcon", appIcon},
                    {"summary", summary},
                    {"body", body},
                    {"actions", actions.join(QLatin1Char(','))},
                    {"hints", QJsonObject::fromVariantMap(hints)},
                    {"expireTimeout", expireTimeout}});
        return id;
    }

    void CloseNotification(uint) { refuseIfFailing(); }

private:
    // sendErrorReply() also marks the reply as delayed, so QtDBus discards whatever the slot
    // returns afterwards. Works only while a D-Bus call is being handled.
    bool refuseIfFailing()
    {
        if (m_failing)
            sendErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"), QStringLiteral("refused for the test"));
        return m_failing;
    }

    bool m_failing;
    uint m_lastId = 0;
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    NotificationServer server(app.arguments().contains(QStringLiteral("--fail")));
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object goes first, so a client that sees the name appear can already reach it.
    if (!bus.registerObject(NotificationNames::path, &server, QDBusConnection::ExportAllSlots) ||
        !bus.registerService(NotificationNames::service)) {
        std::fputs("dyx-notification-peer: cannot own org.freedesktop.Notifications\n", stderr);
        return 2;
    }
    // Commands are ignored; reading stdin serves only to notice its end and quit.
    PeerChannel::readCommands(&app, [](const QJsonObject &) {});
    printEvent({{"event", "ready"}});
    return app.exec();
}

#include "NotificationPeer.moc"
