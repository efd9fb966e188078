#pragma once

#include <QString>

// Where logind's manager announces the system's sleep on the system bus.
namespace LoginNames {

inline const QString service = QStringLiteral("org.freedesktop.login1");
inline const QString path = QStringLiteral("/org/freedesktop/login1");
inline const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
inline const QString prepareForSleep = QStringLiteral("PrepareForSleep");

} // namespace LoginNames
