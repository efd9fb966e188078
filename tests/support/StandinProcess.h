#pragma once

#include "JsonLinesProcess.h"

#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

// The stand-in service as a real HTTPS server in its own process, with a throwaway CA made by openssl.
// A test scripts its answers and reads back every request it received.
class StandinProcess
{
public:
    struct Request
    {
        QString method;
        QString path;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        bool hasHeader(const QByteArray &name) const;
        QByteArray header(const QByteArray &name) const;
    };

    struct Step
    {
        int status = 200;
        QByteArray body;
        int delayMs = 0;
        bool silent = false;
        bool hangUp = false;
        QString redirectTo;
        int dripMs = 0;
        int padTo = 0;

        // Never answers; the client's timeout ends the call.
        static Step silence() { return {0, {}, 0, true, false}; }
        // Closes the connection without an answer: a transport failure.
        static Step hangingUp() { return {0, {}, 0, false, true}; }
        // Answers `status` with a Location on `host`, at the stand-in's port and the request's path.
        static Step redirect(int status, const QString &host) { return {status, {}, 0, false, false, host}; }
        // Sends the body one byte at a time, `intervalMs` apart.
        static Step dripping(const QByteArray &body, int intervalMs)
        {
            return {200, body, 0, false, false, {}, intervalMs};
        }
        // The body followed by spaces up to `size` bytes.
        static Step padded(const QByteArray &body, int size) { return {200, body, 0, false, false, {}, 0, size}; }
    };

    // Starts dyx-standin; extra arguments go to it as they are.
    explicit StandinProcess(const QStringList &arguments = {});
    ~StandinProcess();

    bool isRunning() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    QUrl apiBaseURL() const { return QUrl(QStringLiteral("https://%1/api/dyx").arg(host())); }
    QString caPath() const { return m_certs.path() + QStringLiteral("/ca.pem"); }
    QList<QSslCertificate> caCertificates() const { return QSslCertificate::fromPath(caPath()); }

    // The next requests under /api/dyx get these answers, in order; then the sample employee answers.
    void setScript(const QList<Step> &steps);
    // Serves the event loop until this many requests wait to be taken.
    bool waitForRequests(int count, int timeoutMs = 5000);
    // The website's next root page stores this token first.
    void seedToken(const QString &token);
    // The website's next root page asks to open this URL, in a new window or in its own place, and
    // reports "stayed" as seen two seconds later if it is still shown.
    void tryToLeaveFor(const QString &url, bool inPlace);
    // What the website's pages found in local storage, in order, since the last call.
    QStringList takeSeenTokens() { return std::exchange(m_seenTokens, {}); }
    // Serves the event loop until a website page has reported what it found.
    bool waitForSeenToken(int timeoutMs = 30000);
    // The requests received since the last call.
    QList<Request> takeRequests();
    void stop();

private:
    // Sends a control command and waits for the stand-in's answer.
    void command(const QJsonObject &command, const QString &answer);
    // The next event that is not a request; requests are collected on the way.
    QJsonObject nextEvent(int timeoutMs);

    QTemporaryDir m_certs;
    JsonLinesProcess m_process;
    QList<Request> m_requests;
    QStringList m_seenTokens;
    quint16 m_port = 0;
};
