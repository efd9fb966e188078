#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The user's switch for starting the program with the desktop session: the program's entry in the
// XDG autostart folder ($XDG_CONFIG_HOME/autostart). Nothing is written until the user turns it on.
namespace LoginAutostart {

// $XDG_CONFIG_HOME/autostart/dyx-attendance.desktop (~/.config/autostart/… without the variable).
QString entryPath();
// The entry exists and the desktop's own settings have not switched it off.
bool isEnabled();
// Writes the entry, made from the installed desktop entry (or, in a build tree, the program's own
// copy pointing at this program). False when it could not be written.
bool enable();
// Removes the entry. False when one is left.
bool disable();

// The desktop entry `entry` as an autostart entry: switched on, with the keys that have GNOME, KDE and
// LXQt start a tray program after their panel, and with `exec` as its command unless that is empty.
// Empty when `entry` has no [Desktop Entry] group.
QByteArray autostartEntry(const QByteArray &entry, const QString &exec);
// Whether an autostart entry starts the program: not hidden and not switched off for GNOME.
bool startsProgram(const QByteArray &entry);
// The Exec command that starts `program` at log-in: the program by its path, or, when GLib-based
// desktops could not start that path (it holds a '%'), the command's name if `commandOnPath` (where
// the name is found on PATH, or empty) is there. Absent when no command would start it.
std::optional<QString> autostartCommand(const QString &program, const QString &commandOnPath);
// `program` as the command of an Exec key, quoted where the desktop entry format asks for it.
QString execCommand(const QString &program);

} // namespace LoginAutostart
