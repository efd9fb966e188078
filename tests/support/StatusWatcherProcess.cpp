/*
 * Turns a test's calls into JSON commands for the watcher peer and picks the matching events out
 * of what it prints. Each command method sends one line and then waits for the event that marks it
 * done. Events of other names met while waiting are dropped for good, so a signal event must be
 * awaited before any command that would read past it.
 */
#include "StatusWatcherProcess.h"

#include <QJsonDocument>
#include <QTest>

bool StatusWatcherProcess::start()
{
    return m_process.start(QStringLiteral(DYX_STATUS_WATCHER_PEER_PATH), {}).value("event").toString() == "ready";
}

QJsonObject StatusWatcherProcess::waitForEvent(const QString &name)
{
    QJsonObject found;
    const bool arrived = QTest::qWaitFor(
        [&] {
            // Reads everything that is there without blocking, then lets qWaitFor run the event
            // loop, which the peer's calls into this process depend on.
            for (QJsonObject event = m_process.nextEvent(0); !event.isEmpty(); event = m_process.nextEvent(0)) {
                if (event.value("event").toString() == name) {
                    found = event;
                    return true;
                }
            }
            return false;
        },
        5000);
    return arrived ? found : QJsonObject();
}

void StatusWatcherProcess::send(const QJsonObject &command)
{
    m_process.write(QJsonDocument(command).toJson(QJsonDocument::Compact));
}

QJsonObject StatusWatcherProcess::property(const QString &name)
{
    send({{"get", name}});
    return waitForEvent("property");
}

QJsonArray StatusWatcherProcess::menu()
{
    send({{"menu", "layout"}});
    return waitForEvent("menu").value("entries").toArray();
}

QJsonObject StatusWatcherProcess::menuUpdate()
{
    const QJsonObject update = waitForEvent("menuUpdate");
    // A wrong signature gives the same empty result as a timeout; only the warning tells them
    // apart.
    if (const QString signature = update.value("signature").toString();
        !update.isEmpty() && signature != "a(ia{sv})a(ias)") {
        qWarning("the menu's entries changed in place with the signature \"%s\"", qPrintable(signature));
        return {};
    }
    return update.value("entries").toObject();
}

void StatusWatcherProcess::click(int menuEntryId)
{
    send({{"click", menuEntryId}});
    waitForEvent("clicked");
}

void StatusWatcherProcess::dropItem()
{
    send({{"drop", true}});
    waitForEvent("dropped");
}

void StatusWatcherProcess::activate(int x, int y, const QString &method, const QString &token)
{
    send({{"activate", QJsonArray{x, y}}, {"method", method}, {"token", token}});
    waitForEvent("activated");
}
