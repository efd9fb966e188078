#include "platform/secrets/Keychain.h"
#include "platform/settings/Settings.h"
#include "store/AttendanceStore.h"
#include "support/StandinProcess.h"
#include "support/TestEnvironment.h"
#include "views/AttendanceMenuView.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// A build without a deployment's host: the sign-in form asks for it, saves it, and the store talks to
// it at once. Its own program, because the host is read once per process.
class HostFieldTest : public QObject
{
    Q_OBJECT

private slots:
    void enteredHostIsSavedAndUsed();
    void hostPinnedForEveryoneIsShownReadOnly();

private:
    QString m_host; // the host this process uses, once entered
};

void HostFieldTest::enteredHostIsSavedAndUsed()
{
    TestEnvironment environment;
    StandinProcess standin;
    environment.writeSettings({{"dyx.service.caCertificates", standin.caPath()}});
    AttendanceStore store(environment.shared(), false);
    AttendanceMenuView view(store);
    view.show();
    auto *host = view.findChild<QLineEdit *>("hostField");
    QVERIFY(host && host->isVisible());
    QCOMPARE(host->placeholderText(), "考勤服务地址，例如 kq.example.com");

    QTest::keyClicks(host, "bad host/");
    QTest::keyClick(host, Qt::Key_Return);
    QVERIFY(!environment.settings().value("dyx.service.host").isValid());
    host->clear();
    QTest::keyClicks(host, " " + standin.host());
    QVERIFY(!environment.settings().value("dyx.service.host").isValid()); // nothing half typed
    QTest::keyClicks(host, " ");
    QTest::keyClick(host, Qt::Key_Return);
    QCOMPARE(environment.settings().value("dyx.service.host").toString(), standin.host());
    m_host = standin.host();

    QTest::keyClicks(view.findChild<QLineEdit *>("accountField"), "zhang");
    QTest::keyClicks(view.findChild<QLineEdit *>("passwordField"), "demo");
    // The form follows the store once it announces the fields.
    QTRY_VERIFY(view.findChild<QPushButton *>("loginButton")->isEnabled());
    QTest::mouseClick(view.findChild<QPushButton *>("loginButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(store.token().has_value(), 10000);
    QCOMPARE(store.message(), QString());
}

void HostFieldTest::hostPinnedForEveryoneIsShownReadOnly()
{
    TestEnvironment environment;
    const QString host = m_host; // the one in use, which an administrator pins for everyone
    QTemporaryDir system;
    QVERIFY(QDir(system.path()).mkpath("dyx-attendance"));
    QFile file(system.filePath("dyx-attendance/settings.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(
        QJsonDocument(QJsonObject{{"dyx.service.host", host}, {"dyx.admin.locked", QJsonArray{"dyx.service.host"}}})
            .toJson());
    file.close();
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(system.path()));
    const auto restore = qScopeGuard([] { qunsetenv("XDG_CONFIG_DIRS"); });
    environment.settings().setValue("dyx.service.host", QStringLiteral("mine.example")); // ignored

    AttendanceStore store(environment.shared(), false);
    AttendanceMenuView view(store);
    view.show();
    auto *field = view.findChild<QLineEdit *>("hostField");
    QVERIFY(field && field->isVisible());
    QVERIFY(field->isReadOnly());
    QCOMPARE(field->text(), host);
    QCOMPARE(environment.settings().value("dyx.service.host").toString(), host);
}

QTEST_MAIN(HostFieldTest)
#include "tst_hostfield.moc"
