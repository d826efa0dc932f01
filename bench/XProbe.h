#pragma once

// What the X probes of the benchmarks share: a connection that pings a window (_NET_WM_PING,
// which Qt answers on its main thread, so a late answer is a stall of that thread), a hash of a
// window's pixels, and the summary of the waits.
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include <poll.h>

namespace xprobe {

using Clock = std::chrono::steady_clock;

inline double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

inline double msSince(Clock::time_point start)
{
    return msBetween(start, Clock::now());
}

inline xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

// A hash of the window's pixels in the area; nothing when they cannot be read.
inline std::optional<size_t> pictureHash(xcb_connection_t *c, xcb_window_t window, int x, int y,
                                         int w, int h)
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

// A connection to one X server that pings windows on it.
struct Pinger
{
    xcb_connection_t *c = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t protocols = 0, ping = 0;
    uint32_t serial = 0;

    // `display` nullptr for $DISPLAY. The answer to a ping goes to the root window, to whoever
    // listens for its structure changes; `rootEvents` may ask for more.
    bool connect(const char *display, uint32_t rootEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY)
    {
        int screenNumber = 0;
        c = xcb_connect(display, &screenNumber);
        if (xcb_connection_has_error(c))
            return false;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int i = 0; i < screenNumber; ++i)
            xcb_screen_next(&it);
        root = it.data->root;
        xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &rootEvents);
        protocols = atom(c, "WM_PROTOCOLS");
        ping = atom(c, "_NET_WM_PING");
        return true;
    }

    // Sends the next ping to `window`, at once.
    void send(xcb_window_t window)
    {
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = protocols;
        event.data.data32[0] = ping;
        event.data.data32[1] = ++serial;
        event.data.data32[2] = window;
        xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char *>(&event));
        xcb_flush(c);
    }

    // Whether `e` answers the last ping sent.
    bool isAnswer(const xcb_generic_event_t *e) const
    {
        return (e->response_type & 0x7f) == XCB_CLIENT_MESSAGE &&
               reinterpret_cast<const xcb_client_message_event_t *>(e)->data.data32[1] == serial;
    }

    // One ping, waited for: the time it took in ms, or a negative number past `limitMs`.
    // `meanwhile` runs on every turn of the wait and names one more file descriptor to wake for
    // (negative for none).
    double pingAndWait(xcb_window_t window, double limitMs,
                       const std::function<int()> &meanwhile = {})
    {
        const Clock::time_point sent = Clock::now();
        send(window);
        for (;;) {
            while (xcb_generic_event_t *e = xcb_poll_for_event(c)) {
                const bool answer = isAnswer(e);
                std::free(e);
                if (answer)
                    return msSince(sent);
            }
            const int other = meanwhile ? meanwhile() : -1;
            const double left = limitMs - msSince(sent);
            if (left <= 0)
                return -1.0;
            pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {other, POLLIN, 0}};
            ::poll(fds, other < 0 ? 1 : 2, int(std::ceil(std::min(left, 100.0))));
        }
    }
};

// The waits for answers, summed up: the longest, the 99th percentile, how many took longer than
// a frame at 60 Hz, and how many there were.
struct Waits
{
    double worst = 0, p99 = 0;
    long overAFrame = 0;
    size_t count = 0;

    static Waits of(std::vector<double> waits)
    {
        Waits summary;
        std::sort(waits.begin(), waits.end());
        summary.count = waits.size();
        if (waits.empty())
            return summary;
        summary.worst = waits.back();
        summary.p99 = waits[size_t(0.99 * double(waits.size() - 1))];
        summary.overAFrame =
            long(std::count_if(waits.begin(), waits.end(), [](double v) { return v > 16.7; }));
        return summary;
    }
};

} // namespace xprobe
