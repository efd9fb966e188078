/*
 * Checks a settings store against its file on disk: what is written through it must be there as
 * typed JSON, and a file that cannot be parsed must survive the next write under another name.
 * Both tests take their paths from the shared m_environment.
 */
#include "platform/UserDefaults.h"

#include "support/TestEnvironment.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

class UserDefaultsTest : public QObject
{
    Q_OBJECT

private slots:
    void valuesKeepTheirJsonTypes();
    void brokenFileIsSetAsideNotOverwritten();

private:
    TestEnvironment m_environment;
};

void UserDefaultsTest::valuesKeepTheirJsonTypes()
{
    const UserDefaults defaults = UserDefaults::standard();
    // Comes before the first write: if the path were another, the test would end here without
    // touching that file.
    QCOMPARE(defaults.filePath(), m_environment.settingsPath());
    QVERIFY(!defaults.value("dyx.missing").isValid());

    defaults.setValue("dyx.menubar.username", QStringLiteral(" 张三 "));
    defaults.setValue("dyx.punchReminders.enabled", false);
    defaults.setValue("dyx.punchReminders.u1.2024-05-06", 450);

    // Another reader of the same file, as after a restart.
    QFile file(m_environment.settingsPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject stored = QJsonDocument::fromJson(file.readAll()).object();
    QCOMPARE(stored.value("dyx.menubar.username"), QJsonValue(QStringLiteral(" 张三 ")));
    QCOMPARE(stored.value("dyx.punchReminders.enabled"), QJsonValue(false));
    QCOMPARE(stored.value("dyx.punchReminders.u1.2024-05-06"), QJsonValue(450));

    // The text "false" would also convert to false, so the type itself is compared.
    QCOMPARE(defaults.value("dyx.punchReminders.enabled").typeId(), QMetaType::Bool);
    QCOMPARE(defaults.value("dyx.punchReminders.u1.2024-05-06").toInt(), 450);
}

void UserDefaultsTest::brokenFileIsSetAsideNotOverwritten()
{
    // A fresh file name, so this process has not looked at it yet.
    const QString path = m_environment.configHome() + QStringLiteral("/broken.json");
    QFile broken(path);
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // Cut off inside a string, with neither quote nor brace closed, so parsing must fail.
    broken.write("{\"dyx.menubar.username\": \"half-written");
    // Closing flushes the bytes to disk before the store reads them.
    broken.close();

    const UserDefaults defaults(path);
    QVERIFY(!defaults.value("dyx.menubar.username").isValid());
    defaults.setValue("dyx.menubar.username", QStringLiteral("new"));

    // The old content must be found unchanged in broken.json.broken, while the new value reads
    // back through the store.
    QFile aside(path + QStringLiteral(".broken"));
    QVERIFY(aside.open(QIODevice::ReadOnly));
    QCOMPARE(aside.readAll(), QByteArray("{\"dyx.menubar.username\": \"half-written"));
    QCOMPARE(defaults.value("dyx.menubar.username").toString(), QStringLiteral("new"));
}

QTEST_GUILESS_MAIN(UserDefaultsTest)
#include "tst_userdefaults.moc"
