/*
 * Teaches Qt's D-Bus to write and read the secret structure and the attribute map.
 */
#include "platform/secrets/SecretTypes.h"

#include <QDBusMetaType>

QDBusArgument &operator<<(QDBusArgument &argument, const WireSecret &secret)
{
    argument.beginStructure();
    // The field order is the wire format (oayays), so this line and its counterpart in the reading
    // operator must change together.
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, WireSecret &secret)
{
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

void registerSecretTypes()
{
    qDBusRegisterMetaType<WireSecret>();
    qDBusRegisterMetaType<SecretAttributes>();
}
