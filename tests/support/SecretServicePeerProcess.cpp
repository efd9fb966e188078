/*
 * Drives a peer process from a test by exchanging JSON objects with it. A command is written as
 * compact JSON, and the call then waits for the answering event by name. Events read on the way to
 * another name stay in m_unread in order of arrival, so a later wait or count still finds them.
 * The process has to be started before any command is sent.
 */
#include "SecretServicePeerProcess.h"

#include "platform/secrets/Keychain.h"

#include <QJsonDocument>
#include <QTest>

bool SecretServicePeerProcess::start(const QStringList &quirks, const QString &token)
{
    QStringList arguments;
    if (!token.isEmpty())
        arguments << QStringLiteral("--seed=") + token;
    for (const QString &quirk : quirks)
        arguments << QStringLiteral("--quirk=") + quirk;
    return m_process.start(QStringLiteral(DYX_SECRET_SERVICE_PEER_PATH), arguments).value("event").toString() ==
           "ready";
}

QJsonObject SecretServicePeerProcess::waitForEvent(const QString &name, int timeoutMs)
{
    QJsonObject found;
    [[maybe_unused]] const bool arrived = QTest::qWaitFor(
        [&] {
            // Reads everything already available without blocking; an empty object means nothing
            // is left.
            for (QJsonObject event = m_process.nextEvent(0); !event.isEmpty(); event = m_process.nextEvent(0))
                m_unread.append(event);
            for (qsizetype i = 0; i < m_unread.size(); ++i) {
                if (m_unread[i].value("event").toString() == name) {
                    // Taking the oldest match out of the queue lets the next wait for the same
                    // name find the following event.
                    found = m_unread.takeAt(i);
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

int SecretServicePeerProcess::count(const QString &name)
{
    int seen = 0;
    // With a timeout of 0 each wait removes one queued match, so three "x" events give 3 and an
    // immediate second call gives 0.
    while (!waitForEvent(name, 0).isEmpty())
        ++seen;
    return seen;
}

QJsonObject SecretServicePeerProcess::command(const QJsonObject &command, const QString &answer)
{
    m_process.write(QJsonDocument(command).toJson(QJsonDocument::Compact));
    return waitForEvent(answer);
}

void SecretServicePeerProcess::setQuirks(const QStringList &quirks)
{
    command({{"quirks", QJsonArray::fromStringList(quirks)}}, "quirks");
}

void SecretServicePeerProcess::seed(const QString &collection, const QString &secret, qint64 modified)
{
    QJsonObject seed{
        {"collection", collection},
        {"attributes", QJsonObject{{"service", Keychain::tokenService}, {"account", Keychain::tokenAccount}}},
        {"secret", secret}};
    // A time of 0 means none given, and the field is then left out of the command.
    if (modified)
        seed["modified"] = modified;
    command({{"seed", seed}}, "seeded");
}

void SecretServicePeerProcess::lock(const QString &collection)
{
    command({{"lock", collection}}, "locked");
}

void SecretServicePeerProcess::unlock(const QString &collection)
{
    command({{"unlock", collection}}, "unlocked");
}

void SecretServicePeerProcess::completePrompts()
{
    command({{"completePrompts", true}}, "completed");
}

QJsonArray SecretServicePeerProcess::items()
{
    return command({{"items", true}}, "items").value("items").toArray();
}
