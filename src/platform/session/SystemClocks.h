#pragma once

#include <QtGlobal>

// The computer's two elapsed-time clocks, in milliseconds from an arbitrary start. Neither moves when
// the wall clock is set.
namespace SystemClocks {

// Stands still while the computer sleeps (the clock of QElapsedTimer and of every QTimer).
qint64 awakeMs();
// Runs on while the computer sleeps.
qint64 sinceBootMs();

} // namespace SystemClocks
