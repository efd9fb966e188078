#pragma once

#include <QCoroTask>
#include <QDBusConnection>
#include <QJsonObject>

#include <optional>

// The state that the running tray program publishes on the session bus, read by the status line.
namespace RunningStatus {

// The running program's status line, as a JSON object; absent when none runs or it does not answer
// in time. Starts no program and makes no service request.
QCoro::Task<std::optional<QJsonObject>> fetch(QDBusConnection bus);

// Reads the published text; absent unless it is an object with a text member.
std::optional<QJsonObject> parse(const QString &published);

// The status line while no tray program runs.
QJsonObject notRunning();

// One line for a bar: the compact object, or only its title.
QByteArray line(const QJsonObject &status, bool json);

} // namespace RunningStatus
