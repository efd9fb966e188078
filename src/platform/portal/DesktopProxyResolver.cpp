#include "platform/portal/DesktopProxyResolver.h"

#include "platform/portal/DesktopPortal.h"

#include <QCoroDBusPendingCall>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingReply>

namespace {

// A resolver that fetches a proxy script may take a while; a call to the service must not wait long.
constexpr int lookupTimeoutMs = 3000;

} // namespace

QCoro::Task<std::optional<QStringList>> desktopProxiesFor(QUrl url)
{
    QDBusMessage call = QDBusMessage::createMethodCall(DesktopPortal::service, DesktopPortal::path,
                                                       DesktopPortal::proxyResolverInterface, QStringLiteral("Lookup"));
    call.setArguments({url.toString(QUrl::FullyEncoded)});
    const QDBusPendingReply<QStringList> reply =
        co_await QDBusConnection::sessionBus().asyncCall(call, lookupTimeoutMs);
    if (!reply.isValid())
        co_return std::nullopt;
    co_return reply.value();
}
