#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// An HTTP proxy that HTTPS connections go through by CONNECT. The credentials are never shown: name()
// is what the user reads.
struct ProxyServer
{
    QString host;
    quint16 port = 0;
    QString user;
    QString password;

    // host:port, [address]:port for IPv6.
    QString name() const;
    // As an environment states it, credentials included.
    QString url() const;

    friend bool operator==(const ProxyServer &, const ProxyServer &) = default;
};

// The proxy settings both programs follow, as curl reads them from the environment: https_proxy (or
// HTTPS_PROXY when there is no https_proxy), and no_proxy (or NO_PROXY), whose entries are host names,
// domains (with or without a leading dot) or addresses, each optionally with a port, or "*" for all.
struct ProxyRules
{
    std::optional<ProxyServer> server;
    QStringList exceptions; // no_proxy's entries as given, in lower case
    bool noneApply = false; // no_proxy is "*"
    // Why the proxy setting cannot be used; nothing is sent while it holds.
    QString fault;

    friend bool operator==(const ProxyRules &, const ProxyRules &) = default;
};

// One of no_proxy's entries: "name", ".domain", "address", "[v6]:port", "name:port"; a bare IPv6
// address has no port.
struct ProxyException
{
    QString host;  // without brackets, leading or trailing dots, in lower case
    int port = -1; // any
};
ProxyException parseProxyException(const QString &entry);

// Whether the environment says anything about a proxy for HTTPS (even that there is none).
bool environmentStatesProxy(const QProcessEnvironment &environment);
ProxyRules proxyRulesFromEnvironment(const QProcessEnvironment &environment);
// The rules for what the desktop's proxy resolver gave for one URL: its first answer, which applies to
// every host.
ProxyRules proxyRulesFromDesktop(const std::optional<QStringList> &proxies);
// The same rules, stated in the environment for a program that reads them back.
void stateProxyRules(const ProxyRules &rules, QProcessEnvironment &environment);

// "http://user:pass@host:port", or "host:port" as curl takes it; nothing for other kinds of proxy.
std::optional<ProxyServer> parseProxyServer(const QString &text);
// Whether no_proxy's entries exempt this host and port.
bool isExempt(const ProxyRules &rules, const QString &host, int port);
// The proxy a connection to `url` goes through, or none for a direct connection.
std::optional<ProxyServer> proxyServerFor(const ProxyRules &rules, const QUrl &url);
