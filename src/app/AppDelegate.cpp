#include "app/AppDelegate.h"

#include "analytics/Analytics.h"
#include "analytics/TelemetryDeckClient.h"
#include "app/KeyMonitor.h"
#include "app/ReadingSession.h"
#include "app/StatusItem.h"
#include "app/UsageRecorder.h"
#include "app/VoiceControl.h"
#include "base/StandardOutput.h"
#include "platform/BundleInfo.h"
#include "platform/GlobalInput.h"
#include "scroll/AutoScrollController.h"
#include "scroll/AutoScroller.h"
#include "settings/AppSettings.h"
#include "sources/applenotes/AppleNotesSource.h"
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
#include <QFutureWatcher>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QPointer>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <QWindow>

#include <cmath>
#include <cstdio>
#include <utility>

namespace {
// Off unless asked for (QT_LOGGING_RULES): a line for each periodic check of the global grabs, so
// that a test can tell that checks went by without a word.
Q_LOGGING_CATEGORY(lcGrabChecks, "app.cuebrow.Cuebrow.grabchecks", QtWarningMsg)
} // namespace

AppDelegate::AppDelegate(QObject *parent)
    : QObject(parent)
    , m_settings(std::make_unique<AppSettings>())
    , m_screenManager(std::make_unique<ScreenManager>())
    , m_permissionManager(std::make_unique<PermissionManager>())
    , m_globalInput(GlobalInput::create())
{
    VaultFolderDialog::install();
    m_usageRecorder = std::make_unique<UsageRecorder>(Analytics::shared(), *m_settings,
                                                      ObsidianIntegration::system());
    m_usageRecorder->watch(*this);
    // The grabs report from inside the platform's event dispatch: every effect runs on a later
    // turn of the main thread, and not at all once the delegate is gone.
    connect(
        m_globalInput.get(), &GlobalInput::controlScrolled, this,
        [this](double lineDelta) {
            if (!m_prompterWindow)
                return;
            m_prompterWindow->performScroll(lineDelta * shortcutScrollMultiplier);
            if (m_voice)
                m_voice->movedByHand();
        },
        Qt::QueuedConnection);
    connect(m_globalInput.get(), &GlobalInput::controlClicked, this, &AppDelegate::toggleScroll,
            Qt::QueuedConnection);
    connect(m_globalInput.get(), &GlobalInput::toggleShortcutPressed, this,
            &AppDelegate::toggleScroll, Qt::QueuedConnection);
    connect(m_globalInput.get(), &GlobalInput::paceStepRequested, this, &AppDelegate::stepPace,
            Qt::QueuedConnection);
    connect(m_globalInput.get(), &GlobalInput::nextSectionRequested, this,
            &AppDelegate::nextSection, Qt::QueuedConnection);
    connect(m_globalInput.get(), &GlobalInput::previousSectionRequested, this,
            &AppDelegate::previousSection, Qt::QueuedConnection);
    connect(m_globalInput.get(), &GlobalInput::backToStartRequested, this,
            &AppDelegate::backToStart, Qt::QueuedConnection);

    // The gestures start with the prompter; before that (during the welcome) the repair only
    // looks at the session.
    QPointer<AppDelegate> self(this);
    PermissionManager::setGestureInstaller([self]() -> QString {
        return self && self->m_keyMonitor ? self->reinstallGlobalGestures() : QString();
    });
    PermissionManager::setGestureCheck(
        [self] { return !self || !self->m_keyMonitor || self->globalGesturesHeld(); });
}

AppDelegate::~AppDelegate()
{
    // No key or gesture may reach a half-destroyed delegate.
    PermissionManager::setGestureInstaller({});
    PermissionManager::setGestureCheck({});
    m_keyMonitor.reset();
    m_globalInput.reset();
    m_statusItem.reset();
    // Auto-scroll's engine and the sources call back into objects owned here: they and the
    // windows go first, while the settings they refer to still exist. The voice follower is
    // auto-scroll's source and goes before it; the microphone closes with it.
    m_readingSession.reset();
    m_voice.reset();
    m_autoScroll.reset();
    delete m_onboardingWindow;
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
    createConfigWindow();
    m_voice = std::make_unique<VoiceControl>(*m_settings, *m_prompterWindow, *m_autoScroll,
                                             *m_configWindow);
    connectPrompterControls();
    setupStatusItem();

    connect(m_screenManager.get(), &ScreenManager::screenDidChange, this, [this] {
        m_prompterWindow->updateFrame();
        m_prompterWindow->rerender();
        m_configWindow->rebuildScreenPopup();
        // A settings window left on a display that is gone follows the prompter.
        if (m_configWindow->isVisible())
            repositionConfigWindow();
    });
    connect(m_sourceManager.get(), &SourceManager::clipboardPasteFinished, m_sourceManager.get(),
            &SourceManager::reportPaste);

    const QVariant appId = BundleInfo::infoDictionary().value(BundleInfo::telemetryAppIdKey);
    if (appId.typeId() == QMetaType::QString && !appId.toString().isEmpty())
        TelemetryDeckClient::shared().setAppID(appId.toString());

    emit accessibilityChecked(m_globalInput->hasAccess());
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

double AppDelegate::elapsedSpeakingSeconds() const
{
    return m_readingSession ? m_readingSession->elapsedSeconds() : 0.0;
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

void AppDelegate::jumpToSection(int index)
{
    if (m_readingSession)
        m_readingSession->jumpToSection(index);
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
    if (m_configWindow)
        m_configWindow->refreshUI();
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

    m_lastKnownAccessibilityState = m_globalInput->hasAccess();
    trySetupGlobalShortcuts();

    m_accessibilityPollTimer = new QTimer(this);
    m_accessibilityPollTimer->setInterval(accessibilityPollIntervalMs);
    connect(m_accessibilityPollTimer, &QTimer::timeout, this, &AppDelegate::checkAccessibility);
    m_accessibilityPollTimer->start();
}

void AppDelegate::checkAccessibility()
{
    const bool granted = m_globalInput->hasAccess();
    if (granted != m_lastKnownAccessibilityState) {
        m_lastKnownAccessibilityState = granted;
        emit accessibilityChecked(granted);
    }
    // A withdrawn permission is only recorded: what was installed stays. Grabs another client
    // held are tried again on every check, since nothing tells when that client lets go.
    if (granted && (!m_globalInput->hasToggleShortcut() || !m_globalInput->hasPointerGestures()))
        trySetupGlobalShortcuts();
    qCDebug(lcGrabChecks, "Checked the global grabs");
}

void AppDelegate::trySetupGlobalShortcuts()
{
    if (!m_globalInput->hasAccess())
        return;
    if (!m_globalInput->hasToggleShortcut()) {
        if (m_globalInput->installToggleShortcut()) {
            if (m_toggleShortcutRefused)
                printLine(QStringLiteral("The global shortcut Ctrl+Shift+Super+T works again"));
            m_toggleShortcutRefused = false;
        } else if (!m_toggleShortcutRefused) {
            printLine(QStringLiteral("Failed to install the global shortcut Ctrl+Shift+Super+T"));
            m_toggleShortcutRefused = true;
        }
    }
    setupGlobalScrollEventTap();
    applyPaceGrabs();
}

void AppDelegate::applyPaceGrabs()
{
    if (!m_globalInput->hasAccess())
        return;
    if (!m_settings->paceShortcutsEnabled)
        m_globalInput->removePaceShortcuts();
    if (!m_settings->paceWheelEnabled)
        m_globalInput->removePaceWheel();
    // Tried again on every check while other grabs are missing: a refusal is told once, until the
    // grab is taken or switched off.
    const bool keysRefused = m_settings->paceShortcutsEnabled &&
                             !m_globalInput->hasPaceShortcuts() &&
                             !m_globalInput->installPaceShortcuts();
    if (keysRefused && !m_paceShortcutsRefused)
        printLine(
            QStringLiteral("Failed to install the global shortcuts Ctrl+Shift+Super+Up/Down"));
    m_paceShortcutsRefused = keysRefused;
    const bool wheelRefused = m_settings->paceWheelEnabled && !m_globalInput->hasPaceWheel() &&
                              !m_globalInput->installPaceWheel();
    if (wheelRefused && !m_paceWheelRefused)
        printLine(QStringLiteral("Failed to grab Ctrl + horizontal wheel"));
    m_paceWheelRefused = wheelRefused;
    if (!m_settings->sectionShortcutsEnabled)
        m_globalInput->removeSectionShortcuts();
    const bool sectionsRefused = m_settings->sectionShortcutsEnabled &&
                                 !m_globalInput->hasSectionShortcuts() &&
                                 !m_globalInput->installSectionShortcuts();
    if (sectionsRefused && !m_sectionShortcutsRefused)
        printLine(QStringLiteral(
            "Failed to install the global shortcuts Ctrl+Shift+Super+Right/Left/Home"));
    m_sectionShortcutsRefused = sectionsRefused;
    if (!m_settings->presenterRemoteEnabled)
        m_globalInput->removePresenterKeys();
    const bool presenterRefused = m_settings->presenterRemoteEnabled &&
                                  !m_globalInput->hasPresenterKeys() &&
                                  !m_globalInput->installPresenterKeys();
    if (presenterRefused && !m_presenterKeysRefused)
        printLine(QStringLiteral("Failed to take the presenter remote's keys (Page Down, Page Up, "
                                 "B, period): another program holds them"));
    m_presenterKeysRefused = presenterRefused;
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

void AppDelegate::setupGlobalScrollEventTap()
{
    if (m_globalInput->hasPointerGestures())
        return;
    // Refused grabs leave nothing behind, so a later check tries again; each change is told once.
    if (m_globalInput->installPointerGestures()) {
        if (m_pointerGesturesRefused)
            printLine(
                QStringLiteral("The global gestures (Ctrl + Scroll, Ctrl + click) work again"));
        m_pointerGesturesRefused = false;
    } else if (!m_pointerGesturesRefused) {
        printLine(QStringLiteral("Failed to create scroll event tap"));
        m_pointerGesturesRefused = true;
    }
}

QString AppDelegate::reinstallGlobalGestures()
{
    if (!m_globalInput->hasAccess())
        return PermissionManager::notPossibleInThisSessionText();
    if (!m_lastKnownAccessibilityState) {
        m_lastKnownAccessibilityState = true;
        Analytics::shared().trackPermissionStatus(QStringLiteral("accessibility"), true);
    }
    trySetupGlobalShortcuts();
    const bool toggle = m_globalInput->hasToggleShortcut();
    const bool pointer = m_globalInput->hasPointerGestures();
    QString outcome;
    if (toggle && pointer)
        outcome = QStringLiteral("Ctrl + scroll, Ctrl + click and Ctrl+Shift+Super+T now reach "
                                 "Cuebrow from every application.");
    else if (pointer)
        outcome = QStringLiteral("Ctrl + scroll and Ctrl + click work from every application, but "
                                 "another program holds Ctrl+Shift+Super+T: close it and try "
                                 "again.");
    else if (toggle)
        outcome = QStringLiteral("Ctrl+Shift+Super+T works from every application, but another "
                                 "program holds Ctrl + scroll and Ctrl + click: close it and try "
                                 "again.");
    else
        outcome = QStringLiteral("Another program holds Ctrl + scroll, Ctrl + click and "
                                 "Ctrl+Shift+Super+T: close it and try again.");
    QStringList pace;
    if (m_settings->paceShortcutsEnabled && !m_globalInput->hasPaceShortcuts())
        pace << QStringLiteral("Ctrl+Shift+Super+Up/Down");
    if (m_settings->paceWheelEnabled && !m_globalInput->hasPaceWheel())
        pace << QStringLiteral("Ctrl + horizontal wheel");
    if (m_settings->sectionShortcutsEnabled && !m_globalInput->hasSectionShortcuts())
        pace << QStringLiteral("Ctrl+Shift+Super+Right/Left/Home");
    if (!pace.isEmpty()) {
        // "A, B and C".
        const QString last = pace.takeLast();
        const QString keys = pace.isEmpty()
                                 ? last
                                 : pace.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
        outcome += toggle && pointer
                       ? QStringLiteral(" Another program holds %1 (for reading): close it "
                                        "and try again.")
                             .arg(keys)
                       : QStringLiteral(" It holds %1 (for reading) too.").arg(keys);
    }
    if (m_settings->presenterRemoteEnabled && !m_globalInput->hasPresenterKeys())
        outcome += QStringLiteral(" Another program holds Page Down, Page Up, B or period (the "
                                  "presenter remote).");
    printLine(outcome);
    return outcome;
}

bool AppDelegate::globalGesturesHeld() const
{
    const GlobalInput &input = *m_globalInput;
    return input.hasToggleShortcut() && input.hasPointerGestures() &&
           (!m_settings->paceShortcutsEnabled || input.hasPaceShortcuts()) &&
           (!m_settings->paceWheelEnabled || input.hasPaceWheel()) &&
           (!m_settings->sectionShortcutsEnabled || input.hasSectionShortcuts()) &&
           (!m_settings->presenterRemoteEnabled || input.hasPresenterKeys());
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
    if (!m_screenshotPath.isEmpty()) {
        connect(
            m_prompterWindow.get(), &PrompterWindow::textRendered, this,
            [this] { writeScreenshot(m_prompterWindow.get(), QStringLiteral("the prompter")); },
            Qt::SingleShotConnection);
    }
    setupShortcuts();
    if (!std::exchange(m_watchingStarted, false))
        m_sourceManager->startWatching();
}

void AppDelegate::writeScreenshot(QWidget *window, const QString &what)
{
    // A moment for the window system to map and paint the window.
    QPointer<QWidget> target(window);
    QTimer::singleShot(300, this, [this, target, what] {
        if (!target)
            return;
        const bool written = target->grab().save(m_screenshotPath, "PNG");
        std::printf("%s %s\n",
                    qPrintable(written ? QStringLiteral("Screenshot of %1 written to").arg(what)
                                       : QStringLiteral("Could not write the screenshot to")),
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
    emit onboardingShown();
    m_onboardingWindow = new OnboardingWindow(*m_permissionManager, *m_settings,
                                              m_sourceManager.get(), ObsidianIntegration::system());
    // Recorded before the prompter starts.
    m_usageRecorder->watch(*m_onboardingWindow);
    connect(m_onboardingWindow, &OnboardingWindow::onComplete, this,
            &AppDelegate::finishOnboarding);
    connect(m_onboardingWindow, &OnboardingWindow::onSkip, this, &AppDelegate::finishOnboarding);
    WindowPresenter::present(m_onboardingWindow);
    if (!m_screenshotPath.isEmpty())
        writeScreenshot(m_onboardingWindow, QStringLiteral("the welcome window"));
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

void AppDelegate::createConfigWindow()
{
    m_configWindow = std::make_unique<ConfigWindow>(*m_settings, m_sourceManager.get(),
                                                    ObsidianIntegration::system());
    m_configWindow->setScreenManager(m_screenManager.get());
    connect(m_configWindow.get(), &ConfigWindow::onSettingsChanged, this, [this] {
        m_prompterWindow->updateFrame();
        m_prompterWindow->rerender();
        m_autoScroll->updateSpeed();
        m_readingSession->applySettings();
        m_prompterWindow->updateStats();
        // Only once the shortcuts are set up: before, nothing is held to change.
        if (m_keyMonitor)
            applyPaceGrabs();
        // Only where the prompter now reaches over it: a window in use stays under the pointer.
        keepConfigWindowClear();
    });
    connect(m_configWindow.get(), &ConfigWindow::onSourceChanged, this,
            &AppDelegate::handleSourceChange);
    m_usageRecorder->watch(*m_configWindow);
    // The note list comes from a script that may take seconds: asked for on a pool thread and
    // answered here, on the main thread, while the window still exists.
    QPointer<ConfigWindow> window(m_configWindow.get());
    m_configWindow->setNoteLister(
        [window](std::function<void(AppleNotesSource::NoteListResult)> deliver) {
            auto *watcher = new QFutureWatcher<AppleNotesSource::NoteListResult>(window.data());
            QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                             [watcher, deliver = std::move(deliver)] {
                                 const AppleNotesSource::NoteListResult result = watcher->result();
                                 watcher->deleteLater();
                                 deliver(result);
                             });
            watcher->setFuture(AppleNotesSource::listNotesAsync());
        });
    m_configWindow->setAutomationPreferencesOpener(&AppleNotesSource::openAutomationPreferences);
}

void AppDelegate::showConfig()
{
    m_configWindow->refreshUI();
    stackConfigWindowAbovePrompter();
    repositionConfigWindow();
    WindowPresenter::present(m_configWindow.get());
    // A window shown for the first time only now has its frame (the window manager's title bar,
    // say): placed again with it, so that its bottom edge stays on the screen.
    repositionConfigWindow();
    m_configWindow->startPeriodicRefresh();
    emit settingsShown();
}

void AppDelegate::repositionConfigWindow()
{
    const auto [screen, prompter] = configWindowSurroundings();
    m_configWindow->placeClearOf(screen, prompter);
}

void AppDelegate::keepConfigWindowClear()
{
    const auto [screen, prompter] = configWindowSurroundings();
    m_configWindow->keepClearOf(screen, prompter);
}

void AppDelegate::stackConfigWindowAbovePrompter()
{
    // The prompter stays above every other window. Transient for it, the settings window is
    // kept above it by the window manager, so that where the screen leaves no room beside or
    // below the prompter the settings go over it and are still seen.
    m_prompterWindow->winId();
    m_configWindow->winId();
    QWindow *settings = m_configWindow->windowHandle();
    if (settings && settings->transientParent() != m_prompterWindow->windowHandle())
        settings->setTransientParent(m_prompterWindow->windowHandle());
}

std::pair<QRect, QRect> AppDelegate::configWindowSurroundings() const
{
    // The prompter's screen while it is on one, else the one it would be placed on.
    QScreen *screen = m_prompterWindow->isVisible() ? m_prompterWindow->screen() : nullptr;
    const QRect area =
        screen ? screen->availableGeometry() : m_screenManager->preferredScreen().availableGeometry;
    // The prompter's expanded frame as placed (within the screen), whatever its state now: it
    // may expand while the settings are open.
    QRect prompter = m_prompterWindow->geometry();
    if (m_prompterWindow->isCollapsed())
        prompter.setHeight(static_cast<int>(std::lround(m_prompterWindow->expandedHeight())));
    return {area, prompter};
}
