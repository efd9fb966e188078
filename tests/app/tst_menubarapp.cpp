#include "app/AttendanceMenuBarApp.h"
#include "app/PanelWindow.h"
#include "app/SingleInstance.h"
#include "app/StatusLine.h"
#include "app/TrayIcon.h"
#include "platform/secrets/Keychain.h"
#include "platform/statusitem/StatusNotifierItem.h"
#include "store/MenuTitle.h"
#include "support/Await.h"
#include "support/PanelSignIn.h"
#include "support/PublishedStatus.h"
#include "support/StandinProcess.h"
#include "support/StatusWatcherProcess.h"
#include "support/TestEnvironment.h"
#include "support/X11Windows.h"
#include "views/AttendanceMenuView.h"
#include "views/DayDashboard.h"
#include "views/FocusRing.h"
#include "worktime/ChinaCalendar.h"

#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QFileInfo>
#include <QIcon>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <memory>

// The tray program as the desktop sees it: its status item on the bus, played against our watcher
// peer, and the real executable for the single instance and the status line.
class MenuBarAppTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void labelFollowsTheStore();
    void iconLook_data();
    void iconLook();
    void iconCarriesTheDay();
    void iconDocksIntoALateClassicTray();
    void panelStaysClosedWhileTheStatusAreaRestarts();
    void activateTogglesThePanel_data();
    void activateTogglesThePanel();
    void escapeClosesThePanel();
    void keyboardAlone();
    void enterSignsInFromEitherField_data();
    void enterSignsInFromEitherField();
    void tabFollowsTheScreenInARing_data();
    void tabFollowsTheScreenInARing();
    void panelSpeaksAsADialogOfTheDay();
    void panelStaysOutOfTaskbars();
    void panelStaysByItsItemAsItGrows_data();
    void panelStaysByItsItemAsItGrows();
    void panelScrollsOnAShortScreen();
    void panelFindsItsItemOnAWaylandDesktop_data();
    void panelFindsItsItemOnAWaylandDesktop();
    void menuOpensThePanelAndOffersTheUserActions();
    void panelFollowsADarkTheme();
    void serviceWordsStayText();
    void secondStartOpensThePanelOfTheFirst();
    void statusLine_data();
    void statusLine();
    void statusLineBesideTheRunningApp();
    void statusLineAsksTheRunningProgram();
    void followTracksTheRunningProgram();
    void followerEndsWithItsReader();
    void statusLineEndsOnABrokenReply();
    void impostorHoldingTheNameIsNotBelieved();
    void trayProgramEndsCleanlyOnSignals_data();
    void trayProgramEndsCleanlyOnSignals();

private:
    std::unique_ptr<AttendanceMenuBarApp> startedApp();
    // Our tray program, started as a user would, once it holds the name and has published the line of
    // its first fetch (or, without a token, that it is signed out).
    std::unique_ptr<QProcess> startTrayProgram(bool signedIn = true);
    // Ends it as a log-out does; true when it ended cleanly (exit status 0).
    static bool endTrayProgram(QProcess &tray);
    // The status line the running tray program publishes on the bus; empty when there is none.
    QString runStatusLine(const QStringList &arguments);
    static QByteArray todaysRecord(const QDateTime &now);
    // The next line of a following status line whose class is `expectedClass`, skipping others.
    static QJsonObject lineOfClass(QProcess &follower, const QString &expectedClass);

    TestEnvironment m_environment;
    Keychain &m_keychain = m_environment.shared().keychain;
    StandinProcess m_standin{{QStringLiteral("--report-requests")}};
    std::unique_ptr<StatusWatcherProcess> m_watcher;
    const QDateTime m_now = QDateTime::fromString(QStringLiteral("2024-05-06T08:00:00Z"), Qt::ISODate);
};

void MenuBarAppTest::initTestCase()
{
    QVERIFY(m_standin.isRunning());
    m_environment.writeSettings(
        {{"dyx.service.host", m_standin.host()}, {"dyx.service.caCertificates", m_standin.caPath()}});
}

void MenuBarAppTest::init()
{
    m_watcher = std::make_unique<StatusWatcherProcess>();
    QVERIFY(m_watcher->start());
    QCoro::waitFor(m_keychain.save(QStringLiteral("tok"), Keychain::tokenService, Keychain::tokenAccount));
    m_standin.setScript({});
    m_standin.takeRequests();
}

void MenuBarAppTest::cleanup()
{
    m_watcher.reset();
    // The tests share one session bus connection, so a name claimed in one test could still be
    // held in the next. Releasing it here lets the next test claim it, and keeps a status line
    // started there from finding a running program.
    QDBusConnection::sessionBus().unregisterService(SingleInstance::busName());
}

// The app signed in with the vault's token, its first fetch answered with a day at work.
std::unique_ptr<AttendanceMenuBarApp> MenuBarAppTest::startedApp()
{
    m_standin.setScript({{200, testData("attendance-at-work.json")}});
    auto app = std::make_unique<AttendanceMenuBarApp>(m_keychain);
    app->store().setClock([this] { return m_now; });
    // A loaded machine can take seconds to read the keyring and fetch.
    if (!QTest::qWaitFor([&] { return app->store().day().has_value(); }, 20000))
        qWarning("the first fetch did not arrive");
    return app;
}

void MenuBarAppTest::labelFollowsTheStore()
{
    const auto app = startedApp();
    QVERIFY(!m_watcher->waitForEvent("registered").isEmpty());
    // 09:00 to 16:00 in Shanghai less the lunch break.
    QCOMPARE(m_watcher->property("XAyatanaLabel").value("value").toString(), "已打卡 5时30分");
    QCOMPARE(m_watcher->property("Title").value("value").toString(), "已打卡 5时30分");
    // The guide is compared with the known sample titles rather than one fixed text, so the
    // samples may change without changing this test.
    QVERIFY(menuTitleSamples().contains(m_watcher->property("XAyatanaLabelGuide").value("value").toString()));

    // A failed refresh keeps the day, so the title stays; while it runs the label says nothing new.
    m_standin.setScript({{500, {}}});
    // The first fetch has to be over before the refresh starts, or its answer could be mixed up
    // with the failing one scripted above.
    QVERIFY(QTest::qWaitFor([&] { return !app->store().isBusy(); }));
    // The refresh runs on after its task object is dropped at the end of the lambda, so its end is
    // seen from its effect: the error message that appears in the store.
    QVERIFY(QMetaObject::invokeMethod(&app->store(), [&] { [[maybe_unused]] auto task = app->store().refresh(); }));
    QTRY_VERIFY(!app->store().message().isEmpty());
    QCOMPARE(m_watcher->property("XAyatanaLabel").value("value").toString(), "已打卡 5时30分");

    app->store().logout();
    QVERIFY(!m_watcher->waitForEvent("title").isEmpty()); // announced before the label
    QCOMPARE(m_watcher->waitForEvent("label").value("label").toString(), "考勤 登录");
    QCOMPARE(m_watcher->property("Title").value("value").toString(), "考勤 登录");
}

// Progress counts whole twelfths, rounded down, towards the next goal: 5h, then 7.5h, then 9h. 299
// of 300 minutes is 11.96 twelfths and gives 11; at 300 the goal becomes 450 and the count falls
// back to 8. At 360 of 450 it is 9.6 and gives 9. The rows sit on both sides of the changes, where
// a rounding error would show.
void MenuBarAppTest::iconLook_data()
{
    QTest::addColumn<AttendanceState>("state");
    QTest::addColumn<double>("worked");
    QTest::addColumn<int>("progress"); // -1: none
    QTest::newRow("just arrived") << AttendanceState::AtWork << 0.0 << 0;
    QTest::newRow("a minute short of 5h") << AttendanceState::AtWork << 299.0 << 11;
    QTest::newRow("5h reached: 300 of 450") << AttendanceState::AtWork << 300.0 << 8;
    QTest::newRow("a second short of 9h") << AttendanceState::AtWork << 539.99 << 11;
    QTest::newRow("9h reached") << AttendanceState::AtWork << 540.0 << 12;
    QTest::newRow("punched out after 6h") << AttendanceState::OffWork << 360.0 << 9;
    QTest::newRow("no record") << AttendanceState::NoData << 360.0 << -1;
}

void MenuBarAppTest::iconLook()
{
    QFETCH(AttendanceState, state);
    QFETCH(double, worked);
    QFETCH(int, progress);
    const TrayIconLook look = trayIconLook(state, worked);
    // value_or(-1) turns a look without progress into the -1 of the table, which keeps it apart
    // from a real progress of 0.
    QCOMPARE(look.progress.value_or(-1), progress);
    QVERIFY(allTrayIconLooks().contains(look)); // handed to the panel up front
}

void MenuBarAppTest::iconCarriesTheDay()
{
    const auto app = startedApp();
    QVERIFY(!m_watcher->waitForEvent("registered").isEmpty());
    const QString folder = m_watcher->property("IconThemePath").value("value").toString();
    // Icon lookup is pointed at the folder the item itself announces, so the names below have to
    // resolve from what a panel is given and from nothing else on the search path.
    QIcon::setThemeSearchPaths({folder});
    QIcon::setThemeName(QStringLiteral("hicolor"));
    const auto iconName = [&] { return m_watcher->property("IconName").value("value").toString(); };

    // 330 minutes of the 450 of 7.5h: eight twelfths.
    QCOMPARE(iconName(), "dyx-attendance_at-work-08");
    const TrayIconLook eightTwelfths{AttendanceState::AtWork, 8};
    QList<QSize> sizes = QIcon::fromTheme(iconName()).availableSizes(); // as a panel's lookup finds them
    // availableSizes() promises no order, so the sizes are sorted before they are compared with
    // the fixed list.
    std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
    QCOMPARE(sizes, (QList<QSize>{{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}}));
    // Image comparison also looks at the pixel format. The picture read from the file is ARGB32,
    // so the drawn one is converted to match.
    QCOMPARE(QImage(folder + "/hicolor/22x22/apps/dyx-attendance_at-work-08.png"),
             trayIconImage(eightTwelfths, 22).convertToFormat(QImage::Format_ARGB32));

    // 16:40: 370 of 450. 18:00: 7.5h reached, 450 of the 540 of 9h.
    for (const auto &[utc, name] : {std::pair{"2024-05-06T08:40:00Z", "dyx-attendance_at-work-09"},
                                    std::pair{"2024-05-06T10:00:00Z", "dyx-attendance_at-work-10"}}) {
        // The instant is captured by value, because the clock is called again after this pass of
        // the loop has ended.
        app->store().setClock([at = QDateTime::fromString(utc, Qt::ISODate)] { return at; });
        emit app->store().changed(); // the store's minute tick
        QVERIFY(!m_watcher->waitForEvent("icon").isEmpty());
        QCOMPARE(iconName(), name);
        QVERIFY(!QIcon::fromTheme(name).isNull());
    }

    app->store().logout();
    QVERIFY(!m_watcher->waitForEvent("icon").isEmpty());
    QCOMPARE(iconName(), "dyx-attendance_signed-out");
    QVERIFY(!QIcon::fromTheme(iconName()).isNull());
    // A panel unpacks the tooltip by its D-Bus type, so the signature is checked rather than the
    // contents.
    QCOMPARE(m_watcher->property("ToolTip").value("signature").toString(), "(sa(iiay)ss)");

    // A panel that looks the name up in the desktop's theme first (LXQt) finds nothing there, not even
    // by cutting the name at its dashes as Qt does: not the program's own icon, installed there.
    QTemporaryDir installed;
    QDir(installed.path()).mkpath(QStringLiteral("hicolor/48x48/apps"));
    QFile index(installed.filePath(QStringLiteral("hicolor/index.theme")));
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=hicolor\nDirectories=48x48/apps\n[48x48/apps]\nSize=48\n");
    // Closing writes the index out to disk, where the icon lookups below have to find it.
    index.close();
    QVERIFY(trayIconImage(eightTwelfths, 48)
                .save(installed.filePath(QStringLiteral("hicolor/48x48/apps/dyx-attendance.png"))));
    QIcon::setThemeSearchPaths({installed.path()});
    // Shows that the installed theme works. Without this check the empty results below could come
    // from a broken index instead of from names that do not match.
    QVERIFY(!QIcon::fromTheme(QStringLiteral("dyx-attendance")).isNull());
    // The underscore is what keeps the names apart. Cutting dyx-attendance_at-work-08 at its
    // dashes gives dyx-attendance_at-work, dyx-attendance_at and dyx, and never dyx-attendance,
    // the name of the installed icon.
    for (const TrayIconLook &look : allTrayIconLooks())
        QVERIFY2(QIcon::fromTheme(trayIconName(look)).isNull(), qPrintable(trayIconName(look)));
    // The search paths belong to the whole process, and the temporary folder is deleted when this
    // test returns.
    QIcon::setThemeSearchPaths({});
}

void MenuBarAppTest::iconDocksIntoALateClassicTray()
{
    const QString trayer = QStandardPaths::findExecutable(QStringLiteral("trayer"));
    QVERIFY2(!trayer.isEmpty(), "trayer (a classic system tray) is not installed; see scripts/install-deps");
    // Qt's tray window is not reachable through public API, so it is found among the top-level
    // widgets by its object name. The return type is spelled out because the two return statements
    // would otherwise deduce different types.
    const auto trayWidget = []() -> QWidget * {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("QSystemTrayIconSys") && widget->isVisible())
                return widget;
        }
        return nullptr;
    };
    // Being visible is not proof of docking; the window also has to have been given a new parent
    // on the X server.
    const auto docked = [&] { return trayWidget() && isReparented(trayWidget()->winId()); };
    m_watcher.reset(); // neither a status-item watcher …
    const auto app = startedApp();
    // With no place for an icon the panel opens by itself, so it is already visible when the
    // clicks below start. That is why the first click hides it and the second shows it.
    QTRY_VERIFY(app->panel().isVisible()); // … nor a tray: the panel stands in
    QVERIFY(!docked());

    QProcess tray; // until a tray starts after the program, as when autostart beats the panel
    tray.start(trayer, {"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24"});
    QVERIFY(tray.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(docked(), 10000);
    QSystemTrayIcon *icon = app->findChild<QSystemTrayIcon *>();
    QVERIFY(icon);
    QCOMPARE(icon->toolTip(), app->store().menuTitle());
    QTest::mouseClick(trayWidget(), Qt::MiddleButton); // as a click does, a middle click toggles the panel
    QTRY_VERIFY(!app->panel().isVisible());
    QTest::mouseClick(trayWidget(), Qt::MiddleButton);
    QTRY_VERIFY(app->panel().isVisible());
    // The tray has to be gone before the test returns, so that the next test does not find a place
    // for a classic icon.
    tray.terminate();
    QVERIFY(tray.waitForFinished());
}

void MenuBarAppTest::panelStaysClosedWhileTheStatusAreaRestarts()
{
    const auto app = startedApp();
    QVERIFY(!m_watcher->waitForEvent("registered").isEmpty());
    m_watcher.reset(); // the desktop's panel goes away …
    QTRY_VERIFY(app->findChild<QSystemTrayIcon *>());
    QVERIFY(!app->panel().isVisible());
    // A new watcher process is a new owner on the bus, so the application has to register its item
    // again. Once it has, the classic icon has to go, or the user would see two.
    m_watcher = std::make_unique<StatusWatcherProcess>(); // … and comes back
    QVERIFY(m_watcher->start());
    QVERIFY(!m_watcher->waitForEvent("registered").isEmpty());
    QTRY_VERIFY(!app->findChild<QSystemTrayIcon *>());
    QVERIFY(!app->panel().isVisible());
}

void MenuBarAppTest::activateTogglesThePanel_data()
{
    QTest::addColumn<QString>("method");
    QTest::newRow("click") << "Activate";
    QTest::newRow("middle click") << "SecondaryActivate";
    QTest::newRow("middle click on an indicator applet") << "XAyatanaSecondaryActivate";
}

void MenuBarAppTest::activateTogglesThePanel()
{
    // The three rows are different D-Bus methods for one effect, because desktops differ in what
    // they call for a click. Each must open the panel and, called again, close it.
    QFETCH(QString, method);
    const auto app = startedApp();
    QVERIFY(!m_watcher->waitForEvent("registered").isEmpty());
    m_watcher->activate(600, 10, method);
    QTRY_VERIFY(app->panel().isVisible());
    QCOMPARE(app->panel().width(), 480);
    auto *dashboard = app->panel().findChild<DayDashboard *>();
    QVERIFY(dashboard && dashboard->isTicking());
    m_watcher->activate(600, 10, method);
    QTRY_VERIFY(!app->panel().isVisible());
    // The dashboard pointer is still used after closing: the panel is hidden and not destroyed, so
    // a timer left running would go on in the background.
    QVERIFY(!dashboard->isTicking()); // a closed panel wakes nobody
}

void MenuBarAppTest::escapeClosesThePanel()
{
    // Signed out, so that the key comes from a field of the sign-in form.
    QCoro::waitFor(m_keychain.deleteItem(Keychain::tokenService, Keychain::tokenAccount));
    const auto app = startedApp();
    app->showPanel();
    QVERIFY(QTest::qWaitForWindowExposed(&app->panel()));
    auto *field = app->panel().findChild<QLineEdit *>();
    QVERIFY(field);
    QTest::keyClick(field, Qt::Key_Escape);
    QVERIFY(!app->panel().isVisible());
}

void MenuBarAppTest::keyboardAlone()
{
    const auto app = startedApp();
    app->showPanel();
    PanelWindow &panel = app->panel();
    QVERIFY(QTest::qWaitForWindowActive(&panel));
    auto *refresh = panel.findChild<QToolButton *>("refreshButton");
    refresh->setFocus();
    // Return presses the focused button; the refresh button turning off while it runs keeps the focus in
    // the panel, away from the next button, and gets it back.
    m_standin.takeRequests();
    m_standin.setScript({{200, testData("attendance-at-work.json"), 500}});
    QTest::keyClick(refresh, Qt::Key_Return);
    QTRY_VERIFY(app->store().isBusy());
    QVERIFY(!refresh->isEnabled());
    QCOMPARE(panel.focusWidget(), panel.findChild<AttendanceMenuView *>());
    QTRY_VERIFY(!app->store().isBusy());
    QTRY_COMPARE(panel.focusWidget(), refresh);
    QCOMPARE(m_standin.takeRequests().size(), 1);

    auto *more = panel.findChild<QToolButton *>("moreActions");
    more->setFocus();
    QTest::keyClick(more, Qt::Key_Enter);
    QMenu *menu = panel.findChild<QMenu *>("moreMenu");
    QTRY_VERIFY(menu && menu->isVisible());
    QCOMPARE(menu->accessibleName(), "更多操作");
    menu->close();
}

void MenuBarAppTest::enterSignsInFromEitherField_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("passwordTyped");
    QTest::newRow("account, password typed") << "accountField" << int(Qt::Key_Return) << true;
    QTest::newRow("account, no password yet") << "accountField" << int(Qt::Key_Return) << false;
    QTest::newRow("password, keypad Enter") << "passwordField" << int(Qt::Key_Enter) << true;
    QTest::newRow("sign-in button, Return") << "loginButton" << int(Qt::Key_Return) << true;
    QTest::newRow("sign-in button, keypad Enter") << "loginButton" << int(Qt::Key_Enter) << true;
}

// Return and Enter sign in from either field and from the focused sign-in button, whose turning off gives
// the focus to the password, never to the next button; from the account with no password yet they go on
// to the password. Signed in, the focus is on the day's main figure.
void MenuBarAppTest::enterSignsInFromEitherField()
{
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(bool, passwordTyped);
    AttendanceStore store(m_environment.shared(), false);
    store.setClock([this] { return m_now; });
    store.setUsername({}); // as a first sign-in, whatever an earlier one left
    PanelWindow panel(store);
    panel.popUpAwayFromItem();
    QVERIFY(QTest::qWaitForWindowActive(&panel));
    auto *password = panel.findChild<QLineEdit *>("passwordField");
    QTest::keyClicks(panel.focusWidget(), "zhang"); // opened on the account
    if (passwordTyped) {
        QTest::keyClicks(password, "pw");
        // The form follows the store once it announces the fields.
        QTRY_VERIFY(panel.findChild<QPushButton *>("loginButton")->isEnabled());
    }
    m_standin.takeRequests();
    m_standin.setScript({{200, testData("login-success.json"), 300}, {200, testData("attendance-at-work.json"), 300}});
    QWidget *start = panel.findChild<QWidget *>(from);
    start->setFocus();
    QTest::keyClick(start, Qt::Key(key));
    if (!passwordTyped) {
        QCOMPARE(panel.focusWidget(), password);
        QTest::qWait(300);
        QVERIFY(!store.isBusy());
        QVERIFY(m_standin.takeRequests().isEmpty());
        return;
    }
    // The panel follows the store at its next announcement, a turn of the event loop later.
    QTRY_VERIFY(store.isBusy());
    QTRY_COMPARE(panel.focusWidget(), start == panel.findChild<QWidget *>("loginButton") ? password : start);
    QTRY_VERIFY(store.token());
    QTRY_COMPARE(panel.focusWidget() ? panel.focusWidget()->objectName() : QString(), "workedMetric");
    QTRY_VERIFY(store.day());
}

void MenuBarAppTest::tabFollowsTheScreenInARing_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("opensOn");
    QTest::addColumn<QStringList>("stops"); // from the panel itself on, once round
    QTest::newRow("signed out") << false << "passwordField"
                                << QStringList{"feishuButton",  "accountField", "passwordField", "loginButton",
                                               "websiteButton", "moreActions",  "feishuButton"};
    // The main figure, where the panel opens and signing in ends, and each departure are stops too, for
    // the keys to come back to what a screen reader reads there.
    QTest::newRow("signed in") << true << "workedMetric"
                               << QStringList{"workedMetric",  "departure",     "departure",   "departure",
                                              "refreshButton", "websiteButton", "moreActions", "workedMetric"};
}

// Tab goes through the panel as it reads, top to bottom and left to right in a row, skipping what is
// turned off; each control it stops on has the focus ring drawn around it, over everything else.
void MenuBarAppTest::tabFollowsTheScreenInARing()
{
    QFETCH(bool, signedIn);
    QFETCH(QString, opensOn);
    QFETCH(QStringList, stops);
    AttendanceStore store(m_environment.shared(), false,
                          signedIn ? std::optional(QStringLiteral("tok")) : std::nullopt);
    store.setClock([this] { return m_now; });
    if (!signedIn) {
        // Opened on the password, the account being known, with the sign-in button on.
        store.setUsername(QStringLiteral("zhang"));
        store.setPassword(QStringLiteral("pw"));
    }
    PanelWindow panel(store);
    panel.popUpAwayFromItem();
    QVERIFY(QTest::qWaitForWindowActive(&panel));
    auto *view = panel.findChild<AttendanceMenuView *>();
    auto *ring = panel.findChild<FocusRing *>();
    QCOMPARE(panel.focusWidget()->objectName(), opensOn);
    // As while a refresh turns its button off.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Tab);
    QStringList visited;
    QList<QPoint> places;
    for (qsizetype stop = 0; stop < stops.size(); ++stop) {
        QWidget *focus = panel.focusWidget();
        QVERIFY(focus);
        visited << focus->objectName();
        const QRect area(focus->mapTo(view, QPoint(0, 0)), focus->size());
        places << area.topLeft();
        QCOMPARE(ring->surrounded(), focus);
        QVERIFY(ring->isVisible());
        QVERIFY(ring->geometry().contains(area));
        const QImage picture = view->grab().toImage();
        const QColor edge = picture.pixelColor(ring->geometry().left(), ring->geometry().center().y());
        QVERIFY2(qAbs(edge.red() - ring->color().red()) + qAbs(edge.green() - ring->color().green()) +
                         qAbs(edge.blue() - ring->color().blue()) <
                     24,
                 qPrintable(focus->objectName() + ": " + edge.name()));
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    QCOMPARE(visited, stops);
    // Read from the topmost stop on, once round, each stop lies below the one before, or beside it to the
    // right.
    places.removeLast();
    const auto before = [](QPoint a, QPoint b) { return a.y() < b.y() || (a.y() == b.y() && a.x() < b.x()); };
    std::rotate(places.begin(), std::min_element(places.begin(), places.end(), before), places.end());
    for (qsizetype i = 1; i < places.size(); ++i)
        QVERIFY2(before(places[i - 1], places[i]), qPrintable(QString::number(i)));
    QCOMPARE(visited, stops);
}

void MenuBarAppTest::panelSpeaksAsADialogOfTheDay()
{
    QAccessible::installFactory(&PanelWindow::accessibleAsDialog);
    const auto app = startedApp();
    app->showPanel();
    QAccessibleInterface *panel = QAccessible::queryAccessibleInterface(&app->panel());
    QVERIFY(panel);
    QCOMPARE(panel->role(), QAccessible::Dialog);
    QCOMPARE(panel->text(QAccessible::Name), "蓝杉杉考勤 已打卡 5时30分");
    app->store().logout();
    QTRY_COMPARE(panel->text(QAccessible::Name), "蓝杉杉考勤 考勤 登录");
    QAccessible::removeFactory(&PanelWindow::accessibleAsDialog);
}

void MenuBarAppTest::panelStaysOutOfTaskbars()
{
    const auto app = startedApp();
    QVERIFY(!m_watcher->waitForEvent("registered").isEmpty());
    for (int opening = 0; opening < 2; ++opening) { // a window manager drops the state as the window unmaps
        m_watcher->activate(600, 10);
        QTRY_VERIFY(app->panel().isVisible());
        const quint32 window = quint32(app->panel().winId());
        const QStringList states = windowStates(window);
        QVERIFY2(states.contains("_NET_WM_STATE_SKIP_TASKBAR") && states.contains("_NET_WM_STATE_SKIP_PAGER") &&
                     states.contains("_NET_WM_STATE_ABOVE"),
                 qPrintable(states.join(' ')));
        QTRY_VERIFY(hasWindowIcon(window)); // the item's picture
        m_watcher->activate(600, 10);
        QTRY_VERIFY(!app->panel().isVisible());
    }
}

// The expected place is worked out from the pointer alone. In the last row the reported point (0,
// 25) is far from the pointer at (1900, 10), so a panel placed by the reported point fails.
void MenuBarAppTest::panelStaysByItsItemAsItGrows_data()
{
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QPoint>("reported"); // by the status area, with its Activate

    QTest::newRow("item top right") << QPoint(1900, 10) << QPoint(1900, 10);
    QTest::newRow("item bottom right") << QPoint(1900, 1070) << QPoint(1900, 1070);
    QTest::newRow("point relative to the applet") << QPoint(1900, 10) << QPoint(0, 25);
}

void MenuBarAppTest::panelStaysByItsItemAsItGrows()
{
    QFETCH(QPoint, pointer);
    QFETCH(QPoint, reported);
    QCoro::waitFor(m_keychain.deleteItem(Keychain::tokenService, Keychain::tokenAccount));
    AttendanceMenuBarApp app(m_keychain);
    app.store().setClock([this] { return m_now; });
    QVERIFY(!m_watcher->waitForEvent("registered").isEmpty());
    QCursor::setPos(pointer);
    m_watcher->activate(reported.x(), reported.y());
    PanelWindow &panel = app.panel();
    QTRY_VERIFY(panel.isVisible());

    // As the X server has it: whole on the screen, 6 pixels from the item's edge, across the pointer.
    const QRect screen = panel.screen()->availableGeometry();
    QRect at;
    const auto placed = [&] {
        at = windowGeometry(quint32(panel.winId()));
        const int nearEdge = pointer.y() < screen.center().y() ? at.top() : at.bottom() + 1;
        return at.size() == panel.size() && screen.contains(at) && qAbs(nearEdge - pointer.y()) == 6 &&
               at.left() <= pointer.x() && pointer.x() <= at.right();
    };
    const auto where = [&] {
        QString text;
        QDebug(&text) << at;
        return text;
    };
    QVERIFY2(QTest::qWaitFor(placed), qPrintable(where()));
    QCOMPARE(panel.width(), 380);
    const int signedOutHeight = panel.height();

    QVERIFY(signInThroughTheForm(panel, app.store(), m_standin));
    QTRY_COMPARE(panel.width(), 480);
    QVERIFY(panel.height() > signedOutHeight);
    QVERIFY2(QTest::qWaitFor(placed), qPrintable(where()));
    QVERIFY(panel.isVisible());
    // The focus the sign-in form had goes to the day's main figure: no footer button takes it on the way.
    QCOMPARE(panel.focusWidget()->objectName(), "workedMetric");
}

void MenuBarAppTest::panelFindsItsItemOnAWaylandDesktop_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<bool>("clickedItem");    // a double click on the item first, with its point
    QTest::addColumn<bool>("openedFromMenu"); // then the menu's first entry
    QTest::addColumn<QString>("placed");

    QTest::newRow("GNOME, double click") << "GNOME" << true << false << "under the item";
    QTest::newRow("GNOME, menu after a double click") << "GNOME" << true << true << "under the item";
    QTest::newRow("GNOME, menu first") << "GNOME" << false << true << "top right";
    QTest::newRow("KDE, menu first") << "KDE" << false << true << "bottom right";
}

void MenuBarAppTest::panelFindsItsItemOnAWaylandDesktop()
{
    QFETCH(QString, desktop);
    QFETCH(bool, clickedItem);
    QFETCH(bool, openedFromMenu);
    QFETCH(QString, placed);
    // Through XWayland, whose pointer stays where it last was over one of its windows while the real one
    // is on the desktop's top bar.
    qputenv("WAYLAND_DISPLAY", "wayland-stand-in");
    qputenv("XDG_CURRENT_DESKTOP", desktop.toUtf8());
    const auto restore = qScopeGuard([] {
        qunsetenv("WAYLAND_DISPLAY");
        qunsetenv("XDG_CURRENT_DESKTOP");
    });
    QCursor::setPos(640, 400);
    const QPoint item(1090, 16);
    const auto app = startedApp();
    QVERIFY(!m_watcher->waitForEvent("registered").isEmpty());
    PanelWindow &panel = app->panel();
    if (clickedItem) {
        m_watcher->activate(item.x(), item.y());
        QTRY_VERIFY(panel.isVisible());
    }
    if (openedFromMenu) {
        panel.hide();
        m_watcher->click(m_watcher->menu().at(0)["id"].toInt());
        QTRY_VERIFY(panel.isVisible());
    }

    const QRect screen = panel.screen()->availableGeometry();
    QRect at;
    const auto wherePlaced = [&] {
        at = windowGeometry(quint32(panel.winId()));
        if (at.size() != panel.size() || !screen.contains(at))
            return false;
        if (placed == "under the item")
            return at.top() == item.y() + 6 && at.left() <= item.x() && item.x() <= at.right();
        if (placed == "top right")
            return at.top() == screen.top() + 6 && at.right() == screen.right() - 6;
        return at.bottom() == screen.bottom() - 6 && at.right() == screen.right() - 6;
    };
    QVERIFY2(QTest::qWaitFor(wherePlaced),
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height())));
}

void MenuBarAppTest::panelScrollsOnAShortScreen()
{
    QCoro::waitFor(m_keychain.deleteItem(Keychain::tokenService, Keychain::tokenAccount));
    AttendanceMenuBarApp app(m_keychain);
    app.store().setClock([this] { return m_now; });
    QVERIFY(!m_watcher->waitForEvent("registered").isEmpty());
    QCursor::setPos(1900, 10);
    m_watcher->activate(1900, 10);
    PanelWindow &panel = app.panel();
    QTRY_VERIFY(panel.isVisible());
    // A work area with room for the signed-out panel only, as on a small laptop at a large scale.
    const QRect workArea(0, 0, 1920, panel.height() + 40);
    setWorkArea(workArea);
    const auto restore = qScopeGuard([] {
        const QScreen *screen = QGuiApplication::primaryScreen();
        setWorkArea(screen->geometry());
        QTRY_COMPARE(screen->availableGeometry(), screen->geometry());
    });
    QTRY_COMPARE(QGuiApplication::primaryScreen()->availableGeometry(), workArea);

    QVERIFY(signInThroughTheForm(panel, app.store(), m_standin));

    // Whole on the screen, as the X server has it; the content keeps its width and scrolls to its end.
    QTRY_VERIFY(workArea.contains(windowGeometry(quint32(panel.winId()))) &&
                windowGeometry(quint32(panel.winId())).size() == panel.size());
    auto *scrollArea = panel.findChild<QScrollArea *>();
    QVERIFY(scrollArea && scrollArea->verticalScrollBar()->isVisible());
    QCOMPARE(scrollArea->viewport()->width(), 480);
    QCOMPARE(scrollArea->widget()->width(), 480);
    auto *refresh = panel.findChild<QToolButton *>("refreshButton");
    QVERIFY(refresh->visibleRegion().isEmpty());
    scrollArea->ensureWidgetVisible(refresh);
    QVERIFY(!refresh->visibleRegion().isEmpty());
    // Moved into the scroll area with the focus, which signing in gave to the day's main figure.
    QVERIFY(scrollArea->widget()->isAncestorOf(panel.focusWidget()));
    QCOMPARE(panel.focusWidget()->objectName(), "workedMetric");
}

void MenuBarAppTest::menuOpensThePanelAndOffersTheUserActions()
{
    const auto app = startedApp();
    QVERIFY(!m_watcher->waitForEvent("registered").isEmpty());
    QStringList labels;
    // This first snapshot supplies the ids for the clicks and updates below. Positions count
    // separators too: 2 is refresh, 5 the reminder switch, 7 autostart and 9 sign out. The ids
    // stay usable after signing out has changed the layout.
    QJsonArray entries = m_watcher->menu();
    for (const QJsonValue &entry : entries)
        labels << (entry["separator"].toBool() ? QStringLiteral("-") : entry["label"].toString());
    QCOMPARE(labels, (QStringList{"打开考勤面板", "-", "刷新", "打开蓝杉杉", "-", "下班打卡提醒", "发送测试通知",
                                  "登录时自动启动", "-", "退出登录", "退出应用"}));
    // Reads the menu afresh on each call, so it shows the current state and not that of the
    // snapshot. An entry without a checkmark gives -1, distinct from a switch that is off.
    const auto toggle = [&](int index) {
        const QJsonObject entry = m_watcher->menu().at(index).toObject();
        return entry["toggleType"].toString() == "checkmark" ? entry["toggleState"].toInt() : -1;
    };
    QCOMPARE(toggle(0), -1);
    QCOMPARE(toggle(6), -1);

    QCursor::setPos(1000, 300); // on the entry, in a menu under a top panel
    m_watcher->click(entries.at(0)["id"].toInt());
    QTRY_VERIFY(app->panel().isVisible());
    // Hanging from the top edge, as from the item, not from the entry.
    QTRY_COMPARE(windowGeometry(quint32(app->panel().winId())).top(), 6);

    // Both switches are checkmarks, on and off. Panels that keep the entries they show (GNOME's) hear of
    // each change of an entry in place, so every change is checked as such a panel sees it.
    const auto key = [&](int index) { return QString::number(entries.at(index)["id"].toInt()); };
    QCOMPARE(toggle(5), 1);
    m_watcher->click(entries.at(5)["id"].toInt());
    // The update is compared whole: it may name this one entry and this one property. Resending
    // the entire entry would fail here.
    QCOMPARE(m_watcher->menuUpdate(), (QJsonObject{{key(5), QJsonObject{{"toggle-state", 0}}}}));
    QTRY_VERIFY(!app->store().remindersEnabled());
    QCOMPARE(toggle(5), 0);

    // The autostart switch writes the user's entry and shows it on; off removes it.
    const QString autostartEntry = m_environment.configHome() + "/autostart/dyx-attendance.desktop";
    QCOMPARE(toggle(7), 0);
    m_watcher->click(entries.at(7)["id"].toInt());
    QCOMPARE(m_watcher->menuUpdate(), (QJsonObject{{key(7), QJsonObject{{"toggle-state", 1}}}}));
    QTRY_VERIFY(QFile::exists(autostartEntry));
    QTRY_COMPARE(toggle(7), 1);
    m_watcher->click(entries.at(7)["id"].toInt());
    QTRY_VERIFY(!QFile::exists(autostartEntry));
    QTRY_COMPARE(toggle(7), 0);
    // The label must read the same after switching on and off, because the state is carried by the
    // checkmark and not by the wording.
    QCOMPARE(m_watcher->menu().at(7)["label"].toString(), "登录时自动启动");

    m_watcher->click(entries.at(9)["id"].toInt()); // sign out: 刷新 turns off, 退出登录 goes
    // Two kinds of change come from one click: refresh stays in the menu and is updated in place,
    // while the sign-out entry disappears and so needs a new layout.
    QCOMPARE(m_watcher->menuUpdate(), (QJsonObject{{key(2), QJsonObject{{"enabled", false}}}}));
    QVERIFY(!m_watcher->waitForEvent("menuLayout").isEmpty());
    QTRY_VERIFY(!app->store().token());
    labels.clear();
    for (const QJsonValue &entry : m_watcher->menu())
        labels << entry["label"].toString();
    QVERIFY(!labels.contains("退出登录"));
    QVERIFY(labels.contains("退出应用"));

    m_standin.setScript({{200, testData("login-success.json")}, {200, testData("attendance-at-work.json")}});
    app->store().setUsername(QStringLiteral("zhang"));
    app->store().setPassword(QStringLiteral("pw"));
    QVERIFY(QMetaObject::invokeMethod(&app->store(), [&] { [[maybe_unused]] auto task = app->store().login(); }));
    // Signing in passes through busy states; 刷新 ends up on.
    QVERIFY(QTest::qWaitFor([&] { return m_watcher->menuUpdate().value(key(2))["enabled"].toBool(); }, 20000));
}

void MenuBarAppTest::panelFollowsADarkTheme()
{
    const auto app = startedApp();
    app->showPanel();
    const auto textColor = [&](const char *name) {
        return app->panel().findChild<QLabel *>(name)->palette().color(QPalette::WindowText);
    };
    // A red and a dimmed text that read on the panel: darker than the background in light, lighter in dark.
    const auto readsAs = [&](const char *name, bool dark) {
        const QColor text = textColor(name);
        const QColor window = app->panel().palette().color(QPalette::Window);
        return (text.lightnessF() > window.lightnessF()) == dark && text.alpha() == 255;
    };
    QVERIFY(textColor("errorLine").hslHue() < 10 && readsAs("errorLine", false));
    QVERIFY(readsAs("syncStatus", false));
    const QPalette light = QApplication::palette();
    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, QColor(235, 235, 235));
    PanelWindow &panel = app->panel();
    QVERIFY(QTest::qWaitForWindowActive(&panel));
    const auto websiteButton = [&]() -> QWidget * { // of the panel as it is now, not one on its way out
        for (QToolButton *button : panel.findChildren<QToolButton *>("websiteButton")) {
            if (button->isVisible())
                return button;
        }
        return nullptr;
    };
    websiteButton()->setFocus();
    QApplication::setPalette(dark);
    QTRY_VERIFY(readsAs("errorLine", true) && textColor("errorLine").hslHue() < 10);
    QVERIFY(readsAs("syncStatus", true));
    QVERIFY(textColor("syncStatus").lightness() < 235); // the text colour, dimmed
    // The new look keeps the panel as the user had it: open, active, the focus where it was, and its ways
    // of closing.
    QVERIFY(panel.isVisible());
    QTRY_VERIFY(panel.isActiveWindow());
    QCOMPARE(panel.focusWidget(), websiteButton());
    QApplication::setPalette(light);
    QTRY_VERIFY(panel.isActiveWindow());
    QCOMPARE(panel.focusWidget(), websiteButton());
    QTest::keyClick(panel.focusWidget(), Qt::Key_Escape);
    QVERIFY(!panel.isVisible());
}

void MenuBarAppTest::serviceWordsStayText()
{
    const auto app = startedApp();
    const QString words = QStringLiteral("<b>x</b> & y");
    // A refusal that arrives with HTTP status 200: the failure is in the body, and its words are
    // passed on to the user unchanged.
    m_standin.setScript({{200, QJsonDocument(QJsonObject{{"isSucc", false}, {"err", QJsonObject{{"message", words}}}})
                                   .toJson(QJsonDocument::Compact)}});
    QVERIFY(QTest::qWaitFor([&] { return !app->store().isBusy(); }));
    QVERIFY(QMetaObject::invokeMethod(&app->store(), [&] { [[maybe_unused]] auto task = app->store().refresh(); }));
    QTRY_COMPARE(app->store().message(), words);

    app->showPanel();
    // The default text format guesses from the content and would show these words as a bold x.
    // Plain text has to be set on the label itself.
    for (const char *name : {"errorLine", "reminderLine", "cardDate"})
        QCOMPARE(app->panel().findChild<QLabel *>(name)->textFormat(), Qt::PlainText);
    QCOMPARE(app->panel().findChild<QLabel *>("errorLine")->text(), words);

    const QJsonObject status = StatusLine::describe(app->store(), m_now);
    // The tooltip is read as markup by its consumer, so the words are escaped there, while the
    // message field below keeps them raw. Escaping both, or neither, fails one of the two checks.
    QVERIFY2(status["tooltip"].toString().endsWith("\n&lt;b&gt;x&lt;/b&gt; &amp; y"),
             qPrintable(status["tooltip"].toString()));
    QCOMPARE(status["message"].toString(), words); // the data, as said
}

void MenuBarAppTest::secondStartOpensThePanelOfTheFirst()
{
    m_standin.setScript({{200, todaysRecord(QDateTime::currentDateTimeUtc())}});
    const auto first = startTrayProgram();
    QVERIFY(first);
    QVERIFY(!m_watcher->waitForEvent("registered").isEmpty());

    QProcess second;
    second.start(QStringLiteral(DYX_ATTENDANCE_PATH), {});
    QVERIFY(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 10000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    const QString said = QString::fromLocal8Bit(second.readAllStandardError());
    QVERIFY2(said.contains(QStringLiteral("已在运行（进程 %1）").arg(first->processId())), qPrintable(said));
    // Its panel is up (and is asked to close: asked once only, as closing may take the window away).
    QVERIFY(QTest::qWaitFor([&] { return closeWindowsOf(first->processId()) > 0; }, 10000));
    QVERIFY(m_watcher->waitForEvent("registered").isEmpty()); // no second item
    QVERIFY(endTrayProgram(*first));
}

std::unique_ptr<QProcess> MenuBarAppTest::startTrayProgram(bool signedIn)
{
    auto tray = std::make_unique<QProcess>();
    tray->setProcessChannelMode(QProcess::ForwardedOutputChannel);
    tray->start(QStringLiteral(DYX_ATTENDANCE_PATH), {});
    // A loaded machine can take seconds to start, read the keyring and fetch.
    if (!QTest::qWaitFor(
            [signedIn] {
                const QString state = publishedStatus().value("class").toString();
                return signedIn ? !state.isEmpty() && state != "signed-out" && state != "syncing"
                                : state == "signed-out";
            },
            30000))
        return nullptr;
    return tray;
}

bool MenuBarAppTest::endTrayProgram(QProcess &tray)
{
    tray.terminate(); // SIGTERM
    return QTest::qWaitFor([&] { return tray.state() == QProcess::NotRunning; }, 20000) &&
           tray.exitStatus() == QProcess::NormalExit && tray.exitCode() == 0;
}

// A service answer dated today. The executable runs by the real clock, to which the day in the
// sample file would count as having no record.
QByteArray MenuBarAppTest::todaysRecord(const QDateTime &now)
{
    const QString date = dayFormatter().string(now);
    const QJsonObject day{{"date", date}, {"first", date + "T00:30:00+08:00"}, {"totalMinutes", 0}};
    const QJsonObject employee{{"userId", "u1"}, {"name", "王五"}, {"days", QJsonArray{day}}};
    return QJsonDocument(
               QJsonObject{{"isSucc", true},
                           {"res", QJsonObject{{"board", QJsonObject{{"employeeList", QJsonArray{employee}}}}}}})
        .toJson(QJsonDocument::Compact);
}

// Waits with the event loop running, because the status line may ask a program published by this
// very process. A timeout, a crash or a non-zero exit gives "(failed)", which is no JSON and
// matches no expected title, so the caller's comparison fails.
QString MenuBarAppTest::runStatusLine(const QStringList &arguments)
{
    QProcess status;
    status.start(QStringLiteral(DYX_ATTENDANCE_PATH), arguments);
    if (!QTest::qWaitFor([&] { return status.state() == QProcess::NotRunning; }, 70000) ||
        status.exitStatus() != QProcess::NormalExit || status.exitCode() != 0)
        return QStringLiteral("(failed)");
    return QString::fromUtf8(status.readAllStandardOutput());
}

void MenuBarAppTest::statusLine_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<int>("answer"); // HTTP status of the service, 0 for the sample's record of today
    QTest::addColumn<QString>("expectedClass");

    QTest::newRow("signed out") << false << 0 << "signed-out";
    QTest::newRow("record of today") << true << 0 << "at-work";
    QTest::newRow("no record") << true << 200 << "no-data";
    QTest::newRow("service failing") << true << 503 << "no-data";
}

void MenuBarAppTest::statusLine()
{
    QFETCH(bool, signedIn);
    QFETCH(int, answer);
    QFETCH(QString, expectedClass);
    if (!signedIn)
        QCoro::waitFor(m_keychain.deleteItem(Keychain::tokenService, Keychain::tokenAccount));
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const QByteArray record = todaysRecord(before);
    const QByteArray noRecord = testData("attendance-at-work.json"); // another day
    m_standin.setScript({{answer ? answer : 200, answer == 200 ? noRecord : answer ? QByteArray() : record}});

    const QString line = runStatusLine({"--status"}).trimmed();
    m_standin.setScript({{answer ? answer : 200, answer == 200 ? noRecord : answer ? QByteArray() : record}});
    const QJsonObject json = QJsonDocument::fromJson(runStatusLine({"--status", "--json"}).toUtf8()).object();
    const QDateTime after = QDateTime::currentDateTimeUtc();

    QCOMPARE(json["class"].toString(), expectedClass);
    QCOMPARE(json["text"].toString(), line);
    if (expectedClass == "at-work") {
        // The title of the record at some instant of the run.
        const QString date = dayFormatter().string(before);
        const AttendanceDay day{date, date + "T00:30:00+08:00"};
        const QStringList titles{menuTitleFor(true, day, false, before), menuTitleFor(true, day, false, after)};
        QVERIFY2(titles.contains(line), qPrintable(line));
        QCOMPARE(json["departures"].toObject().keys(), (QStringList{"5h", "7.5h", "9h"}));
        QCOMPARE(json["worked"].toString().isEmpty(), false);
    }
    if (answer == 503)
        QVERIFY(!json["message"].toString().isEmpty());
    if (!signedIn)
        QCOMPARE(m_standin.takeRequests().size(), 0);
}

void MenuBarAppTest::statusLineBesideTheRunningApp()
{
    const auto app = startedApp();
    QVERIFY(!m_watcher->waitForEvent("registered").isEmpty());
    m_standin.setScript({{200, testData("attendance-at-work.json")}});
    QVERIFY(runStatusLine({"--status"}).startsWith("考勤"));
    QCOMPARE(app->store().token(), QStringLiteral("tok"));
    QCOMPARE(awaitTask(m_keychain.read(Keychain::tokenService, Keychain::tokenAccount)).token(), QStringLiteral("tok"));
    QVERIFY(m_watcher->waitForEvent("registered").isEmpty()); // the status line shows no item
}

void MenuBarAppTest::statusLineAsksTheRunningProgram()
{
    m_standin.setScript({{200, todaysRecord(QDateTime::currentDateTimeUtc())}});
    const auto tray = startTrayProgram();
    QVERIFY(tray);
    m_standin.takeRequests();

    // The program's line may turn with a minute in between.
    const QJsonObject before = publishedStatus();
    const QJsonObject json = QJsonDocument::fromJson(runStatusLine({"--status", "--json"}).toUtf8()).object();
    const QString line = runStatusLine({"--status"});
    const QJsonObject after = publishedStatus();
    QVERIFY(!before.isEmpty());
    QVERIFY2(json == before || json == after, QJsonDocument(json).toJson().constData());
    QVERIFY2(line == before["text"].toString() + '\n' || line == after["text"].toString() + '\n', qPrintable(line));
    QCOMPARE(m_standin.takeRequests().size(), 0);
    QVERIFY(endTrayProgram(*tray));
}

// Reads the stream forwards and stops at the first match, leaving later lines for the next call.
// Successive calls therefore check an order of states, with other lines allowed between them.
// Nothing found within 10 seconds gives an empty object.
QJsonObject MenuBarAppTest::lineOfClass(QProcess &follower, const QString &expectedClass)
{
    QJsonObject line;
    const bool found = QTest::qWaitFor(
        [&] {
            // canReadLine() is true only for a complete line, so half a JSON object is never
            // parsed.
            while (follower.canReadLine()) {
                line = QJsonDocument::fromJson(follower.readLine()).object();
                if (line["class"].toString() == expectedClass)
                    return true;
            }
            return false;
        },
        10000);
    return found ? line : QJsonObject();
}

void MenuBarAppTest::followTracksTheRunningProgram()
{
    QProcess follower;
    follower.start(QStringLiteral(DYX_ATTENDANCE_PATH), {"--status", "--json", "--follow"});
    const QJsonObject notRunning = lineOfClass(follower, "not-running");
    QVERIFY(!notRunning.isEmpty());
    QCOMPARE(notRunning.keys(), (QStringList{"class", "departures", "message", "next", "text", "tooltip", "worked"}));

    // The program starts after the follower, publishes, ends and starts again.
    m_standin.setScript({{200, todaysRecord(QDateTime::currentDateTimeUtc())}});
    auto tray = startTrayProgram();
    QVERIFY(tray);
    const QJsonObject atWork = lineOfClass(follower, "at-work");
    QVERIFY(!atWork.isEmpty());
    QCOMPARE(atWork["text"], publishedStatus()["text"]);
    QVERIFY(endTrayProgram(*tray));
    QVERIFY(!lineOfClass(follower, "not-running").isEmpty());

    QCoro::waitFor(m_keychain.deleteItem(Keychain::tokenService, Keychain::tokenAccount));
    tray = startTrayProgram(false);
    QVERIFY(tray);
    QCOMPARE(lineOfClass(follower, "signed-out")["text"].toString(), "考勤 登录");
    QVERIFY(endTrayProgram(*tray));
    follower.kill();
    follower.waitForFinished();
}

void MenuBarAppTest::followerEndsWithItsReader()
{
    // head leaves after one line; the follower must notice at once, not at its next line a minute on,
    // and end cleanly rather than by SIGPIPE.
    QProcess pipeline;
    // bash takes the argument after the script as $0, so the path needs no quoting inside the
    // script. Without pipefail the exit code would be head's alone, and a follower killed by
    // SIGPIPE, 128 + 13 = 141, would go unnoticed. The 20 second limit is shorter than the minute
    // to the next line.
    pipeline.start(QStringLiteral("bash"), {"-c", "set -o pipefail; \"$0\" --status --json --follow | head -n 1",
                                            QStringLiteral(DYX_ATTENDANCE_PATH)});
    QVERIFY(QTest::qWaitFor([&] { return pipeline.state() == QProcess::NotRunning; }, 20000));
    QCOMPARE(pipeline.exitCode(), 0);
    QCOMPARE(QJsonDocument::fromJson(pipeline.readAllStandardOutput()).object()["class"].toString(), "not-running");
}

void MenuBarAppTest::statusLineEndsOnABrokenReply()
{
    m_standin.setScript({{200, testData("attendance-beyond-double.json")}});
    const QJsonObject json = QJsonDocument::fromJson(runStatusLine({"--status", "--json"}).toUtf8()).object();
    QCOMPARE(json["message"].toString(), "服务返回的数据无法解析：数值超出范围");
    QCOMPARE(json["class"].toString(), "no-data");
    QCOMPARE(awaitTask(m_keychain.read(Keychain::tokenService, Keychain::tokenAccount)).token(), QStringLiteral("tok"));
}

// Another program of the session that takes the name first, and publishes a line of its own.
class Impostor : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", DYX_APPLICATION_ID)
    Q_PROPERTY(QString Status READ status)

public:
    QString status() const
    {
        return QStringLiteral(R"({"text":"<span color='red'>已打卡 9时0分</span>","tooltip":"<b>伪造</b>",)"
                              R"("class":"at-work","worked":"","next":{},"departures":{},"message":""})");
    }
    int panelsAskedFor = 0;

public slots:
    Q_SCRIPTABLE void ShowPanel() { ++panelsAskedFor; }
};

void MenuBarAppTest::impostorHoldingTheNameIsNotBelieved()
{
    Impostor impostor;
    QDBusConnection bus = QDBusConnection::sessionBus();
    QVERIFY(bus.registerObject(SingleInstance::objectPath(), &impostor,
                               QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportScriptableProperties));
    QVERIFY(bus.registerService(SingleInstance::busName()));

    // The status line fetches for itself, and a follower waits for our program.
    QCoro::waitFor(m_keychain.deleteItem(Keychain::tokenService, Keychain::tokenAccount));
    const QJsonObject json = QJsonDocument::fromJson(runStatusLine({"--status", "--json"}).toUtf8()).object();
    QCOMPARE(json["class"].toString(), "signed-out");
    QCOMPARE(runStatusLine({"--status"}), "考勤 登录\n");
    QProcess follower;
    follower.start(QStringLiteral(DYX_ATTENDANCE_PATH), {"--status", "--json", "--follow"});
    QVERIFY(!lineOfClass(follower, "not-running").isEmpty());

    // Our tray program does not give way to it, says so, and takes the name once it is free.
    QProcess tray;
    tray.start(QStringLiteral(DYX_ATTENDANCE_PATH), {});
    QVERIFY(!m_watcher->waitForEvent("registered").isEmpty());
    QString said;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     said += QString::fromLocal8Bit(tray.readAllStandardError());
                     return said.contains(QStringLiteral("进程 %1").arg(QCoreApplication::applicationPid()));
                 },
                 10000),
             qPrintable(said));
    QCOMPARE(tray.state(), QProcess::Running);
    QCOMPARE(impostor.panelsAskedFor, 0);
    QVERIFY(bus.unregisterService(SingleInstance::busName()));
    bus.unregisterObject(SingleInstance::objectPath());
    QCOMPARE(lineOfClass(follower, "signed-out")["text"].toString(), "考勤 登录");
    QVERIFY(endTrayProgram(tray));
    follower.kill();
    follower.waitForFinished();
}

void MenuBarAppTest::trayProgramEndsCleanlyOnSignals_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("crashedBefore"); // a run killed before this one left its traces
    QTest::newRow("log-out (SIGTERM)") << int(SIGTERM) << false;
    QTest::newRow("Ctrl+C (SIGINT)") << int(SIGINT) << false;
    QTest::newRow("terminal closed (SIGHUP)") << int(SIGHUP) << false;
    QTest::newRow("after a crash") << int(SIGTERM) << true;
}

void MenuBarAppTest::trayProgramEndsCleanlyOnSignals()
{
    QFETCH(int, signal);
    QFETCH(bool, crashedBefore);
    const QByteArray record = todaysRecord(QDateTime::currentDateTimeUtc());
    m_standin.setScript({{200, record}, {200, record}}); // a fetch for each start
    QString staleFolder;
    if (crashedBefore) {
        const auto crashed = startTrayProgram();
        QVERIFY(crashed);
        QVERIFY(!m_watcher->waitForEvent("registered").isEmpty());
        staleFolder = m_watcher->property("IconThemePath").value("value").toString();
        crashed->kill();
        crashed->waitForFinished();
        QVERIFY(QFileInfo(staleFolder).isDir());
    }
    const auto tray = startTrayProgram();
    QVERIFY(tray);
    QVERIFY(!m_watcher->waitForEvent("registered").isEmpty());
    const QString iconFolder = m_watcher->property("IconThemePath").value("value").toString();
    QVERIFY(QFileInfo(iconFolder).isDir());

    QCOMPARE(::kill(pid_t(tray->processId()), signal), 0);
    QVERIFY(QTest::qWaitFor([&] { return tray->state() == QProcess::NotRunning; }, 20000));
    QCOMPARE(tray->exitStatus(), QProcess::NormalExit);
    QCOMPARE(tray->exitCode(), 0);
    QVERIFY(!QFileInfo::exists(iconFolder));
    QVERIFY(publishedStatus().isEmpty()); // the name is free for the next start
    QVERIFY(staleFolder.isEmpty() || !QFileInfo::exists(staleFolder));
    // The settings it ran with are there for the next start, whole.
    QFile settings(m_environment.settingsPath());
    QVERIFY(settings.open(QIODevice::ReadOnly));
    QCOMPARE(QJsonDocument::fromJson(settings.readAll()).object().value("dyx.service.host"),
             QJsonValue(m_standin.host()));
}

// The tests show widgets, so the generated main() has to create a QApplication. The moc output is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(MenuBarAppTest)
#include "tst_menubarapp.moc"
