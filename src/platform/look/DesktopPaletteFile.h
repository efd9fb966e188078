#pragma once

#include <QByteArrayView>
#include <QPalette>
#include <QString>

#include <optional>

// The palette LXQt and KDE Plasma keep in their settings files, for a Qt that reads neither live: this
// Qt has no platform theme of LXQt, and reads KDE's colours at start only.
namespace DesktopPaletteFile {

enum class Kind {
    Lxqt, // lxqt.conf, [Palette] window_color, window_text_color, base_color, …
    Kde,  // kdeglobals, [Colors:Window] BackgroundNormal, ForegroundNormal, [Colors:View] …
};

// The palette file of the running desktop (XDG_CURRENT_DESKTOP, a colon-separated list), unless Qt was
// told to take its colours from another platform theme (QT_QPA_PLATFORMTHEME, such as qt6ct): the user's
// choice for Qt programs then wins.
std::optional<Kind> forDesktop(QStringView currentDesktop, QStringView platformTheme);

// Where the file of that desktop is, under the user's configuration folder.
QString path(Kind kind);

// The palette the file's text describes, its missing colours made from the ones given and the accent
// taken from `platform` when the file has none; nothing without a window colour. The file is the
// user's, but any program may write it, so any text reads without harm.
std::optional<QPalette> palette(Kind kind, QByteArrayView text, const QPalette &platform);

} // namespace DesktopPaletteFile
