/*
 * Maps each footer action to its title, its availability and its effect, so that the places
 * offering it need no rules of their own. Nothing is cached: titles and availability are computed
 * from the store and the autostart entry at each call, so a menu has to ask again after an action
 * to show the new state.
 */
#include "views/FooterActions.h"

#include "platform/DetachedTask.h"
#include "platform/LoginAutostart.h"
#include "store/AttendanceStore.h"

QString footerActionTitle(FooterAction action, const AttendanceStore &store)
{
    switch (action) {
    case FooterAction::Refresh:
        return QStringLiteral("刷新");
    case FooterAction::OpenWebsite:
        return QStringLiteral("打开蓝杉杉");
    case FooterAction::TogglePunchReminders:
        return store.remindersEnabled() ? QStringLiteral("✓ 下班打卡提醒") : QStringLiteral("开启下班打卡提醒");
    case FooterAction::TestPunchNotification:
        return QStringLiteral("发送测试通知");
    case FooterAction::ToggleLoginAutostart:
        return LoginAutostart::isEnabled() ? QStringLiteral("✓ 登录时自动启动")
                                           : QStringLiteral("登录时自动启动");
    case FooterAction::Logout:
        return QStringLiteral("退出登录");
    case FooterAction::Quit:
        // Quit leaves the switch and takes the return at the end, which gives the function a value
        // on every path without a default label that would silence the compiler about a new
        // action.
        break;
    }
    return QStringLiteral("退出应用");
}

bool footerActionEnabled(FooterAction action, const AttendanceStore &store)
{
    // Refreshing needs a token and no operation already under way; the other actions are always
    // enabled.
    return action != FooterAction::Refresh || (store.token() && !store.isBusy());
}

bool footerActionShown(FooterAction action, const AttendanceStore &store)
{
    return action != FooterAction::Logout || store.token();
}

// Does not consult footerActionEnabled() or footerActionShown(), so a caller that wants those
// conditions respected asks them first.
void triggerFooterAction(FooterAction action, AttendanceStore &store)
{
    switch (action) {
    case FooterAction::Refresh:
        startDetached(&store, [](AttendanceStore &s) { return s.refresh(); });
        return;
    case FooterAction::OpenWebsite:
        store.openWebsite();
        return;
    case FooterAction::TogglePunchReminders:
        store.togglePunchReminders();
        return;
    case FooterAction::TestPunchNotification:
        startDetached(&store, [](AttendanceStore &s) { return s.testPunchNotification(); });
        return;
    case FooterAction::ToggleLoginAutostart:
        // The title follows the entry on disk, so a write that fails leaves the switch off.
        if (LoginAutostart::isEnabled())
            LoginAutostart::disable();
        else
            LoginAutostart::enable();
        return;
    case FooterAction::Logout:
        store.logout();
        return;
    case FooterAction::Quit:
        store.quit();
        return;
    }
}
