/*
 * Sends notifications to a peer process that stands in for the desktop's notification server, then
 * compares what the peer received: texts, icon, hints and the id to replace. The peer lives as
 * long as its object, so a test that creates none runs without a server, and the Failing mode
 * makes it answer with an error. Results separate two cases: ok with the value false means nothing
 * was shown, while not ok means the server returned an error.
 */
#include "reminders/AttendanceNotifications.h"

#include "support/Await.h"
#include "support/NotificationPeerProcess.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

class AttendanceNotificationsTest : public QObject
{
    Q_OBJECT

private slots:
    void reminderTitle_data();
    void reminderTitle();
    void reminderReachesTheServer();
    void sameIdentifierReplacesTheNotification();
    void testNotification();
    void notificationsCarryTheProgramsIcon();
    void withoutServerPermissionIsMissing();
    void serverErrorIsAFailure();
};

void AttendanceNotificationsTest::reminderTitle_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("title");
    // Targets are minutes. 300 / 60 is a whole number and shows as "5h", while 450 / 60 keeps its
    // half as "7.5h".
    QTest::newRow("5h") << 300 << "已打卡5h，记得打下班卡";
    QTest::newRow("7.5h") << 450 << "已打卡7.5h，记得打下班卡";
    QTest::newRow("9h") << 540 << "已打卡9h，记得打下班卡";
}

void AttendanceNotificationsTest::reminderTitle()
{
    QFETCH(int, target);
    QFETCH(QString, title);
    QCOMPARE(AttendanceNotifications::reminderTitle(target), title);
}

void AttendanceNotificationsTest::reminderReachesTheServer()
{
    NotificationPeerProcess peer;
    AttendanceNotifications notifications;
    // The task's value tells whether notifications can be shown. Asking must not show one: the
    // peer counts a single notification below.
    QCOMPARE(awaitTask(notifications.authorize()).value(), true);
    QCOMPARE(awaitTask(notifications.sendReminder(450, "dyx.punchReminders.u123.2024-05-06.450")).value(), true);

    const QList<QJsonObject> shown = peer.takeNotifications();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0]["appName"].toString(), "蓝杉杉考勤");
    QCOMPARE(shown[0]["summary"].toString(), "已打卡7.5h，记得打下班卡");
    QCOMPARE(shown[0]["body"].toString(), "暂未查询到下班卡。请打开飞书核对，先打卡，避免忘记。");
    // 0 asks the server for a new notification instead of replacing one.
    QCOMPARE(shown[0]["replacesId"].toInt(), 0);
    QCOMPARE(shown[0]["actions"].toString(), "");
    // The whole object is compared, so an added hint fails the test just as a missing one does.
    QCOMPARE(shown[0]["hints"].toObject(),
             (QJsonObject{{"sound-name", "message-new-instant"}, {"desktop-entry", "dyx-attendance"}}));
}

void AttendanceNotificationsTest::sameIdentifierReplacesTheNotification()
{
    NotificationPeerProcess peer;
    AttendanceNotifications notifications;
    QVERIFY(awaitTask(notifications.sendReminder(300, "a.300")).value());
    QVERIFY(awaitTask(notifications.sendReminder(450, "a.450")).value());
    QVERIFY(awaitTask(notifications.sendReminder(300, "a.300")).value());
    const QList<QJsonObject> shown = peer.takeNotifications();
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown[1]["replacesId"].toInt(), 0);
    // The third call repeats "a.300" and must replace the first notification, although "a.450"
    // came in between. The server's ids are therefore kept per identifier, and not just the last
    // one.
    QCOMPARE(shown[2]["replacesId"].toInt(), shown[0]["id"].toInt());
}

void AttendanceNotificationsTest::testNotification()
{
    NotificationPeerProcess peer;
    AttendanceNotifications notifications;
    QVERIFY(awaitTask(notifications.sendTest()).value());
    const QList<QJsonObject> shown = peer.takeNotifications();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0]["summary"].toString(), "蓝杉杉考勤 · 通知测试");
    QCOMPARE(shown[0]["body"].toString(), "通知测试成功。到达5h、7.5h、9h且未查询到下班卡时，将在这里提醒。");
}

void AttendanceNotificationsTest::notificationsCarryTheProgramsIcon()
{
    NotificationPeerProcess peer;
    QTemporaryDir dataHome;
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    // Runs on each way out, since a failed QVERIFY returns early and the variable would stay
    // changed for later tests. A null value means it was not set, which differs from set but
    // empty.
    const auto restore = qScopeGuard([&] {
        if (previous.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", previous);
    });
    // Set before the objects below are created, and pointing to an empty folder, so an icon
    // installed for the user can't affect the first half.
    qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
    {
        // Not installed: the theme name, for servers that look it up.
        AttendanceNotifications notifications;
        QVERIFY(awaitTask(notifications.sendTest()).value());
    }
    // Installed: the file itself, which also the servers read that look names up only in a few folders.
    const QString icon = dataHome.filePath("icons/hicolor/scalable/apps/dyx-attendance.svg");
    QVERIFY(QDir().mkpath(QFileInfo(icon).path()));
    QFile file(icon);
    // Opening creates an empty file. Its presence is enough, as the client passes on the path and
    // doesn't need the picture.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    {
        // A new object, made after the file exists, so the check doesn't depend on when the icon
        // is looked up.
        AttendanceNotifications notifications;
        QVERIFY(awaitTask(notifications.sendReminder(300, "a.300")).value());
    }
    const QList<QJsonObject> shown = peer.takeNotifications();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0]["appIcon"].toString(), "dyx-attendance");
    // The installed icon goes out as a file URL and not as a bare path.
    QCOMPARE(shown[1]["appIcon"].toString(), QUrl::fromLocalFile(icon).toString());
}

void AttendanceNotificationsTest::withoutServerPermissionIsMissing()
{
    AttendanceNotifications notifications;
    QElapsedTimer elapsed;
    elapsed.start();
    const auto authorized = awaitTask(notifications.authorize());
    QVERIFY(authorized.ok());
    // A missing server is a normal answer, not an error: the task succeeds with false, both here
    // and for the reminder below.
    QVERIFY(!authorized.value());
    const auto sent = awaitTask(notifications.sendReminder(300, "x.300"));
    QVERIFY(sent.ok());
    QVERIFY(!sent.value());
    // Both calls together stay under two seconds, so neither may sit out the usual D-Bus reply
    // timeout of about 25 seconds.
    QVERIFY(elapsed.elapsed() < 2000);
}

void AttendanceNotificationsTest::serverErrorIsAFailure()
{
    NotificationPeerProcess peer(NotificationPeerProcess::Mode::Failing);
    AttendanceNotifications notifications;
    const auto sent = awaitTask(notifications.sendReminder(300, "x.300"));
    // Unlike the missing server above, one that answers with an error fails the task, and the
    // D-Bus error name goes into the description.
    QVERIFY(!sent.ok());
    QCOMPARE(sent.error().description, "通知服务返回错误（org.freedesktop.DBus.Error.Failed）");
    QVERIFY(peer.takeNotifications().isEmpty());
}

QTEST_GUILESS_MAIN(AttendanceNotificationsTest)
#include "tst_attendancenotifications.moc"
