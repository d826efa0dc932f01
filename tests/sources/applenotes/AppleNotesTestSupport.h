#pragma once

// The Apple Notes source's tests: a stand-in for osascript, and a way into the source's polling.

#include "sources/applenotes/AppleNotesSource.h"

#include "support/Wait.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <csignal>
#include <optional>
#include <utility>

#include <sys/types.h>

// Reaches the private polling step, so tests tick by hand instead of waiting three seconds.
struct AppleNotesSourceProbe
{
    static void tick(AppleNotesSource &source) { source.checkForUpdates(); }
    static bool reading(const AppleNotesSource &source)
    {
        return source.m_readingSession != 0 && source.m_readingSession == source.m_session;
    }
};

// A stand-in for osascript: it records its arguments and answers with whatever the test left
// in its folder (standard output, standard error, exit status), or hangs until killed.
class FakeOsascript
{
public:
    FakeOsascript()
    {
        const QString script = m_dir.filePath(QStringLiteral("osascript"));
        QFile file(script);
        file.open(QIODevice::WriteOnly);
        file.write(R"sh(#!/bin/sh
dir=$(dirname "$0")
printf '%s' "$1" > "$dir/arg1"
printf '%s' "$2" > "$dir/script"
echo run >> "$dir/runs"
if [ -f "$dir/hang" ]; then echo $$ > "$dir/pid"; exec sleep 1000; fi
[ -f "$dir/stdout" ] && cat "$dir/stdout"
[ -f "$dir/stderr" ] && cat "$dir/stderr" >&2
exit "$(cat "$dir/status" 2>/dev/null || echo 0)"
)sh");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        AppleNotesSource::setOsascriptPathForTesting(script);
    }
    ~FakeOsascript()
    {
        // A test that failed must not leave a pool thread waiting for a hanging stand-in.
        killHanging();
        AppleNotesSource::setOsascriptPathForTesting(QString());
    }
    FakeOsascript(const FakeOsascript &) = delete;
    FakeOsascript &operator=(const FakeOsascript &) = delete;

    // The next runs print `out` and `err` and exit with `status`.
    void answer(const QByteArray &out, const QByteArray &err = {}, int status = 0)
    {
        write("stdout", out);
        write("stderr", err);
        write("status", QByteArray::number(status));
    }
    void hang() { write("hang", "1"); }
    void stopHanging() { QFile::remove(m_dir.filePath(QStringLiteral("hang"))); }

    QString lastScript() const { return QString::fromUtf8(read("script")); }
    QString lastFirstArgument() const { return QString::fromUtf8(read("arg1")); }
    int runs() const { return static_cast<int>(read("runs").count('\n')); }
    // The hanging process, once it has started.
    qint64 hangingPid() const
    {
        const QByteArray pid = read("pid").trimmed();
        return pid.isEmpty() ? 0 : pid.toLongLong();
    }

    // Ends the hanging stand-in, and only it: its pid is forgotten, so it is never killed twice
    // (by then the number may belong to someone else's process).
    // The stand-in writes its pid just before it becomes `sleep`: on a busy machine the kill may
    // come first, so it waits for that step (or for the process to be gone).
    void killHanging()
    {
        const qint64 pid = hangingPid();
        QFile::remove(m_dir.filePath(QStringLiteral("pid")));
        if (pid <= 0)
            return;
        const auto commandLine = [pid] {
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
            return cmdline.open(QIODevice::ReadOnly) ? cmdline.readAll() : QByteArray();
        };
        // While the process execs, its command line reads empty: only its end counts as gone.
        testwait::until([&] {
            return ::kill(static_cast<pid_t>(pid), 0) != 0 || commandLine().startsWith("sleep");
        });
        if (commandLine().startsWith("sleep"))
            ::kill(static_cast<pid_t>(pid), SIGKILL);
    }

private:
    void write(const char *name, const QByteArray &bytes)
    {
        QFile file(m_dir.filePath(QLatin1String(name)));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
    QByteArray read(const char *name) const
    {
        QFile file(m_dir.filePath(QLatin1String(name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
};

inline bool processAlive(qint64 pid)
{
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0;
}

// Reads the AppleScript string literal at the start of `text` as AppleScript would: the value
// it stands for, and what follows its closing quote. Nothing when it is not closed.
inline std::optional<std::pair<QString, QString>> readLiteral(const QString &text)
{
    if (!text.startsWith(u'"'))
        return std::nullopt;
    QString value;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i] == u'\\' && i + 1 < text.size()) {
            value.append(text[++i]);
        } else if (text[i] == u'"') {
            return std::make_pair(value, text.mid(i + 1));
        } else {
            value.append(text[i]);
        }
    }
    return std::nullopt;
}
