#include "app/AppDelegate.h"

#include "analytics/Analytics.h"
#include "analytics/TelemetryDeckClient.h"
#include "app/ConfigWindowPresenter.h"
#include "app/GlobalGestures.h"
#include "app/KeyMonitor.h"
#include "app/ReadingSession.h"
#include "app/ScreenshotWriter.h"
#include "app/StatusItem.h"
#include "app/UsageRecorder.h"
#include "app/VoiceControl.h"
#include "platform/BundleInfo.h"
#include "platform/GlobalInput.h"
#include "scroll/AutoScrollController.h"
#include "scroll/AutoScroller.h"
#include "settings/AppSettings.h"
#include "sources/clipboard/ClipboardSource.h"
#include "sources/obsidian/ObsidianIntegration.h"
#include "sources/obsidian/ObsidianSource.h"
#include "sources/SourceManager.h"
#include "ui/ApplicationIcon.h"
#include "ui/dialogs/VaultFolderDialog.h"
#include "ui/onboarding/OnboardingWindow.h"
#include "ui/PermissionManager.h"
#include "ui/prompter/PrompterWindow.h"
#include "ui/prompter/ReadingPace.h"
#include "ui/ScreenManager.h"
#include "ui/settings/ConfigWindow.h"
#include "ui/WindowPresenter.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <utility>

AppDelegate::AppDelegate(QObject *parent)
    : QObject(parent)
    , m_settings(std::make_unique<AppSettings>())
    , m_screenManager(std::make_unique<ScreenManager>())
    , m_permissionManager(std::make_unique<PermissionManager>())
    , m_gestures(std::make_unique<GlobalGestures>(*m_settings))
{
    VaultFolderDialog::install();
    m_usageRecorder = std::make_unique<UsageRecorder>(Analytics::shared(), *m_settings,
                                                      ObsidianIntegration::system());
    m_usageRecorder->watch(*this);
    connect(m_gestures.get(), &GlobalGestures::accessChanged, this,
            &AppDelegate::accessibilityChecked);
    GlobalInput *input = &m_gestures->input();
    // The grabs report from inside the platform's event dispatch: every effect runs on a later
    // turn of the main thread, and not at all once the delegate is gone.
    connect(
        input, &GlobalInput::controlScrolled, this,
        [this](double lineDelta) {
            if (!m_prompterWindow)
                return;
            m_prompterWindow->performScroll(lineDelta * shortcutScrollMultiplier);
            if (m_voice)
                m_voice->movedByHand();
        },
        Qt::QueuedConnection);
    connect(input, &GlobalInput::controlClicked, this, &AppDelegate::toggleScroll,
            Qt::QueuedConnection);
    connect(input, &GlobalInput::toggleShortcutPressed, this, &AppDelegate::toggleScroll,
            Qt::QueuedConnection);
    connect(input, &GlobalInput::paceStepRequested, this, &AppDelegate::stepPace,
            Qt::QueuedConnection);
    connect(input, &GlobalInput::nextSectionRequested, this, &AppDelegate::nextSection,
            Qt::QueuedConnection);
    connect(input, &GlobalInput::previousSectionRequested, this, &AppDelegate::previousSection,
            Qt::QueuedConnection);
    connect(input, &GlobalInput::backToStartRequested, this, &AppDelegate::backToStart,
            Qt::QueuedConnection);
}

AppDelegate::~AppDelegate()
{
    // No key, gesture or repair may reach a half-destroyed delegate.
    m_gestures.reset();
    m_keyMonitor.reset();
    m_statusItem.reset();
    // Auto-scroll's engine and the sources call back into objects owned here: they and the
    // windows go first, while the settings they refer to still exist. The voice follower is
    // auto-scroll's source and goes before it; the microphone closes with it.
    m_readingSession.reset();
    m_voice.reset();
    m_autoScroll.reset();
    delete m_onboardingWindow;
    m_config.reset();
    m_prompterWindow.reset();
}

void AppDelegate::setScreenshotPath(const QString &path)
{
    m_screenshots = path.isEmpty() ? nullptr : std::make_unique<ScreenshotWriter>(path);
}

GlobalInput &AppDelegate::globalInput() const
{
    return m_gestures->input();
}

QTimer *AppDelegate::accessibilityPollTimer() const
{
    return m_gestures->pollTimer();
}

void AppDelegate::registerSources()
{
    m_sourceManager->sources[SourceType::obsidian] = std::make_shared<ObsidianSource>();
    m_sourceManager->sources[SourceType::clipboard] = std::make_shared<ClipboardSource>();
}

void AppDelegate::applicationDidFinishLaunching()
{
    emit launchBegan();

    m_sourceManager = std::make_unique<SourceManager>(*m_settings);
    registerSources();
    m_usageRecorder->watch(*m_sourceManager);

    m_screenManager->preferredDisplayID = m_settings->preferredDisplayID;
    m_prompterWindow = std::make_unique<PrompterWindow>(*m_settings);
    m_prompterWindow->setScreenManager(m_screenManager.get());
    // The one place the indicator follows the active source, from the first choice on. The note
    // app is looked for on every choice of it: it may have been installed meanwhile.
    connect(m_sourceManager.get(), &SourceManager::activeSourceDidChange, this,
            [this](SourceType type) {
                std::optional<QString> app;
                if (type == SourceType::obsidian)
                    app = ObsidianIntegration::system().appPath();
                m_prompterWindow->updateSourceIndicator(
                    type, app ? ApplicationIcon::forApplicationPath(*app) : QIcon());
            });

    const SourceType initial = m_settings->enabledSourceTypes.contains(m_settings->activeSourceType)
                                   ? m_settings->activeSourceType
                                   : SourceType::clipboard;
    // Stores and saves the choice and announces it; nothing watches yet.
    m_sourceManager->setActiveSource(initial);
    connect(m_sourceManager.get(), &SourceManager::contentDidUpdate, m_prompterWindow.get(),
            &PrompterWindow::updateText);
    // Past the first run, the script is read now and prepared beside this thread while the
    // rest is built: the prompter shows it once it is shown, without waiting on the settings
    // window and the status item.
    if (m_settings->hasCompletedOnboarding) {
        m_sourceManager->startWatching();
        m_watchingStarted = true;
    }

    setupAutoScroll();
    m_voice = std::make_unique<VoiceControl>(*m_settings, *m_prompterWindow, *m_autoScroll);
    connectPrompterControls();
    setupStatusItem();

    connect(m_screenManager.get(), &ScreenManager::screenDidChange, this, [this] {
        m_prompterWindow->updateFrame();
        m_prompterWindow->rerender();
        if (!m_config)
            return;
        m_config->window().rebuildScreenPopup();
        // A settings window left on a display that is gone follows the prompter.
        if (m_config->window().isVisible())
            m_config->reposition();
    });
    connect(m_sourceManager.get(), &SourceManager::clipboardPasteFinished, m_sourceManager.get(),
            &SourceManager::reportPaste);

    const QVariant appId = BundleInfo::infoDictionary().value(BundleInfo::telemetryAppIdKey);
    if (appId.typeId() == QMetaType::QString && !appId.toString().isEmpty())
        TelemetryDeckClient::shared().setAppID(appId.toString());

    emit accessibilityChecked(m_gestures->input().hasAccess());
    emit launchFinished();

    if (m_settings->hasCompletedOnboarding)
        startApp();
    else
        showOnboarding();
}

void AppDelegate::setupAutoScroll()
{
    // The refresh of the screen the prompter is placed on; a later move to another screen keeps
    // the first rate, which only sets how often frames come, not how fast the text moves.
    const QScreen *screen = m_prompterWindow->screen();
    m_autoScroll = std::make_unique<AutoScrollController>(
        *m_settings, AutoScroller::create(screen ? screen->refreshRate() : 0.0));
    connect(m_autoScroll.get(), &AutoScrollController::scrollRequested, m_prompterWindow.get(),
            &PrompterWindow::performScroll);
    // A pace in words per minute follows the script on screen; the controller goes first.
    ReadingPace *pace = m_prompterWindow->readingPace();
    m_autoScroll->setPaceSource(pace);
    connect(pace, &ReadingPace::changed, m_autoScroll.get(),
            &AutoScrollController::followReadingLine);
    // Each change of the pace shows in the prompter and in the settings window.
    connect(m_autoScroll.get(), &AutoScrollController::paceChanged, m_prompterWindow.get(),
            &PrompterWindow::flashPace);
    connect(m_autoScroll.get(), &AutoScrollController::paceChanged, this,
            &AppDelegate::refreshConfigWindow);
    connect(m_autoScroll.get(), &AutoScrollController::runningChanged, m_prompterWindow.get(),
            &PrompterWindow::setAutoScrollRunning);
    m_prompterWindow->setAutoScrollRunning(m_autoScroll->isRunning());
    // Whoever switched it, the settings window shows the new state.
    connect(m_autoScroll.get(), &AutoScrollController::runningChanged, this,
            &AppDelegate::refreshConfigWindow);

    // Last: it looks at each step once the prompter has taken it (the end, the time left).
    m_readingSession =
        std::make_unique<ReadingSession>(*m_settings, *m_prompterWindow, *m_autoScroll);
    connect(m_readingSession.get(), &ReadingSession::currentSectionChanged, this,
            &AppDelegate::currentSectionChanged);
    connect(m_readingSession.get(), &ReadingSession::autoScrollSwitched, this, [this] {
        emit autoScrollToggled(m_settings->autoScrollEnabled, m_settings->scrollRate);
    });
}

QString AppDelegate::currentSectionTitle() const
{
    return m_readingSession ? m_readingSession->currentSectionTitle() : QString();
}

QStringList AppDelegate::sectionTitles() const
{
    return m_readingSession ? m_readingSession->sectionTitles() : QStringList();
}

void AppDelegate::nextSection()
{
    if (m_readingSession)
        m_readingSession->nextSection();
}

void AppDelegate::previousSection()
{
    if (m_readingSession)
        m_readingSession->previousSection();
}

void AppDelegate::backToStart()
{
    if (m_readingSession)
        m_readingSession->backToStart();
}

void AppDelegate::connectPrompterControls()
{
    PrompterWindow *prompter = m_prompterWindow.get();
    connect(prompter, &PrompterWindow::settingsRequested, this, &AppDelegate::showConfig);
    connect(prompter, &PrompterWindow::autoScrollToggleRequested, this, &AppDelegate::toggleScroll);
    connect(prompter, &PrompterWindow::minimizeToggleRequested, this, &AppDelegate::toggleMinimize);
    connect(prompter, &PrompterWindow::sourceCycleRequested, this, &AppDelegate::cycleSource);
    // Closing hides the prompter; the status item and a second start bring it back.
    connect(prompter, &PrompterWindow::closeRequested, this, &AppDelegate::hidePrompterWindow);
}

void AppDelegate::setupStatusItem()
{
    if (m_statusItem)
        return;
    m_statusItem = std::make_unique<StatusItem>();
    connect(m_statusItem->showAction, &QAction::triggered, this, &AppDelegate::showPrompterWindow);
    connect(m_statusItem->settingsAction, &QAction::triggered, this, &AppDelegate::showConfig);
    connect(m_statusItem->quitAction, &QAction::triggered, this, &AppDelegate::quitApp);
}

void AppDelegate::showPrompterWindow()
{
    // A second start may ask before launching has finished.
    if (!m_prompterWindow)
        return;
    // Until the first run is finished the welcome window is what there is to show: the prompter
    // is not started yet (no source, no shortcuts).
    if (m_onboardingWindow) {
        WindowPresenter::present(m_onboardingWindow);
        return;
    }
    WindowPresenter::present(m_prompterWindow.get());
    m_prompterWindow->updateFrame();
    emit prompterShown();
}

void AppDelegate::hidePrompterWindow()
{
    // Auto-scroll keeps running: showing the prompter again finds it where it would be.
    m_prompterWindow->hide();
    emit prompterHidden();
}

void AppDelegate::refreshConfigWindow()
{
    if (m_config)
        m_config->window().refreshUI();
}

void AppDelegate::toggleScroll()
{
    // Through the session: the countdown may come first.
    if (m_readingSession)
        m_readingSession->toggleScroll();
}

void AppDelegate::toggleMinimize()
{
    m_prompterWindow->toggleCollapsed();
    emit prompterMinimizeToggled(m_prompterWindow->isCollapsed());
}

void AppDelegate::cycleSource()
{
    m_sourceManager->cycleSource();
}

void AppDelegate::quitApp()
{
    // Leaving the event loop runs the termination handlers (aboutToQuit) and exits with 0.
    QCoreApplication::quit();
}

void AppDelegate::setupShortcuts()
{
    if (m_keyMonitor)
        return;
    QPointer<AppDelegate> self(this);
    m_keyMonitor = std::make_unique<KeyMonitor>(
        [self](const QKeyEvent &event) { return self && self->handleKeyDown(event); });
    m_gestures->start();
}

void AppDelegate::stepPace(int direction)
{
    if (!m_autoScroll)
        return;
    if (direction > 0)
        m_autoScroll->faster();
    else
        m_autoScroll->slower();
}

bool AppDelegate::handleKeyDown(const QKeyEvent &event)
{
    const Shortcut shortcut = shortcutFor(event);
    switch (shortcut) {
    case Shortcut::paste:
        pasteIntoPrompter();
        return true;
    case Shortcut::scrollUp:
    case Shortcut::scrollDown:
        m_prompterWindow->performScroll(shortcut == Shortcut::scrollUp ? shortcutScrollStep
                                                                       : -shortcutScrollStep);
        if (m_voice)
            m_voice->movedByHand();
        return true;
    case Shortcut::toggleScroll:
        toggleScroll();
        return true;
    case Shortcut::faster:
        stepPace(1);
        return true;
    case Shortcut::slower:
        stepPace(-1);
        return true;
    case Shortcut::nextSection:
        nextSection();
        return true;
    case Shortcut::previousSection:
        previousSection();
        return true;
    case Shortcut::backToStart:
        backToStart();
        return true;
    case Shortcut::none:
        return false;
    }
    return false;
}

void AppDelegate::useClipboardSource()
{
    if (m_settings->activeSourceType != SourceType::clipboard) {
        m_sourceManager->setActiveSource(SourceType::clipboard);
        refreshConfigWindow();
    }
}

void AppDelegate::loadScript(const QString &text)
{
    useClipboardSource();
    m_sourceManager->pasteText(text);
}

void AppDelegate::pasteIntoPrompter()
{
    useClipboardSource();
    // Without text on the clipboard the prompter keeps what it shows, and that is counted, once
    // the clipboard answered (clipboardPasteFinished).
    m_sourceManager->pasteFromClipboard();
}

void AppDelegate::startApp()
{
    m_prompterWindow->show();
    m_prompterWindow->raise();
    m_prompterWindow->activateWindow();
    if (m_screenshots) {
        connect(
            m_prompterWindow.get(), &PrompterWindow::textRendered, this,
            [this] {
                m_screenshots->writeSoon(m_prompterWindow.get(), QStringLiteral("the prompter"));
            },
            Qt::SingleShotConnection);
    }
    setupShortcuts();
    if (!std::exchange(m_watchingStarted, false))
        m_sourceManager->startWatching();
}

void AppDelegate::showOnboarding()
{
    // The onboarding is an ordinary window with a taskbar entry; the prompter stays a tool
    // window, out of the taskbar, which is the app's normal state.
    emit onboardingShown();
    m_onboardingWindow = new OnboardingWindow(*m_permissionManager, *m_settings,
                                              m_sourceManager.get(), ObsidianIntegration::system());
    // Recorded before the prompter starts.
    m_usageRecorder->watch(*m_onboardingWindow);
    connect(m_onboardingWindow, &OnboardingWindow::onComplete, this,
            &AppDelegate::finishOnboarding);
    connect(m_onboardingWindow, &OnboardingWindow::onSkip, this, &AppDelegate::finishOnboarding);
    WindowPresenter::present(m_onboardingWindow);
    if (m_screenshots)
        m_screenshots->writeSoon(m_onboardingWindow, QStringLiteral("the welcome window"));
}

void AppDelegate::finishOnboarding()
{
    if (m_onboardingWindow) {
        m_onboardingWindow->deleteLater();
        m_onboardingWindow = nullptr;
    }
    startApp();
}

void AppDelegate::handleSourceChange(SourceType)
{
    m_sourceManager->startWatching();
}

void AppDelegate::applicationWillTerminate()
{
    emit terminating();
}

// --- Settings window

ConfigWindow *AppDelegate::configWindow()
{
    return m_prompterWindow ? &config().window() : nullptr;
}

ConfigWindowPresenter &AppDelegate::config()
{
    if (!m_config)
        createConfigWindow();
    return *m_config;
}

void AppDelegate::createConfigWindow()
{
    m_config = std::make_unique<ConfigWindowPresenter>(*m_settings, m_sourceManager.get(),
                                                       *m_screenManager, *m_prompterWindow);
    ConfigWindow *window = &m_config->window();
    connect(window, &ConfigWindow::onSettingsChanged, this, [this] {
        m_prompterWindow->updateFrame();
        m_prompterWindow->rerender();
        m_autoScroll->updateSpeed();
        m_readingSession->applySettings();
        m_prompterWindow->updateStats();
        // Only once the shortcuts are set up: before, nothing is held to change.
        if (m_gestures)
            m_gestures->applySettings();
        // Only where the prompter now reaches over it: a window in use stays under the pointer.
        m_config->keepClear();
    });
    connect(window, &ConfigWindow::onSourceChanged, this, &AppDelegate::handleSourceChange);
    m_usageRecorder->watch(*window);
    m_voice->attach(*window);
}

void AppDelegate::showConfig()
{
    config().show();
    emit settingsShown();
}
