#include "StandinSession.h"

#include "platform/settings/Settings.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

StandinSession::~StandinSession()
{
    // A closed stdin is the stand-in's word to quit.
    m_process.closeWriteChannel();
    m_process.waitForFinished(3000);
}

bool StandinSession::start(const QString &certs)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/dyx-standin"),
                    {QStringLiteral("--cert"), certs + QStringLiteral("/server.pem"), QStringLiteral("--key"),
                     certs + QStringLiteral("/server.key"), QStringLiteral("--control"),
                     QStringLiteral("--automatic-sign-in")});
    if (!m_process.waitForReadyRead(10000))
        return false;
    m_port = quint16(QJsonDocument::fromJson(m_process.readLine()).object().value("port").toInt());
    if (m_port == 0)
        return false;
    SettingsFiles files;
    const Settings settings = Settings::standard(files);
    settings.setValue(SettingsKey::serviceHost, host());
    settings.setValue(SettingsKey::serviceCaCertificates, certs + QStringLiteral("/ca.pem"));
    return true;
}

void StandinSession::setSampleDay(const QString &state)
{
    // The newline ends the command for the reader. QProcess buffers the write, so it goes out once
    // the event loop runs.
    m_process.write(QJsonDocument(QJsonObject{{"sample", state}}).toJson(QJsonDocument::Compact) + '\n');
}
