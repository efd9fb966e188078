#pragma once

#include "platform/Result.h"
#include "platform/secrets/SecretCalls.h"
#include "platform/secrets/SecretTypes.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDBusObjectPath>
#include <QList>
#include <QString>

#include <functional>

class QObject;

// An asynchronous client of the desktop's Secret Service (org.freedesktop.secrets) on the session bus,
// for the few items a program keeps. Secrets travel in an encrypted session. Every call has a time
// limit; the service's own prompts (unlock or confirmation dialogs) are awaited without blocking and
// dismissed when the user leaves them open too long.
namespace SecretService {

using Attributes = SecretAttributes;

struct Done
{
};

// AccessOnly: a prompt only where a collection is open but its service still holds the item back until
// the user lets this program read it (a password manager that confirms each program's access); never
// one that unlocks a collection.
enum class Prompting { Allowed, AccessOnly, Never };

// Calls `appeared` whenever a Secret Service takes its name on the session bus, while `context` lives.
void watchForService(QObject *context, std::function<void()> appeared);

// The client, with its time limits. Its calls must end before it goes.
class Client
{
public:
    explicit Client(Limits limits = {});

    // The items whose attributes include all of these, in every collection. Locked ones are unlocked
    // first, through the service's prompt when that is allowed; they fail as Locked only when no item
    // is left to use, or at once when every collection is locked and no unlock is allowed.
    QCoro::Task<Result<QList<QDBusObjectPath>, Failure>> findItems(Attributes attributes, Prompting prompting) const;
    // Whether the default collection, where items are stored, is locked (false when there is none).
    // Some services leave the items of a locked collection out of a search altogether, so that a search
    // that found nothing says nothing while it is locked.
    QCoro::Task<Result<bool, Failure>> defaultCollectionLocked() const;
    // The default collection (made when there is none), unlocked through the service's prompt; fails as
    // Locked when it stays locked.
    QCoro::Task<Result<QDBusObjectPath, Failure>> unlockDefaultCollection() const;
    QCoro::Task<Result<QByteArray, Failure>> secret(QDBusObjectPath item) const;
    // When the item was last changed, in seconds since 1970.
    QCoro::Task<Result<quint64, Failure>> modified(QDBusObjectPath item) const;
    // Into the default collection (made when there is none), replacing its item with the same attributes.
    QCoro::Task<Result<QDBusObjectPath, Failure>> storeItem(QString label, Attributes attributes, QByteArray secret,
                                                            QString contentType) const;
    QCoro::Task<Result<Done, Failure>> deleteItem(QDBusObjectPath item) const;

private:
    SecretCalls m_calls;
};

} // namespace SecretService
