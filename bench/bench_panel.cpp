// bench_panel: what the panel costs in the real program, against the stand-in. Run it inside a throwaway
// session (scripts/bench does): it writes settings.
//   --certs DIR --card-updates N    signs in, shows the dashboard and brings its card up to date and
//                                   paints it N times, a second apart; under `valgrind --tool=callgrind
//                                   --collect-atstart=no` only those updates are counted.
//   --certs DIR --web-sign-in       the tray program signs in on the stand-in website; prints its
//                                   resident memory before, during (with the helper) and after.
//   --certs DIR --soak ROUNDS       weeks of running at speed: the tray program signed in, its clock
//                                   ten minutes on in each round, a refresh, its panel opened and closed
//                                   and a reminder check, posted to our notification server; prints
//                                   the heap in use after a warm-up of ten days and at the end.

#include "StandinSession.h"

#include "app/AttendanceMenuBarApp.h"
#include "app/PanelWindow.h"
#include "views/DayDashboard.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <valgrind/callgrind.h>

#include <cstdio>
#include <malloc.h>
#include <unistd.h>

namespace {

// Resident memory of a process in KiB, 0 when it is gone.
qint64 residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

// Our child process of that name, 0 when there is none.
qint64 childNamed(const QByteArray &name)
{
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (line.mid(line.indexOf('(') + 1, close - line.indexOf('(') - 1) == name && fields.size() > 1 &&
            fields[1].toLongLong() == getpid())
            return entry.toLongLong();
    }
    return 0;
}

double mib(qint64 kib)
{
    return double(kib) / 1024;
}

int cardUpdates(int count)
{
    SharedState shared;
    AttendanceStore store(shared, false);
    store.setUsername(QStringLiteral("bench"));
    store.setPassword(QStringLiteral("demo"));
    [[maybe_unused]] auto login = store.login();
    if (!QTest::qWaitFor([&] { return store.day().has_value(); }, 20000)) {
        std::fputs("bench_panel: no record from the stand-in\n", stderr);
        return 2;
    }
    DayDashboard dashboard(store);
    dashboard.setFixedWidth(452);
    dashboard.show();
    QTest::qWait(500);
    const QDateTime start = store.now();
    CALLGRIND_TOGGLE_COLLECT;
    for (int i = 1; i <= count; ++i) {
        dashboard.updateCard(start.addSecs(i));
        QCoreApplication::processEvents(); // layout and paint, as the event loop does after each tick
    }
    CALLGRIND_TOGGLE_COLLECT;
    std::printf("card updated and painted %d times\n", count);
    return 0;
}

int webSignIn()
{
    AttendanceMenuBarApp app;
    QTest::qWait(3000);
    const qint64 before = residentKiB(getpid());
    app.store().loginWithFeishu();
    qint64 during = 0;
    const bool signedIn = QTest::qWaitFor(
        [&] {
            const qint64 helper = childNamed("dyx-websignin");
            if (helper != 0)
                during = std::max(during, residentKiB(getpid()) + residentKiB(helper));
            return app.store().day().has_value() && childNamed("dyx-websignin") == 0;
        },
        60000);
    if (!signedIn) {
        std::fputs("bench_panel: the web sign-in did not hand a token over\n", stderr);
        return 2;
    }
    QTest::qWait(5000);
    std::printf("tray program before a web sign-in:        %.1f MiB\n", mib(before));
    std::printf("during it, web sign-in helper included:   %.1f MiB\n", mib(during));
    std::printf("tray program after it, helper gone:       %.1f MiB\n", mib(residentKiB(getpid())));
    return 0;
}

// Bytes the heap holds for the program, in every arena.
double heapMiB()
{
    return double(mallinfo2().uordblks) / (1024 * 1024);
}

int soak(int rounds)
{
    // Reminders are posted to our notification server, so that they are delivered and written down.
    QProcess notifications;
    notifications.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    notifications.start(QCoreApplication::applicationDirPath() + QStringLiteral("/dyx-notification-peer"));
    if (!notifications.waitForReadyRead(10000)) {
        std::fputs("bench_panel: the notification server did not start\n", stderr);
        return 2;
    }
    // Its line for each notification is counted and dropped, not gathered.
    qint64 posted = 0;
    notifications.readAll(); // that it is ready
    QObject::connect(&notifications, &QProcess::readyReadStandardOutput,
                     [&] { posted += notifications.readAll().count('\n'); });
    const auto stop = qScopeGuard([&] {
        notifications.closeWriteChannel(); // its word to quit
        notifications.waitForFinished(3000);
    });

    constexpr qint64 dayMs = 24 * 60 * 60 * 1000;
    constexpr qint64 roundMs = 10 * 60 * 1000;
    const QDateTime start = QDateTime::fromString(QStringLiteral("2027-01-04T07:00:00+08:00"), Qt::ISODate);
    qint64 elapsedMs = 0;
    AttendanceMenuBarApp app;
    AttendanceStore &store = app.store();
    store.setClock([&] { return start.addMSecs(elapsedMs); });
    store.setElapsedClocks([&] { return elapsedMs; }, [&] { return elapsedMs; });
    store.setUsername(QStringLiteral("bench"));
    store.setPassword(QStringLiteral("demo"));
    QCoro::waitFor(store.login());
    if (!store.day()) {
        std::fputs("bench_panel: no record from the stand-in\n", stderr);
        return 2;
    }
    const int warmUp = int(10 * dayMs / roundMs);
    double warmedUp = 0;
    for (int round = 1; round <= warmUp + rounds; ++round) {
        elapsedMs += roundMs;
        QCoro::waitFor(store.refresh());
        app.showPanel();
        QCoreApplication::processEvents(); // laid out and painted
        app.panel().hide();
        QCoro::waitFor(store.checkPunchReminder());
        QCoreApplication::processEvents();
        if (round == warmUp)
            warmedUp = heapMiB();
    }
    const double end = heapMiB();
    std::printf("soak: %d rounds (%d days of clock) of a refresh, the panel opened and a reminder check; %lld "
                "reminders posted\n",
                rounds, int(rounds * roundMs / dayMs), posted);
    std::printf("heap in use after the warm-up: %.2f MiB, at the end: %.2f MiB, growth %.2f MiB\n", warmedUp, end,
                end - warmedUp);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    AttendanceMenuBarApp::prepareApplication();
    QCommandLineParser parser;
    const QCommandLineOption certsOption("certs", "Folder with the stand-in's certificates.", "dir");
    const QCommandLineOption cardOption("card-updates", "Update the dashboard's card this many times.", "count");
    const QCommandLineOption webOption("web-sign-in", "Measure memory around a web sign-in.");
    const QCommandLineOption soakOption("soak", "Run this many rounds at speed and measure the heap.", "rounds");
    parser.addOptions({certsOption, cardOption, webOption, soakOption});
    parser.process(application);

    StandinSession standin;
    if (!standin.start(parser.value(certsOption))) {
        std::fputs("bench_panel: the stand-in service did not start\n", stderr);
        return 2;
    }
    if (parser.isSet(soakOption))
        return soak(parser.value(soakOption).toInt());
    return parser.isSet(webOption) ? webSignIn() : cardUpdates(parser.value(cardOption).toInt());
}
