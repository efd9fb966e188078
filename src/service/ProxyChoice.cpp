/*
 * Chooses one source for the rules: an environment that states an HTTPS proxy, even an empty one,
 * settles it without asking the desktop.
 */
#include "service/ProxyChoice.h"

#include "platform/portal/DesktopProxyResolver.h"

QCoro::Task<ProxyRules> proxyRulesFor(QUrl url, QProcessEnvironment environment)
{
    if (environmentStatesProxy(environment))
        co_return proxyRulesFromEnvironment(environment);
    co_return proxyRulesFromDesktop(co_await desktopProxiesFor(std::move(url)));
}
