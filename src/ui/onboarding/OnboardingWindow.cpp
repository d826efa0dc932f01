#include "ui/onboarding/OnboardingWindow.h"

#include "settings/AppSettings.h"
#include "sources/SourceManager.h"
#include "ui/ApplicationIcon.h"
#include "ui/onboarding/IntegrationToggleView.h"
#include "ui/onboarding/PermissionStatusView.h"
#include "ui/PermissionManager.h"
#include "ui/settings/SettingsAlert.h"
#include "ui/Theme.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

namespace {
constexpr int windowSize = 520;

QLabel *secondaryLabel(const QString &text, double pointSize, FontDescriptor::Weight weight,
                       QWidget *parent)
{
    return Theme::makeLabel(text, Theme::systemFont(pointSize, weight), Theme::secondaryLabel(),
                            parent);
}
} // namespace

OnboardingWindow::OnboardingWindow(PermissionManager &permissionManager, AppSettings &settings,
                                   SourceManager *sourceManager, ObsidianIntegration &obsidian,
                                   AppIconLookup appIcon, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::CustomizeWindowHint)
    , m_permissionManager(permissionManager)
    , m_settings(settings)
    , m_sourceManager(sourceManager)
    , m_obsidian(obsidian)
    , m_appIcon(std::move(appIcon))
{
    if (!m_appIcon)
        m_appIcon = &ApplicationIcon::forApplicationPath;

    // Every run of the onboarding starts from the clipboard alone. The source manager may already
    // hold the note-app source from the settings of an earlier run: it switches too, so that what
    // is watched, shown and counted is what the settings say.
    m_settings.enabledSourceTypes = {SourceType::clipboard};
    if (m_sourceManager)
        m_sourceManager->setActiveSource(SourceType::clipboard);
    m_settings.activeSourceType = SourceType::clipboard;
    m_settings.save();

    if (!PermissionManager::isTrusted())
        PermissionManager::resetRecordedAccessibilityDecision();

    setObjectName(QStringLiteral("onboardingWindow"));
    setWindowTitle(QStringLiteral("Welcome to Cuebrow"));
    setFixedSize(windowSize, windowSize);
    setAutoFillBackground(true);
    setPalette(Theme::palette(Theme::Surface::welcome));
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        move(available.center() - QPoint(windowSize / 2, windowSize / 2));
    }

    setupUI();
    setupPermissionObserver();
    m_permissionManager.startPolling(1.0);
}

OnboardingWindow::~OnboardingWindow()
{
    m_permissionManager.stopPolling();
}

QLabel *OnboardingWindow::createSectionLabel(const QString &text)
{
    return secondaryLabel(text, 12, FontDescriptor::Weight::Semibold, this);
}

void OnboardingWindow::setupUI()
{
    m_titleLabel = new QLabel(QStringLiteral("Welcome to Cuebrow"), this);
    m_titleLabel->setObjectName(QStringLiteral("onboarding_title"));
    m_titleLabel->setFont(Theme::systemFont(24, FontDescriptor::Weight::Bold));
    m_titleLabel->setAlignment(Qt::AlignHCenter);

    m_subtitleLabel = secondaryLabel(
        QStringLiteral("Turn the top of your screen into a teleprompter, right under your camera. "
                       "Read scripts, notes, or any text while you look into the lens."),
        13, FontDescriptor::Weight::Regular, this);
    m_subtitleLabel->setObjectName(QStringLiteral("onboarding_subtitle"));
    m_subtitleLabel->setWordWrap(true);
    m_subtitleLabel->setAlignment(Qt::AlignHCenter);

    QLabel *permissions = createSectionLabel(QStringLiteral("Optional Permissions"));
    m_accessibilityStatusView = new PermissionStatusView(
        QStringLiteral("Accessibility Access"),
        QStringLiteral("Lets you pause/resume auto-scroll and scroll through text even when "
                       "Cuebrow is not focused."),
        PermissionManager::isTrusted(), this);
    m_accessibilityStatusView->setObjectName(QStringLiteral("onboarding_accessibilityStatus"));
    // On this desktop "granted" means that Cuebrow runs in an X11 session, where its gestures
    // reach it from every application; there is no switch to flip anywhere.
    m_accessibilityStatusView->setToolTip(
        QStringLiteral("Granted when Cuebrow runs in an X11 session: Ctrl + scroll and Ctrl + "
                       "click then reach it from every application."));
    QPointer<OnboardingWindow> self(this);
    m_accessibilityStatusView->onGrantButtonClicked = [self] {
        if (!self)
            return;
        const QString outcome = self->m_permissionManager.resetAndRequestAccessibility();
        const bool trusted = PermissionManager::isTrusted();
        self->m_accessibilityStatusView->updateStatus(trusted);
        self->showSheet(QStringLiteral("Accessibility Access"), outcome, trusted, false);
    };

    QLabel *sources = createSectionLabel(QStringLiteral("Content Sources"));
    QWidget *integrations = createIntegrationsSection();

    m_continueButton = new QPushButton(QStringLiteral("Get Started"), this);
    m_continueButton->setObjectName(QStringLiteral("onboarding_continueButton"));
    m_continueButton->setMinimumWidth(120);
    m_continueButton->setDefault(true);
    connect(m_continueButton, &QPushButton::clicked, this, &OnboardingWindow::continueClicked);
    // Return is the button's key wherever the focus is, as a window's default button.
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, m_continueButton, &QPushButton::click);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 30, 30, 20);
    layout->setSpacing(0);
    layout->addWidget(m_titleLabel, 0, Qt::AlignHCenter);
    layout->addSpacing(10);
    auto *subtitleRow = new QHBoxLayout;
    subtitleRow->setContentsMargins(10, 0, 10, 0);
    subtitleRow->addWidget(m_subtitleLabel);
    layout->addLayout(subtitleRow);
    layout->addSpacing(20);
    layout->addWidget(permissions, 0, Qt::AlignLeft);
    layout->addSpacing(8);
    layout->addWidget(m_accessibilityStatusView);
    layout->addSpacing(20);
    layout->addWidget(sources, 0, Qt::AlignLeft);
    layout->addSpacing(8);
    layout->addWidget(integrations);
    layout->addSpacing(20);
    layout->addWidget(m_continueButton, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

QString OnboardingWindow::obsidianStatusText(bool on) const
{
    if (!on)
        return QStringLiteral("Send notes from Obsidian straight into the prompter");
    if (!m_obsidian.isPluginInstalled())
        return QStringLiteral("Plugin not found");
    return m_obsidian.isPluginEnabled()
               ? QStringLiteral("Plugin active ✓")
               : QStringLiteral("Plugin installed but disabled in Obsidian");
}

QWidget *OnboardingWindow::createIntegrationsSection()
{
    auto *section = new QWidget(this);
    section->setObjectName(QStringLiteral("onboarding_integrations"));
    auto *stack = new QVBoxLayout(section);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);

    auto *clipboard = new IntegrationToggleView(
        SourceType::clipboard, true, true, QStringLiteral("Default — paste any text"), {}, section);
    stack->addWidget(clipboard);
    m_integrationToggles.insert(SourceType::clipboard, clipboard);

    const std::optional<QString> appPath = m_obsidian.appPath();
    const bool hasApp = appPath.has_value();
    const bool available = hasApp && m_obsidian.findVault().has_value();
    const bool on = m_settings.enabledSourceTypes.contains(SourceType::obsidian);
    QString status;
    if (!hasApp)
        status = QStringLiteral("Obsidian not detected on this computer");
    else if (!available)
        status = QStringLiteral("No Obsidian vault found");
    else
        status = obsidianStatusText(on);
    const QIcon icon = hasApp ? m_appIcon(*appPath) : QIcon();
    auto *obsidian = new IntegrationToggleView(SourceType::obsidian, available && on, !available,
                                               status, icon, section);
    QPointer<OnboardingWindow> self(this);
    obsidian->onToggleChanged = [self](bool enabled) {
        if (self)
            self->toggleObsidian(enabled);
    };
    stack->addWidget(obsidian);
    m_integrationToggles.insert(SourceType::obsidian, obsidian);
    return section;
}

void OnboardingWindow::toggleObsidian(bool enabled)
{
    m_settings.setSourceEnabled(SourceType::obsidian, enabled);
    if (m_sourceManager)
        m_sourceManager->setSourceEnabled(SourceType::obsidian, enabled);
    emit sourceSwitched(SourceType::obsidian, enabled);

    if (enabled) {
        const PluginInstallResult result = m_obsidian.installPlugin();
        emit obsidianPluginInstalled(result.success);
        if (result.success) {
            showSheet(QStringLiteral("Notes Bridge Installed"),
                      QStringLiteral("Restart Obsidian to activate.\n\nIn Obsidian, you'll find a "
                                     "\"Send to Cuebrow\" icon in the sidebar, or press Ctrl+P and "
                                     "type \"cuebrow\"."),
                      true);
        } else {
            showSheet(QStringLiteral("Plugin Installation"), result.message, false);
        }
    }
    updateIntegrationStatuses();
}

void OnboardingWindow::showSheet(const QString &message, const QString &informativeText,
                                 bool success, bool obsidianIcon)
{
    QIcon icon;
    if (success && obsidianIcon) {
        if (const std::optional<QString> appPath = m_obsidian.appPath())
            icon = m_appIcon(*appPath);
    }
    // Dark like the window: a sheet is a window of its own and takes none of its palette.
    m_sheet = SettingsAlert::show(this, message, informativeText, !success, icon,
                                  Theme::Surface::welcome);
    m_sheet->setObjectName(QStringLiteral("onboarding_sheet"));
}

void OnboardingWindow::updateIntegrationStatuses()
{
    IntegrationToggleView *row = m_integrationToggles.value(SourceType::obsidian);
    if (!row)
        return;
    const bool on = m_settings.enabledSourceTypes.contains(SourceType::obsidian);
    row->updateStatus(on, obsidianStatusText(on));
}

void OnboardingWindow::setupPermissionObserver()
{
    connect(&m_permissionManager, &PermissionManager::permissionStatusDidChange, this,
            [this](PermissionType, bool) {
                m_accessibilityStatusView->updateStatus(PermissionManager::isTrusted());
            });
}

void OnboardingWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Coming back from elsewhere is when a changed permission is most likely.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        m_accessibilityStatusView->updateStatus(PermissionManager::isTrusted());
}

void OnboardingWindow::continueClicked()
{
    m_settings.hasCompletedOnboarding = true;
    m_settings.save();
    m_permissionManager.stopPolling();
    // The owner may let go of the window from its handler (with deleteLater).
    QPointer<OnboardingWindow> self(this);
    emit onComplete(PermissionManager::isTrusted(),
                    m_settings.enabledSourceTypes.contains(SourceType::obsidian));
    if (self)
        close();
}
