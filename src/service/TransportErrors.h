#pragma once

#include <QNetworkReply>
#include <QString>

// The Chinese text for a failed transfer, as a Chinese desktop would word it. `proxyName` (host:port) is
// the proxy the transfer went through, if any.
QString transportErrorDescription(QNetworkReply::NetworkError error, const QString &proxyName = {});

// A proxy that cannot be reached or refuses the connection, and one that asks for credentials, for the
// tray program and the web sign-in alike.
QString proxyUnreachableText(const QString &proxyName);
QString proxyAuthenticationText(const QString &proxyName);
