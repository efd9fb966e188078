// The sign-in kept in the keychain, against our stand-in Secret Service with the quirks of the real
// ones. Runs on a bus of its own, where nothing else serves org.freedesktop.secrets.

#include "store/AttendanceStore.h"

#include "platform/secrets/Keychain.h"
#include "support/Await.h"
#include "support/SecretServicePeerProcess.h"
#include "support/StandinProcess.h"
#include "support/TestEnvironment.h"
#include "support/TitleHistory.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QtTest>

namespace {

using namespace std::chrono_literals;

QByteArray refusal(const QString &message)
{
    return QJsonDocument(QJsonObject{{"isSucc", false}, {"err", QJsonObject{{"message", message}}}}).toJson();
}

// The longest time the event loop went without turning while it watched: the desktop must never wait
// on the keychain.
class LoopWatch
{
public:
    LoopWatch()
    {
        m_sinceTick.start();
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_longestGap = std::max(m_longestGap, m_sinceTick.restart()); });
        m_timer.start(20);
    }
    qint64 longestGapMs() const { return m_longestGap; }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    qint64 m_longestGap = 0;
};

QStringList secretsOf(const QJsonArray &items)
{
    QStringList secrets;
    for (const QJsonValue &item : items)
        secrets << item["secret"].toString();
    return secrets;
}

// Runs the store's tick and returns once the keychain read it started has ended (reads take turns).
void tickAndAwaitItsRead(AttendanceStore &store, const Keychain &keychain)
{
    QVERIFY(QMetaObject::invokeMethod(&store, "tick"));
    QCoreApplication::processEvents(); // the tick's read starts from the event loop
    awaitTask(keychain.read(Keychain::tokenService, Keychain::tokenAccount, Keychain::Prompting::Never));
}

} // namespace

class StoreKeychainTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void startUpShowsWhatIsStored_data();
    void startUpShowsWhatIsStored();
    void newestOfTwoCollectionsIsReadAndASaveLeavesOne();
    void failedSaveIsReported_data();
    void failedSaveIsReported();
    void refusedDeleteKeepsTheSignIn();
    void signOutFromADatabaseThatHidesTheItem_data();
    void signOutFromADatabaseThatHidesTheItem();
    void signOutWhileTheSaveWaitsLeavesNoItem();
    void serviceThatComesLaterIsRead();
    void keychainThatAnswersLaterIsReadAtTheNextTick_data();
    void keychainThatAnswersLaterIsReadAtTheNextTick();
    void declinedAccessIsNotAskedForAtEachTick();
    void refusedTokenIsRemovedOnlyWhileStored_data();
    void refusedTokenIsRemovedOnlyWhileStored();
    void readerWithoutPromptsLeavesALockedKeychain_data();
    void readerWithoutPromptsLeavesALockedKeychain();

private:
    std::unique_ptr<AttendanceStore> startedStore();

    TestEnvironment m_environment;
    Keychain &m_keychain = m_environment.shared().keychain;
    StandinProcess m_standin;
    std::unique_ptr<SecretServicePeerProcess> m_secrets;
};

void StoreKeychainTest::initTestCase()
{
    // Short limits, so that a keychain that never answers fails the test's stores within seconds.
    m_keychain = Keychain(SecretService::Limits{1000ms, 2000ms});
    m_environment.writeSettings(
        {{"dyx.service.host", m_standin.host()}, {"dyx.service.caCertificates", m_standin.caPath()}});
}

void StoreKeychainTest::init()
{
    m_secrets = std::make_unique<SecretServicePeerProcess>();
    // Today's record for a token found in the keychain.
    m_standin.setScript(QList<StandinProcess::Step>(3, {200, testData("attendance-at-work.json")}));
    m_standin.takeRequests();
}

void StoreKeychainTest::cleanup()
{
    m_secrets.reset();
}

std::unique_ptr<AttendanceStore> StoreKeychainTest::startedStore()
{
    auto store = std::make_unique<AttendanceStore>(m_environment.shared(), true);
    [&] { QVERIFY2(!store->token(), "start-up waited for the keychain"); }();
    return store;
}

void StoreKeychainTest::startUpShowsWhatIsStored_data()
{
    QTest::addColumn<QStringList>("quirks");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("token");   // empty: signed out
    QTest::addColumn<QString>("message"); // a part of it

    QTest::newRow("token stored") << QStringList() << false << "tok"
                                  << "tok"
                                  << "";
    QTest::newRow("nothing stored") << QStringList() << false << ""
                                    << ""
                                    << "";
    QTest::newRow("service key with a sign byte") << QStringList{"sign-byte"} << false << "tok"
                                                  << "tok"
                                                  << "";
    QTest::newRow("short client keys refused") << QStringList{"long-keys-only"} << false << "tok"
                                               << "tok"
                                               << "";
    QTest::newRow("no reply at all") << QStringList{"silent"} << false << "tok"
                                     << ""
                                     << "钥匙串没有响应";
    QTest::newRow("locked, unlocked at its prompt") << QStringList() << true << "tok"
                                                    << "tok"
                                                    << "";
    QTest::newRow("locked, prompt dismissed") << QStringList{"prompt-dismiss"} << true << "tok"
                                              << ""
                                              << "已在钥匙串的窗口中取消";
    QTest::newRow("locked, prompt left open") << QStringList{"prompt-hold"} << true << "tok"
                                              << ""
                                              << "钥匙串未解锁";
    QTest::newRow("locked database hides its item") << QStringList{"locked-hides"} << true << "tok"
                                                    << ""
                                                    << "钥匙串未解锁";
    // The user unlocks the database between the search and the look at its lock.
    QTest::newRow("database that hides its item unlocked just then")
        << QStringList{"locked-hides", "unlock-after-search"} << true << "tok"
        << "tok"
        << "";
    QTest::newRow("open database that hides when locked, nothing stored") << QStringList{"locked-hides"} << false << ""
                                                                          << ""
                                                                          << "";
    QTest::newRow("service leaves during the prompt") << QStringList{"prompt-vanish"} << true << "tok"
                                                      << ""
                                                      << "没有可用的钥匙串服务";
}

void StoreKeychainTest::startUpShowsWhatIsStored()
{
    QFETCH(QStringList, quirks);
    QFETCH(bool, locked);
    QFETCH(QString, stored);
    QFETCH(QString, token);
    QFETCH(QString, message);
    QVERIFY(m_secrets->start(quirks, stored));
    if (locked)
        m_secrets->lock("login");

    const LoopWatch loop;
    const auto store = startedStore();
    const TitleHistory titles(*store);
    const auto shows = [&] {
        return store->token().value_or(QString()) == token && store->message().contains(message) &&
               (!message.isEmpty() || store->message().isEmpty());
    };
    QTRY_VERIFY2_WITH_TIMEOUT(shows(), qPrintable(store->token().value_or("-") + ' ' + store->message()), 10000);
    // A read queued behind the store's own ends after it: nothing changes later.
    m_secrets->setQuirks({});
    awaitTask(m_keychain.read(Keychain::tokenService, Keychain::tokenAccount));
    QVERIFY2(shows(), qPrintable(store->token().value_or("-") + ' ' + store->message()));
    QVERIFY(token.isEmpty() ? m_standin.takeRequests().isEmpty() : m_standin.waitForRequests(1));
    // A token from the keychain goes straight to syncing, never "no data" before its fetch.
    QVERIFY2(!titles.text().contains("考勤 登录 → 考勤 暂无数据"), qPrintable(titles.text()));
    if (quirks.contains("prompt-hold"))
        QVERIFY2(!m_secrets->waitForEvent("dismissed").isEmpty(), "the prompt left open was not dismissed");
    QVERIFY2(loop.longestGapMs() < 500, qPrintable(QString::number(loop.longestGapMs())));
}

void StoreKeychainTest::newestOfTwoCollectionsIsReadAndASaveLeavesOne()
{
    QVERIFY(m_secrets->start());
    m_secrets->seed("login", "stale", 1);
    m_secrets->seed("other", "fresh");
    const auto store = startedStore();
    QTRY_VERIFY(store->token() == QStringLiteral("fresh") && !store->isBusy());

    store->setUsername("wangwu");
    store->setPassword("secret");
    m_standin.setScript({{200, testData("login-success.json")}, {200, testData("attendance-at-work.json")}});
    QCoro::waitFor(store->login());
    awaitTask(m_keychain.read(Keychain::tokenService, Keychain::tokenAccount)); // the save has ended
    const QJsonArray items = m_secrets->items();
    QVERIFY2(secretsOf(items) == QStringList{"tok-123"}, QJsonDocument(items).toJson().constData());
    QCOMPARE(store->message(), QString());
}

void StoreKeychainTest::failedSaveIsReported_data()
{
    QTest::addColumn<QStringList>("quirks");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("reason");

    QTest::newRow("write refused") << QStringList{"refuse-writes"} << false << "钥匙串拒绝了请求";
    QTest::newRow("no reply") << QStringList{"silent"} << false << "钥匙串没有响应";
    QTest::newRow("unlock dismissed") << QStringList{"prompt-dismiss"} << true << "已在钥匙串的窗口中取消";
}

void StoreKeychainTest::failedSaveIsReported()
{
    QFETCH(QStringList, quirks);
    QFETCH(bool, locked);
    QFETCH(QString, reason);
    QVERIFY(m_secrets->start(quirks));
    if (locked)
        m_secrets->lock("login");

    AttendanceStore store(m_environment.shared(), false);
    store.setUsername("wangwu");
    store.setPassword("secret");
    m_standin.setScript({{200, testData("login-success.json")}, {200, testData("attendance-at-work.json")}});
    const LoopWatch loop;
    QCoro::waitFor(store.login());
    // Signed in for this run, and told that the next start will not be.
    QTRY_VERIFY_WITH_TIMEOUT(store.message().contains(reason), 5000);
    QVERIFY(store.message().contains("下次启动需重新登录"));
    QCOMPARE(store.token(), QStringLiteral("tok-123"));
    m_secrets->setQuirks({});
    QVERIFY(m_secrets->items().isEmpty());
    QVERIFY(loop.longestGapMs() < 500);
}

void StoreKeychainTest::refusedDeleteKeepsTheSignIn()
{
    QVERIFY(m_secrets->start({"refuse-deletes"}, "tok"));
    const auto store = startedStore();
    QTRY_COMPARE(store->token(), QStringLiteral("tok"));
    store->logout();
    // The keychain still holds the token, so the next start would sign in: the store says so.
    QTRY_COMPARE(store->token(), QStringLiteral("tok"));
    QTRY_VERIFY(store->message().contains("未能退出登录"));
    QCOMPARE(secretsOf(m_secrets->items()), QStringList{"tok"});

    m_secrets->setQuirks({});
    store->logout();
    awaitTask(m_keychain.read(Keychain::tokenService, Keychain::tokenAccount));
    QVERIFY(!store->token());
    QVERIFY(m_secrets->items().isEmpty());
}

void StoreKeychainTest::signOutFromADatabaseThatHidesTheItem_data()
{
    QTest::addColumn<QStringList>("quirks");
    QTest::addColumn<bool>("signedOut");

    QTest::newRow("unlocked at its prompt") << QStringList{"locked-hides"} << true;
    QTest::newRow("prompt dismissed") << QStringList{"locked-hides", "prompt-dismiss"} << false;
}

void StoreKeychainTest::signOutFromADatabaseThatHidesTheItem()
{
    QFETCH(QStringList, quirks);
    QFETCH(bool, signedOut);
    QVERIFY(m_secrets->start(quirks, "tok"));
    const auto store = startedStore();
    QTRY_COMPARE(store->token(), QStringLiteral("tok"));
    m_secrets->lock("login"); // the database locked itself while the program ran

    store->logout();
    awaitTask(m_keychain.read(Keychain::tokenService, Keychain::tokenAccount)); // the delete has ended
    QVERIFY2(!m_secrets->waitForEvent("prompt").isEmpty(), "the delete did not ask for the unlock");
    // An item left in the database would sign the user in at the next start: that is no sign-out.
    QTRY_COMPARE(store->token().has_value(), !signedOut);
    QTRY_COMPARE(store->message().contains("未能退出登录"), !signedOut);
    QCOMPARE(m_secrets->items().isEmpty(), signedOut);
}

void StoreKeychainTest::signOutWhileTheSaveWaitsLeavesNoItem()
{
    QVERIFY(m_secrets->start({"prompt-hold"}));
    m_secrets->lock("login");
    AttendanceStore store(m_environment.shared(), false);
    store.setUsername("wangwu");
    store.setPassword("secret");
    m_standin.setScript({{200, testData("login-success.json")}, {200, testData("attendance-at-work.json")}});
    QCoro::waitFor(store.login());
    QVERIFY(!m_secrets->waitForEvent("prompt").isEmpty()); // the save waits for the unlock

    store.logout();
    QVERIFY(!store.token());
    m_secrets->completePrompts();
    awaitTask(m_keychain.read(Keychain::tokenService, Keychain::tokenAccount));
    QVERIFY(!store.token());
    QVERIFY(store.message().isEmpty());
    QVERIFY(m_secrets->items().isEmpty());
}

void StoreKeychainTest::serviceThatComesLaterIsRead()
{
    const auto store = startedStore();
    QTRY_VERIFY(store->message().contains("没有可用的钥匙串服务"));
    QVERIFY(!store->token());

    QVERIFY(m_secrets->start({}, "tok"));
    QTRY_COMPARE(store->token(), QStringLiteral("tok"));
    QVERIFY(m_standin.waitForRequests(1));
    QCOMPARE(store->message(), QString());
}

void StoreKeychainTest::keychainThatAnswersLaterIsReadAtTheNextTick_data()
{
    QTest::addColumn<QString>("quirk");
    QTest::addColumn<QString>("message");          // a part of it
    QTest::addColumn<QStringList>("onceUnlocked"); // the quirks after the user unlocked it

    // A database whose unlock dialog holds the first read past its time limit, then is unlocked.
    QTest::newRow("no answer in time") << "silent"
                                       << "钥匙串没有响应），稍后自动重试" << QStringList();
    // A locked database that hides its items from a search and leaves the unlock to its own window.
    QTest::newRow("locked database hides its item") << "locked-hides"
                                                    << "钥匙串未解锁" << QStringList();
    // A database that shows its unlock dialog for a search and holds the search until it is unlocked;
    // the user closes the dialog: it is not brought back every minute.
    QTest::newRow("search held for an unlock") << "locked-search-waits"
                                               << "钥匙串没有响应" << QStringList();
    // The user dismissed the unlock dialog at start: it is not shown again every minute.
    QTest::newRow("unlock dialog dismissed") << "prompt-dismiss"
                                             << "已在钥匙串的窗口中取消" << QStringList();
    // Unlocked, the database still asks the user whether this program may read the item.
    QTest::newRow("access confirmed after the unlock") << "silent"
                                                       << "钥匙串没有响应" << QStringList{"confirm-access"};
}

void StoreKeychainTest::keychainThatAnswersLaterIsReadAtTheNextTick()
{
    QFETCH(QString, quirk);
    QFETCH(QString, message);
    QFETCH(QStringList, onceUnlocked);
    QVERIFY(m_secrets->start({quirk}, "tok"));
    m_secrets->lock("login");
    m_secrets->lock("other");
    const auto store = startedStore();
    QTRY_VERIFY_WITH_TIMEOUT(store->message().contains(message), 10000);
    QVERIFY(!store->token());
    QCOMPARE(m_secrets->count("prompt"), quirk == "prompt-dismiss" ? 1 : 0);
    QCOMPARE(m_secrets->count("search-held"), quirk == "locked-search-waits" ? 1 : 0);

    // Still locked at the next tick: read again, without a dialog, nor a search that would show one.
    tickAndAwaitItsRead(*store, m_keychain);
    QCOMPARE(m_secrets->count("prompt"), 0);
    QCOMPARE(m_secrets->count("search-held"), 0);
    QVERIFY(!store->token());

    m_secrets->setQuirks(onceUnlocked);
    m_secrets->unlock("login");
    // Ticking on as the program does: on a loaded machine one read may still run past its time limit.
    const bool signedIn = QTest::qWaitFor(
        [&] {
            QMetaObject::invokeMethod(store.get(), "tick");
            return store->token() == QStringLiteral("tok");
        },
        10000);
    QVERIFY2(signedIn, qPrintable(store->message()));
    QVERIFY(m_standin.waitForRequests(1));
}

void StoreKeychainTest::declinedAccessIsNotAskedForAtEachTick()
{
    // An open database that asks whether this program may read the item; the user says no.
    QVERIFY(m_secrets->start({"confirm-access", "prompt-dismiss"}, "tok"));
    const auto store = startedStore();
    QTRY_VERIFY_WITH_TIMEOUT(store->message().contains("已在钥匙串的窗口中取消"), 10000);
    QVERIFY(!store->message().contains("稍后自动重试"));
    QCOMPARE(m_secrets->count("prompt"), 1);

    tickAndAwaitItsRead(*store, m_keychain);
    QCOMPARE(m_secrets->count("prompt"), 0);
    QVERIFY(!store->token());
    QVERIFY2(store->message().contains("已在钥匙串的窗口中取消"), qPrintable(store->message()));

    // Allowed later in the database's own settings: read quietly at the next tick.
    m_secrets->setQuirks({});
    tickAndAwaitItsRead(*store, m_keychain);
    QCOMPARE(store->token(), QStringLiteral("tok"));
    QCOMPARE(m_secrets->count("prompt"), 0);
}

void StoreKeychainTest::refusedTokenIsRemovedOnlyWhileStored_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("besideTheTray"); // the status line's store
    QTest::addColumn<bool>("removed");

    QTest::newRow("the refused token") << "tok" << false << true;
    QTest::newRow("a newer sign-in of the tray") << "newer" << false << false;
    QTest::newRow("status line") << "tok" << true << false;
}

void StoreKeychainTest::refusedTokenIsRemovedOnlyWhileStored()
{
    QFETCH(QString, stored);
    QFETCH(bool, besideTheTray);
    QFETCH(bool, removed);
    QVERIFY(m_secrets->start({}, stored));

    AttendanceStore store(m_environment.shared(), false, QStringLiteral("tok"));
    if (besideTheTray)
        store.leaveKeychainAlone();
    m_standin.setScript({{200, refusal("登录已过期")}});
    QCoro::waitFor(store.refresh());
    QVERIFY(!store.token());
    awaitTask(m_keychain.read(Keychain::tokenService, Keychain::tokenAccount));
    QCOMPARE(m_secrets->items().isEmpty(), removed);
    QCOMPARE(store.message(), QStringLiteral("登录已过期"));
}

void StoreKeychainTest::readerWithoutPromptsLeavesALockedKeychain_data()
{
    QTest::addColumn<QStringList>("quirks");
    QTest::newRow("keychain that prompts for an unlock") << QStringList();
    QTest::newRow("database that unlocks before it searches") << QStringList{"locked-search-waits"};
}

void StoreKeychainTest::readerWithoutPromptsLeavesALockedKeychain()
{
    QFETCH(QStringList, quirks);
    QVERIFY(m_secrets->start(quirks, "tok"));
    m_secrets->lock("login");
    m_secrets->lock("other");
    const Keychain::Reading reading =
        awaitTask(m_keychain.read(Keychain::tokenService, Keychain::tokenAccount, Keychain::Prompting::Never));
    QCOMPARE(reading.outcome, Keychain::Reading::Outcome::Unavailable);
    QCOMPARE(reading.failure, Keychain::Failure::Locked);
    QCOMPARE(m_secrets->count("prompt"), 0);
    QCOMPARE(m_secrets->count("search-held"), 0);

    AttendanceStore store(m_environment.shared(), false);
    store.applyStoredToken(reading);
    QVERIFY(!store.token());
    QVERIFY(store.message().contains("钥匙串未解锁"));
}

QTEST_GUILESS_MAIN(StoreKeychainTest)
#include "tst_storekeychain.moc"
