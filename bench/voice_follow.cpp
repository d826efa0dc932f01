// Following the voice on the cases, against the general language model in the same run:
// espeak-ng reads a script (at 140 and 200 words per minute, with noise 15 dB below the speech,
// a pause of 5 s, an ad-lib sentence, a skipped sentence, a jump back by hand), pocketsphinx
// decodes it in 100 ms chunks as fast as it can, and the aligner places the words heard. For
// each case and model: CPU seconds per second of speech, the lag (the word being spoken against
// the word placed, every 100 ms of speech) at the median and 90th percentile, the latency from
// a word's end to its placement, false jumps ahead of more than 3 words, whether the last word
// was reached, and whether the pause held. Memory: the resident size the decoder adds. The
// cases, their audio and their judging are tests/voice/VoiceCases.h's, which the end-to-end
// test (tests/e2e/voice-cases.sh) plays into the real app.
//
// Usage: bench_voice_follow [--quick [WPM]]   (--quick: the straight case alone, at 140 words
// per minute or WPM). VOICE_BENCH_TRACE set: each false jump on standard error.
#include "voice/RecognitionScript.h"
#include "voice/ScriptAligner.h"
#include "voice/ScriptVocabulary.h"
#include "voice/VoiceModel.h"

#include "voice/VoiceCases.h"

#include <QCoreApplication>
#include <QFile>

#include <pocketsphinx.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>
#include <vector>

namespace {

using VoiceCases::Audio;
using VoiceCases::percentile;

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

struct Result
{
    double cpuPerSecond = 0;
    double lagMedian = 0, lag90 = 0, latencyMedian = 0, latency90 = 0;
    int falseJumps = 0;
    bool reachedEnd = false;
    bool pauseHeld = true;
    long memoryKb = 0;
};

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
    std::vector<VoiceCases::Placement> placements;
    std::vector<std::optional<double>> placedAt(size_t(aligner.size()));
    size_t nextReseat = 0;
    bool inSpeech = false;
    double cpu = 0;
    ps_start_utt(ps);
    for (size_t i = 0; i < chunks.size(); ++i) {
        const double t = double(i + 1) * 0.1;
        while (nextReseat < audio.reseats.size() &&
               double(audio.reseats[nextReseat].at) / VoiceCases::sampleRate <= t - 0.1) {
            aligner.reseat(audio.reseats[nextReseat++].word);
            placements.push_back({t - 0.1, aligner.position()});
        }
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
        placements.push_back({t, placed});
        for (int w = 0; w <= placed && w < aligner.size(); ++w) {
            if (!placedAt[size_t(w)])
                placedAt[size_t(w)] = t;
        }
    }
    ps_end_utt(ps);
    ps_free(ps);
    const VoiceCases::Judgement j = VoiceCases::judge(audio, placements, lastWord);
    r.reachedEnd = j.reachedEnd;
    r.falseJumps = j.falseJumps;
    r.pauseHeld = j.pauseHeld;
    std::vector<double> latencies;
    for (const Audio::Said &s : audio.said) {
        if (placedAt[size_t(s.word)] && *placedAt[size_t(s.word)] >= s.start)
            latencies.push_back(*placedAt[size_t(s.word)] - s.end);
    }
    r.cpuPerSecond = cpu / (audio.samples.size() / 16000.0);
    r.lagMedian = percentile(j.lags, 0.5);
    r.lag90 = percentile(j.lags, 0.9);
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
    const RecognitionScript script =
        RecognitionScript::build(VoiceCases::scriptText(), model.dictionary);
    if (VoiceCases::wordCount() != int(script.words.size())) {
        std::fprintf(stderr, "the bench's word count (%d) is not the script's (%zu)\n",
                     VoiceCases::wordCount(), script.words.size());
        return 1;
    }
    QTemporaryDir dir;
    const QString lm = dir.filePath(QStringLiteral("script.lm"));
    const QString dict = dir.filePath(QStringLiteral("script.dict"));
    writeFile(lm, script.languageModel);
    writeFile(dict, script.dictionary);
    const QString generalLm =
        QFileInfo(model.dictionary).absolutePath() + QStringLiteral("/en-us.lm.bin");

    std::vector<VoiceCases::Case> cases = VoiceCases::cases();
    if (quick) {
        cases.resize(1);
        cases[0].name = "straight";
        cases[0].wordsPerMinute = quickPace;
    }

    std::printf("%-20s %-8s %8s %8s %8s %9s %9s %6s %5s %5s %7s\n", "case", "model", "cpu/s",
                "lag p50", "lag p90", "late p50", "late p90", "jumps", "end", "pause", "MB");
    for (const VoiceCases::Case &c : cases) {
        const Audio audio = VoiceCases::makeAudio(c, dir);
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
