// Pacing of auto-scroll steps as they reach the main thread, against a QTimer on the main thread
// (Qt::PreciseTimer, 16 ms), idle and under a CPU load.
//
// Each round runs, one after the other and in alternating order, a DisplayLinkScroller at a
// speed that gives a step every frame, its steps timed as a receiver hears them on the main
// thread (the path auto-scroll takes), and the QTimer, its ticks timed on the main thread. The
// display link under the scroller is wrapped through the test factory, so the same run also times
// the link's own thread and its deadlines. For each: the mean period, the 99th-percentile
// deviation of one period from the nominal one, the frames missed (a gap of more than 1.5
// periods stands for the frames that did not come), and the CPU of the whole process per second
// of running (for the link's thread, that thread's own), min / median / max over the rounds.
//
// The load is one busy child process per core at normal priority: children, so that their CPU
// is not this process's and the CPU figures stay those of the paths measured.
//
// Build with -DCUEBROW_BUILD_BENCH=ON; run
//   build-bench/bin/bench_display_link [seconds [rounds [load processes]]]
// defaults 5 s, 3 rounds, one process per core; 0 load processes measures idle only.
#include "platform/DisplayLink.h"
#include "scroll/DisplayLinkScroller.h"
#include "Spread.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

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
    double meanPeriodMs = 0;
    double p99DeviationMs = 0;
    double missedFrames = 0;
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
Figures analyse(const std::vector<double> &times, double nominalPeriodNs, double cpuSeconds,
                double wallSeconds)
{
    Figures f;
    f.callbacks = times.size();
    f.cpuPercent = wallSeconds > 0 ? 100.0 * cpuSeconds / wallSeconds : 0;
    if (times.size() < 2)
        return f;
    std::vector<double> deviations;
    for (size_t i = 1; i < times.size(); ++i) {
        const double interval = times[i] - times[i - 1];
        deviations.push_back(std::abs(interval - nominalPeriodNs));
        if (interval > 1.5 * nominalPeriodNs)
            f.missedFrames += std::max(1L, std::lround(interval / nominalPeriodNs) - 1);
    }
    f.meanPeriodMs = (times.back() - times.front()) / static_cast<double>(times.size() - 1) / 1e6;
    f.p99DeviationMs = percentile99(deviations) / 1e6;
    return f;
}

void runEventLoopFor(double seconds)
{
    // Precise: a coarse timer may end a 5 s run 250 ms early or late.
    QTimer::singleShot(std::chrono::milliseconds(std::lround(seconds * 1000)), Qt::PreciseTimer,
                       QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
}

struct Span
{
    double cpuSeconds = 0; // the whole process's
    double wallSeconds = 0;
};

// Runs the event loop for `seconds` with `source` (the scroller or the QTimer) started, timed
// from just before its start to just after its stop, so that both paths are timed alike.
template<typename Source> Span runStartedFor(Source &source, double seconds)
{
    const double cpuBefore = cpuSecondsOf(CLOCK_PROCESS_CPUTIME_ID);
    const Clock::time_point started = Clock::now();
    source.start();
    runEventLoopFor(seconds);
    source.stop();
    const double wall = std::chrono::duration<double>(Clock::now() - started).count();
    return {cpuSecondsOf(CLOCK_PROCESS_CPUTIME_ID) - cpuBefore, wall};
}

// What the link's own thread saw, recorded by the wrapper below on that thread; read on the main
// thread only after stop(), which returns once no frame runs any more.
struct LinkLog
{
    std::vector<double> wakes;     // ns
    std::vector<double> lateness;  // ns after the frame's due time
    std::vector<double> due;       // ns
    std::vector<double> threadCpu; // s, the link thread's clock at each frame
};

// The platform's link with every frame logged before the scroller gets it.
class LoggingLink final : public DisplayLink
{
public:
    LoggingLink(std::unique_ptr<DisplayLink> link, LinkLog &log)
        : m_link(std::move(link))
        , m_log(log)
    {}
    void setOutputCallback(OutputCallback callback) override
    {
        const double nsPerTick = 1e9 / static_cast<double>(m_link->hostClockFrequency());
        m_link->setOutputCallback(
            [this, nsPerTick, callback = std::move(callback)](
                const DisplayLinkTimestamp &now, const DisplayLinkTimestamp &outputTime) {
                m_log.wakes.push_back(static_cast<double>(now.hostTime) * nsPerTick);
                m_log.lateness.push_back(static_cast<double>(now.hostTime - outputTime.hostTime) *
                                         nsPerTick);
                m_log.due.push_back(static_cast<double>(outputTime.hostTime) * nsPerTick);
                m_log.threadCpu.push_back(cpuSecondsOf(CLOCK_THREAD_CPUTIME_ID));
                if (callback)
                    callback(now, outputTime);
            });
    }
    void start() override { m_link->start(); }
    void stop() override { m_link->stop(); }
    bool isRunning() const override { return m_link->isRunning(); }
    double refreshRate() const override { return m_link->refreshRate(); }
    std::uint64_t hostClockFrequency() const override { return m_link->hostClockFrequency(); }

private:
    std::unique_ptr<DisplayLink> m_link;
    LinkLog &m_log;
};

class ArrivalLog : public QObject
{
public:
    std::vector<double> arrivals;
    void stepArrived(double) { arrivals.push_back(nanosecondsNow()); }
};

struct ScrollerRun
{
    Figures steps; // on the main thread, whole-process CPU
    Figures link;  // on the link's thread, its own CPU
    double p99LatenessMs = 0;
    long skippedDeadlines = 0;
};

ScrollerRun runScroller(double seconds)
{
    const auto capacity = static_cast<size_t>(seconds * 70) + 16;
    LinkLog linkLog;
    for (auto *v : {&linkLog.wakes, &linkLog.lateness, &linkLog.due, &linkLog.threadCpu})
        v->reserve(capacity);
    DisplayLink::setFactoryForTesting([&linkLog](double rate) -> std::unique_ptr<DisplayLink> {
        std::unique_ptr<DisplayLink> link = DisplayLink::createSystemLink(rate);
        if (!link)
            return nullptr;
        return std::make_unique<LoggingLink>(std::move(link), linkLog);
    });
    ArrivalLog log;
    log.arrivals.reserve(capacity);
    DisplayLinkScroller scroller(60.0);
    DisplayLink::setFactoryForTesting({});
    if (!scroller.isAvailable())
        qFatal("no display link");
    QObject::connect(&scroller, &AutoScroller::scrollRequested, &log, &ArrivalLog::stepArrived);
    scroller.updatePixelsPerSecond(30.0); // half a point a frame: a step every frame

    const Span timed = runStartedFor(scroller, seconds);

    ScrollerRun run;
    const double period = 1e9 / 60.0;
    run.steps = analyse(log.arrivals, period, timed.cpuSeconds, timed.wallSeconds);
    // The link thread's CPU from its first frame to its last, over the same span of time.
    const std::vector<double> &wakes = linkLog.wakes;
    const double span = wakes.size() > 1 ? (wakes.back() - wakes.front()) / 1e9 : 0;
    const double linkCpu =
        wakes.size() > 1 ? linkLog.threadCpu.back() - linkLog.threadCpu.front() : 0;
    run.link = analyse(wakes, period, linkCpu, span);
    for (size_t i = 1; i < linkLog.due.size(); ++i)
        run.skippedDeadlines += std::lround((linkLog.due[i] - linkLog.due[i - 1]) / period) - 1;
    run.p99LatenessMs = percentile99(linkLog.lateness) / 1e6;
    return run;
}

Figures runTimer(double seconds)
{
    std::vector<double> fires;
    fires.reserve(static_cast<size_t>(seconds * 70) + 16);
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(16);
    QObject::connect(&timer, &QTimer::timeout, [&] { fires.push_back(nanosecondsNow()); });

    const Span timed = runStartedFor(timer, seconds);
    return analyse(fires, 16e6, timed.cpuSeconds, timed.wallSeconds);
}

// Busy child processes, one per requested core, killed when this goes (or the parent dies).
class Load
{
public:
    explicit Load(int processes)
    {
        const pid_t parent = getpid();
        for (int i = 0; i < processes; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                if (getppid() != parent)
                    _exit(0);
                volatile unsigned long spin = 0;
                for (;;)
                    spin = spin + 1;
            }
            if (pid > 0)
                m_children.push_back(pid);
        }
    }
    ~Load()
    {
        for (const pid_t pid : m_children)
            kill(pid, SIGKILL);
        for (const pid_t pid : m_children)
            waitpid(pid, nullptr, 0);
    }
    Load(const Load &) = delete;
    Load &operator=(const Load &) = delete;

private:
    std::vector<pid_t> m_children;
};

struct Row
{
    Spread mean, p99, missed, cpu, calls;
    void add(const Figures &f)
    {
        mean.add(f.meanPeriodMs);
        p99.add(f.p99DeviationMs);
        missed.add(f.missedFrames);
        cpu.add(f.cpuPercent);
        calls.add(static_cast<double>(f.callbacks));
    }
};

void printHeader()
{
    std::printf("%-6s %-30s %8s %8s %20s %14s %20s %6s\n", "case", "source", "nominal", "mean",
                "p99 dev", "missed", "CPU", "calls");
    std::printf("%-6s %-30s %8s %8s %20s %14s %20s %6s\n", "", "(min/median/max over rounds)", "ms",
                "ms med", "ms", "frames", "% core", "med");
}

void printRow(const char *caseName, const char *source, double nominalMs, const Row &r)
{
    std::printf("%-6s %-30s %8.3f %8.3f %20s %14s %20s %6.0f\n", caseName, source, nominalMs,
                r.mean.median(), r.p99.format(3, 1, "/").c_str(),
                r.missed.format(0, 1, "/").c_str(), r.cpu.format(3, 1, "/").c_str(),
                r.calls.median());
}

void runCase(const char *name, double seconds, int rounds)
{
    Row steps, timer, link;
    Spread lateness, skipped, deviationRatio, cpuRatio;
    for (int round = 0; round < rounds; ++round) {
        // Alternate who goes first, so that a drift in the machine's load hits both alike.
        ScrollerRun s;
        Figures t;
        if (round % 2) {
            t = runTimer(seconds);
            s = runScroller(seconds);
        } else {
            s = runScroller(seconds);
            t = runTimer(seconds);
        }
        steps.add(s.steps);
        link.add(s.link);
        timer.add(t);
        lateness.add(s.p99LatenessMs);
        skipped.add(static_cast<double>(s.skippedDeadlines));
        if (t.p99DeviationMs > 0)
            deviationRatio.add(s.steps.p99DeviationMs / t.p99DeviationMs);
        if (t.cpuPercent > 0)
            cpuRatio.add(s.steps.cpuPercent / t.cpuPercent);
    }
    printRow(name, "scroller steps (main thread)", 1000.0 / 60.0, steps);
    printRow(name, "QTimer Precise 16 ms (main)", 16.0, timer);
    printRow(name, "DisplayLink (its own thread)", 1000.0 / 60.0, link);
    std::printf("%-6s scroller / QTimer: p99 deviation %s, CPU %s\n", name,
                deviationRatio.format(3, 1, "/").c_str(), cpuRatio.format(3, 1, "/").c_str());
    std::printf("%-6s DisplayLink: p99 lateness after the due time %s ms; deadlines skipped %s\n",
                name, lateness.format(3, 1, "/").c_str(), skipped.format(0, 1, "/").c_str());
    const double linkP99 = link.p99.median();
    const bool onTime = linkP99 <= 0.2 && linkP99 <= timer.p99.median() / 4;
    const bool complete = link.missed.median() == 0 && skipped.median() == 0;
    const bool cheap = link.cpu.median() < 0.5;
    std::printf("%-6s goals (link, medians): p99 <= 0.2 ms and <= 1/4 of QTimer's %s; "
                "no missed frame %s; CPU < 0.5 %% %s\n",
                name, onTime ? "met" : "NOT met", complete ? "met" : "NOT met",
                cheap ? "met" : "NOT met");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 5.0;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const int loadProcesses =
        argc > 3 ? std::max(0, std::atoi(argv[3]))
                 : static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));

    std::printf("Auto-scroll pacing: %.0f s runs, %d rounds; load = %d busy child processes at "
                "normal priority\n",
                seconds, rounds, loadProcesses);
    printHeader();
    runCase("idle", seconds, rounds);
    if (loadProcesses > 0) {
        const Load load(loadProcesses);
        runCase("load", seconds, rounds);
    }
    return 0;
}
