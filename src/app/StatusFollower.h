#pragma once

#include <QCoroTask>
#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QJsonObject>
#include <QObject>
#include <QTimer>

class QSocketNotifier;

// The status line as a stream, for bars that read one: a line at start, at each change of the running
// tray program and once a minute. While no tray program runs the line says so, and the program is
// followed as soon as it starts. Quits the application when the reader of standard output goes away.
class StatusFollower : public QObject
{
    Q_OBJECT

public:
    StatusFollower(QDBusConnection bus, bool json, QObject *parent = nullptr);

    // A fetch that failed leaves nothing half done: the next change or minute prints again.
    void recoverFromFailure() {}

private slots:
    void propertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &invalidated);

private:
    // The minute's line is printed even when it repeats the last; other lines only when they differ.
    QCoro::Task<> fetchAndPrint(bool repeat);
    void print(const QJsonObject &status, bool repeat = false);
    void watchForReaderGone();

    QDBusConnection m_bus;
    bool m_json;
    QDBusServiceWatcher m_watcher;
    QTimer m_minute;
    QSocketNotifier *m_readerGone = nullptr;
    QByteArray m_lastLine;
};
