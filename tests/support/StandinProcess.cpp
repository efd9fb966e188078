/*
 * Runs dyx-standin and talks to it in JSON lines: commands go out through m_process, and nextEvent
 * is the one place that reads what comes back. It files "request" and "seen" events into
 * m_requests and m_seenTokens as they pass, so waiting for a command's answer loses neither.
 * Commands block until answered and end the test process with qFatal otherwise. The certificates
 * must exist before the server starts, since it gets their paths as arguments.
 */
#include "StandinProcess.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

bool StandinProcess::Request::hasHeader(const QByteArray &name) const
{
    return std::any_of(headers.cbegin(), headers.cend(),
                       [&name](const auto &header) { return header.first.compare(name, Qt::CaseInsensitive) == 0; });
}

// The first match wins when a header is repeated. An absent header and an empty one both give an
// empty result; hasHeader tells them apart.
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
    // execute waits for the tool to exit and returns a negative number when it cannot start or
    // crashes, so the test for zero covers those cases too.
    const int made = QProcess::execute(QStringLiteral(DYX_MAKE_CERTS_PATH), {m_certs.path()});
    if (made != 0)
        qFatal("make-certs failed (%d)", made);
    const QJsonObject listening =
        m_process.start(QStringLiteral(DYX_STANDIN_PATH),
                        QStringList{"--cert", m_certs.path() + "/server.pem", "--key", m_certs.path() + "/server.key",
                                    "--control", "--report-requests"} +
                            arguments);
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
    m_process.stop();
    // Port 0 is what makes isRunning() false.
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
                                  {"hangUp", step.hangUp},
                                  {"redirectTo", step.redirectTo},
                                  {"dripMs", step.dripMs},
                                  {"padTo", step.padTo}});
    }
    m_process.write(QJsonDocument(QJsonObject{{"script", script}}).toJson(QJsonDocument::Compact));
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
            // Polls without blocking. The returned event is dropped; the call matters for the
            // requests it adds to m_requests.
            nextEvent(0);
            return m_requests.size() >= count;
        },
        timeoutMs);
}

void StandinProcess::seedToken(const QString &token)
{
    command({{"seedToken", token}}, QStringLiteral("seeded"));
}

void StandinProcess::tryToLeaveFor(const QString &url, bool inPlace)
{
    command({{"tryToLeaveFor", url}, {"inPlace", inPlace}}, QStringLiteral("leaving"));
}

void StandinProcess::command(const QJsonObject &command, const QString &answer)
{
    m_process.write(QJsonDocument(command).toJson(QJsonDocument::Compact));
    for (;;) {
        const QJsonObject event = nextEvent(5000);
        if (event.isEmpty())
            qFatal("dyx-standin did not take the command");
        if (event.value("event") == answer)
            return;
    }
}

bool StandinProcess::waitForSeenToken(int timeoutMs)
{
    return QTest::qWaitFor(
        [this] {
            nextEvent(0);
            return !m_seenTokens.isEmpty();
        },
        timeoutMs);
}

// Drains events until 100 ms pass without one that nextEvent returns, then hands over the list and
// leaves m_requests empty.
QList<StandinProcess::Request> StandinProcess::takeRequests()
{
    // A request is reported before it is answered, so its line is in the pipe by now.
    while (!nextEvent(100).isEmpty()) {
    }
    return std::exchange(m_requests, {});
}

QJsonObject StandinProcess::nextEvent(int timeoutMs)
{
    // One deadline covers the whole call, so collected events do not extend it: if requests take
    // up 2000 of 5000 ms, the next read waits at most 3000.
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const QJsonObject event = m_process.nextEvent(int(deadline.remainingTime()));
        if (event.value("event") == QLatin1String("seen")) {
            m_seenTokens.append(event.value("token").toString());
            continue;
        }
        // The empty object of a timeout has no event name, so it leaves here too.
        if (event.value("event") != QLatin1String("request"))
            return event;
        QList<QPair<QByteArray, QByteArray>> headers;
        for (const QJsonValue &header : event.value("headers").toArray())
            headers.append({header[0].toString().toLatin1(), header[1].toString().toLatin1()});
        m_requests.append({event.value("method").toString(), event.value("path").toString(), headers,
                           event.value("body").toString().toUtf8()});
    }
}
