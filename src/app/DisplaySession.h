#pragma once

#include "app/PanelPlacement.h"

#include <QList>
#include <QPoint>

#include <optional>

class QWindow;

// How the tray program meets the desktop's display server.
namespace DisplaySession {

// On a Wayland desktop the tray program shows its windows through XWayland, where a program places its
// own windows: a Wayland client cannot, so the panel would open wherever the compositor drops new
// windows, far from its item. A platform the user chose (QT_QPA_PLATFORM) is kept. Called before the
// application is made; says whether it chose, so that the choice can be kept from the programs the tray
// program starts (the web sign-in window, the browser), which are better off as Wayland clients.
bool preferXWayland();
void keepChoiceFromChildren();

// Where the pointer is, when the display server can tell: an X11 program on a Wayland desktop sees the
// pointer only over its own windows, so a click on the desktop's top bar leaves it wherever it was.
std::optional<QPoint> pointer();

// A point a status area reported, in the display server's pixels, as the program places windows, with what
// the Wayland compositor told of its outputs.
QPoint fromDisplayPixels(QPoint point, const QList<CompositorOutput> &outputs);

// Where the running desktop keeps its status area.
StatusAreaCorner statusAreaCorner();

// The Wayland display to ask for its outputs, for a status area that counts in their pixels; else none.
QByteArray compositorOfClickPoints();

// Keeps a window that belongs to the status item out of the desktop's taskbar and window switcher, as
// a menu is. For an X11 window about to be shown: a window manager reads the state as the window maps.
void keepOutOfTaskbars(QWindow &window);

} // namespace DisplaySession
