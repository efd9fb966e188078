#pragma once

#include "platform/Result.h"
#include "platform/secrets/SecretCalls.h"

#include <QCoroTask>
#include <QDBusObjectPath>
#include <QList>

// What the service holds its items in, and what is locked there.
namespace SecretService {

// Unlocks the objects, through the service's prompt when it shows one; the result is those unlocked.
QCoro::Task<Result<QList<QDBusObjectPath>, Failure>> unlock(const SecretCalls &calls, QList<QDBusObjectPath> objects);
// The collection behind the "default" alias; no object when there is none.
QCoro::Task<Result<QDBusObjectPath, Failure>> defaultAlias(const SecretCalls &calls);
// The default collection, made (through the service's prompt) when there is none.
QCoro::Task<Result<QDBusObjectPath, Failure>> defaultCollection(const SecretCalls &calls);
// Whether the collection is locked.
QCoro::Task<Result<bool, Failure>> collectionLocked(const SecretCalls &calls, QDBusObjectPath collection);
// The items whose collection is open: a service that lists them as locked only holds them back until
// the user lets this program read them. An item's object lives under its collection's.
QCoro::Task<QList<QDBusObjectPath>> inOpenCollections(const SecretCalls &calls, QList<QDBusObjectPath> items);
// Whether the service has collections and every one of them is locked.
QCoro::Task<Result<bool, Failure>> everyCollectionLocked(const SecretCalls &calls);

} // namespace SecretService
