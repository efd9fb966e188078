#pragma once

#include "store/AttendanceState.h"

#include <QImage>
#include <QList>
#include <QString>

#include <optional>

// The status item's picture, which carries the day where a panel shows no label: a clock face whose
// colour tells the states apart on light and dark panels (an outline when signed out, grey while there is
// nothing to count, green at work, blue once punched out) and, while hours are counted, a filled wedge for
// the share of the next target already worked.
struct TrayIconLook
{
    AttendanceState state = AttendanceState::SignedOut;
    // In twelfths of the next target, like a clock's hours: whole once the last target is reached.
    // Absent when no hours are counted.
    std::optional<int> progress;

    friend bool operator==(const TrayIconLook &, const TrayIconLook &) = default;
};

constexpr int trayIconProgressSteps = 12;

// The look for a state and, when it counts hours, today's worked minutes.
TrayIconLook trayIconLook(AttendanceState state, std::optional<double> worked);
// Every look the picture can take, so that all of them can be handed to a panel up front.
QList<TrayIconLook> allTrayIconLooks();
// The icon's name in the status item's own icon folder: the program, the state and the progress.
QString trayIconName(const TrayIconLook &look);
QImage trayIconImage(const TrayIconLook &look, int size);
