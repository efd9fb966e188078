#pragma once

#include <QObject>

// Tells when the computer wakes from a suspend, as logind announces it on the system bus
// (org.freedesktop.login1, PrepareForSleep(false)). Without a system bus or logind it stays silent.
class SleepWatcher : public QObject
{
    Q_OBJECT

public:
    explicit SleepWatcher(QObject *parent = nullptr);

signals:
    void resumed();

private slots:
    void prepareForSleep(bool sleeping);
};
