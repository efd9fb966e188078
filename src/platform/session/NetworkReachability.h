#pragma once

#include <QObject>

// Tells when the computer's network comes back online, as the desktop's network service sees it (Qt's
// network information backend). Where no backend can tell, it stays silent.
class NetworkReachability : public QObject
{
    Q_OBJECT

public:
    explicit NetworkReachability(QObject *parent = nullptr);

signals:
    void cameOnline();
};
