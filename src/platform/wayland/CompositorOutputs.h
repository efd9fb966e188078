#pragma once

#include "platform/wayland/CompositorOutput.h"

#include <QList>
#include <QObject>
#include <QTimer>

#include <memory>

class QSocketNotifier;

// The outputs of the Wayland compositor the desktop runs on, read on a connection of our own and kept up
// to date as outputs come, go and change. An X11 program learns through XWayland neither how the
// compositor scales an output nor its size in device pixels. Nothing waits on the compositor: its
// answers are read as they arrive. Without a compositor, or when it does not answer in time or the
// connection breaks, there are no outputs.
class CompositorOutputs : public QObject
{
    Q_OBJECT

public:
    // The display as WAYLAND_DISPLAY names it (a socket in XDG_RUNTIME_DIR, or a path); empty for none.
    explicit CompositorOutputs(const QByteArray &display, QObject *parent = nullptr);
    ~CompositorOutputs() override;

    // The outputs whose size is known so far.
    QList<CompositorOutput> outputs() const;

    // The connection and what came on it; named here for the compositor's callbacks.
    struct Connection;

private:
    void readEvents();
    void close();

    std::unique_ptr<Connection> m_connection;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer m_answerTime;
};
