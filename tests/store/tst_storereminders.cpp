/*
 * Runs the store's punch reminders against a scripted attendance server, a notification peer in
 * its own process and a clock that the tests set by hand. A store is started at a chosen time, its
 * first fetch and start-up reminder are let through, and then the tests move the clock and call
 * the check or the tick themselves. The outcome is read in three places: the notifications the
 * peer received, the store's reminder message, and a number in the settings that records how far
 * the day's reminders have got. That number and the keychain token outlive a store, which is how
 * restarts are played through.
 */
#include "store/AttendanceStore.h"

#include "platform/secrets/Keychain.h"
#include "platform/settings/Settings.h"
#include "support/NotificationPeerProcess.h"
#include "support/StandinProcess.h"
#include "support/TestEnvironment.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

// Holds the highest target already posted, in minutes worked: 0 for none, 300 after the five-hour
// reminder. The key names the user and the day, so a clock moved to another date would miss it.
const QString ledgerKey = QStringLiteral("dyx.punchReminders.u123.2024-05-06");

// A time on 6 May 2024 in Shanghai; the record's first punch is at 09:00.
QDateTime shanghai(const QString &clock)
{
    // The fixed offset keeps the result the same in every time zone of the test machine. The clock
    // needs its seconds, as in "16:00:00".
    return QDateTime::fromString(QStringLiteral("2024-05-06T") + clock + QStringLiteral("+08:00"), Qt::ISODate);
}

} // namespace

class StoreRemindersTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void firstReminderAtFiveHours();
    void recordOlderThanFiveSecondsIsFetchedFirst();
    void reminderWaitsForTheOpenPanel();
    void withoutServerTheTargetStaysDue();
    void undeliveredReminderKeepsTheFetchRhythm_data();
    void undeliveredReminderKeepsTheFetchRhythm();
    void failedPostIsShown();
    void switchPersistsAcrossRestarts();
    void restartOnTheSameDayRepeatsNothing();
    void twoChecksRacingPostOnce();
    void testNotification();

private:
    // A polling store whose first fetch at `clock` has been handled, reminders and all.
    std::unique_ptr<AttendanceStore> startAt(const QString &clock, const StandinProcess::Step &answer = {
                                                                       200, testData("attendance-reminder.json")});
    // Blocks until the check's coroutine has ended, so settings and messages can be compared right
    // after it.
    void check(AttendanceStore &store) { QCoro::waitFor(store.checkPunchReminder()); }
    // Called by name, so a renamed slot fails at run time, not when compiling. It does not wait
    // for a fetch that the tick starts.
    static void tick(AttendanceStore &store) { QMetaObject::invokeMethod(&store, "tick"); }

    TestEnvironment m_environment;
    // Refers into m_environment, which must therefore stay declared above it.
    Keychain &m_keychain = m_environment.shared().keychain;
    StandinProcess m_standin;
    // Read by the store's clock at each call: assigning it moves the time for a store that is
    // already running.
    QDateTime m_now;
};

void StoreRemindersTest::initTestCase()
{
    m_environment.writeSettings(
        {{"dyx.service.host", m_standin.host()}, {"dyx.service.caCertificates", m_standin.caPath()}});
}

void StoreRemindersTest::init()
{
    // Stored anew before each test, because the store in startAt signs in from the keychain and
    // one test deletes the item.
    QCoro::waitFor(m_keychain.save(QStringLiteral("tok"), Keychain::tokenService, Keychain::tokenAccount));
    // Settings last from test to test. A 300 left here would silence the next test's five-hour
    // reminder.
    m_environment.settings().setValue(ledgerKey, 0);
    m_environment.settings().setValue("dyx.punchReminders.enabled", true);
    m_standin.takeRequests();
}

std::unique_ptr<AttendanceStore> StoreRemindersTest::startAt(const QString &clock, const StandinProcess::Step &answer)
{
    m_now = shanghai(clock);
    m_standin.setScript({answer});
    auto store = std::make_unique<AttendanceStore>(m_environment.shared(), true);
    // Set before the event loop turns again, so the sign-in and first fetch go by the test's time.
    store->setClock([this] { return m_now; });
    // The request is awaited first: a store that has not begun its fetch is not busy either, and
    // would pass for finished.
    if (!m_standin.waitForRequests(1) || !QTest::qWaitFor([&] { return !store->isBusy(); }))
        qWarning("the first fetch did not end");
    QTest::qWait(100); // the closing check and the notification preparation
    // Drops the start-up fetch, so later counts cover what the test itself causes.
    m_standin.takeRequests();
    return store;
}

void StoreRemindersTest::firstReminderAtFiveHours()
{
    // Must be up before startAt, since the reminder is posted while the store starts.
    NotificationPeerProcess peer;
    const auto store = startAt("16:00:00"); // 330 minutes worked
    QVERIFY(peer.waitForNotifications(1));
    const QList<QJsonObject> shown = peer.takeNotifications();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0]["summary"].toString(), "已打卡5h，记得打下班卡");
    QCOMPARE(m_environment.settings().value(ledgerKey).toInt(), 300);
    QVERIFY(store->reminderMessage().isEmpty());

    check(*store);
    m_now = shanghai("17:29:00"); // 449 minutes, a record 89 minutes old is not used anyway
    check(*store);
    QVERIFY(peer.takeNotifications().isEmpty());
}

void StoreRemindersTest::recordOlderThanFiveSecondsIsFetchedFirst()
{
    NotificationPeerProcess peer;
    const auto store = startAt("15:29:50"); // 299.8 minutes: nothing due yet
    QVERIFY(peer.takeNotifications().isEmpty());

    m_now = shanghai("15:30:30"); // 300.5 minutes, record 40 seconds old
    // startAt scripted a single answer and used it up, so the extra fetch needs its own.
    m_standin.setScript({{200, testData("attendance-reminder.json")}});
    check(*store);
    QCOMPARE(m_standin.takeRequests().size(), 1);
    QVERIFY(peer.waitForNotifications(1));
    QCOMPARE(peer.takeNotifications()[0]["summary"].toString(), "已打卡5h，记得打下班卡");
}

void StoreRemindersTest::reminderWaitsForTheOpenPanel()
{
    NotificationPeerProcess peer;
    const auto store = startAt("15:29:50"); // nothing due yet
    store->holdReminders(true);             // the panel opens
    // Ten seconds past the target's edge: 09:00 to 15:30 is 390 minutes, of which 300 count as
    // worked.
    m_now = shanghai("15:30:01");
    m_standin.setScript({{200, testData("attendance-reminder.json")}});
    check(*store);
    QVERIFY(peer.takeNotifications().isEmpty());
    QCOMPARE(m_environment.settings().value(ledgerKey).toInt(), 0); // still due

    // The clock stays where it was, so the released hold is what lets this check post.
    store->holdReminders(false); // and closes: the next check posts
    check(*store);
    QVERIFY(peer.waitForNotifications(1));
    QCOMPARE(peer.takeNotifications()[0]["summary"].toString(), "已打卡5h，记得打下班卡");
    QCOMPARE(m_environment.settings().value(ledgerKey).toInt(), 300);
}

void StoreRemindersTest::withoutServerTheTargetStaysDue()
{
    const auto store = startAt("16:00:00");
    QCOMPARE(m_environment.settings().value(ledgerKey).toInt(), 0);
    QTRY_COMPARE(store->reminderMessage(), "没有找到桌面通知服务，打卡提醒无法显示。");

    NotificationPeerProcess peer; // a server appears: the next check posts
    // No new answer is scripted: the clock has not moved since the first fetch, so the record is
    // still fresh enough to use.
    check(*store);
    QVERIFY(peer.waitForNotifications(1));
    QCOMPARE(m_environment.settings().value(ledgerKey).toInt(), 300);
}

void StoreRemindersTest::undeliveredReminderKeepsTheFetchRhythm_data()
{
    QTest::addColumn<bool>("serverRefusing"); // else no notification server at all
    QTest::newRow("no server") << false;
    QTest::newRow("server refusing") << true;
}

void StoreRemindersTest::undeliveredReminderKeepsTheFetchRhythm()
{
    QFETCH(bool, serverRefusing);
    std::optional<NotificationPeerProcess> refusing;
    if (serverRefusing)
        refusing.emplace(NotificationPeerProcess::Mode::Failing);
    const auto store = startAt("16:00:00"); // 300 due, and not shown
    QList<StandinProcess::Step> answers;
    // Far more answers than the one fetch expected, so that surplus fetches would succeed and show
    // up in the count.
    for (int i = 0; i < 20; ++i)
        answers.append({200, testData("attendance-reminder.json")});
    m_standin.setScript(answers);

    // 65 seconds of the store's timers: a reminder check every 5 seconds and the minute's tick.
    const QDateTime start = m_now;
    // Thirteen checks. From the second on, at 10 seconds, the record is over five seconds old and
    // the reminder still due, yet none of them may fetch on its own account.
    for (int second = 5; second <= 65; second += 5) {
        m_now = start.addSecs(second);
        if (second == 60) {
            tick(*store); // the regular fetch, a minute after the last
            QVERIFY(m_standin.waitForRequests(1));
        }
        check(*store);
        QTRY_VERIFY(!store->isBusy());
    }
    QCOMPARE(m_standin.takeRequests().size(), 1);
    QCOMPARE(m_environment.settings().value(ledgerKey).toInt(), 0);

    // The refusing server goes first, so that two peers do not run side by side.
    refusing.reset();
    NotificationPeerProcess peer; // a server appears: the next regular fetch brings the reminder
    // 65 seconds after the fetch at second 60, so a regular one is due again.
    m_now = start.addSecs(125);
    tick(*store);
    QVERIFY(peer.waitForNotifications(1));
    QCOMPARE(peer.takeNotifications()[0]["summary"].toString(), "已打卡5h，记得打下班卡");
    QCOMPARE(m_environment.settings().value(ledgerKey).toInt(), 300);
    QCOMPARE(m_standin.takeRequests().size(), 1);
}

void StoreRemindersTest::failedPostIsShown()
{
    NotificationPeerProcess peer(NotificationPeerProcess::Mode::Failing);
    const auto store = startAt("16:00:00");
    // Start-up both prepares notifications and posts, so either failure may be showing. The check
    // below settles it on the failed post.
    QTRY_VERIFY(store->reminderMessage().startsWith(QStringLiteral("打卡提醒发送失败：")) ||
                store->reminderMessage().startsWith(QStringLiteral("通知授权失败：")));
    check(*store);
    QCOMPARE(store->reminderMessage(), "打卡提醒发送失败：通知服务返回错误（org.freedesktop.DBus.Error.Failed）");
    QCOMPARE(m_environment.settings().value(ledgerKey).toInt(), 0);
}

void StoreRemindersTest::switchPersistsAcrossRestarts()
{
    NotificationPeerProcess peer;
    {
        const auto store = startAt("16:00:00");
        QVERIFY(peer.waitForNotifications(1));
        store->togglePunchReminders();
        QVERIFY(!store->remindersEnabled());
        QVERIFY(store->reminderMessage().isEmpty());
    }
    QCOMPARE(m_environment.settings().value("dyx.punchReminders.enabled"), QVariant(false));
    // Makes 300 due again, so the silence after the restart is owed to the switch and not to the
    // ledger.
    m_environment.settings().setValue(ledgerKey, 0);
    peer.takeNotifications();

    const auto restarted = startAt("16:00:00");
    QVERIFY(!restarted->remindersEnabled());
    check(*restarted);
    QVERIFY(peer.takeNotifications().isEmpty());

    restarted->togglePunchReminders();
    QVERIFY(restarted->remindersEnabled());
    QCOMPARE(m_environment.settings().value("dyx.punchReminders.enabled"), QVariant(true));
}

void StoreRemindersTest::restartOnTheSameDayRepeatsNothing()
{
    NotificationPeerProcess peer;
    m_environment.settings().setValue(ledgerKey, 450);
    auto store = startAt("19:30:00"); // 510 minutes: 300 and 450 were sent before the restart
    check(*store);
    QVERIFY(peer.takeNotifications().isEmpty());

    // The first store ends before the next starts, as in a real restart, and leaves just the
    // settings behind.
    store.reset();
    const auto late = startAt("20:30:00"); // 540 minutes now due
    QVERIFY(peer.waitForNotifications(1));
    const QList<QJsonObject> shown = peer.takeNotifications();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0]["summary"].toString(), "已打卡9h，记得打下班卡");
}

void StoreRemindersTest::twoChecksRacingPostOnce()
{
    NotificationPeerProcess peer;
    // Off during the start, so that startAt posts nothing and the target is still open for the two
    // checks.
    m_environment.settings().setValue("dyx.punchReminders.enabled", false);
    const auto store = startAt("20:30:00"); // late start: only the highest target is due
    store->togglePunchReminders();
    QCoro::Task<> first = store->checkPunchReminder();
    QCoro::Task<> second = store->checkPunchReminder();
    // The second check ends at once, without suspending, while the first is still at work.
    QVERIFY(second.isReady());
    QCoro::waitFor(first);
    const QList<QJsonObject> shown = peer.takeNotifications();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0]["summary"].toString(), "已打卡9h，记得打下班卡");
    check(*store);
    QVERIFY(peer.takeNotifications().isEmpty());
}

void StoreRemindersTest::testNotification()
{
    QCoro::waitFor(m_keychain.deleteItem(Keychain::tokenService, Keychain::tokenAccount)); // works signed out too
    AttendanceStore store(m_environment.shared(), true);
    QCoro::waitFor(store.testPunchNotification());
    QCOMPARE(store.reminderMessage(), "没有找到桌面通知服务，测试通知无法显示。");
    {
        NotificationPeerProcess peer;
        QCoro::waitFor(store.testPunchNotification());
        QCOMPARE(store.reminderMessage(), "测试通知已交给系统。");
        QCOMPARE(peer.takeNotifications().size(), 1);
        // The confirmation goes by itself after a few seconds, and at once with a sign-out.
        QTRY_VERIFY_WITH_TIMEOUT(store.reminderMessage().isEmpty(), 12000);
        // Posted again to have a fresh confirmation on show, which the sign-out must clear without
        // the wait of a few seconds.
        QCoro::waitFor(store.testPunchNotification());
        QCOMPARE(store.reminderMessage(), "测试通知已交给系统。");
        store.logout();
        QVERIFY(store.reminderMessage().isEmpty());
        QCOMPARE(peer.takeNotifications().size(), 1);
    }
    NotificationPeerProcess failing(NotificationPeerProcess::Mode::Failing);
    QCoro::waitFor(store.testPunchNotification());
    QCOMPARE(store.reminderMessage(), "测试通知失败：通知服务返回错误（org.freedesktop.DBus.Error.Failed）");

    // The failing peer still runs, so an attempt to post from this store would leave an error
    // message. A store that does not poll stays silent.
    AttendanceStore withoutPolling(m_environment.shared(), false);
    QCoro::waitFor(withoutPolling.testPunchNotification());
    QVERIFY(withoutPolling.reminderMessage().isEmpty());
}

// Needs no display. The test object is built after the application object, so its members can rely
// on an event loop.
QTEST_GUILESS_MAIN(StoreRemindersTest)
#include "tst_storereminders.moc"
