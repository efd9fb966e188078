/*
 * Drives AttendanceAPI over TLS against a scripted local service and compares both the Result and
 * the requests that arrived. A test usually sets the script, awaits login or attendance, then
 * takes the recorded requests: an empty list shows that nothing was sent, a single entry that
 * nothing was repeated. Script, recorded requests and proxy variables outlast a test, so init()
 * resets them. ServiceError::Kind sorts the failures: Setup for a call that cannot be made as
 * configured, Transport for the connection, InvalidResponse for the status, Decoding for the body
 * and Request for a refusal by the service.
 */
#include "service/AttendanceAPI.h"

#include "support/Await.h"
#include "support/ConnectProxy.h"
#include "support/StandinProcess.h"
#include "support/TestEnvironment.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QtTest>

Q_DECLARE_METATYPE(ServiceError::Kind)

using namespace std::chrono_literals;

class AttendanceAPITest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void statusAndBody_data();
    void statusAndBody();
    void loginSendsExactlyTheCredentials_data();
    void loginSendsExactlyTheCredentials();
    void attendanceSendsTheBearerToken_data();
    void attendanceSendsTheBearerToken();
    void tokenThatCannotBeAHeaderIsNeverSent_data();
    void tokenThatCannotBeAHeaderIsNeverSent();
    void redirectIsNotFollowed_data();
    void redirectIsNotFollowed();
    void silenceEndsInTimeout();
    void refusedConnection();
    void unknownCertificateAuthority_data();
    void unknownCertificateAuthority();
    void noServiceHost();
    void configuredServiceFollowsTheSettings();
    void destroyingTheClientEndsCallsInFlight();
    void proxyFromTheEnvironment_data();
    void proxyFromTheEnvironment();
    void proxyFailuresNameTheProxy_data();
    void proxyFailuresNameTheProxy();

private:
    AttendanceAPI *client() { return new AttendanceAPI(m_standin.apiBaseURL(), m_standin.caCertificates(), this); }

    TestEnvironment m_environment;
    StandinProcess m_standin;
};

// Both spellings are listed because a leftover of either, from the shell or an earlier row, could
// change the route of a later request.
const QStringList proxyVariables{"https_proxy", "HTTPS_PROXY", "no_proxy", "NO_PROXY"};

// "NAME=value" pairs, with {proxy} for the test proxy's host:port and {service} for the stand-in's.
void setProxyEnvironment(const QStringList &variables, const QString &proxy, const QString &service)
{
    // The environment belongs to the whole process, so the four names are cleared first: a row
    // that sets only one must not inherit the others.
    for (const QString &name : proxyVariables)
        qunsetenv(qPrintable(name));
    for (QString variable : variables) {
        variable.replace("{proxy}", proxy).replace("{service}", service);
        // Splits at the first equals sign, so a value may hold more of them. An entry must hold at
        // least one: without it indexOf() gives -1, which first() does not accept.
        const qsizetype equals = variable.indexOf(u'=');
        qputenv(qPrintable(variable.first(equals)), variable.mid(equals + 1).toUtf8());
    }
}

void AttendanceAPITest::init()
{
    // QtTest calls init() before each data row as well as before each plain test. Without this
    // line a proxy set in the developer's shell would carry the requests.
    setProxyEnvironment({}, {}, {});
    m_standin.setScript({}); // steps a failed test left unused
    // Discards what earlier tests left recorded, which would otherwise be counted in the next one.
    m_standin.takeRequests();
}

void AttendanceAPITest::statusAndBody_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<ServiceError::Kind>("kind");
    QTest::addColumn<QString>("description"); // exact, except for decoding failures: contained

    using K = ServiceError::Kind;
    const QByteArray valid = testData("attendance-at-work.json");
    const QByteArray refusal = testData("refusal-expired.json");
    const QString invalid = QStringLiteral("服务返回格式异常");
    // 199 and 200 mark the lower edge of the accepted statuses, 299 and 300 the upper. In the rows
    // that succeed, kind and description are fillers the test does not compare.
    QTest::newRow("200") << 200 << valid << true << K::Request << QString();
    QTest::newRow("299") << 299 << valid << true << K::Request << QString();
    // With status 200 the refusal's own message becomes the description. The same body under 401
    // or 500 gives the general message, because the status is judged before the body.
    QTest::newRow("200 refusal") << 200 << refusal << false << K::Request << QStringLiteral("登录已过期");
    QTest::newRow("199") << 199 << valid << false << K::InvalidResponse << invalid;
    QTest::newRow("300") << 300 << valid << false << K::InvalidResponse << invalid;
    QTest::newRow("401 with envelope") << 401 << refusal << false << K::InvalidResponse << invalid;
    QTest::newRow("500 with envelope") << 500 << refusal << false << K::InvalidResponse << invalid;
    // Qt reports these as protocol and proxy errors; they are still answers of the service.
    QTest::newRow("400") << 400 << refusal << false << K::InvalidResponse << invalid;
    QTest::newRow("407") << 407 << refusal << false << K::InvalidResponse << invalid;
    QTest::newRow("418") << 418 << valid << false << K::InvalidResponse << invalid;
    // A 204 passes the status check and fails only in decoding, where an empty body is an error of
    // its own.
    QTest::newRow("204 empty") << 204 << QByteArray() << false << K::Decoding << QStringLiteral("内容为空");
    QTest::newRow("200 html") << 200 << QByteArray("<!doctype html><title>维护中</title>") << false << K::Decoding
                              << QStringLiteral("不是有效的 JSON");
}

void AttendanceAPITest::statusAndBody()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, succeeds);
    QFETCH(ServiceError::Kind, kind);
    QFETCH(QString, description);

    m_standin.setScript({{status, body}});
    const Result<AttendanceResponse> result = awaitTask(client()->attendance("tok", "2024-05-06"));
    // One request whatever the status: the client does not repeat a call that failed.
    QCOMPARE(m_standin.takeRequests().size(), 1);
    QCOMPARE(result.ok(), succeeds);
    if (succeeds) {
        QCOMPARE(result.value().board.employeeList.at(0).days.at(0).first, "2024-05-06T09:00:00+08:00");
        return;
    }
    QCOMPARE(result.error().kind, kind);
    if (kind == ServiceError::Kind::Decoding)
        QVERIFY2(result.error().description.contains(description), qPrintable(result.error().description));
    else
        QCOMPARE(result.error().description, description);
}

void AttendanceAPITest::loginSendsExactlyTheCredentials_data()
{
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("password");

    QTest::newRow("plain") << "zhangsan"
                           << "secret";
    // The password ends in a backslash and a quote. Escaping the quotes alone would turn that end
    // into an escaped backslash and a quote that closes the JSON string early.
    QTest::newRow("quotes and backslashes") << "zhang\"san"
                                            << R"(p"a\ss\")";
    // The spaces at both ends belong to the password and must arrive untrimmed.
    QTest::newRow("Chinese and spaces") << "张三"
                                        << "  密码 ";
    QTest::newRow("line break and tab") << "zhangsan\n"
                                        << "a\tb";
}

void AttendanceAPITest::loginSendsExactlyTheCredentials()
{
    QFETCH(QString, username);
    QFETCH(QString, password);

    m_standin.setScript({{200, testData("login-success.json")}});
    const Result<LoginResult> result = awaitTask(client()->login(username, password));
    QVERIFY(result.ok());
    QCOMPARE(result.value().token, "tok-123");
    QCOMPARE(result.value().user.name, "王五");

    const QList<StandinProcess::Request> requests = m_standin.takeRequests();
    QCOMPARE(requests.size(), 1);
    const StandinProcess::Request &request = requests.first();
    QCOMPARE(request.method, "POST");
    QCOMPARE(request.path, "/api/dyx/auth/Login");
    QCOMPARE(request.header("Content-Type"), "application/json");
    // Login is the call that obtains the token, so there is none to send yet.
    QVERIFY(!request.hasHeader("Authorization"));
    // JSON writes a line break inside a string as a backslash and an n, so a raw one can only be
    // layout, even in the row whose user name holds one.
    QVERIFY2(!request.body.contains('\n') && !request.body.contains(": "), request.body.constData()); // compact
    const QJsonObject sent = QJsonDocument::fromJson(request.body).object();
    // The count rules out extra fields, which the two lookups below would not notice.
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent.value("username").toString(), username);
    QCOMPARE(sent.value("password").toString(), password);
}

void AttendanceAPITest::attendanceSendsTheBearerToken_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QByteArray>("authorization");

    QTest::newRow("token") << "abc.def-ghi" << QByteArray("Bearer abc.def-ghi");
    // The server's parser drops the trailing space of "Bearer "; the header is still there.
    QTest::newRow("empty token") << "" << QByteArray("Bearer");
}

void AttendanceAPITest::attendanceSendsTheBearerToken()
{
    QFETCH(QString, token);
    QFETCH(QByteArray, authorization);

    m_standin.setScript({{200, testData("attendance-at-work.json")}});
    QVERIFY(awaitTask(client()->attendance(token, "2024-05-06")).ok());
    const QList<StandinProcess::Request> requests = m_standin.takeRequests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().path, "/api/dyx/attendance/GetPersonalAttendance");
    QCOMPARE(requests.first().header("Authorization").trimmed(), authorization);
    const QJsonObject sent = QJsonDocument::fromJson(requests.first().body).object();
    // Comparing whole objects fails on an extra field as well as on a wrong one. The outer
    // parentheses keep the macro from splitting the initializer at its commas.
    QCOMPARE(sent, (QJsonObject{{"date", "2024-05-06"}, {"period", "day"}}));
}

void AttendanceAPITest::tokenThatCannotBeAHeaderIsNeverSent_data()
{
    QTest::addColumn<QString>("token");
    // Sent as it stands, this token would end the Authorization line and add a header of its own.
    QTest::newRow("CR LF") << "tok\r\nX-Injected: 1";
    QTest::newRow("LF") << "tok\n";
    // The NUL is joined on as a QChar because a plain literal converted to QString would be read
    // only up to it.
    QTest::newRow("NUL") << QStringLiteral("tok") + QChar(0) + "x";
    QTest::newRow("escape") << "tok\x1b";
    QTest::newRow("DEL") << "tok\x7f";
}

void AttendanceAPITest::tokenThatCannotBeAHeaderIsNeverSent()
{
    QFETCH(QString, token);
    // No script is set, because the call must fail before it reaches the service. The empty
    // request list at the end confirms that.
    const Result<AttendanceResponse> result = awaitTask(client()->attendance(token, "2024-05-06"));
    QVERIFY(!result.ok());
    QCOMPARE(result.error().kind, ServiceError::Kind::Setup);
    QVERIFY(!result.error().description.isEmpty());
    QVERIFY(m_standin.takeRequests().isEmpty());
}

void AttendanceAPITest::redirectIsNotFollowed_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("host");
    // localhost is the stand-in too, so a request that followed would be seen; auth.localhost resolves
    // to it only where the resolver knows the .localhost names.
    for (const int status : {301, 302, 303, 307, 308})
        QTest::addRow("%d to localhost", status) << status << "localhost";
    // A 307 keeps method and body, so a client that followed it would post the password again to
    // the new host.
    QTest::newRow("307 to auth.localhost") << 307 << "auth.localhost";
    // A target on the service's own host is refused too, so the rule does not depend on comparing
    // origins.
    QTest::newRow("307 within the origin") << 307 << "127.0.0.1";
}

void AttendanceAPITest::redirectIsNotFollowed()
{
    QFETCH(int, status);
    QFETCH(QString, host);

    // The second step would answer a followed request with a successful login, so following would
    // show in the result as well as in the count. When the test passes this step stays unused, and
    // init() removes it.
    m_standin.setScript({StandinProcess::Step::redirect(status, host), {200, testData("login-success.json")}});
    const Result<LoginResult> result = awaitTask(client()->login("zhangsan", "secret"));
    QVERIFY(!result.ok());
    QCOMPARE(result.error().kind, ServiceError::Kind::InvalidResponse);
    QCOMPARE(result.error().description, "服务返回格式异常");
    QCOMPARE(m_standin.takeRequests().size(), 1); // the password went nowhere else
}

void AttendanceAPITest::silenceEndsInTimeout()
{
    m_standin.setScript({StandinProcess::Step::silence()});
    AttendanceAPI *api = client();
    api->setTimeout(300ms);
    QElapsedTimer elapsed;
    elapsed.start();
    const Result<AttendanceResponse> result = awaitTask(api->attendance("tok", "2024-05-06"));
    // The lower bound shows that the client really waited instead of failing at once. It lies 50
    // ms under the timeout because coarse timers may fire a little early.
    QVERIFY(elapsed.elapsed() >= 250);
    QVERIFY(!result.ok());
    QCOMPARE(result.error().kind, ServiceError::Kind::Transport);
    QCOMPARE(result.error().description, "连接考勤服务超时，请检查网络后重试");
    QCOMPARE(m_standin.takeRequests().size(), 1);
}

void AttendanceAPITest::refusedConnection()
{
    // A port that was free a moment ago and has nobody listening.
    QTcpServer probe;
    // With no port given the system picks a free one. Closing the probe then leaves a port number
    // that was valid but has no listener.
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();

    AttendanceAPI api(QUrl(QStringLiteral("https://127.0.0.1:%1/api/dyx").arg(port)), {});
    const Result<LoginResult> result = awaitTask(api.login("a", "b"));
    QVERIFY(!result.ok());
    QCOMPARE(result.error().kind, ServiceError::Kind::Transport);
    QCOMPARE(result.error().description, "考勤服务器拒绝了连接");
}

void AttendanceAPITest::unknownCertificateAuthority_data()
{
    QTest::addColumn<QList<QSslCertificate>>("caCertificates");
    const QList<QSslCertificate> unrelated = QSslCertificate::fromData(testData(QStringLiteral("unrelated-ca.pem")));
    // A file that did not parse would give an empty list, and the second row would then silently
    // repeat the first.
    QVERIFY(!unrelated.isEmpty());
    QTest::newRow("the system's") << QList<QSslCertificate>();
    // A configured CA replaces the system's rather than switching checks off.
    QTest::newRow("a configured CA that did not sign it") << unrelated;
}

void AttendanceAPITest::unknownCertificateAuthority()
{
    QFETCH(QList<QSslCertificate>, caCertificates);
    AttendanceAPI api(m_standin.apiBaseURL(), caCertificates);
    const Result<LoginResult> result = awaitTask(api.login("a", "b"));
    QVERIFY(!result.ok());
    QCOMPARE(result.error().kind, ServiceError::Kind::Transport);
    QCOMPARE(result.error().description, "无法与考勤服务器建立安全连接（证书不受信任或无效）");
    // The handshake fails before any HTTP is sent, so the service sees no credentials.
    QVERIFY(m_standin.takeRequests().isEmpty());
}

void AttendanceAPITest::noServiceHost()
{
    AttendanceAPI api(QUrl(), {});
    const Result<LoginResult> result = awaitTask(api.login("a", "b"));
    QVERIFY(!result.ok());
    // A missing host is reported as Setup and not as Transport, which keeps it apart from a
    // network failure and lets the message point to the settings.
    QCOMPARE(result.error().kind, ServiceError::Kind::Setup);
    QCOMPARE(result.error().description, "尚未设置考勤服务地址，请先在设置中填写服务主机");
}

// The program's client takes the host and the CA from the settings file for each call: what is written
// there while it runs applies to the next call.
void AttendanceAPITest::configuredServiceFollowsTheSettings()
{
    StandinProcess other; // with a CA of its own
    // The client is built before the settings are written, so even the first success depends on
    // reading them at the time of the call.
    AttendanceAPI api(m_environment.settings());
    m_environment.writeSettings(
        {{"dyx.service.host", m_standin.host()}, {"dyx.service.caCertificates", m_standin.caPath()}});
    m_standin.setScript({{200, testData("login-success.json")}});
    QVERIFY(awaitTask(api.login("a", "b")).ok());
    QCOMPARE(m_standin.takeRequests().size(), 1);

    m_environment.writeSettings(
        {{"dyx.service.host", other.host()}, {"dyx.service.caCertificates", m_standin.caPath()}});
    const Result<LoginResult> untrusted = awaitTask(api.login("a", "b"));
    QVERIFY(!untrusted.ok());
    QCOMPARE(untrusted.error().description, "无法与考勤服务器建立安全连接（证书不受信任或无效）");

    m_environment.writeSettings({{"dyx.service.host", other.host()}, {"dyx.service.caCertificates", other.caPath()}});
    other.setScript({{200, testData("login-success.json")}});
    const Result<LoginResult> trusted = awaitTask(api.login("a", "b"));
    QVERIFY2(trusted.ok(), trusted.ok() ? "" : qPrintable(trusted.error().description));
    QCOMPARE(other.takeRequests().size(), 1);
    // The list was emptied after the first call, so this covers the two later ones: neither
    // reached the old host.
    QVERIFY(m_standin.takeRequests().isEmpty());
}

void AttendanceAPITest::destroyingTheClientEndsCallsInFlight()
{
    m_standin.setScript({StandinProcess::Step::silence()});
    auto *api = client();
    // Declared before the task and so destroyed after it, which keeps the coroutine's pointer
    // valid for as long as the task exists.
    std::optional<Result<AttendanceResponse>> outcome;
    // The pointers are passed as parameters, which are copied into the coroutine's frame. Captures
    // would live in the lambda object instead and depend on its lifetime.
    auto call = [](AttendanceAPI *api, std::optional<Result<AttendanceResponse>> *outcome) -> QCoro::Task<> {
        *outcome = co_await api->attendance("tok", "2024-05-06");
    };
    QCoro::Task<> pending = call(api, &outcome);
    // Waits until the service has the request. Deleting the client earlier would test a call that
    // had not gone out yet.
    QVERIFY(m_standin.waitForRequests(1));
    QVERIFY(!outcome);
    // The waiting coroutine has to finish before delete returns, since no event loop runs between
    // this line and the checks. It ends with a cancellation error instead of staying suspended.
    delete api;
    QVERIFY(outcome);
    QVERIFY(!outcome->ok());
    QCOMPARE(outcome->error().description, "请求已取消");
}

void AttendanceAPITest::proxyFromTheEnvironment_data()
{
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<bool>("throughProxy");

    QTest::newRow("https_proxy") << QStringList{"https_proxy=http://{proxy}"} << true;
    QTest::newRow("HTTPS_PROXY, without a scheme") << QStringList{"HTTPS_PROXY={proxy}"} << true;
    // If the upper-case name were preferred, the request would head for port 9 and the test proxy
    // would see nothing.
    QTest::newRow("https_proxy wins over HTTPS_PROXY")
        << QStringList{"https_proxy=http://{proxy}", "HTTPS_PROXY=http://127.0.0.1:9"} << true;
    QTest::newRow("no_proxy names other hosts")
        << QStringList{"https_proxy=http://{proxy}", "no_proxy=localhost,corp"} << true;
    QTest::newRow("no_proxy names the host")
        << QStringList{"https_proxy=http://{proxy}", "no_proxy=127.0.0.1"} << false;
    QTest::newRow("NO_PROXY names the host and port")
        << QStringList{"https_proxy=http://{proxy}", "NO_PROXY=localhost,{service}"} << false;
    QTest::newRow("no_proxy is *") << QStringList{"https_proxy=http://{proxy}", "no_proxy=*"} << false;
    // User name and password are percent-encoded in the URL: zhang%40corp stands for zhang@corp
    // and p%3Ass for p:ss, the decoded forms the proxy is told to require.
    QTest::newRow("credentials") << QStringList{"https_proxy=http://zhang%40corp:p%3Ass@{proxy}"} << true;
}

// The token goes through the proxy inside the tunnel: the proxy sees the service's host and port alone.
void AttendanceAPITest::proxyFromTheEnvironment()
{
    QFETCH(QStringList, environment);
    QFETCH(bool, throughProxy);

    ConnectProxy proxy;
    if (QTest::currentDataTag() == QLatin1String("credentials"))
        proxy.requireCredentials("zhang@corp", "p:ss");
    setProxyEnvironment(environment, proxy.name(), m_standin.host());
    m_standin.setScript({{200, testData("attendance-at-work.json")}});
    const Result<AttendanceResponse> result = awaitTask(client()->attendance("tok", "2024-05-06"));
    QVERIFY2(result.ok(), qPrintable(result.ok() ? QString() : result.error().description));
    QCOMPARE(m_standin.takeRequests().first().header("Authorization"), "Bearer tok");
    // A successful call alone would not tell the two routes apart. A direct row must leave this
    // list empty, and a proxied one must name the service as the only target.
    const QList<ConnectProxy::Seen> seen = proxy.takeSeen();
    // Qt sends the credentials once the proxy asks for them, on a second CONNECT.
    QCOMPARE(ConnectProxy::targetsOf(seen), throughProxy ? QStringList{m_standin.host()} : QStringList{});
    // Looks at the last CONNECT because the first is made without credentials.
    if (QTest::currentDataTag() == QLatin1String("credentials"))
        QVERIFY(seen.last().withCredentials);
}

void AttendanceAPITest::proxyFailuresNameTheProxy_data()
{
    QTest::addColumn<QString>("proxyUrl");
    // Held as an int so that -1 can mark the row in which no proxy listens at all.
    QTest::addColumn<int>("mode");
    QTest::addColumn<ServiceError::Kind>("kind");
    QTest::addColumn<QString>("description");

    // The test fills in {proxy} with host and port alone. Descriptions are compared exactly, so a
    // user name or password appearing in the message would fail the row.
    const QString unreachable = QStringLiteral("无法通过代理服务器 {proxy} 连接考勤服务，请检查网络或代理设置");
    const QString credentials = QStringLiteral("代理服务器 {proxy} 要求身份验证，请检查代理设置中的用户名和密码");
    using K = ServiceError::Kind;
    QTest::newRow("nobody listens") << "http://{closed}" << -1 << K::Transport << unreachable;
    QTest::newRow("refuses the tunnel") << "http://{proxy}" << int(ConnectProxy::Mode::Refuse) << K::Transport
                                        << unreachable;
    QTest::newRow("asks for credentials")
        << "http://{proxy}" << int(ConnectProxy::Mode::AskForCredentials) << K::Transport << credentials;
    QTest::newRow("turns the credentials down")
        << "http://zhang:wrong-secret@{proxy}" << int(ConnectProxy::Mode::AskForCredentials) << K::Transport
        << credentials;
    // Here the setting itself is refused, so the kind is Setup, and the text names the variable
    // instead of the proxy's address.
    QTest::newRow("a kind of proxy not taken")
        << "socks5://zhang:wrong-secret@{proxy}" << int(ConnectProxy::Mode::Tunnel) << K::Setup
        << "代理设置 https_proxy 无法使用：只支持 http:// 代理服务器";
}

// Promptly and by name, and nothing reaches the service.
void AttendanceAPITest::proxyFailuresNameTheProxy()
{
    QFETCH(QString, proxyUrl);
    QFETCH(int, mode);
    QFETCH(ServiceError::Kind, kind);
    QFETCH(QString, description);

    ConnectProxy proxy;
    // Turns -1 into 0 for the cast. In that row the URL points to the closed port, so the mode has
    // no effect.
    proxy.setMode(ConnectProxy::Mode(std::max(mode, 0)));
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const QString closed = QStringLiteral("127.0.0.1:%1").arg(probe.serverPort());
    probe.close();
    const QString name = mode < 0 ? closed : proxy.name();
    // Fills in {closed} only; setProxyEnvironment() replaces {proxy} in the same URL.
    proxyUrl.replace("{closed}", closed);
    setProxyEnvironment({"https_proxy=" + proxyUrl}, proxy.name(), m_standin.host());

    QElapsedTimer elapsed;
    elapsed.start();
    const Result<LoginResult> result = awaitTask(client()->login("a", "b"));
    // Catches a client that gives the right error but only after a long wait.
    QVERIFY2(elapsed.elapsed() < 5000, qPrintable(QString::number(elapsed.elapsed())));
    QVERIFY(!result.ok());
    QCOMPARE(result.error().kind, kind);
    QCOMPARE(result.error().description, QString(description).replace("{proxy}", name));
    QVERIFY(m_standin.takeRequests().isEmpty());
}

QTEST_GUILESS_MAIN(AttendanceAPITest)
#include "tst_attendanceapi.moc"
