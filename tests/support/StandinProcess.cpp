#include "StandinProcess.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

bool StandinProcess::Request::hasHeader(const QByteArray &name) const
{
    return std::any_of(headers.cbegin(), headers.cend(),
                       [&name](const auto &header) { return header.first.compare(name, Qt::CaseInsensitive) == 0; });
}

QByteArray StandinProcess::Request::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

StandinProcess::StandinProcess(const QStringList &arguments)
{
    const int made = QProcess::execute(QStringLiteral(DYX_MAKE_CERTS_PATH), {m_certs.path()});
    if (made != 0)
        qFatal("make-certs failed (%d)", made);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(DYX_STANDIN_PATH),
                    QStringList{"--cert", m_certs.path() + "/server.pem", "--key", m_certs.path() + "/server.key",
                                "--control", "--report-requests"} +
                        arguments);
    const QJsonObject listening = nextEvent(10000);
    if (listening.value("event") != QLatin1String("listening"))
        qFatal("dyx-standin did not start");
    m_port = quint16(listening.value("port").toInt());
}

StandinProcess::~StandinProcess()
{
    stop();
}

void StandinProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel(); // the stand-in quits when its stdin closes
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished(5000);
    m_port = 0;
}

void StandinProcess::setScript(const QList<Step> &steps)
{
    QJsonArray script;
    for (const Step &step : steps) {
        script.append(QJsonObject{{"status", step.status},
                                  {"body", QString::fromUtf8(step.body)},
                                  {"delayMs", step.delayMs},
                                  {"silent", step.silent},
                                  {"hangUp", step.hangUp}});
    }
    m_process.write(QJsonDocument(QJsonObject{{"script", script}}).toJson(QJsonDocument::Compact) + '\n');
    for (;;) {
        const QJsonObject event = nextEvent(5000);
        if (event.isEmpty())
            qFatal("dyx-standin did not take the script");
        if (event.value("event") == QLatin1String("script"))
            return;
    }
}

bool StandinProcess::waitForRequests(int count, int timeoutMs)
{
    return QTest::qWaitFor(
        [this, count] {
            nextEvent(0);
            return m_requests.size() >= count;
        },
        timeoutMs);
}

QList<StandinProcess::Request> StandinProcess::takeRequests()
{
    // A request is reported before it is answered, so its line is in the pipe by now.
    while (!nextEvent(100).isEmpty()) {
    }
    return std::exchange(m_requests, {});
}

// Reads the next event line that is not a request; requests are collected on the way.
QJsonObject StandinProcess::nextEvent(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const qsizetype end = m_buffer.indexOf('\n');
        if (end >= 0) {
            const QJsonObject event = QJsonDocument::fromJson(m_buffer.left(end)).object();
            m_buffer.remove(0, end + 1);
            if (event.value("event") != QLatin1String("request"))
                return event;
            QList<QPair<QByteArray, QByteArray>> headers;
            for (const QJsonValue &header : event.value("headers").toArray())
                headers.append({header[0].toString().toLatin1(), header[1].toString().toLatin1()});
            m_requests.append({event.value("method").toString(), event.value("path").toString(), headers,
                               event.value("body").toString().toUtf8()});
            continue;
        }
        const QByteArray available = m_process.readAllStandardOutput();
        if (!available.isEmpty()) {
            m_buffer += available;
            continue;
        }
        if (deadline.hasExpired() || !m_process.waitForReadyRead(int(deadline.remainingTime())))
            return {};
    }
}
