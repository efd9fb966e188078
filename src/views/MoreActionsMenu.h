#pragma once

#include "views/UserActions.h"

#include <QList>
#include <QMenu>

#include <utility>

class AttendanceStore;
class QAction;

// The footer's "更多操作": the user actions that have no button of their own, in their groups, then
// "关于" with the version and the settings files in use.
class MoreActionsMenu : public QMenu
{
    Q_OBJECT

public:
    MoreActionsMenu(AttendanceStore &store, QWidget *parent);

    // Which items are shown and which are checked, as the store and the disk have them now.
    void render();

private:
    AttendanceStore &m_store;
    QList<std::pair<UserAction, QAction *>> m_actions;
};
