/*
 * Maps Qt's network error codes to the sentence the user reads, with codes that call for the same
 * advice sharing one text. It keeps no state, and a code without a case of its own still gets an
 * answer.
 */
#include "service/TransportErrors.h"

QString transportErrorDescription(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("请求已取消");
    case QNetworkReply::TimeoutError:
    // A proxy timeout is worded as a plain timeout, apart from the other proxy failures below.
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
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        return QStringLiteral("无法通过代理服务器连接考勤服务");
    // Keeps the number so that a report can be traced: ContentNotFoundError, which is 203, ends in
    // "错误代码 203".
    default:
        return QStringLiteral("网络请求失败（错误代码 %1）").arg(int(error));
    }
}
