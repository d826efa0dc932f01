#pragma once

#include "voice/SpeechAudio.h"

#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

// The cases a speaker reading the script is followed through, shared by the voice benchmark
// (decoded in process) and the end-to-end test (played into the real app): a script, how each
// case reads it (pace, noise, a pause, an ad-lib, a skipped sentence, a jump back by hand), the
// audio with the time every word is said, and how a record of the places given is judged.
namespace VoiceCases {

inline constexpr int sampleRate = 16000;

inline const QStringList &sentences()
{
    static const QStringList list = {
        QStringLiteral("Welcome to the show."),
        QStringLiteral("Today we talk about the weather in the mountains and how it changes "
                       "through the year."),
        QStringLiteral("In spring the snow melts and the rivers run high."),
        QStringLiteral("Summer brings long days and sudden storms over the peaks."),
        QStringLiteral("In autumn the leaves turn and the valleys go quiet."),
        QStringLiteral("Winter closes the passes and the villages wait for the thaw."),
        QStringLiteral("Thank you for listening and see you next week."),
    };
    return list;
}

inline QString adLib()
{
    return QStringLiteral("By the way, I had a coffee with my neighbour this morning.");
}

inline QString scriptText()
{
    return sentences().join(u' ');
}

// The index of each sentence's first word among the script's words.
inline std::vector<int> sentenceStarts()
{
    std::vector<int> starts;
    int words = 0;
    for (const QString &s : sentences()) {
        starts.push_back(words);
        words += int(s.split(u' ').size());
    }
    return starts;
}

inline int wordCount()
{
    return sentenceStarts().back() + int(sentences().back().split(u' ').size());
}

// One stretch of the audio: a sentence of the script (its index), words not in it, or silence.
struct Part
{
    enum Kind { sentence, adLib, silence } kind;
    int index = 0;
    double seconds = 0;
    // The text is moved by hand to this sentence before the part.
    std::optional<int> reseatTo;
};

struct Case
{
    const char *id;
    const char *name;
    int wordsPerMinute;
    std::vector<Part> parts;
    bool noise = false;
};

inline std::vector<Case> cases()
{
    const int count = int(sentences().size());
    // Every sentence in turn, `extra` parts after the sentence of their index, `skip` left out.
    const auto all = [count](std::vector<Part> extra = {}, int skip = -1) {
        std::vector<Part> parts;
        for (int i = 0; i < count; ++i) {
            if (i != skip)
                parts.push_back({Part::sentence, i, 0, {}});
            for (const Part &p : extra) {
                if (p.index == i && p.kind != Part::sentence)
                    parts.push_back(p);
            }
        }
        return parts;
    };
    std::vector<Part> back = all();
    // After the fifth sentence, the hand scrolls back to the start; the speaker goes on from the
    // second sentence.
    back.resize(5);
    for (int i = 1; i < count; ++i)
        back.push_back({Part::sentence, i, 0, i == 1 ? std::optional<int>(0) : std::nullopt});
    return {
        {"straight-140", "straight, 140 wpm", 140, all()},
        {"straight-200", "straight, 200 wpm", 200, all()},
        {"noise", "noise 15 dB below", 140, all(), true},
        {"pause", "pause of 5 s", 140, all({{Part::silence, 2, 5.0, {}}})},
        {"ad-lib", "ad-lib sentence", 140, all({{Part::adLib, 2, 0, {}}})},
        {"skip", "skipped sentence", 140, all({}, 3)},
        {"back", "jump back by hand", 140, back},
    };
}

inline std::optional<Case> findCase(const QString &id)
{
    for (const Case &c : cases()) {
        if (id == QLatin1String(c.id))
            return c;
    }
    return std::nullopt;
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
    // A hand move before a part: where the audio is cut (in samples), and the script word the
    // text is moved to.
    struct Reseat
    {
        size_t at;
        int word;
    };
    std::vector<Reseat> reseats;
    std::vector<std::pair<double, double>> pauses;

    double seconds() const { return double(samples.size()) / sampleRate; }
    // Where the stretches between hand moves begin, in samples.
    std::vector<size_t> segmentStarts() const
    {
        std::vector<size_t> starts = {0};
        for (const Reseat &r : reseats)
            starts.push_back(r.at);
        return starts;
    }
};

inline std::vector<qint16> speech(const QString &text, int wpm, const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("s.wav"));
    if (!SpeechAudio::speak(text, wpm, path))
        return {};
    const auto wav = SpeechAudio::readWav(path);
    return wav ? SpeechAudio::resample(*wav, sampleRate) : std::vector<qint16>();
}

// Where speech ends in `samples`: espeak-ng closes with silence.
inline size_t spokenLength(const std::vector<qint16> &samples)
{
    size_t n = samples.size();
    while (n > 0 && std::abs(samples[n - 1]) < 300)
        --n;
    return n;
}

// The audio of case `c`; each word's end is where the speech of its sentence up to it ends.
// Each stretch (the audio between moves by hand) opens with half a second of digital silence,
// which is what tells the app's log where its sound begins.
inline Audio makeAudio(const Case &c, const QTemporaryDir &dir)
{
    const std::vector<int> sentenceStart = sentenceStarts();
    const double rate = sampleRate;
    const auto append = [](std::vector<qint16> &to, const std::vector<qint16> &more) {
        to.insert(to.end(), more.begin(), more.end());
    };
    Audio audio;
    audio.samples = SpeechAudio::silence(0.5);
    for (const Part &part : c.parts) {
        if (part.reseatTo) {
            // The next stretch opens with silence too, as the first does.
            append(audio.samples, SpeechAudio::silence(0.5));
            audio.reseats.push_back({audio.samples.size(), sentenceStart[size_t(*part.reseatTo)]});
            append(audio.samples, SpeechAudio::silence(0.5));
        }
        const double at = double(audio.samples.size()) / rate;
        if (part.kind == Part::silence) {
            append(audio.samples, SpeechAudio::silence(part.seconds));
            audio.pauses.push_back({at, at + part.seconds});
            continue;
        }
        const QString text = part.kind == Part::adLib ? adLib() : sentences()[part.index];
        const auto spoken = speech(text, c.wordsPerMinute, dir);
        if (part.kind == Part::sentence) {
            const QStringList words = text.split(u' ');
            double start = at;
            for (int k = 0; k < words.size(); ++k) {
                const double end = at + (k + 1 == words.size()
                                             ? spokenLength(spoken)
                                             : spokenLength(speech(words.mid(0, k + 1).join(u' '),
                                                                   c.wordsPerMinute, dir))) /
                                            rate;
                audio.said.push_back({sentenceStart[size_t(part.index)] + k, start, end});
                start = end;
            }
        }
        append(audio.samples, spoken);
        append(audio.samples, SpeechAudio::silence(0.25));
    }
    append(audio.samples, SpeechAudio::silence(1.0));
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

// The text's place from `time` (seconds of the case's audio) on: the index of the last word
// placed, -1 before the first.
struct Placement
{
    double time;
    int word;
};

struct Judgement
{
    // The word being said against the word placed, every 100 ms while a word is being said.
    std::vector<double> lags;
    // Samples placed more than 3 words ahead of the word being said.
    int falseJumps = 0;
    bool pauseHeld = true;
    bool reachedEnd = false;
};

// `placements` in the order of their times.
inline Judgement judge(const Audio &audio, const std::vector<Placement> &placements, int lastWord)
{
    Judgement j;
    std::vector<int> heldAt(audio.pauses.size(), -2);
    size_t next = 0;
    int placed = -1;
    for (int i = 1; i <= int(std::ceil(audio.seconds() * 10)); ++i) {
        const double t = i * 0.1;
        while (next < placements.size() && placements[next].time <= t + 1e-9)
            placed = placements[next++].word;
        // The word being said now: the last one begun (before a hand move, its end is the
        // move: the speaker goes on from where the hand put the text).
        std::optional<int> truth;
        bool speakingNow = false;
        for (const Audio::Said &s : audio.said) {
            if (s.start <= t) {
                truth = s.word;
                speakingNow = t <= s.end + 0.3;
            }
        }
        if (truth && speakingNow)
            j.lags.push_back(double(*truth - placed));
        if (truth && placed > *truth + 3) {
            ++j.falseJumps;
            if (qEnvironmentVariableIsSet("VOICE_BENCH_TRACE"))
                std::fprintf(stderr, "%.1fs: said %d, placed %d\n", t, *truth, placed);
        }
        for (size_t p = 0; p < audio.pauses.size(); ++p) {
            const auto [from, to] = audio.pauses[p];
            // A second for the words said before the pause to come out.
            if (t > from + 1.0 && t <= to) {
                if (heldAt[p] == -2)
                    heldAt[p] = placed;
                j.pauseHeld = j.pauseHeld && placed == heldAt[p];
            }
        }
    }
    while (next < placements.size())
        placed = placements[next++].word;
    j.reachedEnd = placed == lastWord;
    return j;
}

inline double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    return values[size_t(std::min(double(values.size() - 1), p * double(values.size() - 1)))];
}

} // namespace VoiceCases
