#pragma once

#include "store/AttendanceState.h"

#include <QImage>

// The status item's picture: a clock face that tells the states apart at a glance and reads on light
// and dark panels — an outline when signed out, grey while there is nothing to count, green at work,
// blue once punched out.
QImage trayIconImage(AttendanceState state, int size);
