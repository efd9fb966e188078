/*
 * Agrees on a key with the service, then seals and opens secrets with it for as long as the
 * session lives. The session's path doubles as its ownership mark: the object holding a real path
 * closes that session, and moving hands the path over so that Close is sent once.
 */
#include "platform/secrets/SecretSession.h"

#include <QDBusVariant>

#include <utility>

namespace SecretService {

QCoro::Task<Result<SecretSession, Failure>> SecretSession::open(const SecretCalls &calls)
{
    Result<SecretSession, Failure> session = co_await openOnce(calls);
    // Some services botch a session now and then (a key they cannot agree on): a second, fresh session
    // is worth one try. A service that is absent or silent is not asked twice.
    if (!session.ok() && session.error() == Failure::Refused)
        session = co_await openOnce(calls);
    co_return session;
}

QCoro::Task<Result<SecretSession, Failure>> SecretSession::openOnce(const SecretCalls &calls)
{
    SecretSession session(calls);
    const Result<QDBusMessage, Failure> reply = co_await calls.send(
        methodCall(SecretNames::path, SecretNames::serviceInterface, QStringLiteral("OpenSession"),
                   QStringLiteral("dh-ietf1024-sha256-aes128-cbc-pkcs7"), QDBusVariant(session.m_cipher.publicKey())),
        QStringLiteral("vo"));
    if (!reply.ok())
        co_return reply.error();
    // Stored before the key is checked, so that when the agreement fails, the destructor still
    // closes the session the service has opened.
    session.m_path = argument<QDBusObjectPath>(reply.value(), 1);
    const QVariant peerKey = argument<QDBusVariant>(reply.value(), 0).variant();
    // The type test rejects a reply whose key is not a byte array, rather than letting toByteArray
    // convert it.
    if (peerKey.metaType() != QMetaType::fromType<QByteArray>() || !session.m_cipher.agree(peerKey.toByteArray()))
        co_return Failure::Refused;
    co_return session;
}

// The source is left with an empty path, so its destructor posts no Close for a session that now
// belongs here.
SecretSession::SecretSession(SecretSession &&other) noexcept
    : m_calls(other.m_calls),
      m_cipher(std::move(other.m_cipher)),
      m_path(std::exchange(other.m_path, QDBusObjectPath()))
{
}

SecretSession &SecretSession::operator=(SecretSession &&other) noexcept
{
    // Without this test, a self-move would close the session and then keep using its path.
    if (this != &other) {
        // Ends the session held so far, while m_calls and m_path still refer to it.
        close();
        m_calls = other.m_calls;
        m_cipher = std::move(other.m_cipher);
        m_path = std::exchange(other.m_path, QDBusObjectPath());
    }
    return *this;
}

SecretSession::~SecretSession()
{
    close();
}

std::optional<WireSecret> SecretSession::seal(const QByteArray &plain, const QString &contentType) const
{
    const std::optional<SecretCipher::Sealed> sealed = m_cipher.seal(plain);
    if (!sealed)
        return std::nullopt;
    // The cipher's iv travels as the structure's parameters, and the path names the session whose
    // key was used.
    return WireSecret{m_path, sealed->iv, sealed->data, contentType};
}

std::optional<QByteArray> SecretSession::open(const WireSecret &secret) const
{
    // A secret sealed for another session has another key, so it is turned away before decryption.
    if (secret.session != m_path)
        return std::nullopt;
    return m_cipher.open({secret.parameters, secret.value});
}

// The path is empty when the session was never opened or has been moved away. The call is posted,
// as a destructor cannot await a reply.
void SecretSession::close()
{
    if (!m_path.path().isEmpty() && !isNoObject(m_path))
        m_calls->post(methodCall(m_path.path(), SecretNames::sessionInterface, QStringLiteral("Close")));
}

} // namespace SecretService
