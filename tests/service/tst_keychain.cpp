#include "service/Keychain.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

namespace {

// secret-tool is the user's own view of the keychain.
QByteArray secretTool(const QStringList &arguments, const QByteArray &input = {})
{
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"), arguments);
    tool.write(input);
    tool.closeWriteChannel();
    tool.waitForFinished(10000);
    return tool.readAllStandardOutput();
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
    void everySessionAgreesWithTheService();
    void bytesThatAreNotUtf8ReadAsAbsent();
    void tokenItemIsTheUsersToo();
    void withoutSecretService();

private:
    const QString m_service = QStringLiteral("cn.ferrolake.dyx.keychain-test");
    const QString m_account = QStringLiteral("auth-token");
};

void KeychainTest::init()
{
    if (qEnvironmentVariableIsSet("DYX_NO_SECRET_SERVICE") != (QTest::currentTestFunction() == QByteArrayLiteral("withoutSecretService")))
        QSKIP("runs in the other kind of session");
    Keychain::deleteItem(m_service, m_account);
}

void KeychainTest::readWithoutItem()
{
    QVERIFY(!Keychain::read(m_service, m_account));
    Keychain::deleteItem(m_service, m_account); // nothing there: no effect, no report
    QVERIFY(!Keychain::read(m_service, m_account));
}

void KeychainTest::saveReplacesTheOneItem_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("same text twice") << "token-1" << "token-1";
    QTest::newRow("another text") << "token-1" << "token-2";
    QTest::newRow("empty text stays a text") << "token-1" << "";
    QTest::newRow("Chinese and spaces") << "x" << " 令牌 ";
}

void KeychainTest::saveReplacesTheOneItem()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    Keychain::save(first, m_service, m_account);
    Keychain::save(second, m_service, m_account);
    QCOMPARE(Keychain::read(m_service, m_account), second);
    const QByteArray items = secretTool({"search", "--all", "service", m_service, "account", m_account});
    QCOMPARE(items.count("[/"), 1);
}

void KeychainTest::deleteThenRead()
{
    Keychain::save(QStringLiteral("token"), m_service, m_account);
    Keychain::deleteItem(m_service, m_account);
    QVERIFY(!Keychain::read(m_service, m_account));
}

void KeychainTest::everySessionAgreesWithTheService()
{
    // Each read agrees on a fresh session key; about one in 256 shared values starts with a zero byte,
    // which both sides must keep.
    Keychain::save(QStringLiteral("token"), m_service, m_account);
    for (int read = 0; read < 1000; ++read)
        QCOMPARE(Keychain::read(m_service, m_account), QStringLiteral("token"));
}

void KeychainTest::bytesThatAreNotUtf8ReadAsAbsent()
{
    secretTool({"store", "--label=seeded", "service", m_service, "account", m_account}, "\xff\xfe token");
    QVERIFY(!secretTool({"search", "--all", "service", m_service}).isEmpty());
    QVERIFY(!Keychain::read(m_service, m_account));
}

void KeychainTest::tokenItemIsTheUsersToo()
{
    secretTool({"store", "--label=seeded", "service", Keychain::tokenService, "account", Keychain::tokenAccount},
               "from-outside");
    QCOMPARE(Keychain::read(Keychain::tokenService, Keychain::tokenAccount), QStringLiteral("from-outside"));
    Keychain::save(QStringLiteral("ours"), Keychain::tokenService, Keychain::tokenAccount);
    QCOMPARE(secretTool({"lookup", "service", Keychain::tokenService, "account", Keychain::tokenAccount}), "ours");
    const QByteArray items = secretTool({"search", "--all", "service", Keychain::tokenService});
    QCOMPARE(items.count("[/"), 1); // the seeded item was replaced, not joined by a second one
    Keychain::deleteItem(Keychain::tokenService, Keychain::tokenAccount);
    QVERIFY(secretTool({"lookup", "service", Keychain::tokenService, "account", Keychain::tokenAccount}).isEmpty());
}

void KeychainTest::withoutSecretService()
{
    QElapsedTimer elapsed;
    elapsed.start();
    QVERIFY(!Keychain::read(m_service, m_account));
    Keychain::save(QStringLiteral("token"), m_service, m_account);
    Keychain::deleteItem(m_service, m_account);
    QVERIFY2(elapsed.elapsed() < 2000, "the keychain calls must fail fast, not hang");
}

QTEST_GUILESS_MAIN(KeychainTest)
#include "tst_keychain.moc"
