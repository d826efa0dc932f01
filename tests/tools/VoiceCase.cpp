// The voice cases (tests/voice/VoiceCases.h) for the end-to-end test, which plays them into the
// real app and judges what its log says it did.
//
//   cuebrow_voice_case script                 the script's text
//   cuebrow_voice_case cases                  the ids of the cases, one a line
//   cuebrow_voice_case write ID FOLDER        FOLDER/ID-1.wav, ID-2.wav...: the case's audio in
//                                             stretches, cut where the text is moved by hand
//                                             (16 kHz mono); beside each, WAV.speech: the
//                                             seconds from its sound's start to its last
//                                             word's end; FOLDER/ID.case: its word times
//   cuebrow_voice_case tick FILE              a WAV of a short tone and a second of silence
//   cuebrow_voice_case judge CASEFILE LOG OFFSET...
//                                             judges the app's voice log, from byte OFFSET k
//                                             on where stretch k began to play, and prints
//                                             lag_median=.. lag_p90=.. false_jumps=..
//                                             pause_held=yes|no last_word=yes|no
//
// Times are in the audio's own clock, so that a slow machine judges as a fast one does: the app
// logs how much audio it had taken when sound began after silence and when it heard each
// reading it placed words from; a stretch's sound begins at its first sample that is not zero.
#include "voice/VoiceCases.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <cstdio>
#include <map>

namespace {

using VoiceCases::Audio;

int usage()
{
    std::fprintf(stderr, "usage: cuebrow_voice_case script | cases | write ID FOLDER | tick FILE | "
                         "judge CASEFILE LOG OFFSET...\n");
    return 2;
}

bool writeWav(const QString &path, const qint16 *samples, size_t count)
{
    const auto le32 = [](QByteArray &b, quint32 v) {
        for (int i = 0; i < 4; ++i)
            b.append(char((v >> (8 * i)) & 0xff));
    };
    const auto le16 = [](QByteArray &b, quint16 v) {
        b.append(char(v & 0xff));
        b.append(char(v >> 8));
    };
    const quint32 bytes = quint32(count * 2);
    QByteArray data("RIFF");
    le32(data, 36 + bytes);
    data.append("WAVEfmt ");
    le32(data, 16);
    le16(data, 1);
    le16(data, 1);
    le32(data, VoiceCases::sampleRate);
    le32(data, VoiceCases::sampleRate * 2);
    le16(data, 2);
    le16(data, 16);
    data.append("data");
    le32(data, bytes);
    for (size_t i = 0; i < count; ++i)
        le16(data, quint16(samples[i]));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// A stretch: where it begins in the case's audio and where its sound begins, in seconds.
struct Stretch
{
    double start = 0, sound = 0;
};

struct CaseFile
{
    Audio audio;
    std::vector<Stretch> stretches;
};

int write(const QString &id, const QString &folder)
{
    const auto c = VoiceCases::findCase(id);
    if (!c) {
        std::fprintf(stderr, "no case \"%s\"\n", qPrintable(id));
        return 2;
    }
    QTemporaryDir dir;
    const Audio audio = VoiceCases::makeAudio(*c, dir);
    if (audio.said.empty()) {
        std::fprintf(stderr, "espeak-ng did not speak\n");
        return 1;
    }
    QFile out(folder + QStringLiteral("/%1.case").arg(id));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text))
        return 1;
    QTextStream text(&out);
    const double rate = VoiceCases::sampleRate;
    text << "seconds " << audio.seconds() << '\n';
    std::vector<size_t> starts = audio.segmentStarts();
    starts.push_back(audio.samples.size());
    for (size_t k = 0; k + 1 < starts.size(); ++k) {
        size_t sound = starts[k];
        while (sound < starts[k + 1] && audio.samples[sound] == 0)
            ++sound;
        text << "stretch " << double(starts[k]) / rate << ' ' << double(sound) / rate << '\n';
        const QString wav = folder + QStringLiteral("/%1-%2.wav").arg(id).arg(k + 1);
        if (!writeWav(wav, audio.samples.data() + starts[k], starts[k + 1] - starts[k]))
            return 1;
        double spoken = 0;
        for (const Audio::Said &s : audio.said) {
            if (s.end * rate <= double(starts[k + 1]))
                spoken = std::max(spoken, s.end - double(sound) / rate);
        }
        QFile speech(wav + QStringLiteral(".speech"));
        if (!speech.open(QIODevice::WriteOnly) ||
            speech.write(QByteArray::number(spoken, 'f', 3) + '\n') < 0)
            return 1;
    }
    for (const Audio::Reseat &r : audio.reseats)
        text << "reseat " << r.at << ' ' << r.word << '\n';
    for (const Audio::Said &s : audio.said)
        text << "said " << s.word << ' ' << s.start << ' ' << s.end << '\n';
    for (const auto &[from, to] : audio.pauses)
        text << "pause " << from << ' ' << to << '\n';
    text.flush();
    return out.error() == QFile::NoError ? 0 : 1;
}

std::optional<CaseFile> readCase(const QString &path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    CaseFile c;
    QTextStream text(&in);
    while (!text.atEnd()) {
        const QStringList f = text.readLine().split(u' ', Qt::SkipEmptyParts);
        if (f.isEmpty())
            continue;
        if (f[0] == u"seconds" && f.size() == 2)
            c.audio.samples.resize(size_t(f[1].toDouble() * VoiceCases::sampleRate));
        else if (f[0] == u"stretch" && f.size() == 3)
            c.stretches.push_back({f[1].toDouble(), f[2].toDouble()});
        else if (f[0] == u"reseat" && f.size() == 3)
            c.audio.reseats.push_back({size_t(f[1].toULongLong()), f[2].toInt()});
        else if (f[0] == u"said" && f.size() == 4)
            c.audio.said.push_back({f[1].toInt(), f[2].toDouble(), f[3].toDouble()});
        else if (f[0] == u"pause" && f.size() == 3)
            c.audio.pauses.push_back({f[1].toDouble(), f[2].toDouble()});
        else
            return std::nullopt;
    }
    if (c.stretches.empty())
        return std::nullopt;
    return c;
}

int judge(const QString &casePath, const QString &logPath, const std::vector<qint64> &offsets)
{
    const auto c = readCase(casePath);
    QFile logFile(logPath);
    if (!c || !logFile.open(QIODevice::ReadOnly) || offsets.size() != c->stretches.size()) {
        std::fprintf(stderr, "cannot judge: bad case file, log or offsets\n");
        return 2;
    }
    const QByteArray log = logFile.readAll();
    static const QRegularExpression sound(QStringLiteral("sound after ([0-9.]+) s of audio"));
    static const QRegularExpression reading(
        QStringLiteral("\\b(hearing|heard) after ([0-9.]+) s: ?(.*)$"));
    static const QRegularExpression placed(
        QStringLiteral("at word ([0-9]+) of [0-9]+ on (hearing|heard): ?(.*)$"));
    static const QRegularExpression reseated(
        QStringLiteral("reseated before word ([0-9]+) of [0-9]+"));

    std::vector<VoiceCases::Placement> placements;
    // The audio time of the newest reading of each text.
    std::map<QString, double> readAt;
    for (size_t k = 0; k < offsets.size(); ++k) {
        const qint64 end = k + 1 < offsets.size() ? offsets[k + 1] : log.size();
        if (offsets[k] > end || end > log.size()) {
            std::fprintf(stderr, "cannot judge: offsets out of order\n");
            return 2;
        }
        const QStringList lines = QString::fromUtf8(log.mid(offsets[k], end - offsets[k]))
                                      .split(u'\n', Qt::SkipEmptyParts);
        // Where this stretch's sound began in the app's clock; found before anything is placed
        // from it, since the sound is taken before the words in it are heard.
        std::optional<double> began;
        const double shift = c->stretches[k].sound;
        for (const QString &line : lines) {
            if (const auto m = sound.match(line); m.hasMatch()) {
                if (!began)
                    began = m.captured(1).toDouble();
            } else if (const auto m = reading.match(line); m.hasMatch()) {
                readAt[m.captured(1) + u':' + m.captured(3)] = m.captured(2).toDouble();
            } else if (const auto m = placed.match(line); m.hasMatch()) {
                const auto at = readAt.find(m.captured(2) + u':' + m.captured(3));
                if (at == readAt.end() || !began) {
                    std::fprintf(stderr, "cannot judge: no time for \"%s\"\n", qPrintable(line));
                    return 2;
                }
                placements.push_back({shift + at->second - *began, m.captured(1).toInt() - 1});
            } else if (const auto m = reseated.match(line); m.hasMatch()) {
                // A move by hand comes between stretches: once this one's sound has begun,
                // it is the move before the next.
                const size_t before = began && k + 1 < offsets.size() ? k + 1 : k;
                placements.push_back({c->stretches[before].start, m.captured(1).toInt() - 2});
            }
        }
        if (!began) {
            std::fprintf(stderr, "cannot judge: the sound of stretch %zu was not logged\n", k + 1);
            return 2;
        }
    }
    std::stable_sort(placements.begin(), placements.end(),
                     [](const auto &a, const auto &b) { return a.time < b.time; });
    const auto j = VoiceCases::judge(c->audio, placements, VoiceCases::wordCount() - 1);
    std::printf("lag_median=%.1f lag_p90=%.1f false_jumps=%d pause_held=%s last_word=%s\n",
                VoiceCases::percentile(j.lags, 0.5), VoiceCases::percentile(j.lags, 0.9),
                j.falseJumps, j.pauseHeld ? "yes" : "no", j.reachedEnd ? "yes" : "no");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 1 && args[0] == u"script") {
        std::printf("%s\n", qPrintable(VoiceCases::scriptText()));
        return 0;
    }
    if (args.size() == 1 && args[0] == u"cases") {
        for (const VoiceCases::Case &c : VoiceCases::cases())
            std::printf("%s\n", c.id);
        return 0;
    }
    if (args.size() == 2 && args[0] == u"tick") {
        // A tenth of a second of a low tone between silences.
        std::vector<qint16> tick(size_t(VoiceCases::sampleRate * 1.3), 0);
        for (int i = 0; i < VoiceCases::sampleRate / 10; ++i)
            tick[size_t(VoiceCases::sampleRate / 5 + i)] =
                qint16(8000 * std::sin(2 * M_PI * 440 * i / VoiceCases::sampleRate));
        return writeWav(args[1], tick.data(), tick.size()) ? 0 : 1;
    }
    if (args.size() == 3 && args[0] == u"write")
        return write(args[1], args[2]);
    if (args.size() >= 4 && args[0] == u"judge") {
        std::vector<qint64> offsets;
        for (qsizetype i = 3; i < args.size(); ++i)
            offsets.push_back(args[i].toLongLong());
        return judge(args[1], args[2], offsets);
    }
    return usage();
}
