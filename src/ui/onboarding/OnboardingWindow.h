#pragma once

#include "settings/SettingsTypes.h"
#include "sources/ObsidianSource.h"

#include <QIcon>
#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AppSettings;
class IntegrationToggleView;
class PermissionManager;
class PermissionStatusView;
class QLabel;
class QPushButton;
class SourceManager;

// What the onboarding asks of the note app's installation; tests answer without one.
struct ObsidianIntegration
{
    std::function<std::optional<QString>()> appPath = &ObsidianSource::obsidianAppPath;
    std::function<std::optional<QString>()> findVault = &ObsidianSource::findObsidianVault;
    std::function<bool()> isPluginInstalled = &ObsidianSource::isPluginInstalled;
    std::function<bool()> isPluginEnabled = &ObsidianSource::isPluginEnabled;
    std::function<ObsidianSource::InstallResult()> installPlugin = &ObsidianSource::installPlugin;
    // The application's icon for its path; a null icon means none.
    std::function<QIcon(const QString &)> appIcon;
};

// The first-run window: starts from the clipboard alone, offers the accessibility permission and
// the note-app integration, and ends with "Get Started".
class OnboardingWindow : public QWidget
{
    Q_OBJECT

public:
    OnboardingWindow(PermissionManager &permissionManager, AppSettings &settings,
                     SourceManager *sourceManager, ObsidianIntegration obsidian = {},
                     QWidget *parent = nullptr);
    ~OnboardingWindow() override;

    // Fired by "Get Started", after the flag is saved. An owner that releases the window here
    // does so with deleteLater().
    std::function<void()> onComplete;
    // Set by the owner; the window itself never fires it.
    std::function<void()> onSkip;

    // The sheet shown last (tests read and dismiss it).
    QMessageBox *currentSheet() const { return m_sheet; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void setupUI();
    QLabel *createSectionLabel(const QString &text);
    QWidget *createIntegrationsSection();
    void toggleObsidian(bool enabled);
    void updateIntegrationStatuses();
    void setupPermissionObserver();
    void continueClicked();
    QString obsidianStatusText(bool on) const;
    void showSheet(const QString &message, const QString &informativeText, bool success);

    PermissionManager &m_permissionManager;
    AppSettings &m_settings;
    QPointer<SourceManager> m_sourceManager;
    ObsidianIntegration m_obsidian;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_subtitleLabel = nullptr;
    PermissionStatusView *m_accessibilityStatusView = nullptr;
    QMap<SourceType, IntegrationToggleView *> m_integrationToggles;
    QPushButton *m_continueButton = nullptr;
    QPointer<QMessageBox> m_sheet;
};
