// The X client of bench/stall.sh. It pings a window (_NET_WM_PING, which Qt answers on its main
// thread) back to back, writes a new script into the file the window's program reads, and
// reports the longest wait for an answer from the write until two seconds after the new text
// is on screen, and the time from the program opening the file to the text appearing (a change
// of the window's pixels in the given area, read with GetImage between pings).
//
// bench_stall_probe WINDOW_ID CONTENT_FILE NEW_CONTENT X Y W H [TIMEOUT_S]
// prints: max_stall_ms p99_stall_ms stalls_over_16.7ms pings time_to_screen_ms
#include "XProbe.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <sys/inotify.h>
#include <unistd.h>

using namespace xprobe;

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

    Pinger pinger;
    if (!pinger.connect(nullptr))
        return 1;

    int notify = -1;
    std::optional<Clock::time_point> opened;
    // The first open of the file after the write, noticed while waiting for an answer too.
    const auto checkOpened = [&] {
        char buffer[4096];
        if (notify >= 0 && !opened && ::read(notify, buffer, sizeof buffer) > 0)
            opened = Clock::now();
    };

    // One ping, waited for; the time it took in ms, or a negative number past `limitMs`.
    const auto pingOnce = [&](double limitMs) {
        return pinger.pingAndWait(window, limitMs, [&] {
            checkOpened();
            return opened || notify < 0 ? -1 : notify;
        });
    };
    const auto pixels = [&] { return pictureHash(pinger.c, window, x, y, w, h); };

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
    const std::optional<size_t> before = pixels();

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
            if (pixels() != before)
                onScreen = Clock::now();
        }
        if (onScreen && std::chrono::duration<double>(Clock::now() - *onScreen).count() > 2)
            break;
    }

    const Waits summary = Waits::of(waits);
    const double shownAfter =
        onScreen && opened ? std::chrono::duration<double, std::milli>(*onScreen - *opened).count()
                           : -1;
    std::printf("%.1f %.2f %ld %zu %.0f\n", summary.worst, summary.p99, summary.overAFrame,
                summary.count, shownAfter);
    xcb_disconnect(pinger.c);
    return onScreen ? 0 : 3;
}
