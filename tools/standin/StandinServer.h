#pragma once

#include "SampleService.h"
#include "Website.h"

#include <QAbstractHttpServer>
#include <QList>
#include <QQueue>

#include <memory>

class QHttpServerResponder;

// The stand-in attendance service and website over HTTPS. Calls under /api/dyx take the next step of
// the script that a test supplied, else the sample employee answers; other GETs get the website's
// pages. Each request can be reported on stdout.
class StandinServer : public QAbstractHttpServer
{
    Q_OBJECT

public:
    struct Step
    {
        int status = 200;
        QByteArray body;
        int delayMs = 0;
        bool silent = false; // never answer; the client's timeout ends the call
        bool hangUp = false; // close the connection without an answer
        QString redirectTo;  // a host: answer `status` with a Location on that host, same port and path
        int dripMs = 0;      // send the body one byte at a time, this far apart
        int padTo = 0;       // fill the body up to this many bytes with spaces
    };

    StandinServer(SampleService sample, bool automaticSignIn, bool reportRequests, QObject *parent = nullptr);

    void setScript(QList<Step> steps) { m_script = QQueue<Step>(std::move(steps)); }
    Website &website() { return m_website; }
    SampleService &sample() { return m_sample; }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    Step sampleAnswer(const QHttpServerRequest &request);
    void answer(const Step &step, const QHttpServerRequest &request, QHttpServerResponder &&responder,
                QTcpSocket *socket);
    void drip(QByteArray answer, int intervalMs, QTcpSocket *socket);
    void report(const QHttpServerRequest &request) const;

    SampleService m_sample;
    Website m_website;
    bool m_reportRequests;
    QQueue<Step> m_script;
    QList<std::shared_ptr<QHttpServerResponder>> m_unanswered;
};
