/*
 * Takes one StatusArea from the classic Qt tray icon to a status-item watcher in a helper process
 * and back, checking that both show the same entries and trigger the same actions. Each menu is
 * reduced to a list of strings, so one expected list serves both. The steps build on each other:
 * the tray must be up before the watcher replaces it, and the watcher must go before the tray can
 * return.
 */
#include "app/StatusArea.h"

#include "support/StatusWatcherProcess.h"

#include <QMenu>
#include <QSystemTrayIcon>
#include <QtTest>

class StatusAreaTest : public QObject
{
    Q_OBJECT

private slots:
    void bothTraysShowTheOneMenu();
};

namespace {

// An entry as a person sees it: its label, greyed out or not, and its checkmark; a separator is "-".
QString seen(bool separator, const QString &label, bool enabled, std::optional<bool> checked)
{
    // Decided first, so a separator's label, enabled state and checkmark never reach the text.
    if (separator)
        return QStringLiteral("-");
    QString text = label + (enabled ? "" : " (greyed)");
    // Tests whether there is a checkmark at all; its value comes after. A greyed "刷新" without one
    // gives "刷新 (greyed)", an unchecked entry ends in " [ ]".
    if (checked)
        text += *checked ? " [x]" : " [ ]";
    return text;
}

QStringList classicMenu(const QSystemTrayIcon &tray)
{
    QStringList entries;
    for (const QAction *action : tray.contextMenu()->actions())
        entries << seen(action->isSeparator(), action->text(), action->isEnabled(),
                        action->isCheckable() ? std::optional(action->isChecked()) : std::nullopt);
    return entries;
}

QStringList busMenu(const QJsonArray &entries)
{
    QStringList seenEntries;
    // Only a toggle state of 1 counts as checked; any other value of a checkmark entry reads as "
    // [ ]".
    for (const QJsonValue &entry : entries)
        seenEntries << seen(entry["separator"].toBool(), entry["label"].toString(), entry["enabled"].toBool(),
                            entry["toggleType"].toString() == "checkmark" ? std::optional(entry["toggleState"] == 1)
                                                                          : std::nullopt);
    return seenEntries;
}

} // namespace

void StatusAreaTest::bothTraysShowTheOneMenu()
{
    const QList<StatusEntry> signedIn{{UserAction::OpenPanel, "打开考勤面板"},
                                      StatusEntry::separator(),
                                      {UserAction::Refresh, "刷新", false},
                                      {UserAction::TogglePunchReminders, "下班打卡提醒", true, true},
                                      {UserAction::ToggleLoginAutostart, "登录时自动启动", true, false},
                                      StatusEntry::separator(),
                                      {UserAction::Logout, "退出登录"}};
    const QStringList signedInSeen{"打开考勤面板",       "-", "刷新 (greyed)", "下班打卡提醒 [x]",
                                   "登录时自动启动 [ ]", "-", "退出登录"};
    StatusArea area(QStringLiteral("dyx-attendance"));
    QList<UserAction> triggered;
    connect(&area, &StatusArea::triggered, this, [&](UserAction action) { triggered << action; });
    QImage icon(22, 22, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    area.setIcon(QStringLiteral("dyx-test-red"), {icon});
    area.publish(); // no status-item watcher yet: the classic tray stands in

    QTRY_VERIFY(area.findChild<QSystemTrayIcon *>());
    // Valid only until the watcher takes over and this icon is gone, which is why the end of the
    // test looks the icon up again.
    const QSystemTrayIcon &tray = *area.findChild<QSystemTrayIcon *>();
    area.setTitle(QStringLiteral("已打卡 7时5分"));
    area.setEntries(signedIn);
    QCOMPARE(tray.toolTip(), "已打卡 7时5分");
    QCOMPARE(classicMenu(tray), signedInSeen);
    for (QAction *action : tray.contextMenu()->actions())
        action->trigger(); // the greyed-out one and the separators do nothing
    QCOMPARE(triggered, (QList<UserAction>{UserAction::OpenPanel, UserAction::TogglePunchReminders,
                                           UserAction::ToggleLoginAutostart, UserAction::Logout}));

    // A panel starts and takes the item: its menu has the same entries, and a click names the same action.
    auto watcher = std::make_unique<StatusWatcherProcess>();
    QVERIFY(watcher->start());
    QVERIFY(!watcher->waitForEvent("registered").isEmpty());
    QTRY_VERIFY(!area.findChild<QSystemTrayIcon *>());
    QCOMPARE(busMenu(watcher->menu()), signedInSeen);
    // Drops the classic tray's four actions, so the next comparison counts only clicks made
    // through the watcher.
    triggered.clear();
    for (const QJsonValue &entry : watcher->menu())
        watcher->click(entry["id"].toInt());
    QCOMPARE(triggered, (QList<UserAction>{UserAction::OpenPanel, UserAction::TogglePunchReminders,
                                           UserAction::ToggleLoginAutostart, UserAction::Logout}));

    // Signed out, and the panel goes away: the classic tray comes back with the entries as they are now.
    QList<StatusEntry> signedOut = signedIn;
    // Separators count in the index: 0 opens the panel, 1 is a separator, 2 refreshes, 3 is the
    // punch reminder.
    signedOut[3].checked = false;
    // Removes only the logout entry; the separator before it stays, hence the "-" that ends the
    // expected list.
    signedOut.removeLast();
    area.setEntries(signedOut);
    // Read while the watcher still runs, and kept to compare with the classic menu after it is
    // gone.
    const QStringList signedOutSeen = busMenu(watcher->menu());
    QCOMPARE(signedOutSeen,
             (QStringList{"打开考勤面板", "-", "刷新 (greyed)", "下班打卡提醒 [ ]", "登录时自动启动 [ ]", "-"}));
    watcher.reset();
    QTRY_VERIFY(area.findChild<QSystemTrayIcon *>());
    QCOMPARE(classicMenu(*area.findChild<QSystemTrayIcon *>()), signedOutSeen);
}

// The classic tray and its QMenu are widgets, so this test needs the QApplication that QTEST_MAIN
// creates.
QTEST_MAIN(StatusAreaTest)
#include "tst_statusarea.moc"
