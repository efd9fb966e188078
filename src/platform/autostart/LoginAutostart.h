#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The user's switch for starting the program with the desktop session: the program's entry in the
// XDG autostart folder ($XDG_CONFIG_HOME/autostart). Nothing is written until the user turns it on.
// An entry of the same name in an autostart folder of $XDG_CONFIG_DIRS (the package's, which an
// administrator turns on for everyone) holds while the user has none; the user's own entry, switched
// on or hidden, takes its place.
namespace LoginAutostart {

// $XDG_CONFIG_HOME/autostart/dyx-attendance.desktop (~/.config/autostart/… without the variable).
QString entryPath();
// The first autostart/dyx-attendance.desktop of $XDG_CONFIG_DIRS (/etc/xdg by default); empty when none.
QString systemEntryPath();
// The entry in force (the user's, else the system's) exists and the desktop's own settings have not
// switched it off.
bool isEnabled();
// Writes the entry, made from the installed desktop entry (or, in a build tree, the program's own
// copy pointing at this program). False when it could not be written.
bool enable();
// Removes the entry, or, beside a system entry, writes it hidden so that the system one is masked too.
// False when the program would still start.
bool disable();

// The desktop entry `entry` as an autostart entry: with the keys that have GNOME, KDE and LXQt start a
// tray program after their panel, with `exec` as its command unless that is empty, and switched on
// (or hidden). Empty when `entry` has no [Desktop Entry] group.
QByteArray autostartEntry(const QByteArray &entry, const QString &exec, bool starts = true);
// Whether an autostart entry starts the program: not hidden and not switched off for GNOME.
bool startsProgram(const QByteArray &entry);
// The Exec command that starts `program` at log-in: the program by its path, or, when GLib-based
// desktops could not start that path (it holds a '%'), the command's name if `commandOnPath` (where
// the name is found on PATH, or empty) is there. Absent when no command would start it.
std::optional<QString> autostartCommand(const QString &program, const QString &commandOnPath);
// `program` as the command of an Exec key, quoted where the desktop entry format asks for it.
QString execCommand(const QString &program);

} // namespace LoginAutostart
