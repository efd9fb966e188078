#include "app/StatusLine.h"

#include "service/Keychain.h"
#include "store/AttendanceState.h"
#include "store/AttendanceStore.h"
#include "worktime/TargetMetric.h"

#include <QJsonDocument>

#include <cstdio>

namespace StatusLine {

QJsonObject describe(const AttendanceStore &store, const QDateTime &now)
{
    const QString title = store.menuTitle();
    const TargetMetric next = targetMetric(store.day(), now);
    const QJsonObject departures{{"5h", store.departureText(300, now)},
                                 {"7.5h", store.departureText(450, now)},
                                 {"9h", store.departureText(540, now)}};
    QStringList tooltip{title};
    if (store.token()) {
        tooltip << QStringLiteral("已打卡 ") + store.elapsedText(now) << next.title + QLatin1Char(' ') + next.value
                << QStringLiteral("5h %1 · 7.5h %2 · 9h %3")
                       .arg(departures["5h"].toString(), departures["7.5h"].toString(), departures["9h"].toString());
    }
    if (!store.message().isEmpty())
        tooltip << store.message();
    const AttendanceState state = attendanceStateFor(store.token().has_value(), store.day(), store.isBusy(), now);
    return {{"text", title},
            {"tooltip", tooltip.join(QLatin1Char('\n'))},
            {"class", attendanceStateName(state)},
            {"worked", store.elapsedText(now)},
            {"next", QJsonObject{{"label", next.title}, {"value", next.value}}},
            {"departures", departures},
            {"message", store.message()}};
}

QCoro::Task<int> print(bool json)
{
    AttendanceStore store(false, Keychain::read(Keychain::tokenService, Keychain::tokenAccount));
    try {
        co_await store.refresh();
    } catch (...) {
        store.recoverFromFailure(); // the line is printed, and the program ends, whatever went wrong
    }
    const QByteArray line = json ? QJsonDocument(describe(store, store.now())).toJson(QJsonDocument::Compact)
                                 : store.menuTitle().toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    co_return 0;
}

} // namespace StatusLine
