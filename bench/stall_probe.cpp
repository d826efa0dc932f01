// The X client of bench/stall.sh. It pings a window (_NET_WM_PING, which Qt answers on its main
// thread) back to back, writes a new script into the file the window's program reads, and
// reports the longest wait for an answer from the write until two seconds after the new text
// is on screen, and the time from the program opening the file to the text appearing (a change
// of the window's pixels in the given area, read with GetImage between pings).
//
// bench_stall_probe WINDOW_ID CONTENT_FILE NEW_CONTENT X Y W H [TIMEOUT_S]
// prints: max_stall_ms p99_stall_ms stalls_over_16.7ms pings time_to_screen_ms
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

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

std::optional<size_t> pixels(xcb_connection_t *c, xcb_window_t window, int x, int y, int w, int h)
{
    xcb_get_image_reply_t *reply =
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, int16_t(x),
                                          int16_t(y), uint16_t(w), uint16_t(h), ~0u),
                            nullptr);
    if (!reply)
        return std::nullopt;
    const std::string_view data(reinterpret_cast<const char *>(xcb_get_image_data(reply)),
                                size_t(xcb_get_image_data_length(reply)));
    const size_t hash = std::hash<std::string_view>{}(data);
    std::free(reply);
    return hash;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 8) {
        std::fprintf(stderr, "usage: %s WINDOW FILE NEW_CONTENT X Y W H [TIMEOUT_S]\n", argv[0]);
        return 2;
    }
    const auto window = xcb_window_t(std::strtoul(argv[1], nullptr, 0));
    const std::string file = argv[2];
    const std::string source = argv[3];
    const int x = std::atoi(argv[4]), y = std::atoi(argv[5]), w = std::atoi(argv[6]),
              h = std::atoi(argv[7]);
    const double timeoutMs = (argc > 8 ? std::atof(argv[8]) : 120.0) * 1000;

    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c))
        return 1;
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    // The answer goes to the root window, to whoever listens for its structure changes.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS");
    const xcb_atom_t ping = atom(c, "_NET_WM_PING");

    int notify = -1;
    std::optional<Clock::time_point> opened;
    // The first open of the file after the write, noticed while waiting for an answer too.
    const auto checkOpened = [&] {
        char buffer[4096];
        if (notify >= 0 && !opened && ::read(notify, buffer, sizeof buffer) > 0)
            opened = Clock::now();
    };

    uint32_t serial = 0;
    // One ping, waited for; the time it took in ms, or a negative number past `limitMs`.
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
            checkOpened();
            const double left = limitMs - msSince(sent);
            if (left <= 0)
                return -1.0;
            pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {notify, POLLIN, 0}};
            ::poll(fds, opened || notify < 0 ? 1 : 2, int(std::ceil(std::min(left, 100.0))));
        }
    };

    // A text written before may still be on its way: first the window must answer, then a
    // poll period passes before the picture to compare with is taken.
    if (pingOnce(timeoutMs) < 0) {
        std::fprintf(stderr, "the window does not answer pings\n");
        return 1;
    }
    for (const Clock::time_point settle = Clock::now(); msSince(settle) < 1500;) {
        if (pingOnce(timeoutMs) < 0)
            return 1;
        ::usleep(20000);
    }
    const std::optional<size_t> before = pixels(c, window, x, y, w, h);

    std::ifstream in(source, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    notify = inotify_init1(IN_NONBLOCK);
    {
        // Written in place, then watched: every open from here on is the program reading it.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << content;
    }
    inotify_add_watch(notify, file.c_str(), IN_OPEN);
    const Clock::time_point written = Clock::now();

    std::vector<double> waits;
    std::optional<Clock::time_point> onScreen;
    Clock::time_point lastLook = Clock::now();
    while (msSince(written) < timeoutMs) {
        const double wait = pingOnce(timeoutMs);
        if (wait < 0)
            break;
        waits.push_back(wait);
        checkOpened();
        if (opened && !onScreen && msSince(lastLook) >= 5) {
            lastLook = Clock::now();
            if (pixels(c, window, x, y, w, h) != before)
                onScreen = Clock::now();
        }
        if (onScreen && std::chrono::duration<double>(Clock::now() - *onScreen).count() > 2)
            break;
    }

    std::sort(waits.begin(), waits.end());
    const double worst = waits.empty() ? 0 : waits.back();
    const double p99 = waits.empty() ? 0 : waits[size_t(0.99 * double(waits.size() - 1))];
    const auto over = std::count_if(waits.begin(), waits.end(), [](double v) { return v > 16.7; });
    const double shownAfter =
        onScreen && opened ? std::chrono::duration<double, std::milli>(*onScreen - *opened).count()
                           : -1;
    std::printf("%.1f %.2f %ld %zu %.0f\n", worst, p99, long(over), waits.size(), shownAfter);
    xcb_disconnect(c);
    return onScreen ? 0 : 3;
}
