#include "app/AppDelegate.h"

#include "analytics/Analytics.h"
#include "analytics/TelemetryDeckClient.h"
#include "ui/ScreenManager.h"
#include "platform/BundleInfo.h"
#include "platform/GlobalInput.h"
#include "settings/AppSettings.h"
#include "sources/ClipboardSource.h"
#include "sources/ObsidianSource.h"
#include "sources/SourceManager.h"
#include "ui/ApplicationIcon.h"
#include "ui/controls/PressableButton.h"
#include "ui/dialogs/VaultFolderDialog.h"
#include "ui/prompter/PrompterWindow.h"
#include "ui/settings/ConfigWindow.h"

#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <cstdio>

AppDelegate::AppDelegate(QObject *parent)
    : QObject(parent)
    , m_settings(std::make_unique<AppSettings>())
    , m_screenManager(std::make_unique<ScreenManager>())
{
    VaultFolderDialog::install();
}

AppDelegate::~AppDelegate()
{
    // The window's engines and the sources call back into objects owned here: the windows go
    // first, while the settings they refer to still exist.
    m_configWindow.reset();
    m_prompterWindow.reset();
}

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

    m_screenManager->preferredDisplayID = m_settings->preferredDisplayID;
    m_prompterWindow = std::make_unique<PrompterWindow>(*m_settings);
    m_prompterWindow->setScreenManager(m_screenManager.get());
    m_prompterWindow->obsidianAppIcon = [] {
        const std::optional<QString> path = ObsidianSource::obsidianAppPath();
        return path ? ApplicationIcon::forApplicationPath(*path) : QIcon();
    };
    createConfigWindow();
    connectPrompterControls();

    QPointer<AppDelegate> self(this);
    m_screenManager->onScreenChange = [self] {
        if (!self)
            return;
        self->m_prompterWindow->updateFrame();
        self->m_prompterWindow->rerender();
        self->m_configWindow->rebuildScreenPopup();
    };
    m_sourceManager->onContentUpdate = [self](const QString &text) {
        if (self)
            self->m_prompterWindow->updateText(text);
    };
    connect(m_sourceManager.get(), &SourceManager::activeSourceDidChange, this,
            [this](SourceType type) { m_prompterWindow->updateSourceIndicator(type); });
    m_prompterWindow->updateSourceIndicator(m_settings->activeSourceType);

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

void AppDelegate::connectPrompterControls()
{
    PrompterWindow *prompter = m_prompterWindow.get();
    connect(prompter->autoScrollButton, &QAbstractButton::clicked, this,
            &AppDelegate::toggleScroll);
    connect(prompter->minimizeButton, &QAbstractButton::clicked, this,
            &AppDelegate::toggleMinimize);
    connect(prompter->pasteButton, &QAbstractButton::clicked, this, &AppDelegate::cycleSource);
    connect(prompter->configButton, &QAbstractButton::clicked, this, &AppDelegate::showConfig);
    // The close button keeps quitting the app for now: hiding the prompter would leave no way
    // to bring it back until there is a status item.
}

void AppDelegate::toggleScroll()
{
    m_prompterWindow->toggleAutoScroll();
    Analytics::shared().trackAutoScrollToggled(m_settings->autoScrollEnabled,
                                               m_settings->scrollRate);
}

void AppDelegate::toggleMinimize()
{
    m_prompterWindow->toggleCollapsed();
    Analytics::shared().track(m_prompterWindow->isCollapsed() ? QStringLiteral("window_minimized")
                                                              : QStringLiteral("window_expanded"));
}

void AppDelegate::cycleSource()
{
    m_sourceManager->cycleSource();
}

void AppDelegate::startApp()
{
    m_prompterWindow->show();
    m_prompterWindow->raise();
    m_prompterWindow->activateWindow();
    if (!m_screenshotPath.isEmpty()) {
        connect(m_prompterWindow.get(), &PrompterWindow::textRendered, this,
                &AppDelegate::writeScreenshotOnce, Qt::SingleShotConnection);
    }
    m_sourceManager->startWatching();
}

void AppDelegate::writeScreenshotOnce()
{
    // A moment for the window system to map and paint the window.
    QTimer::singleShot(300, this, [this] {
        const bool written = m_prompterWindow->grab().save(m_screenshotPath, "PNG");
        std::printf("%s %s\n",
                    written ? "Screenshot of the prompter written to"
                            : "Could not write the screenshot to",
                    qPrintable(m_screenshotPath));
        std::fflush(stdout);
        if (written)
            emit screenshotWritten(m_screenshotPath);
    });
}

void AppDelegate::showOnboarding()
{
    // There is no first-run window yet, so a first run goes straight to the normal start.
    startApp();
}

void AppDelegate::handleSourceChange(SourceType type)
{
    m_prompterWindow->updateSourceIndicator(type);
    m_sourceManager->startWatching();
    Analytics::shared().trackSourceChanged(type);
}

void AppDelegate::applicationWillTerminate()
{
    Analytics::shared().trackAppTerminate();
}

// --- Settings window

void AppDelegate::createConfigWindow()
{
    m_configWindow = std::make_unique<ConfigWindow>(*m_settings, m_sourceManager.get());
    m_configWindow->setScreenManager(m_screenManager.get());
    connect(m_configWindow.get(), &ConfigWindow::onSettingsChanged, this, [this] {
        m_prompterWindow->updateFrame();
        m_prompterWindow->rerender();
        m_prompterWindow->updateScrollParameters();
        repositionConfigWindow();
    });
    connect(m_configWindow.get(), &ConfigWindow::onSourceChanged, this,
            &AppDelegate::handleSourceChange);
}

void AppDelegate::showConfig()
{
    m_configWindow->refreshUI();
    repositionConfigWindow();
    m_configWindow->show();
    m_configWindow->raise();
    m_configWindow->activateWindow();
    m_configWindow->startPeriodicRefresh();
    Analytics::shared().track(QStringLiteral("settings_opened"));
}

void AppDelegate::repositionConfigWindow()
{
    // The prompter's screen while it is on one, else the one it would be placed on.
    QScreen *screen = m_prompterWindow->isVisible() ? m_prompterWindow->screen() : nullptr;
    const QRect geometry =
        screen ? screen->geometry() : m_screenManager->preferredScreen().geometry;
    m_configWindow->placeBelowPrompter(geometry);
}
