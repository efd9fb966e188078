#pragma once

#include "service/AttendanceDay.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The short title the tray shows at all times: the first state that applies of signed out, syncing, no
// record, a record that cannot be trusted for now (another day's), or the worked time.
QString menuTitleFor(bool signedIn, const std::optional<AttendanceDay> &day, bool isBusy, const QDateTime &now);
// When that title next changes with the clock alone; absent when only a change of its other inputs can
// change it.
std::optional<QDateTime> nextMenuTitleChange(bool signedIn, const std::optional<AttendanceDay> &day,
                                             const QDateTime &now);

// One title of each shape, its digits at their widest, for a label that must not change width.
QStringList menuTitleSamples();
// The sample that takes the most room in a panel, without asking a font (which a tray program that
// has not opened a window yet would otherwise have to load).
QString widestMenuTitle();
