// dyx-websignin: the web sign-in window. Shows the attendance website; once the website holds a sign-in
// token, writes {"token": "…"} on stdout and exits. Closing stdin asks it to close without a token.

#include "WebSignInWindow.h"
#include "config.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral(DYX_PROGRAM_NAME));
    QApplication::setApplicationVersion(QStringLiteral(DYX_VERSION));
    QApplication::setDesktopFileName(QStringLiteral(DYX_PROGRAM_NAME));
    QApplication::setQuitOnLastWindowClosed(false);
    return WebSignInWindow::run();
}
