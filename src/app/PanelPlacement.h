#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where the panel goes for a click on the status item at `click`: centred under it when the click is
// in the upper half of the screen (a top panel), above it otherwise, and always whole on the screen.
QPoint panelPosition(const QRect &availableScreen, const QPoint &click, const QSize &panel);
