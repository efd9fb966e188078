#pragma once

#include <QRect>
#include <QStringList>
#include <QtGlobal>

// Asks the visible top-level windows of one process to close, the way a window manager does when the
// user clicks a window's close button (WM_DELETE_WINDOW), on the X server of DISPLAY. Returns how many
// windows were asked.
int closeWindowsOf(qint64 pid);

// Where a window is on the X server of DISPLAY, as the server has it (not as the toolkit believes), in
// screen coordinates; empty when the window is unknown.
QRect windowGeometry(quint32 window);

// Whether a window of ours has been taken in by another program's window: a classic tray docks an icon
// by making it a child of its own window. On the X server of DISPLAY.
bool isReparented(quint32 window);

// Sets the work area a window manager announces on the X server of DISPLAY: the screen less its panels.
void setWorkArea(const QRect &area);

// The names of a window's _NET_WM_STATE atoms (as a window manager reads them when the window maps) on
// the X server of DISPLAY.
QStringList windowStates(quint32 window);

// Whether a window carries a picture for taskbars and switchers (_NET_WM_ICON) on the X server of DISPLAY.
bool hasWindowIcon(quint32 window);
