#include "app/AppDelegate.h"

#include "analytics/TelemetryDeckClient.h"
#include "platform/BundleInfo.h"
#include "settings/AppSettings.h"
#include "sources/SourceManager.h"
#include "ui/onboarding/OnboardingWindow.h"
#include "ui/prompter/PrompterWindow.h"
#include "ui/settings/ConfigWindow.h"

#include "support/TempHome.h"
#include "support/Wait.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

const QString configPath = TempHome::configFile(QStringLiteral("config.json"));

nlohmann::json readConfig(const TempHome &home)
{
    const QByteArray bytes = home.readFile(configPath);
    return nlohmann::json::parse(bytes.constBegin(), bytes.constEnd());
}

} // namespace

TEST(AppDelegate, FirstLaunchCreatesTheDefaultsAndActivatesTheClipboard)
{
    TempHome home;
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    EXPECT_EQ(readConfig(home)["activeSourceType"], "clipboard");
    ASSERT_NE(delegate.sourceManager(), nullptr);
    EXPECT_TRUE(delegate.sourceManager()->sources.contains(SourceType::clipboard));
    EXPECT_FALSE(delegate.sourceManager()->sources.contains(SourceType::appleNotes));
    EXPECT_FALSE(delegate.applicationShouldTerminateAfterLastWindowClosed());
}

TEST(AppDelegate, StoredSourceThatIsNotEnabledFallsBackToTheClipboardAndIsSaved)
{
    TempHome home;
    home.writeFile(configPath, R"({"activeSourceType": "obsidian", "enabledSourceTypes": []})");
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    EXPECT_EQ(delegate.settings().activeSourceType, SourceType::clipboard);
    EXPECT_EQ(readConfig(home)["activeSourceType"], "clipboard");
}

TEST(AppDelegate, NormalStartShowsThePrompterWithTheActiveSourcesText)
{
    TempHome home;
    home.writeFile(configPath, R"({"hasCompletedOnboarding": true})");
    home.writeFile(TempHome::dataFile("clipboard-content.md"), "Stored **script**");
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    PrompterWindow *prompter = delegate.prompterWindow();
    ASSERT_NE(prompter, nullptr);
    EXPECT_TRUE(prompter->isVisible());
    EXPECT_EQ(delegate.sourceManager()->currentContent(), "Stored **script**");
    EXPECT_TRUE(testwait::until([&] { return prompter->lastRawContent() == "Stored **script**"; }));
    EXPECT_EQ(prompter->findChild<QLabel *>("prompter_sourceLabel")->text(), "CLIP · Ctrl+V");
    EXPECT_EQ(prompter->findChild<QLabel *>("prompter_statsLabel")->text(), "2 words • ~5s");
}

TEST(AppDelegate, ARepeatedFirstRunStartsTheClipboardSourceItSaves)
{
    TempHome home;
    home.writeFile(configPath, R"({"hasCompletedOnboarding": false, "activeSourceType": "obsidian",
                                   "enabledSourceTypes": ["obsidian", "clipboard"]})");
    home.writeFile(TempHome::dataFile("cuebrow-content.md"), "# From the vault");
    home.writeFile(TempHome::dataFile("clipboard-content.md"), "Pasted text");
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    ASSERT_NE(delegate.onboardingWindow(), nullptr);
    PrompterWindow *prompter = delegate.prompterWindow();
    EXPECT_EQ(readConfig(home)["activeSourceType"], "clipboard");
    EXPECT_EQ(prompter->findChild<QLabel *>("prompter_sourceLabel")->text(), "CLIP · Ctrl+V");

    delegate.onboardingWindow()->findChild<QAbstractButton *>("onboarding_continueButton")->click();
    EXPECT_TRUE(testwait::until([&] { return prompter->lastRawContent() == "Pasted text"; }));
    EXPECT_EQ(delegate.sourceManager()->currentContent(), "Pasted text");
    EXPECT_EQ(prompter->findChild<QLabel *>("prompter_sourceLabel")->text(), "CLIP · Ctrl+V");
}

TEST(AppDelegate, SourceChangesReachTheIndicatorAndTheTextFollows)
{
    TempHome home;
    home.writeFile(configPath, R"({"hasCompletedOnboarding": true,
                                   "enabledSourceTypes": ["obsidian", "clipboard"]})");
    home.writeFile(TempHome::dataFile("cuebrow-content.md"), "# From the vault");
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    PrompterWindow *prompter = delegate.prompterWindow();
    EXPECT_EQ(prompter->findChild<QLabel *>("prompter_sourceLabel")->text(), "CLIP · Ctrl+V");

    prompter->findChild<QAbstractButton *>("prompter_pasteButton")
        ->click(); // cycles to the next enabled source
    EXPECT_EQ(delegate.settings().activeSourceType, SourceType::obsidian);
    EXPECT_EQ(prompter->findChild<QLabel *>("prompter_sourceLabel")->text(), "OBSIDIAN");
    EXPECT_TRUE(testwait::until([&] { return prompter->lastRawContent() == "# From the vault"; }));

    // Chosen in the settings window: the indicator follows and the source starts.
    delegate.showConfig();
    auto *popup = delegate.configWindow()->findChild<QComboBox *>("config_sourcePopup");
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->currentText(), "Obsidian");
    QTest::keyClick(popup, Qt::Key_Down); // the next, and last, is the clipboard
    EXPECT_EQ(delegate.settings().activeSourceType, SourceType::clipboard);
    EXPECT_EQ(prompter->findChild<QLabel *>("prompter_sourceLabel")->text(), "CLIP · Ctrl+V");
    EXPECT_TRUE(testwait::until([&] { return prompter->lastRawContent() != "# From the vault"; }));
}

TEST(AppDelegate, AutoScrollAndMinimizeButtonsAct)
{
    TempHome home;
    home.writeFile(configPath, R"({"hasCompletedOnboarding": true})");
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    PrompterWindow *prompter = delegate.prompterWindow();
    prompter->findChild<QAbstractButton *>("prompter_autoScrollButton")->click();
    EXPECT_TRUE(delegate.settings().autoScrollEnabled);
    EXPECT_EQ(readConfig(home)["autoScrollEnabled"], true);
    prompter->findChild<QAbstractButton *>("prompter_minimizeButton")->click();
    EXPECT_TRUE(prompter->isCollapsed());
}

TEST(AppDelegate, AnalyticsAppIdIsTakenOnlyWhenItIsNonEmptyText)
{
    const struct
    {
        const char *name;
        std::optional<QVariantMap> info;
        QString expected;
    } cases[] = {
        {"set", QVariantMap{{"TelemetryDeckAppID", "ABC-123"}}, "ABC-123"},
        {"empty text", QVariantMap{{"TelemetryDeckAppID", ""}}, "previous"},
        {"not text", QVariantMap{{"TelemetryDeckAppID", 42}}, "previous"},
        {"missing", QVariantMap{}, "previous"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        TelemetryDeckClient::shared().setAppID("previous");
        BundleInfo::setInfoDictionaryForTesting(c.info);
        AppDelegate delegate;
        delegate.applicationDidFinishLaunching();
        EXPECT_EQ(TelemetryDeckClient::shared().appID(), c.expected);
    }
    BundleInfo::setInfoDictionaryForTesting(std::nullopt);
    TelemetryDeckClient::shared().setAppID({});
}
