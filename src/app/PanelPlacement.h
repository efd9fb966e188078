#pragma once

#include "platform/wayland/CompositorOutput.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringView>

#include <optional>

// The corner of the screen where a desktop keeps its status area by default.
enum class StatusAreaCorner { TopRight, BottomRight };

// What opens the panel: a click on the status item, with the point the status area reports for it (if
// it says) and where the pointer was; or something away from the item (its menu, a second start). The
// pointer is absent where the display server cannot tell it: an X11 program on a Wayland desktop sees
// the pointer only while it is over one of its own windows, never over the desktop's top bar. With no
// point at all, the panel goes to the corner where the desktop keeps its status area.
struct PanelOpening
{
    std::optional<QPoint> reported;
    std::optional<QPoint> pointer;
    bool fromItem = true;
    StatusAreaCorner corner = StatusAreaCorner::TopRight;
};

// A reported point farther than this from the pointer (in x plus y) is not in screen coordinates: some
// status areas report the click relative to their own applet.
constexpr int reportedPointNearPointer = 64;

// The point the panel hangs from: the reported point when it is near the pointer or the pointer is
// unknown, else the pointer; none when neither is known.
std::optional<QPoint> panelAnchor(const PanelOpening &opening);

// Where the panel goes: centred under its anchor when that is in the upper half of the screen (a top
// panel), above it otherwise, and always whole on the screen. Opened away from the item with only the
// pointer known, it hangs from the screen's edge nearest the pointer, where the desktop's panel with the
// item usually is; with no point, from the status area's corner. The same for every size of the panel,
// so a panel that grows stays attached to its item.
QPoint panelPosition(const QRect &availableScreen, const PanelOpening &opening, const QSize &panel);

// The largest panel that is whole on the screen, with the same margin to its edges.
QSize panelMaximumSize(const QRect &availableScreen);

// A screen as the program lays it out, in device-independent pixels, and its scale.
struct ScaledScreen
{
    QRect geometry;
    double ratio = 1;
};

// A point in the display server's own pixels, as status areas report clicks, in the program's
// device-independent pixels: a scaled screen (200 %) keeps its top left corner and halves what lies on it.
// A point on no screen stays as it is.
QPoint fromDisplayPixels(QPoint point, const QList<ScaledScreen> &screens);

// The screens scaled as a status area that counts in its outputs' device pixels counts on them, where the
// Wayland compositor has told the size of the output at the same place: XWayland may give the program a
// screen of another size (KDE Plasma scaling X11 programs itself hands them a 200 % output at its logical
// size, unscaled). A screen at no output's place keeps its own ratio.
QList<ScaledScreen> scaledAsOutputs(const QList<ScaledScreen> &screens, const QList<CompositorOutput> &outputs);

// Where a desktop, named as in XDG_CURRENT_DESKTOP, keeps its status area: KDE Plasma's panel is at the
// bottom; GNOME's top bar, and most others', at the top.
StatusAreaCorner statusAreaCorner(QStringView currentDesktop);

// Whether a desktop's status area reports clicks in its outputs' device pixels, whatever screens XWayland
// gives X11 programs: KDE Plasma's does. GNOME's reports in XWayland's own pixels, also where those are
// logical (its fractional scaling).
bool reportsInOutputPixels(QStringView currentDesktop);
