/*
 * Finds the window that publishes a screen's settings and fetches its properties over xcb.
 * xsettingsSource() comes first, since its atoms are needed to find the manager and to read its
 * blob. Reading is split into a request and a reply, so that a caller can send other requests
 * before it waits.
 */
#include "platform/look/XSettingsSource.h"

#include "platform/look/XcbReplies.h"

#include <string>

namespace {

// Settings are a few kilobytes; a property larger than this is not settings.
constexpr uint32_t largestSettingsProperty = 256 * 1024;

} // namespace

XSettingsSource xsettingsSource(xcb_connection_t *connection, int screenNumber)
{
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Stops on the last screen the server has, so the iterator stays valid for a number that is
    // too high.
    for (int i = 0; i < screenNumber && screens.rem > 1; ++i)
        xcb_screen_next(&screens);
    const std::string selection = "_XSETTINGS_S" + std::to_string(screenNumber);
    const auto [selectionAtom, propertyAtom] = internAtoms<2>(connection, {selection, "_XSETTINGS_SETTINGS"});
    return {screens.data->root, selectionAtom, propertyAtom};
}

xcb_window_t xsettingsManager(xcb_connection_t *connection, const XSettingsSource &source)
{
    const auto owner = owned(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, source.selection), nullptr));
    return owner ? owner->owner : xcb_window_t(XCB_WINDOW_NONE);
}

xcb_get_property_cookie_t askForSettingsProperty(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property)
{
    // The length counts units of four bytes: 262144 / 4 asks for at most 65536 of them. The first
    // 0 keeps the property from being deleted by the read.
    return xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, largestSettingsProperty / 4);
}

QByteArray settingsProperty(xcb_connection_t *connection, xcb_get_property_cookie_t question)
{
    const auto reply = owned(xcb_get_property_reply(connection, question, nullptr));
    // A property that does not exist has format 0. Bytes left over mean it exceeds the limit, and
    // it is refused whole rather than returned cut short.
    if (!reply || reply->format != 8 || reply->bytes_after != 0)
        return {};
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}
