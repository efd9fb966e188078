// dyx-demo: the tray program against the stand-in service and its sample employee, with the panel open.
// It starts the stand-in itself and points the program's settings at it, and shows notifications on
// the terminal through a notification server of its own, so run it only inside a throwaway session
// (scripts/demo does). With --screenshots DIR it walks through signed out, signed in at work (where a
// reminder is due, and the test notification is sent) and punched out, saves a PNG of the panel in each
// state and ends; otherwise it keeps running for a person to try (any account, password "demo").
// Every new title is printed.

#include "NotificationDisplay.h"
#include "StandinSession.h"

#include "app/AttendanceMenuBarApp.h"
#include "app/PanelWindow.h"
#include "views/UserActions.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoroTimer>
#include <QDir>

#include <cstdio>

namespace {

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QCoro::Task<> pause(int ms)
{
    QTimer timer;
    timer.start(ms);
    co_await timer;
}

// With `atWorkOnly`, only the panel at work is saved, under that name.
QCoro::Task<> walkThrough(AttendanceMenuBarApp &app, StandinSession &standin, QString folder, QString atWorkOnly)
{
    AttendanceStore &store = app.store();
    const auto shoot = [&](const QString &name) {
        const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
        app.panel().grab().save(path);
        say(QStringLiteral("截图: ") + path);
    };
    app.showPanel();
    co_await pause(800);
    if (atWorkOnly.isEmpty())
        shoot(QStringLiteral("1-signed-out"));

    store.setUsername(QStringLiteral("linxiaoyu"));
    store.setPassword(QStringLiteral("demo"));
    co_await store.login();
    // Without the day's record every later picture would show the sign-in form, so the demo fails instead.
    if (!store.day()) {
        std::fprintf(stderr, "dyx-demo: the sample employee's day did not come: %s\n", qPrintable(store.message()));
        QCoreApplication::exit(1);
        co_return;
    }
    co_await pause(800);
    triggerUserAction(UserAction::TestPunchNotification, store);
    co_await pause(500);
    if (!atWorkOnly.isEmpty()) {
        shoot(atWorkOnly);
        QCoreApplication::quit();
        co_return;
    }
    shoot(QStringLiteral("2-signed-in-at-work"));

    standin.setSampleDay(QStringLiteral("punched-out"));
    co_await pause(300);
    co_await store.refresh();
    co_await pause(800);
    shoot(QStringLiteral("3-punched-out"));
    QCoreApplication::quit();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    AttendanceMenuBarApp::prepareApplication();
    QCommandLineParser parser;
    const QCommandLineOption certsOption("certs", "Folder with the stand-in's ca.pem, server.pem and server.key.",
                                         "dir");
    const QCommandLineOption shotsOption("screenshots", "Save the panel in each state here, then end.", "dir");
    const QCommandLineOption atWorkOption("at-work-only",
                                          "With --screenshots: save only the panel at work, as NAME.png.", "name");
    parser.addOptions({certsOption, shotsOption, atWorkOption});
    parser.addHelpOption();
    parser.process(application);

    StandinSession standin;
    if (!standin.start(parser.value(certsOption))) {
        std::fputs("dyx-demo: the stand-in service did not start\n", stderr);
        return 2;
    }
    say(QStringLiteral("替身考勤服务: https://%1/ （任意账号，密码 demo）").arg(standin.host()));
    NotificationDisplay notifications;
    if (!notifications.start()) {
        std::fputs("dyx-demo: the notification display did not start\n", stderr);
        return 2;
    }

    AttendanceMenuBarApp app;
    QString lastTitle;
    const auto printTitle = [&] {
        if (app.store().menuTitle() != lastTitle)
            say(QStringLiteral("标题: ") + (lastTitle = app.store().menuTitle()));
    };
    printTitle();
    QObject::connect(&app.store(), &AttendanceStore::changed, &app, printTitle);
    if (parser.isSet(shotsOption)) {
        const QString folder = QDir(parser.value(shotsOption)).absolutePath();
        QDir().mkpath(folder);
        const QString atWorkOnly = parser.value(atWorkOption);
        QTimer::singleShot(0, &app,
                           [&app, &standin, folder, atWorkOnly] { walkThrough(app, standin, folder, atWorkOnly); });
    } else {
        app.showPanel();
    }
    return application.exec();
}
