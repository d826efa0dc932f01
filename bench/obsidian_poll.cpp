// One poll tick of the Obsidian source on a 1 MB content file (and a 1 KB one, for the fixed
// cost), as the main thread pays for it:
// starting the read, then receiving the result, comparing it with the last text and (when it
// changed) delivering it. The file is read and decoded on a pool thread, so the main thread's
// share should stay well below one plain QFile::readAll of the same file.
//
// The reported time is the main thread's CPU time per tick (it sleeps while the read runs);
// "ratio_to_readAll" divides it by the median wall time of one QFile::readAll on this thread.

#include "sources/ObsidianSource.h"
#include "sources/SourceTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

constexpr qsizetype oneMegabyte = 1024 * 1024;

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double wallSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A Markdown script of `fileSize` bytes whose last line carries `marker`, so that texts differ
// only at the end and every comparison runs the whole length.
QByteArray script(qsizetype fileSize, int marker)
{
    QByteArray bytes;
    bytes.reserve(fileSize);
    const QByteArray line = "Speak slowly, look at the lens, and let the words carry the talk.\n";
    while (bytes.size() + line.size() + 16 < fileSize)
        bytes += line;
    bytes += "End " + QByteArray::number(marker) + '\n';
    bytes += QByteArray(std::max<qsizetype>(0, fileSize - bytes.size()), ' ');
    return bytes;
}

void writeContent(const QByteArray &bytes)
{
    const QString path = ObsidianSource::notchFilePath();
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write the content file");
}

double medianReadAllSeconds()
{
    std::vector<double> samples;
    for (int i = 0; i < 41; ++i) {
        const double start = wallSeconds();
        QFile file(ObsidianSource::notchFilePath());
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read the content file");
        benchmark::DoNotOptimize(file.readAll());
        samples.push_back(wallSeconds() - start);
    }
    std::nth_element(samples.begin(), samples.begin() + 20, samples.end());
    return samples[20];
}

void runTicks(benchmark::State &state, bool changeEveryTick)
{
    const qsizetype fileSize = state.range(0);
    writeContent(script(fileSize, 0));
    const double readAll = medianReadAllSeconds();

    ObsidianSource source;
    qint64 delivered = 0;
    source.startWatching([&](const QString &text) {
        benchmark::DoNotOptimize(text.size());
        ++delivered;
    });
    ObsidianSourceProbe::holdTimer(source); // ticks are driven by hand
    while (delivered == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    int marker = 0;
    double totalWall = 0;
    double totalCpu = 0;
    for (auto _ : state) {
        if (changeEveryTick)
            writeContent(script(fileSize, ++marker));
        const double cpuStart = threadCpuSeconds();
        const double wallStart = wallSeconds();
        ObsidianSourceProbe::tick(source);
        // Sleeps in the event dispatcher until the read's result arrives: no CPU while waiting.
        while (ObsidianSourceProbe::pollInFlight(source))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        totalWall += wallSeconds() - wallStart;
        const double cpu = threadCpuSeconds() - cpuStart;
        totalCpu += cpu;
        state.SetIterationTime(cpu);
    }
    source.stopWatching();

    const double iterations = static_cast<double>(state.iterations());
    state.counters["readAll_us"] = readAll * 1e6;
    state.counters["tick_wall_us"] = iterations > 0 ? totalWall / iterations * 1e6 : 0;
    state.counters["deliveries"] = static_cast<double>(delivered - 1);
    state.SetBytesProcessed(state.iterations() * fileSize);
    state.SetLabel(changeEveryTick ? "text changes every tick" : "text unchanged");
    state.counters["ratio_to_readAll"] = iterations > 0 ? totalCpu / iterations / readAll : 0;
}

void BM_PollTickUnchanged(benchmark::State &state)
{
    runTicks(state, false);
}

void BM_PollTickChanged(benchmark::State &state)
{
    runTicks(state, true);
}

void BM_ReadAllOnMainThread(benchmark::State &state)
{
    const qsizetype fileSize = state.range(0);
    writeContent(script(fileSize, 0));
    for (auto _ : state) {
        QFile file(ObsidianSource::notchFilePath());
        if (!file.open(QIODevice::ReadOnly))
            state.SkipWithError("cannot read the content file");
        benchmark::DoNotOptimize(file.readAll());
    }
    state.SetBytesProcessed(state.iterations() * fileSize);
}

} // namespace

// 1 MB is the case of interest; 1 KB shows the fixed cost of a tick whatever the file's size.
BENCHMARK(BM_PollTickUnchanged)
    ->Arg(oneMegabyte)
    ->Arg(1024)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0);
BENCHMARK(BM_PollTickChanged)
    ->Arg(oneMegabyte)
    ->Arg(1024)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0);
BENCHMARK(BM_ReadAllOnMainThread)->Arg(oneMegabyte)->Arg(1024)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    // The benchmark writes the content file, so it gets a home of its own.
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
