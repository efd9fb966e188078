#include "app/AttendanceMenuBarApp.h"

#include "app/DisplaySession.h"
#include "app/PanelWindow.h"
#include "app/TrayIcon.h"
#include "config.h"
#include "platform/DBusMenu.h"
#include "platform/StatusNotifierItem.h"
#include "store/MenuTitle.h"
#include "views/Announcer.h"
#include "views/SecretFieldAccessibility.h"
#include "views/UserActions.h"

#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>

#include <malloc.h>

namespace {

constexpr int openPanelId = 1;
constexpr int firstSeparatorId = 2;
constexpr int userActionIdBase = 10;

// The menu of the status item: open the panel, then the user's actions in their groups.
QList<DBusMenuEntry> menuEntries(const AttendanceStore &store)
{
    QList<DBusMenuEntry> entries{{openPanelId, QStringLiteral("打开考勤面板")}};
    int separatorId = firstSeparatorId;
    for (const QList<UserAction> &group : userActionGroups()) {
        entries.append({separatorId++, {}, true, true});
        for (UserAction action : group) {
            if (userActionShown(action, store))
                entries.append({userActionIdBase + int(action), userActionTitle(action),
                                userActionEnabled(action, store), false, userActionChecked(action, store)});
        }
    }
    return entries;
}

// Panels that look the icon up by name read the item's icon folder once, so every look goes there before
// the item is published.
bool publishWithIcons(StatusNotifierItem &item)
{
    for (const TrayIconLook &look : allTrayIconLooks()) {
        QList<QImage> images;
        for (int size : {16, 22, 24, 32, 48})
            images.append(trayIconImage(look, size));
        item.addIcon(trayIconName(look), images);
    }
    // Painting and encoding the looks leaves the heap with free pages that would stay resident.
    malloc_trim(0);
    return item.publish();
}

} // namespace

AttendanceMenuBarApp::AttendanceMenuBarApp()
    : m_statusItem(std::make_unique<StatusNotifierItem>(QStringLiteral(DYX_PROGRAM_NAME))),
      m_statusItemPublished(publishWithIcons(*m_statusItem)), // first, so the panel shows it without delay
      m_store(true)
{
    connect(m_statusItem.get(), &StatusNotifierItem::activated, this, [this](int x, int y) {
        togglePanel(x == 0 && y == 0 ? std::nullopt : std::optional(DisplaySession::fromDisplayPixels(QPoint(x, y))));
    });
    connect(m_statusItem->menu(), &DBusMenu::triggered, this, &AttendanceMenuBarApp::runMenuEntry);
    // The autostart switch changes on disk, not in the store.
    connect(m_statusItem->menu(), &DBusMenu::aboutToShow, this, &AttendanceMenuBarApp::updateStatusItem);
    connect(m_statusItem.get(), &StatusNotifierItem::registrationSettled, this,
            &AttendanceMenuBarApp::useClassicTrayIfNeeded);
    connect(&m_store, &AttendanceStore::changed, this, &AttendanceMenuBarApp::updateStatusItem);
    updateStatusItem();
    m_statusItem->setLabelGuide(widestMenuTitle()); // after the title, so no panel shows an empty label
    if (!m_statusItemPublished)
        useClassicTrayIfNeeded(false);
}

AttendanceMenuBarApp::~AttendanceMenuBarApp() = default;

void AttendanceMenuBarApp::prepareApplication()
{
    QApplication::setApplicationName(QStringLiteral(DYX_PROGRAM_NAME));
    QApplication::setApplicationVersion(QStringLiteral(DYX_VERSION));
    QApplication::setApplicationDisplayName(QStringLiteral("蓝杉杉考勤"));
    QApplication::setDesktopFileName(QStringLiteral(DYX_PROGRAM_NAME));
    QApplication::setQuitOnLastWindowClosed(false);
    keepSecretFieldsMasked();
    QAccessible::installFactory(&PanelWindow::accessibleAsDialog);
    QAccessible::installFactory(&Announcer::accessibleAsNotification);
}

void AttendanceMenuBarApp::runMenuEntry(int id)
{
    if (id == openPanelId)
        showPanel();
    else if (id >= userActionIdBase) {
        triggerUserAction(UserAction(id - userActionIdBase), m_store);
        // The autostart switch reads a file, not the store, so its title is refreshed here.
        updateStatusItem();
    }
}

PanelWindow &AttendanceMenuBarApp::panel()
{
    if (!m_panel)
        m_panel = std::make_unique<PanelWindow>(m_store);
    return *m_panel;
}

void AttendanceMenuBarApp::showPanel()
{
    panel().popUpAwayFromItem();
}

void AttendanceMenuBarApp::togglePanel(std::optional<QPoint> reported)
{
    panel().toggle(reported);
}

void AttendanceMenuBarApp::updateStatusItem()
{
    const QString title = m_store.menuTitle();
    m_statusItem->setTitle(title);
    const QDateTime now = m_store.now();
    const std::optional<double> worked = m_store.workedMinutes(now);
    const TrayIconLook look =
        trayIconLook(attendanceStateFor(m_store.token().has_value(), m_store.day(), m_store.isBusy(), worked), worked);
    if (look != m_iconLook) {
        m_iconLook = look;
        const QString name = trayIconName(look);
        const QList<QImage> images{trayIconImage(look, 22), trayIconImage(look, 44)};
        m_statusItem->setIcon(name, images);
        // One picture per look, made once: Qt's pixmap cache keeps what windows were given of every
        // picture (up to 10 MiB), and a new one at each change of look would fill it over the weeks.
        QIcon &icon = m_windowIcons[name];
        if (icon.isNull()) {
            for (const QImage &image : images)
                icon.addPixmap(QPixmap::fromImage(image));
        }
        // The panel's window carries the item's picture, for desktops that show one for it.
        QApplication::setWindowIcon(icon);
        if (m_classicTray)
            m_classicTray->setIcon(icon);
    }
    if (m_classicTray)
        m_classicTray->setToolTip(title);
    const QList<DBusMenuEntry> entries = menuEntries(m_store);
    if (entries != m_statusItem->menu()->entries()) {
        m_statusItem->menu()->setEntries(entries);
        if (m_classicTray)
            updateMenu();
    }
}

void AttendanceMenuBarApp::updateMenu()
{
    m_classicMenu->clear();
    for (const DBusMenuEntry &entry : m_statusItem->menu()->entries()) {
        if (entry.separator) {
            m_classicMenu->addSeparator();
            continue;
        }
        QAction *action = m_classicMenu->addAction(entry.label);
        action->setEnabled(entry.enabled);
        action->setCheckable(entry.checked.has_value());
        action->setChecked(entry.checked.value_or(false));
        connect(action, &QAction::triggered, this, [this, id = entry.id] { runMenuEntry(id); });
    }
}

void AttendanceMenuBarApp::useClassicTrayIfNeeded(bool statusItemRegistered)
{
    if (statusItemRegistered) {
        m_statusItemShown = true;
        m_classicTray.reset();
        m_classicMenu.reset();
        return;
    }
    if (m_classicTray)
        return;
    // Nowhere to show the title yet: the panel stands in. Not when the status area goes away later, as
    // it does for a moment when the desktop's panel restarts. The icon is shown all the same, since Qt
    // docks it into a classic tray that starts later (autostart often beats the panel) only if it was
    // shown.
    if (!m_statusItemShown && !QSystemTrayIcon::isSystemTrayAvailable())
        showPanel();
    m_classicMenu = std::make_unique<QMenu>();
    m_classicTray = std::make_unique<QSystemTrayIcon>(this);
    m_classicTray->setContextMenu(m_classicMenu.get());
    connect(m_classicMenu.get(), &QMenu::aboutToShow, this, &AttendanceMenuBarApp::updateStatusItem);
    connect(m_classicTray.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::MiddleClick)
            togglePanel(m_classicTray->geometry().center());
    });
    m_iconLook.reset();
    updateStatusItem();
    updateMenu();
    m_classicTray->show();
}
