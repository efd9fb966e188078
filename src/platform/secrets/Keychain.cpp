#include "platform/secrets/Keychain.h"

#include <QCoroSignal>
#include <QObject>
#include <QStringDecoder>
#include <QTimer>

using SecretService::Answer;
using SecretService::Failure;
using SecretService::Prompting;

namespace {

// Items are matched by these two attributes alone, so an item placed with secret-tool is found and
// replaced too.
SecretService::Attributes attributesOf(const QString &service, const QString &account)
{
    return {{QStringLiteral("service"), service}, {QStringLiteral("account"), account}};
}

// Hands out turns in the order they were asked for; the next one starts from the event loop.
class Turns : public QObject
{
    Q_OBJECT

public:
    QCoro::Task<> wait()
    {
        const quint64 ticket = m_issued++;
        while (ticket != m_serving)
            co_await qCoro(this, &Turns::advanced);
    }

    void done()
    {
        ++m_serving;
        QTimer::singleShot(0, this, &Turns::advanced);
    }

signals:
    void advanced();

private:
    quint64 m_issued = 0;
    quint64 m_serving = 0;
};

Turns &turns()
{
    static Turns instance;
    return instance;
}

// One keychain operation's turn, ended whichever way the operation returns.
class Turn
{
public:
    Turn() = default;
    Turn(const Turn &) = delete;
    ~Turn() { turns().done(); }
};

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
QCoro::Task<Answer<QDBusObjectPath>> newest(QList<QDBusObjectPath> items)
{
    QDBusObjectPath chosen = items.first();
    if (items.size() == 1)
        co_return chosen;
    quint64 chosenModified = 0;
    for (const QDBusObjectPath &item : items) {
        const Answer<quint64> modified = co_await SecretService::modified(item);
        if (!modified.ok())
            co_return modified.failure();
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
QCoro::Task<Answer<QList<QDBusObjectPath>>> itemsOf(SecretService::Attributes attributes, Prompting prompting,
                                                    Prompting hidden)
{
    const Answer<QList<QDBusObjectPath>> items = co_await SecretService::findItems(attributes, prompting);
    if (!items.ok() || !items.value().isEmpty())
        co_return items;
    const Answer<bool> locked = co_await SecretService::defaultCollectionLocked();
    // A service that cannot tell is taken at its search's word.
    if (!locked.ok() && locked.failure() != Failure::Refused)
        co_return locked.failure();
    if (!locked.ok())
        co_return items;
    if (locked.value()) {
        if (hidden == Prompting::Never)
            co_return Failure::Locked;
        const Answer<QDBusObjectPath> opened = co_await SecretService::unlockDefaultCollection();
        if (!opened.ok())
            co_return opened.failure();
    }
    co_return co_await SecretService::findItems(attributes, prompting);
}

} // namespace

QCoro::Task<Keychain::Reading> Keychain::read(QString service, QString account, Prompting prompting)
{
    co_await turns().wait();
    const Turn turn;
    // Never a prompt for what a locked collection may hide: its own settings decide whether a search
    // asks for the unlock, and the store asks again at its next tick.
    const Answer<QList<QDBusObjectPath>> items =
        co_await itemsOf(attributesOf(service, account), prompting, Prompting::Never);
    if (!items.ok())
        co_return unavailable(items.failure());
    if (items.value().isEmpty())
        co_return Reading{};
    const Answer<QDBusObjectPath> item = co_await newest(items.value());
    if (!item.ok())
        co_return unavailable(item.failure());
    const Answer<QByteArray> bytes = co_await SecretService::secret(item.value());
    if (!bytes.ok())
        co_return unavailable(bytes.failure());
    const std::optional<QString> text = decodedText(bytes.value());
    if (!text)
        co_return Reading{};
    co_return Reading{Reading::Outcome::Found, *text};
}

QCoro::Task<Keychain::Change> Keychain::save(QString text, QString service, QString account)
{
    co_await turns().wait();
    const Turn turn;
    const SecretService::Attributes attributes = attributesOf(service, account);
    const Answer<QDBusObjectPath> stored = co_await SecretService::storeItem(
        QStringLiteral("蓝杉杉考勤登录令牌"), attributes, text.toUtf8(), QStringLiteral("text/plain"));
    if (!stored.ok())
        co_return Change{stored.failure()};
    // Copies in other collections would outlive this save and could be read in its place.
    const Answer<QList<QDBusObjectPath>> items = co_await SecretService::findItems(attributes, Prompting::Allowed);
    if (!items.ok())
        co_return Change{};
    for (const QDBusObjectPath &item : items.value()) {
        if (item != stored.value())
            co_await SecretService::deleteItem(item);
    }
    co_return Change{};
}

QCoro::Task<Keychain::Change> Keychain::deleteItem(QString service, QString account, std::optional<QString> onlyHolding)
{
    co_await turns().wait();
    const Turn turn;
    // A delete unlocks what a locked collection may hide: an item left there would sign in again.
    const Answer<QList<QDBusObjectPath>> items =
        co_await itemsOf(attributesOf(service, account), Prompting::Allowed, Prompting::Allowed);
    if (!items.ok())
        co_return Change{items.failure()};
    for (const QDBusObjectPath &item : items.value()) {
        if (onlyHolding) {
            const Answer<QByteArray> bytes = co_await SecretService::secret(item);
            if (!bytes.ok())
                co_return Change{bytes.failure()};
            if (decodedText(bytes.value()) != onlyHolding)
                continue;
        }
        const Answer<SecretService::Done> deleted = co_await SecretService::deleteItem(item);
        if (!deleted.ok())
            co_return Change{deleted.failure()};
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

#include "Keychain.moc"
