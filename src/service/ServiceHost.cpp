#include "service/ServiceHost.h"

#include "config.h"
#include "platform/settings/Settings.h"

namespace {

QString configuredHost(const Settings &settings)
{
    const QVariant setting = settings.value(SettingsKey::serviceHost);
    if (setting.isValid())
        return setting.typeId() == QMetaType::QString ? setting.toString() : QString();
    return QStringLiteral(DYX_SERVICE_HOST);
}

// Taken from the settings at each use, so that a host written into the file while the program runs
// is the one the next request goes to; the file is read only when it changed.
std::optional<QUrl> configuredRoot(const Settings &settings)
{
    return serviceRootFor(configuredHost(settings));
}

} // namespace

std::optional<QUrl> serviceRootFor(const QString &host)
{
    static const QString forbidden = QStringLiteral("/?#@\\");
    if (host.isEmpty())
        return std::nullopt;
    // These characters could start a path, query, fragment or user info, so "host/x" is refused
    // here before QUrl interprets it.
    for (const QChar c : host) {
        if (c.isSpace() || c.category() == QChar::Other_Control || forbidden.contains(c))
            return std::nullopt;
    }
    QUrl root;
    root.setScheme(QStringLiteral("https"));
    root.setAuthority(host, QUrl::StrictMode);
    root.setPath(QStringLiteral("/"));
    if (!root.isValid() || root.host().isEmpty() || !root.userInfo().isEmpty())
        return std::nullopt;
    // A trailing colon is looked for in the text itself, since "host:" carries no port number to
    // test. port() is -1 when none is given, so only an explicit 0 is refused.
    if (host.endsWith(QLatin1Char(':')) || root.port() == 0)
        return std::nullopt;
    return root;
}

bool hasServiceHost(const Settings &settings)
{
    return configuredRoot(settings).has_value();
}

bool saveServiceHost(const Settings &settings, const QString &host)
{
    if (!serviceRootFor(host))
        return false;
    settings.setValue(SettingsKey::serviceHost, host);
    return true;
}

QUrl apiBaseURL(const Settings &settings)
{
    std::optional<QUrl> api = configuredRoot(settings);
    if (!api)
        return QUrl();
    api->setPath(QStringLiteral("/api/dyx"));
    return *api;
}

QUrl webURL(const Settings &settings)
{
    return configuredRoot(settings).value_or(QUrl());
}

bool serviceHostPinned(const Settings &settings)
{
    return settings.isLocked(SettingsKey::serviceHost);
}

QString noServiceHostText()
{
    return QStringLiteral("尚未设置考勤服务地址，请先在设置中填写服务主机");
}

bool ServiceCaCertificates::refresh(const Settings &settings)
{
    const QString path = settings.serviceCaCertificatesPath();
    if (m_path == path)
        return false;
    m_path = path;
    m_certificates = path.isEmpty()
                         ? QList<QSslCertificate>()
                         : QSslCertificate::fromPath(path, QSsl::Pem, QSslCertificate::PatternSyntax::FixedString);
    return true;
}
