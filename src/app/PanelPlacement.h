#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

// What opens the panel: a click on the status item, with the point the status area reports for it (if
// it says) and where the pointer was; or something away from the item (its menu, a second start), where
// only the pointer counts.
struct PanelOpening
{
    std::optional<QPoint> reported;
    QPoint pointer;
    bool fromItem = true;
};

// A reported point farther than this from the pointer (in x plus y) is not in screen coordinates: some
// status areas report the click relative to their own applet.
constexpr int reportedPointNearPointer = 64;

// Where the panel goes for a click on the status item: at the reported point when it is near the
// pointer, else at the pointer; centred under that point when it is in the upper half of the screen (a
// top panel), above it otherwise, and always whole on the screen. Opened away from the item, it hangs
// from the screen's edge nearest the pointer, where the desktop's panel with the item usually is. The
// same for every size of the panel, so a panel that grows stays attached to its item.
QPoint panelPosition(const QRect &availableScreen, const PanelOpening &opening, const QSize &panel);

// The largest panel that is whole on the screen, with the same margin to its edges.
QSize panelMaximumSize(const QRect &availableScreen);
