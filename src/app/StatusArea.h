#pragma once

#include "platform/statusitem/StatusNotifierItem.h"
#include "platform/wayland/CompositorOutputs.h"
#include "views/UserActions.h"

#include <QHash>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>

#include <memory>
#include <optional>

class QMenu;
class QSystemTrayIcon;

// One entry of the status item's menu.
struct StatusEntry
{
    std::optional<UserAction> action; // what a click on it asks for; absent for a separator
    QString label;
    bool enabled = true;
    // A switch, shown with a checkmark that is on or off; absent for a plain entry.
    std::optional<bool> checked;

    static StatusEntry separator() { return {}; }
    friend bool operator==(const StatusEntry &, const StatusEntry &) = default;
};

// The program's place in the desktop's status area: our own StatusNotifierItem and, while no status-item
// watcher takes it, the classic tray icon. Both show the title, the icon and the menu entries they are
// given, and report clicks on an entry as its action.
class StatusArea : public QObject
{
    Q_OBJECT

public:
    explicit StatusArea(const QString &id, QObject *parent = nullptr);
    ~StatusArea() override;

    // Puts an icon into the item's icon folder. Panels take in what the folder holds when they first see
    // the item, so every icon it will show goes there before it is published.
    void addIcon(const QString &name, const QList<QImage> &images);
    // Puts the item on the bus. Without a session bus the classic tray stands in, from the next turn of the
    // event loop, so that whoever made this hears of it.
    void publish();

    void setTitle(const QString &title);
    // The widest title, so that the item's label keeps its width while the title changes.
    void setLabelGuide(const QString &guide);
    // Shows an icon, at the sizes panels draw it.
    void setIcon(const QString &name, const QList<QImage> &images);
    // The icon shown, as windows take it.
    QIcon icon() const { return m_icons.value(m_iconName); }
    void setEntries(const QList<StatusEntry> &entries);

signals:
    // A click on the item, at the point the status area reports for it when it does.
    void activated(std::optional<QPoint> reported);
    // A click on an entry that is on.
    void triggered(UserAction action);
    // A menu is about to open: a chance to bring its entries up to date.
    void aboutToShowMenu();
    // Neither a status area nor a classic tray has taken the item since the program started.
    void nowhereShown();

private:
    void followRegistration(bool registered);
    void showClassicTray();
    void fillClassicMenu();
    void runBusEntry(int id);

    StatusNotifierItem m_item;
    // Read from the start, so that the first click finds them.
    CompositorOutputs m_outputs;
    bool m_shown = false; // a status area has taken the item at least once
    QString m_iconName;
    QHash<QString, QIcon> m_icons; // by name, each made once
    QList<StatusEntry> m_entries;
    std::unique_ptr<QMenu> m_classicMenu;
    std::unique_ptr<QSystemTrayIcon> m_classicTray;
};
