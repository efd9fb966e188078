#include "service/TransportErrors.h"

QString proxyUnreachableText(const QString &proxyName)
{
    return QStringLiteral("无法通过代理服务器 %1 连接考勤服务，请检查网络或代理设置").arg(proxyName);
}

QString proxyAuthenticationText(const QString &proxyName)
{
    return QStringLiteral("代理服务器 %1 要求身份验证，请检查代理设置中的用户名和密码").arg(proxyName);
}

QString transportErrorDescription(QNetworkReply::NetworkError error, const QString &proxyName)
{
    switch (error) {
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("请求已取消");
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return QStringLiteral("连接考勤服务超时，请检查网络后重试");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("找不到考勤服务器，请检查网络或服务地址");
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("考勤服务器拒绝了连接");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("考勤服务器意外断开了连接");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("无法与考勤服务器建立安全连接（证书不受信任或无效）");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return QStringLiteral("网络连接已断开，请检查网络后重试");
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("考勤服务的重定向无效");
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return proxyAuthenticationText(proxyName);
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::UnknownProxyError:
        return proxyUnreachableText(proxyName);
    default:
        return QStringLiteral("网络请求失败（错误代码 %1）").arg(int(error));
    }
}
