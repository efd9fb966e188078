#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where a button's menu opens: under the button with their left edges lined up, above it when there is
// no room below (a panel over a bottom status area), and shifted across to stay whole on the screen.
QPoint menuPosition(const QRect &button, const QSize &menu, const QRect &availableScreen);
