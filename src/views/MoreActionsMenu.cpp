/*
 * Builds a menu from the user action groups after the first, with a submenu about the program, and
 * keeps each action beside its item. render goes through these pairs to match the items to the
 * store, so it has to run before the menu is opened.
 */
#include "views/MoreActionsMenu.h"

#include "config.h"
#include "platform/settings/Settings.h"
#include "store/AttendanceStore.h"
#include "views/PanelStyle.h"

MoreActionsMenu::MoreActionsMenu(AttendanceStore &store, QWidget *parent) : QMenu(parent), m_store(store)
{
    setObjectName(QStringLiteral("moreMenu"));
    setAccessibleName(QStringLiteral("更多操作"));
    setFont(PanelStyle::font(12));
    // The first group is the footer's buttons.
    const QList<QList<UserAction>> &groups = userActionGroups();
    for (qsizetype group = 1; group < groups.size(); ++group) {
        if (group > 1)
            addSeparator();
        for (UserAction action : groups[group]) {
            QAction *item =
                addAction(userActionTitle(action), this, [this, action] { triggerUserAction(action, m_store); });
            m_actions.append({action, item});
        }
    }
    addSeparator();
    QMenu *about = addMenu(QStringLiteral("关于"));
    about->setObjectName(QStringLiteral("aboutMenu"));
    // Read as it opens: an administrator may have put a system-wide file in place since.
    connect(about, &QMenu::aboutToShow, about, [this, about] {
        // Drops the lines of the previous opening, which would otherwise pile up. The new ones are
        // disabled because they only inform.
        about->clear();
        about->addAction(QStringLiteral("蓝杉杉考勤 " DYX_VERSION))->setEnabled(false);
        const Settings settings = m_store.settings();
        about->addAction(QStringLiteral("设置文件：") + settings.filePath())->setEnabled(false);
        for (const QString &system : settings.systemFilesInUse())
            about->addAction(QStringLiteral("系统设置：") + system)->setEnabled(false);
    });
}

void MoreActionsMenu::render()
{
    for (const auto &[action, item] : m_actions) {
        // No value means the action is not a switch and its item gets no check mark. Setting the
        // mark emits toggled, not triggered, so rendering never sets off the action.
        const std::optional<bool> checked = userActionChecked(action, m_store);
        item->setCheckable(checked.has_value());
        item->setChecked(checked.value_or(false));
        item->setVisible(userActionShown(action, m_store));
    }
}
