// bench_panel: what the panel costs in the real program, against the stand-in. Run it inside a throwaway
// session (scripts/bench does): it writes settings.
//   --certs DIR --card-updates N    signs in, shows the dashboard and brings its card up to date and
//                                   paints it N times, a second apart; under `valgrind --tool=callgrind
//                                   --collect-atstart=no` only those updates are counted.
//   --certs DIR --web-sign-in       the tray program signs in on the stand-in website; prints its
//                                   resident memory before, during (with the helper) and after.

#include "StandinSession.h"

#include "app/AttendanceMenuBarApp.h"
#include "views/DayDashboard.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QTest>

#include <valgrind/callgrind.h>

#include <cstdio>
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
    AttendanceStore store(false);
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

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    AttendanceMenuBarApp::prepareApplication();
    QCommandLineParser parser;
    const QCommandLineOption certsOption("certs", "Folder with the stand-in's certificates.", "dir");
    const QCommandLineOption cardOption("card-updates", "Update the dashboard's card this many times.", "count");
    const QCommandLineOption webOption("web-sign-in", "Measure memory around a web sign-in.");
    parser.addOptions({certsOption, cardOption, webOption});
    parser.process(application);

    StandinSession standin;
    if (!standin.start(parser.value(certsOption))) {
        std::fputs("bench_panel: the stand-in service did not start\n", stderr);
        return 2;
    }
    return parser.isSet(webOption) ? webSignIn() : cardUpdates(parser.value(cardOption).toInt());
}
