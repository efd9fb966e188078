#include "app/AttendanceMenuBarApp.h"
#include "app/SingleInstance.h"
#include "app/StatusLine.h"

#include <QApplication>
#include <QCoroTask>
#include <QTimer>

namespace {

int runStatusLine(int argc, char *argv[], bool json)
{
    QCoreApplication app(argc, argv);
    // Started from the running loop, so that its exit() ends the loop even when nothing is awaited.
    QTimer::singleShot(0, &app, [json] {
        [](bool json) -> QCoro::Task<> { QCoreApplication::exit(co_await StatusLine::print(json)); }(json);
    });
    return app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    const QStringList arguments = [&] {
        QStringList list;
        for (int i = 1; i < argc; ++i)
            list << QString::fromLocal8Bit(argv[i]);
        return list;
    }();
    if (arguments.contains(QStringLiteral("--status")))
        return runStatusLine(argc, argv, arguments.contains(QStringLiteral("--json")));

    QApplication app(argc, argv);
    AttendanceMenuBarApp::prepareApplication();

    SingleInstance instance;
    if (!instance.claim())
        return 0;
    AttendanceMenuBarApp tray;
    QObject::connect(&instance, &SingleInstance::panelRequested, &tray, [&tray] { tray.showPanel(); });
    return app.exec();
}
