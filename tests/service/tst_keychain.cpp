#include "platform/secrets/Keychain.h"
#include "platform/secrets/SecretTypes.h"
#include "support/Await.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

namespace {

// secret-tool is the user's own view of the keychain.
QByteArray secretTool(const QStringList &arguments, const QByteArray &input = {})
{
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"), arguments);
    // For "store" this is the secret itself; the other commands get empty input.
    tool.write(input);
    // The end of input tells "store" that the secret is complete; without it the tool would go on
    // waiting.
    tool.closeWriteChannel();
    tool.waitForFinished(10000);
    return tool.readAllStandardOutput();
}

const QString &secretsPath = SecretNames::path;
const QString &serviceInterface = SecretNames::serviceInterface;

QDBusMessage callSecrets(const QString &path, const QString &interface, const QString &method,
                         const QVariantList &arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(SecretNames::service, path, interface, method);
    message.setArguments(arguments);
    return QDBusConnection::sessionBus().call(message);
}

QDBusObjectPath defaultCollection()
{
    const QDBusMessage reply = callSecrets(secretsPath, serviceInterface, QStringLiteral("ReadAlias"), {"default"});
    return qvariant_cast<QDBusObjectPath>(reply.arguments().value(0));
}

// What a user closing the keyring's dialogs does; returns how many were open.
int dismissOpenPrompts()
{
    const QString prompts = secretsPath + QStringLiteral("/prompt");
    const QDBusMessage reply =
        callSecrets(prompts, QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
    static const QRegularExpression child(QStringLiteral("<node name=\"([^\"]+)\""));
    int dismissed = 0;
    for (const QRegularExpressionMatch &match : child.globalMatch(reply.arguments().value(0).toString())) {
        callSecrets(prompts + u'/' + match.captured(1), SecretNames::promptInterface, QStringLiteral("Dismiss"));
        ++dismissed;
    }
    return dismissed;
}

// Unlocks the keyring with the session's throwaway password through gnome-keyring's own interface,
// which asks no one.
bool unlockWithPassword(const QDBusObjectPath &collection)
{
    // With the "plain" algorithm the secret crosses the bus unencrypted, so no key exchange is
    // needed. The second value of the reply is the session's path.
    const QDBusMessage session = callSecrets(secretsPath, serviceInterface, QStringLiteral("OpenSession"),
                                             {"plain", QVariant::fromValue(QDBusVariant(QString()))});
    QDBusArgument secret;
    secret.beginStructure();
    // The order is fixed by the Secret structure: session, parameters, value, content type. The
    // parameters are empty because a plain session has none.
    secret << qvariant_cast<QDBusObjectPath>(session.arguments().value(1)) << QByteArray()
           << qgetenv("DYX_TEST_KEYRING_PASSWORD") << QStringLiteral("text/plain");
    secret.endStructure();
    const QDBusMessage reply = callSecrets(
        secretsPath, QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"),
        QStringLiteral("UnlockWithMasterPassword"), {QVariant::fromValue(collection), QVariant::fromValue(secret)});
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace

class KeychainTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void readWithoutItem();
    void saveReplacesTheOneItem_data();
    void saveReplacesTheOneItem();
    void deleteThenRead();
    void operationsOutliveTheirKeychain();
    void everySessionAgreesWithTheService();
    void lockedKeyringAsksThroughItsPrompt();
    void bytesThatAreNotUtf8ReadAsAbsent();
    void tokenItemIsTheUsersToo();
    void withoutSecretService();

private:
    const QString m_service = QStringLiteral("cn.ferrolake.dyx.keychain-test");
    const QString m_account = QStringLiteral("auth-token");
    const Keychain m_keychain;
};

void KeychainTest::init()
{
    if (qEnvironmentVariableIsSet("DYX_NO_SECRET_SERVICE") !=
        (QTest::currentTestFunction() == QByteArrayLiteral("withoutSecretService")))
        QSKIP("runs in the other kind of session");
    QCoro::waitFor(m_keychain.deleteItem(m_service, m_account));
}

void KeychainTest::readWithoutItem()
{
    QVERIFY(!awaitTask(m_keychain.read(m_service, m_account)).token());
    QCoro::waitFor(m_keychain.deleteItem(m_service, m_account)); // nothing there: no effect, no report
    QVERIFY(!awaitTask(m_keychain.read(m_service, m_account)).token());
}

void KeychainTest::saveReplacesTheOneItem_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("same text twice") << "token-1"
                                     << "token-1";
    QTest::newRow("another text") << "token-1"
                                  << "token-2";
    // An empty token is a stored value, and reading it must not look like reading nothing.
    QTest::newRow("empty text stays a text") << "token-1"
                                             << "";
    QTest::newRow("Chinese and spaces") << "x"
                                        << " 令牌 ";
}

void KeychainTest::saveReplacesTheOneItem()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QCoro::waitFor(m_keychain.save(first, m_service, m_account));
    QCoro::waitFor(m_keychain.save(second, m_service, m_account));
    QCOMPARE(awaitTask(m_keychain.read(m_service, m_account)).token(), second);
    const QByteArray items = secretTool({"search", "--all", "service", m_service, "account", m_account});
    QCOMPARE(items.count("[/"), 1);
}

void KeychainTest::deleteThenRead()
{
    QCoro::waitFor(m_keychain.save(QStringLiteral("token"), m_service, m_account));
    QCoro::waitFor(m_keychain.deleteItem(m_service, m_account));
    QVERIFY(!awaitTask(m_keychain.read(m_service, m_account)).token());
}

// A store's keychain may go while its operation is under way: the operation ends all the same, and the
// copies that remain take their turns after it.
void KeychainTest::operationsOutliveTheirKeychain()
{
    auto copy = std::make_unique<Keychain>(m_keychain);
    QCoro::Task<Keychain::Change> saving = copy->save(QStringLiteral("token"), m_service, m_account);
    copy.reset();
    QCOMPARE(awaitTask(m_keychain.read(m_service, m_account)).token(), QStringLiteral("token"));
    QVERIFY(awaitTask(std::move(saving)).ok());
    auto last = std::make_unique<Keychain>();
    QCoro::Task<Keychain::Reading> reading = last->read(m_service, m_account);
    last.reset();
    QCOMPARE(awaitTask(std::move(reading)).token(), QStringLiteral("token"));
}

void KeychainTest::everySessionAgreesWithTheService()
{
    // Each read agrees on a fresh session key; about one in 256 shared values starts with a zero byte,
    // which both sides must keep.
    QCoro::waitFor(m_keychain.save(QStringLiteral("token"), m_service, m_account));
    for (int read = 0; read < 1000; ++read)
        QCOMPARE(awaitTask(m_keychain.read(m_service, m_account)).token(), QStringLiteral("token"));
}

void KeychainTest::lockedKeyringAsksThroughItsPrompt()
{
    QCoro::waitFor(m_keychain.save(QStringLiteral("token"), m_service, m_account));
    const QDBusObjectPath collection = defaultCollection();
    QCOMPARE(callSecrets(secretsPath, serviceInterface, QStringLiteral("Lock"),
                         {QVariant::fromValue(QList<QDBusObjectPath>{collection})})
                 .type(),
             QDBusMessage::ReplyMessage);
    int dismissed = 0;
    QTimer user;
    connect(&user, &QTimer::timeout, this, [&dismissed] { dismissed += dismissOpenPrompts(); });
    user.start(100);
    // The read waits for the answer to the keyring's own dialog while the program's events keep flowing.
    const std::optional<QString> whileLocked = awaitTask(m_keychain.read(m_service, m_account)).token();
    user.stop();
    QVERIFY(unlockWithPassword(collection));
    QVERIFY(dismissed >= 1);
    QVERIFY(!whileLocked);
    QCOMPARE(awaitTask(m_keychain.read(m_service, m_account)).token(), QStringLiteral("token"));
}

void KeychainTest::bytesThatAreNotUtf8ReadAsAbsent()
{
    secretTool({"store", "--label=seeded", "service", m_service, "account", m_account}, "\xff\xfe token");
    QVERIFY(!secretTool({"search", "--all", "service", m_service}).isEmpty());
    QVERIFY(!awaitTask(m_keychain.read(m_service, m_account)).token());
}

void KeychainTest::tokenItemIsTheUsersToo()
{
    secretTool({"store", "--label=seeded", "service", Keychain::tokenService, "account", Keychain::tokenAccount},
               "from-outside");
    QCOMPARE(awaitTask(m_keychain.read(Keychain::tokenService, Keychain::tokenAccount)).token(),
             QStringLiteral("from-outside"));
    QCoro::waitFor(m_keychain.save(QStringLiteral("ours"), Keychain::tokenService, Keychain::tokenAccount));
    QCOMPARE(secretTool({"lookup", "service", Keychain::tokenService, "account", Keychain::tokenAccount}), "ours");
    const QByteArray items = secretTool({"search", "--all", "service", Keychain::tokenService});
    QCOMPARE(items.count("[/"), 1); // the seeded item was replaced, not joined by a second one
    QCoro::waitFor(m_keychain.deleteItem(Keychain::tokenService, Keychain::tokenAccount));
    QVERIFY(secretTool({"lookup", "service", Keychain::tokenService, "account", Keychain::tokenAccount}).isEmpty());
}

void KeychainTest::withoutSecretService()
{
    QElapsedTimer elapsed;
    elapsed.start();
    // Unavailable is not "no token", and nothing is reported done that was not.
    const Keychain::Reading reading = awaitTask(m_keychain.read(m_service, m_account));
    QCOMPARE(reading.outcome, Keychain::Reading::Outcome::Unavailable);
    QCOMPARE(reading.failure, Keychain::Failure::NoService);
    QCOMPARE(QCoro::waitFor(m_keychain.save(QStringLiteral("token"), m_service, m_account)).failure,
             Keychain::Failure::NoService);
    QCOMPARE(QCoro::waitFor(m_keychain.deleteItem(m_service, m_account)).failure, Keychain::Failure::NoService);
    QVERIFY2(elapsed.elapsed() < 2000, "the keychain calls must fail fast, not hang");
}

QTEST_GUILESS_MAIN(KeychainTest)
#include "tst_keychain.moc"
