#pragma once

#include <QByteArray>

#include <xcb/xcb.h>

// Where an X screen's XSETTINGS are found: its manager holds the selection _XSETTINGS_S<screen> and
// publishes the settings blob in the property _XSETTINGS_SETTINGS of the window it holds it with.
struct XSettingsSource
{
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_atom_t selection = XCB_ATOM_NONE;
    xcb_atom_t property = XCB_ATOM_NONE;
};

XSettingsSource xsettingsSource(xcb_connection_t *connection, int screenNumber);

// The manager's window, XCB_WINDOW_NONE while no manager runs.
xcb_window_t xsettingsManager(xcb_connection_t *connection, const XSettingsSource &source);

// Asks for a property of settings (the blob, the X resources) of a window, as a text of bytes.
xcb_get_property_cookie_t askForSettingsProperty(xcb_connection_t *connection, xcb_window_t window,
                                                 xcb_atom_t property);
// The bytes asked for, empty where the window or the property is gone or it is too large to be settings.
QByteArray settingsProperty(xcb_connection_t *connection, xcb_get_property_cookie_t question);
