// dyx-xsettings-peer: an XSETTINGS manager on the X server of DISPLAY for the tests, as the settings
// daemons of Xfce, Cinnamon and MATE are. It takes the _XSETTINGS_S0 selection, announces itself on the
// root window (MANAGER), publishes Net/ThemeName = the first argument, and prints {"event":"ready"}.
// Commands on stdin, one JSON object a line: {"theme":name} publishes another theme name →
// {"event":"published"}; {"blob":hex} publishes those bytes as they are → {"event":"published"};
// {"leave":true} destroys its window, as a daemon that ends does → {"event":"left"}. It quits when stdin
// closes.

#include "PeerChannel.h"
#include "platform/look/XcbReplies.h"
#include "support/XSettingsWriter.h"

#include <QCoreApplication>

#include <cstring>

namespace {

class Manager
{
public:
    Manager() : m_connection(xcb_connect(nullptr, nullptr)) {}
    ~Manager() { xcb_disconnect(m_connection); }

    bool start(const QString &theme)
    {
        if (xcb_connection_has_error(m_connection))
            return false;
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        m_property = internAtom(m_connection, "_XSETTINGS_SETTINGS");
        publish(theme);
        const xcb_atom_t selection = internAtom(m_connection, "_XSETTINGS_S0");
        xcb_set_selection_owner(m_connection, m_window, selection, XCB_CURRENT_TIME);
        xcb_client_message_event_t announcement;
        std::memset(&announcement, 0, sizeof announcement);
        announcement.response_type = XCB_CLIENT_MESSAGE;
        announcement.format = 32;
        announcement.window = screen->root;
        announcement.type = internAtom(m_connection, "MANAGER");
        announcement.data.data32[0] = XCB_CURRENT_TIME;
        announcement.data.data32[1] = selection;
        announcement.data.data32[2] = m_window;
        xcb_send_event(m_connection, 0, screen->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&announcement));
        const auto owner = owned(
            xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, selection), nullptr));
        return owner && owner->owner == m_window;
    }

    void publish(const QString &theme) { publishBlob(XSettingsWriter().blob({{"Net/ThemeName", theme}}, ++m_serial)); }

    void publishBlob(const QByteArray &blob)
    {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, m_property, m_property, 8,
                            uint32_t(blob.size()), blob.constData());
        // The round trip makes sure the server has it before the test is told.
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    void leave()
    {
        xcb_destroy_window(m_connection, m_window);
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    xcb_atom_t m_property = XCB_ATOM_NONE;
    quint32 m_serial = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Manager manager;
    if (!manager.start(app.arguments().value(1)))
        return 1;
    PeerChannel::readCommands(&app, [&manager](const QJsonObject &command) {
        if (command.contains("theme")) {
            manager.publish(command.value("theme").toString());
            PeerChannel::printEvent({{"event", "published"}});
        } else if (command.contains("blob")) {
            manager.publishBlob(QByteArray::fromHex(command.value("blob").toString().toLatin1()));
            PeerChannel::printEvent({{"event", "published"}});
        } else if (command.contains("leave")) {
            manager.leave();
            PeerChannel::printEvent({{"event", "left"}});
        }
    });
    PeerChannel::printEvent({{"event", "ready"}});
    return app.exec();
}
