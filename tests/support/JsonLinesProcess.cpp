/*
 * Starts a helper program, gathers its stdout in a buffer and hands out one JSON object per
 * complete line.
 */
#include "JsonLinesProcess.h"

#include <QDeadlineTimer>
#include <QJsonDocument>

QJsonObject JsonLinesProcess::start(const QString &program, const QStringList &arguments)
{
    // The program's stderr goes straight to that of the test, so stdout holds nothing but its own
    // output.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(program, arguments);
    return nextEvent(10000);
}

void JsonLinesProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Closing stdin asks the program to quit; kill() follows if it has not ended within five
    // seconds.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished(5000);
}

QJsonObject JsonLinesProcess::nextEvent(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const qsizetype end = m_buffer.indexOf('\n');
        if (end >= 0) {
            const QJsonObject event = QJsonDocument::fromJson(m_buffer.left(end)).object();
            m_buffer.remove(0, end + 1);
            return event;
        }
        const QByteArray available = m_process.readAllStandardOutput();
        // A chunk may hold half a line or several, so the buffer is searched again before the
        // deadline is looked at.
        if (!available.isEmpty()) {
            m_buffer += available;
            continue;
        }
        if (deadline.hasExpired() || !m_process.waitForReadyRead(int(deadline.remainingTime())))
            return {};
    }
}
