#pragma once

#include "app/DesktopPalette.h"
#include "app/StatusArea.h"
#include "app/TrayIcon.h"
#include "store/AttendanceStore.h"

#include <QObject>
#include <QPoint>

#include <memory>
#include <optional>

class PanelWindow;

// The tray program: the one store, its title in the desktop's status area, and the panel that a click
// opens. The status item is our own StatusNotifierItem; on a desktop without a status-item watcher the
// classic tray icon stands in, and with no tray at all the panel opens at start and the icon docks into
// the first tray that appears.
class AttendanceMenuBarApp : public QObject
{
    Q_OBJECT

public:
    // The keychain is shared with whoever else reads or changes it in this process, in turn.
    explicit AttendanceMenuBarApp(Keychain keychain = Keychain());
    ~AttendanceMenuBarApp() override;

    // The program's name, desktop entry and tray-only life, and what its fields tell assistive
    // technologies, set on the application before the tray program is made.
    static void prepareApplication();

    AttendanceStore &store() { return m_store; }
    // The panel window, made on first use or once the first day has come in.
    PanelWindow &panel();
    // Opened away from the item (its menu, a second start): from the screen's edge nearest the pointer.
    void showPanel();
    // For a click on the item: at the point the status area reports for it, or at the pointer.
    void togglePanel(std::optional<QPoint> reported = std::nullopt);

private:
    void updateStatusItem();
    void makePanelForTheDay();
    void run(UserAction action);

    DesktopPalette m_palette;
    std::unique_ptr<StatusArea> m_statusArea;
    SharedState m_shared;
    AttendanceStore m_store;
    std::unique_ptr<PanelWindow> m_panel;
    std::optional<TrayIconLook> m_iconLook;
};
