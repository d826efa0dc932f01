// The settings as loaded: the defaults of a first start, what a file's values become, the pace's
// keys added to older files, and the sources switched on.

#include "settings/AppSettingsTestSupport.h"

#include "settings/AppSettings.h"
#include "support/TempHome.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <set>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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
