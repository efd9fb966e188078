/*
 * Takes the sign-in form of a store through its states: when login is allowed, what is sent and
 * saved on success, what remains after a refusal, and what logout does with nobody signed in. A
 * successful login makes two requests, the sign-in and then a refresh carrying the token just
 * received, and the tests script and count the replies accordingly. The stores are built without
 * polling and without a token, so they start signed out. Keychain and settings outlive each store,
 * which is how the tests see what was saved.
 */
#include "store/AttendanceStore.h"

#include "platform/secrets/Keychain.h"
#include "platform/settings/Settings.h"
#include "support/Await.h"
#include "support/StandinProcess.h"
#include "support/TestEnvironment.h"
#include "support/TitleHistory.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

class SignInTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void canLogin_data();
    void canLogin();
    void accountIsTrimmedForSendingAndSaving_data();
    void accountIsTrimmedForSendingAndSaving();
    void failedSignInKeepsTheForm();
    void logoutWhileSignedOutIsHarmless();

private:
    TestEnvironment m_environment;
    Keychain &m_keychain = m_environment.shared().keychain;
    StandinProcess m_standin;
};

void SignInTest::initTestCase()
{
    m_environment.writeSettings(
        {{"dyx.service.host", m_standin.host()}, {"dyx.service.caCertificates", m_standin.caPath()}});
}

void SignInTest::init()
{
    // A successful sign-in in an earlier row leaves its token in the shared keychain; removing it
    // keeps the rows independent.
    QCoro::waitFor(m_keychain.deleteItem(Keychain::tokenService, Keychain::tokenAccount));
    m_standin.takeRequests();
}

void SignInTest::canLogin_data()
{
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("account and password") << "zhangsan"
                                          << "pw" << true;
    QTest::newRow("no password") << "zhangsan"
                                 << "" << false;
    // Only an empty password blocks the login; spaces are taken as a real password.
    QTest::newRow("password of spaces") << "zhangsan"
                                        << "   " << true;
    // Covers ASCII blanks together with the ideographic space U+3000, the line separator U+2028
    // and the next-line control U+0085. An account made up of nothing else counts as missing.
    QTest::newRow("account of spaces and line breaks") << " \t\n\r\u3000\u2028\u0085 "
                                                       << "pw" << false;
    QTest::newRow("account ending in a line break") << "zhangsan\n"
                                                    << "pw" << true;
    QTest::newRow("empty account") << ""
                                   << "pw" << false;
}

void SignInTest::canLogin()
{
    QFETCH(QString, username);
    QFETCH(QString, password);
    QFETCH(bool, enabled);

    AttendanceStore store(m_environment.shared(), false);
    store.setUsername(username);
    store.setPassword(password);
    QCOMPARE(store.canLogin(), enabled);
    if (enabled)
        return;
    QCoro::waitFor(store.login()); // does nothing
    QVERIFY(m_standin.takeRequests().isEmpty());
    QVERIFY(!store.isBusy());
}

void SignInTest::accountIsTrimmedForSendingAndSaving_data()
{
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("sent");

    QTest::newRow("surrounding spaces") << "  zhangsan\u3000"
                                        << "secret"
                                        << "zhangsan";
    // Trimming is narrower than the check in canLogin(): a line break counts as blank when
    // deciding whether there is an account, yet it is not stripped from one that has other
    // characters. Spaces, including U+3000, are.
    QTest::newRow("trailing line break is kept") << "zhangsan\n"
                                                 << "secret"
                                                 << "zhangsan\n";
    QTest::newRow("password of three spaces") << "zhangsan"
                                              << "   "
                                              << "zhangsan";
}

void SignInTest::accountIsTrimmedForSendingAndSaving()
{
    QFETCH(QString, username);
    QFETCH(QString, password);
    QFETCH(QString, sent);

    AttendanceStore store(m_environment.shared(), false);
    store.setUsername(username);
    store.setPassword(password);
    // The order matters: the first reply answers the sign-in and the second the refresh that
    // login() runs before it completes.
    m_standin.setScript({{200, testData("login-success.json")}, {200, testData("attendance-today.json")}});
    // Created before login() so that the history opens with the signed-out title.
    const TitleHistory titles(store);
    QCoro::waitFor(store.login());

    const QList<StandinProcess::Request> requests = m_standin.takeRequests();
    QCOMPARE(requests.size(), 2); // the sign-in, then the refresh
    // Never "no data" for the instant between the sign-in and its fetch.
    QVERIFY2(titles.text().startsWith("考勤 登录 → 考勤 同步中 → "), qPrintable(titles.text()));
    const QJsonObject credentials = QJsonDocument::fromJson(requests[0].body).object();
    QCOMPARE(credentials.value("username").toString(), sent);
    // Compared with the typed text, so a password of three spaces has to arrive as three spaces.
    QCOMPARE(credentials.value("password").toString(), password);
    // The token from the first reply is already in use for the second request, within the same
    // login() call.
    QCOMPARE(requests[1].header("Authorization"), "Bearer tok-123");

    QCOMPARE(store.token(), QStringLiteral("tok-123"));
    QCOMPARE(store.userName(), "王五");
    QCOMPARE(store.username(), username); // the field keeps what was typed
    // Success clears the password from the store, whereas a refused sign-in keeps it.
    QVERIFY(store.password().isEmpty());
    QVERIFY(!store.isBusy());
    // The settings receive the trimmed account, the same text that was sent, although the field
    // still holds the untrimmed one.
    QCOMPARE(m_environment.settings().value("dyx.menubar.username").toString(), sent);
    QCOMPARE(awaitTask(m_keychain.read(Keychain::tokenService, Keychain::tokenAccount)).token(),
             QStringLiteral("tok-123"));
}

void SignInTest::failedSignInKeepsTheForm()
{
    AttendanceStore store(m_environment.shared(), false);
    store.setUsername("zhangsan");
    store.setPassword("wrong");
    // The refusal comes with status 200, so it has to be recognized from isSucc in the body, which
    // also supplies the message to show.
    m_standin.setScript({{200, R"({"isSucc": false, "err": {"message": "账号或密码错误"}})"}});
    QCoro::Task<> signingIn = store.login();
    QVERIFY(store.isBusy());
    // Both fields are filled, so it is the running sign-in alone that disables another one.
    QVERIFY(!store.canLogin());
    QCoro::waitFor(signingIn);

    QCOMPARE(store.message(), "账号或密码错误");
    QCOMPARE(store.password(), "wrong");
    QCOMPARE(store.username(), "zhangsan");
    QVERIFY(!store.token());
    QVERIFY(!store.isBusy());
    // Just the sign-in itself: without a token no refresh follows.
    QCOMPARE(m_standin.takeRequests().size(), 1);
}

void SignInTest::logoutWhileSignedOutIsHarmless()
{
    AttendanceStore store(m_environment.shared(), false);
    store.setUsername("zhangsan");
    store.setPassword("pw");
    // With no token to give up, logout() leaves the typed account and password alone and reports
    // nothing.
    store.logout();
    QVERIFY(!store.token());
    QCOMPARE(store.username(), "zhangsan"); // the form stays filled
    QCOMPARE(store.password(), "pw");
    QVERIFY(store.message().isEmpty());
}

QTEST_GUILESS_MAIN(SignInTest)
#include "tst_signin.moc"
