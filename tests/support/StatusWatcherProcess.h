#pragma once

#include "JsonLinesProcess.h"

#include <QJsonArray>
#include <QJsonObject>

// Our status-item watcher peer on the test's session bus, playing the desktop panel. It calls back into
// the test process, so every wait here serves the event loop.
class StatusWatcherProcess
{
public:
    // Starts the peer and waits until it owns the watcher name.
    bool start();
    // The next event of that name, skipping others; empty when none comes within 5 s.
    QJsonObject waitForEvent(const QString &name);
    QJsonObject property(const QString &name);
    // The item's menu as the panel reads it.
    QJsonArray menu();
    void click(int menuEntryId);
    // Drops the item, as a panel may while both run (StatusNotifierItemUnregistered).
    void dropItem();
    // What the next change of the menu's entries in place sets, by entry id, as a panel applies it: each
    // property's new value, null for one removed. Empty when none comes within 5 s or the signal does not
    // have the signature panels read.
    QJsonObject menuUpdate();
    // A click as a panel reports it: Activate (x, y), SecondaryActivate (x, y) or, from the indicator
    // applets, XAyatanaSecondaryActivate (a timestamp, no position).
    // With a token, handed over first, as a Wayland desktop does.
    void activate(int x, int y, const QString &method = QStringLiteral("Activate"), const QString &token = {});

private:
    void send(const QJsonObject &command);

    JsonLinesProcess m_process;
};
