#include "platform/StatusNotifierItem.h"

#include "platform/DBusMenu.h"
#include "support/StatusWatcherProcess.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

class StatusNotifierItemTest : public QObject
{
    Q_OBJECT

private slots:
    void itemRegistersWithItsLabel();
    void labelFollowsTheTitle();
    void activateReachesTheItem();
    void watcherAppearingLaterGetsTheItem();
    void menuReachesThePanel();
    void menuBoundsWhatOtherProgramsSend();

private:
    void startWatcher();
    QJsonObject waitForEvent(const QString &name) { return m_watcher->waitForEvent(name); }
    QJsonObject property(const QString &name) { return m_watcher->property(name); }

    std::unique_ptr<StatusWatcherProcess> m_watcher;
};

void StatusNotifierItemTest::startWatcher()
{
    m_watcher = std::make_unique<StatusWatcherProcess>();
    QVERIFY(m_watcher->start());
}

void StatusNotifierItemTest::itemRegistersWithItsLabel()
{
    startWatcher();
    StatusNotifierItem item(QStringLiteral("dyx-attendance"));
    item.setTitle(QStringLiteral("考勤 登录"));
    item.setLabelGuide(QStringLiteral("已打卡 10时00分"));
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    item.setIcon(icon);
    QVERIFY(item.publish());

    QCOMPARE(waitForEvent("registered").value("service").toString(),
             QStringLiteral("org.kde.StatusNotifierItem-%1-1").arg(QCoreApplication::applicationPid()));
    QTRY_VERIFY(item.isRegisteredWithWatcher());
    QCOMPARE(property("XAyatanaLabel").value("value").toString(), "考勤 登录");
    QCOMPARE(property("Title").value("value").toString(), "考勤 登录");
    QCOMPARE(property("XAyatanaLabelGuide").value("value").toString(), "已打卡 10时00分");
    QCOMPARE(property("Id").value("value").toString(), "dyx-attendance");
    QCOMPARE(property("ToolTip").value("signature").toString(), "(sa(iiay)ss)");
    QCOMPARE(property("IconPixmap").value("signature").toString(), "a(iiay)");
    QCOMPARE(property("Status").value("value").toString(), "Active");
}

void StatusNotifierItemTest::labelFollowsTheTitle()
{
    startWatcher();
    StatusNotifierItem item(QStringLiteral("dyx-attendance"));
    item.setTitle(QStringLiteral("考勤 同步中"));
    QVERIFY(item.publish());
    QVERIFY(!waitForEvent("registered").isEmpty());

    item.setTitle(QStringLiteral("已打卡 7时5分"));
    QCOMPARE(waitForEvent("label").value("label").toString(), "已打卡 7时5分");
    QCOMPARE(property("XAyatanaLabel").value("value").toString(), "已打卡 7时5分");
}

void StatusNotifierItemTest::activateReachesTheItem()
{
    startWatcher();
    StatusNotifierItem item(QStringLiteral("dyx-attendance"));
    QSignalSpy activated(&item, &StatusNotifierItem::activated);
    QVERIFY(item.publish());
    QVERIFY(!waitForEvent("registered").isEmpty());

    m_watcher->activate(10, 20);
    QCOMPARE(activated.size(), 1);
    QCOMPARE(activated.first(), (QVariantList{10, 20}));
}

void StatusNotifierItemTest::watcherAppearingLaterGetsTheItem()
{
    m_watcher.reset();
    StatusNotifierItem item(QStringLiteral("dyx-attendance"));
    QVERIFY(item.publish());
    QTest::qWait(200);
    QVERIFY(!item.isRegisteredWithWatcher()); // no panel yet

    startWatcher(); // the panel starts after the program
    QVERIFY(!waitForEvent("registered").isEmpty());
    QTRY_VERIFY(item.isRegisteredWithWatcher());
}

void StatusNotifierItemTest::menuReachesThePanel()
{
    startWatcher();
    StatusNotifierItem item(QStringLiteral("dyx-attendance"));
    item.menu()->setEntries(
        {{1, QStringLiteral("打开考勤面板")}, {2, {}, true, true}, {3, QStringLiteral("刷新"), false}});
    QSignalSpy triggered(item.menu(), &DBusMenu::triggered);
    QVERIFY(item.publish());
    QVERIFY(!waitForEvent("registered").isEmpty());

    const QJsonArray entries = m_watcher->menu();
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries[0]["label"].toString(), "打开考勤面板");
    QVERIFY(entries[1]["separator"].toBool());
    QCOMPARE(entries[2]["enabled"].toBool(), false);

    m_watcher->click(1);
    QCOMPARE(triggered.size(), 1);
    QCOMPARE(triggered.first().first().toInt(), 1);
    m_watcher->click(99); // not an entry
    QCOMPARE(triggered.size(), 1);
}

void StatusNotifierItemTest::menuBoundsWhatOtherProgramsSend()
{
    DBusMenu menu;
    menu.setEntries({{1, QStringLiteral("打开考勤面板")}, {2, QStringLiteral("刷新")}});
    auto *adaptor = menu.findChild<DBusMenuAdaptor *>();
    QVERIFY(adaptor);
    QSignalSpy triggered(&menu, &DBusMenu::triggered);

    // Lists as long as a session bus message allows, from a program that is not a panel.
    const QList<int> sameId(200'000, 1);
    QList<int> unknownIds;
    for (int id = 100; id < 200'100; ++id)
        unknownIds.append(id);
    QStringList names(200'000, QStringLiteral("x-unknown"));
    names.append(QStringLiteral("label"));

    const DBusMenuItemPropertiesList items = adaptor->GetGroupProperties(sameId, names);
    QVERIFY(!items.isEmpty() && items.size() <= 64);
    QCOMPARE(items.first().properties, (QVariantMap{{"label", QStringLiteral("打开考勤面板")}}));
    QVERIFY(adaptor->GetGroupProperties(unknownIds, {}).isEmpty());

    const DBusMenuEventList clicks(200'000, DBusMenuEvent{2, QStringLiteral("clicked"), QDBusVariant(0), 0});
    QVERIFY(adaptor->EventGroup(clicks).isEmpty());
    QCOMPARE(triggered.size(), 1); // one click on 刷新, not thousands
    QCOMPARE(triggered.first().first().toInt(), 2);

    DBusMenuEventList unknownClicks;
    for (int id : unknownIds)
        unknownClicks.append({id, QStringLiteral("clicked"), QDBusVariant(0), 0});
    QVERIFY(adaptor->EventGroup(unknownClicks).size() <= 64);
    QCOMPARE(triggered.size(), 1);

    QList<int> idErrors;
    adaptor->AboutToShowGroup(unknownIds, idErrors);
    QVERIFY(!idErrors.isEmpty() && idErrors.size() <= 64);
}

QTEST_GUILESS_MAIN(StatusNotifierItemTest)
#include "tst_statusnotifieritem.moc"
