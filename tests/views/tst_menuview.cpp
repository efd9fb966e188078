#include "app/DesktopPalette.h"
#include "config.h"
#include "platform/secrets/Keychain.h"
#include "service/ServiceHost.h"
#include "store/AttendanceStore.h"
#include "support/StandinProcess.h"
#include "support/TestEnvironment.h"
#include "views/Announcer.h"
#include "views/AttendanceMenuView.h"
#include "views/DashboardWidgets.h"
#include "views/DayDashboard.h"
#include "views/FocusRing.h"
#include "views/PanelStyle.h"
#include "views/SecretFieldAccessibility.h"

#include <QAccessible>
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>
#include <optional>
#include <utility>

// The panel and its dashboard against a store fed by the stand-in, asserted on the widget tree. Each
// state is also saved as a PNG for people to look at.
class MenuViewTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void signedOutPanel();
    void signedInPanel();
    void loginWhileBusyAndAfterAFailure();
    void accountOfSpacesCannotSignIn();
    void errorLineComesBeforeTheReminderLine();
    void reminderItemFlipsAtOnce();
    void missingBrowserIsSaidInThePanel_data();
    void missingBrowserIsSaidInThePanel();
    void aboutNamesTheVersionAndSettingsFiles();
    void autostartItemFollowsTheEntry();
    void dashboard_data();
    void dashboard();
    void syncStatusAndNoDataLine();
    void cardTicksOnlyWhileShown();
    void cardTurnsWithTheClocksSecond();
    void longNameStaysOnOneLine();
    void dividerShowsAtEveryScale_data();
    void dividerShowsAtEveryScale();
    void passwordNeverReachesAssistiveTechnology();
    void whatHappenedIsSaid();
    void contrastOfWhatIsDrawn_data();
    void contrastOfWhatIsDrawn();
    void symbolsFollowThePalette_data();
    void symbolsFollowThePalette();

private:
    // A store signed in with the stand-in's answer to its first fetch (none when `reply` is empty).
    std::unique_ptr<AttendanceStore> signedInStore(const QString &reply);
    template <typename T>
    T *part(QWidget &view, const QString &name)
    {
        // An empty name matches on the type alone. A missing part gives null, and callers use the
        // result directly, so the warning is what names the part when a test stops there.
        T *found = view.findChild<T *>(name);
        if (!found)
            qWarning("no %s", qPrintable(name));
        return found;
    }
    QString text(QWidget &view, const QString &name) { return part<QLabel>(view, name)->text(); }
    QStringList menuTitles(AttendanceMenuView &view);
    QMenu *moreMenu(AttendanceMenuView &view);
    void save(QWidget &view, const QString &name);

    // Declared first because its constructor points the configuration and data folders at a
    // temporary directory, and because m_keychain below refers into it.
    TestEnvironment m_environment;
    Keychain &m_keychain = m_environment.shared().keychain;
    StandinProcess m_standin;
    // The stores' clocks read this member when they are asked, so a test moves time for a living
    // store by assigning to it.
    QDateTime m_now = QDateTime::fromString(QStringLiteral("2024-05-06T08:00:00Z"), Qt::ISODate); // 16:00
};

// Runs once, before the first test. The host and the certificate must be in the settings before a
// store is made, because the host is read once per process.
void MenuViewTest::initTestCase()
{
    m_environment.writeSettings(
        {{"dyx.service.host", m_standin.host()}, {"dyx.service.caCertificates", m_standin.caPath()}});
    // Saving a picture does not create folders, so the folder has to exist beforehand.
    QDir().mkpath(QStringLiteral(DYX_SCREENSHOT_DIR));
}

// Runs before each test function and each data row. The palette is reset because
// symbolsFollowThePalette() leaves its dark one in place, and the recorded requests are drained so
// that accountOfSpacesCannotSignIn() counts from zero.
void MenuViewTest::init()
{
    QApplication::setPalette(QPalette());
    m_standin.setScript({});
    m_standin.takeRequests();
    m_now = QDateTime::fromString(QStringLiteral("2024-05-06T08:00:00Z"), Qt::ISODate);
}

// Gives the store a token directly, so no sign-in request is made. With a reply it fetches once
// and waits until the day is there; a fetch that brings none leaves a warning, and the test goes
// on to fail at its own checks. The clock is set before the fetch, so the record is never judged
// by the real time.
std::unique_ptr<AttendanceStore> MenuViewTest::signedInStore(const QString &reply)
{
    auto store = std::make_unique<AttendanceStore>(m_environment.shared(), false, QStringLiteral("tok"));
    store->setClock([this] { return m_now; });
    if (!reply.isEmpty()) {
        m_standin.setScript({{200, testData(reply)}});
        [[maybe_unused]] auto task = store->refresh();
        if (!QTest::qWaitFor([&] { return store->day().has_value(); }))
            qWarning("no record arrived");
    }
    return store;
}

// The more-actions menu as its button opens it, closed again.
QMenu *MenuViewTest::moreMenu(AttendanceMenuView &view)
{
    // Opening through the button, and not by asking for the menu, lets the view bring its items up
    // to date as it does for a user; autostartItemFollowsTheEntry() depends on that.
    auto *button = part<QToolButton>(view, "moreActions");
    button->click();
    auto *menu = view.findChild<QMenu *>("moreMenu");
    if (!menu || !menu->isVisible())
        qWarning("the button did not open its menu");
    else
        menu->close();
    return menu;
}

// Gives the visible items in menu order, with separators as "-". Hidden actions are left out, so a
// signed-out panel and a signed-in one can be compared as plain lists.
QStringList MenuViewTest::menuTitles(AttendanceMenuView &view)
{
    QStringList titles;
    for (QAction *action : moreMenu(view)->actions()) {
        if (action->isVisible())
            titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return titles;
}

// The result of saving is ignored: a picture that cannot be written does not fail the test.
void MenuViewTest::save(QWidget &view, const QString &name)
{
    view.grab().save(QStringLiteral(DYX_SCREENSHOT_DIR "/%1.png").arg(name));
}

// Checks the sign-in form of a store without a token: sizes, texts, what is enabled and where the
// focus waits, first with no account known and then with one.
void MenuViewTest::signedOutPanel()
{
    AttendanceStore store(m_environment.shared(), false);
    AttendanceMenuView view(store);
    view.show();
    QCOMPARE(view.width(), 380);
    QVERIFY(!part<QToolButton>(view, "refreshButton")->isEnabled());
    QCOMPARE(part<QPushButton>(view, "feishuButton")->text(), "使用飞书登录");
    QCOMPARE(part<QLineEdit>(view, "accountField")->placeholderText(), "账号 / 手机号 / 飞书号");
    QCOMPARE(part<QLineEdit>(view, "passwordField")->echoMode(), QLineEdit::Password);
    QCOMPARE(view.focusWidget(), part<QLineEdit>(view, "accountField")); // typing goes in at once
    QCOMPARE(part<QPushButton>(view, "loginButton")->text(), "登录");
    QVERIFY(!part<QPushButton>(view, "loginButton")->isEnabled());
    QCOMPARE(part<QToolButton>(view, "moreActions")->toolTip(), "更多操作");
    QCOMPARE(menuTitles(view),
             (QStringList{"下班打卡提醒", "发送测试通知", "登录时自动启动", "-", "退出应用", "-", "关于"}));
    // findChild() finds hidden widgets too, so this says that no dashboard has been made, not
    // merely that none is shown.
    QVERIFY(!view.findChild<DayDashboard *>());
    save(view, "signed-out");

    // wait() counts emissions that arrive while it runs, so the change has to be announced from
    // the event loop and not from inside setUsername().
    QSignalSpy changed(&store, &AttendanceStore::changed);
    store.setUsername(QStringLiteral("zhang")); // as the next opening finds it after a failed sign-in
    QVERIFY(changed.wait());
    // The field to focus is chosen when the panel is shown: with the account known, that is the
    // password, not the account as before.
    view.hide();
    view.show();
    QCOMPARE(view.focusWidget(), part<QLineEdit>(view, "passwordField"));
}

// Goes from the signed-in panel to the form within one view. The width changes from 480 to 380,
// and the menu loses nothing but gains the sign-out item compared with signedOutPanel().
void MenuViewTest::signedInPanel()
{
    const auto store = signedInStore("attendance-at-work.json");
    AttendanceMenuView view(*store);
    view.show();
    QCOMPARE(view.width(), 480);
    QVERIFY(part<DayDashboard>(view, {})->isVisible());
    // Plain findChild() and not part(), because a form that does not exist yet is a correct state
    // here and should not warn.
    const auto *feishu = view.findChild<QPushButton *>("feishuButton"); // the form is made when first needed
    QVERIFY(!feishu || !feishu->isVisible());
    QVERIFY(part<QToolButton>(view, "refreshButton")->isEnabled());
    QCOMPARE(menuTitles(view),
             (QStringList{"下班打卡提醒", "发送测试通知", "登录时自动启动", "-", "退出登录", "退出应用", "-", "关于"}));
    QCOMPARE(view.findChild<QWidget *>("timeline")->width(), 428);
    save(view, "signed-in-at-work");

    // Set before the sign-out, so that the form finds the account when it is made. The refresh
    // button takes the focus because the sign-out disables it, which forces the focus to move.
    store->setUsername(QStringLiteral("zhang.san"));
    view.activateWindow();
    part<QToolButton>(view, "refreshButton")->setFocus();
    store->logout(); // back to the form, width and footer together
    // The view follows at the store's next announcement, so the width is waited for; the checks
    // after it do not wait, and so require the rest to have changed in the same step.
    QTRY_COMPARE(view.width(), 380);
    QVERIFY(part<QPushButton>(view, "feishuButton")->isVisible());
    QVERIFY(!part<QToolButton>(view, "refreshButton")->isEnabled());
    // The form made at this sign-out already holds the account: the focus waits in the password.
    QCOMPARE(part<QLineEdit>(view, "accountField")->text(), "zhang.san");
    QCOMPARE(view.focusWidget(), part<QLineEdit>(view, "passwordField"));
}

// Follows one refused sign-in through the button: busy text and disabled while it runs, then the
// old text back, the reason in the error line, the account kept and the focus in the password.
void MenuViewTest::loginWhileBusyAndAfterAFailure()
{
    AttendanceStore store(m_environment.shared(), false);
    AttendanceMenuView view(store);
    view.show();
    QTest::keyClicks(part<QLineEdit>(view, "accountField"), "zhang");
    QTest::keyClicks(part<QLineEdit>(view, "passwordField"), "pw");
    // No wait here: what is typed has to reach the store as it is typed.
    QCOMPARE(store.username(), "zhang");
    auto *login = part<QPushButton>(view, "loginButton");
    QTRY_VERIFY(login->isEnabled());

    // The HTTP status is 200; the refusal is in the body, where isSucc is false, and its message
    // has to reach the error line word for word.
    m_standin.setScript({{200, R"({"isSucc":false,"err":{"message":"账号或密码错误"}})", 400}});
    QTest::mouseClick(login, Qt::LeftButton);
    QTRY_COMPARE(login->text(), "登录中…");
    QVERIFY(!login->isEnabled());
    // The text returns when the answer has been handled, so the error line can be checked after it
    // without waiting again.
    QTRY_COMPARE(login->text(), "登录");
    QCOMPARE(text(view, "errorLine"), "账号或密码错误");
    QVERIFY(part<QLabel>(view, "errorLine")->isVisible());
    QCOMPARE(part<QLineEdit>(view, "accountField")->text(), "zhang");
    QCOMPARE(view.focusWidget(), part<QLineEdit>(view, "passwordField")); // to type it again
    save(view, "signed-out-login-failed");
}

// Tries both ways to submit, since Return in the password field does not go through the disabled
// button.
void MenuViewTest::accountOfSpacesCannotSignIn()
{
    AttendanceStore store(m_environment.shared(), false);
    AttendanceMenuView view(store);
    view.show();
    QTest::keyClicks(part<QLineEdit>(view, "accountField"), "   ");
    QTest::keyClicks(part<QLineEdit>(view, "passwordField"), "pw");
    QVERIFY(!part<QPushButton>(view, "loginButton")->isEnabled());
    QTest::keyClick(part<QLineEdit>(view, "passwordField"), Qt::Key_Return);
    // There is nothing to wait for when no request is expected, so this gives a wrong one time to
    // arrive before the count.
    QTest::qWait(300);
    QVERIFY(!store.isBusy());
    QCOMPARE(m_standin.takeRequests().size(), 0);
}

// Gets both messages into the store first and builds the panel afterwards, so it checks that a new
// panel shows what happened before it existed, with the error line above the reminder line.
void MenuViewTest::errorLineComesBeforeTheReminderLine()
{
    // Polling, so that the store has its notification sender.
    QCoro::waitFor(m_keychain.save(QStringLiteral("tok"), Keychain::tokenService, Keychain::tokenAccount));
    // Answers are used in order: 200 for the fetch the polling store makes by itself with the
    // saved token, 500 for the refresh() below. Waiting for day() in between keeps the two from
    // swapping.
    m_standin.setScript({{200, testData("attendance-at-work.json")}, {500, {}}});
    const auto store = std::make_unique<AttendanceStore>(m_environment.shared(), true);
    store->setClock([this] { return m_now; });
    QTRY_VERIFY(store->day());
    [[maybe_unused]] auto refresh = store->refresh();
    QTRY_VERIFY(!store->message().isEmpty());
    // No notification server on this bus: the test notification leaves its text in the reminder line.
    [[maybe_unused]] auto notify = store->testPunchNotification();
    QTRY_VERIFY(!store->reminderMessage().isEmpty());

    AttendanceMenuView view(*store);
    view.show();
    auto *error = part<QLabel>(view, "errorLine");
    auto *reminder = part<QLabel>(view, "reminderLine");
    QVERIFY(error->isVisible() && reminder->isVisible());
    QVERIFY(error->y() < reminder->y());
    QCOMPARE(error->text(), store->message());
    QCOMPARE(reminder->text(), store->reminderMessage());
    save(view, "signed-in-both-lines");
}

// The checks do not wait, because the tick has to follow the click itself. Triggering twice also
// leaves the shared setting as it was for the tests that follow.
void MenuViewTest::reminderItemFlipsAtOnce()
{
    AttendanceStore store(m_environment.shared(), false);
    AttendanceMenuView view(store);
    QAction *item = moreMenu(view)->actions().first();
    const bool wasOn = store.remindersEnabled();
    QCOMPARE(item->text(), "下班打卡提醒"); // one title, as in the status item's menu; the check tells the state
    QVERIFY(item->isCheckable());
    QCOMPARE(item->isChecked(), wasOn);
    item->trigger();
    QCOMPARE(item->isChecked(), !wasOn);
    QCOMPARE(store.remindersEnabled(), !wasOn);
    item->trigger();
    QCOMPARE(item->isChecked(), wasOn);
    QCOMPARE(item->text(), "下班打卡提醒");
}

void MenuViewTest::missingBrowserIsSaidInThePanel_data()
{
    QTest::addColumn<bool>("withOpener");

    QTest::newRow("no opener, no browser on the path") << false;
    QTest::newRow("the desktop's opener finds no browser") << true;
}

// Changes the process environment so that no browser can be found, clicks the website button, and
// expects the panel to give the address in words so that the user can open it by hand.
void MenuViewTest::missingBrowserIsSaidInThePanel()
{
    QFETCH(bool, withOpener);
    if (withOpener && QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
        QSKIP("xdg-open is not installed");
    // A GNOME session whose applications (none) take no web page; or a path with no program at all.
    const QTemporaryDir nothing;
    QVERIFY(nothing.isValid());
    // An empty value stands for a variable to unset; the loop below turns it into qunsetenv(). The
    // folder named in the others is empty, so neither programs nor applications are found through
    // it.
    QList<std::pair<const char *, QByteArray>> settings{{"BROWSER", {}}, {"DEFAULT_BROWSER", {}}};
    if (withOpener)
        settings << std::pair{"XDG_CURRENT_DESKTOP", "GNOME"} << std::pair{"XDG_DATA_DIRS", nothing.path().toUtf8()}
                 << std::pair{"XDG_CONFIG_DIRS", nothing.path().toUtf8()};
    else
        settings << std::pair{"PATH", nothing.path().toUtf8()};
    // An optional keeps a variable that was not set apart from one that was set to nothing, so
    // both come back as they were.
    QList<std::pair<const char *, std::optional<QByteArray>>> before;
    for (const auto &[name, value] : settings) {
        before.append({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
        value.isEmpty() ? qunsetenv(name) : qputenv(name, value);
    }
    // A failing check returns from the test early, so the variables are restored by the guard. It
    // is declared after the temporary folder and so runs before that folder is deleted.
    const auto restore = qScopeGuard([&] {
        for (const auto &[name, value] : before)
            value ? qputenv(name, *value) : qunsetenv(name);
    });

    const auto store = signedInStore("attendance-at-work.json");
    AttendanceMenuView view(*store);
    view.show();
    part<QToolButton>(view, "websiteButton")->click();
    auto *line = part<QLabel>(view, "reminderLine");
    // The answer can depend on an external program that has to start and give up, hence the longer
    // limit.
    QTRY_VERIFY_WITH_TIMEOUT(line->isVisible(), 10000);
    QCOMPARE(line->text(),
             "没有找到可以打开网页的浏览器，请在浏览器中打开 " + webURL(m_environment.settings()).toString());
}

// Puts a system settings file beside the user's and expects the submenu to name the version, then
// the user's file, then the system file.
void MenuViewTest::aboutNamesTheVersionAndSettingsFiles()
{
    QTemporaryDir system;
    QVERIFY(QDir(system.path()).mkpath("dyx-attendance"));
    QFile file(system.filePath("dyx-attendance/settings.json"));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("{}") == 2);
    // Closing flushes the file, so its content is on disk before the store and the menu look for
    // it.
    file.close();
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(system.path()));
    const auto restore = qScopeGuard([] { qunsetenv("XDG_CONFIG_DIRS"); });

    AttendanceStore store(m_environment.shared(), false);
    AttendanceMenuView view(store);
    moreMenu(view);
    auto *about = view.findChild<QMenu *>("aboutMenu");
    QVERIFY(about);
    // The submenu is not opened here, so the signal that opening would send is sent by hand before
    // its lines are read.
    emit about->aboutToShow();
    QStringList lines;
    for (const QAction *line : about->actions())
        lines << line->text();
    QCOMPARE(lines, (QStringList{"蓝杉杉考勤 " DYX_VERSION, "设置文件：" + m_environment.settingsPath(),
                                 "系统设置：" + file.fileName()}));
}

// The tick has to follow the entry file, not a remembered choice: it is compared after the item
// wrote the file, and again after the file was deleted behind the panel's back.
void MenuViewTest::autostartItemFollowsTheEntry()
{
    AttendanceStore store(m_environment.shared(), false);
    AttendanceMenuView view(store);
    // The third item, as in the list that signedOutPanel() checks.
    QAction *item = moreMenu(view)->actions().at(2);
    const QString entry = m_environment.configHome() + "/autostart/dyx-attendance.desktop";
    QCOMPARE(item->text(), "登录时自动启动");
    QVERIFY(item->isCheckable());
    QVERIFY(!item->isChecked());
    item->trigger();
    QVERIFY(QFile::exists(entry));
    // Opened again so that the tick is read anew from the file and is not just what the click
    // left.
    moreMenu(view);
    QVERIFY(item->isChecked());
    // Removed by the desktop's own settings while the panel was closed: off at the next opening.
    QVERIFY(QFile::remove(entry));
    moreMenu(view);
    QVERIFY(!item->isChecked());
    QCOMPARE(item->text(), "登录时自动启动");
}

// The times in the rows are UTC and the card shows them eight hours later: 08:00Z is 16:00:00.
// From 09:00 to 16:00 are 7 h, of which 5 h 30 count as worked, so 2 h remain to the 7.5 h target,
// reached at 18:00. The 5 h target was already reached at 15:30, which is why the card names the
// next one.
void MenuViewTest::dashboard_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("now");
    QTest::addColumn<QStringList>("card"); // date, badge, first, last label, last, worked, target title, value
    QTest::addColumn<QStringList>("departures");

    QTest::newRow("no record") << QString() << "2024-05-06T08:00:00Z"
                               << QStringList{"今日考勤", "尚未打卡", "—", "当前", "16:00:00", "—", "距离5h下班", "—"}
                               << QStringList{"—", "—", "—"};
    QTest::newRow("first punch only") << "attendance-at-work.json"
                                      << "2024-05-06T08:00:00Z"
                                      << QStringList{"2024-05-06", "打卡中",      "09:00:00",     "当前",
                                                     "16:00:00",   "5时30分00秒", "距离7.5h下班", "2时00分00秒"}
                                      << QStringList{"15:30:00", "18:00:00", "20:00:00"};
    // The clock says 20:00 here, but the last punch at 15:50 ends the count: 6 h 50 since 09:00,
    // of which 5 h 20 are worked. The departures stay those of the row above.
    QTest::newRow("last punch") << "attendance-reminder-punched-out.json"
                                << "2024-05-06T12:00:00Z"
                                << QStringList{"2024-05-06", "已下班",      "09:00:00",     "末次",
                                               "15:50:00",   "5时20分00秒", "距离7.5h下班", "已结束"}
                                << QStringList{"15:30:00", "18:00:00", "20:00:00"};
}

namespace {

// A global, because the accessibility update handler is a plain function pointer and cannot carry
// state.
int renamedDepartures = 0;

void countRenamedDepartures(QAccessibleEvent *event)
{
    if (event->type() == QAccessible::NameChanged && event->object() &&
        event->object()->objectName() == QLatin1String("departure"))
        ++renamedDepartures;
}

} // namespace

// Compares the dashboard alone, without the panel around it, with the texts of the row, then
// checks what a screen reader would be given for the same figures.
void MenuViewTest::dashboard()
{
    QFETCH(QString, reply);
    QFETCH(QString, now);
    QFETCH(QStringList, card);
    QFETCH(QStringList, departures);
    const auto store = signedInStore(reply);
    // Set after the fetch but before the dashboard is built, so the card's first texts already use
    // the row's time.
    m_now = QDateTime::fromString(now, Qt::ISODate);
    DayDashboard view(*store);
    view.setFixedWidth(452);
    view.show();

    const QStringList shown{text(view, "cardDate"),
                            text(view, "badge"),
                            text(view, "firstPunch"),
                            text(view, "lastPunchLabel"),
                            text(view, "lastPunch"),
                            part<MetricView>(view, "workedMetric")->value(),
                            part<MetricView>(view, "targetMetric")->title(),
                            part<MetricView>(view, "targetMetric")->value()};
    QCOMPARE(shown, card);
    QCOMPARE(part<MetricView>(view, "workedMetric")->title(), "已打卡");
    QStringList tiles, values;
    for (MetricView *tile : view.findChildren<MetricView *>("departure")) {
        tiles << tile->title();
        values << tile->value();
    }
    QCOMPARE(tiles, (QStringList{"5h", "7.5h", "9h"}));
    QCOMPARE(values, departures);
    // Read aloud, each time goes with its target, and each figure with its title.
    const QList<MetricView *> departureTiles = view.findChildren<MetricView *>("departure");
    for (qsizetype i = 0; i < departureTiles.size(); ++i)
        QCOMPARE(departureTiles[i]->accessibleName(), tiles[i] + " 下班 " + values[i]);
    QCOMPARE(part<MetricView>(view, "targetMetric")->accessibleName(), card[6] + ' ' + card[7]);
    save(view, "dashboard-" + QString(QTest::currentDataTag()).replace(' ', '-'));

    // A second on, with the same departures, they tell assistive technology nothing new.
    QTRY_VERIFY(QAccessible::isActive()); // as when a screen reader listens
    // Reset once the dashboard is built, so the names set while building it do not count; the one
    // call of updateCard() is what is measured.
    renamedDepartures = 0;
    QAccessible::installUpdateHandler(&countRenamedDepartures);
    // Without a handler, Qt passes the events to the platform's accessibility bridge again.
    const auto restore = qScopeGuard([] { QAccessible::installUpdateHandler(nullptr); });
    view.updateCard(m_now.addSecs(1));
    QCOMPARE(renamedDepartures, 0);
}

// Starts signed in but without a record, then lets a refresh fail. The no-data line has to give
// way while the fetch runs, since the answer is still open, and come back when it fails.
void MenuViewTest::syncStatusAndNoDataLine()
{
    const auto store = signedInStore({});
    DayDashboard view(*store);
    view.show();
    QCOMPARE(text(view, "syncStatus"), "已同步");
    QCOMPARE(part<SymbolLabel>(view, "userName")->text(), "今日考勤");
    QVERIFY(part<QLabel>(view, "noData")->isVisible());
    QCOMPARE(text(view, "noData"), "今天还没有考勤数据");

    m_standin.setScript({{500, {}, 400}});
    [[maybe_unused]] auto task = store->refresh();
    QTRY_COMPARE(text(view, "syncStatus"), "同步中…");
    QVERIFY(!part<QLabel>(view, "noData")->isVisible());
    QTRY_COMPARE(text(view, "syncStatus"), "同步失败");
    QVERIFY(part<QLabel>(view, "noData")->isVisible());
}

// The clock stands at 16:00:00.900 when the card is shown and is then put to 16:00:01.900. A timer
// of a whole second would miss the 700 ms limit; one aimed at the next full second fires after
// about 100 ms.
void MenuViewTest::cardTurnsWithTheClocksSecond()
{
    const auto store = signedInStore("attendance-at-work.json");
    m_now = m_now.addMSecs(900);
    DayDashboard view(*store);
    view.show();
    m_now = m_now.addSecs(1);
    // Shown 0.9 s into a second, the card turns 0.1 s later, not a whole second after it was shown.
    QTRY_COMPARE_WITH_TIMEOUT(text(view, "lastPunch"), "16:00:01", 700);
}

// Ticking begins with show() and ends with hide(), so a closed panel costs no wake-ups. The clock
// is moved by hand, while the timer that reads it runs in real time.
void MenuViewTest::cardTicksOnlyWhileShown()
{
    const auto store = signedInStore("attendance-at-work.json");
    DayDashboard view(*store);
    QVERIFY(!view.isTicking());
    view.show();
    QVERIFY(view.isTicking());
    auto *lastPunch = part<QLabel>(view, "lastPunch");
    const QRect placed = lastPunch->geometry();
    m_now = m_now.addSecs(1);
    // Each second the same widgets take the new texts; a figure of the same width stays where it was.
    QTRY_COMPARE(lastPunch->text(), "16:00:01");
    QCOMPARE(part<MetricView>(view, "workedMetric")->value(), "5时30分01秒");
    QCOMPARE(part<MetricView>(view, "targetMetric")->value(), "1时59分59秒");
    // Lets a pending layout run first; a figure that moved would otherwise still report its old
    // place.
    QCoreApplication::processEvents();
    QCOMPARE(lastPunch->geometry(), placed);
    view.hide();
    QVERIFY(!view.isTicking());
    m_now = m_now.addSecs(5);
    // Longer than one tick: a timer still running would have put 16:00:06 on the card.
    QTest::qWait(1200);
    QCOMPARE(text(view, "lastPunch"), "16:00:01");
}

// Sets a name of 60 characters on the label itself. An unchanged panel width shows that it did not
// push the layout apart, and an unchanged height that it did not wrap.
void MenuViewTest::longNameStaysOnOneLine()
{
    const auto store = signedInStore("attendance-at-work.json");
    AttendanceMenuView view(*store);
    view.show();
    auto *name = part<SymbolLabel>(view, "userName");
    const int oneLine = name->height();
    // The name comes from the record; a long one must not widen the panel or wrap.
    name->setText(QString(60, QChar(0x738B)));
    QCoreApplication::processEvents();
    QCOMPARE(view.width(), 480);
    QCOMPARE(name->height(), oneLine);
}

namespace {

// What the accessibility bridge is handed for each field: every text an event carries; apart, what
// notifications appeared with (a screen reader speaks those), and where the focus went.
QMultiHash<QString, QString> announced;
QStringList said;
QStringList focused;

// Stands in for the bridge as the update handler and files what it hears under the object name of
// the widget, in the globals above, since a handler is a plain function without state. Events
// without an object go under an empty name.
void recordAnnouncement(QAccessibleEvent *event)
{
    const QString field = event->object() ? event->object()->objectName() : QString();
    QAccessibleInterface *element = event->accessibleInterface();
    if (event->type() == QAccessible::ObjectShow && element && element->role() == QAccessible::Notification)
        said << element->text(QAccessible::Name);
    if (event->type() == QAccessible::Focus)
        focused << field;
    // Text events carry their text themselves. For other events a bridge would ask the element, so
    // its name and value are recorded as they read at that moment.
    switch (event->type()) {
    case QAccessible::TextInserted:
        announced.insert(field, static_cast<QAccessibleTextInsertEvent *>(event)->textInserted());
        break;
    case QAccessible::TextRemoved:
        announced.insert(field, static_cast<QAccessibleTextRemoveEvent *>(event)->textRemoved());
        break;
    case QAccessible::TextUpdated:
        announced.insert(field, static_cast<QAccessibleTextUpdateEvent *>(event)->textInserted());
        announced.insert(field, static_cast<QAccessibleTextUpdateEvent *>(event)->textRemoved());
        break;
    default:
        if (QAccessibleInterface *element = event->accessibleInterface()) {
            announced.insert(field, element->text(QAccessible::Name));
            announced.insert(field, element->text(QAccessible::Value));
        }
        break;
    }
}

} // namespace

// Types into the password in the ways that produce different events: inserting, Backspace, typing
// over a selection, and deleting everything. None of the letters typed may turn up in what was
// recorded for that field.
void MenuViewTest::passwordNeverReachesAssistiveTechnology()
{
    QTRY_VERIFY(QAccessible::isActive()); // as when a screen reader listens (see the test's environment)
    QAccessible::installUpdateHandler(&recordAnnouncement); // in place of the bridge to the bus
    keepSecretFieldsMasked();
    const auto restore = qScopeGuard([] { QAccessible::installUpdateHandler(nullptr); });
    AttendanceStore store(m_environment.shared(), false);
    AttendanceMenuView view(store);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto *password = part<QLineEdit>(view, "passwordField");
    auto *account = part<QLineEdit>(view, "accountField");
    QTest::keyClicks(account, "zhang");
    QTest::keyClicks(password, "wrg");
    QTest::keyClick(password, Qt::Key_Backspace);
    password->selectAll();
    QTest::keyClicks(password, "xyz");
    QTest::keySequence(password, QKeySequence::SelectAll);
    QTest::keyClick(password, Qt::Key_Delete);

    // Checks the recording first: if the account's letters were not heard, finding no password
    // letters would prove nothing.
    QVERIFY(announced.values("accountField").contains("z")); // the recording hears typing
    const QStringList secret = announced.values("passwordField");
    // The loop below would pass without looking at a single text if nothing had been recorded for
    // the field.
    QVERIFY(!secret.isEmpty());
    for (const QString &text : secret) {
        for (QChar typed : QStringLiteral("wrgxyz"))
            QVERIFY2(!text.contains(typed), qPrintable(text));
    }
    // The list is searched for a whole entry, so some event has to carry exactly one mask
    // character, as one typed key should.
    QVERIFY(secret.contains(QStringLiteral("•")));
}

// Each operation that ends tells a screen reader how it went, wherever the focus is: the sign-in's
// failure (and the fields keep it), a sign-in by moving the focus to the time worked, which is then
// read, a refresh that failed, a sign-out. What was said is not said again when the panel opens again.
void MenuViewTest::whatHappenedIsSaid()
{
    QTRY_VERIFY(QAccessible::isActive());
    QAccessible::installUpdateHandler(&recordAnnouncement);
    keepSecretFieldsMasked();
    // Gives the announcer's element its notification role, by which recordAnnouncement() tells
    // spoken messages from other objects that appear.
    QAccessible::installFactory(&Announcer::accessibleAsNotification);
    const auto restore = qScopeGuard([] {
        QAccessible::installUpdateHandler(nullptr);
        QAccessible::removeFactory(&Announcer::accessibleAsNotification);
    });
    // These globals outlive a test, and the password test before this one has filled them.
    said.clear();
    announced.clear();
    AttendanceStore store(m_environment.shared(), false);
    store.setClock([this] { return m_now; });
    AttendanceMenuView view(store);
    view.show();
    view.activateWindow(); // so that the focus is told
    QVERIFY(QTest::qWaitForWindowActive(&view));
    auto *account = part<QLineEdit>(view, "accountField");
    auto *password = part<QLineEdit>(view, "passwordField");
    const auto description = [](QWidget *widget) {
        return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Description);
    };
    QTest::keyClicks(account, "zhang");
    password->setFocus();
    // An unusual password, so that finding part of it in the recorded texts at the end cannot be
    // chance.
    QTest::keyClicks(password, "Xq7#k");

    m_standin.setScript({{200, R"({"isSucc":false,"err":{"message":"账号或密码错误"}})"}});
    QTest::keyClick(password, Qt::Key_Return);
    QTRY_COMPARE(said, QStringList{"账号或密码错误"});
    QCOMPARE(view.focusWidget(), password);
    QCOMPARE(description(password), "账号或密码错误");
    QCOMPARE(description(account), "账号或密码错误");

    // A successful sign-in takes two answers: the login, then the first record.
    m_standin.setScript({{200, testData("login-success.json")}, {200, testData("attendance-at-work.json")}});
    // Cleared so that the list holds the way of the focus from this sign-in on. Nothing is typed
    // again: Return submits what the failed try left.
    focused.clear();
    QTest::keyClick(password, Qt::Key_Return);
    QTRY_VERIFY(store.token());
    // The view follows the sign-in at the store's next announcement, a turn of the event loop later.
    QTRY_VERIFY(view.focusWidget() && view.focusWidget()->objectName() == "workedMetric");
    auto *worked = part<MetricView>(view, "workedMetric");
    // The spoken name stops at the minutes, while the figure on the card also shows seconds, so it
    // need not change with each tick.
    QTRY_COMPARE(QAccessible::queryAccessibleInterface(worked)->text(QAccessible::Name), "已打卡 5时30分");
    QCOMPARE(focused.last(), "workedMetric");
    QVERIFY(!focused.contains("websiteButton")); // the focus went straight there
    // Still the refusal alone: success is told by moving the focus, not by a message.
    QCOMPARE(said.size(), 1);

    m_standin.setScript({{500, {}}});
    part<QToolButton>(view, "refreshButton")->click();
    QTRY_COMPARE(said.size(), 2);
    QVERIFY(!store.message().isEmpty());
    QCOMPARE(said.last(), store.message());
    // Retried on its own and failing the same way, it is not told again; asked for again, it is.
    m_standin.setScript({{500, {}}});
    // Called on the store and not through the button, as a retry that the user did not ask for.
    [[maybe_unused]] auto retry = store.refresh();
    QTRY_VERIFY(!store.isBusy());
    // The store is idle before the view has followed, so this gives a wrong message time to be
    // spoken.
    QTest::qWait(50);
    QCOMPARE(said.size(), 2);
    m_standin.setScript({{500, {}}});
    part<QToolButton>(view, "refreshButton")->click();
    QTRY_COMPARE(said.size(), 3);
    QCOMPARE(said.last(), store.message());

    part<QToolButton>(view, "moreActions")->setFocus();
    store.logout();
    QTRY_COMPARE(said.size(), 4);
    QCOMPARE(said.last(), "已退出登录");
    QCOMPARE(view.focusWidget(), password); // the account is known
    QVERIFY(description(password) != "账号或密码错误");

    view.hide();
    view.show();
    QTest::qWait(50);
    QCOMPARE(said.size(), 4);
    // Looks at the texts of all fields, since the password could also leak through a name or value
    // elsewhere.
    for (const QString &text : announced.values())
        QVERIFY2(!text.contains("Xq7"), qPrintable(text));
}

namespace {

// Makes a palette with one background: button, base and window share the window colour, and the
// shades between are derived from it. Highlight is set apart because this constructor does not
// take it.
QPalette paletteOf(const QColor &window, const QColor &text, const QColor &highlight, const QColor &highlightedText)
{
    QPalette palette(text, window, window.lighter(), window.darker(), window.darker(150), text, text, window, window);
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, highlightedText);
    return palette;
}

} // namespace

void MenuViewTest::contrastOfWhatIsDrawn_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::newRow("light, Fusion's accent")
        << paletteOf(QColor(0xef, 0xef, 0xef), Qt::black, QColor(0x30, 0x8c, 0xc6), Qt::white);
    QTest::newRow("dark") << paletteOf(QColor(0x24, 0x24, 0x24), Qt::white, QColor(0x35, 0x84, 0xe4), Qt::white);
    QTest::newRow("high contrast, black") << paletteOf(Qt::black, Qt::white, Qt::yellow, Qt::black);
    QTest::newRow("high contrast, white") << paletteOf(Qt::white, Qt::black, QColor(0, 0, 0x80), Qt::white);
}

// Every text the panel draws, against the darkest surface it can sit on, in the colours the panel
// actually took from the palette: 4.5:1 for text, 3:1 for the large figures.
void MenuViewTest::contrastOfWhatIsDrawn()
{
    QFETCH(QPalette, palette);
    // Copied before the change, because the guard below puts this palette back however the test
    // ends.
    const QPalette before = QApplication::palette();
    QApplication::setPalette(palette);
    const auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
    const auto store = signedInStore("attendance-at-work.json");
    for (const bool signedIn : {false, true}) {
        if (!signedIn)
            store->logout();
        AttendanceMenuView view(*store);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QColor window = PanelStyle::windowBackground(&view);
        // The window with 8 % of the text colour over it, the least favourable background for the
        // text; passing here covers the plain window too.
        const QColor surface = PanelStyle::blend(PanelStyle::primary(&view), window, 0.08);
        for (const QLabel *label : view.findChildren<QLabel *>()) {
            // A hidden or empty label draws no text, so its colour does not matter.
            if (!label->isVisible() || label->text().isEmpty())
                continue;
            // Text colours may be translucent, and a contrast ratio needs the colour that is seen,
            // so the text is first mixed with the surface by its own alpha.
            const QColor text = PanelStyle::blend(label->palette().color(QPalette::WindowText), surface,
                                                  label->palette().color(QPalette::WindowText).alphaF());
            const QFont font = label->font();
            // Large means 24 pixels, or 19 and at least half bold. A font sized in points reports
            // -1 pixels and so falls under the stricter limit.
            const bool large = font.pixelSize() >= 24 || (font.pixelSize() >= 19 && font.weight() >= QFont::DemiBold);
            const double needed = large ? PanelStyle::figureContrast : PanelStyle::textContrast;
            QVERIFY2(PanelStyle::contrastRatio(text, surface) >= needed,
                     qPrintable(QStringLiteral("%1 \"%2\": %3 on %4, %5:1")
                                    .arg(label->objectName(), label->text(), text.name(), surface.name())
                                    .arg(PanelStyle::contrastRatio(text, surface), 0, 'f', 2)));
        }
        QVERIFY(PanelStyle::contrastRatio(PanelStyle::red(&view), surface) >= PanelStyle::textContrast);
        // The focus ring, around a control on the window or on the card, against either.
        const QColor ring = part<FocusRing>(view, "focusRing")->color();
        for (const QColor &around : {window, surface})
            QVERIFY(PanelStyle::contrastRatio(ring, around) >= PanelStyle::figureContrast);
        if (!signedIn) {
            // The filled buttons' text on their fill.
            QVERIFY(PanelStyle::contrastRatio(PanelStyle::prominentFill(&view),
                                              palette.color(QPalette::HighlightedText)) >= PanelStyle::textContrast);
        }
    }
}

// The tests defined below this line run as well: the class declaration lists them, and its order
// is the order they run in.
QTEST_MAIN(MenuViewTest)
void MenuViewTest::dividerShowsAtEveryScale_data()
{
    QTest::addColumn<double>("scale");
    for (double scale : {1.0, 1.25, 1.5, 1.75, 2.0})
        QTest::addRow("%d %%", int(scale * 100)) << scale;
}

// Draws a one-pixel divider off screen at four heights and expects it in the picture. At 125 %
// those heights fall on device rows 0, 1.25, 2.5 and 3.75, so rounding is tried with different
// fractions.
void MenuViewTest::dividerShowsAtEveryScale()
{
    // Drawn as the panel's window is, at the screen's scale, at whatever height the layout puts it.
    QFETCH(double, scale);
    for (int y = 0; y < 4; ++y) {
        QWidget section;
        section.resize(40, 8);
        // White, so that a pixel of another colour must belong to the divider. The section's
        // background also covers the image, whose memory starts undefined.
        QPalette white = section.palette();
        white.setColor(QPalette::Window, Qt::white);
        section.setPalette(white);
        horizontalDivider(&section)->setGeometry(0, y, 40, 1);
        QImage image(QSize(40, 8) * scale, QImage::Format_ARGB32);
        // Set before drawing, so that the section draws in its own coordinates and the image
        // receives device pixels.
        image.setDevicePixelRatio(scale);
        section.render(&image);
        int rowsDrawn = 0;
        // Counts coloured rows down the middle column. One or more will do, since at a larger
        // scale the line may cover several.
        for (int row = 0; row < image.height(); ++row)
            rowsDrawn += image.pixel(image.width() / 2, row) != qRgb(255, 255, 255);
        QVERIFY2(rowsDrawn > 0, qPrintable(QStringLiteral("not drawn at %1").arg(y)));
    }
}

void MenuViewTest::symbolsFollowThePalette_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<double>("scale");
    for (bool dark : {false, true}) {
        for (double scale : {1.0, 1.25, 1.5, 2.0})
            QTest::addRow("%s %d %%", dark ? "dark" : "light", int(scale * 100)) << dark << scale;
    }
}

// Checks the pixels of the two footer symbols against the text colour in a light and a dark
// palette, then saves the whole panel as a picture at that scale.
void MenuViewTest::symbolsFollowThePalette()
{
    // Drawn in the palette's text colour, whatever icon theme the desktop has; the picture shows them
    // beside the text at the screen's scale.
    QFETCH(bool, dark);
    QFETCH(double, scale);
    // Set before the store and view are made, so the icons are created under it. The highlight
    // colour is carried over from the current palette.
    if (dark)
        QApplication::setPalette(DesktopPalette::darkPalette(QApplication::palette().color(QPalette::Highlight)));
    const auto store = signedInStore("attendance-at-work.json");
    AttendanceMenuView view(*store);
    view.show();
    // Confirms that the row really has the palette it names before colours are compared.
    QCOMPARE(PanelStyle::isDark(&view), dark);
    const QColor text = PanelStyle::primary(&view);
    for (const char *name : {"refreshButton", "moreActions"}) {
        // At 150 % the 16 by 16 symbol is asked for with 24 by 24 device pixels. ARGB32 keeps
        // colour and alpha separate, so a pixel's colour can be compared directly.
        const QImage symbol = part<QToolButton>(view, name)
                                  ->icon()
                                  .pixmap(QSize(16, 16), scale)
                                  .toImage()
                                  .convertToFormat(QImage::Format_ARGB32);
        int solid = 0;
        for (int y = 0; y < symbol.height(); ++y) {
            for (int x = 0; x < symbol.width(); ++x) {
                // Smoothed edges are partly transparent and their colour may be off by rounding,
                // so fully opaque pixels are the ones compared.
                if (qAlpha(symbol.pixel(x, y)) == 255) {
                    QCOMPARE(QColor(symbol.pixel(x, y)).rgb(), text.rgb());
                    ++solid;
                }
            }
        }
        // A blank icon would pass the colour check with nothing compared.
        QVERIFY(solid > 0);
    }
    QImage image(view.size() * scale, QImage::Format_ARGB32);
    image.setDevicePixelRatio(scale);
    // A new image's memory is undefined, and what the panel leaves undrawn should be transparent
    // in the picture.
    image.fill(Qt::transparent);
    view.QWidget::render(&image); // the widget's picture, not the view's own render()
    image.save(QStringLiteral(DYX_SCREENSHOT_DIR "/signed-in-%1-%2.png")
                   .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"))
                   .arg(int(scale * 100)));
}

#include "tst_menuview.moc"
