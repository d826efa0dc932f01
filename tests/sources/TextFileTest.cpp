#include "sources/TextFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

// Every script file (the stored paste, the note the plugin writes) is read through here, so the
// bound holds for each of them, on any thread.
TEST(TextFile, ScriptsBeyondTheBoundAreRefusedBeforeAByteIsRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("cuebrow-content.md");
    const struct
    {
        const char *name;
        qint64 size;
        bool refused;
    } cases[] = {
        {"far beyond (3 GB, sparse)", 3LL * 1024 * 1024 * 1024, true},
        {"one byte beyond", maxScriptBytes + 1, true},
        {"a long script", 2 * 1024 * 1024, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.close();
        ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), c.size), 0);
        const ContentReadResult read = readUtf8File(path);
        EXPECT_EQ(read.ok(), !c.refused);
        if (c.refused)
            EXPECT_TRUE(read.errorDescription().contains("larger than 256 MiB"))
                << read.errorDescription().toStdString();
        else
            EXPECT_EQ(read.text().size(), c.size);
        EXPECT_EQ(QFile(path).size(), c.size) << "the file is kept";
    }
}
