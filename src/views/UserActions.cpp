/*
 * Describes the user's commands in one place, so that their grouping, titles and states agree
 * wherever they are offered, and carries them out. The state functions read the store or the
 * autostart setting at each call and remember nothing, so a caller has to ask again after a
 * change. triggerUserAction is where changes are made, through the store or LoginAutostart.
 */
#include "views/UserActions.h"

#include "platform/DetachedTask.h"
#include "platform/autostart/LoginAutostart.h"
#include "store/AttendanceStore.h"

const QList<QList<UserAction>> &userActionGroups()
{
    // Built on the first call and kept, so the returned reference stays valid. OpenPanel has a
    // title but belongs to no group.
    static const QList<QList<UserAction>> groups{
        {UserAction::Refresh, UserAction::OpenWebsite},
        {UserAction::TogglePunchReminders, UserAction::TestPunchNotification, UserAction::ToggleLoginAutostart},
        {UserAction::Logout, UserAction::Quit}};
    return groups;
}

QString userActionTitle(UserAction action)
{
    switch (action) {
    case UserAction::OpenPanel:
        return QStringLiteral("打开考勤面板");
    case UserAction::Refresh:
        return QStringLiteral("刷新");
    case UserAction::OpenWebsite:
        return QStringLiteral("打开蓝杉杉");
    case UserAction::TogglePunchReminders:
        return QStringLiteral("下班打卡提醒");
    case UserAction::TestPunchNotification:
        return QStringLiteral("发送测试通知");
    case UserAction::ToggleLoginAutostart:
        return QStringLiteral("登录时自动启动");
    case UserAction::Logout:
        return QStringLiteral("退出登录");
    case UserAction::Quit:
        break;
    }
    // Quit's title stands after the switch so that every path returns a text; without a default
    // label, compilers can warn about an action left out.
    return QStringLiteral("退出应用");
}

std::optional<bool> userActionChecked(UserAction action, const AttendanceStore &store)
{
    if (action == UserAction::TogglePunchReminders)
        return store.remindersEnabled();
    if (action == UserAction::ToggleLoginAutostart)
        return LoginAutostart::isEnabled();
    // nullopt marks an action without a checkmark, as opposed to false, a switch that is off.
    return std::nullopt;
}

bool userActionEnabled(UserAction action, const AttendanceStore &store)
{
    // Only Refresh is ever disabled: it needs a token and a store that is not busy.
    return action != UserAction::Refresh || (store.token() && !store.isBusy());
}

bool userActionShown(UserAction action, const AttendanceStore &store)
{
    return action != UserAction::Logout || store.token();
}

void triggerUserAction(UserAction action, AttendanceStore &store)
{
    switch (action) {
    case UserAction::OpenPanel:
        // Does nothing: this function has only the store to act on, so a caller offering OpenPanel
        // opens the panel itself.
        return;
    case UserAction::Refresh:
        startDetached(&store, [](AttendanceStore &s) { return s.refresh(); });
        return;
    case UserAction::OpenWebsite:
        startDetached(&store, [](AttendanceStore &s) { return s.openWebsite(); });
        return;
    case UserAction::TogglePunchReminders:
        store.togglePunchReminders();
        return;
    case UserAction::TestPunchNotification:
        startDetached(&store, [](AttendanceStore &s) { return s.testPunchNotification(); });
        return;
    case UserAction::ToggleLoginAutostart:
        // The checkmark follows the entry on disk, so a write that fails leaves the switch off.
        if (LoginAutostart::isEnabled())
            LoginAutostart::disable();
        else
            LoginAutostart::enable();
        return;
    case UserAction::Logout:
        store.logout();
        return;
    case UserAction::Quit:
        store.quit();
        return;
    }
}
