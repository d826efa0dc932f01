#pragma once

#include <QByteArray>
#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QtEndian>

#include "support/ChildExit.h"
#include "support/WaitLimit.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

// Speech for the voice tests and benchmarks: espeak-ng's voice reading a text, as the 16 kHz
// mono samples the recogniser takes.
namespace SpeechAudio {

inline bool canSpeak()
{
    return !QStandardPaths::findExecutable(QStringLiteral("espeak-ng")).isEmpty();
}

// The samples of a 16-bit PCM WAV file, channels mixed down; nothing when it is not one.
struct Wav
{
    int rate = 0;
    std::vector<qint16> samples;
};

inline std::optional<Wav> readWav(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray data = file.readAll();
    if (data.size() < 12 || !data.startsWith("RIFF") || data.mid(8, 4) != "WAVE")
        return std::nullopt;
    Wav wav;
    int channels = 0;
    int bits = 0;
    qsizetype at = 12;
    while (at + 8 <= data.size()) {
        const QByteArray id = data.mid(at, 4);
        // espeak-ng writing to a pipe leaves the sizes at their maximum: the rest is data.
        qsizetype size = qFromLittleEndian<quint32>(data.constData() + at + 4);
        size = std::min(size, data.size() - at - 8);
        const char *body = data.constData() + at + 8;
        if (id == "fmt " && size >= 16) {
            channels = qFromLittleEndian<quint16>(body + 2);
            wav.rate = int(qFromLittleEndian<quint32>(body + 4));
            bits = qFromLittleEndian<quint16>(body + 14);
        } else if (id == "data" && channels > 0 && bits == 16) {
            const qsizetype frames = size / (2 * channels);
            wav.samples.reserve(size_t(frames));
            for (qsizetype f = 0; f < frames; ++f) {
                int sum = 0;
                for (int c = 0; c < channels; ++c)
                    sum += qFromLittleEndian<qint16>(body + 2 * (f * channels + c));
                wav.samples.push_back(qint16(sum / channels));
            }
        }
        at += 8 + size + (size & 1);
    }
    if (wav.rate <= 0 || wav.samples.empty())
        return std::nullopt;
    return wav;
}

// Linear interpolation to `rate`: enough for speech, whose sounds the model takes below 8 kHz.
inline std::vector<qint16> resample(const Wav &wav, int rate)
{
    std::vector<qint16> out;
    const double step = double(wav.rate) / rate;
    const size_t n = size_t(double(wav.samples.size()) / step);
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const double x = i * step;
        const size_t j = size_t(x);
        const double f = x - double(j);
        const double a = wav.samples[j];
        const double b = j + 1 < wav.samples.size() ? wav.samples[j + 1] : a;
        out.push_back(qint16(std::lround(a + (b - a) * f)));
    }
    return out;
}

// espeak-ng reading `text` at `wordsPerMinute` into `wavPath`; false when it could not. Started
// with fork() and exec, not QProcess: Qt's start shares the starting thread's memory with the
// child until it execs, which leaves ThreadSanitizer without the order of that thread's later
// hand-overs to the recogniser's thread.
inline bool speak(const QString &text, int wordsPerMinute, const QString &wavPath)
{
    // Everything the child needs, made before the fork: it only execs.
    std::vector<std::string> args = {"espeak-ng",
                                     "-v",
                                     "en-us",
                                     "-s",
                                     std::to_string(wordsPerMinute),
                                     "-w",
                                     QFile::encodeName(wavPath).toStdString(),
                                     text.toStdString()};
    std::vector<char *> argv;
    for (std::string &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    // As long as it takes, up to the tests' one limit, after which it is ended.
    int status = 0;
    if (!childexit::waitFor(pid, testwait::limit(), status)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// 16 kHz samples as the recogniser's chunks of `ms` milliseconds.
inline std::vector<QByteArray> chunks(const std::vector<qint16> &samples, int ms = 100)
{
    std::vector<QByteArray> out;
    const size_t per = size_t(16 * ms);
    for (size_t i = 0; i < samples.size(); i += per) {
        const size_t n = std::min(per, samples.size() - i);
        out.emplace_back(reinterpret_cast<const char *>(samples.data() + i), qsizetype(n * 2));
    }
    return out;
}

inline std::vector<qint16> silence(double seconds)
{
    return std::vector<qint16>(size_t(seconds * 16000), 0);
}

} // namespace SpeechAudio
