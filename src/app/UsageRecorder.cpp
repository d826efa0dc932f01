#include "app/UsageRecorder.h"

#include "app/AppDelegate.h"
#include "platform/GlobalInput.h"
#include "platform/SystemInfo.h"
#include "settings/AppSettings.h"
#include "sources/obsidian/ObsidianIntegration.h"
#include "sources/SourceManager.h"
#include "ui/onboarding/OnboardingWindow.h"
#include "ui/settings/ConfigWindow.h"

namespace {
QString integerText(double value)
{
    return QString::number(static_cast<long long>(value));
}

Analytics::Properties sourceProperties(SourceType type)
{
    return {{QStringLiteral("source_type"), rawValue(type)}};
}
} // namespace

UsageRecorder::UsageRecorder(Analytics &analytics, const AppSettings &settings,
                             const ObsidianIntegration &obsidian, QObject *parent)
    : QObject(parent)
    , m_analytics(analytics)
    , m_settings(settings)
    , m_obsidian(obsidian)
{}

EnvironmentFacts UsageRecorder::environmentFacts() const
{
    EnvironmentFacts facts;
    facts.obsidianAppInstalled = m_obsidian.appPath().has_value();
    // The vault is looked at only when the user chose to use it.
    if (m_settings.enabledSourceTypes.contains(SourceType::obsidian)) {
        facts.obsidianVaultFound = m_obsidian.findVault().has_value();
        facts.obsidianPluginInstalled = m_obsidian.isPluginInstalled();
        facts.obsidianPluginActive = m_obsidian.isPluginEnabled();
    }
    facts.accessibilityGranted = GlobalInput::isTrusted();
    facts.screenCount = SystemInfo::screenCount();
    return facts;
}

void UsageRecorder::watch(AppDelegate &delegate)
{
    connect(&delegate, &AppDelegate::launchBegan, this, [this] { m_analytics.trackAppLaunch(); });
    connect(&delegate, &AppDelegate::launchFinished, this,
            [this] { m_analytics.trackEnvironmentSnapshot(m_settings, environmentFacts()); });
    connect(&delegate, &AppDelegate::accessibilityChecked, this, [this](bool granted) {
        m_analytics.trackPermissionStatus(QStringLiteral("accessibility"), granted);
    });
    connect(&delegate, &AppDelegate::onboardingShown, this,
            [this] { m_analytics.trackOnboardingStarted(); });
    connect(&delegate, &AppDelegate::prompterShown, this,
            [this] { m_analytics.track(QStringLiteral("window_shown")); });
    connect(&delegate, &AppDelegate::prompterHidden, this,
            [this] { m_analytics.track(QStringLiteral("window_hidden")); });
    connect(&delegate, &AppDelegate::prompterMinimizeToggled, this, [this](bool minimized) {
        m_analytics.track(minimized ? QStringLiteral("window_minimized")
                                    : QStringLiteral("window_expanded"));
    });
    connect(&delegate, &AppDelegate::autoScrollToggled, this,
            [this](bool enabled, ScrollRate rate) {
                m_analytics.trackAutoScrollToggled(enabled, rate);
            });
    connect(&delegate, &AppDelegate::settingsShown, this,
            [this] { m_analytics.track(QStringLiteral("settings_opened")); });
    connect(&delegate, &AppDelegate::terminating, this,
            [this] { m_analytics.trackAppTerminate(); });
}

void UsageRecorder::watch(SourceManager &sources)
{
    // Counted on the manager's counting thread; recorded here, in the order they were counted.
    connect(&sources, &SourceManager::contentLoaded, this, [this](SourceType source, qint64 words) {
        m_analytics.trackContentLoaded(source, words);
    });
    connect(&sources, &SourceManager::contentPasted, this,
            [this](qint64 words) { m_analytics.trackContentPasted(words); });
}

void UsageRecorder::watch(ConfigWindow &window)
{
    connect(&window, &ConfigWindow::settingsEdited, this, [this] {
        m_analytics.trackSettingChanged(QStringLiteral("width"), integerText(m_settings.width));
        m_analytics.trackSettingChanged(QStringLiteral("height"), integerText(m_settings.height));
        m_analytics.trackSettingChanged(QStringLiteral("fontSize"),
                                        integerText(m_settings.fontSize));
        m_analytics.trackSettingChanged(QStringLiteral("scrollRate"),
                                        rawValue(m_settings.scrollRate));
    });
    connect(&window, &ConfigWindow::screenChosen, this,
            [this](int index) { m_analytics.trackScreenChanged(index); });
    connect(&window, &ConfigWindow::sourceSwitched, this, [this](SourceType type, bool on) {
        m_analytics.track(on ? QStringLiteral("source_enabled") : QStringLiteral("source_disabled"),
                          sourceProperties(type));
    });
    connect(&window, &ConfigWindow::obsidianPluginInstalled, this,
            [this](bool success) { m_analytics.trackObsidianPluginInstalled(success); });
    connect(&window, &ConfigWindow::onSourceChanged, this,
            [this](SourceType type) { m_analytics.trackSourceChanged(type); });
}

void UsageRecorder::watch(OnboardingWindow &window)
{
    // The welcome window counts only switching a source on.
    connect(&window, &OnboardingWindow::sourceSwitched, this, [this](SourceType type, bool on) {
        if (on)
            m_analytics.track(QStringLiteral("source_enabled"), sourceProperties(type));
    });
    connect(&window, &OnboardingWindow::obsidianPluginInstalled, this,
            [this](bool success) { m_analytics.trackObsidianPluginInstalled(success); });
    connect(&window, &OnboardingWindow::onComplete, this,
            [this](bool accessibilityGranted, bool obsidianEnabled) {
                m_analytics.trackOnboardingCompleted(accessibilityGranted, obsidianEnabled);
            });
}
