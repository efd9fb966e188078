#include "platform/StatusNotifierItem.h"

#include "support/JsonLinesProcess.h"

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

private:
    void startWatcher();
    // Serves the event loop (the watcher calls back into this process) until the named event comes.
    QJsonObject waitForEvent(const QString &name);
    QJsonObject property(const QString &name);

    std::unique_ptr<JsonLinesProcess> m_watcher;
};

void StatusNotifierItemTest::startWatcher()
{
    m_watcher = std::make_unique<JsonLinesProcess>();
    QCOMPARE(m_watcher->start(QStringLiteral(DYX_STATUS_WATCHER_PEER_PATH), {}).value("event").toString(), "ready");
}

QJsonObject StatusNotifierItemTest::waitForEvent(const QString &name)
{
    QJsonObject found;
    const bool arrived = QTest::qWaitFor(
        [&] {
            for (QJsonObject event = m_watcher->nextEvent(0); !event.isEmpty(); event = m_watcher->nextEvent(0)) {
                if (event.value("event").toString() == name) {
                    found = event;
                    return true;
                }
            }
            return false;
        },
        5000);
    return arrived ? found : QJsonObject();
}

QJsonObject StatusNotifierItemTest::property(const QString &name)
{
    m_watcher->write(QJsonDocument(QJsonObject{{"get", name}}).toJson(QJsonDocument::Compact));
    return waitForEvent("property");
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

    m_watcher->write(R"({"activate":[10,20]})");
    QVERIFY(!waitForEvent("activated").isEmpty());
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

QTEST_GUILESS_MAIN(StatusNotifierItemTest)
#include "tst_statusnotifieritem.moc"
