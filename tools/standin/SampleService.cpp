#include "SampleService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTimeZone>

namespace {

QByteArray envelope(const QJsonValue &payload)
{
    return QJsonDocument(QJsonObject{{"isSucc", true}, {"res", payload}}).toJson(QJsonDocument::Compact);
}

QByteArray refusal(const QString &message)
{
    return QJsonDocument(QJsonObject{{"isSucc", false}, {"err", QJsonObject{{"message", message}}}})
        .toJson(QJsonDocument::Compact);
}

QString timestamp(const QDateTime &instant)
{
    return instant.toTimeZone(QTimeZone("Asia/Shanghai")).toString(Qt::ISODate);
}

} // namespace

QByteArray SampleService::login(const QByteArray &requestBody)
{
    const QJsonObject request = QJsonDocument::fromJson(requestBody).object();
    if (request.value("username").toString().trimmed().isEmpty() || request.value("password").toString() != "demo")
        return refusal(QStringLiteral("账号或密码错误"));
    const QString token =
        QStringLiteral("standin-%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    m_tokens.insert(token);
    const QString expiresAt = timestamp(QDateTime::currentDateTimeUtc().addDays(7));
    return envelope(QJsonObject{
        {"user", QJsonObject{{"name", QStringLiteral("林晓雨")}}}, {"token", token}, {"expiresAt", expiresAt}});
}

QByteArray SampleService::attendance(const QByteArray &authorization, const QByteArray &requestBody) const
{
    const QString token = QString::fromUtf8(authorization).remove(0, int(qstrlen("Bearer ")));
    if (!authorization.startsWith("Bearer ") || !m_tokens.contains(token))
        return refusal(QStringLiteral("登录已过期，请重新登录"));
    const QString date = QJsonDocument::fromJson(requestBody).object().value("date").toString();
    return todaysRecord(date);
}

QByteArray SampleService::todaysRecord(const QString &date) const
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QJsonObject day{{"date", date}, {"annualMinutes", 0}, {"approvedHome", false}};
    if (m_state == DayState::AtWork) {
        day["first"] = timestamp(now.addSecs(-(6 * 3600 + 35 * 60)));
        day["totalMinutes"] = 0;
    } else {
        day["first"] = timestamp(now.addSecs(-(10 * 3600 + 5 * 60)));
        day["last"] = timestamp(now.addSecs(-5 * 60));
        day["totalMinutes"] = 540;
        day["effectiveMinutes"] = 540;
    }
    const QJsonObject employee{{"userId", "u10086"}, {"name", QStringLiteral("林晓雨")}, {"days", QJsonArray{day}}};
    return envelope(QJsonObject{{"board", QJsonObject{{"employeeList", QJsonArray{employee}}}}});
}
