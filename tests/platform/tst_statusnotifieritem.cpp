/*
 * Publishes a StatusNotifierItem from the test process, lets a watcher started through
 * StatusWatcherProcess play the panel, and checks what arrives on each side. The tests that use
 * the watcher share one order: start it, fill the item, publish, wait for the "registered" event,
 * and only then read properties or send clicks. One test turns that round and starts the watcher
 * after publishing. The last test has no watcher and calls the D-Bus adaptor of a DBusMenu
 * directly, with lists far longer than a panel would send.
 */
#include "platform/statusitem/StatusItemTypes.h"
#include "platform/statusitem/StatusNotifierItem.h"

#include "platform/statusitem/DBusMenu.h"
#include "support/StatusWatcherProcess.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

class StatusNotifierItemTest : public QObject
{
    Q_OBJECT

private slots:
    void itemRegistersWithItsLabel();
    void labelFollowsTheTitle();
    void iconGoesOutByNameAndAsPixels();
    void activateReachesTheItem_data();
    void activateReachesTheItem();
    void watcherAppearingLaterGetsTheItem();
    void itemDroppedByTheWatcherRegistersAgain();
    void menuReachesThePanel();
    void menuBoundsWhatOtherProgramsSend();

private:
    void startWatcher();
    QJsonObject waitForEvent(const QString &name) { return m_watcher->waitForEvent(name); }
    QJsonObject property(const QString &name) { return m_watcher->property(name); }

    // QtTest runs all test functions on one object, so a watcher outlives the test that started it
    // until startWatcher() or reset() drops it.
    std::unique_ptr<StatusWatcherProcess> m_watcher;
};

void StatusNotifierItemTest::startWatcher()
{
    // The assignment destroys the previous watcher before start() is called on the new one.
    m_watcher = std::make_unique<StatusWatcherProcess>();
    QVERIFY(m_watcher->start());
}

// Everything is set before publish(), so the watcher's first read finds it complete. The one
// setTitle() call feeds three properties: Title, XAyatanaLabel and IconAccessibleDesc.
void StatusNotifierItemTest::itemRegistersWithItsLabel()
{
    startWatcher();
    StatusNotifierItem item(QStringLiteral("dyx-attendance"));
    item.setTitle(QStringLiteral("考勤 登录"));
    item.setLabelGuide(QStringLiteral("已打卡 10时00分"));
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    item.setIcon(QStringLiteral("dyx-test-red"), {icon});
    QVERIFY(item.publish());

    QCOMPARE(waitForEvent("registered").value("service").toString(),
             StatusItemNames::itemService(QCoreApplication::applicationPid()));
    // The item learns of its registration apart from the watcher's event, so its own flag is
    // polled instead of read once.
    QTRY_VERIFY(item.isRegisteredWithWatcher());
    QCOMPARE(property("XAyatanaLabel").value("value").toString(), "考勤 登录");
    QCOMPARE(property("Title").value("value").toString(), "考勤 登录");
    QCOMPARE(property("IconAccessibleDesc").value("value").toString(), "考勤 登录");
    QCOMPARE(property("XAyatanaLabelGuide").value("value").toString(), "已打卡 10时00分");
    QCOMPARE(property("Id").value("value").toString(), "dyx-attendance");
    // Panels unpack these by signature: a tool tip is a string, a list of images (two integers and
    // the bytes) and two more strings, so a change of type would break them even if the values
    // were right.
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

    // Changed after registration, the title has to go out in a signal that carries the new text,
    // and a later read of the property has to agree with it.
    item.setTitle(QStringLiteral("已打卡 7时5分"));
    QCOMPARE(waitForEvent("label").value("label").toString(), "已打卡 7时5分");
    QCOMPARE(property("XAyatanaLabel").value("value").toString(), "已打卡 7时5分");
}

void StatusNotifierItemTest::iconGoesOutByNameAndAsPixels()
{
    startWatcher();
    StatusNotifierItem item(QStringLiteral("dyx-attendance"));
    QImage small(16, 16, QImage::Format_ARGB32);
    small.fill(Qt::red);
    QImage large(22, 22, QImage::Format_ARGB32);
    // Half-transparent, so that the comparison with the stored PNG also covers the alpha channel.
    large.fill(QColor(0, 0, 255, 128));
    QVERIFY(item.addIcon(QStringLiteral("dyx-test-red"), {small, large}));
    QVERIFY(item.addIcon(QStringLiteral("dyx-test-green"), {large}));
    // Passes the large image alone, yet both sizes are expected in the folder below: what
    // addIcon() stored for this name stays.
    item.setIcon(QStringLiteral("dyx-test-red"), {large});
    QVERIFY(item.publish());
    QVERIFY(!waitForEvent("registered").isEmpty());

    // Where an icon theme lookup finds it, readable by this user only.
    const QString folder = property("IconThemePath").value("value").toString();
    QCOMPARE(property("IconName").value("value").toString(), "dyx-test-red");
    QVERIFY(folder.startsWith(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + '/'));
    // With the owner's bits masked out nothing may remain, so a single group or other permission
    // fails the test. Qt reports Owner and User as separate bits, hence both sets.
    QCOMPARE(QFileInfo(folder).permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                 QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
             QFile::Permissions());
    // A PNG can load in another pixel format, and images of different formats do not compare
    // equal, so the loaded one is converted first.
    QCOMPARE(QImage(folder + "/hicolor/16x16/apps/dyx-test-red.png").convertToFormat(QImage::Format_ARGB32), small);
    QCOMPARE(QImage(folder + "/hicolor/22x22/apps/dyx-test-red.png").convertToFormat(QImage::Format_ARGB32), large);
    QSettings index(folder + "/hicolor/index.theme", QSettings::IniFormat);
    // A theme lookup visits just the directories listed here; a size missing from the index would
    // not be found although its file exists.
    QCOMPARE(index.value("Icon Theme/Directories").toStringList(), (QStringList{"16x16/apps", "22x22/apps"}));
    QCOMPARE(index.value("22x22/apps/Size").toInt(), 22);
    QCOMPARE(property("IconPixmap").value("signature").toString(), "a(iiay)");

    item.setIcon(QStringLiteral("dyx-test-green"), {large});
    QVERIFY(!waitForEvent("icon").isEmpty());
    QCOMPARE(property("IconName").value("value").toString(), "dyx-test-green");
    // Never put into the folder: only the pixels go out, or a panel would show a missing image.
    item.setIcon(QStringLiteral("dyx-test-unknown"), {large});
    QVERIFY(!waitForEvent("icon").isEmpty());
    QCOMPARE(property("IconName").value("value").toString(), "");
}

void StatusNotifierItemTest::activateReachesTheItem_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QPoint>("reported");
    QTest::addColumn<QString>("lent"); // the token in the environment while the click is handled
    // An unset variable reads as an empty string, so an empty "lent" means that the handler saw no
    // token.
    QTest::newRow("click") << "Activate" << QString() << QPoint(10, 20) << QString();
    QTest::newRow("click on a Wayland desktop") << "Activate"
                                                << "kwin-42" << QPoint(10, 20) << "kwin-42";
    QTest::newRow("middle click") << "SecondaryActivate" << QString() << QPoint(10, 20) << QString();
    // The test passes 10, 20 for every method, but this call has no position to carry, so 0, 0 is
    // reported.
    QTest::newRow("middle click on an indicator applet")
        << "XAyatanaSecondaryActivate" << QString() << QPoint(0, 0) << QString();
    // From other programs on the bus: never into the environment.
    QTest::newRow("token of a million characters")
        << "Activate" << QString(1'000'000, u'x') << QPoint(10, 20) << QString();
    // A refused token does not cost the click: it is still reported with its position, and just
    // the token is left out.
    QTest::newRow("token with a line break") << "Activate"
                                             << "a\nLD_PRELOAD=x" << QPoint(10, 20) << QString();
    QTest::newRow("token beyond ASCII") << "Activate"
                                        << "打开蓝杉杉" << QPoint(10, 20) << QString();
}

void StatusNotifierItemTest::activateReachesTheItem()
{
    QFETCH(QString, method);
    QFETCH(QString, token);
    QFETCH(QPoint, reported);
    QFETCH(QString, lent);
    // The session that starts the tests may have left a token in the environment, which would then
    // show up in the rows that expect none.
    qunsetenv("XDG_ACTIVATION_TOKEN");
    startWatcher();
    StatusNotifierItem item(QStringLiteral("dyx-attendance"));
    QSignalSpy activated(&item, &StatusNotifierItem::activated);
    QStringList tokensSeen;
    // The token is there only while the signal is handled, so it is read inside a slot; the spy
    // records arguments and would miss it.
    connect(&item, &StatusNotifierItem::activated, this,
            [&] { tokensSeen << qEnvironmentVariable("XDG_ACTIVATION_TOKEN"); });
    QVERIFY(item.publish());
    QVERIFY(!waitForEvent("registered").isEmpty());

    m_watcher->activate(10, 20, method, token);
    QCOMPARE(activated.size(), 1);
    QCOMPARE(activated.first(), (QVariantList{reported.x(), reported.y()}));
    // Where the panel's window, when shown, finds the desktop's leave to take the focus; used once,
    // and gone before any program can be started with it.
    QCOMPARE(tokensSeen, QStringList{lent});
    QVERIFY(!qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN"));
    // A second click without a token must not see the first one's. The "kwin-42" row thus ends
    // with the list "kwin-42", "".
    m_watcher->activate(10, 20, method);
    QCOMPARE(tokensSeen, (QStringList{lent, QString()}));
}

void StatusNotifierItemTest::watcherAppearingLaterGetsTheItem()
{
    // Drops a watcher left by an earlier test, with which the item would register at once.
    m_watcher.reset();
    StatusNotifierItem item(QStringLiteral("dyx-attendance"));
    QVERIFY(item.publish());
    // Keeps the event loop running, so that a registration wrongly under way would have time to
    // show.
    QTest::qWait(200);
    QVERIFY(!item.isRegisteredWithWatcher()); // no panel yet

    // publish() is not called again: the item itself has to notice the watcher's arrival.
    startWatcher(); // the panel starts after the program
    QVERIFY(!waitForEvent("registered").isEmpty());
    QTRY_VERIFY(item.isRegisteredWithWatcher());
}

void StatusNotifierItemTest::itemDroppedByTheWatcherRegistersAgain()
{
    startWatcher();
    StatusNotifierItem item(QStringLiteral("dyx-attendance"));
    QVERIFY(item.publish());
    QVERIFY(!waitForEvent("registered").isEmpty());
    QTRY_VERIFY(item.isRegisteredWithWatcher());

    // The item's flag may still be true from the first registration, so the new "registered" event
    // is what proves a second one.
    m_watcher->dropItem();
    QVERIFY(!waitForEvent("registered").isEmpty());
    QTRY_VERIFY(item.isRegisteredWithWatcher());
}

void StatusNotifierItemTest::menuReachesThePanel()
{
    startWatcher();
    StatusNotifierItem item(QStringLiteral("dyx-attendance"));
    // The values are id, text, enabled, separator and checked. Leaving out checked makes a plain
    // entry, which the panel sees as toggle state -1; true gives 1 and false gives 0.
    item.menu()->setEntries({{1, QStringLiteral("打开考勤面板")},
                             {2, {}, true, true},
                             {3, QStringLiteral("刷新"), false},
                             {4, QStringLiteral("下班打卡提醒"), true, false, true},
                             {5, QStringLiteral("登录时自动启动"), true, false, false}});
    QSignalSpy triggered(item.menu(), &DBusMenu::triggered);
    QVERIFY(item.publish());
    QVERIFY(!waitForEvent("registered").isEmpty());

    const QJsonArray entries = m_watcher->menu();
    QCOMPARE(entries.size(), 5);
    QCOMPARE(entries[0]["label"].toString(), "打开考勤面板");
    QCOMPARE(entries[0]["toggleType"].toString(), "");
    QCOMPARE(entries[0]["toggleState"].toInt(), -1);
    QVERIFY(entries[1]["separator"].toBool());
    QCOMPARE(entries[2]["enabled"].toBool(), false);
    // Switches carry a checkmark that panels draw themselves.
    QCOMPARE(entries[3]["toggleType"].toString(), "checkmark");
    QCOMPARE(entries[3]["toggleState"].toInt(), 1);
    QCOMPARE(entries[4]["toggleType"].toString(), "checkmark");
    QCOMPARE(entries[4]["toggleState"].toInt(), 0);

    m_watcher->click(1);
    QCOMPARE(triggered.size(), 1);
    QCOMPARE(triggered.first().first().toInt(), 1);
    m_watcher->click(99); // not an entry
    m_watcher->click(3);  // greyed out
    m_watcher->click(2);  // a separator
    QCOMPARE(triggered.size(), 1);

    // Entries the panel already shows change in place: new values are sent, dropped properties named.
    QList<DBusMenuEntry> changed = item.menu()->entries();
    changed[2].enabled = true;
    changed[3].checked.reset();
    item.menu()->setEntries(changed);
    // Just the differences may go out. Entry 3 sends its new enabled value, entry 4 names its two
    // toggle properties as dropped (null here), and entries 1, 2 and 5 do not appear.
    QCOMPARE(m_watcher->menuUpdate(),
             (QJsonObject{{"3", QJsonObject{{"enabled", true}}},
                          {"4", QJsonObject{{"toggle-type", QJsonValue::Null}, {"toggle-state", QJsonValue::Null}}}}));
}

void StatusNotifierItemTest::menuBoundsWhatOtherProgramsSend()
{
    DBusMenu menu;
    menu.setEntries({{1, QStringLiteral("打开考勤面板")}, {2, QStringLiteral("刷新")}});
    // The adaptor is a child object of the menu, so its D-Bus methods can be called as plain
    // functions, without a bus.
    auto *adaptor = menu.findChild<DBusMenuAdaptor *>();
    QVERIFY(adaptor);
    QSignalSpy triggered(&menu, &DBusMenu::triggered);

    // Lists as long as a session bus message allows, from a program that is not a panel.
    const QList<int> sameId(200'000, 1);
    QList<int> unknownIds;
    // Ids 100 to 200,099, clear of the menu's entries 1 and 2.
    for (int id = 100; id < 200'100; ++id)
        unknownIds.append(id);
    QStringList names(200'000, QStringLiteral("x-unknown"));
    names.prepend(QStringLiteral("label"));

    const DBusMenuItemPropertiesList items = adaptor->GetGroupProperties(sameId, names);
    // Id 1 is asked for 200,000 times; the answer must hold it but stay within 64 items.
    QVERIFY(!items.isEmpty() && items.size() <= 64);
    QCOMPARE(items.first().properties, (QVariantMap{{"label", QStringLiteral("打开考勤面板")}}));
    QVERIFY(adaptor->GetGroupProperties(unknownIds, {}).isEmpty());

    // Only the start of a long list of names is looked at, as panels name the few they show first.
    DBusMenuLayout layout;
    adaptor->GetLayout(0, -1, names, layout);
    QCOMPARE(layout.children.size(), 2);
    QCOMPARE(layout.children.first().properties, (QVariantMap{{"label", QStringLiteral("打开考勤面板")}}));
    // Moves "label" from the first place to index 200,000, behind all the unknown names, where it
    // must no longer be found.
    QStringList lateNames = names.mid(1);
    lateNames.append(QStringLiteral("label"));
    adaptor->GetLayout(0, -1, lateNames, layout);
    QVERIFY(layout.children.first().properties.isEmpty());

    const DBusMenuEventList clicks(200'000, DBusMenuEvent{2, QStringLiteral("clicked"), QDBusVariant(0), 0});
    // EventGroup() returns the ids it does not know; entry 2 exists, so the list is empty.
    QVERIFY(adaptor->EventGroup(clicks).isEmpty());
    QCOMPARE(triggered.size(), 1); // one click on 刷新, not thousands
    QCOMPARE(triggered.first().first().toInt(), 2);

    DBusMenuEventList unknownClicks;
    for (int id : unknownIds)
        unknownClicks.append({id, QStringLiteral("clicked"), QDBusVariant(0), 0});
    // Here no id is known, and the list of errors must not grow with the request.
    QVERIFY(adaptor->EventGroup(unknownClicks).size() <= 64);
    QCOMPARE(triggered.size(), 1);

    QList<int> idErrors;
    adaptor->AboutToShowGroup(unknownIds, idErrors);
    QVERIFY(!idErrors.isEmpty() && idErrors.size() <= 64);
}

// Runs on a QCoreApplication, so no display is needed; QImage works without one.
QTEST_GUILESS_MAIN(StatusNotifierItemTest)
#include "tst_statusnotifieritem.moc"
