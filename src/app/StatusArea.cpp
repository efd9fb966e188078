#include "app/StatusArea.h"

#include "app/DisplaySession.h"
#include "platform/statusitem/DBusMenu.h"

#include <QMenu>
#include <QSystemTrayIcon>

#include <algorithm>

namespace {

// Separators are no actions; their ids stay clear of every action's.
constexpr int firstSeparatorId = 1000;

// The entries as the status item's menu serves them, each named by its action.
QList<DBusMenuEntry> busEntries(const QList<StatusEntry> &entries)
{
    QList<DBusMenuEntry> served;
    int separatorId = firstSeparatorId;
    for (const StatusEntry &entry : entries) {
        if (entry.action)
            served.append({int(*entry.action), entry.label, entry.enabled, false, entry.checked});
        else
            served.append({separatorId++, {}, true, true});
    }
    return served;
}

} // namespace

StatusArea::StatusArea(const QString &id, QObject *parent)
    : QObject(parent), m_item(id), m_outputs(DisplaySession::compositorOfClickPoints())
{
    connect(&m_item, &StatusNotifierItem::activated, this, [this](int x, int y) {
        emit activated(x == 0 && y == 0
                           ? std::nullopt
                           : std::optional(DisplaySession::fromDisplayPixels(QPoint(x, y), m_outputs.outputs())));
    });
    connect(m_item.menu(), &DBusMenu::triggered, this, &StatusArea::runBusEntry);
    connect(m_item.menu(), &DBusMenu::aboutToShow, this, &StatusArea::aboutToShowMenu);
    connect(&m_item, &StatusNotifierItem::registrationSettled, this, &StatusArea::followRegistration);
}

StatusArea::~StatusArea() = default;

void StatusArea::addIcon(const QString &name, const QList<QImage> &images)
{
    m_item.addIcon(name, images);
}

void StatusArea::publish()
{
    if (!m_item.publish())
        QMetaObject::invokeMethod(this, &StatusArea::showClassicTray, Qt::QueuedConnection);
}

void StatusArea::setTitle(const QString &title)
{
    m_item.setTitle(title);
    if (m_classicTray)
        m_classicTray->setToolTip(title);
}

void StatusArea::setLabelGuide(const QString &guide)
{
    m_item.setLabelGuide(guide);
}

void StatusArea::setIcon(const QString &name, const QList<QImage> &images)
{
    m_iconName = name;
    m_item.setIcon(name, images);
    // One picture per name, made once: Qt's pixmap cache keeps what windows were given of every picture
    // (up to 10 MiB), and a new one at each change would fill it over the weeks.
    QIcon &icon = m_icons[name];
    if (icon.isNull()) {
        for (const QImage &image : images)
            icon.addPixmap(QPixmap::fromImage(image));
    }
    if (m_classicTray)
        m_classicTray->setIcon(icon);
}

void StatusArea::setEntries(const QList<StatusEntry> &entries)
{
    if (entries == m_entries)
        return;
    m_entries = entries;
    m_item.menu()->setEntries(busEntries(m_entries));
    if (m_classicTray)
        fillClassicMenu();
}

void StatusArea::runBusEntry(int id)
{
    const auto entry =
        std::ranges::find_if(m_entries, [id](const StatusEntry &e) { return e.action && int(*e.action) == id; });
    if (entry != m_entries.cend())
        emit triggered(*entry->action);
}

void StatusArea::followRegistration(bool registered)
{
    if (registered) {
        m_shown = true;
        m_classicTray.reset();
        m_classicMenu.reset();
        return;
    }
    showClassicTray();
}

void StatusArea::showClassicTray()
{
    if (m_classicTray)
        return;
    // Not when the status area goes away later, as it does for a moment when the desktop's panel restarts.
    // The icon is shown all the same, since Qt docks it into a classic tray that starts later (autostart
    // often beats the panel) only if it was shown.
    if (!m_shown && !QSystemTrayIcon::isSystemTrayAvailable())
        emit nowhereShown();
    m_classicMenu = std::make_unique<QMenu>();
    m_classicTray = std::make_unique<QSystemTrayIcon>(icon(), this);
    m_classicTray->setToolTip(m_item.title());
    m_classicTray->setContextMenu(m_classicMenu.get());
    connect(m_classicMenu.get(), &QMenu::aboutToShow, this, &StatusArea::aboutToShowMenu);
    connect(m_classicTray.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::MiddleClick)
            emit activated(m_classicTray->geometry().center());
    });
    fillClassicMenu();
    m_classicTray->show();
}

// The same entries as the status item's menu, drawn by Qt.
void StatusArea::fillClassicMenu()
{
    m_classicMenu->clear();
    for (const StatusEntry &entry : std::as_const(m_entries)) {
        if (!entry.action) {
            m_classicMenu->addSeparator();
            continue;
        }
        QAction *item = m_classicMenu->addAction(entry.label);
        item->setEnabled(entry.enabled);
        item->setCheckable(entry.checked.has_value());
        item->setChecked(entry.checked.value_or(false));
        connect(item, &QAction::triggered, this, [this, action = *entry.action] { emit triggered(action); });
    }
}
