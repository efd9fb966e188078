#pragma once

#include <QNetworkReply>
#include <QString>

// The Chinese text for a failed transfer, as a Chinese desktop would word it. `timedOut` tells a
// transfer timeout from a cancellation: Qt reports both as OperationCanceledError.
QString transportErrorDescription(QNetworkReply::NetworkError error, bool timedOut);
