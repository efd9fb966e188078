#pragma once

#include <QNetworkReply>
#include <QString>

// The Chinese text for a failed transfer, as a Chinese desktop would word it.
QString transportErrorDescription(QNetworkReply::NetworkError error);
