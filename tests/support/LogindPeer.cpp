// dyx-logind-peer: logind's sleep announcements on the system bus, for the tests (which point the system
// bus at a private one of their own). Owns org.freedesktop.login1, prints {"event":"ready"}; the command
// {"sleep":true|false} sends PrepareForSleep with that value from /org/freedesktop/login1 and prints
// {"event":"sent"}. It quits when stdin closes.

#include "PeerChannel.h"
#include "platform/session/LoginNames.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QJsonObject>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.registerService(LoginNames::service)) {
        std::fputs("dyx-logind-peer: cannot own org.freedesktop.login1\n", stderr);
        return 2;
    }
    PeerChannel::readCommands(&app, [&](const QJsonObject &command) {
        QDBusMessage signal =
            QDBusMessage::createSignal(LoginNames::path, LoginNames::managerInterface, LoginNames::prepareForSleep);
        signal.setArguments({command.value("sleep").toBool()});
        bus.send(signal);
        PeerChannel::printEvent({{"event", "sent"}});
    });
    PeerChannel::printEvent({{"event", "ready"}});
    return app.exec();
}
