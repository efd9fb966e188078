#pragma once

#include "service/ProxyRules.h"

#include <QStringList>

// The web engine's switches for the proxy rules the tray program follows, so that the website and the
// sign-in pages of other hosts take the way the tray program's own connections would. Credentials are
// not among them (switches are visible to every local user); the window answers the proxy's request
// for them.
QStringList webEngineProxySwitches(const ProxyRules &rules);
