// The in-place write (a folder that refuses new files, a writable file) killed at the entry of
// each of its system calls, one run per call: the file must always hold the old or the new
// text, never a mix that a reader takes for a broken file.

#include "support/FileBytes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace {

QByteArray withoutTrailingBlanks(QByteArray bytes)
{
    while (!bytes.isEmpty() && (bytes.back() == ' ' || bytes.back() == '\n'))
        bytes.chop(1);
    return bytes;
}

// The system calls between the two getppid() markers of the writer, each with its occurrence
// number counted from the start of the process, as strace's when= counts them.
std::vector<std::pair<QString, int>> callsOfTheWrite(const QByteArray &trace)
{
    std::vector<std::pair<QString, int>> calls;
    std::map<QString, int> seen;
    int markers = 0;
    for (const QByteArray &line : trace.split('\n')) {
        const qsizetype paren = line.indexOf('(');
        if (line.startsWith("+++") || line.startsWith("---") || paren <= 0)
            continue;
        const QString name = QString::fromLatin1(line.left(paren));
        const int occurrence = ++seen[name];
        if (name == QLatin1String("getppid"))
            ++markers;
        // getrandom reads no file, and whether a process's first one falls inside the write
        // differs from run to run: a kill aimed at it may find no such call.
        if (markers == 1 && name != QLatin1String("getppid") && name != QLatin1String("getrandom"))
            calls.emplace_back(name, occurrence);
        if (markers == 2 && name == QLatin1String("getppid")) {
            calls.emplace_back(name, occurrence); // killed after the write returned
            break;
        }
    }
    return calls;
}

} // namespace

TEST(KilledInPlaceWrite, EverySystemCallLeavesTheOldOrTheNewText)
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty())
        GTEST_SKIP() << "strace is not installed (scripts/install-deps.sh installs it)";
    // Built beside the test programs.
    const QString writer = QCoreApplication::applicationDirPath() + "/cuebrow_in_place_writer";
    ASSERT_TRUE(QFile::exists(writer)) << writer.toStdString();

    const QByteArray longText = R"({
  "notePath": "/home/someone/a/rather/long/path/to/the/script.md",
  "fontSize": 16,
  "width": 450
})";
    const QByteArray shortText = R"({"fontSize": 30})";
    const struct
    {
        const char *name;
        QByteArray oldText, newText;
    } cases[] = {{"shorter", longText, shortText}, {"longer", shortText, longText}};

    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        // The writer drops to an unprivileged user, who must reach the folder.
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0711), 0);
        const QString folder = dir.filePath("locked");
        const QString file = folder + "/config.json";
        const QString newFile = dir.filePath("new.json");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(writeBytes(newFile, c.newText));
        ::chmod(QFile::encodeName(newFile).constData(), 0644);
        const auto reset = [&] {
            ::chmod(QFile::encodeName(folder).constData(), 0755);
            return writeBytes(file, c.oldText);
        };

        // The leak checker cannot run under a tracer and would fail every run.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + ":detect_leaks=0");
        ASSERT_TRUE(reset());
        QProcess traced;
        traced.setProcessEnvironment(environment);
        traced.start(strace, {"-qq", "-o", dir.filePath("trace"), writer, file, newFile});
        ASSERT_TRUE(traced.waitForFinished(60000));
        ASSERT_EQ(traced.exitCode(), 0) << traced.readAllStandardOutput().toStdString();
        ASSERT_EQ(withoutTrailingBlanks(readBytes(file)), withoutTrailingBlanks(c.newText));
        EXPECT_GE(readBytes(file).size(), c.oldText.size()) << "an in-place write never shortens";
        const auto calls = callsOfTheWrite(readBytes(dir.filePath("trace")));
        ASSERT_GE(calls.size(), 4u) << "the trace shows the write";

        int keptOld = 0, wroteNew = 0;
        for (const auto &[name, occurrence] : calls) {
            const std::string what = name.toStdString() + " #" + std::to_string(occurrence);
            ASSERT_TRUE(reset());
            QProcess killed;
            killed.setProcessEnvironment(environment);
            killed.start(strace,
                         {"-qq", "-o", "/dev/null", "-e", "trace=" + name, "-e",
                          QStringLiteral("inject=%1:signal=KILL:when=%2").arg(name).arg(occurrence),
                          writer, file, newFile});
            ASSERT_TRUE(killed.waitForFinished(60000)) << what;
            EXPECT_EQ(killed.exitStatus(), QProcess::CrashExit) << what << ": not killed";

            const QByteArray left = readBytes(file);
            QJsonParseError error;
            QJsonDocument::fromJson(left, &error);
            EXPECT_EQ(error.error, QJsonParseError::NoError)
                << what << " left a broken file: " << left.toStdString();
            const QByteArray text = withoutTrailingBlanks(left);
            if (text == withoutTrailingBlanks(c.oldText))
                ++keptOld;
            else if (text == withoutTrailingBlanks(c.newText))
                ++wroteNew;
            else
                ADD_FAILURE() << what << " left neither text: " << left.toStdString();
        }
        EXPECT_GT(keptOld, 0);
        EXPECT_GT(wroteNew, 0);
    }
}
