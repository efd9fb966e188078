/*
 * Carries the reminder, the test message and the availability question to one DesktopNotifications
 * object and folds what comes back into a Result. Each coroutine waits for the desktop's outcome
 * and passes it through answer(), so the three report in the same terms. The labels in the texts
 * are taken from WorkTime::targets, the table dueTarget() also picks its targets from.
 */
#include "reminders/AttendanceNotifications.h"

#include "config.h"
#include "platform/notifications/DesktopNotifications.h"
#include "worktime/WorkingDay.h"

#include <QStringList>

namespace {

// Only Failed becomes an error. Done gives true and any other status gives false without an error,
// which ReminderScheduler::check() reports as NotShown rather than Failed.
Result<bool, NotificationError> answer(const DesktopNotifications::Outcome &outcome)
{
    using Status = DesktopNotifications::Outcome::Status;
    if (outcome.status == Status::Failed)
        return NotificationError{outcome.error};
    return outcome.status == Status::Done;
}

// The match is exact: a number of minutes that is not in the table gives an empty view, and the
// title then has nothing in place of %1.
QStringView targetLabel(int target)
{
    for (const WorkTime::Target &known : WorkTime::targets) {
        if (known.minutes == target)
            return known.label;
    }
    return {};
}

} // namespace

AttendanceNotifications::AttendanceNotifications(QObject *parent)
    : QObject(parent),
      m_desktop(new DesktopNotifications(QStringLiteral("蓝杉杉考勤"), QStringLiteral(DYX_PROGRAM_NAME),
                                         {{QStringLiteral("sound-name"), QStringLiteral("message-new-instant")},
                                          {QStringLiteral("desktop-entry"), QStringLiteral(DYX_PROGRAM_NAME)}},
                                         this))
{
}

QString AttendanceNotifications::reminderTitle(int target)
{
    return QStringLiteral("已打卡%1，记得打下班卡").arg(targetLabel(target));
}

QCoro::Task<Result<bool, NotificationError>> AttendanceNotifications::authorize()
{
    co_return answer(co_await m_desktop->available());
}

QCoro::Task<Result<bool, NotificationError>> AttendanceNotifications::sendReminder(int target, QString key)
{
    co_return answer(co_await m_desktop->show(key, reminderTitle(target),
                                              QStringLiteral("暂未查询到下班卡。请打开飞书核对，先打卡，避免忘记。")));
}

QCoro::Task<Result<bool, NotificationError>> AttendanceNotifications::sendTest()
{
    QStringList targets;
    for (const WorkTime::Target &target : WorkTime::targets)
        targets << target.label.toString();
    co_return answer(co_await m_desktop->show(
        QStringLiteral("dyx.punch-reminder-test"), QStringLiteral("蓝杉杉考勤 · 通知测试"),
        QStringLiteral("通知测试成功。到达%1且未查询到下班卡时，将在这里提醒。").arg(targets.join(u'、'))));
}
