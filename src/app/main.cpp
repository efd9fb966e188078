#include "app/AttendanceMenuBarApp.h"
#include "app/CommandLine.h"
#include "app/RunningStatus.h"
#include "app/SingleInstance.h"
#include "app/StatusFollower.h"
#include "app/StatusLine.h"

#include <QApplication>
#include <QCoroTask>
#include <QTimer>

#include <csignal>
#include <cstdio>

namespace {

void printTo(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// The running tray program answers for the day when there is one; else the day is fetched once here.
QCoro::Task<int> printStatus(bool json)
{
    if (const std::optional<QJsonObject> running = co_await RunningStatus::fetch(QDBusConnection::sessionBus())) {
        const QByteArray line = RunningStatus::line(*running, json);
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        co_return std::fflush(stdout) == 0 ? 0 : 1;
    }
    co_return co_await StatusLine::print(json);
}

int runStatusLine(int argc, char *argv[], const CommandLine &command)
{
    QCoreApplication app(argc, argv);
    if (command.follow) {
        // A reader that goes away is noticed on the write, not by a signal that ends the process.
        std::signal(SIGPIPE, SIG_IGN);
        StatusFollower follower(QDBusConnection::sessionBus(), command.json);
        return app.exec();
    }
    // Started from the running loop, so that its exit() ends the loop even when nothing is awaited.
    QTimer::singleShot(0, &app, [json = command.json] {
        [](bool json) -> QCoro::Task<> { QCoreApplication::exit(co_await printStatus(json)); }(json);
    });
    return app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine command = CommandLine::parse(arguments);
    switch (command.mode) {
    case CommandLine::Mode::Invalid:
        printTo(stderr, command.error + QStringLiteral("\n\n") + CommandLine::usage());
        return CommandLine::usageExitStatus;
    case CommandLine::Mode::Help:
        printTo(stdout, CommandLine::usage());
        return 0;
    case CommandLine::Mode::Version:
        printTo(stdout, CommandLine::version() + QLatin1Char('\n'));
        return 0;
    case CommandLine::Mode::Status:
        return runStatusLine(argc, argv, command);
    case CommandLine::Mode::Tray:
        break;
    }

    QApplication app(argc, argv);
    AttendanceMenuBarApp::prepareApplication();

    SingleInstance instance;
    if (!instance.claim())
        return 0;
    AttendanceMenuBarApp tray;
    instance.publishStatusOf(tray.store());
    QObject::connect(&instance, &SingleInstance::panelRequested, &tray, [&tray] { tray.showPanel(); });
    return app.exec();
}
