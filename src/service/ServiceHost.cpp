#include "service/ServiceHost.h"

#include "config.h"
#include "platform/UserDefaults.h"

namespace {

const QString hostKey = QStringLiteral("dyx.service.host");

QString configuredHost()
{
    const QVariant setting = UserDefaults::standard().value(hostKey);
    if (setting.isValid())
        return setting.typeId() == QMetaType::QString ? setting.toString() : QString();
    return QStringLiteral(DYX_SERVICE_HOST);
}

// Read once; replaced only when the user enters a host.
std::optional<QUrl> &configuredRoot()
{
    static std::optional<QUrl> root = serviceRootFor(configuredHost());
    return root;
}

} // namespace

std::optional<QUrl> serviceRootFor(const QString &host)
{
    static const QString forbidden = QStringLiteral("/?#@\\");
    if (host.isEmpty())
        return std::nullopt;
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
    if (host.endsWith(QLatin1Char(':')) || root.port() == 0)
        return std::nullopt;
    return root;
}

bool hasServiceHost()
{
    return configuredRoot().has_value();
}

bool saveServiceHost(const QString &host)
{
    std::optional<QUrl> root = serviceRootFor(host);
    if (!root)
        return false;
    UserDefaults::standard().setValue(hostKey, host);
    configuredRoot() = std::move(root);
    return true;
}

QUrl apiBaseURL()
{
    if (!configuredRoot())
        return QUrl();
    QUrl api = *configuredRoot();
    api.setPath(QStringLiteral("/api/dyx"));
    return api;
}

QUrl webURL()
{
    return configuredRoot().value_or(QUrl());
}

bool serviceHostPinned()
{
    return UserDefaults::standard().isLocked(hostKey);
}

QString noServiceHostText()
{
    return QStringLiteral("尚未设置考勤服务地址，请先在设置中填写服务主机");
}

QList<QSslCertificate> serviceCaCertificates()
{
    static const QList<QSslCertificate> certificates = [] {
        const QString path = UserDefaults::standard().value(QStringLiteral("dyx.service.caCertificates")).toString();
        return path.isEmpty() ? QList<QSslCertificate>()
                              : QSslCertificate::fromPath(path, QSsl::Pem, QSslCertificate::PatternSyntax::FixedString);
    }();
    return certificates;
}
