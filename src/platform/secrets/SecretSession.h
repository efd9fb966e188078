#pragma once

#include "platform/Result.h"
#include "platform/secrets/SecretCalls.h"
#include "platform/secrets/SecretCipher.h"
#include "platform/secrets/SecretTypes.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDBusObjectPath>
#include <QString>

#include <optional>

namespace SecretService {

// An encrypted session with the service, closed when it goes; its calls must outlive it.
class SecretSession
{
public:
    // A second try in a fresh session where the service refused the first.
    static QCoro::Task<Result<SecretSession, Failure>> open(const SecretCalls &calls);

    SecretSession(SecretSession &&other) noexcept;
    SecretSession &operator=(SecretSession &&other) noexcept;
    ~SecretSession();

    QDBusObjectPath path() const { return m_path; }
    std::optional<WireSecret> seal(const QByteArray &plain, const QString &contentType) const;
    std::optional<QByteArray> open(const WireSecret &secret) const;

private:
    explicit SecretSession(const SecretCalls &calls) : m_calls(&calls) {}
    static QCoro::Task<Result<SecretSession, Failure>> openOnce(const SecretCalls &calls);

    void close();

    const SecretCalls *m_calls;
    SecretCipher m_cipher;
    QDBusObjectPath m_path;
};

} // namespace SecretService
