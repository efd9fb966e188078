#pragma once

// The desktop's window scale for a Qt program on X11, where Qt would miss it (see WindowScaleChoice.h).
// Read once, before the application is made: Qt cannot scale a running program's windows anew, so a
// change of the desktop's scale reaches the program at its next start.
namespace DesktopWindowScale {

// Tells Qt the scale it would miss, in this process's environment. Reads the display's settings with a
// few round trips to the X server and waits on no other program. Says whether it told Qt, so that the
// caller keeps it from the programs it starts, once the application is made: each decides for itself.
bool follow();
void keepFromChildren();

} // namespace DesktopWindowScale
