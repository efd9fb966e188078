// dyx-websignin: the web sign-in window. Shows the attendance website; once the website holds a sign-in
// token, writes {"token": "…"} on stdout and exits. Closing stdin asks it to close without a token.
//
// The web engine's processes inherit standard output, and a page's process is the one a hostile page
// could take over: stdout, the token's way home, is kept on a descriptor of its own that no program
// started from here inherits, and what they see as standard output goes nowhere.

#include "WebSignInWindow.h"
#include "config.h"
#include "platform/look/DesktopWindowScale.h"
#include "platform/settings/Settings.h"
#include "service/ProxyRules.h"
#include "websignin/WebEngineProxy.h"

#include <QApplication>

#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The descriptor the token goes out on, or -1.
int takeOverStandardOutput()
{
    const int handOver = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (handOver < 0 || nowhere < 0 || ::dup2(nowhere, STDOUT_FILENO) < 0)
        return -1;
    ::close(nowhere);
    return handOver;
}

} // namespace

int main(int argc, char *argv[])
{
    const int handOverFd = takeOverStandardOutput();
    if (handOverFd < 0)
        return EXIT_FAILURE;
    // The tray program states its proxy rules in this environment; the web engine is told them before
    // it starts, in place of its own reading of the system's settings.
    const ProxyRules proxies = proxyRulesFromEnvironment(QProcessEnvironment::systemEnvironment());
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", webEngineProxySwitches(proxies).join(u' ').toUtf8());
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // At the desktop's scale, as the tray program is: it keeps its reading from this window, which reads its own.
    const bool scaled = DesktopWindowScale::follow();
    QApplication app(argc, argv);
    if (scaled)
        DesktopWindowScale::keepFromChildren();
    QApplication::setApplicationName(QStringLiteral(DYX_PROGRAM_NAME));
    QApplication::setApplicationVersion(QStringLiteral(DYX_VERSION));
    QApplication::setDesktopFileName(QStringLiteral(DYX_PROGRAM_NAME));
    QApplication::setQuitOnLastWindowClosed(false);
    SettingsFiles settingsFiles;
    return WebSignInWindow::run(handOverFd, proxies, Settings::standard(settingsFiles));
}
