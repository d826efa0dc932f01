// The X client of bench/remote.sh: pings a window (_NET_WM_PING, which Qt answers on its main
// thread) back to back for a while and reports the longest wait for an answer, so that what
// the app does meanwhile (clients on its command channel) shows as stalls of its main thread.
//
// bench_ping_probe WINDOW_ID SECONDS
// prints: max_ms p99_ms pings_over_16.7ms pings
#include "XProbe.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace xprobe;

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s WINDOW SECONDS\n", argv[0]);
        return 2;
    }
    const auto window = xcb_window_t(std::strtoul(argv[1], nullptr, 0));
    const double runMs = std::atof(argv[2]) * 1000;

    Pinger pinger;
    if (!pinger.connect(nullptr))
        return 1;

    std::vector<double> waits;
    for (const Clock::time_point start = Clock::now(); msSince(start) < runMs;) {
        const double wait = pinger.pingAndWait(window, 10000);
        if (wait < 0) {
            std::fprintf(stderr, "the window did not answer a ping within 10 s\n");
            return 1;
        }
        waits.push_back(wait);
    }
    const Waits summary = Waits::of(waits);
    std::printf("%.1f %.2f %ld %zu\n", summary.worst, summary.p99, summary.overAFrame,
                summary.count);
    xcb_disconnect(pinger.c);
    return 0;
}
