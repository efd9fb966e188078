#include "platform/secrets/Keychain.h"

#include "platform/secrets/Turns.h"

#include <QStringDecoder>

using SecretService::Failure;
using SecretService::Prompting;

// The service's client and the queue of operations, shared by the copies of a keychain.
struct Keychain::Line
{
    explicit Line(SecretService::Limits limits) : secrets(limits) {}

    SecretService::Client secrets;
    Turns turns;
};

namespace {

// Items are matched by these two attributes alone, so an item placed with secret-tool is found and
// replaced too.
SecretService::Attributes attributesOf(const QString &service, const QString &account)
{
    return {{QStringLiteral("service"), service}, {QStringLiteral("account"), account}};
}

std::optional<QString> decodedText(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

Keychain::Reading unavailable(Keychain::Failure failure)
{
    return {Keychain::Reading::Outcome::Unavailable, QString(), failure};
}

// Of several items of the pair (another program's, or left in a second collection), the one changed
// last is the one in use.
QCoro::Task<Result<QDBusObjectPath, Failure>> newest(const SecretService::Client &secrets, QList<QDBusObjectPath> items)
{
    QDBusObjectPath chosen = items.first();
    if (items.size() == 1)
        co_return chosen;
    quint64 chosenModified = 0;
    for (const QDBusObjectPath &item : items) {
        const Result<quint64, Failure> modified = co_await secrets.modified(item);
        if (!modified.ok())
            co_return modified.error();
        if (modified.value() > chosenModified) {
            chosen = item;
            chosenModified = modified.value();
        }
    }
    co_return chosen;
}

// Some services (a password manager's locked database) leave the items of a locked collection out of a
// search altogether: finding nothing says nothing while the collection that a save goes to is locked.
// Its items then count as locked, or, where `hidden` allows the prompt, are looked for again after it
// is unlocked. Found open, it may have been unlocked since the search: the search is made again, so
// that a user unlocking it just then is not taken for one with nothing stored.
QCoro::Task<Result<QList<QDBusObjectPath>, Failure>> itemsOf(const SecretService::Client &secrets,
                                                             SecretService::Attributes attributes, Prompting prompting,
                                                             Prompting hidden)
{
    const Result<QList<QDBusObjectPath>, Failure> items = co_await secrets.findItems(attributes, prompting);
    if (!items.ok() || !items.value().isEmpty())
        co_return items;
    const Result<bool, Failure> locked = co_await secrets.defaultCollectionLocked();
    // A service that cannot tell is taken at its search's word.
    if (!locked.ok() && locked.error() != Failure::Refused)
        co_return locked.error();
    if (!locked.ok())
        co_return items;
    if (locked.value()) {
        if (hidden == Prompting::Never)
            co_return Failure::Locked;
        const Result<QDBusObjectPath, Failure> opened = co_await secrets.unlockDefaultCollection();
        if (!opened.ok())
            co_return opened.error();
    }
    co_return co_await secrets.findItems(attributes, prompting);
}

} // namespace

Keychain::Keychain(SecretService::Limits limits) : m_line(std::make_shared<Line>(limits)) {}

// Each operation holds the line from its first statement on, which runs before the call returns.
QCoro::Task<Keychain::Reading> Keychain::read(QString service, QString account, Prompting prompting) const
{
    const std::shared_ptr<Line> line = m_line;
    co_await line->turns.wait();
    const Turn turn(line->turns);
    const SecretService::Client &secrets = line->secrets;
    // Never a prompt for what a locked collection may hide: its own settings decide whether a search
    // asks for the unlock, and the store asks again at its next tick.
    const Result<QList<QDBusObjectPath>, Failure> items =
        co_await itemsOf(secrets, attributesOf(service, account), prompting, Prompting::Never);
    if (!items.ok())
        co_return unavailable(items.error());
    if (items.value().isEmpty())
        co_return Reading{};
    const Result<QDBusObjectPath, Failure> item = co_await newest(secrets, items.value());
    if (!item.ok())
        co_return unavailable(item.error());
    const Result<QByteArray, Failure> bytes = co_await secrets.secret(item.value());
    if (!bytes.ok())
        co_return unavailable(bytes.error());
    const std::optional<QString> text = decodedText(bytes.value());
    if (!text)
        co_return Reading{};
    co_return Reading{Reading::Outcome::Found, *text};
}

QCoro::Task<Keychain::Change> Keychain::save(QString text, QString service, QString account) const
{
    const std::shared_ptr<Line> line = m_line;
    co_await line->turns.wait();
    const Turn turn(line->turns);
    const SecretService::Client &secrets = line->secrets;
    const SecretService::Attributes attributes = attributesOf(service, account);
    const Result<QDBusObjectPath, Failure> stored = co_await secrets.storeItem(
        QStringLiteral("蓝杉杉考勤登录令牌"), attributes, text.toUtf8(), QStringLiteral("text/plain"));
    if (!stored.ok())
        co_return Change{stored.error()};
    // Copies in other collections would outlive this save and could be read in its place.
    const Result<QList<QDBusObjectPath>, Failure> items = co_await secrets.findItems(attributes, Prompting::Allowed);
    if (!items.ok())
        co_return Change{};
    for (const QDBusObjectPath &item : items.value()) {
        if (item != stored.value())
            co_await secrets.deleteItem(item);
    }
    co_return Change{};
}

QCoro::Task<Keychain::Change> Keychain::deleteItem(QString service, QString account,
                                                   std::optional<QString> onlyHolding) const
{
    const std::shared_ptr<Line> line = m_line;
    co_await line->turns.wait();
    const Turn turn(line->turns);
    const SecretService::Client &secrets = line->secrets;
    // A delete unlocks what a locked collection may hide: an item left there would sign in again.
    const Result<QList<QDBusObjectPath>, Failure> items =
        co_await itemsOf(secrets, attributesOf(service, account), Prompting::Allowed, Prompting::Allowed);
    if (!items.ok())
        co_return Change{items.error()};
    for (const QDBusObjectPath &item : items.value()) {
        if (onlyHolding) {
            const Result<QByteArray, Failure> bytes = co_await secrets.secret(item);
            if (!bytes.ok())
                co_return Change{bytes.error()};
            if (decodedText(bytes.value()) != onlyHolding)
                continue;
        }
        const Result<SecretService::Done, Failure> deleted = co_await secrets.deleteItem(item);
        if (!deleted.ok())
            co_return Change{deleted.error()};
    }
    co_return Change{};
}

QString Keychain::describe(Failure failure)
{
    switch (failure) {
    case Failure::NoService:
        return QStringLiteral("没有可用的钥匙串服务");
    case Failure::Locked:
        return QStringLiteral("钥匙串未解锁");
    case Failure::TimedOut:
        return QStringLiteral("钥匙串没有响应");
    case Failure::Declined:
        return QStringLiteral("已在钥匙串的窗口中取消");
    case Failure::Refused:
        break;
    }
    return QStringLiteral("钥匙串拒绝了请求");
}
