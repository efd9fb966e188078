// bench_panel_open: how long the tray program takes to open its panel, measured from outside as the
// desktop sees it: from the call of the status item's Activate on the session bus to the panel's window
// being mapped on the X server. The first open, then the panel is closed (Activate again) and opened
// again a few times; it is left open.
//   bench_panel_open ITEM_SERVICE PID [REOPENS]
// Prints "first open: N ms" and "again: N ms" (the median of the later opens).

#include "platform/look/XcbReplies.h"
#include "platform/statusitem/StatusItemTypes.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QList>

#include <xcb/xcb.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

class Display
{
public:
    Display() : m_connection(xcb_connect(nullptr, nullptr))
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, root, XCB_CW_EVENT_MASK, &mask);
        m_pidAtom = internAtom(m_connection, "_NET_WM_PID");
        xcb_flush(m_connection);
    }
    ~Display() { xcb_disconnect(m_connection); }
    Display(const Display &) = delete;
    Display &operator=(const Display &) = delete;

    bool isUsable() const { return !xcb_connection_has_error(m_connection); }

    // Waits until a top-level window of the process is mapped (or unmapped); false after the time limit.
    bool waitFor(uint8_t eventType, qint64 pid, int timeoutMs)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < timeoutMs) {
            while (const auto event = owned(xcb_poll_for_event(m_connection))) {
                if ((event->response_type & 0x7f) != eventType)
                    continue;
                const xcb_window_t window = eventType == XCB_MAP_NOTIFY
                                                ? reinterpret_cast<xcb_map_notify_event_t *>(event.get())->window
                                                : reinterpret_cast<xcb_unmap_notify_event_t *>(event.get())->window;
                if (belongsTo(window, pid))
                    return true;
            }
            pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            poll(&descriptor, 1, int(std::max<qint64>(1, timeoutMs - waited.elapsed())));
        }
        return false;
    }

private:
    bool belongsTo(xcb_window_t window, qint64 pid)
    {
        const auto property = owned(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        return property && xcb_get_property_value_length(property.get()) == 4 &&
               *static_cast<const uint32_t *>(xcb_get_property_value(property.get())) == uint32_t(pid);
    }

    xcb_connection_t *m_connection;
    xcb_atom_t m_pidAtom = XCB_ATOM_NONE;
};

void activate(const QString &service)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, StatusItemNames::itemPath,
                                                       StatusItemNames::itemInterface, QStringLiteral("Activate"));
    call.setArguments({600, 10});
    QDBusConnection::sessionBus().send(call);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 3) {
        std::fputs("usage: bench_panel_open ITEM_SERVICE PID [REOPENS]\n", stderr);
        return 2;
    }
    const QString service = arguments[1];
    const qint64 pid = arguments[2].toLongLong();
    const int reopens = arguments.size() > 3 ? arguments[3].toInt() : 9;
    Display display;
    if (!display.isUsable()) {
        std::fputs("bench_panel_open: no X display\n", stderr);
        return 2;
    }

    QList<qint64> opens;
    for (int i = 0; i <= reopens; ++i) {
        if (i > 0) {
            activate(service);
            if (!display.waitFor(XCB_UNMAP_NOTIFY, pid, 20000)) {
                std::fputs("bench_panel_open: the panel did not close\n", stderr);
                return 2;
            }
            // As a person would, not at once: a click within 300 ms of the panel losing focus only closes it.
            usleep(600'000);
        }
        QElapsedTimer opening;
        opening.start();
        activate(service);
        if (!display.waitFor(XCB_MAP_NOTIFY, pid, 20000)) {
            std::fputs("bench_panel_open: the panel did not open\n", stderr);
            return 2;
        }
        opens.append(opening.nsecsElapsed());
    }
    const qint64 first = opens.takeFirst();
    std::sort(opens.begin(), opens.end());
    std::printf("first open: %.1f ms\n", double(first) / 1e6);
    if (!opens.isEmpty())
        std::printf("again:      %.1f ms (median of %lld)\n", double(opens[opens.size() / 2]) / 1e6,
                    static_cast<long long>(opens.size()));
    return 0;
}
