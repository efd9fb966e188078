/*
 * Sorts requests by path into scripted or sample API answers and website pages, and turns each API
 * answer into bytes on the socket. Every request is reported first, then routed; an API call uses
 * the next script step while any remain and otherwise asks the sample. Steps can also misbehave,
 * so a responder may have to outlive the call that created it, held by a timer or by the
 * unanswered list. The website works on this server's own sample, so a token issued at sign-in
 * counts for later API calls.
 */
#include "StandinServer.h"

#include "PeerChannel.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// The final slash matters: a request for "/api/dyx" alone goes to the website, and cutting off
// this prefix leaves a call name without a leading slash.
const QString apiRoot = QStringLiteral("/api/dyx/");

QString methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return QStringLiteral("GET");
    case QHttpServerRequest::Method::Post:
        return QStringLiteral("POST");
    default:
        return QStringLiteral("OTHER");
    }
}

} // namespace

// The website is built from m_sample, not from the moved-from parameter, and keeps a reference to
// it. m_sample must therefore stay declared before m_website.
StandinServer::StandinServer(SampleService sample, bool automaticSignIn, bool reportRequests, QObject *parent)
    : QAbstractHttpServer(parent),
      m_sample(std::move(sample)),
      m_website(m_sample, automaticSignIn),
      m_reportRequests(reportRequests)
{
}

bool StandinServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // Reporting comes before any routing, so calls that end in a hang-up, silence or 404 are
    // reported too.
    report(request);
    if (!request.url().path().startsWith(apiRoot)) {
        // The website's pages report what they found in local storage.
        if (request.url().path() == QLatin1String("/__seen")) {
            if (m_reportRequests)
                PeerChannel::printEvent({{"event", "seen"}, {"token", QString::fromUtf8(request.body())}});
            makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NoContent);
            return true;
        }
        // Other methods don't reach page(), because building the root page uses up its pending
        // seed and leave request.
        const std::optional<QByteArray> page =
            request.method() == QHttpServerRequest::Method::Get ? m_website.page(request.url()) : std::nullopt;
        if (!page)
            return false;
        makeResponder(request, socket).write(*page, QByteArrayLiteral("text/html; charset=utf-8"));
        return true;
    }
    // Steps are used in order of arrival, whatever the path or method. With two steps queued, the
    // third call gets the sample's answer.
    const Step step = m_script.isEmpty() ? sampleAnswer(request) : m_script.dequeue();
    answer(step, request, makeResponder(request, socket), socket);
    return true;
}

void StandinServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

StandinServer::Step StandinServer::sampleAnswer(const QHttpServerRequest &request)
{
    const QString call = request.url().path().mid(apiRoot.size());
    // The method is checked before the name, so a GET of an unknown call gives 405, not 404.
    if (request.method() != QHttpServerRequest::Method::Post)
        return {405, {}};
    if (call == QLatin1String("auth/Login"))
        return {200, m_sample.login(request.body())};
    if (call == QLatin1String("attendance/GetPersonalAttendance"))
        return {200, m_sample.attendance(request.value("Authorization"), request.body())};
    return {404, {}};
}

void StandinServer::answer(const Step &step, const QHttpServerRequest &request, QHttpServerResponder &&responder,
                           QTcpSocket *socket)
{
    // The checks run in order of precedence: hang-up, silence, drip, redirect, then the delayed
    // answer. The delay applies only to the last.
    if (step.hangUp) {
        socket->abort();
        return;
    }
    // A responder can be moved but not copied; sharing it lets the list or the timer's lambda keep
    // it after this function returns.
    auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
    if (step.silent) {
        m_unanswered.append(held);
        return;
    }
    const auto status = static_cast<QHttpServerResponder::StatusCode>(step.status);
    QByteArray body = step.body;
    // A 10-byte body with padTo 16 gains 6 spaces, while a longer one stays whole. JSON allows
    // trailing spaces, and padding first lets the drip's Content-Length count them.
    if (body.size() < step.padTo)
        body.append(step.padTo - body.size(), ' ');
    if (step.dripMs > 0) {
        m_unanswered.append(held); // the answer goes round the responder: the head at once, then the body
        socket->write("HTTP/1.1 " + QByteArray::number(step.status) +
                      " OK\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
                      "\r\n\r\n");
        drip(body, step.dripMs, socket);
        return;
    }
    if (!step.redirectTo.isEmpty()) {
        const QByteArray location = QStringLiteral("https://%1:%2%3")
                                        .arg(step.redirectTo)
                                        .arg(socket->localPort())
                                        .arg(request.url().path())
                                        .toUtf8();
        held->write(QByteArray(), {{"Location", location}}, status);
        return;
    }
    // The pointer turns null when the socket is deleted, which guards the late write. Status and
    // body are captured by value because the step is gone by then.
    const QPointer<QTcpSocket> connection(socket);
    QTimer::singleShot(step.delayMs, this, [held, connection, status, body] {
        // The client may have given up and closed the connection meanwhile.
        if (connection)
            held->write(body, QByteArrayLiteral("application/json"), status);
    });
}

void StandinServer::drip(QByteArray answer, int intervalMs, QTcpSocket *socket)
{
    auto *timer = new QTimer(socket); // ends with the connection
    // The lambda keeps its own position between ticks. Three bytes at 100 ms leave at 100, 200 and
    // 300 ms, and then the timer goes.
    connect(timer, &QTimer::timeout, socket, [timer, socket, answer, sent = qsizetype(0)]() mutable {
        socket->write(answer.mid(sent++, 1));
        // The timer is still running this lambda, so its deletion has to wait for the event loop.
        if (sent == answer.size())
            timer->deleteLater();
    });
    timer->start(intervalMs);
}

void StandinServer::report(const QHttpServerRequest &request) const
{
    if (!m_reportRequests)
        return;
    // Name and value pairs keep repeated headers and their order; an object keyed by name would
    // hold one value per name.
    QJsonArray headers;
    for (const auto &[name, value] : request.headers())
        headers.append(QJsonArray{QString::fromLatin1(name), QString::fromLatin1(value)});
    const QJsonObject event{{"event", "request"},
                            {"method", methodName(request.method())},
                            {"path", request.url().path()},
                            {"headers", headers},
                            {"body", QString::fromUtf8(request.body())}};
    PeerChannel::printEvent(event);
}
