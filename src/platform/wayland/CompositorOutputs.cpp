/*
 * Connects to the compositor as a client, binds its outputs and fills one record for each from the
 * events that follow. The constructor only sends requests; after that a socket notifier runs
 * readEvents(), whose dispatch calls the listeners, and these write into the records through the
 * pointers they were registered with. A sync callback marks the end of the first announcements,
 * and a timer closes the connection when it does not come. Once closed, the object does not
 * connect again and reports no outputs.
 */
#include "platform/wayland/CompositorOutputs.h"

#include "xdg-output-unstable-v1-client-protocol.h"

#include <QSocketNotifier>

#include <wayland-client.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <list>
#include <optional>

namespace {

// Long enough for a compositor busy starting the session; a click before then is placed as without one.
constexpr std::chrono::seconds answerTime{2};

// The first versions carry all that is read here: the modes, the geometry and the logical position.
constexpr uint32_t outputVersion = 1;
constexpr uint32_t outputManagerVersion = 1;

struct Output
{
    uint32_t name = 0; // the compositor's name for it, as it announces and withdraws it
    wl_output *output = nullptr;
    zxdg_output_v1 *logical = nullptr;
    QPoint position; // as wl_output places it: the logical layout on most compositors
    // Stays unset without an xdg-output manager or before its event; outputs() then falls back to
    // position.
    std::optional<QPoint> logicalPosition;
    // Empty until the current mode arrives, which keeps the output out of outputs() till then.
    QSize mode;
    bool sideways = false;

    Output() = default;
    Output(const Output &) = delete; // it owns the proxies the compositor's events arrive on
    Output &operator=(const Output &) = delete;
    ~Output()
    {
        if (logical)
            zxdg_output_v1_destroy(logical);
        if (output)
            wl_output_destroy(output);
    }
};

// In wl_output's numbering 1, 3, 5 and 7 are the quarter turns, hence the odd test below. A
// 3840x2160 mode with transform 1 is reported by outputs() as 2160x3840.
void outputGeometry(void *data, wl_output *, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char *,
                    const char *, int32_t transform)
{
    auto *output = static_cast<Output *>(data);
    output->position = QPoint(x, y);
    // A quarter turn, flipped or not, swaps the mode's width and height.
    output->sideways = transform % 2 == 1;
}

// A compositor may list modes that are not in use; only the current one gives the size.
void outputMode(void *data, wl_output *, uint32_t flags, int32_t width, int32_t height, int32_t)
{
    if (flags & WL_OUTPUT_MODE_CURRENT)
        static_cast<Output *>(data)->mode = QSize(width, height);
}

// libwayland aborts on an event whose handler is null, so the unused ones are filled in too.
// Version 1 has no done event to close a set of changes, so the handlers above store each value at
// once.
const wl_output_listener outputListener = {
    .geometry = outputGeometry,
    .mode = outputMode,
    .done = [](void *, wl_output *) {},
    .scale = [](void *, wl_output *, int32_t) {},
    .name = [](void *, wl_output *, const char *) {},
    .description = [](void *, wl_output *, const char *) {},
};

void logicalPosition(void *data, zxdg_output_v1 *, int32_t x, int32_t y)
{
    static_cast<Output *>(data)->logicalPosition = QPoint(x, y);
}

const zxdg_output_v1_listener logicalListener = {
    .logical_position = logicalPosition,
    .logical_size = [](void *, zxdg_output_v1 *, int32_t, int32_t) {},
    .done = [](void *, zxdg_output_v1 *) {},
    .name = [](void *, zxdg_output_v1 *, const char *) {},
    .description = [](void *, zxdg_output_v1 *, const char *) {},
};

} // namespace

struct CompositorOutputs::Connection
{
    wl_display *display = nullptr;
    wl_registry *registry = nullptr;
    wl_callback *answer = nullptr; // until the compositor has announced what it has
    zxdg_output_manager_v1 *manager = nullptr;
    std::list<Output> outputs; // each stays in place: the compositor's events point at it

    // Called from both sides, when an output appears and when the manager does, because they may
    // be announced in either order. The check on logical keeps it to one request for each output.
    void describeLogically(Output &output)
    {
        if (!manager || output.logical)
            return;
        output.logical = zxdg_output_manager_v1_get_xdg_output(manager, output.output);
        zxdg_output_v1_add_listener(output.logical, &logicalListener, &output);
    }

    ~Connection()
    {
        // Cleared by hand because members are destroyed only after this body, when the display
        // their proxies belong to would already be gone. The disconnect has to stay last for the
        // same reason.
        outputs.clear();
        if (manager)
            zxdg_output_manager_v1_destroy(manager);
        if (answer)
            wl_callback_destroy(answer);
        if (registry)
            wl_registry_destroy(registry);
        wl_display_disconnect(display);
    }
};

namespace {

void announced(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t version)
{
    auto *connection = static_cast<CompositorOutputs::Connection *>(data);
    if (std::strcmp(interface, wl_output_interface.name) == 0) {
        // The record is made before the bind because its final address is what the listeners get
        // as data.
        Output &output = connection->outputs.emplace_back();
        output.name = name;
        // Binding a higher version than the compositor offers is a protocol error that ends the
        // connection, hence the smaller of the two.
        output.output = static_cast<wl_output *>(
            wl_registry_bind(registry, name, &wl_output_interface, std::min(version, outputVersion)));
        wl_output_add_listener(output.output, &outputListener, &output);
        connection->describeLogically(output);
    } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0 && !connection->manager) {
        connection->manager = static_cast<zxdg_output_manager_v1 *>(wl_registry_bind(
            registry, name, &zxdg_output_manager_v1_interface, std::min(version, outputManagerVersion)));
        // Catches up on the outputs announced before the manager.
        for (Output &output : connection->outputs)
            connection->describeLogically(output);
    }
}

// The name may belong to any global, not just an output; then nothing matches and the list stays
// as it is.
void withdrawn(void *data, wl_registry *, uint32_t name)
{
    static_cast<CompositorOutputs::Connection *>(data)->outputs.remove_if(
        [name](const Output &output) { return output.name == name; });
}

const wl_registry_listener registryListener = {.global = announced, .global_remove = withdrawn};

const wl_callback_listener answerListener = {
    .done =
        [](void *data, wl_callback *callback, uint32_t) {
            auto *connection = static_cast<CompositorOutputs::Connection *>(data);
            wl_callback_destroy(callback);
            // Tells the timer that the compositor has answered, and keeps ~Connection() from
            // destroying the callback a second time.
            connection->answer = nullptr;
        },
};

} // namespace

CompositorOutputs::CompositorOutputs(const QByteArray &display, QObject *parent) : QObject(parent)
{
    if (display.isEmpty())
        return;
    wl_display *connected = wl_display_connect(display.constData());
    if (!connected)
        return;
    m_connection = std::make_unique<Connection>();
    m_connection->display = connected;
    m_connection->registry = wl_display_get_registry(connected);
    wl_registry_add_listener(m_connection->registry, &registryListener, m_connection.get());
    // Requests are handled in order, so this callback fires after the globals that exist now have
    // been announced. The outputs' own details come later still, as they are bound only then.
    m_connection->answer = wl_display_sync(connected);
    wl_callback_add_listener(m_connection->answer, &answerListener, m_connection.get());
    // Requests sit in a buffer until flushed; without this the compositor would see none and never
    // make the socket readable.
    wl_display_flush(connected);

    m_notifier = std::make_unique<QSocketNotifier>(wl_display_get_fd(connected), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &CompositorOutputs::readEvents);
    m_answerTime.setSingleShot(true);
    connect(&m_answerTime, &QTimer::timeout, this, [this] {
        if (m_connection && m_connection->answer)
            close();
    });
    m_answerTime.start(answerTime);
}

// Defined here because Connection and QSocketNotifier are incomplete in the header. Members go in
// reverse order, so the notifier is gone before the connection closes its socket.
CompositorOutputs::~CompositorOutputs() = default;

QList<CompositorOutput> CompositorOutputs::outputs() const
{
    QList<CompositorOutput> known;
    if (!m_connection)
        return known;
    for (const Output &output : m_connection->outputs) {
        if (!output.mode.isEmpty())
            known.append({output.logicalPosition.value_or(output.position),
                          output.sideways ? output.mode.transposed() : output.mode});
    }
    return known;
}

// Runs only from the notifier, which exists only while m_connection does, so the pointer needs no
// check.
void CompositorOutputs::readEvents()
{
    wl_display *display = m_connection->display;
    // Events read earlier and not yet handled come first; the socket stays readable meanwhile.
    if (wl_display_prepare_read(display) == 0)
        wl_display_read_events(display);
    // The listeners run in here and may send new requests, such as binds, which the flush after it
    // sends out.
    wl_display_dispatch_pending(display);
    wl_display_flush(display);
    // An error on a Wayland display is final, so the connection is given up with all its outputs.
    if (wl_display_get_error(display) != 0)
        close();
}

void CompositorOutputs::close()
{
    m_answerTime.stop();
    // The notifier goes first, as it watches the socket that the connection's destructor closes.
    m_notifier.reset();
    m_connection.reset();
}
