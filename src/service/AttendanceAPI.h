#pragma once

#include "platform/settings/Settings.h"
#include "service/Result.h"
#include "service/ServiceHost.h"
#include "service/ServiceRecords.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>

#include <chrono>
#include <optional>

class QNetworkAccessManager;

// Client of the attendance service. It keeps nothing between calls: the caller passes the token to
// each call. Each call takes the proxy that proxyRulesFor() chooses. Destroying it aborts the calls in
// flight, so their callers resume.
class AttendanceAPI : public QObject
{
    Q_OBJECT

public:
    // The service `settings` name: apiBaseURL() and ServiceCaCertificates, taken again for each call so
    // that a changed setting applies without a restart.
    explicit AttendanceAPI(Settings settings, QObject *parent = nullptr);
    // Certificates are checked against caCertificates, or the system's CAs when it is empty.
    AttendanceAPI(QUrl baseURL, QList<QSslCertificate> caCertificates, QObject *parent = nullptr);
    ~AttendanceAPI() override;

    QCoro::Task<Result<LoginResult>> login(QString username, QString password);
    QCoro::Task<Result<AttendanceResponse>> attendance(QString token, QString date);

    // The deadline of each call, from sending to the last byte of the reply: 60 s in the product; tests
    // shorten it.
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

private:
    void trust(const QList<QSslCertificate> &caCertificates);
    void followSettings();
    template <typename T>
    QCoro::Task<Result<T>> post(QString path, QMap<QString, QString> body, std::optional<QString> token);

    QUrl m_baseURL;
    std::optional<QSslConfiguration> m_tls; // only when extra CAs are trusted
    std::optional<Settings> m_settings;     // only when following the settings
    ServiceCaCertificates m_configuredCas;
    bool m_connectionsOutdated = false; // opened before the CAs changed
    std::chrono::milliseconds m_timeout{std::chrono::seconds(60)};
    QNetworkAccessManager *m_network;
};
