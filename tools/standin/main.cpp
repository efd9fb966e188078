// dyx-standin: a stand-in for the company's attendance service, for the demo and the tests.
//
// Prints {"event":"listening","port":N} once it listens on 127.0.0.1. With --control it reads one JSON
// object per line on stdin, {"script":[{"status":200,"body":"…","delayMs":0,"silent":false,"hangUp":false}, …]},
// answers
// {"event":"script","steps":N}, and quits when stdin closes. A step may also misbehave as a hostile
// service would: "redirectTo":"auth.localhost" (with a 3xx "status") sends the client to that host,
// "dripMs":N sends the body a byte every N ms, "padTo":N fills the body with spaces to N bytes. {"seedToken":"…"} makes
// the website's next root page store that token first; {"tryToLeaveFor":"…","inPlace":false} makes it ask
// to open that URL (in a new window, or in place) and report "stayed" as seen 2 s later; {"sample":"punched-out"} (or
// "at-work") changes the sample's day. Website pages report what they find in local storage as
// {"event":"seen","token":"…"}.

#include "PeerChannel.h"
#include "StandinServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>

#include <cstdio>

namespace {

[[noreturn]] void fail(const QString &text)
{
    std::fprintf(stderr, "dyx-standin: %s\n", qPrintable(text));
    std::exit(2);
}

QSslConfiguration tlsConfiguration(const QString &certPath, const QString &keyPath)
{
    QFile keyFile(keyPath);
    if (!keyFile.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1").arg(keyPath));
    const QByteArray keyPem = keyFile.readAll();
    QSslKey key(keyPem, QSsl::Ec);
    if (key.isNull())
        key = QSslKey(keyPem, QSsl::Rsa);
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(certPath);
    if (key.isNull() || chain.isEmpty())
        fail(QStringLiteral("no usable certificate or key"));

    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificateChain(chain);
    tls.setPrivateKey(key);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone); // clients are not asked for certificates
    return tls;
}

QList<StandinServer::Step> parseScript(const QJsonArray &steps)
{
    QList<StandinServer::Step> script;
    for (const QJsonValue &value : steps) {
        const QJsonObject step = value.toObject();
        script.append({step.value("status").toInt(200), step.value("body").toString().toUtf8(),
                       step.value("delayMs").toInt(0), step.value("silent").toBool(false),
                       step.value("hangUp").toBool(false), step.value("redirectTo").toString(),
                       step.value("dripMs").toInt(0), step.value("padTo").toInt(0)});
    }
    return script;
}

SampleService::DayState dayState(const QString &name)
{
    return name == QLatin1String("punched-out") ? SampleService::DayState::PunchedOut : SampleService::DayState::AtWork;
}

// Takes scripts and seeds from the test that started us; it closes stdin when it ends.
void listenForControl(StandinServer *server)
{
    PeerChannel::readCommands(server, [server](const QJsonObject &command) {
        if (command.contains("sample")) {
            server->sample().setDayState(dayState(command.value("sample").toString()));
            PeerChannel::printEvent({{"event", "sample"}});
            return;
        }
        if (command.contains("tryToLeaveFor")) {
            server->website().tryToLeaveFor(command.value("tryToLeaveFor").toString(),
                                            command.value("inPlace").toBool());
            PeerChannel::printEvent({{"event", "leaving"}});
            return;
        }
        if (command.contains("seedToken")) {
            server->website().seedToken(command.value("seedToken").toString());
            PeerChannel::printEvent({{"event", "seeded"}});
            return;
        }
        const QList<StandinServer::Step> script = parseScript(command.value("script").toArray());
        server->setScript(script);
        PeerChannel::printEvent({{"event", "script"}, {"steps", int(script.size())}});
    });
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in attendance service over HTTPS on 127.0.0.1"));
    parser.addHelpOption();
    const QCommandLineOption certOption("cert", "Server certificate chain (PEM).", "file");
    const QCommandLineOption keyOption("key", "Server private key (PEM).", "file");
    const QCommandLineOption portOption("port", "Port to listen on (0: any free port).", "port", "0");
    const QCommandLineOption sampleOption("sample", "Sample employee's day: at-work or punched-out.", "state",
                                          "at-work");
    const QCommandLineOption tokenOption("accept-token", "Accept this token without a sign-in.", "token");
    const QCommandLineOption reportOption("report-requests", "Print every request on stdout.");
    const QCommandLineOption controlOption("control", "Read scripts on stdin; quit when it closes.");
    const QCommandLineOption automaticOption("automatic-sign-in",
                                             "The website's Feishu sign-in goes through without clicks.");
    parser.addOptions(
        {certOption, keyOption, portOption, sampleOption, tokenOption, reportOption, controlOption, automaticOption});
    parser.process(app);
    if (!parser.isSet(certOption) || !parser.isSet(keyOption))
        fail(QStringLiteral("--cert and --key are required"));

    SampleService sample(dayState(parser.value(sampleOption)));
    for (const QString &token : parser.values(tokenOption))
        sample.acceptToken(token);

    StandinServer server(std::move(sample), parser.isSet(automaticOption), parser.isSet(reportOption));
    server.sslSetup(tlsConfiguration(parser.value(certOption), parser.value(keyOption)));
    const quint16 port = server.listen(QHostAddress::LocalHost, quint16(parser.value(portOption).toUInt()));
    if (port == 0)
        fail(QStringLiteral("cannot listen on port %1").arg(parser.value(portOption)));
    if (parser.isSet(controlOption))
        listenForControl(&server);
    PeerChannel::printEvent({{"event", "listening"}, {"port", port}});
    return app.exec();
}
