// Rendering a script for the prompter: our renderer plus the QTextDocument adapter, next to
// QTextDocument::setMarkdown on the same text, for scripts of 1k, 10k and 100k lines.
// After the runs it prints the ratio ours / setMarkdown per size (goal: at most 1.0) and the
// cost per line across the sizes (goal: flat, i.e. linear time).
//
// Then a paired table for scripts that are hard for pattern matching and span styling (a line
// of 16k "[", n lines of "[word", long span-heavy paragraphs): each repetition times what the
// prompter does with a new text (render, word count, document, layout) and setMarkdown plus
// layout of the same text, back to back, and prints min / median / max of each and of the ratio.
// setMarkdown is itself quadratic on long span-heavy paragraphs (minutes at 100 KB): a peer run
// longer than --peer-budget=S seconds (default 10) is not repeated, and is marked "(1 run)".
// --paired-repetitions=N (default 5; 0 skips the table) and --benchmark_filter apply.

#include "render/MarkdownRenderer.h"
#include "Spread.h"
#include "ui/prompter/StyledTextDocument.h"

#include <QGuiApplication>
#include <QStringList>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

const Rgba scriptColor{0.82, 0.71, 0.55, 1.0};
constexpr double fontSize = 16;

// A mixed script: headings, prose with spans, nested lists, tasks, numbered items, quotes,
// rules, fenced code and blank lines, in the proportions of a talk outline.
QString makeScript(int lines)
{
    static const char16_t *const cycle[] = {
        u"# Section heading",
        u"",
        u"Welcome everyone, today we talk about **three ideas** and *one* question.",
        u"- The first point, with `inline code` and a few more words",
        u"  - a nested detail that carries _emphasis_ in the middle",
        u"- [ ] an open task we still have to do before the talk",
        u"- [x] a finished task that was ~~struck~~ from the list",
        u"1. A numbered point that explains the order of things",
        u"> A quote with **bold** words, said by someone wise",
        u"Plain prose follows here, long enough to wrap on a narrow prompter window.",
        u"```swift",
        u"let greeting = \"hello\"",
        u"print(greeting)",
        u"```",
        u"## A subsection",
        u"See [the notes](https://example.com/notes) for the details of this part.",
        u"---",
        u"Emoji stay in place \U0001F600 and **bold \U0001F44D words** too.",
        u"### Third level",
        u"",
    };
    constexpr int cycleLength = static_cast<int>(std::size(cycle));
    QStringList result;
    result.reserve(lines);
    for (int i = 0; i < lines; ++i)
        result << QString::fromUtf16(cycle[i % cycleLength]);
    return result.join(u'\n');
}

const QString &script(int lines)
{
    static std::map<int, QString> scripts;
    auto it = scripts.find(lines);
    if (it == scripts.end())
        it = scripts.emplace(lines, makeScript(lines)).first;
    return it->second;
}

void setLineCounters(benchmark::State &state)
{
    const auto lines = static_cast<double>(state.range(0));
    state.counters["lines"] = lines;
    state.counters["per_line"] = benchmark::Counter(
        lines, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Render(benchmark::State &state)
{
    const QString &text = script(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const MarkdownRenderer renderer(fontSize, scriptColor);
        benchmark::DoNotOptimize(renderer.render(text));
    }
    setLineCounters(state);
}

void BM_RenderAndAdapter(benchmark::State &state)
{
    const QString &text = script(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const MarkdownRenderer renderer(fontSize, scriptColor);
        QTextDocument document;
        StyledTextDocument::fill(document, renderer.render(text));
        benchmark::DoNotOptimize(document.characterCount());
    }
    setLineCounters(state);
}

void BM_SetMarkdown(benchmark::State &state)
{
    const QString &text = script(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        QTextDocument document;
        document.setMarkdown(text);
        benchmark::DoNotOptimize(document.characterCount());
    }
    setLineCounters(state);
}

BENCHMARK(BM_Render)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderAndAdapter)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetMarkdown)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Prints as usual and keeps each benchmark's real time for the summary.
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        // Repetitions are averaged; when only aggregates are reported, their mean is taken.
        for (const Run &run : runs) {
            const std::string name = run.run_name.function_name + '/' + run.run_name.args;
            const double seconds =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean") {
                m_totals[name] = {seconds, 1, true};
            } else if (run.run_type == Run::RT_Iteration && !m_totals[name].fromMean) {
                m_totals[name].seconds += seconds;
                m_totals[name].count += 1;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printSummary() const
    {
        std::printf("\n%-8s %10s %15s %7s %18s %20s\n", "lines", "ours ms", "setMarkdown ms",
                    "ratio", "ours us/line", "render only us/line");
        for (const int lines : {1000, 10000, 100000}) {
            const std::string size = std::to_string(lines);
            const double ours = find("BM_RenderAndAdapter/" + size);
            const double theirs = find("BM_SetMarkdown/" + size);
            const double render = find("BM_Render/" + size);
            if (ours <= 0 || theirs <= 0)
                continue;
            std::printf("%-8d %10.2f %15.2f %7.2f %18.3f %20.3f\n", lines, ours * 1e3, theirs * 1e3,
                        ours / theirs, ours / lines * 1e6, render / lines * 1e6);
        }
        for (const char *name : {"BM_RenderAndAdapter", "BM_Render", "BM_SetMarkdown"}) {
            const double small = find(std::string(name) + "/1000") / 1000;
            const double large = find(std::string(name) + "/100000") / 100000;
            if (small > 0 && large > 0)
                std::printf("%s: per-line cost at 100k lines / at 1k lines = %.2f (1.0 = linear)\n",
                            name, large / small);
        }
    }

private:
    struct Total
    {
        double seconds = 0; // per iteration, summed over repetitions
        double count = 0;
        bool fromMean = false;
    };

    double find(const std::string &name) const
    {
        const auto it = m_totals.find(name);
        return it == m_totals.end() || it->second.count == 0
                   ? 0
                   : it->second.seconds / it->second.count;
    }

    std::map<std::string, Total> m_totals;
};

// The prompter's text width at its default size.
constexpr double layoutWidth = 420;

struct HardCase
{
    std::string name;
    QString text;
};

std::vector<HardCase> hardCases()
{
    std::vector<HardCase> cases;
    cases.push_back({"16k \"[\"", QString(16384, QLatin1Char('['))});
    for (const int lines : {2000, 8000, 16000})
        cases.push_back({std::to_string(lines) + " lines \"[word\"",
                         QStringLiteral("[word\n").repeated(lines)});
    for (const int spans : {1000, 4000})
        cases.push_back({std::to_string(spans) + " x \"**b** *i* `c` ~~s~~\"",
                         QStringLiteral("**b** *i* `c` ~~s~~ ").repeated(spans)});
    // One paragraph of 100 KB.
    cases.push_back({"100 KB \"`a \"", QStringLiteral("`a ").repeated(100 * 1024 / 3)});
    // A normal script, for scale.
    cases.push_back({"10k-line script", script(10000)});
    return cases;
}

double secondsOf(const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double layOut(QTextDocument &document)
{
    return secondsOf([&] {
        document.setTextWidth(layoutWidth);
        benchmark::DoNotOptimize(document.documentLayout()->documentSize());
    });
}

// Seconds shown as milliseconds, and plain ratios.
std::string milliseconds(const Spread &spread)
{
    return spread.format(1, 1e3);
}
std::string ratios(const Spread &spread)
{
    return spread.format(2);
}

struct PairedOptions
{
    int repetitions = 5;
    double peerBudgetSeconds = 10;
};

void runPairedTable(const PairedOptions &options)
{
    const int repetitions = options.repetitions;
    std::printf("\nPaired, %d repetitions, min / median / max in ms; ours = render + word count + "
                "document + layout, peer = setMarkdown + layout, width %.0f\n",
                repetitions, layoutWidth);
    std::printf("%-34s %26s %26s %26s %35s %20s\n", "input", "render", "word count", "ours",
                "setMarkdown + layout", "ours / peer");
    for (const HardCase &c : hardCases()) {
        Spread render, words, ours, peer, ratio;
        for (int i = 0; i < repetitions; ++i) {
            // A peer over its budget keeps its one run.
            const bool peerDone =
                !peer.values.empty() && peer.values.front() > options.peerBudgetSeconds;
            double oursSeconds = 0;
            double peerSeconds = peerDone ? peer.values.front() : 0;
            const auto runOurs = [&] {
                const MarkdownRenderer renderer(fontSize, scriptColor);
                StyledText styled;
                const double renderSeconds = secondsOf([&] { styled = renderer.render(c.text); });
                qint64 count = 0;
                const double wordSeconds =
                    secondsOf([&] { count = MarkdownRenderer::wordCount(c.text); });
                benchmark::DoNotOptimize(count);
                QTextDocument document;
                const double fillSeconds =
                    secondsOf([&] { StyledTextDocument::fill(document, styled); });
                oursSeconds = renderSeconds + wordSeconds + fillSeconds + layOut(document);
                render.add(renderSeconds);
                words.add(wordSeconds);
            };
            const auto runPeer = [&] {
                if (peerDone)
                    return;
                QTextDocument document;
                peerSeconds = secondsOf([&] { document.setMarkdown(c.text); }) + layOut(document);
            };
            // Alternate who goes first, so that a drift in the machine's load hits both alike.
            if (i % 2) {
                runPeer();
                runOurs();
            } else {
                runOurs();
                runPeer();
            }
            ours.add(oursSeconds);
            if (!peerDone)
                peer.add(peerSeconds);
            ratio.add(oursSeconds / peerSeconds);
        }
        const std::string peerText =
            milliseconds(peer) + (peer.values.size() == 1 && repetitions > 1 ? " (1 run)" : "");
        std::printf("%-34s %26s %26s %26s %35s %20s\n", c.name.c_str(),
                    milliseconds(render).c_str(), milliseconds(words).c_str(),
                    milliseconds(ours).c_str(), peerText.c_str(), ratios(ratio).c_str());
        std::fflush(stdout);
    }
}

// Takes --paired-repetitions=N and --peer-budget=S out of the arguments; the rest go to the
// benchmark library.
PairedOptions takePairedOptions(int &argc, char **argv)
{
    static const char repetitionsFlag[] = "--paired-repetitions=";
    static const char budgetFlag[] = "--peer-budget=";
    PairedOptions options;
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], repetitionsFlag, sizeof repetitionsFlag - 1) == 0)
            options.repetitions = std::max(0, std::atoi(argv[i] + sizeof repetitionsFlag - 1));
        else if (std::strncmp(argv[i], budgetFlag, sizeof budgetFlag - 1) == 0)
            options.peerBudgetSeconds = std::atof(argv[i] + sizeof budgetFlag - 1);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return options;
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const PairedOptions pairedOptions = takePairedOptions(argc, argv);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printSummary();
    benchmark::Shutdown();
    if (pairedOptions.repetitions > 0)
        runPairedTable(pairedOptions);
    return 0;
}
