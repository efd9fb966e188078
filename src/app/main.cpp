// dyx-attendance-tray: the tray program, started by the command in its place (CommandMain.cpp), which
// answers everything else. With --status it prints the status line that no running tray program gave:
// the day is fetched once here.

#include "app/AttendanceMenuBarApp.h"
#include "app/CommandLine.h"
#include "app/DisplaySession.h"
#include "app/ProcessEnd.h"
#include "app/QuitOnSignals.h"
#include "app/SingleInstance.h"
#include "app/StatusLine.h"
#include "platform/look/DesktopWindowScale.h"

#include <QApplication>
#include <QCoroTask>
#include <QTimer>

namespace {

int runStatusLine(int argc, char *argv[], bool json)
{
    QCoreApplication app(argc, argv);
    // Started from the running loop, where the fetch can wait for its answers.
    QTimer::singleShot(0, &app, [json] {
        [](bool json) -> QCoro::Task<> { endWithoutTeardown(co_await StatusLine::print(json)); }(json);
    });
    return app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    const CommandLine command = CommandLine::parse(argc, argv);
    switch (command.mode) {
    case CommandLine::Mode::Status:
        return runStatusLine(argc, argv, command.json);
    case CommandLine::Mode::Tray:
        break;
    case CommandLine::Mode::Invalid:
    case CommandLine::Mode::Help:
    case CommandLine::Mode::Version:
        return CommandLine::usageExitStatus; // the command answers these itself
    }

    const bool xwayland = DisplaySession::preferXWayland();
    const bool scaled = DesktopWindowScale::follow();
    QApplication app(argc, argv);
    if (xwayland)
        DisplaySession::keepChoiceFromChildren();
    if (scaled)
        DesktopWindowScale::keepFromChildren();
    AttendanceMenuBarApp::prepareApplication();
    quitOnSignals();

    SingleInstance instance;
    if (!instance.claim())
        return 0;
    int status = 0;
    {
        AttendanceMenuBarApp tray;
        instance.publishStatusOf(tray.store());
        QObject::connect(&instance, &SingleInstance::panelRequested, &tray, [&tray] { tray.showPanel(); });
        status = app.exec();
    }
    endWithoutTeardown(status); // the program has put everything away as the tray went
}
