#include "app/ConfigWindowPresenter.h"

#include "sources/applenotes/AppleNotesSource.h"
#include "sources/obsidian/ObsidianIntegration.h"
#include "ui/prompter/PrompterWindow.h"
#include "ui/ScreenManager.h"
#include "ui/settings/ConfigWindow.h"
#include "ui/WindowPresenter.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include <cmath>

ConfigWindowPresenter::ConfigWindowPresenter(AppSettings &settings, SourceManager *sourceManager,
                                             ScreenManager &screenManager, PrompterWindow &prompter)
    : m_screenManager(screenManager)
    , m_prompter(prompter)
    , m_window(
          std::make_unique<ConfigWindow>(settings, sourceManager, ObsidianIntegration::system()))
{
    m_window->setScreenManager(&m_screenManager);
    // The note list comes from a script that may take seconds: asked for on a pool thread and
    // answered here, on the main thread, while the window still exists.
    QPointer<ConfigWindow> window(m_window.get());
    m_window->setNoteLister(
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
    m_window->setAutomationPreferencesOpener(&AppleNotesSource::openAutomationPreferences);
}

ConfigWindowPresenter::~ConfigWindowPresenter() = default;

void ConfigWindowPresenter::show()
{
    m_window->refreshUI();
    stackAbovePrompter();
    reposition();
    WindowPresenter::present(m_window.get());
    // A window shown for the first time only now has its frame (the window manager's title bar,
    // say): placed again with it, so that its bottom edge stays on the screen.
    reposition();
    m_window->startPeriodicRefresh();
}

void ConfigWindowPresenter::reposition()
{
    const auto [screen, prompter] = surroundings();
    m_window->placeClearOf(screen, prompter);
}

void ConfigWindowPresenter::keepClear()
{
    const auto [screen, prompter] = surroundings();
    m_window->keepClearOf(screen, prompter);
}

void ConfigWindowPresenter::stackAbovePrompter()
{
    // The prompter stays above every other window. Transient for it, the settings window is
    // kept above it by the window manager, so that where the screen leaves no room beside or
    // below the prompter the settings go over it and are still seen.
    m_prompter.winId();
    m_window->winId();
    QWindow *settings = m_window->windowHandle();
    if (settings && settings->transientParent() != m_prompter.windowHandle())
        settings->setTransientParent(m_prompter.windowHandle());
}

std::pair<QRect, QRect> ConfigWindowPresenter::surroundings() const
{
    // The prompter's screen while it is on one, else the one it would be placed on.
    QScreen *screen = m_prompter.isVisible() ? m_prompter.screen() : nullptr;
    const QRect area =
        screen ? screen->availableGeometry() : m_screenManager.preferredScreen().availableGeometry;
    // The prompter's expanded frame as placed (within the screen), whatever its state now: it
    // may expand while the settings are open.
    QRect prompter = m_prompter.geometry();
    if (m_prompter.isCollapsed())
        prompter.setHeight(static_cast<int>(std::lround(m_prompter.expandedHeight())));
    return {area, prompter};
}
