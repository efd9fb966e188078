#pragma once

#include <QString>

class AttendanceStore;

// The actions of the panel's footer and its more-actions menu, which the status item's menu offers too:
// their titles, when they apply, and what they do to the store.
enum class FooterAction
{
    Refresh,
    OpenWebsite,
    TogglePunchReminders,
    TestPunchNotification,
    ToggleLoginAutostart,
    Logout,
    Quit
};

QString footerActionTitle(FooterAction action, const AttendanceStore &store);
bool footerActionEnabled(FooterAction action, const AttendanceStore &store);
// Sign-out is offered only while signed in; everything else always.
bool footerActionShown(FooterAction action, const AttendanceStore &store);
// Starts the action; operations that take a while run on as their own task.
void triggerFooterAction(FooterAction action, AttendanceStore &store);
