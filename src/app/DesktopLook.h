#pragma once

#include "platform/look/DesktopColorScheme.h"

#include <QString>
#include <QStringView>

#include <optional>

// What the desktop says about its look, from each place a desktop keeps it.
struct DesktopLook
{
    // The desktop portal's colour scheme (GNOME, and any desktop whose portal carries it).
    DesktopColorScheme::Scheme portalScheme = DesktopColorScheme::Scheme::NoPreference;
    // The GTK theme the XSETTINGS manager names (Xfce, Cinnamon, MATE, GNOME on X11); none without one.
    std::optional<QString> gtkTheme;
    // The desktop's own palette could be read from its settings file (LXQt, KDE Plasma).
    bool desktopPalette = false;
};

enum class PaletteSource {
    Platform, // the palette Qt's platform theme gives
    Dark,     // the program's dark palette, with the platform's accent
    Desktop,  // the palette in the desktop's settings file
};

// Which palette the program takes. The desktop's own palette file comes first: Qt here reads it at start
// only (KDE) or not at all (LXQt). A platform palette that is dark already stays. Then an explicit
// colour scheme from the portal decides, and without one the GTK theme's name.
PaletteSource paletteSource(const DesktopLook &look, bool platformIsDark);

// Whether a GTK theme is a dark one, by its name: a word "dark" in it, whatever its case, between
// hyphens, underscores, dots, colons or spaces ("Adwaita-dark", "Greybird-dark", "Mint-Y-Dark-Aqua",
// "Adwaita:dark"), or one of the few dark themes whose names do not say so. "Arc-Darker" is not: only its
// title bars are dark.
bool isDarkThemeName(QStringView name);
