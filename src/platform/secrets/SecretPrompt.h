#pragma once

#include "platform/Result.h"
#include "platform/secrets/SecretCalls.h"

#include <QCoroTask>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace SecretService {

// Shows the service's prompt and waits for the user without blocking. The result is what the prompted
// call would have returned. A prompt the user dismissed fails as Declined; one left open past the limit
// is dismissed here, so that no dialog stays behind, and fails as `whenLeftOpen`.
QCoro::Task<Result<QDBusVariant, Failure>> runPrompt(const SecretCalls &calls, QDBusObjectPath prompt,
                                                     Failure whenLeftOpen);

} // namespace SecretService
