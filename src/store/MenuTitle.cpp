#include "store/MenuTitle.h"

#include "worktime/DurationTexts.h"
#include "worktime/WorkedTime.h"

QString menuTitleFor(bool signedIn, const std::optional<AttendanceDay> &day, bool isBusy, const QDateTime &now)
{
    if (!signedIn)
        return QStringLiteral("考勤 登录");
    if (!day)
        return isBusy ? QStringLiteral("考勤 同步中") : QStringLiteral("考勤 暂无数据");
    const std::optional<double> worked = WorkTime::workedMinutes(day, now);
    if (!worked)
        return QStringLiteral("考勤 数据待核对");
    return QStringLiteral("已打卡 ") + WorkTime::durationText(*worked);
}
