#include "app/AppDelegate.h"

#include "analytics/Analytics.h"
#include "analytics/TelemetryDeckClient.h"
#include "platform/BundleInfo.h"
#include "platform/GlobalInput.h"
#include "settings/AppSettings.h"
#include "sources/ClipboardSource.h"
#include "sources/ObsidianSource.h"
#include "sources/SourceManager.h"
#include "ui/dialogs/VaultFolderDialog.h"

AppDelegate::AppDelegate(QObject *parent)
    : QObject(parent)
    , m_settings(std::make_unique<AppSettings>())
{
    VaultFolderDialog::install();
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::registerSources()
{
    m_sourceManager->sources[SourceType::obsidian] = std::make_shared<ObsidianSource>();
    m_sourceManager->sources[SourceType::clipboard] = std::make_shared<ClipboardSource>();
}

void AppDelegate::applicationDidFinishLaunching()
{
    Analytics::shared().trackAppLaunch();

    m_sourceManager = std::make_unique<SourceManager>(*m_settings);
    registerSources();

    const SourceType initial = m_settings->enabledSourceTypes.contains(m_settings->activeSourceType)
                                   ? m_settings->activeSourceType
                                   : SourceType::clipboard;
    // Stores and saves the choice and announces it; nobody listens yet, and nothing watches.
    m_sourceManager->setActiveSource(initial);

    const QVariant appId = BundleInfo::infoDictionary().value(BundleInfo::telemetryAppIdKey);
    if (appId.typeId() == QMetaType::QString && !appId.toString().isEmpty())
        TelemetryDeckClient::shared().setAppID(appId.toString());

    Analytics::shared().trackPermissionStatus(QStringLiteral("accessibility"),
                                              GlobalInput::isTrusted());
    Analytics::shared().trackEnvironmentSnapshot(*m_settings);

    if (m_settings->hasCompletedOnboarding)
        startApp();
    else
        showOnboarding();
}

void AppDelegate::startApp()
{
    m_sourceManager->startWatching();
}

void AppDelegate::showOnboarding()
{
    // There is no first-run window yet, so a first run goes straight to the normal start.
    startApp();
}

void AppDelegate::handleSourceChange(SourceType type)
{
    m_sourceManager->startWatching();
    Analytics::shared().trackSourceChanged(type);
}

void AppDelegate::applicationWillTerminate()
{
    Analytics::shared().trackAppTerminate();
}
