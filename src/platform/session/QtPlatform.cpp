/*
 * Reads environment variables to tell which display platform Qt will pick.
 */
#include "platform/session/QtPlatform.h"

#include <QByteArray>
#include <QList>

bool QtPlatform::waylandDesktop()
{
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland";
}

bool QtPlatform::runsOnX11()
{
    const QByteArray choice = qgetenv(choiceVariable);
    if (choice.isEmpty())
        return !waylandDesktop();
    // A platform may carry its options after a colon.
    const QByteArray first = choice.split(';').constFirst();
    // With "wayland;xcb" only "wayland" is tested, giving false; "xcb:" followed by options gives
    // true.
    return first == "xcb" || first.startsWith("xcb:");
}
