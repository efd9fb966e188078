// The command on PATH. A bar asks it for the status line every few seconds: while the tray program runs,
// the line comes from the session bus, with QtCore and QtDBus alone. The tray program itself, and the
// status line without one, take this process's place (main.cpp), with the desktop libraries.

#include "app/CommandLine.h"
#include "app/RunningStatus.h"
#include "app/StatusFollower.h"
#include "config.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

#include <unistd.h>

namespace {

void printTo(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// A build tree keeps the tray program next to the command; a package keeps it in its own folder.
std::filesystem::path trayProgram()
{
    std::error_code error;
    const std::filesystem::path beside =
        std::filesystem::read_symlink("/proc/self/exe", error).parent_path() / "dyx-attendance-tray";
    if (!error && ::access(beside.c_str(), X_OK) == 0)
        return beside;
    return DYX_TRAY_INSTALLED_PATH;
}

// With the same arguments, in this process's place; returns only when it cannot be started.
int runTrayProgram(char *argv[])
{
    const std::filesystem::path program = trayProgram();
    ::execv(program.c_str(), argv);
    printTo(stderr, QStringLiteral("无法启动 %1：%2\n")
                        .arg(QString::fromStdString(program.string()), QString::fromLocal8Bit(std::strerror(errno))));
    return 1;
}

// The running tray program's line, printed; absent when none answers.
QCoro::Task<std::optional<int>> printRunningStatus(bool json)
{
    const std::optional<QJsonObject> running = co_await RunningStatus::fetch(QDBusConnection::sessionBus());
    if (!running)
        co_return std::nullopt;
    const QByteArray line = RunningStatus::line(*running, json);
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    co_return std::fflush(stdout) == 0 ? 0 : 1;
}

int runStatusLine(int argc, char *argv[], const CommandLine &command)
{
    std::optional<int> printed;
    {
        QCoreApplication app(argc, argv);
        if (command.follow) {
            // A reader that goes away is noticed on the write, not by a signal that ends the process.
            std::signal(SIGPIPE, SIG_IGN);
            StatusFollower follower(QDBusConnection::sessionBus(), command.json);
            return app.exec();
        }
        // Started from the running loop, so that its exit() ends the loop even when nothing is awaited.
        QTimer::singleShot(0, &app, [&printed, json = command.json] {
            [](std::optional<int> *printed, bool json) -> QCoro::Task<> {
                *printed = co_await printRunningStatus(json);
                QCoreApplication::exit();
            }(&printed, json);
        });
        app.exec();
    }
    // No tray program answered: the tray program's binary fetches the day once itself.
    return printed ? *printed : runTrayProgram(argv);
}

} // namespace

int main(int argc, char *argv[])
{
    const CommandLine command = CommandLine::parse(argc, argv);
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
    return runTrayProgram(argv);
}
