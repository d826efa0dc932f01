#include "settings/AppSettings.h"

#include "support/ChildProcess.h"
#include "support/TempHome.h"
#include "support/Wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cmath>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

using testing::HasSubstr;
using Json = nlohmann::ordered_json;

namespace {

const QString configRelativePath = TempHome::configFile(QStringLiteral("config.json"));

Json parseFile(const QByteArray &bytes)
{
    return Json::parse(bytes.constBegin(), bytes.constEnd());
}

void expectDefaults(const AppSettings &s, const TempHome &home)
{
    EXPECT_EQ(s.notePath,
              home.path() + "/Library/Mobile Documents/com~apple~CloudDocs/Obsidian/notch.md");
    EXPECT_EQ(s.fontSize, 16);
    EXPECT_EQ(s.width, 450);
    EXPECT_EQ(s.height, 256);
    EXPECT_EQ(s.xOffset, 0);
    EXPECT_EQ(s.scrollSpeed, 0);
    EXPECT_EQ(s.lastNonZeroScrollSpeed, 2);
    EXPECT_FALSE(s.autoScrollEnabled);
    EXPECT_EQ(s.scrollRate, ScrollRate::medium);
    EXPECT_FALSE(s.hasCompletedOnboarding);
    EXPECT_EQ(s.activeSourceType, SourceType::clipboard);
    EXPECT_FALSE(s.appleNotesConfig);
    EXPECT_EQ(s.enabledSourceTypes, std::set<SourceType>{SourceType::clipboard});
    EXPECT_FALSE(s.obsidianBookmarkData);
    EXPECT_FALSE(s.preferredDisplayID);
    EXPECT_FALSE(s.paceInWordsPerMinute);
    EXPECT_EQ(s.wordsPerMinute, 100);
    EXPECT_TRUE(s.paceShortcutsEnabled);
    EXPECT_TRUE(s.paceWheelEnabled);
    EXPECT_FALSE(s.presenterRemoteEnabled);
    EXPECT_TRUE(s.sectionShortcutsEnabled);
    EXPECT_FALSE(s.countdownEnabled);
    EXPECT_FALSE(s.readingLineShown);
    EXPECT_FALSE(s.followVoice);
    EXPECT_EQ(s.voiceInputDevice, "");
    EXPECT_EQ(s.voiceModelFolder, "");
}

} // namespace

TEST(AppSettings, FirstStartWritesTheDefaultsWithoutOptionalKeys)
{
    TempHome home;
    AppSettings settings;
    expectDefaults(settings, home);

    const Json file = parseFile(home.readFile(configRelativePath));
    std::vector<std::string> keys;
    for (const auto &[key, value] : file.items())
        keys.push_back(key);
    // The written order, which readers must not depend on but people reading the file do; the
    // pace's keys come after all of it.
    EXPECT_THAT(keys, testing::ElementsAre(
                          "notePath", "fontSize", "width", "height", "xOffset", "scrollSpeed",
                          "lastNonZeroScrollSpeed", "autoScrollEnabled", "scrollRate",
                          "hasCompletedOnboarding", "activeSourceType", "enabledSourceTypes",
                          "paceInWordsPerMinute", "wordsPerMinute", "paceShortcutsEnabled",
                          "paceWheelEnabled", "presenterRemoteEnabled", "sectionShortcutsEnabled",
                          "countdownEnabled", "readingLineShown", "followVoice", "voiceInputDevice",
                          "voiceModelFolder"));
    EXPECT_EQ(file["enabledSourceTypes"], Json::array({"clipboard"}));
    EXPECT_EQ(file["activeSourceType"], "clipboard");
    EXPECT_EQ(file["scrollRate"], "medium");
}

struct LoadCase
{
    const char *name;
    const char *json;
    std::function<void(const AppSettings &)> check;
};

TEST(AppSettings, LoadAppliesMigrationCapsAndRepairs)
{
    const LoadCase cases[] = {
        {"legacy file keeps its active obsidian enabled", R"({"activeSourceType": "obsidian"})",
         [](const AppSettings &s) {
             EXPECT_EQ(s.enabledSourceTypes,
                       (std::set{SourceType::obsidian, SourceType::clipboard}));
             EXPECT_EQ(s.activeSourceType, SourceType::obsidian);
         }},
        {"legacy file with appleNotes active", R"({"activeSourceType": "appleNotes"})",
         [](const AppSettings &s) {
             EXPECT_EQ(s.enabledSourceTypes,
                       (std::set{SourceType::appleNotes, SourceType::clipboard}));
             EXPECT_EQ(s.activeSourceType, SourceType::appleNotes);
         }},
        {"clipboard is always added", R"({"enabledSourceTypes": ["obsidian"]})",
         [](const AppSettings &s) {
             EXPECT_EQ(s.enabledSourceTypes,
                       (std::set{SourceType::obsidian, SourceType::clipboard}));
             EXPECT_EQ(s.activeSourceType, SourceType::clipboard);
         }},
        {"active source not enabled falls back",
         R"({"enabledSourceTypes": ["clipboard"], "activeSourceType": "obsidian"})",
         [](const AppSettings &s) { EXPECT_EQ(s.activeSourceType, SourceType::clipboard); }},
        {"speed above the cap", R"({"scrollSpeed": 9, "lastNonZeroScrollSpeed": 1})",
         [](const AppSettings &s) {
             EXPECT_EQ(s.scrollSpeed, 5);
             EXPECT_EQ(s.lastNonZeroScrollSpeed, 5);
         }},
        {"remembered speed above the cap", R"({"scrollSpeed": 0, "lastNonZeroScrollSpeed": 7.5})",
         [](const AppSettings &s) { EXPECT_EQ(s.lastNonZeroScrollSpeed, 5); }},
        {"zero remembered speed is repaired", R"({"scrollSpeed": 0, "lastNonZeroScrollSpeed": 0})",
         [](const AppSettings &s) { EXPECT_EQ(s.lastNonZeroScrollSpeed, 2); }},
        {"negative speeds have no lower bound",
         R"({"scrollSpeed": -1, "lastNonZeroScrollSpeed": -3})",
         [](const AppSettings &s) {
             EXPECT_EQ(s.scrollSpeed, -1);
             EXPECT_EQ(s.lastNonZeroScrollSpeed, 2);
         }},
        {"running speed becomes the remembered one",
         R"({"scrollSpeed": 3.5, "lastNonZeroScrollSpeed": 1})",
         [](const AppSettings &s) { EXPECT_EQ(s.lastNonZeroScrollSpeed, 3.5); }},
        {"null counts as absent and unknown keys are ignored",
         R"({"fontSize": null, "appleNotesConfig": null, "future": {"x": 1}, "width": 600})",
         [](const AppSettings &s) {
             EXPECT_EQ(s.fontSize, 16);
             EXPECT_EQ(s.width, 600);
             EXPECT_FALSE(s.appleNotesConfig);
         }},
        {"every field read", R"({
            "notePath": "/notes/a.md", "fontSize": 20, "width": 600.5, "height": 300,
            "xOffset": -12, "autoScrollEnabled": true, "scrollRate": "fast",
            "hasCompletedOnboarding": true,
            "appleNotesConfig": {"noteId": "x-coredata://1", "noteName": "Talk"},
            "obsidianBookmarkData": "AAEC/w==", "preferredDisplayID": 4294967295})",
         [](const AppSettings &s) {
             EXPECT_EQ(s.notePath, "/notes/a.md");
             EXPECT_EQ(s.fontSize, 20);
             EXPECT_EQ(s.width, 600.5);
             EXPECT_EQ(s.height, 300);
             EXPECT_EQ(s.xOffset, -12);
             EXPECT_TRUE(s.autoScrollEnabled);
             EXPECT_EQ(s.scrollRate, ScrollRate::fast);
             EXPECT_TRUE(s.hasCompletedOnboarding);
             EXPECT_EQ(s.appleNotesConfig, (AppleNotesConfiguration{"x-coredata://1", "Talk"}));
             EXPECT_EQ(s.obsidianBookmarkData, QByteArray("\x00\x01\x02\xff", 4));
             EXPECT_EQ(s.preferredDisplayID, 4294967295u);
         }},
    };
    for (const LoadCase &c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        home.writeFile(configRelativePath, c.json);
        testing::internal::CaptureStdout();
        AppSettings settings;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        c.check(settings);
        // Loading never writes: repairs and migrations reach the file only with the next save.
        EXPECT_EQ(home.readFile(configRelativePath), QByteArray(c.json));
    }
}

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

TEST(AppSettings, FileWithoutThePaceKeysLoadsAndSavesItsKeysAsBefore)
{
    TempHome home;
    // Every key of the file as it was written before the pace existed, none at its default.
    const Json before = Json::parse(R"({
      "notePath": "/notes/talk.md", "fontSize": 22, "width": 610, "height": 300,
      "xOffset": -12.5, "scrollSpeed": 3.5, "lastNonZeroScrollSpeed": 3.5,
      "autoScrollEnabled": true, "scrollRate": "fast", "hasCompletedOnboarding": true,
      "activeSourceType": "obsidian", "enabledSourceTypes": ["obsidian", "clipboard"],
      "preferredDisplayID": 7
    })");
    home.writeFile(configRelativePath, QByteArray::fromStdString(before.dump(2)));
    {
        AppSettings settings;
        EXPECT_FALSE(settings.paceInWordsPerMinute);
        EXPECT_EQ(settings.scrollSpeed, 3.5);
        EXPECT_EQ(settings.scrollRate, ScrollRate::fast);
        settings.save();
    }
    Json after = parseFile(home.readFile(configRelativePath));
    EXPECT_EQ(after["paceInWordsPerMinute"], false);
    EXPECT_EQ(after["wordsPerMinute"], 100);
    for (const char *appended :
         {"paceInWordsPerMinute", "wordsPerMinute", "paceShortcutsEnabled", "paceWheelEnabled",
          "presenterRemoteEnabled", "sectionShortcutsEnabled", "countdownEnabled",
          "readingLineShown", "followVoice", "voiceInputDevice", "voiceModelFolder"})
        after.erase(appended);
    // The same keys in the same order with the same values (22 and 22.0 are one number).
    EXPECT_EQ(after, before) << after.dump(2);
    std::vector<std::string> keysBefore, keysAfter;
    for (const auto &[key, value] : before.items())
        keysBefore.push_back(key);
    for (const auto &[key, value] : after.items())
        keysAfter.push_back(key);
    EXPECT_EQ(keysAfter, keysBefore);
}

TEST(AppSettings, PaceIsKeptInItsRangeOnItsSteps)
{
    const struct
    {
        const char *json;
        int expected;
    } cases[] = {
        {"140", 140}, {"142.4", 140}, {"143", 145},   {"10", 60},
        {"-5", 60},   {"251", 250},   {"1e300", 250}, {"null", 100},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        TempHome home;
        home.writeFile(configRelativePath,
                       QByteArray("{\"paceInWordsPerMinute\": true, \"wordsPerMinute\": ") +
                           c.json + "}");
        AppSettings settings;
        EXPECT_TRUE(settings.paceInWordsPerMinute);
        EXPECT_EQ(settings.wordsPerMinute, c.expected);
    }
    EXPECT_EQ(AppSettings::validWordsPerMinute(std::nan("")), 100);
}

TEST(AppSettings, TestConfigLocationReplacesTheStandardOne)
{
    TempHome home;
    QTemporaryDir elsewhere;
    const QString path = elsewhere.filePath("custom.json");
    AppSettings settings(path);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_FALSE(QFileInfo::exists(home.path() + "/" + configRelativePath));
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

TEST(AppSettings, SetSourceEnabled)
{
    TempHome home;
    AppSettings settings;
    settings.fontSize = 99; // in memory only: shows whether a call saved

    settings.setSourceEnabled(SourceType::clipboard, false);
    EXPECT_TRUE(settings.enabledSourceTypes.contains(SourceType::clipboard));
    EXPECT_EQ(parseFile(home.readFile(configRelativePath))["fontSize"], 16);

    settings.setSourceEnabled(SourceType::obsidian, true);
    settings.activeSourceType = SourceType::obsidian;
    EXPECT_EQ(parseFile(home.readFile(configRelativePath))["enabledSourceTypes"],
              Json::array({"obsidian", "clipboard"}));

    settings.setSourceEnabled(SourceType::obsidian, false);
    EXPECT_EQ(settings.activeSourceType, SourceType::clipboard);
    const Json file = parseFile(home.readFile(configRelativePath));
    EXPECT_EQ(file["activeSourceType"], "clipboard");
    EXPECT_EQ(file["enabledSourceTypes"], Json::array({"clipboard"}));
    EXPECT_EQ(file["fontSize"], 99);
}

TEST(AppSettings, GetEnabledSourcesFollowsTheOfferedOrder)
{
    const struct
    {
        std::set<SourceType> enabled;
        std::vector<SourceType> expected;
    } cases[] = {
        {{SourceType::clipboard}, {SourceType::clipboard}},
        {{SourceType::appleNotes, SourceType::clipboard}, {SourceType::clipboard}},
        {{SourceType::clipboard, SourceType::obsidian},
         {SourceType::obsidian, SourceType::clipboard}},
    };
    TempHome home;
    AppSettings settings;
    for (const auto &c : cases) {
        settings.enabledSourceTypes = c.enabled;
        EXPECT_EQ(settings.getEnabledSources(), c.expected);
    }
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
