#pragma once

#include "service/ProxyRules.h"

#include <QCoroTask>
#include <QProcessEnvironment>
#include <QUrl>

// The proxy rules for connections to `url`: the environment's when it says anything about a proxy for
// HTTPS, else what the desktop's proxy setting gives for that URL, else none (direct).
QCoro::Task<ProxyRules> proxyRulesFor(QUrl url, QProcessEnvironment environment);
