#pragma once

// Which of Qt's platforms a program started from this environment runs on, told before its application
// is made.
namespace QtPlatform {

// The platform the user chose for Qt programs, or a list of them to try in turn.
inline constexpr char choiceVariable[] = "QT_QPA_PLATFORM";

bool waylandDesktop();

// On the platform chosen first, or without a choice, away from a Wayland desktop.
bool runsOnX11();

} // namespace QtPlatform
