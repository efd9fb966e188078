/*
 * Answers sign-in and attendance requests with JSON built in memory. login() issues a token into
 * m_tokens, and attendance() requires one from that set before it builds the day's record. The
 * record follows the current DayState, so a change shows in the next answer.
 */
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

// Converts to Shanghai time first, so the ISO text carries that zone's offset.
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
    // Sixteen hexadecimal digits, padded with zeros: 255 would give standin-00000000000000ff.
    const QString token =
        QStringLiteral("standin-%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    m_tokens.insert(token);
    const QString expiresAt = timestamp(QDateTime::currentDateTimeUtc().addDays(7));
    return envelope(QJsonObject{
        {"user", QJsonObject{{"name", QStringLiteral("林晓雨")}}}, {"token", token}, {"expiresAt", expiresAt}});
}

QByteArray SampleService::attendance(const QByteArray &authorization, const QByteArray &requestBody) const
{
    // Cuts seven characters whatever they are; the result counts only if the prefix check below
    // passes.
    const QString token = QString::fromUtf8(authorization).remove(0, int(qstrlen("Bearer ")));
    if (!authorization.startsWith("Bearer ") || !m_tokens.contains(token))
        return refusal(QStringLiteral("登录已过期，请重新登录"));
    const QString date = QJsonDocument::fromJson(requestBody).object().value("date").toString();
    return todaysRecord(date);
}

QByteArray SampleService::todaysRecord(const QString &date) const
{
    QJsonObject day{{"date", date},
                    {"first", date + QStringLiteral("T08:56:12+08:00")},
                    {"annualMinutes", 0},
                    {"approvedHome", false}};
    // At work the record has no "last" and no "effectiveMinutes", and the total stays 0.
    if (m_state == DayState::AtWork) {
        day["totalMinutes"] = 0;
    } else {
        // 08:56:12 to 18:07:40 is 551 whole minutes; less 90 for lunch that leaves the 461 below.
        // Changing either punch means recalculating both totals.
        day["last"] = date + QStringLiteral("T18:07:40+08:00");
        // The time between the punches less the lunch break, as the service counts it.
        day["totalMinutes"] = 461;
        day["effectiveMinutes"] = 461;
    }
    const QJsonObject employee{{"userId", "u10086"}, {"name", QStringLiteral("林晓雨")}, {"days", QJsonArray{day}}};
    // Readers find the day at res.board.employeeList[0].days[0].
    return envelope(QJsonObject{{"board", QJsonObject{{"employeeList", QJsonArray{employee}}}}});
}
