#include "store/AttendanceStore.h"

#include "platform/secrets/Keychain.h"
#include "support/LogindProcess.h"
#include "support/StandinProcess.h"
#include "support/TestClocks.h"
#include "support/TestEnvironment.h"
#include "support/TitleHistory.h"
#include "worktime/ChinaCalendar.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>

namespace {

constexpr qint64 hour = 3'600'000;

QDateTime shanghai(const QString &text)
{
    return QDateTime::fromString(text + QStringLiteral("+08:00"), Qt::ISODate);
}

// The sample record (in at 09:00, no last punch) for another day.
StandinProcess::Step recordOf(const QString &date)
{
    return {200, testData("attendance-reminder.json").replace("2024-05-06", date.toUtf8())};
}

QString requestedDate(const StandinProcess::Request &request)
{
    return QJsonDocument::fromJson(request.body).object().value("date").toString();
}

} // namespace

// The store on a laptop: suspended and resumed, its wall clock set back and forth, running past midnight,
// and its network failing for a while.
class StoreClocksTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void resumeAnnouncedByLogindFetchesAtOnce();
    void jumpsOfTheWallClock_data();
    void jumpsOfTheWallClock();
    void dayTurnsAtShanghaiMidnight();
    void transportFailuresAreRetriedSooner();
    void refusalsKeepTheTickersRhythm();

private:
    // A polling store on the test's clocks whose first fetch, for the day of `wall`, has been handled.
    std::unique_ptr<AttendanceStore> startAt(const QDateTime &wall);
    static void invoke(AttendanceStore &store, const char *slot) { QMetaObject::invokeMethod(&store, slot); }

    TestEnvironment m_environment;
    Keychain &m_keychain = m_environment.shared().keychain;
    LogindProcess m_logind;
    StandinProcess m_standin;
    TestClocks m_clocks;
};

void StoreClocksTest::initTestCase()
{
    // Before any store looks for the system bus.
    QVERIFY(m_logind.start());
    // Reminders would fetch a record again on their own; they are not what is tried here.
    m_environment.writeSettings({{"dyx.service.host", m_standin.host()},
                                 {"dyx.service.caCertificates", m_standin.caPath()},
                                 {"dyx.punchReminders.enabled", false}});
}

void StoreClocksTest::init()
{
    QCoro::waitFor(m_keychain.save(QStringLiteral("tok"), Keychain::tokenService, Keychain::tokenAccount));
    m_standin.setScript({});
    m_standin.takeRequests();
}

std::unique_ptr<AttendanceStore> StoreClocksTest::startAt(const QDateTime &wall)
{
    m_clocks.wall = wall;
    m_standin.setScript({recordOf(dayFormatter().string(wall))});
    auto store = std::make_unique<AttendanceStore>(m_environment.shared(), true);
    m_clocks.install(*store);
    if (!QTest::qWaitFor([&] { return store->day().has_value() && !store->isBusy(); }))
        qWarning("the first fetch did not arrive");
    m_standin.takeRequests();
    return store;
}

void StoreClocksTest::resumeAnnouncedByLogindFetchesAtOnce()
{
    const auto store = startAt(shanghai("2024-05-06T15:00:00"));
    QCOMPARE(store->menuTitle(), "已打卡 4时30分");
    // A suspend too short for the clocks to tell: only logind's word starts the fetch, well before the
    // ticker would.
    m_clocks.pass(10'000);
    m_standin.setScript({recordOf("2024-05-06")});
    m_logind.sleepAndResume();
    QVERIFY(m_standin.waitForRequests(1, 3000));
    QCOMPARE(requestedDate(m_standin.takeRequests().first()), "2024-05-06");
}

void StoreClocksTest::jumpsOfTheWallClock_data()
{
    QTest::addColumn<QString>("jump"); // sleep | set
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");
    QTest::addColumn<QString>("titles");

    // The record of the earlier day is shown as one to be checked at once, until today's arrives.
    QTest::newRow("overnight suspend") << "sleep" << shanghai("2024-05-06T22:00:00") << shanghai("2024-05-07T09:30:00")
                                       << "已打卡 9时0分 → 考勤 数据待核对 → 已打卡 0时30分";
    QTest::newRow("suspend within the day") << "sleep" << shanghai("2024-05-06T10:00:00")
                                            << shanghai("2024-05-06T16:00:00") << "已打卡 1时0分 → 已打卡 5时30分";
    QTest::newRow("set back two hours") << "set" << shanghai("2024-05-06T15:00:00") << shanghai("2024-05-06T13:00:00")
                                        << "已打卡 4时30分 → 已打卡 3时30分";
    // A computer whose hardware clock keeps Shanghai time, read as UTC until the first sync.
    QTest::newRow("set back eight hours across midnight")
        << "set" << shanghai("2024-05-07T07:30:00") << shanghai("2024-05-06T23:30:00")
        << "已打卡 0时0分 → 考勤 数据待核对 → 已打卡 9时0分";
    QTest::newRow("set forward past midnight")
        << "set" << shanghai("2024-05-06T23:00:00") << shanghai("2024-05-07T10:00:00")
        << "已打卡 9时0分 → 考勤 数据待核对 → 已打卡 1时0分";
}

void StoreClocksTest::jumpsOfTheWallClock()
{
    QFETCH(QString, jump);
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    QFETCH(QString, titles);

    const auto store = startAt(from);
    m_clocks.pass(10'000);
    from = m_clocks.wall;
    const TitleHistory history(*store);
    const QString day = dayFormatter().string(to);
    m_standin.setScript({recordOf(day), recordOf(day)});
    if (jump == "sleep")
        m_clocks.sleep(from.msecsTo(to));
    else
        m_clocks.setWall(to);
    invoke(*store, "checkClocks"); // as the next reminder check or tick does first

    QVERIFY(m_standin.waitForRequests(1));
    QCOMPARE(requestedDate(m_standin.takeRequests().first()), day);
    QTRY_VERIFY(!store->isBusy());
    QCOMPARE(history.text(), titles);
    const QDateTime now = store->now();
    for (const QString &text :
         {store->menuTitle(), store->elapsedText(now), store->departureText(540, now), store->departureText(300, now)})
        QVERIFY2(!text.contains('-'), qPrintable(text));

    // Fetching goes on at the usual rhythm on the elapsed clocks, wherever the wall clock went.
    m_clocks.pass(59'000);
    invoke(*store, "tick");
    QTest::qWait(100);
    QVERIFY(m_standin.takeRequests().isEmpty());
    m_clocks.pass(1'000);
    invoke(*store, "tick");
    QVERIFY(m_standin.waitForRequests(1));
    QCOMPARE(requestedDate(m_standin.takeRequests().first()), day);
}

void StoreClocksTest::dayTurnsAtShanghaiMidnight()
{
    const auto store = startAt(shanghai("2024-05-06T23:59:59.500"));
    // From here the clocks run on by themselves, crossing midnight half a second later.
    QElapsedTimer running;
    running.start();
    const QDateTime start = m_clocks.wall;
    const qint64 awake = m_clocks.awakeMs;
    const auto elapsed = [awake, running] { return awake + running.elapsed(); };
    store->setElapsedClocks(elapsed, elapsed);
    store->setClock([start, running] { return start.addMSecs(running.elapsed()); });
    m_standin.setScript({recordOf("2024-05-07")});
    QVERIFY(m_standin.waitForRequests(1, 3000));
    QCOMPARE(requestedDate(m_standin.takeRequests().first()), "2024-05-07");
    QTRY_COMPARE(store->day()->date, "2024-05-07");
}

void StoreClocksTest::transportFailuresAreRetriedSooner()
{
    const auto store = startAt(shanghai("2024-05-06T15:00:00"));
    // Real time from here: the retries are timers. Each failure in transit is tried again after 5 s,
    // then 10 s, long before the ticker's minute.
    m_clocks.pass(60'000);
    store->setServiceTimeout(std::chrono::milliseconds(300));
    m_standin.setScript({StandinProcess::Step::silence(), StandinProcess::Step::silence(), recordOf("2024-05-06")});
    QElapsedTimer elapsed;
    elapsed.start();
    invoke(*store, "tick");
    QVERIFY(m_standin.waitForRequests(1));
    QTRY_VERIFY(!store->message().isEmpty());
    QCOMPARE(store->menuTitle(), "已打卡 4时31分"); // the last good record stays on display
    QList<qint64> gaps;
    qint64 last = elapsed.elapsed();
    for (int retry = 0; retry < 2; ++retry) {
        m_standin.takeRequests();
        QVERIFY(m_standin.waitForRequests(1, 15'000));
        gaps << elapsed.elapsed() - last;
        last = elapsed.elapsed();
    }
    // Qt's coarse timers may fire up to 5 % early.
    QVERIFY2(gaps[0] >= 4'700 && gaps[0] < 10'000, qPrintable(QString::number(gaps[0])));
    QVERIFY2(gaps[1] >= 9'400 && gaps[1] < 20'000, qPrintable(QString::number(gaps[1])));
    QTRY_VERIFY(!store->isBusy());
    QVERIFY(store->message().isEmpty());
}

void StoreClocksTest::refusalsKeepTheTickersRhythm()
{
    const auto store = startAt(shanghai("2024-05-06T15:00:00"));
    m_clocks.pass(60'000);
    m_standin.setScript({{500, {}}});
    invoke(*store, "tick");
    QVERIFY(m_standin.waitForRequests(1));
    QTRY_COMPARE(store->message(), "服务返回格式异常");
    m_standin.takeRequests();
    QTest::qWait(6'000); // past the first retry of a failure in transit
    QVERIFY(m_standin.takeRequests().isEmpty());
}

QTEST_GUILESS_MAIN(StoreClocksTest)
#include "tst_storeclocks.moc"
