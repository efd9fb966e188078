#include "app/StatusLine.h"

#include "platform/secrets/Keychain.h"
#include "store/AttendanceState.h"
#include "store/AttendanceStore.h"
#include "worktime/DaySnapshot.h"
#include "worktime/TargetMetric.h"
#include "worktime/WorkingDay.h"

#include <QJsonDocument>

#include <cstdio>

namespace StatusLine {

QJsonObject describe(const AttendanceStore &store, const QDateTime &now)
{
    const QString title = store.menuTitle();
    const TargetMetric next = targetMetric(WorkTime::daySnapshot(store.day(), now));
    QJsonObject departures;
    QStringList departureLine;
    for (const WorkTime::Target &target : WorkTime::targets) {
        const QString departure = store.departureText(target.minutes, now);
        departures.insert(target.label, departure);
        departureLine << QStringLiteral("%1 %2").arg(target.label, departure);
    }
    QStringList tooltip{title};
    if (store.token()) {
        tooltip << QStringLiteral("已打卡 ") + store.elapsedText(now) << next.title + QLatin1Char(' ') + next.value
                << departureLine.join(QStringLiteral(" · "));
    }
    if (!store.message().isEmpty())
        tooltip << store.message();
    const AttendanceState state =
        attendanceStateFor(store.token().has_value(), store.day(), store.isBusy(), store.workedMinutes(now));
    // Bars read the tooltip as markup (waybar's is Pango), and it holds the service's words. The title
    // is only our own words and figures, so `text` stays the plain line that `--status` prints.
    return {{"text", title},
            {"tooltip", tooltip.join(QLatin1Char('\n')).toHtmlEscaped()},
            {"class", attendanceStateName(state)},
            {"worked", store.elapsedText(now)},
            {"next", QJsonObject{{"label", next.title}, {"value", next.value}}},
            {"departures", departures},
            {"message", store.message()}};
}

QCoro::Task<int> print(bool json)
{
    // Never a prompt, and never a change to the keychain: the tray program beside it does that.
    SharedState shared;
    const Keychain::Reading reading =
        co_await shared.keychain.read(Keychain::tokenService, Keychain::tokenAccount, Keychain::Prompting::Never);
    AttendanceStore store(shared, false);
    store.leaveKeychainAlone();
    store.applyStoredToken(reading);
    try {
        co_await store.refresh();
    } catch (...) {
        store.recoverFromFailure(); // the line is printed, and the program ends, whatever went wrong
    }
    const QByteArray line =
        json ? QJsonDocument(describe(store, store.now())).toJson(QJsonDocument::Compact) : store.menuTitle().toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    co_return 0;
}

} // namespace StatusLine
