// A settings file that cannot be used: the defaults apply, and what the user had is kept.

#include "settings/AppSettingsTestSupport.h"

#include "settings/AppSettings.h"
#include "support/ChildProcess.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using testing::HasSubstr;

TEST(AppSettings, UndecodableFileKeepsEveryDefaultAndLeavesTheFileAlone)
{
    const char *cases[] = {
        R"({"scrollRate": "warp", "hasCompletedOnboarding": true})",
        R"({"fontSize": "16", "hasCompletedOnboarding": true})",
        R"({"autoScrollEnabled": 1, "hasCompletedOnboarding": true})",
        R"({"activeSourceType": "notion", "hasCompletedOnboarding": true})",
        R"({"enabledSourceTypes": ["clipboard", "notion"], "hasCompletedOnboarding": true})",
        R"({"enabledSourceTypes": "clipboard", "hasCompletedOnboarding": true})",
        R"({"appleNotesConfig": {"noteId": "1"}, "hasCompletedOnboarding": true})",
        R"({"obsidianBookmarkData": "not base64!", "hasCompletedOnboarding": true})",
        R"({"preferredDisplayID": -1, "hasCompletedOnboarding": true})",
        R"({"preferredDisplayID": 4294967296, "hasCompletedOnboarding": true})",
        R"({"preferredDisplayID": 1.5, "hasCompletedOnboarding": true})",
        R"({"hasCompletedOnboarding": true)",
        R"(["hasCompletedOnboarding"])",
        "",
        "\xff\xfe{}",
    };
    for (const char *json : cases) {
        SCOPED_TRACE(json);
        TempHome home;
        home.writeFile(configRelativePath, json);
        testing::internal::CaptureStdout();
        AppSettings settings;
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_THAT(output, testing::StartsWith("⚠️ Failed to load config: "));
        EXPECT_GT(output.size(), std::string("⚠️ Failed to load config: \n").size());
        expectDefaults(settings, home);
        EXPECT_EQ(home.readFile(configRelativePath), QByteArray(json));

        settings.save();
        EXPECT_NO_THROW(parseFile(home.readFile(configRelativePath)));
        // What the user had survives the save of the defaults.
        EXPECT_EQ(home.readFile(QString(configRelativePath) + ".invalid"), QByteArray(json));
    }
}

// The line names the key and the type its value must have.
TEST(AppSettings, AValueOfTheWrongTypeIsNamedWithItsKey)
{
    const struct
    {
        const char *json, *line;
    } cases[] = {
        {R"({"notePath": 1})", "The value of \"notePath\" is not a string."},
        {R"({"width": "wide"})", "The value of \"width\" is not a number."},
        {R"({"followVoice": "yes"})", "The value of \"followVoice\" is not true or false."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        TempHome home;
        home.writeFile(configRelativePath, c.json);
        testing::internal::CaptureStdout();
        AppSettings settings;
        EXPECT_THAT(
            testing::internal::GetCapturedStdout(),
            testing::StartsWith(std::string("⚠️ Failed to load config: ") + c.line + "\n"));
    }
}

// A file that cannot even be read cannot be copied aside: it is moved aside whole, and where
// even that is refused it is never saved over.
TEST(AppSettings, UnreadableFileIsMovedAsideOrNeverOverwritten)
{
    const QByteArray mine = R"({"fontSize": 30, "hasCompletedOnboarding": true})";
    const QByteArray huge = "{\"notePath\": \"" + QByteArray(3 * 1024 * 1024, 'x') + "\"}";
    const struct
    {
        const char *why;
        QByteArray bytes;
        mode_t fileMode, folderMode;
        bool unprivileged;
        bool movedAside;
    } cases[] = {
        {"larger than any settings file", huge, 0600, 0700, false, true},
        {"no permission to read", mine, 0200, 0700, true, true},
        {"no permission to read in a read-only folder", mine, 0200, 0500, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        QTemporaryDir dir;
        const QString folder = dir.filePath("cuebrow");
        const QString path = folder + "/config.json";
        QDir().mkpath(folder);
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        }
        ::chmod(QFile::encodeName(path).constData(), c.fileMode);
        const ChildProcess::Outcome outcome = ChildProcess::run([&](std::string &) {
            if (c.unprivileged && ::geteuid() == 0 &&
                !ChildProcess::becomeUnprivileged({dir.path(), folder, path}))
                return ChildProcess::cannotSetUp;
            ::chmod(QFile::encodeName(folder).constData(), c.folderMode);
            AppSettings settings(path);
            settings.width = 600;
            settings.save();
            return 0;
        });
        ASSERT_TRUE(outcome.finished);
        if (outcome.exitCode == ChildProcess::cannotSetUp)
            GTEST_SKIP() << "could not drop to an unprivileged user for the permission check";
        ::chmod(QFile::encodeName(folder).constData(), 0700);
        ::chmod(QFile::encodeName(path).constData(), 0600);
        ::chmod(QFile::encodeName(path + ".invalid").constData(), 0600);
        EXPECT_THAT(outcome.output, HasSubstr("⚠️ Failed to load config: "));
        QFile kept(path + ".invalid"), current(path);
        if (c.movedAside) {
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << outcome.output;
            EXPECT_EQ(kept.readAll(), c.bytes) << "what the user had is kept whole";
            ASSERT_TRUE(current.open(QIODevice::ReadOnly));
            EXPECT_EQ(parseFile(current.readAll())["width"], 600) << "and saving goes on";
        } else {
            EXPECT_FALSE(kept.exists());
            ASSERT_TRUE(current.open(QIODevice::ReadOnly));
            EXPECT_EQ(current.readAll(), c.bytes) << "never overwritten with the defaults";
            EXPECT_THAT(outcome.output, HasSubstr("❌ Failed to save config: "));
        }
    }
}

TEST(AppSettings, ConfigThatIsAFolderFailsToLoadAndToSave)
{
    TempHome home;
    QDir().mkpath(home.path() + "/" + configRelativePath);
    testing::internal::CaptureStdout();
    AppSettings settings;
    settings.fontSize = 30;
    settings.save();
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_THAT(output, HasSubstr("⚠️ Failed to load config: "));
    EXPECT_THAT(output, HasSubstr("❌ Failed to save config: "));
    EXPECT_EQ(settings.fontSize, 30);
    EXPECT_TRUE(QFileInfo(home.path() + "/" + configRelativePath).isDir());
}
