/*
 * Writes and reads the one-line JSON form of the token, keeping both sides of the format together.
 */
#include "websignin/TokenHandOver.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

QByteArray tokenHandOverLine(const QString &token)
{
    // Compact JSON escapes line breaks inside strings, so the only newline is the one that ends
    // the line.
    return QJsonDocument(QJsonObject{{"token", token}}).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<QString> tokenFromHandOver(const QByteArray &output)
{
    // Malformed JSON or a non-string token becomes an empty string here, which is refused below.
    const QJsonValue value = QJsonDocument::fromJson(output.trimmed()).object().value(QLatin1String("token"));
    const QString token = value.toString();
    const bool control =
        std::any_of(token.cbegin(), token.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
    if (token.isEmpty() || control)
        return std::nullopt;
    return token;
}
