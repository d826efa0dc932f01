#pragma once

#include "settings/AppSettings.h"
#include "support/TempHome.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <set>

using Json = nlohmann::ordered_json;

// Where AppSettings keeps config.json, relative to the temporary home.
inline const QString configRelativePath = TempHome::configFile(QStringLiteral("config.json"));

inline Json parseFile(const QByteArray &bytes)
{
    return Json::parse(bytes.constBegin(), bytes.constEnd());
}

// Every setting at the value a first start gives it.
inline void expectDefaults(const AppSettings &s, const TempHome &home)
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
