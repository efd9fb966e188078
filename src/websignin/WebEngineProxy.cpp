#include "websignin/WebEngineProxy.h"

#include <QHostAddress>

namespace {

// The web engine's patterns for one of no_proxy's entries: the host itself and, for a name, the names
// under it.
QStringList bypassPatterns(const QString &entry)
{
    const ProxyException exception = parseProxyException(entry);
    if (exception.host.isEmpty())
        return {};
    const bool isAddress = !QHostAddress(exception.host).isNull();
    const QString host = exception.host.contains(u':') ? u'[' + exception.host + u']' : exception.host;
    const QString port = exception.port < 0 ? QString() : u':' + QString::number(exception.port);
    if (isAddress)
        return {host + port};
    return {host + port, QStringLiteral("*.") + host + port};
}

} // namespace

QStringList webEngineProxySwitches(const ProxyRules &rules)
{
    if (!rules.server || rules.noneApply)
        return {QStringLiteral("--no-proxy-server")};
    // The web engine would go straight to loopback addresses whatever the rules say; the tray program's
    // connections, like curl's, take the proxy there too unless no_proxy names them.
    QStringList bypass{QStringLiteral("<-loopback>")};
    for (const QString &entry : rules.exceptions)
        bypass += bypassPatterns(entry);
    return {QStringLiteral("--proxy-server=http://") + rules.server->name(),
            QStringLiteral("--proxy-bypass-list=") + bypass.join(u';')};
}
