// Frame pacing of the display link against a QTimer at 60 Hz.
//
// The link (on its own thread) and its peer, a QTimer with Qt::PreciseTimer at 16 ms on the main
// thread, run over the same seconds, so that both meet the same load of a shared machine. For
// each: the mean period between callbacks, the 99th-percentile deviation of one period from the
// nominal one, the frames missed, and the CPU time its thread used per second of running. A
// second run times the steps of a DisplayLinkScroller as its delegate receives them on the main
// thread, the path auto-scroll takes; its CPU is the whole process's.
//
// Build with -DCUEBROW_BUILD_BENCH=ON; run build-bench/bin/bench_display_link [seconds [rounds]].
#include "platform/DisplayLink.h"
#include "scroll/DisplayLinkScroller.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double nanosecondsNow()
{
    return std::chrono::duration<double, std::nano>(Clock::now().time_since_epoch()).count();
}

double cpuSecondsOf(clockid_t clock)
{
    timespec time{};
    clock_gettime(clock, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

struct Figures
{
    const char *name = "";
    double nominalPeriodMs = 0;
    double meanPeriodMs = 0;
    double p99DeviationMs = 0;
    double maxDeviationMs = 0;
    long missedFrames = 0;
    double cpuPercent = 0; // of one core
    size_t callbacks = 0;
};

double percentile99(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<size_t>(std::ceil(0.99 * static_cast<double>(values.size())));
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

// `times`: nanoseconds of consecutive callbacks.
Figures analyse(const char *name, const std::vector<double> &times, double nominalPeriodNs,
                double cpuSeconds, double wallSeconds)
{
    Figures f;
    f.name = name;
    f.nominalPeriodMs = nominalPeriodNs / 1e6;
    f.callbacks = times.size();
    f.cpuPercent = wallSeconds > 0 ? 100.0 * cpuSeconds / wallSeconds : 0;
    if (times.size() < 2)
        return f;
    std::vector<double> deviations;
    for (size_t i = 1; i < times.size(); ++i) {
        const double interval = times[i] - times[i - 1];
        deviations.push_back(std::abs(interval - nominalPeriodNs));
        // An interval of two or more periods stands for the frames that did not come.
        f.missedFrames += std::max(0L, std::lround(interval / nominalPeriodNs) - 1);
    }
    f.meanPeriodMs = (times.back() - times.front()) / static_cast<double>(times.size() - 1) / 1e6;
    f.p99DeviationMs = percentile99(deviations) / 1e6;
    f.maxDeviationMs = *std::max_element(deviations.begin(), deviations.end()) / 1e6;
    return f;
}

void runEventLoopFor(double seconds)
{
    // Precise: a coarse timer may end a 5 s run 250 ms early or late.
    QTimer::singleShot(std::chrono::milliseconds(std::lround(seconds * 1000)), Qt::PreciseTimer,
                       QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
}

struct PeerRun
{
    Figures link;
    Figures timer;
    double linkP99LatenessMs = 0; // callback after the frame's due time
    long skippedDeadlines = 0;
};

PeerRun runLinkAndTimer(double seconds)
{
    const auto capacity = static_cast<size_t>(seconds * 70) + 16;

    const std::unique_ptr<DisplayLink> link = DisplayLink::create(60.0);
    const double linkPeriod = 1e9 / link->refreshRate();
    std::mutex mutex;
    std::vector<double> wakes, lateness, linkCpu;
    std::vector<std::uint64_t> targets;
    for (auto *v : {&wakes, &lateness, &linkCpu})
        v->reserve(capacity);
    targets.reserve(capacity);
    link->setOutputCallback(
        [&](const DisplayLinkTimestamp &now, const DisplayLinkTimestamp &outputTime) {
            const std::lock_guard guard(mutex);
            wakes.push_back(static_cast<double>(now.hostTime));
            targets.push_back(outputTime.hostTime);
            lateness.push_back(static_cast<double>(now.hostTime - outputTime.hostTime));
            linkCpu.push_back(cpuSecondsOf(CLOCK_THREAD_CPUTIME_ID));
        });

    std::vector<double> fires;
    fires.reserve(capacity);
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(16);
    QObject::connect(&timer, &QTimer::timeout, [&] { fires.push_back(nanosecondsNow()); });

    const double mainCpuBefore = cpuSecondsOf(CLOCK_THREAD_CPUTIME_ID);
    const Clock::time_point started = Clock::now();
    link->start();
    timer.start();
    runEventLoopFor(seconds);
    timer.stop();
    link->stop();
    const double wall = std::chrono::duration<double>(Clock::now() - started).count();
    const double mainCpu = cpuSecondsOf(CLOCK_THREAD_CPUTIME_ID) - mainCpuBefore;

    PeerRun run;
    // The link thread's CPU from its first frame to its last, over the same span of time.
    const double linkSpan = wakes.size() > 1 ? (wakes.back() - wakes.front()) / 1e9 : 0;
    const double linkCpuUsed = linkCpu.size() > 1 ? linkCpu.back() - linkCpu.front() : 0;
    run.link = analyse("DisplayLink (own thread)", wakes, linkPeriod, linkCpuUsed, linkSpan);
    run.timer = analyse("QTimer Precise 16 ms", fires, 16e6, mainCpu, wall);
    for (size_t i = 1; i < targets.size(); ++i)
        run.skippedDeadlines +=
            std::lround(static_cast<double>(targets[i] - targets[i - 1]) / linkPeriod) - 1;
    run.linkP99LatenessMs = percentile99(lateness) / 1e6;
    return run;
}

class ArrivalLog : public QObject, public DisplayLinkScrollerDelegate
{
public:
    std::vector<double> arrivals;
    void scrollerDidRequestScroll(double) override { arrivals.push_back(nanosecondsNow()); }
};

Figures runScroller(double seconds)
{
    ArrivalLog log;
    log.arrivals.reserve(static_cast<size_t>(seconds * 70) + 16);
    DisplayLinkScroller scroller(60.0);
    scroller.setDelegate(&log);
    scroller.updatePixelsPerSecond(30.0); // half a point a frame: a step every frame

    const double cpuBefore = cpuSecondsOf(CLOCK_PROCESS_CPUTIME_ID);
    const Clock::time_point started = Clock::now();
    scroller.start();
    runEventLoopFor(seconds);
    scroller.stop();
    const double wall = std::chrono::duration<double>(Clock::now() - started).count();
    return analyse("DisplayLinkScroller steps", log.arrivals, 1e9 / 60.0,
                   cpuSecondsOf(CLOCK_PROCESS_CPUTIME_ID) - cpuBefore, wall);
}

void printHeader()
{
    std::printf("%-26s %8s %8s %8s %8s %7s %7s %6s\n", "source", "nominal", "mean", "p99 dev",
                "max dev", "missed", "CPU", "calls");
    std::printf("%-26s %8s %8s %8s %8s %7s %7s %6s\n", "", "ms", "ms", "ms", "ms", "frames",
                "% core", "");
}

void printRow(const Figures &f)
{
    std::printf("%-26s %8.3f %8.3f %8.3f %8.3f %7ld %7.3f %6zu\n", f.name, f.nominalPeriodMs,
                f.meanPeriodMs, f.p99DeviationMs, f.maxDeviationMs, f.missedFrames, f.cpuPercent,
                f.callbacks);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 5.0;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;

    for (int round = 1; round <= rounds; ++round) {
        const PeerRun peers = runLinkAndTimer(seconds);
        const Figures scroller = runScroller(seconds);

        std::printf("round %d: %.0f s, link and timer side by side, then the scroller\n", round,
                    seconds);
        printHeader();
        printRow(peers.link);
        printRow(peers.timer);
        printRow(scroller);
        std::printf("DisplayLink: p99 lateness after the due time %.3f ms; deadlines skipped "
                    "%ld\n",
                    peers.linkP99LatenessMs, peers.skippedDeadlines);
        const double deviationRatio = peers.link.p99DeviationMs / peers.timer.p99DeviationMs;
        const double cpuRatio =
            peers.timer.cpuPercent > 0 ? peers.link.cpuPercent / peers.timer.cpuPercent : 0;
        std::printf("DisplayLink / QTimer: p99 deviation %.3f, CPU %.3f\n", deviationRatio,
                    cpuRatio);
        const bool onTime = peers.link.p99DeviationMs <= 0.2 && deviationRatio <= 0.25;
        const bool complete = peers.link.missedFrames == 0 && peers.skippedDeadlines == 0;
        const bool cheap = peers.link.cpuPercent < 0.5;
        std::printf("goals: p99 <= 0.2 ms and <= 1/4 of QTimer's %s; no missed frame %s; "
                    "CPU < 0.5 %% %s\n\n",
                    onTime ? "met" : "NOT met", complete ? "met" : "NOT met",
                    cheap ? "met" : "NOT met");
    }
    return 0;
}
