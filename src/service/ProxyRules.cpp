/*
 * Turns the proxy settings of the environment or the desktop into ProxyRules, and finds from those
 * rules the server for a URL. Both sources read a server with parseProxyServer(); a value it
 * cannot use leaves no server and sets `fault`. Callers must look at `fault` before
 * proxyServerFor(), which treats a missing server as a direct connection. stateProxyRules() goes
 * the other way and writes rules into an environment.
 */
#include "service/ProxyRules.h"

#include <QHostAddress>
#include <QRegularExpression>

namespace {

// curl's port for a proxy named without one.
constexpr quint16 defaultProxyPort = 1080;

const QString httpsProxyNames[] = {QStringLiteral("https_proxy"), QStringLiteral("HTTPS_PROXY")};
const QString noProxyNames[] = {QStringLiteral("no_proxy"), QStringLiteral("NO_PROXY")};

// The lower-case variable wins, even when empty, as in curl.
std::optional<QString> firstSet(const QProcessEnvironment &environment, const QString (&names)[2])
{
    for (const QString &name : names) {
        if (environment.contains(name))
            return environment.value(name);
    }
    return std::nullopt;
}

QString withoutTrailingDot(QString host)
{
    if (host.endsWith(u'.'))
        host.chop(1);
    return host.toLower();
}

// Both sides must already be lower case and without a trailing full stop. The pattern "corp.test"
// matches "corp.test" and "api.corp.test" but not "mycorp.test", because the suffix is compared
// with a full stop in front.
bool hostMatches(const QString &host, const QString &pattern)
{
    // An exception made of full stops alone ends up as an empty pattern and must exempt nothing.
    if (pattern.isEmpty())
        return false;
    if (host == pattern)
        return true;
    // An address matches only itself; a name also matches the names under it.
    return QHostAddress(host).isNull() && host.endsWith(u'.' + pattern);
}

} // namespace

// Splits an entry into host and port, where -1 means any port. "corp.test:8443" gives that host
// and 8443, and "[::1]:8443" gives "::1" and 8443. A bare "::1" has more than one colon, so it is
// kept whole as an address.
ProxyException parseProxyException(const QString &entry)
{
    QString host = entry;
    int port = -1;
    if (host.startsWith(u'[')) {
        const qsizetype close = host.indexOf(u']');
        if (close > 0) {
            const QString rest = host.mid(close + 1);
            if (rest.startsWith(u':'))
                port = rest.mid(1).toInt();
            host = host.mid(1, close - 1);
        }
    } else if (host.count(u':') == 1) {
        const qsizetype colon = host.indexOf(u':');
        bool numeric = false;
        const int given = host.mid(colon + 1).toInt(&numeric);
        if (numeric)
            port = given;
        host.truncate(colon);
    }
    // ".corp.test" and "corp.test" thus mean the same exception.
    while (host.startsWith(u'.'))
        host.remove(0, 1);
    return {withoutTrailingDot(host), port};
}

QString ProxyServer::name() const
{
    // An IPv6 host is held without brackets; they are put back so that its colons cannot be
    // confused with the one before the port, as in "[::1]:1080".
    const QString shownHost = host.contains(u':') ? u'[' + host + u']' : host;
    return shownHost + u':' + QString::number(port);
}

QString ProxyServer::url() const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(host);
    url.setPort(port);
    // The fields hold decoded text. DecodedMode takes a percent sign in them literally, so it is
    // encoded on output and not read as the start of an escape.
    url.setUserName(user, QUrl::DecodedMode);
    url.setPassword(password, QUrl::DecodedMode);
    return url.toString(QUrl::FullyEncoded);
}

// Being set is what counts, not the content: an empty variable states that no proxy is used.
bool environmentStatesProxy(const QProcessEnvironment &environment)
{
    return firstSet(environment, httpsProxyNames).has_value();
}

std::optional<ProxyServer> parseProxyServer(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Without the added scheme, the host in "proxy:3128" would be read as the scheme.
    const QUrl url(trimmed.contains(QLatin1String("://")) ? trimmed : QStringLiteral("http://") + trimmed,
                   QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("http") || url.host().isEmpty() ||
        (!url.path().isEmpty() && url.path() != QLatin1String("/")) || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    // A missing port becomes 1080, while an explicit 0 is refused below. QUrl accepts no port
    // above 65535, so the narrowing cast loses nothing.
    const int port = url.port(defaultProxyPort);
    if (port <= 0)
        return std::nullopt;
    return ProxyServer{url.host(), quint16(port), url.userName(QUrl::FullyDecoded), url.password(QUrl::FullyDecoded)};
}

ProxyRules proxyRulesFromEnvironment(const QProcessEnvironment &environment)
{
    ProxyRules rules;
    const std::optional<QString> proxy = firstSet(environment, httpsProxyNames);
    // Set but blank means a direct connection, not a fault.
    if (!proxy || proxy->trimmed().isEmpty())
        return rules;
    rules.server = parseProxyServer(*proxy);
    if (!rules.server) {
        // The variable is named, its value not repeated: it may hold a password.
        const QString &name = environment.contains(httpsProxyNames[0]) ? httpsProxyNames[0] : httpsProxyNames[1];
        rules.fault = QStringLiteral("代理设置 %1 无法使用：只支持 http:// 代理服务器").arg(name);
        return rules;
    }
    const QString noProxy = firstSet(environment, noProxyNames).value_or(QString());
    for (const QString &entry : noProxy.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts)) {
        if (entry == QLatin1String("*"))
            rules.noneApply = true;
        else
            rules.exceptions.append(entry.toLower());
    }
    return rules;
}

ProxyRules proxyRulesFromDesktop(const std::optional<QStringList> &proxies)
{
    ProxyRules rules;
    if (!proxies || proxies->isEmpty() || proxies->first() == QLatin1String("direct://"))
        return rules;
    rules.server = parseProxyServer(proxies->first());
    if (!rules.server)
        rules.fault = QStringLiteral("桌面的代理设置无法使用：只支持 http:// 代理服务器");
    return rules;
}

void stateProxyRules(const ProxyRules &rules, QProcessEnvironment &environment)
{
    for (const QString &name : httpsProxyNames)
        environment.remove(name);
    for (const QString &name : noProxyNames)
        environment.remove(name);
    // The variable is written even when there is no server: its empty value makes
    // environmentStatesProxy() true, so a reader of this environment does not turn to the
    // desktop's setting.
    environment.insert(httpsProxyNames[0], rules.server ? rules.server->url() : QString());
    QStringList exceptions = rules.exceptions;
    if (rules.noneApply)
        exceptions.prepend(QStringLiteral("*"));
    if (!exceptions.isEmpty())
        environment.insert(noProxyNames[0], exceptions.join(u','));
}

bool isExempt(const ProxyRules &rules, const QString &host, int port)
{
    if (rules.noneApply)
        return true;
    const QString target = withoutTrailingDot(host);
    return std::any_of(rules.exceptions.cbegin(), rules.exceptions.cend(), [&](const QString &entry) {
        const ProxyException exception = parseProxyException(entry);
        // An exception for "corp.test:8443" exempts "api.corp.test" on port 8443 but not on 443.
        return (exception.port < 0 || exception.port == port) && hostMatches(target, exception.host);
    });
}

std::optional<ProxyServer> proxyServerFor(const ProxyRules &rules, const QUrl &url)
{
    // A URL that names no port counts as 443, so an exception ending in ":443" covers it too.
    if (!rules.server || isExempt(rules, url.host(), url.port(443)))
        return std::nullopt;
    return rules.server;
}
