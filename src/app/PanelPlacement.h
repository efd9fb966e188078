#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

// A click on the status item: where the status area says it was, if it says, and where the pointer was.
struct StatusItemClick
{
    std::optional<QPoint> reported;
    QPoint pointer;
};

// A reported point farther than this from the pointer (in x plus y) is not in screen coordinates: some
// status areas report the click relative to their own applet.
constexpr int reportedPointNearPointer = 64;

// Where the panel goes for a click on the status item: at the reported point when it is near the
// pointer, else at the pointer; centred under that point when it is in the upper half of the screen (a
// top panel), above it otherwise, and always whole on the screen. The same for every size of the panel,
// so a panel that grows stays attached to its item.
QPoint panelPosition(const QRect &availableScreen, const StatusItemClick &click, const QSize &panel);

// The largest panel that is whole on the screen, with the same margin to its edges.
QSize panelMaximumSize(const QRect &availableScreen);
