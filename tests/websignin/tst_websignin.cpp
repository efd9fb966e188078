#include "store/AttendanceStore.h"

#include "service/Keychain.h"
#include "support/Await.h"
#include "support/StandinProcess.h"
#include "support/TestEnvironment.h"
#include "support/X11Windows.h"
#include "websignin/FeishuLoginController.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

// A token whose first segment is base64url JSON with this "exp".
QString tokenWithExpiry(double exp, bool withSignature = true)
{
    const QByteArray payload = QJsonDocument(QJsonObject{{"exp", exp}}).toJson(QJsonDocument::Compact);
    const QString segment =
        QString::fromLatin1(payload.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    return withSignature ? segment + QStringLiteral(".sig") : QString::fromLatin1(payload.toBase64());
}

// The helpers this test has started and that still run; those of other runs on the machine don't count.
QList<qint64> runningHelpers()
{
    QProcess pgrep;
    pgrep.start(QStringLiteral("pgrep"),
                {"-P", QString::number(QCoreApplication::applicationPid()), "-x", "dyx-websignin"});
    pgrep.waitForFinished();
    QList<qint64> helpers;
    for (const QByteArray &line : pgrep.readAllStandardOutput().split('\n'))
        if (!line.isEmpty())
            helpers.append(line.toLongLong());
    return helpers;
}

} // namespace

class WebSignInTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void websiteTokenIsHandedOverAndRemembered();
    void expiredTokensAreRemovedAtDocumentStart_data();
    void expiredTokensAreRemovedAtDocumentStart();
    void windowGoneWithoutTokenCallsOnClose_data();
    void windowGoneWithoutTokenCallsOnClose();
    void ownerCloseIsSilent();
    void secondWebSignInReplacesTheFirst();

private:
    void useWebsite(const StandinProcess &standin) const;

    TestEnvironment m_environment;
    QTemporaryDir m_home;
    StandinProcess m_standin{{"--automatic-sign-in"}};
    StandinProcess m_manualStandin;
};

// The web engine trusts certificates through the NSS database of HOME; certificate checks stay on.
void WebSignInTest::initTestCase()
{
    qputenv("HOME", QFile::encodeName(m_home.path()));
    const QString database = QStringLiteral("sql:") + m_home.path() + QStringLiteral("/.pki/nssdb");
    QDir().mkpath(m_home.path() + QStringLiteral("/.pki/nssdb"));
    QCOMPARE(QProcess::execute("certutil", {"-N", "-d", database, "--empty-password"}), 0);
    for (const StandinProcess *standin : {&m_standin, &m_manualStandin})
        QCOMPARE(QProcess::execute("certutil",
                                   {"-A", "-d", database, "-n", standin->host(), "-t", "C,,", "-i", standin->caPath()}),
                 0);
    useWebsite(m_standin);
}

void WebSignInTest::init()
{
    QCoro::waitFor(Keychain::deleteItem(Keychain::tokenService, Keychain::tokenAccount));
    for (StandinProcess *standin : {&m_standin, &m_manualStandin}) {
        standin->takeRequests();
        standin->takeSeenTokens();
    }
}

// The helper reads the settings when it starts; the store's own client keeps the first ones.
void WebSignInTest::useWebsite(const StandinProcess &standin) const
{
    m_environment.writeSettings(
        {{"dyx.service.host", standin.host()}, {"dyx.service.caCertificates", standin.caPath()}});
}

void WebSignInTest::websiteTokenIsHandedOverAndRemembered()
{
    AttendanceStore store(false);
    store.setPassword("typed");
    store.loginWithFeishu();
    QTRY_VERIFY_WITH_TIMEOUT(store.token().has_value(), 60000);
    const QString token = *store.token();
    // Not the item that the Feishu page on the other host keeps under the same name.
    QVERIFY2(token.endsWith(".standin-signature"), qPrintable(token));
    QVERIFY(store.password().isEmpty());
    QCOMPARE(awaitTask(Keychain::read(Keychain::tokenService, Keychain::tokenAccount)).token(), token);
    QTRY_VERIFY_WITH_TIMEOUT(store.day().has_value(), 10000); // the refresh with the website's token
    QCOMPARE(store.userName(), "林晓雨");

    store.logout();
    QVERIFY(!awaitTask(Keychain::read(Keychain::tokenService, Keychain::tokenAccount)).token());
    m_standin.takeRequests();

    // The website still holds its sign-in: the next web sign-in needs no sign-in flow.
    QElapsedTimer elapsed;
    elapsed.start();
    store.loginWithFeishu();
    QTRY_VERIFY_WITH_TIMEOUT(store.token().has_value(), 30000);
    QCOMPARE(*store.token(), token);
    for (const StandinProcess::Request &request : m_standin.takeRequests())
        QVERIFY2(request.path != QLatin1String("/authorize"), "signed in anew");
}

void WebSignInTest::expiredTokensAreRemovedAtDocumentStart_data()
{
    QTest::addColumn<QString>("seed");
    QTest::addColumn<bool>("stays");

    const double now = double(QDateTime::currentMSecsSinceEpoch());
    QTest::newRow("expired") << tokenWithExpiry(now - 60'000) << false;
    QTest::newRow("exp in seconds") << tokenWithExpiry(std::floor(now / 1000) + 3600) << false;
    QTest::newRow("no exp") << QString::fromLatin1(QByteArray(R"({"sub":"u1"})").toBase64()) + ".sig" << false;
    QTest::newRow("without a dot, valid") << tokenWithExpiry(now + 3'600'000, false) << true;
}

void WebSignInTest::expiredTokensAreRemovedAtDocumentStart()
{
    QFETCH(QString, seed);
    QFETCH(bool, stays);

    m_standin.seedToken(seed);
    FeishuLoginController controller([](const QString &) {}, [] {});
    controller.show();
    QVERIFY(m_standin.waitForSeenToken(60000));
    // What the page's own script found, right after the script at document start.
    QCOMPARE(m_standin.takeSeenTokens().first(), stays ? seed : QString());
    controller.close();
}

void WebSignInTest::windowGoneWithoutTokenCallsOnClose_data()
{
    QTest::addColumn<bool>("userCloses");

    QTest::newRow("the user closes the window") << true;
    QTest::newRow("the helper dies") << false;
}

void WebSignInTest::windowGoneWithoutTokenCallsOnClose()
{
    QFETCH(bool, userCloses);

    useWebsite(m_manualStandin);
    int tokens = 0;
    int closes = 0;
    FeishuLoginController controller([&tokens](const QString &) { ++tokens; }, [&closes] { ++closes; });
    controller.show();
    QVERIFY(m_manualStandin.waitForSeenToken(60000)); // the page is up, waiting for the user
    const QList<qint64> helpers = runningHelpers();
    QCOMPARE(helpers.size(), 1);
    // The user clicks the window's close button, again if the window is still there; or the helper dies.
    QTimer user;
    int asked = 0;
    connect(&user, &QTimer::timeout, this, [&asked, helper = helpers.first()] { asked += closeWindowsOf(helper); });
    if (userCloses)
        user.start(500);
    else
        QCOMPARE(::kill(pid_t(helpers.first()), SIGKILL), 0);
    QTRY_COMPARE_WITH_TIMEOUT(closes, 1, 60000); // the web engine may take long to end on a loaded machine
    user.stop();
    QCOMPARE(asked > 0, userCloses);
    QTest::qWait(200);
    QCOMPARE(closes, 1);
    QCOMPARE(tokens, 0);
    useWebsite(m_standin);
}

void WebSignInTest::ownerCloseIsSilent()
{
    useWebsite(m_manualStandin);
    AttendanceStore store(false);
    store.loginWithFeishu();
    QVERIFY(m_manualStandin.waitForSeenToken(60000));
    store.logout();
    QTRY_COMPARE_WITH_TIMEOUT(runningHelpers().size(), 0, 15000); // asked to close, it exits on its own
    QVERIFY(!store.token());
    QVERIFY(store.message().isEmpty());
    useWebsite(m_standin);
}

void WebSignInTest::secondWebSignInReplacesTheFirst()
{
    useWebsite(m_manualStandin);
    AttendanceStore store(false);
    store.loginWithFeishu();
    QVERIFY(m_manualStandin.waitForSeenToken(60000));
    m_manualStandin.takeSeenTokens();
    store.loginWithFeishu();
    QVERIFY(m_manualStandin.waitForSeenToken(60000));
    QTRY_COMPARE_WITH_TIMEOUT(runningHelpers().size(), 1, 15000);
    store.logout();
    QTRY_COMPARE_WITH_TIMEOUT(runningHelpers().size(), 0, 15000);
    useWebsite(m_standin);
}

QTEST_GUILESS_MAIN(WebSignInTest)
#include "tst_websignin.moc"
