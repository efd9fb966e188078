#pragma once

#include <QString>

// Where the desktop portal (xdg-desktop-portal) answers on the session bus, and the parts of it we use.
namespace DesktopPortal {

inline const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
inline const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
inline const QString proxyResolverInterface = QStringLiteral("org.freedesktop.portal.ProxyResolver");
// The group of settings that holds the desktop's colour scheme.
inline const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");

} // namespace DesktopPortal
