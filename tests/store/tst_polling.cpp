#include "store/AttendanceStore.h"

#include "platform/secrets/Keychain.h"
#include "support/StandinProcess.h"
#include "support/TestEnvironment.h"
#include "support/TitleHistory.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

class PollingTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void tokenInTheVaultIsFetchedAtOnce();
    void emptyVaultEndsSignedOut();
    void tickFetchesSixtySecondsAfterTheLastSuccess();
    void tickWhileBusyFetchesNothing();
    void tickAfterAFailedFetchFetches();
    void titleTurnsWithTheWorkedMinute();
    void destroyedStoreStartsNothing();

private:
    std::unique_ptr<AttendanceStore> startedStore();
    // Calls the slot by name through the meta-object, which works whatever its C++ access. A
    // renamed slot would still compile here and only fail at run time, with the result ignored.
    static void tick(AttendanceStore &store) { QMetaObject::invokeMethod(&store, "tick"); }

    TestEnvironment m_environment;
    Keychain &m_keychain = m_environment.shared().keychain;
    StandinProcess m_standin;
    // 16:00 in Shanghai. init() does not reset it, so time moved by one test carries into the
    // next, and the tests therefore only step it relative to its current value.
    QDateTime m_now = QDateTime::fromString(QStringLiteral("2024-05-06T08:00:00Z"), Qt::ISODate);
};

void PollingTest::initTestCase()
{
    m_environment.writeSettings(
        {{"dyx.service.host", m_standin.host()}, {"dyx.service.caCertificates", m_standin.caPath()}});
}

void PollingTest::init()
{
    QCoro::waitFor(m_keychain.save(QStringLiteral("tok"), Keychain::tokenService, Keychain::tokenAccount));
    m_standin.setScript({});
    m_standin.takeRequests();
}

// A polling store whose first fetch, started at construction, has succeeded; callers check day().
std::unique_ptr<AttendanceStore> PollingTest::startedStore()
{
    // Has to be in place before the store exists, because construction alone sets the first fetch
    // going.
    m_standin.setScript({{200, testData("attendance-reminder.json")}});
    auto store = std::make_unique<AttendanceStore>(m_environment.shared(), true);
    // The constructor returns before the keychain has answered, so the clock is installed before
    // the wait below lets the fetch go ahead. Capturing this makes later changes to m_now visible
    // to the store.
    store->setClock([this] { return m_now; });
    // Only warns, because QVERIFY returns without a value and can't be used in a function that
    // returns a store.
    if (!QTest::qWaitFor([&] { return store->day().has_value(); }))
        qWarning("the first fetch did not arrive");
    return store;
}

void PollingTest::tokenInTheVaultIsFetchedAtOnce()
{
    QElapsedTimer elapsed;
    elapsed.start();
    const auto store = startedStore();
    QVERIFY(store->day());
    QCOMPARE(m_standin.takeRequests().size(), 1);
    QCOMPARE(store->token(), QStringLiteral("tok"));
    // Well under a minute, so the record came from the fetch at the start and not from a tick.
    QVERIFY(elapsed.elapsed() < 5000);
}

void PollingTest::emptyVaultEndsSignedOut()
{
    QCoro::waitFor(m_keychain.deleteItem(Keychain::tokenService, Keychain::tokenAccount));
    // A polling store does not take up the token passed in: token() is empty straight away, and
    // with the vault emptied above nothing is ever requested.
    const AttendanceStore store(m_environment.shared(), true, QStringLiteral("initial"));
    QVERIFY(!store.token());
    QTest::qWait(200);
    QVERIFY(m_standin.takeRequests().isEmpty());
    QCOMPARE(store.menuTitle(), "考勤 登录");
}

void PollingTest::tickFetchesSixtySecondsAfterTheLastSuccess()
{
    const auto store = startedStore();
    QCOMPARE(m_standin.takeRequests().size(), 1);
    QSignalSpy changed(store.get(), &AttendanceStore::changed);
    const QDateTime fetchedAt = m_now;

    // 100 ms short of the minute; the second tick, at exactly 60 s, is already due.
    m_now = fetchedAt.addMSecs(59'900);
    tick(*store);
    QTRY_COMPARE(changed.size(), 1); // the announcement happens on every tick
    QVERIFY(m_standin.takeRequests().isEmpty());

    m_now = fetchedAt.addSecs(60);
    tick(*store);
    QVERIFY(m_standin.waitForRequests(1));
}

void PollingTest::tickWhileBusyFetchesNothing()
{
    const auto store = startedStore();
    m_standin.takeRequests();
    // Two minutes on, both ticks are due by the clock, so only the busy state can hold the second
    // one back.
    m_now = m_now.addSecs(120);
    // The reply is delayed by 300 ms to leave time for a tick in the middle of the fetch.
    m_standin.setScript({{200, testData("attendance-reminder.json"), 300}});
    tick(*store);
    QTRY_VERIFY(store->isBusy());
    tick(*store);
    QTRY_VERIFY(!store->isBusy());
    QCOMPARE(m_standin.takeRequests().size(), 1);
}

// The minute counts from the last success, so the failure at 60 s does not start a new one and the
// tick at 65 s fetches again.
void PollingTest::tickAfterAFailedFetchFetches()
{
    const auto store = startedStore();
    m_standin.takeRequests();
    m_now = m_now.addSecs(60);
    m_standin.setScript({{500, {}}});
    tick(*store);
    QTRY_COMPARE(store->message(), "服务返回格式异常");
    QCOMPARE(m_standin.takeRequests().size(), 1);

    m_now = m_now.addSecs(5); // a minute after the last success, and spaced from the failed fetch
    m_standin.setScript({{200, testData("attendance-reminder.json")}});
    tick(*store);
    QVERIFY(m_standin.waitForRequests(1));
    QTRY_VERIFY(!store->isBusy());
    QVERIFY(store->message().isEmpty());
}

void PollingTest::titleTurnsWithTheWorkedMinute()
{
    const auto store = startedStore();
    // A clock running on from 0.6 s before the worked minute turns; the ticker comes round a minute
    // after the store started.
    const QDateTime start = QDateTime::fromString(QStringLiteral("2024-05-06T11:04:59.400+08:00"), Qt::ISODate);
    QElapsedTimer running;
    running.start();
    // The lambda holds a copy of the already started timer, which keeps the same starting point.
    // With the sample's punch at 09:00, 11:04:59.400 gives 2 h 4 min worked, and 600 ms later 2 h
    // 5 min.
    store->setClock([start, running] { return start.addMSecs(running.elapsed()); });
    const TitleHistory titles(*store);
    QTRY_COMPARE_WITH_TIMEOUT(titles.text(), "已打卡 2时4分 → 已打卡 2时5分", 3000);
}

void PollingTest::destroyedStoreStartsNothing()
{
    auto store = std::make_unique<AttendanceStore>(m_environment.shared(), true);
    QVERIFY(!store->token()); // the keychain answers later
    store.reset();            // before the keychain's answer, and the fetch it would start, could arrive
    // Runs the event loop so that a late keychain answer can come in after the store is gone; a
    // fetch started by it would show among the requests.
    QTest::qWait(200);
    QVERIFY(m_standin.takeRequests().isEmpty());
}

QTEST_GUILESS_MAIN(PollingTest)
#include "tst_polling.moc"
