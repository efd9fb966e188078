#pragma once

#include <QString>

// Where the desktop's notification server (org.freedesktop.Notifications) answers on the session bus.
namespace NotificationNames {

inline const QString service = QStringLiteral("org.freedesktop.Notifications");
inline const QString path = QStringLiteral("/org/freedesktop/Notifications");
inline const QString interface = QStringLiteral("org.freedesktop.Notifications");

} // namespace NotificationNames
