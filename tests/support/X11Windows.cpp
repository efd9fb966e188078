/*
 * Asks the X server about windows, and changes them, over a connection of its own, so that a test
 * sees what the server holds and not what Qt remembers. The public functions share one pattern:
 * connect to DISPLAY, give up with an empty, zero or false result (or no effect) when that fails,
 * send requests and wait for replies. The connection sits in a unique_ptr, so an early return
 * closes it too. The two functions that change something wait for the server before they return.
 */
#include "support/X11Windows.h"

#include "platform/look/XcbReplies.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// True when the window is mapped and visible and its pidAtom property holds pid. A window that
// vanishes between the tree query and these requests gives a null reply and counts as no match.
bool belongsTo(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t pidAtom, qint64 pid)
{
    const auto attributes =
        owned(xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return false;
    const auto property = owned(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    // One 32-bit unit was asked for, so a window that carries the property gives 4 bytes; without
    // it the length is 0 and the value is not read.
    return property && xcb_get_property_value_length(property.get()) == 4 &&
           *static_cast<const uint32_t *>(xcb_get_property_value(property.get())) == uint32_t(pid);
}

using Connection = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;

Connection connectToDisplay()
{
    // xcb_connect() returns an object even when it fails, so callers test
    // xcb_connection_has_error() and not for null, and the failed connection still has to be
    // disconnected.
    return Connection(xcb_connect(nullptr, nullptr), &xcb_disconnect);
}

} // namespace

int closeWindowsOf(qint64 pid)
{
    const Connection connection = connectToDisplay();
    if (xcb_connection_has_error(connection.get()))
        return 0;
    xcb_connection_t *const x = connection.get();
    const xcb_atom_t pidAtom = internAtom(x, "_NET_WM_PID");
    const xcb_atom_t protocols = internAtom(x, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = internAtom(x, "WM_DELETE_WINDOW");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const auto tree = owned(xcb_query_tree_reply(x, xcb_query_tree(x, root), nullptr));
    if (!tree)
        return 0;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    int asked = 0;
    // The tree lists the direct children of the root; a window that sits inside another window is
    // not looked at.
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        if (!belongsTo(x, children[i], pidAtom, pid))
            continue;
        xcb_client_message_event_t event;
        std::memset(&event, 0, sizeof event);
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = children[i];
        event.type = protocols;
        event.data.data32[0] = deleteWindow;
        event.data.data32[1] = XCB_CURRENT_TIME;
        // With an empty event mask the server delivers the message to the client that created the
        // window.
        xcb_send_event(x, 0, children[i], XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
        ++asked;
    }
    // A round trip before the connection closes: the display server drops requests it has not read yet
    // from a client that is gone, and a busy server often has not.
    std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
    return asked;
}

QRect windowGeometry(quint32 window)
{
    const Connection connection = connectToDisplay();
    if (xcb_connection_has_error(connection.get()))
        return {};
    xcb_connection_t *const x = connection.get();
    const auto geometry = owned(xcb_get_geometry_reply(x, xcb_get_geometry(x, window), nullptr));
    if (!geometry)
        return {};
    // The geometry reply places the window relative to its parent, so its own corner is translated
    // to the root: a window at (2, 20) inside a frame at (100, 50) comes out at (102, 70).
    const auto origin =
        owned(xcb_translate_coordinates_reply(x, xcb_translate_coordinates(x, window, geometry->root, 0, 0), nullptr));
    if (!origin)
        return {};
    return {origin->dst_x, origin->dst_y, geometry->width, geometry->height};
}

bool isReparented(quint32 window)
{
    const Connection connection = connectToDisplay();
    if (xcb_connection_has_error(connection.get()))
        return false;
    xcb_connection_t *const x = connection.get();
    const auto tree = owned(xcb_query_tree_reply(x, xcb_query_tree(x, window), nullptr));
    // An unknown window gives no reply and counts as not reparented.
    return tree && tree->parent != tree->root;
}

void setWorkArea(const QRect &area)
{
    const Connection connection = connectToDisplay();
    if (xcb_connection_has_error(connection.get()))
        return;
    xcb_connection_t *const x = connection.get();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const uint32_t value[] = {uint32_t(area.x()), uint32_t(area.y()), uint32_t(area.width()), uint32_t(area.height())};
    // Checked, so that the server has it before the connection closes.
    std::free(
        xcb_request_check(x, xcb_change_property_checked(x, XCB_PROP_MODE_REPLACE, root, internAtom(x, "_NET_WORKAREA"),
                                                         XCB_ATOM_CARDINAL, 32, 4, value)));
}

QStringList windowStates(quint32 window)
{
    const Connection connection = connectToDisplay();
    if (xcb_connection_has_error(connection.get()))
        return {};
    xcb_connection_t *const x = connection.get();
    const auto states = owned(xcb_get_property_reply(
        x, xcb_get_property(x, 0, window, internAtom(x, "_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64), nullptr));
    if (!states)
        return {};
    QStringList names;
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(states.get()));
    // The length is in bytes, so 8 bytes are two atoms. At most 64 atoms are fetched, and a window
    // without the property gives an empty list.
    for (int i = 0; i < xcb_get_property_value_length(states.get()) / int(sizeof(xcb_atom_t)); ++i) {
        const auto name = owned(xcb_get_atom_name_reply(x, xcb_get_atom_name(x, atoms[i]), nullptr));
        if (name)
            names << QString::fromLatin1(xcb_get_atom_name_name(name.get()), xcb_get_atom_name_name_length(name.get()));
    }
    return names;
}

bool hasWindowIcon(quint32 window)
{
    const Connection connection = connectToDisplay();
    if (xcb_connection_has_error(connection.get()))
        return false;
    xcb_connection_t *const x = connection.get();
    // Two 32-bit units are enough: the icon data starts with width and height, so 8 bytes back
    // show that a picture is there without fetching its pixels.
    const auto icon = owned(xcb_get_property_reply(
        x, xcb_get_property(x, 0, window, internAtom(x, "_NET_WM_ICON"), XCB_ATOM_CARDINAL, 0, 2), nullptr));
    return icon && xcb_get_property_value_length(icon.get()) == 8;
}
