#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QDBusObjectPath>
#include <QList>
#include <QMap>
#include <QString>

#include <chrono>
#include <functional>
#include <variant>

class QObject;

// An asynchronous client of the desktop's Secret Service (org.freedesktop.secrets) on the session bus,
// for the few items a program keeps. Secrets travel in an encrypted session. Every call has a time
// limit; the service's own prompts (unlock or confirmation dialogs) are awaited without blocking and
// dismissed when the user leaves them open too long.
namespace SecretService {

using Attributes = QMap<QString, QString>;

// Why the service did not do what was asked.
enum class Failure {
    NoService, // nothing serves org.freedesktop.secrets, or it went away
    Locked,    // the items stay locked: the unlock was left open too long, or not to be asked
    Declined,  // the user dismissed the service's dialog (an unlock, or a program's access to an item)
    TimedOut,  // no answer in time
    Refused,   // the service answered with an error, or with something that is not a valid answer
};

// A value, or why there is none.
template <typename T>
class Answer
{
public:
    Answer(T value) : m_outcome(std::move(value)) {}
    Answer(Failure failure) : m_outcome(failure) {}

    bool ok() const { return std::holds_alternative<T>(m_outcome); }
    const T &value() const { return std::get<T>(m_outcome); }
    T &value() { return std::get<T>(m_outcome); }
    Failure failure() const { return std::get<Failure>(m_outcome); }

private:
    std::variant<T, Failure> m_outcome;
};

struct Done
{
};

// AccessOnly: a prompt only where a collection is open but its service still holds the item back until
// the user lets this program read it (a password manager that confirms each program's access); never
// one that unlocks a collection.
enum class Prompting { Allowed, AccessOnly, Never };

struct Limits
{
    std::chrono::milliseconds call{5000};     // a call that shows nothing to the user
    std::chrono::milliseconds prompt{120000}; // a dialog of the service, before it is dismissed
};
Limits limits();
void setLimits(const Limits &limits);

// Calls `appeared` whenever a Secret Service takes its name on the session bus, while `context` lives.
void watchForService(QObject *context, std::function<void()> appeared);

// The items whose attributes include all of these, in every collection. Locked ones are unlocked
// first, through the service's prompt when that is allowed; they fail as Locked only when no item is
// left to use, or at once when every collection is locked and no unlock is allowed.
QCoro::Task<Answer<QList<QDBusObjectPath>>> findItems(Attributes attributes, Prompting prompting);
// Whether the default collection, where items are stored, is locked (false when there is none). Some
// services leave the items of a locked collection out of a search altogether, so that a search that
// found nothing says nothing while it is locked.
QCoro::Task<Answer<bool>> defaultCollectionLocked();
// The default collection (made when there is none), unlocked through the service's prompt; fails as
// Locked when it stays locked.
QCoro::Task<Answer<QDBusObjectPath>> unlockDefaultCollection();
QCoro::Task<Answer<QByteArray>> secret(QDBusObjectPath item);
// When the item was last changed, in seconds since 1970.
QCoro::Task<Answer<quint64>> modified(QDBusObjectPath item);
// Into the default collection (made when there is none), replacing its item with the same attributes.
QCoro::Task<Answer<QDBusObjectPath>> storeItem(QString label, Attributes attributes, QByteArray secret,
                                               QString contentType);
QCoro::Task<Answer<Done>> deleteItem(QDBusObjectPath item);

} // namespace SecretService
