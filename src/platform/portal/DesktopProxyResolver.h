#pragma once

#include <QCoroTask>
#include <QStringList>
#include <QUrl>

#include <optional>

// The proxies the desktop's own proxy setting gives for a URL (GNOME's, for one), through the desktop
// portal's resolver: URIs such as "http://proxy.example:3128" or "direct://", best first. Nothing when
// there is no portal or it does not answer within a few seconds.
QCoro::Task<std::optional<QStringList>> desktopProxiesFor(QUrl url);
