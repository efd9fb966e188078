#include "service/AttendanceAPI.h"

#include "service/ProxyChoice.h"
#include "service/ReplyLimits.h"
#include "service/ServiceHost.h"
#include "service/TransportErrors.h"
#include "service/WireDecoding.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <nlohmann/json.hpp>

#include <memory>

namespace {

struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

// A compact JSON object of text members, or nothing when a text is not valid Unicode.
std::optional<QByteArray> serialise(const QMap<QString, QString> &body)
{
    nlohmann::json object = nlohmann::json::object();
    for (auto it = body.cbegin(); it != body.cend(); ++it) {
        if (!it.key().isValidUtf16() || !it.value().isValidUtf16())
            return std::nullopt;
        object[it.key().toStdString()] = it.value().toStdString();
    }
    return QByteArray::fromStdString(object.dump());
}

// CR, LF, NUL and the other control characters would end or split the header line.
bool fitsInHeader(const QString &value)
{
    return std::none_of(value.cbegin(), value.cend(),
                        [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

// Through the proxy by CONNECT (the service is HTTPS only), or straight to the service; never the
// system's own proxy lookup, which reads the environment by other rules.
QNetworkProxy networkProxy(const std::optional<ProxyServer> &proxy)
{
    if (!proxy)
        return QNetworkProxy(QNetworkProxy::NoProxy);
    return QNetworkProxy(QNetworkProxy::HttpProxy, proxy->host, proxy->port, proxy->user, proxy->password);
}

// Qt 6.4 reports a proxy that refuses the connection or the tunnel as an unknown error ("Proxy
// connection refused", "Proxy denied connection"), measured.
std::optional<QNetworkReply::NetworkError> proxyFailure(QNetworkReply::NetworkError error)
{
    if (error == QNetworkReply::UnknownNetworkError)
        return QNetworkReply::ProxyConnectionRefusedError;
    if (error >= QNetworkReply::ProxyConnectionRefusedError && error <= QNetworkReply::UnknownProxyError)
        return error;
    return std::nullopt;
}

} // namespace

AttendanceAPI::AttendanceAPI(Settings settings, QObject *parent) : AttendanceAPI(QUrl(), {}, parent)
{
    m_settings = std::move(settings);
}

AttendanceAPI::AttendanceAPI(QUrl baseURL, QList<QSslCertificate> caCertificates, QObject *parent)
    : QObject(parent), m_baseURL(std::move(baseURL)), m_network(new QNetworkAccessManager(this))
{
    trust(caCertificates);
}

void AttendanceAPI::trust(const QList<QSslCertificate> &caCertificates)
{
    // The configured CAs replace the system's for this one service, as curl's --cacert does: adding them
    // would make Qt parse every system root up front (about 4 MiB held for the program's life) instead
    // of looking the one it needs up on demand.
    m_tls.reset();
    if (!caCertificates.isEmpty()) {
        m_tls = QSslConfiguration::defaultConfiguration();
        m_tls->setCaCertificates(caCertificates);
    }
}

void AttendanceAPI::followSettings()
{
    m_baseURL = apiBaseURL(*m_settings);
    if (m_configuredCas.refresh(*m_settings)) {
        trust(m_configuredCas.certificates());
        m_connectionsOutdated = true;
    }
    // Qt goes on using a connection to a host with the TLS configuration it was opened with. Dropping
    // them would cut the calls in flight, so that waits for a moment without any.
    const QList<QNetworkReply *> replies = m_network->findChildren<QNetworkReply *>();
    if (m_connectionsOutdated &&
        std::none_of(replies.cbegin(), replies.cend(), [](QNetworkReply *reply) { return reply->isRunning(); })) {
        m_network->clearConnectionCache();
        m_connectionsOutdated = false;
    }
}

AttendanceAPI::~AttendanceAPI()
{
    for (QNetworkReply *reply : m_network->findChildren<QNetworkReply *>()) {
        if (reply->isRunning())
            reply->abort();
    }
}

QCoro::Task<Result<LoginResult>> AttendanceAPI::login(QString username, QString password)
{
    QMap<QString, QString> body{{QStringLiteral("username"), username}, {QStringLiteral("password"), password}};
    co_return co_await post<LoginResult>(QStringLiteral("auth/Login"), std::move(body), std::nullopt);
}

QCoro::Task<Result<AttendanceResponse>> AttendanceAPI::attendance(QString token, QString date)
{
    QMap<QString, QString> body{{QStringLiteral("date"), date}, {QStringLiteral("period"), QStringLiteral("day")}};
    co_return co_await post<AttendanceResponse>(QStringLiteral("attendance/GetPersonalAttendance"), std::move(body),
                                                std::move(token));
}

template <typename T>
QCoro::Task<Result<T>> AttendanceAPI::post(QString path, QMap<QString, QString> body, std::optional<QString> token)
{
    if (m_settings)
        followSettings();
    if (m_baseURL.isEmpty())
        co_return ServiceError{ServiceError::Kind::Setup, noServiceHostText()};
    if (token && !fitsInHeader(*token))
        co_return ServiceError{ServiceError::Kind::Setup,
                               QStringLiteral("保存的登录凭据含有无法发送的字符，请退出后重新登录")};
    const std::optional<QByteArray> json = serialise(body);
    if (!json)
        co_return ServiceError{ServiceError::Kind::Serialisation, QStringLiteral("请求内容含有无法编码的字符")};

    QUrl url = m_baseURL;
    url.setPath(url.path() + QLatin1Char('/') + path);
    // Asked anew for each call: the desktop's setting follows the network the computer is on.
    const QPointer<AttendanceAPI> self(this);
    const ProxyRules proxies = co_await proxyRulesFor(url, QProcessEnvironment::systemEnvironment());
    if (!self)
        co_return ServiceError{ServiceError::Kind::Transport,
                               transportErrorDescription(QNetworkReply::OperationCanceledError)};
    if (!proxies.fault.isEmpty())
        co_return ServiceError{ServiceError::Kind::Setup, proxies.fault};
    const std::optional<ProxyServer> proxy = proxyServerFor(proxies, url);
    // Every call goes to the one service, so calls in flight keep the same proxy.
    m_network->setProxy(networkProxy(proxy));

    QNetworkRequest request(url);
    // Qt would follow a redirect to any https host with the token and re-post the password there. The
    // service has no reason to redirect its API, so none is followed: a 3xx is an answer like any other.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("Content-Type", "application/json");
    if (token)
        request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    if (m_tls)
        request.setSslConfiguration(*m_tls);

    const std::unique_ptr<QNetworkReply, DeleteLater> reply(m_network->post(request, *json));
    const ReplyLimits *limits = new ReplyLimits(reply.get(), m_timeout);
    co_await reply.get();

    if (limits->breach())
        co_return *limits->breach();
    const QString proxyName = proxy ? proxy->name() : QString();
    // A proxy that refuses the tunnel answers with a status of its own, not the service's.
    if (const std::optional<QNetworkReply::NetworkError> failure = proxyFailure(reply->error()); proxy && failure)
        co_return ServiceError{ServiceError::Kind::Transport, transportErrorDescription(*failure, proxyName)};
    // Qt reports some statuses (400, 407, 418, …) as transport errors, yet they are answers of the service.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299))
        co_return APIErrorType::invalidResponse();
    if (reply->error() != QNetworkReply::NoError)
        co_return ServiceError{ServiceError::Kind::Transport, transportErrorDescription(reply->error(), proxyName)};
    if (!status.isValid())
        co_return APIErrorType::invalidResponse();

    Result<APIEnvelope<T>> envelope = decodeEnvelope<T>(reply->readAll());
    if (!envelope.ok())
        co_return envelope.error();
    co_return envelope.value().outcome();
}
