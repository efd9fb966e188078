#pragma once

#include "platform/look/XSettingsBlob.h"
#include "platform/look/XSettingsSource.h"

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <xcb/xcb.h>

// The settings the X server's XSETTINGS manager publishes, followed live: a new manager (the settings
// daemon restarting) announces itself on the root window, a change rewrites the property of the
// manager's window. It uses the application's own connection to the X server and does nothing where the
// application does not run on X11. While no manager runs, or its property cannot be read, the settings
// are empty.
class XSettingsWatcher : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    explicit XSettingsWatcher(QObject *parent = nullptr);
    ~XSettingsWatcher() override;

    const XSettings &settings() const { return m_settings; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

signals:
    void settingsChanged();

private:
    void findManager();
    void readSettings();
    // Adds to the events this program takes from a window, keeping those Qt asked for.
    void listenTo(xcb_window_t window, uint32_t events);

    xcb_connection_t *m_connection = nullptr;
    XSettingsSource m_source;
    xcb_atom_t m_managerMessage = XCB_ATOM_NONE;
    xcb_window_t m_manager = XCB_WINDOW_NONE;
    XSettings m_settings;
};
