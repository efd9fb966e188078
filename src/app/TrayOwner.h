#pragma once

#include <QCoroTask>
#include <QDBusConnection>
#include <QString>

#include <optional>

// Who holds the running tray program's name on the session bus. Any program of the user's session can
// take that name first; only the process of our own tray program is believed. Our tray program is the
// file dyx-attendance-tray beside the running program when there is one (a build tree, and the tray
// program itself wherever it is), else the one the package installs.
namespace TrayOwner {

struct Owner
{
    QString uniqueName; // the holder's own bus name, which no other program can take over
    uint pid = 0;
    QString executable; // what its process runs, as the kernel names it
    bool ours = false;
};

// The holder of the name; absent when nobody holds it or the bus does not answer in time.
QCoro::Task<std::optional<Owner>> find(QDBusConnection bus);
// The same, waiting for the bus: only for a start-up before the event loop runs.
std::optional<Owner> findNow(QDBusConnection bus);

QString trayProgram();
// Whether process `pid` runs `program`, also after an upgrade replaced the file under it.
bool runs(uint pid, const QString &program);

} // namespace TrayOwner
