#include "platform/SafeFile.h"

#include "support/ChildProcess.h"
#include "support/FileBytes.h"
#include "support/TempHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using SafeFile::ReadResult;

namespace {

mode_t modeOf(const QString &path)
{
    struct stat info
    {
    };
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QString leftoverName(const QString &fileName, const char *random = "Ab12Cd")
{
    return QLatin1Char('.') + fileName + QLatin1String(SafeFile::temporaryMarker) +
           QLatin1String(random);
}

} // namespace

TEST(SafeFileRead, RefusesWhatIsNotARegularFileWithoutBlocking)
{
    QTemporaryDir dir;
    const QString regular = dir.filePath("regular");
    ASSERT_TRUE(writeBytes(regular, "content"));
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = dir.filePath("zero");
    ASSERT_TRUE(QFile::link("/dev/zero", zero));
    const QString dangling = dir.filePath("dangling");
    ASSERT_TRUE(QFile::link(dir.filePath("nowhere"), dangling));
    const QString big = dir.filePath("big");
    ASSERT_TRUE(writeBytes(big, QByteArray(1001, ' ')));

    const struct
    {
        const char *name;
        QString path;
        qint64 limit;
        ReadResult::Status status;
    } cases[] = {
        {"regular file", regular, SafeFile::noSizeLimit, ReadResult::Status::ok},
        {"exactly at the limit", regular, 7, ReadResult::Status::ok},
        {"missing", dir.filePath("absent"), SafeFile::noSizeLimit, ReadResult::Status::missing},
        {"dangling link", dangling, SafeFile::noSizeLimit, ReadResult::Status::missing},
        {"FIFO without a writer", fifo, SafeFile::noSizeLimit, ReadResult::Status::failed},
        {"link to /dev/zero", zero, SafeFile::noSizeLimit, ReadResult::Status::failed},
        {"directory", dir.path(), SafeFile::noSizeLimit, ReadResult::Status::failed},
        {"beyond the limit", big, 1000, ReadResult::Status::failed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer clock;
        clock.start();
        const ReadResult result = SafeFile::readRegularFile(c.path, c.limit);
        EXPECT_LT(clock.elapsed(), 10000) << "returns at once, never waits on the file";
        EXPECT_EQ(result.status, c.status);
        if (c.status == ReadResult::Status::ok) {
            EXPECT_EQ(result.bytes, "content");
        }
        if (c.status == ReadResult::Status::failed) {
            EXPECT_FALSE(result.error.isEmpty());
        }
    }
}

TEST(SafeFileWrite, ReplacesTheWholeFileAndLeavesNothingBeside)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("config.json");
    ASSERT_TRUE(writeBytes(path, QByteArray(10000, 'o')));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner |
                                                QFile::ReadGroup | QFile::ReadOther));

    const SafeFile::WriteResult result = SafeFile::writeAtomically(path, "short");
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(readBytes(path), "short");
    EXPECT_EQ(modeOf(path), 0644u) << "a replaced file keeps its mode";
    EXPECT_EQ(entriesOf(dir.path()), QStringList{"config.json"});
}

TEST(SafeFileWrite, NewFilesArePrivateUnlessAskedOtherwise)
{
    QTemporaryDir dir;
    const mode_t previous = ::umask(022);
    ASSERT_TRUE(SafeFile::writeAtomically(dir.filePath("script.md"), "mine").ok);
    ASSERT_TRUE(
        SafeFile::writeAtomically(dir.filePath("list.json"), "[]", SafeFile::NewFileMode::standard)
            .ok);
    ::umask(previous);
    EXPECT_EQ(modeOf(dir.filePath("script.md")), 0600u);
    EXPECT_EQ(modeOf(dir.filePath("list.json")), 0644u);
}

TEST(SafeFileWrite, ALinkStaysALinkAndItsFileIsReplaced)
{
    QTemporaryDir dir;
    const QString real = dir.filePath("dotfiles/config.json");
    QDir().mkpath(dir.filePath("dotfiles"));
    ASSERT_TRUE(writeBytes(real, "old"));
    const QString link = dir.filePath("config.json");
    ASSERT_TRUE(QFile::link(real, link));

    ASSERT_TRUE(SafeFile::writeAtomically(link, "new").ok);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readBytes(real), "new");
}

TEST(SafeFileWrite, RemovesOnlyLeftoversNoLiveWriterHolds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("config.json");
    ASSERT_TRUE(
        writeBytes(dir.filePath(leftoverName("config.json", "Dead01")), "killed mid-write"));
    // Another file's leftover and a look-alike name are not this file's to clean.
    ASSERT_TRUE(writeBytes(dir.filePath(leftoverName("analytics.json", "Dead02")), "other file"));
    ASSERT_TRUE(writeBytes(dir.filePath(".config.json.backup"), "the user's"));
    // A writer still at work holds a lock on its temporary file.
    const QString live = dir.filePath(leftoverName("config.json", "Live01"));
    ASSERT_TRUE(writeBytes(live, "being written"));
    const int liveFd = ::open(QFile::encodeName(live).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(liveFd, 0);
    ASSERT_EQ(::flock(liveFd, LOCK_EX), 0);

    ASSERT_TRUE(SafeFile::writeAtomically(path, "{}").ok);
    ::close(liveFd);
    EXPECT_EQ(entriesOf(dir.path()),
              (QStringList{".analytics.json.cuebrow-tmp-Dead02", ".config.json.backup",
                           ".config.json.cuebrow-tmp-Live01", "config.json"}));
}

TEST(SafeFileWrite, FailureLeavesTheOldFileAndNoTemporary)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("folder.json"));
    // Only private stand-ins: a fault here must never replace a real device.
    const QString fifo = dir.filePath("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(fifo, dir.filePath("pipe.json")));
    const struct
    {
        const char *name;
        QString path;
    } cases[] = {
        {"relative path", QStringLiteral("config.json")},
        {"missing folder", dir.filePath("absent/config.json")},
        {"a folder in the way", dir.filePath("folder.json")},
        {"a pipe in the way", fifo},
        {"a link to a pipe", dir.filePath("pipe.json")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const SafeFile::WriteResult result = SafeFile::writeAtomically(c.path, "{}");
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.error.isEmpty());
    }
    EXPECT_TRUE(QFileInfo(dir.filePath("folder.json")).isDir());
    struct stat info
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the pipe is still a pipe";
    EXPECT_EQ(entriesOf(dir.path()), (QStringList{"folder.json", "pipe", "pipe.json"}));
}

// A folder the user may not write to, holding a file the user may write: the file is updated
// in place rather than not at all.
TEST(SafeFileWrite, WritableFileInAReadOnlyFolderIsWrittenInPlace)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("locked");
    QDir().mkpath(folder);
    const QString path = folder + "/config.json";
    ASSERT_TRUE(writeBytes(path, "a longer old text"));
    const QString absentPath = folder + "/other.json";

    const ChildProcess::Outcome outcome = ChildProcess::run([&](std::string &report) {
        if (::geteuid() == 0 && !ChildProcess::becomeUnprivileged({dir.path(), folder, path}))
            return ChildProcess::cannotSetUp;
        if (::chmod(QFile::encodeName(folder).constData(), 0555) != 0)
            return ChildProcess::cannotSetUp;
        const SafeFile::WriteResult shorter = SafeFile::writeAtomically(path, "new");
        const QByteArray afterShorter = readBytes(path);
        const SafeFile::WriteResult longer =
            SafeFile::writeAtomically(path, "a much longer new text");
        const SafeFile::WriteResult absent = SafeFile::writeAtomically(absentPath, "x");
        report = (QByteArray(shorter.ok ? "ok" : "failed") + '|' + afterShorter + '|' +
                  (longer.ok ? "ok" : "failed") + '|' + readBytes(path) + '|' +
                  (absent.ok ? "ok" : "failed"))
                     .toStdString();
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        return 0;
    });
    ASSERT_TRUE(outcome.finished);
    if (outcome.exitCode == ChildProcess::cannotSetUp)
        GTEST_SKIP() << "could not drop to an unprivileged user for the permission check";
    // The shorter text is padded with blanks to the old length: the file is never cut short.
    EXPECT_EQ(outcome.report, "ok|new              |ok|a much longer new text|failed")
        << "a file that does not exist yet cannot be written in place";
}

TEST(SafeFileFolder, CreatesPrivateFoldersAndLeavesExistingOnesAlone)
{
    QTemporaryDir dir;
    const mode_t previous = ::umask(022);
    QDir().mkpath(dir.filePath("Library"));
    ::chmod(QFile::encodeName(dir.filePath("Library")).constData(), 0755);
    const QString support = dir.filePath("Library/Application Support/Cuebrow");
    const QString error = SafeFile::createPrivateFolder(support);
    ::umask(previous);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(modeOf(dir.filePath("Library")), 0755u);
    EXPECT_EQ(modeOf(dir.filePath("Library/Application Support")), 0700u);
    EXPECT_EQ(modeOf(support), 0700u);
    EXPECT_TRUE(SafeFile::createPrivateFolder(support).isEmpty()) << "existing is success";

    ASSERT_TRUE(writeBytes(dir.filePath("blocked"), "a file"));
    EXPECT_FALSE(SafeFile::createPrivateFolder(dir.filePath("blocked/Cuebrow")).isEmpty());
}

TEST(SafeFileHome, ComesFromTheUserDatabaseWhenHomeIsUnusable)
{
    TempHome home;
    const passwd *entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    const QString fromDatabase = QDir::cleanPath(QFile::decodeName(entry->pw_dir));

    EXPECT_EQ(SafeFile::homeFolder(), QDir::cleanPath(home.path()));
    const struct
    {
        const char *name;
        std::optional<QByteArray> value;
    } cases[] = {{"unset", std::nullopt}, {"empty", QByteArray()}, {"relative", "somewhere"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.value)
            qputenv("HOME", *c.value);
        else
            qunsetenv("HOME");
        EXPECT_EQ(SafeFile::homeFolder(), fromDatabase);
    }
    qputenv("HOME", QFile::encodeName(home.path()));
}
