#include "store/AttendanceStore.h"

#include "platform/secrets/Keychain.h"
#include "service/TransportErrors.h"
#include "support/Await.h"
#include "support/ConnectProxy.h"
#include "support/StandinProcess.h"
#include "support/TestEnvironment.h"
#include "support/TitleHistory.h"
#include "support/X11Windows.h"
#include "views/AttendanceMenuView.h"
#include "websignin/FeishuLoginController.h"
#include "websignin/TokenHandOver.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMultiHash>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A token whose first segment is base64url JSON with this "exp".
QString tokenWithExpiry(double exp, bool withSignature = true)
{
    // The number is written as given; the tests pass milliseconds since the epoch.
    const QByteArray payload = QJsonDocument(QJsonObject{{"exp", exp}}).toJson(QJsonDocument::Compact);
    const QString segment =
        QString::fromLatin1(payload.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    // Without a signature the result has no dot and uses the plain base64 alphabet with its
    // padding, so a reader must cope with both forms.
    return withSignature ? segment + QStringLiteral(".sig") : QString::fromLatin1(payload.toBase64());
}

// The token the stand-in helper that hangs hands over; the service accepts it.
const QString hangingHelperToken = QStringLiteral("eyJleHAiOjF9.hanging-helper");

// The helpers this test has started and that still run; those of other runs on the machine don't count.
QList<qint64> runningHelpers(const QString &name = QStringLiteral("dyx-websignin"))
{
    QProcess pgrep;
    // -P keeps only direct children of this process and -x asks for the whole name. Linux cuts
    // process names to 15 characters; "dyx-websignin" has 13 and so still matches in full.
    pgrep.start(QStringLiteral("pgrep"), {"-P", QString::number(QCoreApplication::applicationPid()), "-x", name});
    pgrep.waitForFinished();
    QList<qint64> helpers;
    // Output such as "812\n" splits into "812" and an empty piece, which would otherwise count as
    // a helper with pid 0. No match gives no output and an empty list.
    for (const QByteArray &line : pgrep.readAllStandardOutput().split('\n'))
        if (!line.isEmpty())
            helpers.append(line.toLongLong());
    return helpers;
}

// A local port on which nothing listens.
quint16 closedPort()
{
    // The system picks a free port; the server closes when it goes out of scope on return, so the
    // number comes back with nobody listening on it.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

// True once a connection is accepted within two seconds. A local port without a listener refuses
// at once, so the negative answer is normally quick.
bool somethingListensOn(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(2000);
}

// The environment block the process was started with, its entries separated by NUL bytes. It is
// empty when the process is gone or can't be read, so a caller that checks for absent names must
// first check for one that is present.
QByteArray environmentOf(qint64 pid)
{
    QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
    return environ.open(QIODevice::ReadOnly) ? environ.readAll() : QByteArray();
}

// What each open descriptor of a process refers to ("pipe:[123]", "/dev/null", …), by number.
QMap<int, QString> descriptorsOf(qint64 pid)
{
    QMap<int, QString> targets;
    const QString folder = QStringLiteral("/proc/%1/fd").arg(pid);
    // Links like "pipe:[123]" point at no real path and look broken to QDir, which lists them only
    // with QDir::System.
    for (const QString &name : QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files)) {
        char target[4096];
        // readlink adds no terminating NUL, so the length it returns has to go along into the
        // conversion below. A descriptor closed since the listing gives -1 and is left out.
        const ssize_t n = ::readlink(QFile::encodeName(folder + u'/' + name).constData(), target, sizeof target);
        if (n > 0)
            targets.insert(name.toInt(), QString::fromLocal8Bit(target, n));
    }
    return targets;
}

// Every process started, directly or not, from `pid`.
QList<qint64> descendantsOf(qint64 pid)
{
    // Parent pid to child pids, gathered in one pass over /proc; processes started during the pass
    // may be absent.
    QMultiHash<qint64, qint64> children;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        // Entries that are no process, and processes that ended meanwhile, have no stat file to
        // open.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (name) state ppid …; the name may hold spaces and parentheses.
        const QByteArray line = stat.readAll();
        // Counting starts after the last parenthesis. "42 (a) b) S 7 1" leaves "S 7 1", so field 0
        // is the state and field 1 the parent, 7.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            children.insert(fields[1].toLongLong(), entry.toLongLong());
    }
    QList<qint64> found;
    // Goes down level by level: each pid taken from the queue adds its children both to the result
    // and to the queue. The starting pid itself is not in the result.
    QList<qint64> next{pid};
    while (!next.isEmpty()) {
        const QList<qint64> those = children.values(next.takeFirst());
        found += those;
        next += those;
    }
    return found;
}

// Permission bits including setuid, setgid and sticky. A missing folder gives 0, which can't be
// mistaken for the 0700 the test expects.
mode_t folderMode(const QString &path)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

} // namespace

// Qt Test runs initTestCase once, and init and cleanup around each test and each of its data rows.
// cleanup also runs after a failed check, so a test may return early and leave the shared settings
// to it.
class WebSignInTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void websiteTokenIsHandedOverAndRemembered();
    void expiredTokensAreRemovedAtDocumentStart_data();
    void expiredTokensAreRemovedAtDocumentStart();
    void userClosingTheWindowCallsOnClose();
    void failedWebSignInsSaySoInThePanel_data();
    void failedWebSignInsSaySoInThePanel();
    void tokenCountsAsSoonAsTheHelperWritesIt();
    void ownerCloseIsSilent();
    void secondWebSignInReplacesTheFirst();
    void windowStaysOnTheWeb_data();
    void windowStaysOnTheWeb();
    void helperRunsWithoutDebuggingAndKeepsItsDataPrivate();
    void webEngineCannotWriteTheHandOver();
    void websiteCertificateIsCheckedAgainstTheServiceCa_data();
    void websiteCertificateIsCheckedAgainstTheServiceCa();
    void websiteLoadsThroughTheProxy_data();
    void websiteLoadsThroughTheProxy();
    void proxyFailuresNameTheProxy_data();
    void proxyFailuresNameTheProxy();

private:
    void useWebsite(const StandinProcess &standin) const;
    // A web sign-in whose token and failure land in these; its window closing is no news.
    std::unique_ptr<FeishuLoginController> webSignIn(std::optional<QString> &token, QString &failure);
    // A shell script standing in for the helper program.
    QString fakeHelper(const QString &name, const QByteArray &script, bool executable = true) const;

    // Declared before the keychain reference, which is bound to a member of it.
    TestEnvironment m_environment;
    Keychain &m_keychain = m_environment.shared().keychain;
    QTemporaryDir m_home;
    QTemporaryDir m_scratch;
    // Signs in without a user and also accepts the fixed token that the hanging script hands over.
    StandinProcess m_standin{{"--automatic-sign-in", "--accept-token", hangingHelperToken}};
    // Started without automatic sign-in, so its page stays open. Tests that need a helper that
    // keeps running use this one.
    StandinProcess m_manualStandin;
    // Its CA is nowhere but in the settings of a test that names it.
    StandinProcess m_privateCaStandin;
};

// The web engine trusts certificates through the NSS database of HOME; certificate checks stay on.
void WebSignInTest::initTestCase()
{
    // Set before any helper starts, since child processes inherit HOME, and it keeps the user's
    // own certificate database out of the tests.
    qputenv("HOME", QFile::encodeName(m_home.path()));
    const QString database = QStringLiteral("sql:") + m_home.path() + QStringLiteral("/.pki/nssdb");
    // certutil creates the database files but needs the folder to exist.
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
    // A token left by the previous test would otherwise still be in the keychain when the next
    // store is made. The wait ensures the deletion has finished before the test begins.
    QCoro::waitFor(m_keychain.deleteItem(Keychain::tokenService, Keychain::tokenAccount));
    for (StandinProcess *standin : {&m_standin, &m_manualStandin, &m_privateCaStandin}) {
        // Taking the records empties them; a late request of the previous test's page would
        // otherwise satisfy a wait or break a check for no requests.
        standin->takeRequests();
        standin->takeSeenTokens();
    }
}

void WebSignInTest::cleanup()
{
    // Unset for every test, because a proxy left in the environment would reroute the helpers of
    // later tests.
    qunsetenv("https_proxy");
    qunsetenv("no_proxy");
    // Drops a script set by the test, so that the next one runs the real helper again.
    m_environment.shared().webSignInHelper.clear();
    useWebsite(m_standin);
}

// The helper reads the settings when it starts; the store's own client keeps the first ones.
void WebSignInTest::useWebsite(const StandinProcess &standin) const
{
    m_environment.writeSettings(
        {{"dyx.service.host", standin.host()}, {"dyx.service.caCertificates", standin.caPath()}});
}

std::unique_ptr<FeishuLoginController> WebSignInTest::webSignIn(std::optional<QString> &token, QString &failure)
{
    // The callbacks write through references, so callers declare both variables before the
    // controller, which is then destroyed first.
    return std::make_unique<FeishuLoginController>(
        m_environment.settings(), m_environment.shared().webProfile,
        [&token](const QString &handed) { token = handed; }, [] {},
        [&failure](const QString &text) { failure = text; });
}

QString WebSignInTest::fakeHelper(const QString &name, const QByteArray &script, bool executable) const
{
    QFile file(m_scratch.filePath(name));
    // A script that can't be written would make the tests fail for misleading reasons, so the
    // whole run ends here.
    if (!file.open(QIODevice::WriteOnly) || file.write("#!/bin/sh\n" + script + "\n") < 0)
        qFatal("cannot write %s", qPrintable(file.fileName()));
    // Without the owner's execute bit the file exists but can't be started, which is a different
    // failure from a missing program.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | (executable ? QFile::ExeOwner : QFile::Permissions()));
    return file.fileName();
}

void WebSignInTest::websiteTokenIsHandedOverAndRemembered()
{
    AttendanceStore store(m_environment.shared(), false);
    // A typed password is there so that the check below can show the web sign-in clears it.
    store.setPassword("typed");
    // Created before the sign-in starts, to catch the titles from the first one on.
    const TitleHistory titles(store);
    store.loginWithFeishu();
    QTRY_VERIFY_WITH_TIMEOUT(store.token().has_value(), 60000);
    const QString token = *store.token();
    // Not the item that the Feishu page on the other host keeps under the same name.
    QVERIFY2(token.endsWith(".standin-signature"), qPrintable(token));
    QVERIFY(store.password().isEmpty());
    // Read back from the keychain itself, not from the store, to prove the token was saved.
    QCOMPARE(awaitTask(m_keychain.read(Keychain::tokenService, Keychain::tokenAccount)).token(), token);
    QTRY_VERIFY_WITH_TIMEOUT(store.day().has_value(), 10000); // the refresh with the website's token
    QCOMPARE(store.userName(), "林晓雨");
    QVERIFY2(titles.text().startsWith("考勤 登录 → 考勤 同步中 → "), qPrintable(titles.text()));

    store.logout();
    QVERIFY(!awaitTask(m_keychain.read(Keychain::tokenService, Keychain::tokenAccount)).token());
    // Forgets the requests of the first sign-in, so the loop at the end looks at the second one
    // only.
    m_standin.takeRequests();

    // The website still holds its sign-in: the next web sign-in needs no sign-in flow.
    QElapsedTimer elapsed;
    elapsed.start();
    store.loginWithFeishu();
    QTRY_VERIFY_WITH_TIMEOUT(store.token().has_value(), 30000);
    // Logging out removes the token from the keychain but not from the web profile, so the very
    // same token comes back.
    QCOMPARE(*store.token(), token);
    for (const StandinProcess::Request &request : m_standin.takeRequests())
        QVERIFY2(request.path != QLatin1String("/authorize"), "signed in anew");
}

void WebSignInTest::expiredTokensAreRemovedAtDocumentStart_data()
{
    QTest::addColumn<QString>("seed");
    QTest::addColumn<bool>("stays");

    // Milliseconds, the unit in which the website's tokens state their expiry.
    const double now = double(QDateTime::currentMSecsSinceEpoch());
    QTest::newRow("expired") << tokenWithExpiry(now - 60'000) << false;
    // An hour ahead if read as seconds, but long past as milliseconds: at 1,700,000,000,000 the
    // token says 1,700,003,600. It therefore counts as expired.
    QTest::newRow("exp in seconds") << tokenWithExpiry(std::floor(now / 1000) + 3600) << false;
    QTest::newRow("no exp") << QString::fromLatin1(QByteArray(R"({"sub":"u1"})").toBase64()) + ".sig" << false;
    // An hour ahead, and with no dot the whole text is the payload; it must survive unchanged.
    QTest::newRow("without a dot, valid") << tokenWithExpiry(now + 3'600'000, false) << true;
}

void WebSignInTest::expiredTokensAreRemovedAtDocumentStart()
{
    QFETCH(QString, seed);
    QFETCH(bool, stays);

    // Seeded before the window opens, so that the token is already there when the page loads.
    m_standin.seedToken(seed);
    FeishuLoginController controller(
        m_environment.settings(), m_environment.shared().webProfile, [](const QString &) {}, [] {},
        [](const QString &) {});
    controller.show();
    QVERIFY(m_standin.waitForSeenToken(60000));
    // What the page's own script found, right after the script at document start.
    QCOMPARE(m_standin.takeSeenTokens().first(), stays ? seed : QString());
    controller.close();
}

void WebSignInTest::userClosingTheWindowCallsOnClose()
{
    // With no automatic sign-in no token can arrive first and close the window in the user's
    // place.
    useWebsite(m_manualStandin);
    int tokens = 0;
    int closes = 0;
    int failures = 0;
    FeishuLoginController controller(
        m_environment.settings(), m_environment.shared().webProfile, [&tokens](const QString &) { ++tokens; },
        [&closes] { ++closes; }, [&failures](const QString &) { ++failures; });
    controller.show();
    QVERIFY(m_manualStandin.waitForSeenToken(60000)); // the page is up, waiting for the user
    const QList<qint64> helpers = runningHelpers();
    QCOMPARE(helpers.size(), 1);
    // The user clicks the window's close button once, as soon as the window is on screen.
    QVERIFY(QTest::qWaitFor([helper = helpers.first()] { return closeWindowsOf(helper) > 0; }, 10000));
    QTRY_COMPARE_WITH_TIMEOUT(closes, 1, 30000); // the web engine may take long to end on a loaded machine
    // Gives a second call of the close callback, or a late failure, time to show up before the
    // counts are checked.
    QTest::qWait(200);
    QCOMPARE(closes, 1);
    QCOMPARE(tokens, 0);
    QCOMPARE(failures, 0);
}

void WebSignInTest::failedWebSignInsSaySoInThePanel_data()
{
    QTest::addColumn<QString>("helper");
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("killHelper");
    QTest::addColumn<QString>("message");

    // A killed helper and one that writes an unknown line end in the same message, since neither
    // handed over a token.
    const QString broke = QStringLiteral("飞书登录窗口意外退出，请重试");
    QTest::newRow("program missing") << "missing"
                                     << "manual" << false << "找不到飞书登录组件，请重新安装本应用";
    QTest::newRow("program not executable") << "not executable"
                                            << "manual" << false << "飞书登录组件无法启动";
    QTest::newRow("helper crashes") << "real"
                                    << "manual" << true << broke;
    QTest::newRow("helper writes something else") << "garbage"
                                                  << "manual" << false << broke;
    QTest::newRow("website unreachable") << "real"
                                         << "closed port" << false << "无法打开考勤网站，请检查网络或服务地址";
    QTest::newRow("no service host") << "real"
                                     << "none" << false << "尚未设置考勤服务地址，请先在设置中填写服务主机";
}

void WebSignInTest::failedWebSignInsSaySoInThePanel()
{
    QFETCH(QString, helper);
    QFETCH(QString, host);
    QFETCH(bool, killHelper);
    QFETCH(QString, message);

    // "real" matches no branch and leaves the helper setting as it is.
    if (helper == QLatin1String("missing"))
        m_environment.shared().webSignInHelper = m_scratch.filePath("no-such-helper");
    else if (helper == QLatin1String("not executable"))
        m_environment.shared().webSignInHelper = fakeHelper("plain-file", "exit 0", false);
    else if (helper == QLatin1String("garbage"))
        m_environment.shared().webSignInHelper = fakeHelper("garbage", "echo 'not a token'");
    if (host == QLatin1String("manual"))
        useWebsite(m_manualStandin);
    else if (host == QLatin1String("closed port"))
        m_environment.writeSettings({{"dyx.service.host", QStringLiteral("127.0.0.1:%1").arg(closedPort())}});
    else
        m_environment.writeSettings({});

    AttendanceStore store(m_environment.shared(), false);
    AttendanceMenuView panel(store);
    QStringList messages;
    // Connected after the store is made and before the first press, so the list holds just the
    // changes caused by the presses. Each press first clears the message and then sets the
    // failure, which gives two entries per round; the list grows and is compared as a whole.
    connect(&store, &AttendanceStore::messageChanged, this, [&] { messages.append(store.message()); });
    // The second press shows that the button works again after the failure.
    for (const QStringList &expected : {QStringList{"", message}, QStringList{"", message, "", message}}) {
        panel.findChild<QPushButton *>("feishuButton")->click();
        if (killHelper) {
            // Killing waits until the page is up, so the helper dies during the sign-in and not
            // while it starts.
            QVERIFY(m_manualStandin.waitForSeenToken(60000));
            // Emptied so that the wait in the second round is met by the second helper's page, not
            // by this one.
            m_manualStandin.takeSeenTokens();
            const QList<qint64> helpers = runningHelpers();
            QCOMPARE(helpers.size(), 1);
            QCOMPARE(::kill(pid_t(helpers.first()), SIGKILL), 0);
        }
        QTRY_COMPARE_WITH_TIMEOUT(messages, expected, 60000);
        QCOMPARE(panel.findChild<QLabel *>("errorLine")->text(), message);
        QVERIFY(!store.token());
    }
}

// The helper may hang while it closes its window and writes its data: the sign-in must not wait for it.
void WebSignInTest::tokenCountsAsSoonAsTheHelperWritesIt()
{
    // The token line comes from a file of the test's own, never from the script's text.
    QFile handOver(m_scratch.filePath("hand-over"));
    QVERIFY(handOver.open(QIODevice::WriteOnly) && handOver.write(tokenHandOverLine(hangingHelperToken)) > 0);
    handOver.close();
    // exec replaces the shell by sleep, so the helper keeps its pid and its standard output stays
    // open. The process is then found under the name "sleep".
    m_environment.shared().webSignInHelper =
        fakeHelper("hanging", "cat '" + QFile::encodeName(handOver.fileName()) + "'\nexec sleep 600");
    AttendanceStore store(m_environment.shared(), false);
    store.loginWithFeishu();
    // Five seconds against a sleep of 600: this passes only if the token is taken from the line
    // itself and not when the helper exits.
    QTRY_COMPARE_WITH_TIMEOUT(store.token(), std::optional(hangingHelperToken), 5000);
    QCOMPARE(awaitTask(m_keychain.read(Keychain::tokenService, Keychain::tokenAccount)).token(), hangingHelperToken);
    QTRY_VERIFY_WITH_TIMEOUT(store.day().has_value(), 10000);
    QVERIFY(store.message().isEmpty());
    // Asked to close, it does not: it is ended after a while.
    QCOMPARE(runningHelpers("sleep").size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(runningHelpers("sleep").size(), 0, 20000);
    // Ending the stuck helper by force must neither undo the sign-in nor count as a crash.
    QVERIFY(store.token());
}

void WebSignInTest::ownerCloseIsSilent()
{
    useWebsite(m_manualStandin);
    AttendanceStore store(m_environment.shared(), false);
    store.loginWithFeishu();
    // Logging out earlier could meet a helper that has not opened its page yet; the test is about
    // closing a running one.
    QVERIFY(m_manualStandin.waitForSeenToken(60000));
    store.logout();
    QTRY_COMPARE_WITH_TIMEOUT(runningHelpers().size(), 0, 15000); // asked to close, it exits on its own
    QVERIFY(!store.token());
    // An exit the program asked for must not be reported as an unexpected end.
    QVERIFY(store.message().isEmpty());
}

// Both would use the one web profile on disk: the second helper starts only once the first has exited.
void WebSignInTest::secondWebSignInReplacesTheFirst()
{
    useWebsite(m_manualStandin);
    AttendanceStore store(m_environment.shared(), false);
    store.loginWithFeishu();
    QVERIFY(m_manualStandin.waitForSeenToken(60000));
    // Without this the wait for the second page would be met at once by the first page's report.
    m_manualStandin.takeSeenTokens();
    const QList<qint64> first = runningHelpers();
    QCOMPARE(first.size(), 1);
    store.loginWithFeishu();
    // Highest number of helpers seen in any poll. A clean change reads 1, 0, 1 and leaves 1; an
    // overlap caught by a poll would leave 2.
    qsizetype most = 0;
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QList<qint64> helpers = runningHelpers();
            most = std::max(most, helpers.size());
            // An empty list is the gap between the two helpers, so waiting goes on until another
            // pid appears.
            return !helpers.isEmpty() && helpers != first;
        },
        30000));
    QCOMPARE(most, 1);
    QVERIFY(m_manualStandin.waitForSeenToken(60000));
    QCOMPARE(runningHelpers().size(), 1);
    store.logout();
    QTRY_COMPARE_WITH_TIMEOUT(runningHelpers().size(), 0, 15000);
}

void WebSignInTest::windowStaysOnTheWeb_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<bool>("leaves");

    // Each escape reports itself to the stand-in if it ever runs.
    const QByteArray report = "<script>fetch('https://" + m_manualStandin.host().toUtf8() +
                              "/__seen', {method: 'POST', mode: 'no-cors', body: 'escaped'});</script>";
    QFile local(m_scratch.filePath("escape.html"));
    QVERIFY(local.open(QIODevice::WriteOnly));
    local.write(report);
    // The one allowed case: the request for /help proves that the page opened, and the old page
    // must then be gone.
    QTest::newRow("a website page in a new window opens here")
        << QStringLiteral("https://%1/help").arg(m_manualStandin.host()) << false << true;
    QTest::newRow("file") << QUrl::fromLocalFile(local.fileName()).toString() << false << false;
    QTest::newRow("data") << QStringLiteral("data:text/html,") + QString::fromUtf8(report) << false << false;
    // The relative path would work only if the script ran within the website's own page.
    QTest::newRow("javascript") << QStringLiteral("javascript:fetch('/__seen', {method: 'POST', body: 'escaped'})")
                                << false << false;
    // Nothing listens on this port, so the navigation is judged by whether the website's page is
    // still there to report "stayed".
    QTest::newRow("plain http, in place") << QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()) << true << false;
}

void WebSignInTest::windowStaysOnTheWeb()
{
    QFETCH(QString, url);
    QFETCH(bool, inPlace);
    QFETCH(bool, leaves);

    useWebsite(m_manualStandin);
    // Set before the window opens, so the page finds its target when it loads.
    m_manualStandin.tryToLeaveFor(url, inPlace);
    FeishuLoginController controller(
        m_environment.settings(), m_environment.shared().webProfile, [](const QString &) {}, [] {},
        [](const QString &) {});
    controller.show();
    QStringList seen;
    QList<StandinProcess::Request> requests;
    const auto reported = [&](const QString &what) {
        m_manualStandin.waitForSeenToken(100);
        seen += m_manualStandin.takeSeenTokens();
        return seen.contains(what);
    };
    // Collected across polls for the same reason as above.
    const auto requested = [&](const QString &path) {
        requests += m_manualStandin.takeRequests();
        return std::any_of(requests.cbegin(), requests.cend(),
                           [&path](const StandinProcess::Request &request) { return request.path == path; });
    };
    if (leaves) {
        QVERIFY(QTest::qWaitFor([&] { return requested("/help"); }, 60000));
        // Gives a page that wrongly stayed open time to say so; an immediate check would pass too
        // early.
        QTest::qWait(3000);
        QVERIFY2(!reported("stayed"), qPrintable(seen.join(", ")));
    } else {
        QVERIFY2(QTest::qWaitFor([&] { return reported("stayed"); }, 60000), qPrintable(seen.join(", ")));
        QVERIFY2(!seen.contains("escaped"), qPrintable(seen.join(", ")));
    }
    controller.close();
}

// The web engine's debugging switches in the tray program's environment would open a port through which
// any local program reads the website's token; the folder of the website's data is the user's alone,
// even when an earlier version left it open.
void WebSignInTest::helperRunsWithoutDebuggingAndKeepsItsDataPrivate()
{
    const QString dataFolder = qEnvironmentVariable("XDG_DATA_HOME") + "/dyx-attendance/QtWebEngine/websignin";
    // Follows the usual rule for cache folders: XDG_CACHE_HOME, or .cache under HOME when it is
    // unset.
    const QString cacheFolder =
        qEnvironmentVariable("XDG_CACHE_HOME", m_home.path() + "/.cache") + "/dyx-attendance/QtWebEngine/websignin";
    for (const QString &folder : {dataFolder, cacheFolder}) {
        QVERIFY(QDir().mkpath(folder));
        // Amounts to 0755, readable by everyone, so the 0700 found later must have been set by the
        // sign-in and not by the folder's creation.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                  QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                  QFile::ExeOther));
    }
    // One port per switch, so that each switch is shown to be without effect on its own.
    const quint16 debuggingPort = closedPort();
    const quint16 flagsPort = closedPort();
    qputenv("QTWEBENGINE_REMOTE_DEBUGGING", QByteArray::number(debuggingPort));
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--remote-debugging-port=" + QByteArray::number(flagsPort));
    qputenv("XDG_ACTIVATION_TOKEN", "inherited-from-the-launcher");

    useWebsite(m_manualStandin);
    AttendanceStore store(m_environment.shared(), false);
    store.loginWithFeishu();
    // Kept in a variable instead of checked at once: a failing QVERIFY returns from the function,
    // and the three variables would stay set for the tests that follow.
    const bool pageUp = m_manualStandin.waitForSeenToken(60000);
    qunsetenv("QTWEBENGINE_REMOTE_DEBUGGING");
    qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    qunsetenv("XDG_ACTIVATION_TOKEN");
    QVERIFY(pageUp);
    const QList<qint64> helpers = runningHelpers();
    QCOMPARE(helpers.size(), 1);
    const QByteArray environment = environmentOf(helpers.first());
    // Shows that the environment could be read at all; the checks for absent names below would
    // also pass on an empty one.
    QVERIFY(environment.contains("XDG_DATA_HOME="));
    QVERIFY(!environment.contains("QTWEBENGINE_REMOTE_DEBUGGING="));
    QVERIFY(!environment.contains("QTWEBENGINE_CHROMIUM_FLAGS="));
    QVERIFY(!environment.contains("XDG_ACTIVATION_TOKEN="));
    // This switch is passed on as it is: present for the helper exactly when it is present here.
    QCOMPARE(environment.contains("QTWEBENGINE_DISABLE_SANDBOX="),
             qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"));
    // Checked while the helper is still running, since a debugging port would close together with
    // it.
    QVERIFY(!somethingListensOn(debuggingPort));
    QVERIFY(!somethingListensOn(flagsPort));
    QCOMPARE(folderMode(dataFolder), mode_t(0700));
    QCOMPARE(folderMode(cacheFolder), mode_t(0700));
    store.logout();
    QTRY_COMPARE_WITH_TIMEOUT(runningHelpers().size(), 0, 15000);
}

// The token goes home on the helper's standard output as the tray program started it; the web engine's
// processes, a page's renderer among them, must not hold that pipe, or a page that took one over could
// hand over a token of its own.
void WebSignInTest::webEngineCannotWriteTheHandOver()
{
    useWebsite(m_manualStandin);
    AttendanceStore store(m_environment.shared(), false);
    store.loginWithFeishu();
    // Waits for the page, so that the web engine's processes exist when their descriptors are
    // read.
    QVERIFY(m_manualStandin.waitForSeenToken(60000));
    const QList<qint64> helpers = runningHelpers();
    QCOMPARE(helpers.size(), 1);

    const QMap<int, QString> helperFds = descriptorsOf(helpers.first());
    // The helper has put /dev/null in the place of its standard output, so whatever it starts
    // inherits that instead of the pipe.
    QCOMPARE(helperFds.value(STDOUT_FILENO), "/dev/null");
    // The pipes this process made for the helper, other than its stdin: not those all of them inherit.
    const QList<QString> ours = descriptorsOf(QCoreApplication::applicationPid()).values();
    // Pipes that the parent of this process holds too, such as those of a test runner, were not
    // made for the helper.
    const QList<QString> inherited = descriptorsOf(::getppid()).values();
    QStringList handOver;
    for (auto fd = helperFds.cbegin(); fd != helperFds.cend(); ++fd) {
        // For example, descriptor 7 on "pipe:[81]" counts if this process holds pipe 81, its
        // parent does not, and the helper's stdin is another pipe.
        if (fd.key() > STDERR_FILENO && fd.value().startsWith("pipe:") && ours.contains(fd.value()) &&
            !inherited.contains(fd.value()) && fd.value() != helperFds.value(STDIN_FILENO))
            handOver << fd.value();
    }
    // Exactly one must remain: none would leave nothing to compare with, and several would not
    // tell which one carries the token.
    QCOMPARE(handOver.size(), 1);

    const QList<qint64> engine = descendantsOf(helpers.first());
    // With an empty list the loop below would check nothing and still pass.
    QVERIFY(!engine.isEmpty()); // the web engine's zygote and renderers
    for (const qint64 process : engine) {
        const QMap<int, QString> fds = descriptorsOf(process);
        // Looks at all descriptors, because a process could write to the pipe under any number.
        QVERIFY2(!fds.values().contains(handOver.first()), qPrintable(QString::number(process)));
        QVERIFY(fds.value(STDOUT_FILENO) != handOver.first());
    }
    store.logout();
    QTRY_COMPARE_WITH_TIMEOUT(runningHelpers().size(), 0, 15000);
}

void WebSignInTest::websiteCertificateIsCheckedAgainstTheServiceCa_data()
{
    QTest::addColumn<QString>("caSetting");
    QTest::addColumn<bool>("signsIn");

    QTest::newRow("the setting names the website's CA") << m_privateCaStandin.caPath() << true;
    // Same name as the website's CA, another key.
    QTest::newRow("the setting names an unrelated CA")
        << QStringLiteral(DYX_TEST_DATA_DIR "/unrelated-ca.pem") << false;
    QTest::newRow("no setting") << QString() << false;
}

void WebSignInTest::websiteCertificateIsCheckedAgainstTheServiceCa()
{
    QFETCH(QString, caSetting);
    QFETCH(bool, signsIn);

    QVariantMap settings{{"dyx.service.host", m_privateCaStandin.host()}};
    // For "no setting" the key is left out altogether, not written with an empty value.
    if (!caSetting.isEmpty())
        settings.insert("dyx.service.caCertificates", caSetting);
    m_environment.writeSettings(settings);
    // The website already holds a sign-in: no other host takes part.
    const QString seed = tokenWithExpiry(double(QDateTime::currentMSecsSinceEpoch()) + 3'600'000);
    // Only the case that should succeed is seeded; in the others the page must never load.
    if (signsIn)
        m_privateCaStandin.seedToken(seed);
    std::optional<QString> token;
    QString failure;
    const auto controller = webSignIn(token, failure);
    controller->show();
    if (signsIn) {
        // The seeded token comes back unchanged, which shows that the page loaded and its storage
        // was read.
        QTRY_COMPARE_WITH_TIMEOUT(token, std::optional(seed), 60000);
        QVERIFY(failure.isEmpty());
        return;
    }
    // A refused certificate gives the same message as a website that can't be reached.
    QTRY_COMPARE_WITH_TIMEOUT(failure, "无法打开考勤网站，请检查网络或服务地址", 60000);
    QVERIFY(!token);
    QVERIFY(m_privateCaStandin.takeRequests().isEmpty()); // nothing was sent over the refused connection
}

void WebSignInTest::websiteLoadsThroughTheProxy_data()
{
    QTest::addColumn<QString>("noProxy");
    QTest::addColumn<bool>("throughProxy");

    QTest::newRow("https_proxy") << QString() << true;
    // The website is on this machine, so these names exempt it from the proxy.
    QTest::newRow("no_proxy names the website") << QStringLiteral("localhost,127.0.0.1") << false;
}

// The web engine takes the tray program's way to the website: the proxy of the environment, by CONNECT,
// with the credentials of the environment, or none when no_proxy names the website.
void WebSignInTest::websiteLoadsThroughTheProxy()
{
    QFETCH(QString, noProxy);
    QFETCH(bool, throughProxy);

    ConnectProxy proxy;
    proxy.requireCredentials("zhang@corp", "p:ss");
    // The "@" and ":" inside the credentials are percent-encoded, as they would otherwise split
    // the URL in the wrong place. "zhang%40corp" and "p%3Ass" must arrive as "zhang@corp" and
    // "p:ss".
    qputenv("https_proxy", "http://zhang%40corp:p%3Ass@" + proxy.name().toUtf8());
    if (!noProxy.isEmpty())
        qputenv("no_proxy", noProxy.toUtf8());
    // Valid for an hour, so it is kept at document start and handed over without a sign-in flow,
    // and no other host should show up at the proxy.
    const QString seed = tokenWithExpiry(double(QDateTime::currentMSecsSinceEpoch()) + 3'600'000);
    m_standin.seedToken(seed);
    std::optional<QString> token;
    QString failure;
    const auto controller = webSignIn(token, failure);
    controller->show();
    QTRY_COMPARE_WITH_TIMEOUT(token, std::optional(seed), 60000);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const QList<ConnectProxy::Seen> seen = proxy.takeSeen();
    // The token alone does not tell the way it came; the proxy's record shows whether the website
    // was reached through it or directly.
    QCOMPARE(ConnectProxy::targetsOf(seen), throughProxy ? QStringList{m_standin.host()} : QStringList{});
    // One tunnel with credentials is enough, because a client may first ask without them and
    // repeat the request once challenged.
    if (throughProxy)
        QVERIFY(std::any_of(seen.cbegin(), seen.cend(), [](const ConnectProxy::Seen &s) { return s.withCredentials; }));
}

void WebSignInTest::proxyFailuresNameTheProxy_data()
{
    // An int and not the enum, so that -1 can stand for no proxy at all.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("asksForCredentials");

    QTest::newRow("nobody listens") << -1 << false;
    QTest::newRow("refuses the tunnel") << int(ConnectProxy::Mode::Refuse) << false;
    QTest::newRow("asks for credentials") << int(ConnectProxy::Mode::AskForCredentials) << true;
}

void WebSignInTest::proxyFailuresNameTheProxy()
{
    QFETCH(int, mode);
    QFETCH(bool, asksForCredentials);

    ConnectProxy proxy;
    // -1 becomes 0 to give a usable mode; it has no effect there, since the name below then points
    // to a closed port and not to this proxy.
    proxy.setMode(ConnectProxy::Mode(std::max(mode, 0)));
    // Also used for the expected text, so the message must name the very proxy that was set.
    const QString name = mode < 0 ? QStringLiteral("127.0.0.1:%1").arg(closedPort()) : proxy.name();
    qputenv("https_proxy", "http://" + name.toUtf8());
    QString failure;
    FeishuLoginController controller(
        m_environment.settings(), m_environment.shared().webProfile, [](const QString &) {}, [] {},
        [&failure](const QString &text) { failure = text; });
    controller.show();
    QTRY_VERIFY_WITH_TIMEOUT(!failure.isEmpty(), 60000);
    QCOMPARE(failure, asksForCredentials ? proxyAuthenticationText(name) : proxyUnreachableText(name));
    // The website itself is up, so any request here would mean that the helper went around the
    // failing proxy.
    QVERIFY(m_standin.takeRequests().isEmpty());
}

// Provides the application object that the panel's widgets need, unlike the GUI-less main of the
// queue's test.
QTEST_MAIN(WebSignInTest)
#include "tst_websignin.moc"
