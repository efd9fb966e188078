#pragma once

#include <QByteArray>
#include <QDBusObjectPath>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// A blocking client of the desktop's Secret Service (org.freedesktop.secrets) on the session bus, for
// the few items a program keeps. Secrets travel in an encrypted session. Locked items and collections
// are unlocked through the service's own prompt. Without a service every call fails at once.
namespace SecretService {

using Attributes = QMap<QString, QString>;

// The items whose attributes include all of these, unlocked first when they are locked.
QList<QDBusObjectPath> findItems(const Attributes &attributes);
std::optional<QByteArray> secret(const QDBusObjectPath &item);
// Into the default collection (made when there is none), replacing its item with the same attributes.
bool storeItem(const QString &label, const Attributes &attributes, const QByteArray &secret,
               const QString &contentType);
bool deleteItem(const QDBusObjectPath &item);

} // namespace SecretService
