// Following the voice on the cases, against the general language model in the same run:
// espeak-ng reads a script (at 140 and 200 words per minute, with noise 15 dB below the speech,
// a pause of 5 s, an ad-lib sentence, a skipped sentence, a jump back by hand), pocketsphinx
// decodes it in 100 ms chunks as fast as it can, and the aligner places the words heard. For
// each case and model: CPU seconds per second of speech, the lag (the word being spoken against
// the word placed, every 100 ms of speech) at the median and 90th percentile, the latency from
// a word's end to its placement, false jumps ahead of more than 3 words, whether the last word
// was reached, and whether the pause held. Memory: the resident size the decoder adds.
//
// Usage: bench_voice_follow [--quick [WPM]]   (--quick: the straight case alone, at 140 words
// per minute or WPM). VOICE_BENCH_TRACE set: each false jump on standard error.
#include "voice/RecognitionScript.h"
#include "voice/ScriptAligner.h"
#include "voice/ScriptVocabulary.h"
#include "voice/VoiceModel.h"

#include "voice/SpeechAudio.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <pocketsphinx.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>
#include <vector>

namespace {

const QStringList sentences = {
    QStringLiteral("Welcome to the show."),
    QStringLiteral("Today we talk about the weather in the mountains and how it changes through "
                   "the year."),
    QStringLiteral("In spring the snow melts and the rivers run high."),
    QStringLiteral("Summer brings long days and sudden storms over the peaks."),
    QStringLiteral("In autumn the leaves turn and the valleys go quiet."),
    QStringLiteral("Winter closes the passes and the villages wait for the thaw."),
    QStringLiteral("Thank you for listening and see you next week."),
};
const QString adLib = QStringLiteral("By the way, I had a coffee with my neighbour this morning.");

// One stretch of the audio: a sentence of the script (its index), words not in it, or silence.
struct Part
{
    enum Kind { sentence, adLib, silence } kind;
    int index = 0;
    double seconds = 0;
    // A hand scroll to this sentence before the part.
    std::optional<int> reseatTo;
};

struct Case
{
    const char *name;
    int wordsPerMinute;
    std::vector<Part> parts;
    bool noise = false;
};

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

std::vector<qint16> speech(const QString &text, int wpm, const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("s.wav"));
    if (!SpeechAudio::speak(text, wpm, path))
        return {};
    const auto wav = SpeechAudio::readWav(path);
    return wav ? SpeechAudio::resample(*wav, 16000) : std::vector<qint16>();
}

// Where speech ends in `samples`: espeak-ng closes with silence.
size_t spokenLength(const std::vector<qint16> &samples)
{
    size_t n = samples.size();
    while (n > 0 && std::abs(samples[n - 1]) < 300)
        --n;
    return n;
}

struct Audio
{
    std::vector<qint16> samples;
    // For every script word said: its index among the script's words, its start and end.
    struct Said
    {
        int word;
        double start, end;
    };
    std::vector<Said> said;
    std::vector<std::pair<double, int>> reseats; // time, script word
    std::vector<std::pair<double, double>> pauses;
};

Audio makeAudio(const Case &c, const std::vector<int> &sentenceStart, const QTemporaryDir &dir)
{
    Audio audio;
    audio.samples = SpeechAudio::silence(0.5);
    for (const Part &part : c.parts) {
        const double at = audio.samples.size() / 16000.0;
        if (part.reseatTo)
            audio.reseats.push_back({at, sentenceStart[size_t(*part.reseatTo)]});
        if (part.kind == Part::silence) {
            const auto quiet = SpeechAudio::silence(part.seconds);
            audio.samples.insert(audio.samples.end(), quiet.begin(), quiet.end());
            audio.pauses.push_back({at, at + part.seconds});
            continue;
        }
        const QString text = part.kind == Part::adLib ? adLib : sentences[part.index];
        const auto spoken = speech(text, c.wordsPerMinute, dir);
        if (part.kind == Part::sentence) {
            // Each word's end: where the speech of the sentence up to it ends.
            const QStringList words = text.split(u' ');
            double start = at;
            for (int k = 0; k < words.size(); ++k) {
                const double end = at + (k + 1 == words.size()
                                             ? spokenLength(spoken)
                                             : spokenLength(speech(words.mid(0, k + 1).join(u' '),
                                                                   c.wordsPerMinute, dir))) /
                                            16000.0;
                audio.said.push_back({sentenceStart[size_t(part.index)] + k, start, end});
                start = end;
            }
        }
        audio.samples.insert(audio.samples.end(), spoken.begin(), spoken.end());
        const auto gap = SpeechAudio::silence(0.25);
        audio.samples.insert(audio.samples.end(), gap.begin(), gap.end());
    }
    const auto tail = SpeechAudio::silence(1.0);
    audio.samples.insert(audio.samples.end(), tail.begin(), tail.end());
    if (c.noise) {
        double power = 0;
        for (const qint16 s : audio.samples)
            power += double(s) * s;
        const double rms = std::sqrt(power / double(audio.samples.size()));
        const double noiseRms = rms * std::pow(10.0, -15.0 / 20.0);
        QRandomGenerator random(26);
        for (qint16 &s : audio.samples) {
            // Uniform noise of that power.
            const double n = (random.generateDouble() * 2 - 1) * noiseRms * std::sqrt(3.0);
            s = qint16(std::clamp(double(s) + n, -32768.0, 32767.0));
        }
    }
    return audio;
}

struct Result
{
    double cpuPerSecond = 0;
    double lagMedian = 0, lag90 = 0, latencyMedian = 0, latency90 = 0;
    int falseJumps = 0;
    bool reachedEnd = false;
    bool pauseHeld = true;
    long memoryKb = 0;
};

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    return values[size_t(std::min(double(values.size() - 1), p * double(values.size() - 1)))];
}

Result run(const Audio &audio, const RecognitionScript &script, const QString &lm,
           const QString &dict, const VoiceModel &model)
{
    Result r;
    const long before = residentKb();
    const QByteArray hmm = QFile::encodeName(model.acousticModel);
    const QByteArray lmName = QFile::encodeName(lm), dictName = QFile::encodeName(dict);
    cmd_ln_t *config =
        cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-lm", lmName.constData(),
                    "-dict", dictName.constData(), "-logfn", "/dev/null", nullptr);
    ps_decoder_t *ps = ps_init(config);
    cmd_ln_free_r(config);
    if (!ps) {
        std::fprintf(stderr, "the decoder did not start\n");
        return r;
    }
    r.memoryKb = residentKb() - before;
    ScriptAligner aligner(script.words);
    const int lastWord = aligner.size() - 1;
    const auto chunks = SpeechAudio::chunks(audio.samples);
    std::vector<double> lags;
    std::vector<std::optional<double>> placedAt(size_t(aligner.size()));
    size_t nextReseat = 0;
    bool inSpeech = false;
    double cpu = 0;
    // Where the text stood a second into each pause; -2 before.
    std::vector<int> heldAt(audio.pauses.size(), -2);
    ps_start_utt(ps);
    for (size_t i = 0; i < chunks.size(); ++i) {
        const double t = double(i + 1) * 0.1;
        while (nextReseat < audio.reseats.size() && audio.reseats[nextReseat].first <= t - 0.1)
            aligner.reseat(audio.reseats[nextReseat++].second);
        const double start = cpuSeconds();
        ps_process_raw(ps, reinterpret_cast<const int16 *>(chunks[i].constData()),
                       size_t(chunks[i].size() / 2), FALSE, FALSE);
        const bool speaking = ps_get_in_speech(ps);
        const auto hear = [&](bool final) {
            const char *hyp = ps_get_hyp(ps, nullptr);
            if (qEnvironmentVariableIsSet("VOICE_BENCH_TRACE") && hyp)
                std::fprintf(stderr, "%.1fs %s: %s\n", t, final ? "heard" : "hearing", hyp);
            aligner.hearUtterance(hyp ? QString::fromUtf8(hyp).split(u' ', Qt::SkipEmptyParts)
                                      : QStringList(),
                                  final);
        };
        if (speaking)
            hear(false);
        if (inSpeech && !speaking) {
            ps_end_utt(ps);
            hear(true);
            ps_start_utt(ps);
        }
        inSpeech = speaking;
        cpu += cpuSeconds() - start;

        const int placed = aligner.position();
        for (int w = 0; w <= placed && w < aligner.size(); ++w) {
            if (!placedAt[size_t(w)])
                placedAt[size_t(w)] = t;
        }
        // The word being said now: the last one begun.
        std::optional<int> truth;
        bool speakingNow = false;
        for (const Audio::Said &s : audio.said) {
            if (s.start <= t) {
                truth = s.word;
                speakingNow = t <= s.end + 0.3;
            }
        }
        if (truth && speakingNow)
            lags.push_back(double(*truth - placed));
        if (truth && placed > *truth + 3) {
            ++r.falseJumps;
            if (qEnvironmentVariableIsSet("VOICE_BENCH_TRACE"))
                std::fprintf(stderr, "%.1fs: said %d, placed %d\n", t, *truth, placed);
        }
        for (size_t p = 0; p < audio.pauses.size(); ++p) {
            const auto [from, to] = audio.pauses[p];
            if (t > from + 1.0 && t <= to) {
                if (heldAt[p] == -2)
                    heldAt[p] = placed;
                r.pauseHeld = r.pauseHeld && placed == heldAt[p];
            }
        }
    }
    ps_end_utt(ps);
    ps_free(ps);
    r.reachedEnd = aligner.position() == lastWord;
    std::vector<double> latencies;
    for (const Audio::Said &s : audio.said) {
        if (placedAt[size_t(s.word)] && *placedAt[size_t(s.word)] >= s.start)
            latencies.push_back(*placedAt[size_t(s.word)] - s.end);
    }
    r.cpuPerSecond = cpu / (audio.samples.size() / 16000.0);
    r.lagMedian = percentile(lags, 0.5);
    r.lag90 = percentile(lags, 0.9);
    r.latencyMedian = percentile(latencies, 0.5);
    r.latency90 = percentile(latencies, 0.9);
    return r;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const qsizetype quickAt = arguments.indexOf(QStringLiteral("--quick"));
    const bool quick = quickAt > 0;
    const int quickPace = quick && quickAt + 1 < arguments.size()
                              ? std::max(arguments[quickAt + 1].toInt(), 80)
                              : 140;
    const VoiceModel model = VoiceModel::find(QString());
    if (!model.isUsable() || !SpeechAudio::canSpeak()) {
        std::fprintf(stderr, "needs pocketsphinx-en-us and espeak-ng\n");
        return 1;
    }
    const QString text = sentences.join(u' ');
    const RecognitionScript script = RecognitionScript::build(text, model.dictionary);
    std::vector<int> sentenceStart;
    int words = 0;
    for (const QString &s : sentences) {
        sentenceStart.push_back(words);
        words += int(s.split(u' ').size());
    }
    if (words != int(script.words.size())) {
        std::fprintf(stderr, "the bench's word count (%d) is not the script's (%zu)\n", words,
                     script.words.size());
        return 1;
    }
    QTemporaryDir dir;
    const QString lm = dir.filePath(QStringLiteral("script.lm"));
    const QString dict = dir.filePath(QStringLiteral("script.dict"));
    writeFile(lm, script.languageModel);
    writeFile(dict, script.dictionary);
    const QString generalLm =
        QFileInfo(model.dictionary).absolutePath() + QStringLiteral("/en-us.lm.bin");

    const auto all = [](std::vector<Part> extra = {}, int skip = -1) {
        std::vector<Part> parts;
        for (int i = 0; i < int(sentences.size()); ++i) {
            if (i != skip)
                parts.push_back({Part::sentence, i, 0, {}});
            for (const Part &p : extra) {
                if (p.index == i && p.kind != Part::sentence)
                    parts.push_back(p);
            }
        }
        return parts;
    };
    std::vector<Case> cases = {{"straight, 140 wpm", 140, all()}};
    if (quick)
        cases = {{"straight", quickPace, all()}};
    if (!quick) {
        cases.push_back({"straight, 200 wpm", 200, all()});
        cases.push_back({"noise 15 dB below", 140, all(), true});
        cases.push_back({"pause of 5 s", 140, all({{Part::silence, 2, 5.0, {}}})});
        cases.push_back({"ad-lib sentence", 140, all({{Part::adLib, 2, 0, {}}})});
        cases.push_back({"skipped sentence", 140, all({}, 3)});
        std::vector<Part> back = all();
        // After the fifth sentence, the hand scrolls back to the second; read from there.
        back.resize(5);
        for (int i = 1; i < int(sentences.size()); ++i)
            back.push_back({Part::sentence, i, 0, i == 1 ? std::optional<int>(1) : std::nullopt});
        cases.push_back({"jump back by hand", 140, back});
    }

    std::printf("%-20s %-8s %8s %8s %8s %9s %9s %6s %5s %5s %7s\n", "case", "model", "cpu/s",
                "lag p50", "lag p90", "late p50", "late p90", "jumps", "end", "pause", "MB");
    for (const Case &c : cases) {
        const Audio audio = makeAudio(c, sentenceStart, dir);
        for (const bool general : {false, true}) {
            const Result r = general ? run(audio, script, generalLm, model.dictionary, model)
                                     : run(audio, script, lm, dict, model);
            std::printf("%-20s %-8s %8.3f %8.1f %8.1f %8.2fs %8.2fs %6d %5s %5s %7.1f\n", c.name,
                        general ? "general" : "script", r.cpuPerSecond, r.lagMedian, r.lag90,
                        r.latencyMedian, r.latency90, r.falseJumps, r.reachedEnd ? "yes" : "no",
                        r.pauseHeld ? "yes" : "no", double(r.memoryKb) / 1024.0);
            std::fflush(stdout);
        }
    }
    return 0;
}
