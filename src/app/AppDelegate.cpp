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
#include "ui/PermissionManager.h"
#include "ui/onboarding/OnboardingWindow.h"
#include "ui/prompter/PrompterWindow.h"

#include <QPointer>
#include <QTimer>

#include <cstdio>

AppDelegate::AppDelegate(QObject *parent)
    : QObject(parent)
    , m_settings(std::make_unique<AppSettings>())
    , m_screenManager(std::make_unique<ScreenManager>())
    , m_permissionManager(std::make_unique<PermissionManager>())
{
    VaultFolderDialog::install();
}

AppDelegate::~AppDelegate()
{
    // The window's engines and the sources call back into objects owned here: the window goes
    // first, while the settings it refers to still exist.
    delete m_onboardingWindow;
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
    connectPrompterControls();

    QPointer<AppDelegate> self(this);
    m_screenManager->onScreenChange = [self] {
        if (!self)
            return;
        self->m_prompterWindow->updateFrame();
        self->m_prompterWindow->rerender();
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
    // The onboarding is an ordinary window with a taskbar entry; the prompter stays a tool
    // window, out of the taskbar, which is the app's normal state.
    Analytics::shared().trackOnboardingStarted();
    m_onboardingWindow = new OnboardingWindow(*m_permissionManager, *m_settings,
                                              m_sourceManager.get());
    QPointer<AppDelegate> self(this);
    const auto finish = [self] {
        if (self)
            self->finishOnboarding();
    };
    m_onboardingWindow->onComplete = finish;
    m_onboardingWindow->onSkip = finish;
    m_onboardingWindow->show();
    m_onboardingWindow->raise();
    m_onboardingWindow->activateWindow();
    if (!m_screenshotPath.isEmpty()) {
        QPointer<OnboardingWindow> window(m_onboardingWindow);
        QTimer::singleShot(500, this, [this, window] {
            if (!window)
                return;
            const bool written = window->grab().save(m_screenshotPath, "PNG");
            std::printf("%s %s\n",
                        written ? "Screenshot of the onboarding window written to"
                                : "Could not write the screenshot to",
                        qPrintable(m_screenshotPath));
            std::fflush(stdout);
        });
    }
}

void AppDelegate::finishOnboarding()
{
    if (m_onboardingWindow) {
        m_onboardingWindow->deleteLater();
        m_onboardingWindow = nullptr;
    }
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
