#pragma once

#include <QByteArray>
#include <QProcessEnvironment>

#include <optional>

// Qt on X11 takes its scale from the one DPI it reads as the application is made: the Xft/DPI of
// XSETTINGS, else the Xft.dpi X resource. GNOME's settings daemon puts its window scale into that DPI
// (Xft/DPI = Gdk/UnscaledDPI × Gdk/WindowScalingFactor), and KDE into the X resource; Xfce's states it
// apart (Gdk/WindowScalingFactor, with Xft/DPI the unscaled text DPI, as GTK takes it), which Qt misses.

// Scales every Qt program's windows by the factor it holds, on top of the scale of the DPI.
inline constexpr char qtScaleFactorVariable[] = "QT_SCALE_FACTOR";

// What the X server holds on scale as a program starts.
struct DisplayScaleFacts
{
    QByteArray settingsBlob; // the XSETTINGS manager's, empty while none runs
    QByteArray resources;    // the RESOURCE_MANAGER property of the root window
};

// The factor to set as QT_SCALE_FACTOR, or nullopt to leave Qt as it is: the desktop asks for no whole
// window scale above 1, the DPI Qt reads carries it already, or the environment holds the user's own
// scale or DPI for Qt programs.
std::optional<int> qtScaleFactorFor(const DisplayScaleFacts &facts, const QProcessEnvironment &environment);
