#include "app/StatusFollower.h"

#include "app/RunningStatus.h"
#include "app/SingleInstance.h"
#include "platform/DetachedTask.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr int minuteMs = 60'000;

// Writes all of a line; false when the reader has gone away.
bool writeLine(const QByteArray &line)
{
    // A pipe may take only part of the line, so each round goes on from the bytes already written;
    // an interrupted call is simply tried again.
    qsizetype written = 0;
    while (written < line.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, line.constData() + written, size_t(line.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

} // namespace

StatusFollower::StatusFollower(QDBusConnection bus, bool json, QObject *parent)
    : QObject(parent), m_bus(std::move(bus)), m_json(json)
{
    m_watcher.setConnection(m_bus);
    m_watcher.addWatchedService(SingleInstance::busName());
    // Also a name passed straight on: from another program that held it to our tray program waiting in line.
    m_watcher.setWatchMode(QDBusServiceWatcher::WatchForOwnerChange);
    connect(&m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &newOwner) {
                if (newOwner.isEmpty())
                    print(RunningStatus::notRunning());
                else
                    startDetached(this, [](StatusFollower &f) { return f.fetchAndPrint(false); });
            });
    m_bus.connect(SingleInstance::busName(), SingleInstance::objectPath(),
                  QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"), this,
                  SLOT(propertiesChanged(QString, QVariantMap, QStringList)));

    m_minute.setInterval(minuteMs);
    connect(&m_minute, &QTimer::timeout, this,
            [this] { startDetached(this, [](StatusFollower &f) { return f.fetchAndPrint(true); }); });
    m_minute.start();
    watchForReaderGone();
    startDetached(this, [](StatusFollower &f) { return f.fetchAndPrint(false); });
}

QCoro::Task<> StatusFollower::fetchAndPrint(bool repeat)
{
    // The follower may be destroyed while the answer is awaited, so members are touched afterwards
    // only if it still exists.
    const QPointer<StatusFollower> self(this);
    const std::optional<QJsonObject> status = co_await RunningStatus::fetch(m_bus);
    if (self)
        print(status.value_or(RunningStatus::notRunning()), repeat);
}

void StatusFollower::propertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &)
{
    if (interface != SingleInstance::busName() || !changed.contains(QStringLiteral("Status")))
        return;
    // The signal comes from whoever holds the name; the line is fetched from our tray program alone.
    startDetached(this, [](StatusFollower &f) { return f.fetchAndPrint(false); });
}

void StatusFollower::print(const QJsonObject &status, bool repeat)
{
    const QByteArray line = RunningStatus::line(status, m_json);
    // For example, a fetch at registration and a signal with the same status give one line, while
    // the timer's repeat passes.
    if (line == m_lastLine && !repeat)
        return;
    m_lastLine = line;
    if (!writeLine(line))
        QCoreApplication::exit(0);
}

// A bar that stops reading closes its end of the pipe; the pipe then reports an error at once, so the
// follower ends now instead of at its next line. Only a pipe tells this; other outputs end on a write.
void StatusFollower::watchForReaderGone()
{
    struct stat output = {};
    if (::fstat(STDOUT_FILENO, &output) != 0 || !S_ISFIFO(output.st_mode))
        return;
    m_readerGone = new QSocketNotifier(STDOUT_FILENO, QSocketNotifier::Read, this);
    connect(m_readerGone, &QSocketNotifier::activated, this, [this] {
        pollfd output{STDOUT_FILENO, 0, 0};
        // With no events requested, poll still reports errors and hang-ups, and the zero timeout
        // keeps it from blocking the event loop.
        if (::poll(&output, 1, 0) > 0 && (output.revents & (POLLERR | POLLHUP))) {
            // The condition lasts, so the notifier would keep firing until the loop ends.
            m_readerGone->setEnabled(false);
            QCoreApplication::exit(0);
        }
    });
}
