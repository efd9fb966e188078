#include "store/AttendanceStore.h"

#include "platform/secrets/Keychain.h"
#include "platform/settings/Settings.h"
#include "support/Await.h"
#include "support/StandinProcess.h"
#include "support/TestEnvironment.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// 00:30 on 7 May 2024 in Shanghai, still 6 May in UTC and in New York.
const QDateTime pinnedNow = QDateTime::fromString(QStringLiteral("2024-05-06T16:30:00Z"), Qt::ISODate);

// Building the body from JSON objects escapes the message where needed, so it may hold quotes or
// line breaks. There is no res member.
QByteArray refusal(const QString &message)
{
    return QJsonDocument(QJsonObject{{"isSucc", false}, {"err", QJsonObject{{"message", message}}}}).toJson();
}

} // namespace

class AttendanceStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void constructionReadsTheDefaults();
    void refreshAsksForTheShanghaiDay();
    void answerPicksTodaysRecordOfTheFirstEmployee_data();
    void answerPicksTodaysRecordOfTheFirstEmployee();
    void titleFollowsTheRefresh();
    void refreshWhileSignedOutSendsNothing();
    void refreshWhileBusyIsDropped();
    void refusalThatNamesTheSignInSignsOut_data();
    void refusalThatNamesTheSignInSignsOut();
    void failureKeepsTheSignInAndTheRecord();
    void answerForAnEarlierSignInIsDropped_data();
    void answerForAnEarlierSignInIsDropped();
    void destroyingTheStoreWhileARefreshWaits();

private:
    std::unique_ptr<AttendanceStore> signedInStore(const QString &token = QStringLiteral("tok"));
    void refreshWith(AttendanceStore &store, const QByteArray &answer);

    TestEnvironment m_environment;
    Keychain &m_keychain = m_environment.shared().keychain;
    StandinProcess m_standin;
};

void AttendanceStoreTest::initTestCase()
{
    m_environment.writeSettings({{"dyx.service.host", m_standin.host()},
                                 {"dyx.service.caCertificates", m_standin.caPath()},
                                 {"dyx.menubar.username", " 王五 "}});
}

void AttendanceStoreTest::init()
{
    // Taking the requests also empties the record, so each test counts from zero. The script is
    // left alone, and a test that expects an answer sets its own.
    m_standin.takeRequests();
}

std::unique_ptr<AttendanceStore> AttendanceStoreTest::signedInStore(const QString &token)
{
    auto store = std::make_unique<AttendanceStore>(m_environment.shared(), false, token);
    store->setClock([] { return pinnedNow; });
    return store;
}

void AttendanceStoreTest::refreshWith(AttendanceStore &store, const QByteArray &answer)
{
    m_standin.setScript({{200, answer}});
    QCoro::waitFor(store.refresh());
}

void AttendanceStoreTest::constructionReadsTheDefaults()
{
    const AttendanceStore store(m_environment.shared(), false, QStringLiteral("tok"));
    QCOMPARE(store.token(), QStringLiteral("tok"));
    QCOMPARE(store.username(), QStringLiteral(" 王五 "));
    QVERIFY(store.remindersEnabled()); // nothing stored

    m_environment.settings().setValue("dyx.punchReminders.enabled", false);
    QVERIFY(!AttendanceStore(m_environment.shared(), false).remindersEnabled());
    m_environment.settings().setValue("dyx.punchReminders.enabled", QStringLiteral("false")); // not a boolean
    QVERIFY(AttendanceStore(m_environment.shared(), false).remindersEnabled());
    QVERIFY(m_standin.takeRequests().isEmpty()); // without polling nothing is fetched
}

void AttendanceStoreTest::refreshAsksForTheShanghaiDay()
{
    auto store = signedInStore(QStringLiteral("tok-1"));
    QList<bool> busy; // as each changed() finds it
    connect(store.get(), &AttendanceStore::changed, store.get(), [&] { busy << store->isBusy(); });

    refreshWith(*store, testData("attendance-today.json"));

    const QList<StandinProcess::Request> requests = m_standin.takeRequests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(QJsonDocument::fromJson(requests.first().body).object().value("date").toString(), "2024-05-07");
    QCOMPARE(requests.first().header("Authorization"), "Bearer tok-1");
    QTRY_COMPARE(busy, (QList<bool>{true, false}));
    QVERIFY(store->message().isEmpty());
}

void AttendanceStoreTest::answerPicksTodaysRecordOfTheFirstEmployee_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("first"); // of the chosen record; empty: no record
    QTest::addColumn<QString>("userName");

    QTest::newRow("first of two records for today") << testData("attendance-today.json") << "2024-05-07T09:00:00+08:00"
                                                    << "王五";
    // With no employee in the answer the day is cleared, but the name from the earlier refresh
    // stays.
    QTest::newRow("no employee keeps the name") << testData("attendance-no-employee.json") << ""
                                                << "先前";
    QTest::newRow("nameless employee keeps the name")
        << testData("attendance-nameless.json") << "2024-05-07T08:15:00+08:00"
        << "先前";
    // The employee is there without a record for today: the name is taken over, and the old day
    // must not linger.
    QTest::newRow("no record for today clears the day") << testData("attendance-yesterday-only.json") << ""
                                                        << "王五";
}

void AttendanceStoreTest::answerPicksTodaysRecordOfTheFirstEmployee()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, first);
    QFETCH(QString, userName);

    auto store = signedInStore();
    // An earlier refresh left a record and a name in place.
    refreshWith(*store, R"({"isSucc": true, "res": {"board": {"employeeList": [{"name": "先前", "days": [
                            {"date": "2024-05-07", "first": "2024-05-07T07:00:00+08:00", "totalMinutes": 0}]}]}}})");
    // Makes sure there is something to lose. Otherwise an empty day at the end could not be told
    // from one that was never set.
    QVERIFY(store->day());

    refreshWith(*store, answer);
    QCOMPARE(store->day() ? store->day()->first.value_or(QString()) : QString(), first);
    QCOMPARE(store->userName(), userName);
}

void AttendanceStoreTest::titleFollowsTheRefresh()
{
    auto store = signedInStore();
    QCOMPARE(store->menuTitle(), "考勤 暂无数据");
    // The third value holds the answer back, so the title can be read while the refresh is still
    // under way.
    m_standin.setScript({{200, testData("attendance-today.json"), 100}});
    // A QCoro task starts running when it is called and returns at its first wait, so the store is
    // already busy on the next line.
    QCoro::Task<> refreshing = store->refresh();
    QCOMPARE(store->menuTitle(), "考勤 同步中");
    QCoro::waitFor(refreshing);
    // The punch at 09:00 lies eight and a half hours ahead of the clock, and the title shows zero
    // rather than a negative time.
    QCOMPARE(store->menuTitle(), "已打卡 0时0分");                // 00:30, before the first punch of the day
    store->setClock([] { return pinnedNow.addSecs(17 * 3600); }); // 17:30 in Shanghai
    // No refresh came in between: the title is worked out from the clock when asked. From 09:00 to
    // 17:30 is 8 h 30 min, and the title gives 7 h, so an hour and a half is not counted.
    QCOMPARE(store->menuTitle(), "已打卡 7时0分");
    store->logout();
    QCOMPARE(store->menuTitle(), "考勤 登录");
}

void AttendanceStoreTest::refreshWhileSignedOutSendsNothing()
{
    AttendanceStore store(m_environment.shared(), false);
    QSignalSpy changed(&store, &AttendanceStore::changed);
    QCoro::waitFor(store.refresh());
    QVERIFY(m_standin.takeRequests().isEmpty());
    QCOMPARE(changed.size(), 0);
    QVERIFY(store.message().isEmpty());
}

void AttendanceStoreTest::refreshWhileBusyIsDropped()
{
    auto store = signedInStore();
    m_standin.setScript({{200, testData("attendance-today.json"), 200}});
    QCoro::Task<> first = store->refresh();
    QVERIFY(store->isBusy());
    // The second call is dropped, not queued behind the first, so the count at the end is one.
    QCoro::Task<> second = store->refresh(); // returns at once
    QVERIFY(second.isReady());
    QCoro::waitFor(first);
    QCOMPARE(m_standin.takeRequests().size(), 1);
    QVERIFY(store->day());
}

void AttendanceStoreTest::refusalThatNamesTheSignInSignsOut_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("signsOut");
    QTest::addColumn<QString>("message");

    for (const QString &phrase :
         {QStringLiteral("请先登录"), QStringLiteral("登录已过期"), QStringLiteral("登录令牌无效")}) {
        // The phrase sits in the middle of a longer sentence, so the store has to search for it
        // rather than compare the whole message. The user still sees the full sentence.
        const QString sentence = QStringLiteral("抱歉，") + phrase + QStringLiteral("，请重新登录。");
        QTest::newRow(qPrintable(phrase)) << 200 << sentence << true << sentence;
    }
    QTest::newRow("other refusal") << 200 << "系统维护中" << false << "系统维护中";
    // The status decides before the text does: the same words that sign out with 200 are not even
    // shown with 401.
    QTest::newRow("401 never signs out") << 401 << "登录已过期" << false << "服务返回格式异常";
}

void AttendanceStoreTest::refusalThatNamesTheSignInSignsOut()
{
    QFETCH(int, status);
    QFETCH(QString, text);
    QFETCH(bool, signsOut);
    QFETCH(QString, message);

    auto store = signedInStore();
    QCoro::waitFor(m_keychain.save(QStringLiteral("tok"), Keychain::tokenService, Keychain::tokenAccount));
    refreshWith(*store, testData("attendance-today.json"));
    m_standin.setScript({{status, refusal(text)}});
    QCoro::waitFor(store->refresh());

    QCOMPARE(store->message(), message);
    QCOMPARE(!store->token(), signsOut);
    QCOMPARE(!store->day(), signsOut);
    QCOMPARE(store->userName().isEmpty(), signsOut);
    QCOMPARE(!awaitTask(m_keychain.read(Keychain::tokenService, Keychain::tokenAccount)).token(), signsOut);
    QVERIFY(!store->isBusy());
}

void AttendanceStoreTest::failureKeepsTheSignInAndTheRecord()
{
    auto store = signedInStore();
    refreshWith(*store, testData("attendance-today.json"));
    const std::optional<AttendanceDay> day = store->day();

    // Drops the request of the successful refresh, so the check below can only be met by the
    // failing one.
    m_standin.takeRequests();
    // Qt sends a request again, a limited number of times, when the server closes the connection.
    const auto hangUp = StandinProcess::Step::hangingUp();
    // The resends would run past a single step, so four are scripted. The number actually used is
    // left open, and the test asks only for at least one request.
    m_standin.setScript({hangUp, hangUp, hangUp, hangUp});
    QCoro::waitFor(store->refresh());
    QVERIFY(!m_standin.takeRequests().isEmpty());
    QCOMPARE(store->message(), "考勤服务器意外断开了连接");
    QCOMPARE(store->token(), QStringLiteral("tok"));
    QCOMPARE(store->day(), day);
    QCOMPARE(store->userName(), "王五");
    QVERIFY(!store->isBusy());
}

// One answer would fill the store again, the other would leave a message; after a logout neither
// may show.
void AttendanceStoreTest::answerForAnEarlierSignInIsDropped_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("record") << testData("attendance-today.json");
    QTest::newRow("expired sign-in") << refusal(QStringLiteral("登录已过期"));
}

void AttendanceStoreTest::answerForAnEarlierSignInIsDropped()
{
    QFETCH(QByteArray, answer);

    auto store = signedInStore();
    m_standin.setScript({{200, answer, 300}});
    QCoro::Task<> refreshing = store->refresh();
    // The logout has to fall between the request and its answer. Without this wait it could come
    // before anything was sent.
    QVERIFY(m_standin.waitForRequests(1));
    store->logout();
    // The refresh still runs to its end after the logout; only its result is discarded, and the
    // busy state is cleared.
    QCoro::waitFor(refreshing);

    QVERIFY(!store->token());
    QVERIFY(!store->day());
    QVERIFY(store->userName().isEmpty());
    QVERIFY(store->message().isEmpty());
    QVERIFY(!store->isBusy());
}

void AttendanceStoreTest::destroyingTheStoreWhileARefreshWaits()
{
    auto store = signedInStore();
    // No answer ever comes, so nothing but the end of the store can finish this refresh.
    m_standin.setScript({StandinProcess::Step::silence()});
    QCoro::Task<> refreshing = store->refresh();
    QVERIFY(m_standin.waitForRequests(1));
    store.reset();
    // Checked without running the event loop again: the waiting coroutine must be done by the time
    // reset() returns, not at some later turn.
    QVERIFY(refreshing.isReady());
}

QTEST_GUILESS_MAIN(AttendanceStoreTest)
#include "tst_attendancestore.moc"
