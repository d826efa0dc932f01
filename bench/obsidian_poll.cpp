// The whole process's CPU per second of watching the Obsidian content file, for ObsidianSource
// (a poll a second, the read on a pool thread, skipped while the file's stamp is unchanged and
// settled) against its peer written here: a reader that watches the file with
// QFileSystemWatcher and, on each change signal, reads, decodes and compares it on the main thread
// and delivers a changed text the same way.
//
// The whole process, not the main thread alone, because the poll reads on a pool thread; the main
// thread's share is shown beside the total.
//
// Cases: a 1 MB and a 50 MB file left unchanged (idle), and the same sizes rewritten in place
// once a second (changing). Each round runs both readers for the given seconds, the first of
// them alternating from round to round. CPU is CLOCK_PROCESS_CPUTIME_ID (every thread, living
// or ended) less the writer thread's own. A reader that missed changes would look cheap for
// nothing, so each run counts the texts delivered against the writes and checks that the last
// text written is the last one delivered.
//
// bench_obsidian_poll [seconds [rounds [case...]]]
//   cases: idle1mb idle50mb changing1mb changing50mb (default: all); defaults 10 s, 3 rounds
#include "sources/obsidian/ObsidianSource.h"
#include "sources/SourceTestSupport.h"
#include "sources/TextFile.h"
#include "Spread.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qsizetype oneMegabyte = 1024 * 1024;
// Fixed width, so that every rewrite keeps the file's size and only the end of the text differs.
constexpr int markerWidth = 13;

double secondsOf(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

QByteArray marker(int number)
{
    char text[markerWidth + 1];
    std::snprintf(text, sizeof text, "End %07d.\n", number);
    return QByteArray(text, markerWidth);
}

// A Markdown script of `fileSize` bytes ending in `marker(0)`: texts then differ only at the
// end, so every comparison runs the whole length.
QByteArray script(qsizetype fileSize)
{
    QByteArray bytes;
    bytes.reserve(fileSize);
    const QByteArray line = "Speak slowly, look at the lens, and let the words carry the talk.\n";
    while (bytes.size() + line.size() + markerWidth < fileSize)
        bytes += line;
    bytes += QByteArray(fileSize - markerWidth - bytes.size(), ' ');
    bytes += marker(0);
    return bytes;
}

void writeFresh(const QByteArray &bytes)
{
    const QString path = ObsidianSource::notchFilePath();
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write the content file");
}

// In place and in one go, as an editor saving over the file: the watcher keeps its inode, and
// the size never passes through zero.
void rewriteInPlace(const QByteArray &bytes)
{
    const int fd = ::open(QFile::encodeName(ObsidianSource::notchFilePath()).constData(), O_WRONLY);
    if (fd < 0)
        qFatal("cannot open the content file");
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            qFatal("cannot write the content file");
        done += n;
    }
    ::close(fd);
}

// A file left alone for a minute, as an idle script is: its stamp has long settled.
void ageContentFile()
{
    timespec times[2] = {};
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= 60;
    times[1] = times[0];
    if (::utimensat(AT_FDCWD, QFile::encodeName(ObsidianSource::notchFilePath()).constData(), times,
                    0) != 0)
        qFatal("cannot set the content file's time");
}

// What both readers deliver to.
struct Delivery
{
    int count = 0;
    QString last;
    void take(const QString &text)
    {
        ++count;
        last = text; // shared, not copied
    }
};

// The peer: woken by the file system, reads only on a change signal.
class WatcherReader
{
public:
    explicit WatcherReader(Delivery &delivery)
        : m_delivery(delivery)
    {
        const QString path = ObsidianSource::notchFilePath();
        m_watcher.addPath(path);
        QObject::connect(&m_watcher, &QFileSystemWatcher::fileChanged, [this, path] {
            const ContentReadResult result = readUtf8File(path);
            if (result.ok() && result.text() != m_delivery.last)
                m_delivery.take(result.text());
        });
        m_delivery.take(readUtf8File(path).text());
    }

private:
    Delivery &m_delivery;
    QFileSystemWatcher m_watcher;
};

class PollReader
{
public:
    explicit PollReader(Delivery &delivery)
    {
        m_source.startWatching([&delivery](const QString &text) { delivery.take(text); });
    }
    ~PollReader()
    {
        m_source.stopWatching();
        // A read still on the pool must not run into the next measurement.
        while (ObsidianSourceProbe::pollInFlight(m_source))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }

private:
    ObsidianSource m_source;
};

enum class Reader { poll, watcher };

struct Case
{
    std::string name;
    qsizetype fileSize;
    bool changing;
};

struct RunResult
{
    double cpuMsPerSecond = 0;
    double mainMsPerSecond = 0;
    int written = 0;
    int delivered = 0; // after the first text of the watch, up to the last one written
    bool lastArrived = false;
};

void runEventLoopFor(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(std::lround(seconds * 1000)), Qt::PreciseTimer,
                       &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return done();
}

RunResult runOnce(const Case &c, Reader which, double seconds)
{
    QByteArray bytes = script(c.fileSize);
    writeFresh(bytes);
    if (!c.changing)
        ageContentFile();

    Delivery delivery;
    std::unique_ptr<PollReader> poll;
    std::unique_ptr<WatcherReader> watcher;
    if (which == Reader::poll)
        poll = std::make_unique<PollReader>(delivery);
    else
        watcher = std::make_unique<WatcherReader>(delivery);
    // The first read of the watch is start-up, not steady state.
    if (!waitFor([&] { return delivery.count > 0; }, 60000))
        qFatal("the reader delivered no first text");

    // Writes fall half a second after each whole second of the run, between the polls.
    std::atomic<int> written = 0;
    double writerCpu = 0;
    const auto started = std::chrono::steady_clock::now();
    std::thread writer;
    if (c.changing) {
        writer = std::thread([&] {
            for (int n = 1;; ++n) {
                const auto due = started + std::chrono::milliseconds(1000 * n - 500);
                if (due > started + std::chrono::duration<double>(seconds))
                    break;
                std::this_thread::sleep_until(due);
                const QByteArray next = marker(n);
                std::memcpy(bytes.data() + bytes.size() - markerWidth, next.constData(),
                            markerWidth);
                rewriteInPlace(bytes);
                written = n;
            }
            writerCpu = secondsOf(CLOCK_THREAD_CPUTIME_ID);
        });
    }

    const double cpuBefore = secondsOf(CLOCK_PROCESS_CPUTIME_ID);
    const double mainBefore = secondsOf(CLOCK_THREAD_CPUTIME_ID);
    const int deliveredBefore = delivery.count;
    runEventLoopFor(seconds);
    const double cpu = secondsOf(CLOCK_PROCESS_CPUTIME_ID) - cpuBefore;
    const double mainCpu = secondsOf(CLOCK_THREAD_CPUTIME_ID) - mainBefore;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (writer.joinable())
        writer.join();

    RunResult result;
    result.written = written;
    result.cpuMsPerSecond = (cpu - writerCpu) / wall * 1e3;
    result.mainMsPerSecond = mainCpu / wall * 1e3;
    // A poll may come up to a second after the last write.
    const QByteArray lastMarker = marker(result.written);
    result.lastArrived =
        waitFor([&] { return delivery.last.endsWith(QLatin1String(lastMarker)); }, 3000);
    result.delivered = delivery.count - deliveredBefore;
    return result;
}

struct ReaderFigures
{
    Spread cpu, main;
    int written = 0, delivered = 0, lastMissing = 0;

    void add(const RunResult &r)
    {
        cpu.add(r.cpuMsPerSecond);
        main.add(r.mainMsPerSecond);
        written += r.written;
        delivered += r.delivered;
        lastMissing += r.lastArrived ? 0 : 1;
    }
};

void printRow(const std::string &caseName, const char *reader, const ReaderFigures &f)
{
    char counts[48];
    std::snprintf(counts, sizeof counts, "%d / %d%s", f.delivered, f.written,
                  f.lastMissing ? " LAST MISSING" : "");
    std::printf("%-13s %-26s %28s %12.3f   %s\n", caseName.c_str(), reader, f.cpu.format(3).c_str(),
                f.main.median(), counts);
}

} // namespace

int main(int argc, char **argv)
{
    // The benchmark writes the content file, so it gets a home of its own.
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 10.0;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    const std::vector<Case> all = {
        {"idle1mb", oneMegabyte, false},
        {"idle50mb", 50 * oneMegabyte, false},
        {"changing1mb", oneMegabyte, true},
        {"changing50mb", 50 * oneMegabyte, true},
    };
    std::vector<Case> cases;
    for (int i = 3; i < argc; ++i) {
        const auto found =
            std::find_if(all.begin(), all.end(), [&](const Case &c) { return c.name == argv[i]; });
        if (found == all.end()) {
            std::fprintf(stderr, "unknown case %s\n", argv[i]);
            return 2;
        }
        cases.push_back(*found);
    }
    if (cases.empty())
        cases = all;

    std::printf("Watching the Obsidian content file: whole-process CPU, %.0f s runs, %d rounds\n",
                seconds, rounds);
    std::printf("%-13s %-26s %28s %12s   %s\n", "case", "reader", "CPU ms/s min / med / max",
                "main (med)", "texts delivered / written");
    for (const Case &c : cases) {
        ReaderFigures poll, watcher;
        Spread ratio;
        for (int round = 0; round < rounds; ++round) {
            // Alternate who goes first, so that a drift in the machine's load hits both alike.
            RunResult p, w;
            if (round % 2) {
                w = runOnce(c, Reader::watcher, seconds);
                p = runOnce(c, Reader::poll, seconds);
            } else {
                p = runOnce(c, Reader::poll, seconds);
                w = runOnce(c, Reader::watcher, seconds);
            }
            poll.add(p);
            watcher.add(w);
            ratio.add(w.cpuMsPerSecond > 0 ? p.cpuMsPerSecond / w.cpuMsPerSecond : 0);
        }
        printRow(c.name, "ObsidianSource (poll)", poll);
        printRow(c.name, "QFileSystemWatcher peer", watcher);
        std::printf("%-13s %-26s %28s\n", c.name.c_str(), "ratio poll / peer",
                    ratio.format(2).c_str());
        std::fflush(stdout);
    }
    return 0;
}
