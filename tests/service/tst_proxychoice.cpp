#include "service/AttendanceAPI.h"

#include "platform/DesktopPortal.h"
#include "support/Await.h"
#include "support/ConnectProxy.h"
#include "support/StandinProcess.h"
#include "support/TestEnvironment.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString portalProgram = QStringLiteral("/usr/libexec/xdg-desktop-portal");

// A portal that takes every lookup and never answers.
class SilentProxyResolver : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.ProxyResolver")

public slots:
    QStringList Lookup(const QString &)
    {
        setDelayedReply(true);
        return {};
    }
};

bool portalOnTheBus()
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(DesktopPortal::service);
}

} // namespace

// Without a proxy in the environment, the desktop's proxy setting decides: GNOME's, as the desktop
// portal resolves it, here from a GSettings key file of the test's own. The test's bus starts nothing,
// so the portal runs only when the test starts it.
class ProxyChoiceTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void desktopProxySetting_data();
    void desktopProxySetting();
    void silentPortalIsNotWaitedFor();

private:
    AttendanceAPI *client() { return new AttendanceAPI(m_standin.apiBaseURL(), m_standin.caCertificates(), this); }

    TestEnvironment m_environment;
    StandinProcess m_standin;
};

void ProxyChoiceTest::init()
{
    for (const char *name : {"https_proxy", "HTTPS_PROXY", "no_proxy", "NO_PROXY"})
        qunsetenv(name);
    m_standin.takeRequests();
    m_standin.setScript({{200, testData("login-success.json")}});
}

void ProxyChoiceTest::desktopProxySetting_data()
{
    QTest::addColumn<QString>("ignoreHosts");
    QTest::addColumn<QByteArray>("environmentProxy");
    QTest::addColumn<bool>("throughProxy");

    QTest::newRow("the desktop's proxy") << "[]" << QByteArray() << true;
    QTest::newRow("the desktop's exceptions name the host") << "['127.0.0.1']" << QByteArray() << false;
    // Set, even empty, the environment decides.
    QTest::newRow("the environment says none") << "[]" << QByteArray("") << false;
}

void ProxyChoiceTest::desktopProxySetting()
{
    QFETCH(QString, ignoreHosts);
    QFETCH(QByteArray, environmentProxy);
    QFETCH(bool, throughProxy);

    if (!QFile::exists(portalProgram))
        QSKIP("xdg-desktop-portal is not installed");
    ConnectProxy proxy;
    QTemporaryDir settings;
    QDir().mkpath(settings.filePath("glib-2.0/settings"));
    QFile keyFile(settings.filePath("glib-2.0/settings/keyfile"));
    QVERIFY(keyFile.open(QIODevice::WriteOnly));
    keyFile.write(QStringLiteral("[system/proxy]\nmode='manual'\nignore-hosts=%1\n\n"
                                 "[system/proxy/https]\nhost='127.0.0.1'\nport=%2\n")
                      .arg(ignoreHosts)
                      .arg(proxy.port())
                      .toUtf8());
    keyFile.close();

    QProcess portal;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CURRENT_DESKTOP", "GNOME");
    environment.insert("GSETTINGS_BACKEND", "keyfile");
    environment.insert("XDG_CONFIG_HOME", settings.path());
    portal.setProcessEnvironment(environment);
    portal.setProcessChannelMode(QProcess::ForwardedChannels);
    portal.start(portalProgram, {"--replace"});
    QVERIFY(QTest::qWaitFor(portalOnTheBus, 10000));
    if (!environmentProxy.isNull())
        qputenv("https_proxy", environmentProxy);

    const Result<LoginResult> result = awaitTask(client()->login("a", "b"));
    portal.terminate();
    QVERIFY(portal.waitForFinished(5000));
    QVERIFY(QTest::qWaitFor([] { return !portalOnTheBus(); }, 5000));
    QVERIFY2(result.ok(), qPrintable(result.ok() ? QString() : result.error().description));
    QStringList targets = proxy.takeTargets();
    QCOMPARE(targets, throughProxy ? QStringList{m_standin.host()} : QStringList{});
}

// The lookup waits a few seconds at most, and the program goes on meanwhile.
void ProxyChoiceTest::silentPortalIsNotWaitedFor()
{
    QDBusConnection peer = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "silent-portal");
    SilentProxyResolver resolver;
    QVERIFY(peer.registerObject(DesktopPortal::path, &resolver, QDBusConnection::ExportAllSlots));
    QVERIFY(peer.registerService(DesktopPortal::service));

    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
    ticker.start(100);
    QElapsedTimer elapsed;
    elapsed.start();
    const Result<LoginResult> result = awaitTask(client()->login("a", "b"));
    const qint64 waited = elapsed.elapsed();
    peer.unregisterService(DesktopPortal::service);
    QDBusConnection::disconnectFromBus("silent-portal");

    // Straight to the service, as without a desktop setting.
    QVERIFY2(result.ok(), qPrintable(result.ok() ? QString() : result.error().description));
    // Asked, and given up on after a few seconds.
    QVERIFY2(waited > 2000 && waited < 8000, qPrintable(QString::number(waited)));
    QVERIFY2(ticks >= waited / 100 / 2, qPrintable(QStringLiteral("%1 ticks in %2 ms").arg(ticks).arg(waited)));
}

QTEST_GUILESS_MAIN(ProxyChoiceTest)
#include "tst_proxychoice.moc"
