#include "app/UsageRecorder.h"

#include "analytics/TelemetryDeckClient.h"
#include "app/AppDelegate.h"
#include "settings/AppSettings.h"
#include "sources/SourceManager.h"
#include "support/FakeObsidianIntegration.h"
#include "support/OfflineTelemetry.h"
#include "support/TempHome.h"
#include "support/Wait.h"
#include "ui/onboarding/OnboardingWindow.h"
#include "ui/PermissionManager.h"
#include "ui/settings/ConfigWindow.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A recorder over an Analytics of its own (nothing sent, nothing timed) and a fake note app.
struct RecorderFixture
{
    TempHome home;
    QTemporaryDir prefs;
    TelemetryDeckClient client{offlineTelemetryOptions(prefs)};
    Analytics analytics{[this] {
        Analytics::Options options;
        options.logPath = home.path() + QStringLiteral("/analytics.json");
        options.client = &client;
        options.startTimer = false;
        return options;
    }()};
    AppSettings settings{home.path() + QStringLiteral("/config.json")};
    FakeObsidianIntegration obsidian;
    UsageRecorder recorder{analytics, settings, obsidian};

    // The events recorded since `from`, as "name key=value ...".
    QStringList since(qsizetype from) const
    {
        QStringList lines;
        const QList<AnalyticsEvent> events = analytics.events();
        for (qsizetype i = from; i < events.size(); ++i) {
            QString line = events.at(i).name;
            for (auto it = events.at(i).properties.cbegin(); it != events.at(i).properties.cend();
                 ++it)
                line += QLatin1Char(' ') + it.key() + QLatin1Char('=') + it.value();
            lines << line;
        }
        return lines;
    }
};

} // namespace

TEST(UsageRecorder, TheVaultIsLookedAtOnlyWhileTheNoteSourceIsOn)
{
    const struct
    {
        const char *name;
        bool on;
        bool vault, installed, enabled;
    } cases[] = {
        {"off, everything there", false, false, false, false},
        {"on, everything there", true, true, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RecorderFixture f;
        f.obsidian.installed = f.obsidian.enabled = true;
        if (c.on)
            f.settings.enabledSourceTypes.insert(SourceType::obsidian);
        const EnvironmentFacts facts = f.recorder.environmentFacts();
        EXPECT_TRUE(facts.obsidianAppInstalled);
        EXPECT_EQ(facts.obsidianVaultFound, c.vault);
        EXPECT_EQ(facts.obsidianPluginInstalled, c.installed);
        EXPECT_EQ(facts.obsidianPluginActive, c.enabled);
        EXPECT_EQ(f.obsidian.vaultLookups > 0, c.on);
    }
}

TEST(UsageRecorder, EachAnnouncementBecomesItsEvent)
{
    RecorderFixture f;
    AppDelegate delegate;
    SourceManager sources(f.settings);
    ConfigWindow config(f.settings, &sources, f.obsidian);
    PermissionManager permissions;
    OnboardingWindow onboarding(permissions, f.settings, &sources, f.obsidian);
    f.recorder.watch(delegate);
    f.recorder.watch(sources);
    f.recorder.watch(config);
    f.recorder.watch(onboarding);
    f.settings.width = 612.7;
    f.settings.height = 150;
    f.settings.fontSize = 24.5;
    f.settings.scrollRate = ScrollRate::fast;

    const struct
    {
        const char *name;
        std::function<void()> announce;
        QStringList recorded;
    } cases[] = {
        {"accessibility",
         [&] { emit delegate.accessibilityChecked(true); },
         {"permission_status granted=true permission_type=accessibility"}},
        {"onboarding shown", [&] { emit delegate.onboardingShown(); }, {"onboarding_started"}},
        {"prompter shown", [&] { emit delegate.prompterShown(); }, {"window_shown"}},
        {"prompter hidden", [&] { emit delegate.prompterHidden(); }, {"window_hidden"}},
        {"minimized", [&] { emit delegate.prompterMinimizeToggled(true); }, {"window_minimized"}},
        {"expanded", [&] { emit delegate.prompterMinimizeToggled(false); }, {"window_expanded"}},
        {"auto-scroll",
         [&] { emit delegate.autoScrollToggled(true, ScrollRate::slow); },
         {"auto_scroll_toggled enabled=true scroll_rate=slow"}},
        {"settings shown", [&] { emit delegate.settingsShown(); }, {"settings_opened"}},
        {"content counted",
         [&] { emit sources.contentLoaded(SourceType::obsidian, 42); },
         {"content_loaded source_type=obsidian word_count=42"}},
        {"paste counted", [&] { emit sources.contentPasted(7); }, {"content_pasted word_count=7"}},
        {"sizes edited",
         [&] { emit config.settingsEdited(); },
         {"setting_changed setting_name=width setting_value=612",
          "setting_changed setting_name=height setting_value=150",
          "setting_changed setting_name=fontSize setting_value=24",
          "setting_changed setting_name=scrollRate setting_value=fast"}},
        {"screen chosen", [&] { emit config.screenChosen(2); }, {"screen_changed screen_index=2"}},
        {"settings: on",
         [&] { emit config.sourceSwitched(SourceType::obsidian, true); },
         {"source_enabled source_type=obsidian"}},
        {"settings: off",
         [&] { emit config.sourceSwitched(SourceType::obsidian, false); },
         {"source_disabled source_type=obsidian"}},
        {"settings: plugin",
         [&] { emit config.obsidianPluginInstalled(false); },
         {"obsidian_plugin_installed success=false"}},
        {"settings: source",
         [&] { emit config.onSourceChanged(SourceType::clipboard); },
         {"source_changed source_type=clipboard"}},
        {"welcome: on",
         [&] { emit onboarding.sourceSwitched(SourceType::obsidian, true); },
         {"source_enabled source_type=obsidian"}},
        // The welcome window counts switching on only.
        {"welcome: off", [&] { emit onboarding.sourceSwitched(SourceType::obsidian, false); }, {}},
        {"welcome: plugin",
         [&] { emit onboarding.obsidianPluginInstalled(true); },
         {"obsidian_plugin_installed success=true"}},
        {"welcome: done",
         [&] { emit onboarding.onComplete(true, false); },
         {"onboarding_completed accessibility_granted=true obsidian_enabled=false"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype before = f.analytics.events().size();
        c.announce();
        EXPECT_EQ(f.since(before), c.recorded);
    }

    // The two that carry the session.
    for (const auto &[announce, name] :
         {std::pair<std::function<void()>, QString>{[&] { emit delegate.launchBegan(); },
                                                    QStringLiteral("app_launch")},
          {[&] { emit delegate.terminating(); }, QStringLiteral("app_terminate")}}) {
        const qsizetype before = f.analytics.events().size();
        announce();
        ASSERT_EQ(f.analytics.events().size(), before + 1);
        EXPECT_EQ(f.analytics.events().last().name, name);
        EXPECT_EQ(f.analytics.events().last().properties.value("session_id"),
                  f.analytics.sessionId());
    }
}

namespace {
// Delivers its texts, one after the other, as soon as it is watched.
class ListSource final : public ContentSource
{
public:
    explicit ListSource(QStringList texts)
        : m_texts(std::move(texts))
    {}
    ContentReadResult readContent() override { return ContentReadResult::success({}); }
    void startWatching(ContentCallback onChange) override
    {
        for (const QString &text : m_texts)
            onChange(text);
    }
    void stopWatching() override {}

private:
    QStringList m_texts;
};
} // namespace

TEST(UsageRecorder, CountsFromTheCountingThreadAreRecordedInTheOrderTheTextsCame)
{
    RecorderFixture f;
    f.settings.enabledSourceTypes.insert(SourceType::obsidian);
    SourceManager sources(f.settings);
    f.recorder.watch(sources);
    // A long text first: the ones after it must not overtake its count.
    QString longText;
    for (int i = 0; i < 20000; ++i)
        longText += QStringLiteral("one two three four five\n");
    sources.sources[SourceType::obsidian] =
        std::make_shared<ListSource>(QStringList{longText, QStringLiteral("**two** words")});
    sources.setActiveSource(SourceType::obsidian);
    sources.startWatching();
    sources.reportPaste();

    EXPECT_TRUE(testwait::until([&] { return f.analytics.events().size() == 3; }));
    EXPECT_EQ(f.since(0), (QStringList{"content_loaded source_type=obsidian word_count=100000",
                                       "content_loaded source_type=obsidian word_count=2",
                                       "content_pasted word_count=2"}));
}

TEST(UsageRecorder, AFirstLaunchIsRecordedInItsOrder)
{
    TempHome home;
    Analytics &shared = Analytics::shared();
    const qsizetype before = shared.events().size();
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();

    QStringList names;
    const QList<AnalyticsEvent> events = shared.events();
    for (qsizetype i = before; i < events.size(); ++i)
        names << events.at(i).name;
    EXPECT_EQ(names, (QStringList{"app_launch", "permission_status", "environment_snapshot",
                                  "onboarding_started"}));
}
