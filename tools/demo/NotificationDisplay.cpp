/*
 * Runs the notification server as a child process and prints what it reports. start() waits for
 * its ready line, and from then on each arrival of output goes through m_buffer to
 * printNotifications().
 */
#include "NotificationDisplay.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

NotificationDisplay::~NotificationDisplay()
{
    // A closed stdin is the server's word to quit.
    m_process.closeWriteChannel();
    // The wait is bounded; QProcess's own destructor kills a child that is still running.
    m_process.waitForFinished(3000);
}

bool NotificationDisplay::start()
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/dyx-notification-peer"));
    // Only the first line is consumed here. Silence for ten seconds, or any other first event,
    // counts as failure.
    if (!m_process.waitForReadyRead(10000) ||
        QJsonDocument::fromJson(m_process.readLine()).object().value("event") != QLatin1String("ready"))
        return false;
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process, [this] { printNotifications(); });
    return true;
}

void NotificationDisplay::printNotifications()
{
    // A read can end in the middle of a line, so the unfinished tail stays in the buffer until its
    // newline arrives.
    m_buffer += m_process.readAllStandardOutput();
    for (qsizetype end = m_buffer.indexOf('\n'); end >= 0; end = m_buffer.indexOf('\n')) {
        const QJsonObject event = QJsonDocument::fromJson(m_buffer.left(end)).object();
        m_buffer.remove(0, end + 1);
        if (event.value("event") != QLatin1String("notify"))
            continue;
        std::printf("通知: %s\n      %s\n", qPrintable(event.value("summary").toString()),
                    qPrintable(event.value("body").toString()));
        std::fflush(stdout);
    }
}
