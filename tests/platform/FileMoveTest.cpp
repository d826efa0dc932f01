#include "platform/FileMove.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}
} // namespace

TEST(FileMove, NeverReplacesAnExistingFile)
{
    QTemporaryDir dir;
    write(dir.filePath("old/a"), "old");
    write(dir.filePath("new/a"), "new");
    const FileMove::Result result =
        FileMove::moveFile(dir.filePath("old/a"), dir.filePath("new/a"));
    EXPECT_FALSE(result.moved);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_EQ(read(dir.filePath("old/a")), "old");
    EXPECT_EQ(read(dir.filePath("new/a")), "new");
}

// A link keeps leading to the same file from its new folder, whether its target was absolute or
// relative to the old folder.
TEST(FileMove, ALinkStillLeadsToItsFileFromTheNewFolder)
{
    for (const bool relative : {false, true}) {
        SCOPED_TRACE(relative ? "relative target" : "absolute target");
        QTemporaryDir dir;
        write(dir.filePath("shared/config.json"), "{\"fontSize\": 30}");
        QDir().mkpath(dir.filePath("old/deep"));
        QDir().mkpath(dir.filePath("new"));
        const QString link = dir.filePath("old/deep/config.json");
        ASSERT_TRUE(QFile::link(relative ? QStringLiteral("../../shared/config.json")
                                         : dir.filePath("shared/config.json"),
                                link));
        const FileMove::Result result = FileMove::moveFile(link, dir.filePath("new/config.json"));
        EXPECT_TRUE(result.moved) << result.error.toStdString();
        EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
        EXPECT_FALSE(QFileInfo(link).isSymLink() || QFileInfo::exists(link));
        EXPECT_TRUE(QFileInfo(dir.filePath("new/config.json")).isSymLink());
        EXPECT_EQ(read(dir.filePath("new/config.json")), "{\"fontSize\": 30}");
    }
}

TEST(FileMove, RemovesOnlyEmptyFolders)
{
    QTemporaryDir dir;
    write(dir.filePath("full/file"), "x");
    QDir().mkpath(dir.filePath("empty"));
    EXPECT_FALSE(FileMove::removeEmptyFolder(dir.filePath("full")));
    EXPECT_EQ(read(dir.filePath("full/file")), "x");
    EXPECT_TRUE(FileMove::removeEmptyFolder(dir.filePath("empty")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("empty")));
}
