/*
 * Stores, reads and deletes a text as a Secret Service item, converting between QString and UTF-8
 * bytes. All three functions build their lookup with attributesOf(), so an item that save() writes
 * is the one read() and deleteItem() look for.
 */
#include "service/Keychain.h"

#include "platform/SecretService.h"

#include <QStringDecoder>

namespace {

// Items are matched by these two attributes alone, so an item placed with secret-tool is found and
// replaced too.
SecretService::Attributes attributesOf(const QString &service, const QString &account)
{
    return {{QStringLiteral("service"), service}, {QStringLiteral("account"), account}};
}

} // namespace

std::optional<QString> Keychain::read(const QString &service, const QString &account)
{
    const QList<QDBusObjectPath> items = SecretService::findItems(attributesOf(service, account));
    if (items.isEmpty())
        return std::nullopt;
    // Only the first match is read, whereas deleteItem() goes through all of them.
    const std::optional<QByteArray> bytes = SecretService::secret(items.first());
    if (!bytes)
        return std::nullopt;
    // Stateless makes a sequence cut off at the end count as an error, instead of being held back
    // for a following chunk.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(*bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

void Keychain::save(const QString &text, const QString &service, const QString &account)
{
    SecretService::storeItem(QStringLiteral("蓝杉杉考勤登录令牌"), attributesOf(service, account), text.toUtf8(),
                             QStringLiteral("text/plain"));
}

void Keychain::deleteItem(const QString &service, const QString &account)
{
    for (const QDBusObjectPath &item : SecretService::findItems(attributesOf(service, account)))
        SecretService::deleteItem(item);
}
