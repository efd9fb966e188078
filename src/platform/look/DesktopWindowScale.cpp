/*
 * Collects the scale settings of the X display and, when the choice made from them yields a
 * factor, exports it as an environment variable for Qt to pick up. It opens a short-lived
 * connection of its own, since it runs before the application has one.
 */
#include "platform/look/DesktopWindowScale.h"

#include "platform/look/WindowScaleChoice.h"
#include "platform/look/XSettingsSource.h"
#include "platform/session/QtPlatform.h"

#include <memory>

namespace {

DisplayScaleFacts readDisplay()
{
    int screenNumber = 0;
    // xcb_connect() returns an object even when it fails, and that one has to be disconnected too,
    // so the owner is set up before the error check.
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(xcb_connect(nullptr, &screenNumber),
                                                                                  &xcb_disconnect);
    // Empty facts hold no settings blob, which leads to no factor.
    if (xcb_connection_has_error(connection.get()))
        return {};
    const XSettingsSource source = xsettingsSource(connection.get(), screenNumber);
    // Asked for before the manager, to come back with it.
    const xcb_get_property_cookie_t resources =
        askForSettingsProperty(connection.get(), source.root, XCB_ATOM_RESOURCE_MANAGER);
    const xcb_window_t manager = xsettingsManager(connection.get(), source);
    DisplayScaleFacts facts;
    if (manager != XCB_WINDOW_NONE)
        facts.settingsBlob =
            settingsProperty(connection.get(), askForSettingsProperty(connection.get(), manager, source.property));
    facts.resources = settingsProperty(connection.get(), resources);
    return facts;
}

} // namespace

bool DesktopWindowScale::follow()
{
    if (!QtPlatform::runsOnX11())
        return false;
    const std::optional<int> factor = qtScaleFactorFor(readDisplay(), QProcessEnvironment::systemEnvironment());
    if (!factor)
        return false;
    // This never replaces a value the user set: qtScaleFactorFor() gives nothing when the variable
    // already exists.
    qputenv(qtScaleFactorVariable, QByteArray::number(*factor));
    return true;
}

void DesktopWindowScale::keepFromChildren()
{
    // Call only after follow() returned true; otherwise this would remove a value the user set.
    qunsetenv(qtScaleFactorVariable);
}
