/*
 * Mirrors the settings manager's values by listening to raw X events on Qt's own connection. The
 * constructor subscribes to the root window and then looks for a manager; findManager() subscribes
 * to that window and reads its property. Afterwards nativeEventFilter() repeats the search when a
 * manager appears or goes, and only the reading when the property changes. Each path ends in
 * readSettings(), which alone updates the cache.
 */
#include "platform/look/XSettingsWatcher.h"

#include "platform/look/XcbReplies.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdlib>

XSettingsWatcher::XSettingsWatcher(QObject *parent) : QObject(parent)
{
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // m_connection stays null here, which also tells the destructor that no filter was installed.
    if (!x11 || !x11->connection())
        return;
    m_connection = x11->connection();
    // The screen DISPLAY names, as Qt takes it.
    char *host = nullptr;
    int display = 0;
    int screenNumber = 0;
    // The host name is allocated by xcb and not needed; only the screen number is used.
    if (xcb_parse_display(nullptr, &host, &display, &screenNumber))
        std::free(host);
    m_source = xsettingsSource(m_connection, screenNumber);
    m_managerMessage = internAtom(m_connection, "MANAGER");
    QCoreApplication::instance()->installNativeEventFilter(this);
    // A manager that starts later announces itself to the root window's structure listeners.
    listenTo(m_source.root, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    // Comes after the subscription to the root window, so a manager starting in between is still
    // noticed. Its signal fires inside the constructor, before anyone can connect, so an owner has
    // to read settings() once itself.
    findManager();
}

XSettingsWatcher::~XSettingsWatcher()
{
    if (m_connection)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void XSettingsWatcher::listenTo(xcb_window_t window, uint32_t events)
{
    const auto attributes =
        owned(xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
    if (!attributes)
        return;
    // Setting the mask replaces this client's whole selection on the window, and Qt shares the
    // connection. Without the old bits Qt would stop receiving its own events.
    const uint32_t mask = attributes->your_event_mask | events;
    xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_connection);
}

void XSettingsWatcher::findManager()
{
    m_manager = xsettingsManager(m_connection, m_source);
    // Subscribed before reading, so that a change made during the read still brings an event.
    if (m_manager != XCB_WINDOW_NONE)
        listenTo(m_manager, XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    // Runs without a manager too, which empties the settings once the last one has gone.
    readSettings();
}

void XSettingsWatcher::readSettings()
{
    XSettings settings;
    if (m_manager != XCB_WINDOW_NONE) {
        const QByteArray blob =
            settingsProperty(m_connection, askForSettingsProperty(m_connection, m_manager, m_source.property));
        settings = parseXSettings(blob).value_or(XSettings());
    }
    // The parser drops the serials, so a property rewritten with equal values emits nothing.
    if (settings == m_settings)
        return;
    m_settings = settings;
    emit settingsChanged();
}

bool XSettingsWatcher::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit marks events sent by another client, as a manager's announcement is: 161 becomes
    // 33, the client message. Without the mask it would match no case.
    switch (event->response_type & 0x7f) {
    case XCB_CLIENT_MESSAGE: {
        const auto *announcement = reinterpret_cast<const xcb_client_message_event_t *>(event);
        // Managers of other selections and screens announce themselves in the same way; the second
        // data word names the selection taken.
        if (announcement->window == m_source.root && announcement->type == m_managerMessage &&
            announcement->format == 32 && announcement->data.data32[1] == m_source.selection)
            findManager();
        break;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto *change = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        // m_manager is XCB_WINDOW_NONE while there is no manager, so that value must not count as
        // a match.
        if (change->window == m_manager && change->window != XCB_WINDOW_NONE && change->atom == m_source.property)
            readSettings();
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto *gone = reinterpret_cast<const xcb_destroy_notify_event_t *>(event);
        // The manager ended; another may have taken over already.
        if (gone->window == m_manager && gone->window != XCB_WINDOW_NONE)
            findManager();
        break;
    }
    default:
        break;
    }
    return false; // Qt reads these events too
}
