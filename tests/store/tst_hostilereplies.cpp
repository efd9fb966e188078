#include "store/AttendanceStore.h"

#include "platform/DetachedTask.h"
#include "platform/secrets/Keychain.h"
#include "support/Await.h"
#include "support/StandinProcess.h"
#include "support/TestEnvironment.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QtTest>

#include <memory>
#include <stdexcept>

Q_DECLARE_METATYPE(StandinProcess::Step)

using namespace std::chrono_literals;

// A service that misbehaves as a broken or hostile one would: each odd reply ends the refresh with a
// message, signs nobody out, and the next good reply is shown as usual.
class HostileRepliesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void oddReplyIsReportedAndTheNextIsShown_data();
    void oddReplyIsReportedAndTheNextIsShown();
    void failureEscapingADetachedTaskLeavesTheBusyState();
    void storeEndingAsItsRefreshReturns();

private:
    std::unique_ptr<AttendanceStore> signedInStore();

    // Must stay above m_keychain, whose initializer reaches into it; members are initialized in
    // the order they are declared.
    TestEnvironment m_environment;
    Keychain &m_keychain = m_environment.shared().keychain;
    StandinProcess m_standin;
};

namespace {

// 17:30 on 7 May 2024 in Shanghai.
const QDateTime pinnedNow = QDateTime::fromString(QStringLiteral("2024-05-07T09:30:00Z"), Qt::ISODate);

const QString token = QStringLiteral("tok-hostile");

} // namespace

void HostileRepliesTest::initTestCase()
{
    m_environment.writeSettings(
        {{"dyx.service.host", m_standin.host()}, {"dyx.service.caCertificates", m_standin.caPath()}});
}

void HostileRepliesTest::init()
{
    m_standin.setScript({});
    // Taken only to drop what an earlier test left, so that the request counts below start from
    // zero.
    m_standin.takeRequests();
    QCoro::waitFor(m_keychain.save(token, Keychain::tokenService, Keychain::tokenAccount));
}

std::unique_ptr<AttendanceStore> HostileRepliesTest::signedInStore()
{
    // The token is handed in and also lies in the keychain from init(), so a test can tell whether
    // a bad reply removed it from either place.
    auto store = std::make_unique<AttendanceStore>(m_environment.shared(), false, token);
    store->setClock([] { return pinnedNow; });
    // Short enough that a reply which never completes ends well inside the 5 s the table test
    // allows.
    store->setServiceTimeout(1s);
    return store;
}

void HostileRepliesTest::oddReplyIsReportedAndTheNextIsShown_data()
{
    QTest::addColumn<StandinProcess::Step>("odd");
    QTest::addColumn<QString>("message");

    using Step = StandinProcess::Step;
    const QByteArray record = testData("attendance-today.json");
    const QString invalid = QStringLiteral("服务返回格式异常");
    // Followed, they would carry the token to another host.
    QTest::newRow("redirect to the second host") << Step::redirect(307, "auth.localhost") << invalid;
    QTest::newRow("redirect to another host name") << Step::redirect(302, "localhost") << invalid;
    // Never a second of silence, yet far longer than the deadline in all.
    QTest::newRow("a byte at a time") << Step::dripping(record, 50) << "连接考勤服务超时，请检查网络后重试";
    // 5 × 1024 × 1024 = 5,242,880 bytes, against the 4,194,304 of the 4 MiB limit named in the
    // message.
    QTest::newRow("oversized") << Step::padded(record, 5 * 1024 * 1024) << "服务返回的数据过大（超过 4 MiB）";
    QTest::newRow("number beyond double range")
        << Step{200, testData("attendance-beyond-double.json")} << "服务返回的数据无法解析：数值超出范围";
}

void HostileRepliesTest::oddReplyIsReportedAndTheNextIsShown()
{
    QFETCH(StandinProcess::Step, odd);
    QFETCH(QString, message);

    auto store = signedInStore();
    // The good reply is second in the script, so it is there for the second refresh. A followed
    // redirect would show up as an extra request below.
    m_standin.setScript({odd, {200, testData("attendance-today.json")}});
    QElapsedTimer elapsed;
    elapsed.start();
    QCoro::waitFor(store->refresh());
    QVERIFY2(elapsed.elapsed() < 5000, "the deadline did not end the call");
    QCOMPARE(store->message(), message);
    QVERIFY(!store->isBusy());
    QCOMPARE(store->token(), token);
    QCOMPARE(awaitTask(m_keychain.read(Keychain::tokenService, Keychain::tokenAccount)).token(), token);
    // This store has had no good reply yet, so there is no earlier record it could go on showing.
    QVERIFY(!store->day());
    const QList<StandinProcess::Request> requests = m_standin.takeRequests();
    QCOMPARE(requests.size(), 1); // nothing followed a redirect

    QCoro::waitFor(store->refresh());
    QVERIFY(store->message().isEmpty());
    QVERIFY(store->day());
    QCOMPARE(store->menuTitle(), "已打卡 7时0分");
}

void HostileRepliesTest::failureEscapingADetachedTaskLeavesTheBusyState()
{
    auto store = signedInStore();
    // The reply is held back 500 ms while the wait below gives up after 400, so the busy state can
    // only end in time through the escaped failure, not through the reply.
    m_standin.setScript({{200, testData("attendance-today.json"), 500}});
    // A QCoro task starts running when called, up to its first suspension, so the store is already
    // busy before anything awaits it.
    QCoro::Task<> refreshing = store->refresh();
    QVERIFY(store->isBusy());

    startDetached(store.get(), [](AttendanceStore &) -> QCoro::Task<> {
        // Sleeping first makes the exception come out of the event loop later, not during the call
        // to startDetached().
        co_await QCoro::sleepFor(10ms);
        throw std::runtime_error("escaped");
    });
    QVERIFY(QTest::qWaitFor([&] { return !store->isBusy(); }, 400));
    QCOMPARE(store->message(), "发生意外错误，请稍后重试");
    // Lets the refresh finish while the store it works on still exists.
    QCoro::waitFor(refreshing);
}

void HostileRepliesTest::storeEndingAsItsRefreshReturns()
{
    // A caller such as the status line ends the store the moment its refresh returns.
    m_standin.setScript({{200, testData("attendance-today.json")}});
    QCoro::waitFor([](SharedState &shared) -> QCoro::Task<> {
        // The store is a local of this coroutine, so it is destroyed as soon as the co_await below
        // resumes and the body ends. A refresh that touched its store after completing would be
        // using a dead object.
        AttendanceStore store(shared, false, token);
        co_await store.refresh();
    }(m_environment.shared()));
    QCOMPARE(m_standin.takeRequests().size(), 1);
}

QTEST_GUILESS_MAIN(HostileRepliesTest)
#include "tst_hostilereplies.moc"
