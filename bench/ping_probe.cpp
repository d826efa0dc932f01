// The X client of bench/remote.sh: pings a window (_NET_WM_PING, which Qt answers on its main
// thread) back to back for a while and reports the longest wait for an answer, so that what
// the app does meanwhile (clients on its command channel) shows as stalls of its main thread.
//
// bench_ping_probe WINDOW_ID SECONDS
// prints: max_ms p99_ms pings_over_16.7ms pings
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <poll.h>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s WINDOW SECONDS\n", argv[0]);
        return 2;
    }
    const auto window = xcb_window_t(std::strtoul(argv[1], nullptr, 0));
    const double runMs = std::atof(argv[2]) * 1000;

    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 1;
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    // The answer goes to the root window, to whoever listens for its structure changes.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS");
    const xcb_atom_t ping = atom(c, "_NET_WM_PING");

    uint32_t serial = 0;
    const auto pingOnce = [&](double limitMs) {
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = protocols;
        event.data.data32[0] = ping;
        event.data.data32[1] = ++serial;
        event.data.data32[2] = window;
        const Clock::time_point sent = Clock::now();
        xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char *>(&event));
        xcb_flush(c);
        for (;;) {
            while (xcb_generic_event_t *e = xcb_poll_for_event(c)) {
                const bool answer =
                    (e->response_type & 0x7f) == XCB_CLIENT_MESSAGE &&
                    reinterpret_cast<xcb_client_message_event_t *>(e)->data.data32[1] == serial;
                std::free(e);
                if (answer)
                    return msSince(sent);
            }
            const double left = limitMs - msSince(sent);
            if (left <= 0)
                return -1.0;
            pollfd fds{xcb_get_file_descriptor(c), POLLIN, 0};
            ::poll(&fds, 1, int(std::ceil(std::min(left, 100.0))));
        }
    };

    std::vector<double> waits;
    for (const Clock::time_point start = Clock::now(); msSince(start) < runMs;) {
        const double wait = pingOnce(10000);
        if (wait < 0) {
            std::fprintf(stderr, "the window did not answer a ping within 10 s\n");
            return 1;
        }
        waits.push_back(wait);
    }
    std::sort(waits.begin(), waits.end());
    const double worst = waits.empty() ? 0 : waits.back();
    const double p99 = waits.empty() ? 0 : waits[size_t(0.99 * double(waits.size() - 1))];
    const auto over = std::count_if(waits.begin(), waits.end(), [](double v) { return v > 16.7; });
    std::printf("%.1f %.2f %ld %zu\n", worst, p99, long(over), waits.size());
    xcb_disconnect(c);
    return 0;
}
