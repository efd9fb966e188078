#include "store/MenuTitle.h"

#include "store/AttendanceState.h"
#include "worktime/DurationTexts.h"
#include "worktime/WorkedTime.h"

#include <algorithm>

namespace {

QString workedTitle(double minutes)
{
    return QStringLiteral("已打卡 ") + WorkTime::durationText(minutes);
}

} // namespace

QString menuTitleFor(bool signedIn, const std::optional<AttendanceDay> &day, bool isBusy, const QDateTime &now)
{
    const std::optional<double> worked = WorkTime::workedMinutes(day, now);
    switch (attendanceStateFor(signedIn, day, isBusy, worked)) {
    case AttendanceState::SignedOut:
        return QStringLiteral("考勤 登录");
    case AttendanceState::Syncing:
        return QStringLiteral("考勤 同步中");
    case AttendanceState::NoData:
        return QStringLiteral("考勤 暂无数据");
    case AttendanceState::Unverified:
        return QStringLiteral("考勤 数据待核对");
    case AttendanceState::AtWork:
    case AttendanceState::OffWork:
        break;
    }
    return workedTitle(*worked);
}

std::optional<QDateTime> nextMenuTitleChange(bool signedIn, const std::optional<AttendanceDay> &day,
                                             const QDateTime &now)
{
    // Signed in with a record, the title is the whole minutes worked, or says that there are none.
    return signedIn ? WorkTime::nextWorkedMinute(day, now) : std::nullopt;
}

QString widestMenuTitle()
{
    // Measured in display columns: a CJK character takes two, a digit or space one.
    const auto columns = [](const QString &title) {
        qsizetype count = 0;
        for (const QChar c : title)
            count += c.unicode() >= 0x2E80 ? 2 : 1;
        return count;
    };
    const QStringList samples = menuTitleSamples();
    return *std::max_element(samples.cbegin(), samples.cend(),
                             [&](const QString &a, const QString &b) { return columns(a) < columns(b); });
}

QStringList menuTitleSamples()
{
    const AttendanceDay unpunched;
    // A working day holds at most 12 hours of work, so two digits each for hours and minutes.
    return {menuTitleFor(false, std::nullopt, false, {}), menuTitleFor(true, std::nullopt, true, {}),
            menuTitleFor(true, std::nullopt, false, {}), menuTitleFor(true, unpunched, false, {}),
            workedTitle(10 * 60 + 10)};
}
