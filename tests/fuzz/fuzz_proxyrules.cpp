// The proxy rules read from the environment (and a desktop answer), for any https_proxy, no_proxy and
// host: the credentials never reach the proxy's name or the web engine's proxy switch, and the rules
// stated for the web sign-in helper read back unchanged.

#include "FuzzSupport.h"

#include "service/ProxyRules.h"
#include "websignin/WebEngineProxy.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // https_proxy, no_proxy and the host, one a line.
    const QStringList lines = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)).split(u'\n');
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("https_proxy"), lines.value(0));
    environment.insert(QStringLiteral("no_proxy"), lines.value(1));
    const ProxyRules rules = proxyRulesFromEnvironment(environment);
    FUZZ_CHECK(rules.fault.isEmpty() || !rules.server);

    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(lines.value(2));
    [[maybe_unused]] const std::optional<ProxyServer> proxy = proxyServerFor(rules, url);
    [[maybe_unused]] const ProxyRules desktop = proxyRulesFromDesktop(QStringList{lines.value(0)});

    const QStringList switches = webEngineProxySwitches(rules);
    FUZZ_CHECK(!switches.isEmpty());
    if (rules.server) {
        FUZZ_CHECK(!rules.server->name().contains(u'@'));
        FUZZ_CHECK(!switches.first().contains(u'@'));
    }

    if (rules.fault.isEmpty()) {
        QProcessEnvironment stated;
        stateProxyRules(rules, stated);
        FUZZ_CHECK(proxyRulesFromEnvironment(stated) == rules);
    }
    return 0;
}
