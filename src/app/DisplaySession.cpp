#include "app/DisplaySession.h"

#include "platform/look/XcbReplies.h"
#include "platform/session/QtPlatform.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <vector>

using QtPlatform::waylandDesktop;

bool DisplaySession::preferXWayland()
{
    if (!waylandDesktop() || qEnvironmentVariableIsEmpty("DISPLAY") ||
        qEnvironmentVariableIsSet(QtPlatform::choiceVariable))
        return false;
    // Should XWayland fail to start, the program still comes up as a Wayland client.
    qputenv(QtPlatform::choiceVariable, "xcb;wayland");
    return true;
}

void DisplaySession::keepChoiceFromChildren()
{
    qunsetenv(QtPlatform::choiceVariable);
}

std::optional<QPoint> DisplaySession::pointer()
{
    if (waylandDesktop() || QGuiApplication::platformName() != QLatin1String("xcb"))
        return std::nullopt;
    return QCursor::pos();
}

QPoint DisplaySession::fromDisplayPixels(QPoint point, const QList<CompositorOutput> &outputs)
{
    QList<ScaledScreen> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens.append({screen->geometry(), screen->devicePixelRatio()});
    return ::fromDisplayPixels(point, scaledAsOutputs(screens, outputs));
}

StatusAreaCorner DisplaySession::statusAreaCorner()
{
    return ::statusAreaCorner(qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
}

QByteArray DisplaySession::compositorOfClickPoints()
{
    return reportsInOutputPixels(qEnvironmentVariable("XDG_CURRENT_DESKTOP")) ? qgetenv("WAYLAND_DISPLAY")
                                                                              : QByteArray();
}

void DisplaySession::keepOutOfTaskbars(QWindow &window)
{
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return;
    xcb_connection_t *connection = x11->connection();
    // Asked for together, so that each open waits on the server once for them.
    const auto [state, skipTaskbar, skipPager] =
        internAtoms<3>(connection, {"_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"});
    // Ours alone: the toolkit adds its own to what it finds as it maps the window, and what the window
    // manager kept from an earlier showing is not this one's.
    std::vector<xcb_atom_t> atoms;
    for (const xcb_atom_t skip : {skipTaskbar, skipPager}) {
        if (skip != XCB_ATOM_NONE)
            atoms.push_back(skip);
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window.winId()), state, XCB_ATOM_ATOM, 32,
                        uint32_t(atoms.size()), atoms.data());
    xcb_flush(connection);
}
