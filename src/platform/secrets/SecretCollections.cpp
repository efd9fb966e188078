/*
 * Unlocks objects, finds or creates the default collection, and asks which collections are locked.
 * Unlocking and creating may need the user: the service then answers with the path of a prompt,
 * which is run, and the result is taken from the prompt's answer instead of the reply. Failures
 * are handed to the caller, except when items are filtered by open collection. Each coroutine
 * keeps only a reference to the calls object, which must outlive it.
 */
#include "platform/secrets/SecretCollections.h"

#include "platform/secrets/SecretPrompt.h"
#include "platform/secrets/SecretTypes.h"

#include <QDBusArgument>
#include <QDBusVariant>
#include <QVariantMap>

namespace SecretService {

// Returns the paths the service reports as unlocked. They are not compared with the ones asked
// for, so a shorter or empty list is no failure here.
QCoro::Task<Result<QList<QDBusObjectPath>, Failure>> unlock(const SecretCalls &calls, QList<QDBusObjectPath> objects)
{
    const Result<QDBusMessage, Failure> reply = co_await calls.send(
        methodCall(SecretNames::path, SecretNames::serviceInterface, QStringLiteral("Unlock"), objects),
        QStringLiteral("aoo"));
    if (!reply.ok())
        co_return reply.error();
    const auto prompt = argument<QDBusObjectPath>(reply.value(), 1);
    if (isNoObject(prompt))
        co_return argument<QList<QDBusObjectPath>>(reply.value(), 0);
    const Result<QDBusVariant, Failure> prompted = co_await runPrompt(calls, prompt, Failure::Locked);
    if (!prompted.ok())
        co_return prompted.error();
    co_return qdbus_cast<QList<QDBusObjectPath>>(prompted.value().variant());
}

// Where no collection has the alias, the service answers with its path for no object. That counts
// as success here, so callers must test for it.
QCoro::Task<Result<QDBusObjectPath, Failure>> defaultAlias(const SecretCalls &calls)
{
    const Result<QDBusMessage, Failure> alias =
        co_await calls.send(methodCall(SecretNames::path, SecretNames::serviceInterface, QStringLiteral("ReadAlias"),
                                       QStringLiteral("default")),
                            QStringLiteral("o"));
    if (!alias.ok())
        co_return alias.error();
    co_return argument<QDBusObjectPath>(alias.value(), 0);
}

QCoro::Task<Result<QDBusObjectPath, Failure>> defaultCollection(const SecretCalls &calls)
{
    const Result<QDBusObjectPath, Failure> alias = co_await defaultAlias(calls);
    // Only a clear answer that there is no default leads to creating one; a failed lookup is
    // returned as it is.
    if (!alias.ok() || !isNoObject(alias.value()))
        co_return alias;
    const QVariantMap properties{
        {SecretNames::collectionInterface + QStringLiteral(".Label"), QStringLiteral("默认密钥环")}};
    const Result<QDBusMessage, Failure> made =
        co_await calls.send(methodCall(SecretNames::path, SecretNames::serviceInterface,
                                       QStringLiteral("CreateCollection"), properties, QStringLiteral("default")),
                            QStringLiteral("oo"));
    if (!made.ok())
        co_return made.error();
    // The reply holds the collection first and the prompt second. With a prompt, the collection
    // exists only once the user has agreed, so its path comes from the prompt.
    if (const auto prompt = argument<QDBusObjectPath>(made.value(), 1); !isNoObject(prompt)) {
        const Result<QDBusVariant, Failure> prompted = co_await runPrompt(calls, prompt, Failure::Refused);
        if (!prompted.ok())
            co_return prompted.error();
        const auto collection = qdbus_cast<QDBusObjectPath>(prompted.value().variant());
        // The cast gives an empty path when the prompt's result is not an object path.
        if (collection.path().isEmpty() || isNoObject(collection))
            co_return Failure::Refused;
        co_return collection;
    }
    co_return argument<QDBusObjectPath>(made.value(), 0);
}

QCoro::Task<Result<bool, Failure>> collectionLocked(const SecretCalls &calls, QDBusObjectPath collection)
{
    const Result<QVariant, Failure> locked =
        co_await calls.property(collection, SecretNames::collectionInterface, QStringLiteral("Locked"));
    if (!locked.ok())
        co_return locked.error();
    // Checked because toBool would also convert other types, such as a number or a string, and
    // pass off a malformed answer as a lock state.
    if (locked.value().metaType() != QMetaType::fromType<bool>())
        co_return Failure::Refused;
    co_return locked.value().toBool();
}

QCoro::Task<QList<QDBusObjectPath>> inOpenCollections(const SecretCalls &calls, QList<QDBusObjectPath> items)
{
    QList<QDBusObjectPath> open;
    for (const QDBusObjectPath &item : items) {
        // An item's path is its collection's path plus one more part, so dropping the last part of
        // "/org/freedesktop/secrets/collection/login/7" leaves
        // "/org/freedesktop/secrets/collection/login".
        const QString collection = item.path().section(u'/', 0, -2);
        const Result<bool, Failure> locked = co_await collectionLocked(calls, QDBusObjectPath(collection));
        // An item whose collection cannot tell its state is left out, just like one in a locked
        // collection.
        if (locked.ok() && !locked.value())
            open.append(item);
    }
    co_return open;
}

QCoro::Task<Result<bool, Failure>> everyCollectionLocked(const SecretCalls &calls)
{
    const Result<QVariant, Failure> collections = co_await calls.property(
        QDBusObjectPath(SecretNames::path), SecretNames::serviceInterface, QStringLiteral("Collections"));
    if (!collections.ok())
        co_return collections.error();
    // QtDBus hands over a list of object paths in a variant as a QDBusArgument that is not yet
    // unpacked, so its signature is tested before the cast.
    if (collections.value().metaType() != QMetaType::fromType<QDBusArgument>() ||
        collections.value().value<QDBusArgument>().currentSignature() != QLatin1String("ao"))
        co_return Failure::Refused;
    const auto paths = qdbus_cast<QList<QDBusObjectPath>>(collections.value());
    for (const QDBusObjectPath &collection : paths) {
        const Result<bool, Failure> locked = co_await collectionLocked(calls, collection);
        // The first open collection or failure settles the answer: with locked, open, locked, the
        // third is not asked and the result is false.
        if (!locked.ok() || !locked.value())
            co_return locked;
    }
    // With no collections at all the loop finds nothing open, yet nothing is locked either, so the
    // answer is false.
    co_return !paths.isEmpty();
}

} // namespace SecretService
