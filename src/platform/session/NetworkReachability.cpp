#include "platform/session/NetworkReachability.h"

#include <QNetworkInformation>

NetworkReachability::NetworkReachability(QObject *parent) : QObject(parent)
{
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return;
    using Reachability = QNetworkInformation::Reachability;
    const auto isOffline = [](Reachability reachability) {
        return reachability != Reachability::Online && reachability != Reachability::Unknown;
    };
    // Only a network seen gone counts as coming back: a backend that starts out unsure and then finds
    // the network online is no news.
    QNetworkInformation *information = QNetworkInformation::instance();
    connect(information, &QNetworkInformation::reachabilityChanged, this,
            [this, isOffline, wasOffline = isOffline(information->reachability())](Reachability reachability) mutable {
                if (reachability == Reachability::Online && wasOffline)
                    emit cameOnline();
                if (reachability != Reachability::Unknown)
                    wasOffline = isOffline(reachability);
            });
}
