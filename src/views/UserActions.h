#pragma once

#include <QList>
#include <QString>

#include <optional>

class AttendanceStore;

// What the user can ask of the store beyond the panel's form: the panel's footer and the status item's
// menu offer these actions, in the same groups. Their titles, when they apply, and what they do.
// Numbered from 1: the status item's menu names each of its entries by its action, and 0 names the menu.
enum class UserAction {
    OpenPanel = 1, // the status item's menu only, above the groups: the program opens its panel itself
    Refresh,
    OpenWebsite,
    TogglePunchReminders,
    TestPunchNotification,
    ToggleLoginAutostart,
    Logout,
    Quit
};

// In the order they are offered; menus put a separator between groups. The panel's footer shows the
// first group as buttons and the others in its more-actions menu.
const QList<QList<UserAction>> &userActionGroups();

QString userActionTitle(UserAction action);
// A switch's state, which menus show as a checkmark beside the title; absent for the other actions.
std::optional<bool> userActionChecked(UserAction action, const AttendanceStore &store);
bool userActionEnabled(UserAction action, const AttendanceStore &store);
// Sign-out is offered only while signed in; everything else always.
bool userActionShown(UserAction action, const AttendanceStore &store);
// Starts the action; operations that take a while run on as their own task. Not the panel's opening.
void triggerUserAction(UserAction action, AttendanceStore &store);
