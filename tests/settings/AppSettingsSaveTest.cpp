// Saving the settings: every field comes back, a failed save is reported and keeps the values,
// and no save ever leaves a partial file.

#include "settings/AppSettingsTestSupport.h"

#include "settings/AppSettings.h"
#include "support/TempHome.h"
#include "support/Wait.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <limits>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

using testing::HasSubstr;

TEST(AppSettings, SaveAndLoadRoundTripEveryField)
{
    TempHome home;
    {
        AppSettings settings;
        settings.notePath = "/a/ü path.md";
        settings.fontSize = 22.5;
        settings.width = 610;
        settings.height = 180;
        settings.xOffset = -40;
        settings.scrollSpeed = 3;
        settings.lastNonZeroScrollSpeed = 3;
        settings.autoScrollEnabled = true;
        settings.scrollRate = ScrollRate::slow;
        settings.hasCompletedOnboarding = true;
        settings.enabledSourceTypes = {SourceType::obsidian, SourceType::clipboard};
        settings.activeSourceType = SourceType::obsidian;
        settings.appleNotesConfig = AppleNotesConfiguration{"id-1", "Keynote \"draft\""};
        settings.obsidianBookmarkData = QByteArray("\0bookmark\xfe", 10);
        settings.preferredDisplayID = 69733382;
        settings.sourceMode = SourceMode::clipboard;
        settings.clipboardContent = "never written";
        settings.paceInWordsPerMinute = true;
        settings.wordsPerMinute = 145;
        settings.paceShortcutsEnabled = false;
        settings.paceWheelEnabled = false;
        settings.presenterRemoteEnabled = true;
        settings.sectionShortcutsEnabled = false;
        settings.countdownEnabled = true;
        settings.readingLineShown = true;
        settings.followVoice = true;
        settings.voiceInputDevice = "alsa_input.usb-Mic.mono";
        settings.voiceModelFolder = "/models/fr ü";
        settings.save();
        settings.save();
    }
    const QByteArray bytes = home.readFile(configRelativePath);
    EXPECT_FALSE(bytes.contains("sourceMode"));
    EXPECT_FALSE(bytes.contains("clipboardContent"));

    AppSettings loaded;
    EXPECT_EQ(loaded.notePath, "/a/ü path.md");
    EXPECT_EQ(loaded.fontSize, 22.5);
    EXPECT_EQ(loaded.width, 610);
    EXPECT_EQ(loaded.height, 180);
    EXPECT_EQ(loaded.xOffset, -40);
    EXPECT_EQ(loaded.scrollSpeed, 3);
    EXPECT_TRUE(loaded.autoScrollEnabled);
    EXPECT_EQ(loaded.scrollRate, ScrollRate::slow);
    EXPECT_TRUE(loaded.hasCompletedOnboarding);
    EXPECT_EQ(loaded.activeSourceType, SourceType::obsidian);
    EXPECT_EQ(loaded.appleNotesConfig, (AppleNotesConfiguration{"id-1", "Keynote \"draft\""}));
    EXPECT_EQ(loaded.obsidianBookmarkData, QByteArray("\0bookmark\xfe", 10));
    EXPECT_EQ(loaded.preferredDisplayID, 69733382u);
    EXPECT_EQ(loaded.sourceMode, SourceMode::file);
    EXPECT_EQ(loaded.clipboardContent, "");
    EXPECT_TRUE(loaded.paceInWordsPerMinute);
    EXPECT_EQ(loaded.wordsPerMinute, 145);
    EXPECT_FALSE(loaded.paceShortcutsEnabled);
    EXPECT_FALSE(loaded.paceWheelEnabled);
    EXPECT_TRUE(loaded.presenterRemoteEnabled);
    EXPECT_FALSE(loaded.sectionShortcutsEnabled);
    EXPECT_TRUE(loaded.countdownEnabled);
    EXPECT_TRUE(loaded.readingLineShown);
    EXPECT_TRUE(loaded.followVoice);
    EXPECT_EQ(loaded.voiceInputDevice, "alsa_input.usb-Mic.mono");
    EXPECT_EQ(loaded.voiceModelFolder, "/models/fr ü");
}

TEST(AppSettings, UnwritableLocationReportsTheFailureAndKeepsTheValues)
{
    TempHome home;
    // A file where the folder should be blocks the write for every user, root included.
    home.writeFile("blocked", "not a folder");
    testing::internal::CaptureStdout();
    AppSettings settings(home.path() + "/blocked/config.json");
    settings.width = 700;
    settings.save();
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_THAT(output, HasSubstr("❌ Failed to save config: "));
    EXPECT_EQ(settings.width, 700);
}

TEST(AppSettings, ReadOnlyFolderReportsTheFailureAndKeepsTheValues)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permission bits do not stop root";
    TempHome home;
    AppSettings settings;
    const QString file = home.path() + "/" + configRelativePath;
    QFile::setPermissions(home.configFolder(), QFile::ReadOwner | QFile::ExeOwner);

    // The file itself is still writable: it is written in place.
    testing::internal::CaptureStdout();
    settings.height = 120;
    settings.save();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(parseFile(home.readFile(configRelativePath))["height"], 120);

    QFile::setPermissions(file, QFile::ReadOwner);
    const QByteArray before = home.readFile(configRelativePath);
    testing::internal::CaptureStdout();
    settings.height = 140;
    settings.save();
    const std::string output = testing::internal::GetCapturedStdout();
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    QFile::setPermissions(home.configFolder(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_THAT(output, HasSubstr("❌ Failed to save config: "));
    EXPECT_EQ(settings.height, 140);
    EXPECT_EQ(home.readFile(configRelativePath), before);
}

TEST(AppSettings, NonFiniteNumberFailsTheSaveInsteadOfWritingNull)
{
    TempHome home;
    AppSettings settings;
    const QByteArray before = home.readFile(configRelativePath);
    settings.fontSize = std::numeric_limits<double>::quiet_NaN();
    testing::internal::CaptureStdout();
    settings.save();
    EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("❌ Failed to save config: "));
    EXPECT_EQ(home.readFile(configRelativePath), before);
}

// Run as a child process by the next test: saves in a tight loop until it is killed.
TEST(AppSettingsChild, SaveForever)
{
    if (!qEnvironmentVariableIsSet("CUEBROW_SAVE_FOREVER"))
        GTEST_SKIP() << "helper process for InterruptedSaveNeverLeavesAPartialFile";
    AppSettings settings(qEnvironmentVariable("CUEBROW_SAVE_FOREVER"));
    // A long value makes each write take long enough to be interrupted in the middle.
    settings.notePath = QString(256 * 1024, QLatin1Char('x'));
    for (;;) {
        settings.xOffset += 1;
        settings.save();
    }
}

TEST(AppSettings, InterruptedSaveNeverLeavesAPartialFile)
{
    TempHome home;
    const QString path = home.path() + "/config.json";
    for (int round = 0; round < 3; ++round) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("CUEBROW_SAVE_FOREVER", path);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=AppSettingsChild.SaveForever"});
        ASSERT_TRUE(child.waitForStarted());
        // Read while the child writes: every file that ever appears must be complete.
        for (int i = 0; i < 40 || !QFileInfo::exists(path); ++i) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly)) {
                const QByteArray bytes = file.readAll();
                ASSERT_NO_THROW(parseFile(bytes)) << "partial file of " << bytes.size() << " bytes";
            }
            QThread::msleep(5);
            ASSERT_LT(i, testwait::limitMs() / 5) << "the child never saved";
        }
        child.kill();
        child.waitForFinished();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_NO_THROW(parseFile(file.readAll()));
    }
}
