#pragma once

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QMap>
#include <QMetaType>
#include <QString>

// The names of the Secret Service API on the session bus, and the structures it sends.
namespace SecretNames {

inline const QString service = QStringLiteral("org.freedesktop.secrets");
inline const QString path = QStringLiteral("/org/freedesktop/secrets");
inline const QString serviceInterface = QStringLiteral("org.freedesktop.Secret.Service");
inline const QString collectionInterface = QStringLiteral("org.freedesktop.Secret.Collection");
inline const QString itemInterface = QStringLiteral("org.freedesktop.Secret.Item");
inline const QString promptInterface = QStringLiteral("org.freedesktop.Secret.Prompt");
inline const QString sessionInterface = QStringLiteral("org.freedesktop.Secret.Session");
inline const QString errorPrefix = QStringLiteral("org.freedesktop.Secret.Error.");
inline const QString lockedError = errorPrefix + QStringLiteral("IsLocked");
// The path that stands for no object: no prompt needed, no collection there.
inline const QString noObject = QStringLiteral("/");

} // namespace SecretNames

// An item's attributes (a{ss}), by which it is found.
using SecretAttributes = QMap<QString, QString>;

// The (oayays) structure a secret travels in.
struct WireSecret
{
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

Q_DECLARE_METATYPE(WireSecret)

QDBusArgument &operator<<(QDBusArgument &argument, const WireSecret &secret);
const QDBusArgument &operator>>(const QDBusArgument &argument, WireSecret &secret);

// Makes the structures above known to Qt's D-Bus, before the first call that carries them.
void registerSecretTypes();
