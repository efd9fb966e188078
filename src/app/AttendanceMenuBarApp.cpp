#include "app/AttendanceMenuBarApp.h"

#include "app/PanelWindow.h"
#include "app/TrayIcon.h"
#include "config.h"
#include "store/MenuTitle.h"
#include "views/Announcer.h"
#include "views/SecretFieldAccessibility.h"
#include "views/UserActions.h"

#include <QAccessible>
#include <QApplication>

#include <utility>

#include <malloc.h>

namespace {

// The menu of the status item, the one place its entries are listed: open the panel, then the user's
// actions in their groups.
QList<StatusEntry> menuEntries(const AttendanceStore &store)
{
    QList<StatusEntry> entries{{UserAction::OpenPanel, userActionTitle(UserAction::OpenPanel)}};
    for (const QList<UserAction> &group : userActionGroups()) {
        entries.append(StatusEntry::separator());
        for (UserAction action : group) {
            if (userActionShown(action, store))
                entries.append({action, userActionTitle(action), userActionEnabled(action, store),
                                userActionChecked(action, store)});
        }
    }
    return entries;
}

// Panels that look the icon up by name read the item's icon folder once, so every look goes there before
// the item is published.
std::unique_ptr<StatusArea> publishedStatusArea(QObject *parent)
{
    auto area = std::make_unique<StatusArea>(QStringLiteral(DYX_PROGRAM_NAME), parent);
    for (const TrayIconLook &look : allTrayIconLooks()) {
        QList<QImage> images;
        for (int size : {16, 22, 24, 32, 48})
            images.append(trayIconImage(look, size));
        area->addIcon(trayIconName(look), images);
    }
    // Painting and encoding the looks leaves the heap with free pages that would stay resident.
    malloc_trim(0);
    area->publish();
    return area;
}

} // namespace

AttendanceMenuBarApp::AttendanceMenuBarApp(Keychain keychain)
    : m_statusArea(publishedStatusArea(this)), // first, so the panel shows it without delay
      m_shared{.keychain = std::move(keychain)},
      m_store(m_shared, true)
{
    connect(m_statusArea.get(), &StatusArea::activated, this, &AttendanceMenuBarApp::togglePanel);
    connect(m_statusArea.get(), &StatusArea::triggered, this, &AttendanceMenuBarApp::run);
    // The autostart switch changes on disk, not in the store.
    connect(m_statusArea.get(), &StatusArea::aboutToShowMenu, this, &AttendanceMenuBarApp::updateStatusItem);
    // Nowhere to show the title yet: the panel stands in.
    connect(m_statusArea.get(), &StatusArea::nowhereShown, this, &AttendanceMenuBarApp::showPanel);
    connect(&m_store, &AttendanceStore::changed, this, &AttendanceMenuBarApp::updateStatusItem);
    connect(&m_store, &AttendanceStore::changed, this, &AttendanceMenuBarApp::makePanelForTheDay);
    updateStatusItem();
    m_statusArea->setLabelGuide(widestMenuTitle()); // after the title, so no panel shows an empty label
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

void AttendanceMenuBarApp::run(UserAction action)
{
    if (action == UserAction::OpenPanel) {
        showPanel();
        return;
    }
    triggerUserAction(action, m_store);
    // The autostart switch reads a file, not the store, so its title is refreshed here.
    updateStatusItem();
}

PanelWindow &AttendanceMenuBarApp::panel()
{
    if (!m_panel)
        m_panel = std::make_unique<PanelWindow>(m_store);
    return *m_panel;
}

void AttendanceMenuBarApp::makePanelForTheDay()
{
    // Made, with its fonts loaded and laid out, as soon as the day it shows has come in: the first click
    // then only maps it, as later ones do. It costs the memory of its fonts, which that click would load.
    if (!m_panel && m_store.day() && !m_store.isBusy())
        panel();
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
    m_statusArea->setTitle(m_store.menuTitle());
    const QDateTime now = m_store.now();
    const std::optional<double> worked = m_store.workedMinutes(now);
    const TrayIconLook look =
        trayIconLook(attendanceStateFor(m_store.token().has_value(), m_store.day(), m_store.isBusy(), worked), worked);
    if (look != m_iconLook) {
        m_iconLook = look;
        m_statusArea->setIcon(trayIconName(look), {trayIconImage(look, 22), trayIconImage(look, 44)});
        // The panel's window carries the item's picture, for desktops that show one for it.
        QApplication::setWindowIcon(m_statusArea->icon());
    }
    m_statusArea->setEntries(menuEntries(m_store));
}
