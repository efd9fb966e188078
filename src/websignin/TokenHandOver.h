#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// How the web sign-in helper hands the website's token to the tray program on its stdout: one JSON line,
// {"token": "…"}.
QByteArray tokenHandOverLine(const QString &token);

// The token in one line the helper wrote; absent unless the line is exactly such an object (white space
// around it aside) with a non-empty token. A token that holds a control character is refused too: it
// would travel on in a header line of every call to the service.
std::optional<QString> tokenFromHandOver(const QByteArray &output);
