#include "service/AttendanceAPI.h"

#include "platform/portal/DesktopPortal.h"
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

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly) &&
           file.write(bytes) == bytes.size();
}

// A proxy for HTTPS at 127.0.0.1:port, except for `exception` when given, kept as `desktop` keeps it in
// the configuration folder `config`; and what tells the portal that this is that desktop's session.
bool setDesktopProxy(const QString &desktop, const QString &config, quint16 port, const QString &exception,
                     QProcessEnvironment &environment)
{
    environment.insert("XDG_CONFIG_HOME", config);
    environment.insert("XDG_CURRENT_DESKTOP", desktop);
    if (desktop == QLatin1String("KDE")) {
        // libproxy's KDE plugin serves only where Plasma has set this.
        environment.insert("KDE_FULL_SESSION", "true");
        // As System Settings writes it: the port after a space.
        return writeFile(config + "/kioslaverc",
                         QStringLiteral("[Proxy Settings]\nProxyType=1\nhttpsProxy=http://127.0.0.1 %1\n"
                                        "NoProxyFor=%2\n")
                             .arg(port)
                             .arg(exception)
                             .toUtf8());
    }
    environment.insert("GSETTINGS_BACKEND", "keyfile");
    const QString ignoreHosts = exception.isEmpty() ? QStringLiteral("[]") : QStringLiteral("['%1']").arg(exception);
    return writeFile(config + "/glib-2.0/settings/keyfile",
                     QStringLiteral("[system/proxy]\nmode='manual'\nignore-hosts=%1\n\n"
                                    "[system/proxy/https]\nhost='127.0.0.1'\nport=%2\n")
                         .arg(ignoreHosts)
                         .arg(port)
                         .toUtf8());
}

} // namespace

// Without a proxy in the environment, the desktop's proxy setting decides, as the desktop portal
// resolves it: GNOME's, here from a GSettings key file of the test's own, and KDE's, from its own
// kioslaverc (read by libproxy's KDE plugin in a Plasma session). The test's bus starts nothing, so the
// portal runs only when the test starts it.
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
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QString>("exception");
    QTest::addColumn<QByteArray>("environmentProxy");
    QTest::addColumn<bool>("throughProxy");

    for (const QString desktop : {"GNOME", "KDE"}) {
        QTest::addRow("%s's proxy", qPrintable(desktop)) << desktop << QString() << QByteArray() << true;
        QTest::addRow("%s's exceptions name the host", qPrintable(desktop))
            << desktop << QStringLiteral("127.0.0.1") << QByteArray() << false;
    }
    // Set, even empty, the environment decides.
    QTest::newRow("the environment says none") << "GNOME" << QString() << QByteArray("") << false;
}

void ProxyChoiceTest::desktopProxySetting()
{
    QFETCH(QString, desktop);
    QFETCH(QString, exception);
    QFETCH(QByteArray, environmentProxy);
    QFETCH(bool, throughProxy);

    if (!QFile::exists(portalProgram))
        QSKIP("xdg-desktop-portal is not installed");
    ConnectProxy proxy;
    QTemporaryDir settings;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QVERIFY(setDesktopProxy(desktop, settings.path(), proxy.port(), exception, environment));

    QProcess portal;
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
    QCOMPARE(proxy.takeTargets(), throughProxy ? QStringList{m_standin.host()} : QStringList{});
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
