#include "ui/settings/ConfigWindow.h"

#include "settings/AppSettings.h"
#include "ui/PrompterPlacement.h"
#include "ui/ScreenManager.h"
#include "ui/settings/AccessibilitySection.h"
#include "ui/settings/DisplaySection.h"
#include "ui/settings/IntegrationsSection.h"
#include "ui/settings/ReadingSection.h"
#include "ui/settings/RemoteSection.h"
#include "ui/settings/SettingsRows.h"
#include "ui/settings/ShortcutsSection.h"
#include "ui/settings/SourceSection.h"
#include "ui/settings/StartupSection.h"
#include "ui/Theme.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>

ConfigWindow::ConfigWindow(AppSettings &settings, SourceManager *sourceManager,
                           ObsidianIntegration &obsidian, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("config_window"));
    setWindowTitle(QStringLiteral("Settings"));
    // A dialog, so that it can be transient for the prompter (X11 marks only dialogs and tools
    // so) and be kept above it by the window manager.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint);
    setPalette(Theme::palette(Theme::Surface::settings));
    setAutoFillBackground(true);

    m_integrations = new IntegrationsSection(m_settings, sourceManager, obsidian);
    m_source = new SourceSection(m_settings, sourceManager);
    m_display = new DisplaySection(m_settings);
    m_accessibility = new AccessibilitySection;
    m_startup = new StartupSection;
    m_remote = new RemoteSection(m_settings);
    m_reading = new ReadingSection(m_settings);
    connect(m_reading, &ReadingSection::settingsEdited, this, &ConfigWindow::onSettingsChanged);
    m_voice = new VoiceSection(m_settings);
    m_notePicker = new NotePicker(this);
    setupUI();

    connect(m_integrations, &IntegrationsSection::obsidianSwitched, this,
            &ConfigWindow::obsidianSwitched);
    connect(m_source, &SourceSection::sourceChosen, this, &ConfigWindow::onSourceChanged);
    connect(m_source, &SourceSection::selectNoteClicked, m_notePicker, &NotePicker::pick);
    connect(m_notePicker, &NotePicker::notePicked, m_source, &SourceSection::takeNote);
    connect(m_integrations, &IntegrationsSection::obsidianPluginInstalled, this,
            &ConfigWindow::obsidianPluginInstalled);
    // The owner lets the prompter follow first; what the user did is told after.
    connect(m_display, &DisplaySection::settingsEdited, this, &ConfigWindow::onSettingsChanged);
    connect(m_display, &DisplaySection::settingsEdited, this, &ConfigWindow::settingsEdited);
    connect(m_display, &DisplaySection::screenChosen, this, &ConfigWindow::onSettingsChanged);
    connect(m_display, &DisplaySection::screenChosen, this, &ConfigWindow::screenChosen);
    connect(m_display, &DisplaySection::sliderReleased, this, [this] {
        if (const auto pending = m_pendingPlacement)
            keepClearOf(pending->first, pending->second);
    });
    connect(m_remote, &RemoteSection::presenterRemoteSwitched, this,
            &ConfigWindow::onSettingsChanged);
    connect(m_voice, &VoiceSection::followVoiceSwitched, this, &ConfigWindow::followVoiceSwitched);
    connect(m_voice, &VoiceSection::voiceSettingsEdited, this, &ConfigWindow::voiceSettingsEdited);

    for (QComboBox *popup : findChildren<QComboBox *>())
        Theme::dressPopupList(popup, Theme::Surface::settings);
    // The platform's close-window key closes it wherever the focus is; Escape is handled as a
    // dialog does (keyPressEvent), so that an open pop-up list takes it first.
    auto *closeKey = new QShortcut(QKeySequence(QKeySequence::Close), this);
    closeKey->setContext(Qt::WindowShortcut);
    connect(closeKey, &QShortcut::activated, this, &QWidget::close);
}

ConfigWindow::~ConfigWindow() = default;

void ConfigWindow::setScreenManager(ScreenManager *screenManager)
{
    m_display->setScreenManager(screenManager);
}

void ConfigWindow::setNoteLister(NoteLister lister)
{
    m_notePicker->setNoteLister(std::move(lister));
}

void ConfigWindow::setAutomationPreferencesOpener(std::function<void()> open)
{
    m_notePicker->setAutomationPreferencesOpener(std::move(open));
}

// --- Layout

void ConfigWindow::setupUI()
{
    using namespace SettingsRows;
    // The column scrolls where the screen is too short for all of it.
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("config_content"));
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);
    column->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The column is exactly as large as its rows, and follows rows that hide; the window
    // follows the column (fitToContent).
    column->setSizeConstraint(QLayout::SetFixedSize);
    // Two pages of one size: the written sections, and what helps while reading with every
    // key. The window then fits below the prompter on a laptop's screen without scrolling.
    m_tabs = new QTabBar;
    m_tabs->setObjectName(QStringLiteral("config_tabs"));
    m_tabs->setDocumentMode(true);
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    m_tabs->setFont(Theme::systemFont(12));
    // Tab goes through the page's controls from its first, as on a single page; Ctrl+Tab and
    // Ctrl+Shift+Tab turn the page.
    m_tabs->setFocusPolicy(Qt::NoFocus);
    for (const QKeySequence &keys :
         {QKeySequence(QKeySequence::NextChild), QKeySequence(QKeySequence::PreviousChild)}) {
        auto *turn = new QShortcut(keys, this);
        turn->setContext(Qt::WindowShortcut);
        connect(turn, &QShortcut::activated, this, [this] {
            m_tabs->setCurrentIndex((m_tabs->currentIndex() + 1) % m_tabs->count());
        });
    }
    column->addWidget(m_tabs, 0, Qt::AlignLeft);
    auto *pages = new QStackedWidget;
    pages->setObjectName(QStringLiteral("config_pages"));
    column->addWidget(pages, 0, Qt::AlignLeft);
    connect(m_tabs, &QTabBar::currentChanged, pages, &QStackedWidget::setCurrentIndex);
    const auto page = [this, pages](const QString &title) {
        auto *widget = new QWidget;
        auto *layout = new QVBoxLayout(widget);
        layout->setContentsMargins(0, 2, 0, 0);
        layout->setSpacing(10);
        layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        pages->addWidget(widget);
        m_tabs->addTab(title);
        return [layout](QWidget *row) { layout->addWidget(row, 0, Qt::AlignLeft); };
    };

    const auto add = page(QStringLiteral("General"));
    add(makeSectionHeader(QStringLiteral("Enabled Integrations")));
    add(m_integrations);
    add(makeSeparator());
    add(makeSectionHeader(QStringLiteral("Active Source")));
    add(m_source);
    add(makeSeparator());
    add(makeSectionHeader(QStringLiteral("Display")));
    add(m_display);
    add(makeSeparator());
    add(m_accessibility);
    // The permission is also looked at whenever the window becomes active (changeEvent).
    add(makeSeparator());
    add(m_startup);

    const auto addReading = page(QStringLiteral("Reading && Keys"));
    addReading(makeSectionHeader(QStringLiteral("Reading")));
    addReading(m_reading);
    addReading(m_voice);
    addReading(makeSeparator());
    addReading(makeSectionHeader(QStringLiteral("Shortcuts")));
    addReading(new ShortcutsSection(m_remote));

    m_scrollArea = new QScrollArea;
    m_scrollArea->setObjectName(QStringLiteral("config_scrollArea"));
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setFocusPolicy(Qt::NoFocus);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollArea->setWidget(m_content);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(m_scrollArea);
    m_content->installEventFilter(this);
    fitToContent();
}

void ConfigWindow::fitToContent()
{
    m_content->layout()->activate();
    QSize size = m_content->size();
    if (m_heightLimit > 0 && size.height() > m_heightLimit) {
        size.setHeight(m_heightLimit);
        size.rwidth() += m_scrollArea->verticalScrollBar()->sizeHint().width();
    }
    setFixedSize(size);
}

bool ConfigWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content && event->type() == QEvent::Resize)
        fitToContent();
    // Shown on the screen, the window has its frame; a frame that leaves the position as it
    // was (a scaled screen rounds it away) moves nothing, so this is the one sure sign.
    if (watched == windowHandle() && event->type() == QEvent::Expose)
        placeAgainInItsFrame();
    return QWidget::eventFilter(watched, event);
}

void ConfigWindow::obsidianSwitched(bool on)
{
    emit sourceSwitched(SourceType::obsidian, on);
    m_source->rebuildSourcePopup();
    // Switched off while it was the active source, the clipboard has taken over.
    if (!on)
        emit onSourceChanged(m_settings.activeSourceType);
}

// --- Values and limits

double ConfigWindow::computeMaxXOffset() const
{
    return m_display->maxXOffset();
}

// --- Displays

void ConfigWindow::rebuildScreenPopup()
{
    m_display->rebuildScreenPopup();
}

void ConfigWindow::placeClearOf(const QRect &screen, const QRect &prompterFrame)
{
    m_pendingPlacement.reset();
    // The size follows the column, which may just have shown or hidden a row; the window
    // manager's frame (known once the window has been shown) is part of what must fit.
    m_content->layout()->activate();
    const QSize decorations = frameGeometry().size() - size();
    const QSize whole = m_content->size() + decorations;
    PrompterPlacement::SettingsWindowPlace place =
        PrompterPlacement::settingsWindowPlace(screen, whole, prompterFrame);
    if (place.frame.height() < whole.height()) {
        // Scrolling, it is wider by its scroll bar, which must fit too.
        const int bar = m_scrollArea->verticalScrollBar()->sizeHint().width();
        place =
            PrompterPlacement::settingsWindowPlace(screen, whole + QSize(bar, 0), prompterFrame);
    }
    m_heightLimit = place.frame.height() < whole.height()
                        ? std::max(1, place.frame.height() - decorations.height())
                        : 0;
    m_placement = Placement{screen, prompterFrame, decorations};
    fitToContent();
    move(place.frame.topLeft());
}

void ConfigWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    placeAgainInItsFrame();
}

void ConfigWindow::placeAgainInItsFrame()
{
    // The window manager frames a window once it is mapped: placed before that, the window was
    // measured without its title bar, which may not fit where it was put.
    if (m_placement && frameGeometry().size() - size() != m_placement->decorations)
        placeClearOf(m_placement->screen, m_placement->prompter);
}

void ConfigWindow::keepClearOf(const QRect &screen, const QRect &prompterFrame)
{
    // Qt reads a drag relative to the window: moved under the pointer, the slider would jump.
    if (m_display->isSliderHeld()) {
        m_pendingPlacement = std::make_pair(screen, prompterFrame);
        return;
    }
    m_pendingPlacement.reset();
    if (PrompterPlacement::settingsWindowMustMove(frameGeometry(), prompterFrame))
        placeClearOf(screen, prompterFrame);
}

// --- Reload and refresh

void ConfigWindow::setInputDeviceLister(VoiceSection::DeviceLister lister)
{
    m_voice->setDeviceLister(std::move(lister));
}

void ConfigWindow::refreshUI()
{
    m_display->refresh();
    m_voice->refresh();
    m_integrations->refresh();
    m_remote->refresh();
    m_reading->refresh();
    m_source->rebuildSourcePopup();
    rebuildScreenPopup();
    updateAccessibilityStatus();
    m_startup->refresh();
}

void ConfigWindow::startPeriodicRefresh()
{
    stopPeriodicRefresh();
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setInterval(refreshIntervalMs);
    connect(m_refreshTimer, &QTimer::timeout, this, [this] {
        m_integrations->updateObsidianStatus();
        updateAccessibilityStatus();
        // `cuebrow --autostart` may have changed the entry meanwhile.
        m_startup->refresh();
    });
    m_refreshTimer->start();
}

void ConfigWindow::stopPeriodicRefresh()
{
    delete m_refreshTimer;
    m_refreshTimer = nullptr;
}

bool ConfigWindow::isRefreshing() const
{
    return m_refreshTimer && m_refreshTimer->isActive();
}

void ConfigWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (QWindow *handle = windowHandle())
        handle->installEventFilter(this);
    if (!isRefreshing())
        startPeriodicRefresh();
}

void ConfigWindow::hideEvent(QHideEvent *event)
{
    // Closing only hides the window; either way nothing needs refreshing until it is back.
    stopPeriodicRefresh();
    QWidget::hideEvent(event);
}

void ConfigWindow::keyPressEvent(QKeyEvent *event)
{
    // Reaches the window only when no control inside took the key.
    if (event->matches(QKeySequence::Cancel)) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ConfigWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Coming back from the system settings: show the permission as it is now.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        updateAccessibilityStatus();
}

void ConfigWindow::updateAccessibilityStatus()
{
    m_accessibility->updateAccessibilityStatus();
}
