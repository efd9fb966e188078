#include "service/ProxyRules.h"
#include "websignin/WebEngineProxy.h"

#include <QtTest>

namespace {

// "NAME=value" pairs.
QProcessEnvironment environmentOf(const QStringList &variables)
{
    QProcessEnvironment environment;
    for (const QString &variable : variables) {
        const qsizetype equals = variable.indexOf(u'=');
        environment.insert(variable.first(equals), variable.mid(equals + 1));
    }
    return environment;
}

// "direct", the proxy's name, or "fault".
QString routeFor(const ProxyRules &rules, const QString &url)
{
    if (!rules.fault.isEmpty())
        return QStringLiteral("fault");
    const std::optional<ProxyServer> proxy = proxyServerFor(rules, QUrl(url));
    return proxy ? proxy->name() : QStringLiteral("direct");
}

} // namespace

class ProxyRulesTest : public QObject
{
    Q_OBJECT

private slots:
    void environmentAsCurlReadsIt_data();
    void environmentAsCurlReadsIt();
    void credentialsAreKeptApartFromTheName();
    void rulesSurviveTheHelpersEnvironment_data();
    void rulesSurviveTheHelpersEnvironment();
    void desktopAnswer_data();
    void desktopAnswer();
    void webEngineSwitches_data();
    void webEngineSwitches();
};

void ProxyRulesTest::environmentAsCurlReadsIt_data()
{
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("route");

    const QString service = QStringLiteral("https://kq.corp.example/api/dyx/auth/Login");
    QTest::newRow("nothing set") << QStringList{} << service << "direct";
    QTest::newRow("https_proxy") << QStringList{"https_proxy=http://proxy.corp:3128"} << service << "proxy.corp:3128";
    QTest::newRow("HTTPS_PROXY") << QStringList{"HTTPS_PROXY=http://proxy.corp:3128"} << service << "proxy.corp:3128";
    QTest::newRow("lower case wins") << QStringList{"https_proxy=http://low:1", "HTTPS_PROXY=http://up:2"} << service
                                     << "low:1";
    QTest::newRow("lower case wins even empty")
        << QStringList{"https_proxy=", "HTTPS_PROXY=http://up:2"} << service << "direct";
    QTest::newRow("http_proxy is for plain HTTP") << QStringList{"http_proxy=http://plain:1"} << service << "direct";
    QTest::newRow("no scheme") << QStringList{"https_proxy=proxy.corp:8080"} << service << "proxy.corp:8080";
    QTest::newRow("no port: curl's 1080")
        << QStringList{"https_proxy=http://proxy.corp"} << service << "proxy.corp:1080";
    QTest::newRow("trailing slash") << QStringList{"https_proxy=http://proxy.corp:3128/"} << service
                                    << "proxy.corp:3128";
    QTest::newRow("IPv6 proxy") << QStringList{"https_proxy=http://[fd00::1]:3128"} << service << "[fd00::1]:3128";
    QTest::newRow("socks is not taken") << QStringList{"https_proxy=socks5://proxy.corp:1080"} << service << "fault";
    QTest::newRow("TLS to the proxy is not taken")
        << QStringList{"https_proxy=https://proxy.corp:443"} << service << "fault";
    QTest::newRow("garbage") << QStringList{"https_proxy=http://"} << service << "fault";

    const QString proxy = QStringLiteral("https_proxy=http://p:1");
    QTest::newRow("no_proxy: the host") << QStringList{proxy, "no_proxy=kq.corp.example"} << service << "direct";
    QTest::newRow("no_proxy: its domain") << QStringList{proxy, "no_proxy=corp.example"} << service << "direct";
    QTest::newRow("no_proxy: its domain with a dot")
        << QStringList{proxy, "no_proxy=.corp.example"} << service << "direct";
    QTest::newRow("no_proxy: a domain with a dot, itself")
        << QStringList{proxy, "no_proxy=.corp.example"} << "https://corp.example/"
        << "direct";
    QTest::newRow("no_proxy: upper case entry")
        << QStringList{proxy, "no_proxy=KQ.Corp.Example"} << service << "direct";
    QTest::newRow("no_proxy: only a suffix of a label")
        << QStringList{proxy, "no_proxy=rp.example"} << service << "p:1";
    QTest::newRow("no_proxy: another host") << QStringList{proxy, "no_proxy=localhost,intranet"} << service << "p:1";
    QTest::newRow("no_proxy: in a list with spaces")
        << QStringList{proxy, "no_proxy=localhost, corp.example"} << service << "direct";
    QTest::newRow("no_proxy: *") << QStringList{proxy, "no_proxy=*"} << service << "direct";
    QTest::newRow("NO_PROXY") << QStringList{proxy, "NO_PROXY=corp.example"} << service << "direct";
    QTest::newRow("no_proxy wins over NO_PROXY")
        << QStringList{proxy, "no_proxy=other", "NO_PROXY=corp.example"} << service << "p:1";
    QTest::newRow("no_proxy: the host and its port")
        << QStringList{proxy, "no_proxy=kq.corp.example:443"} << service << "direct";
    QTest::newRow("no_proxy: the host, another port")
        << QStringList{proxy, "no_proxy=kq.corp.example:8443"} << service << "p:1";
    QTest::newRow("no_proxy: the host, the URL's port")
        << QStringList{proxy, "no_proxy=kq.corp.example:8443"} << "https://kq.corp.example:8443/"
        << "direct";
    QTest::newRow("no_proxy: an address") << QStringList{proxy, "no_proxy=10.1.2.3"} << "https://10.1.2.3/"
                                          << "direct";
    QTest::newRow("no_proxy: an address is no domain") << QStringList{proxy, "no_proxy=2.3"} << "https://10.1.2.3/"
                                                       << "p:1";
    QTest::newRow("no_proxy: IPv6") << QStringList{proxy, "no_proxy=fd00::5"} << "https://[fd00::5]/"
                                    << "direct";
    QTest::newRow("no_proxy: IPv6 with a port") << QStringList{proxy, "no_proxy=[fd00::5]:443"} << "https://[fd00::5]/"
                                                << "direct";
    QTest::newRow("no_proxy: the host with a trailing dot")
        << QStringList{proxy, "no_proxy=corp.example."} << service << "direct";
    QTest::newRow("loopback is not special") << QStringList{proxy} << "https://127.0.0.1:8443/"
                                             << "p:1";
    QTest::newRow("no_proxy alone does nothing") << QStringList{"no_proxy=*"} << service << "direct";
}

void ProxyRulesTest::environmentAsCurlReadsIt()
{
    QFETCH(QStringList, environment);
    QFETCH(QString, url);
    QFETCH(QString, route);

    QCOMPARE(routeFor(proxyRulesFromEnvironment(environmentOf(environment)), url), route);
}

void ProxyRulesTest::credentialsAreKeptApartFromTheName()
{
    const ProxyRules rules =
        proxyRulesFromEnvironment(environmentOf({"https_proxy=http://zhang%40corp:p%3As%20s@proxy.corp:3128"}));
    QVERIFY(rules.server);
    QCOMPARE(rules.server->user, "zhang@corp");
    QCOMPARE(rules.server->password, "p:s s");
    QCOMPARE(rules.server->name(), "proxy.corp:3128");
    QVERIFY(!rules.fault.contains("p%3As"));
    // Not even in the text for a proxy setting that cannot be used.
    const ProxyRules socks = proxyRulesFromEnvironment(environmentOf({"https_proxy=socks5://u:secret@proxy:1"}));
    QVERIFY(!socks.fault.isEmpty());
    QVERIFY(!socks.fault.contains("secret"));
}

void ProxyRulesTest::rulesSurviveTheHelpersEnvironment_data()
{
    QTest::addColumn<QStringList>("environment");

    QTest::newRow("none") << QStringList{};
    QTest::newRow("empty") << QStringList{"https_proxy="};
    QTest::newRow("upper case, with exceptions") << QStringList{"HTTPS_PROXY=http://p:1", "NO_PROXY=.a.example,b:8443"};
    QTest::newRow("credentials") << QStringList{"https_proxy=http://zhang%40corp:p%3As@p:1"};
    QTest::newRow("everything exempt") << QStringList{"https_proxy=http://p:1", "no_proxy=*"};
}

void ProxyRulesTest::rulesSurviveTheHelpersEnvironment()
{
    QFETCH(QStringList, environment);

    const ProxyRules rules = proxyRulesFromEnvironment(environmentOf(environment));
    QProcessEnvironment helper = environmentOf({"HTTPS_PROXY=http://stale:9", "NO_PROXY=stale", "HOME=/home/z"});
    stateProxyRules(rules, helper);
    QCOMPARE(proxyRulesFromEnvironment(helper), rules);
    QCOMPARE(helper.value("HOME"), "/home/z");
}

void ProxyRulesTest::desktopAnswer_data()
{
    QTest::addColumn<std::optional<QStringList>>("answer");
    QTest::addColumn<QString>("route");

    QTest::newRow("no portal") << std::optional<QStringList>() << "direct";
    QTest::newRow("direct") << std::optional(QStringList{"direct://"}) << "direct";
    QTest::newRow("a proxy") << std::optional(QStringList{"http://proxy.corp:3128", "direct://"}) << "proxy.corp:3128";
    QTest::newRow("socks") << std::optional(QStringList{"socks5://proxy.corp:1080"}) << "fault";
}

void ProxyRulesTest::desktopAnswer()
{
    QFETCH(std::optional<QStringList>, answer);
    QFETCH(QString, route);

    QCOMPARE(routeFor(proxyRulesFromDesktop(answer), "https://kq.corp.example/"), route);
}

void ProxyRulesTest::webEngineSwitches_data()
{
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QStringList>("switches");

    QTest::newRow("no proxy") << QStringList{} << QStringList{"--no-proxy-server"};
    QTest::newRow("everything exempt") << QStringList{"https_proxy=http://p:1", "no_proxy=*"}
                                       << QStringList{"--no-proxy-server"};
    QTest::newRow("a proxy, without its credentials")
        << QStringList{"https_proxy=http://u:secret@p.corp:3128"}
        << QStringList{"--proxy-server=http://p.corp:3128", "--proxy-bypass-list=<-loopback>"};
    QTest::newRow("exceptions") << QStringList{"https_proxy=http://p:1",
                                               "no_proxy=.corp.example,kq:8443,10.1.2.3,fd00::5,[fd00::6]:443"}
                                << QStringList{"--proxy-server=http://p:1",
                                               "--proxy-bypass-list=<-loopback>;corp.example;*.corp.example;kq:8443;"
                                               "*.kq:8443;10.1.2.3;[fd00::5];[fd00::6]:443"};
}

void ProxyRulesTest::webEngineSwitches()
{
    QFETCH(QStringList, environment);
    QFETCH(QStringList, switches);

    QCOMPARE(webEngineProxySwitches(proxyRulesFromEnvironment(environmentOf(environment))), switches);
}

QTEST_GUILESS_MAIN(ProxyRulesTest)
#include "tst_proxyrules.moc"
